// Tables of the checkout: the cashier desk's work tables, settled bills and
// their lines, waiter commission, card consumption vouchers, points earned at
// checkout and the sign-bill units.

#include "core/schema/schema.h"

namespace schema {

namespace {

// The work lines, the settled lines and the credit work lines carry exactly the
// columns of an open order line and its tablet line identity, in the same order, so that a line moves between
// them column for column. Only the open lines number their rows: here `iid` keeps
// the number the line had as an open line (the desk gives its room-fee line a
// number of its own), so it is a plain number and may repeat across bills.
QList<Column> carriedLineColumns()
{
    QList<Column> cols = copiedLineColumns();
    for (Column &c : cols) {
        if (c.type == ColumnType::Identity)
            c.type = ColumnType::BigInt;
    }
    return cols;
}

} // namespace

QList<Table> checkoutTables()
{
    QList<Table> tables;

    // Candidate tables of the cashier desk: occupied tables not yet prepared.
    tables.append(Table{
        "dxjzfjb",
        {
            Column::text("fjh", 50),
            Column::text("fjmc", 80),
            Column::identity("iid"),
        },
        {},
        {Index::on({"fjh"})},
    });

    // Prepared tables: their lines are in the work lines and order entry is
    // locked for them. The first row by iid names the bill.
    tables.append(Table{
        "zbjzfjb",
        {
            Column::text("fjh", 50),
            Column::text("fjmc", 80),
            Column::identity("iid"),
        },
        {},
        {Index::on({"fjh"})},
    });

    // Work lines of every prepared table.
    tables.append(Table{
        "ftjzmxlsb",
        carriedLineColumns(),
        {},
        {Index::on({"iid"}), Index::on({"fjh"}), Index::on({"xmmc"})},
    });

    // Lines of one settled credit bill while it is paid again.
    tables.append(Table{
        "ftqdbj",
        carriedLineColumns(),
        {},
        {Index::on({"iid"}), Index::on({"reallsh"})},
    });

    // Settled lines; the lines of one bill share its reallsh.
    tables.append(Table{
        "ftxhmxb",
        carriedLineColumns(),
        {},
        {Index::on({"reallsh"}), Index::on({"djrq"}), Index::on({"pbbs", "pbhh"}).since(TabletLineIdentityVersion)},
    });

    // Settled bill headers, one row per bill.
    tables.append(Table{
        "ftxhhzb",
        {
            Column::identity("iid"),
            Column::text("reallsh", 50),
            Column::text("zdlsh", 50),
            Column::text("fjh", 50),
            Column::text("fjmc", 80),
            Column::text("sgdh", 50),
            Column::integer("rs"),
            Column::dateTime("djsj"),
            Column::dateTime("djrq"),
            Column::text("czy", 50),
            Column::money("yfhdj"),
            Column::money("xsje"),
            Column::real("zkd"),
            Column::money("zkhje"),
            Column::text("fwy", 50),
            Column::text("khkh", 50),
            Column::money("btje"),
            Column::money("cbje"),
            Column::money("qtje"),
            Column::money("lsxje"),
            Column::money("zjje"),
            Column::money("Sgsryhje"),
            Column::money("zhsxsje"),
            Column::money("fpje"),
            Column::text("jzfs", 50),
            Column::dateTime("jzsj"),
            Column::text("jzr", 50),
            Column::text("nyf", 6),
            // "否" until a credit bill is paid later; the checkout leaves it out.
            Column::text("sfybz", 10).withDefault("'否'"),
        },
        {},
        {
            Index::uniqueOn({"reallsh"}),
            Index::on({"djrq"}),
            Index::on({"khkh"}),
            Index::on({"jzfs"}),
        },
    });

    // The table serials each settled bill took: one row per table and serial
    // of the bill, written by the checkout posting before it merges like
    // lines (after which a table's serial may be on no settled line). A
    // tablet refuses to upload a serial found here; reopening a bill deletes
    // its rows.
    tables.append(Table{
        "jzlshb",
        {
            Column::text("reallsh", 50).since(5),  // the bill
            Column::text("fjh", 50).since(5),
            Column::text("zdlsh", 50).since(5),    // the table's serial
        },
        {},
        {Index::on({"zdlsh"}).since(5), Index::on({"reallsh"}).since(5)},
        5,
    });

    // Waiter commission, one row per commissioned settled line; zdlsh is the
    // bill's reallsh.
    tables.append(Table{
        "ygtcb",
        {
            Column::text("ygxm", 50),
            Column::text("xmmc", 120),
            Column::real("sl"),
            Column::money("dwtcje"),
            Column::money("ztcje"),
            Column::dateTime("rq"),
            Column::text("zdlsh", 50),
            Column::money("xmdj"),
        },
        {},
        {Index::on({"rq"}), Index::on({"zdlsh"})},
    });

    // Card consumption vouchers; xhpzh is the bill's reallsh. Columns after iid
    // in the order the checkout inserts them.
    tables.append(Table{
        "xhpzhhz",
        {
            Column::identity("iid"),
            Column::text("xhpzh", 50),
            Column::text("khkh", 50),
            Column::text("khmc", 80),
            Column::money("yhhje"),
            Column::money("xye"),
            Column::text("jsr", 50),
            Column::dateTime("rq"),
            Column::money("yye"),
            Column::money("yhje"),
            Column::text("sfzh", 50),
            Column::dateTime("drq"),
            Column::text("xhzt", 50),
            Column::text("djh", 50),
            Column::text("fd", 50),
            Column::money("xhje"),
            Column::real("kzk"),
            Column::text("kbz", 10),
        },
        {},
        {Index::on({"xhpzh"}), Index::on({"khkh"}), Index::on({"drq"})},
    });

    // Points earned per settled bill and card. Reopening a bill leaves its row,
    // marked reversed (cxsj, when its points left the card again), so one bill
    // settled again has several and only the unreversed one counts.
    tables.append(Table{
        "xfjfhzb",
        {
            Column::text("reallsh", 50),
            Column::text("khkh", 50),
            Column::real("bcjf"),
            Column::dateTime("rq"),
            Column::text("czy", 50),
            Column::dateTime("cxsj").since(4),
        },
        {},
        {Index::on({"reallsh"}), Index::on({"khkh"}), Index::on({"rq"})},
    });

    // The workstation at the cashier's desk: one row while a desk holds the
    // work tables, none while no desk is open. sdbs tells one opening of the
    // desk from another, also on the same computer.
    tables.append(Table{
        "syglsdb",
        {
            Column::integer("dh").since(3),          // always 1: the one desk
            Column::text("zdm", 100).since(3),       // workstation name
            Column::text("czy", 50).since(3),        // operator at the desk
            Column::dateTime("sdsj").since(3),       // taken at
            Column::text("sdbs", 50).since(3),       // this opening of the desk
        },
        {"dh"},
        {},
        3,
    });

    // Sign-bill units. A signed bill's khkh holds the unit code.
    tables.append(Table{
        "qddwb",
        {
            Column::identity("iid"),
            Column::text("dwbh", 50),
            Column::text("dwmc", 100),
            Column::real("zkd").withDefault("10"),
            Column::text("bz", 100),
        },
        {},
        // The unit name is unique, as the posting rule demands; so is the code,
        // by which a signed bill names its unit.
        {Index::on({"dwbh"}).droppedIn(UnitCodesUniqueVersion), Index::uniqueOn({"dwbh"}).since(UnitCodesUniqueVersion),
         Index::on({"dwmc"}).droppedIn(2), Index::uniqueOn({"dwmc"}).since(2)},
    });

    return tables;
}

} // namespace schema
