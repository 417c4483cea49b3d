// Tables of the stock sheets and their posted histories, and the scratch tables
// of the item sales and returns/gifts reports. The stock rows themselves (cpkcb)
// are described with the items.

#include "core/schema/schema.h"

namespace schema {

namespace {

// Open stock-in sheet; every line carries the bill number it was added under,
// so Djh repeats over the lines of one sheet. Zdm is the workstation that
// entered the line: a desk posts and empties only its own lines.
QList<Column> stockInColumns()
{
    return {
        Column::identity("iid"),
        Column::text("Pyjsm", 50),
        Column::text("Xmmc", 80),
        Column::real("Rksl"),
        Column::money("Jhdj"),
        Column::money("Rkje"),
        Column::text("Cplb", 50),
        Column::text("Gysmc", 80),
        Column::text("Czy", 50),
        Column::dateTime("Rkrq"),
        Column::text("Djh", 50),
        Column::text("Dw", 50),
        Column::text("zt", 50).withDefault("'正常'"),
        Column::text("Zdm", 50).since(2),
    };
}

QList<Column> stockOutColumns()
{
    return {
        Column::identity("iid"),
        Column::text("Pyjsm", 50),
        Column::text("Xmmc", 80),
        Column::real("cksl"),
        Column::money("ckdj"),
        Column::money("ckje"),
        Column::text("Cplb", 50),
        Column::text("Czy", 50),
        Column::dateTime("ckrq"),
        Column::text("Djh", 50),
        Column::text("Dw", 50),
        Column::text("zt", 50).withDefault("'正常'"),
        Column::text("Zdm", 50).since(2),
    };
}

QList<Column> stocktakingColumns()
{
    return {
        Column::identity("iid"),
        Column::text("cplb", 50),
        Column::text("Xmmc", 80),
        Column::text("Pyjsm", 50),
        Column::text("Dw", 50),
        Column::money("Dj"),
        Column::real("Kcsl"),
        Column::money("Kcje"),
        Column::real("Pdsl"),
        Column::money("Pdje"),
        Column::text("Czy", 50),
        Column::dateTime("Pdrq"),
    };
}

// A posted table has the columns of its open sheet in the same order; its iid
// keeps the number the line had on the sheet. The sheet's numbers are never
// handed out again, so a posted line is still found by its iid alone.
QList<Column> postedColumns(QList<Column> cols)
{
    for (Column &c : cols) {
        if (c.type == ColumnType::Identity)
            c.type = ColumnType::BigInt;
    }
    return cols;
}

} // namespace

QList<Table> stockTables()
{
    QList<Table> tables;

    tables.append(Table{"cprkb", stockInColumns(), {}, {}});
    tables.append(Table{
        "cprkbbak",
        postedColumns(stockInColumns()),
        {},
        {
            Index::uniqueOn({"iid"}),
            Index::on({"Djh"}),
            Index::on({"Rkrq"}),
            Index::on({"Cplb"}),
        },
    });

    tables.append(Table{"cpckb", stockOutColumns(), {}, {}});
    tables.append(Table{
        "cpckbbak",
        postedColumns(stockOutColumns()),
        {},
        {
            Index::uniqueOn({"iid"}),
            Index::on({"Djh"}),
            Index::on({"ckrq"}),
            Index::on({"Cplb"}),
        },
    });

    tables.append(Table{"cppdb", stocktakingColumns(), {}, {}});
    tables.append(Table{
        "cppdbbak",
        postedColumns(stocktakingColumns()),
        {},
        {Index::uniqueOn({"iid"}), Index::on({"cplb"}), Index::on({"Pdrq"})},
    });

    // Item sales analysis: one row per item name of the last query.
    tables.append(Table{
        "sffxlsb",
        {
            Column::text("xmmc", 80),
            Column::real("sl"),
            Column::money("xsje"),
            Column::money("zkhje"),
        },
        {},
        {},
    });

    // Returns and gifts query: the matching settled lines of the last query.
    tables.append(Table{
        "tdlsb",
        {
            Column::text("fjh", 50),
            Column::text("xmmc", 120),
            Column::money("yfhdj"),
            Column::real("sl"),
            Column::money("je"),
            Column::text("sgdh", 50),
            Column::text("reallsh", 50),
            Column::text("bz", 80),
            Column::dateTime("djsj"),
        },
        {},
        {},
    });

    return tables;
}

} // namespace schema
