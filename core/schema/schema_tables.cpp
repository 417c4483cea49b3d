// Dining tables, open order lines, bill serials, reservations, set meals,
// waiters and the menu (charge items, pictures, stock rows, categories).

#include "core/schema/schema.h"

namespace schema {

// The open order line. The cashier's desk copies these rows whole into its
// work table, and the work, settled and credit line tables carry the same
// columns in the same order, so nothing may be inserted or moved here without
// changing all of them alike. iid comes first.
QList<Column> orderLineColumns()
{
    return {
        Column::identity("iid"),
        Column::integer("xh"),              // line number within the table, 1..n
        Column::text("Fjh", 50),            // table number
        Column::text("Fjmc", 80),           // table text when the line was written
        Column::text("Zdlsh", 50),          // the table's bill serial
        Column::text("Sgdh", 50),           // manual bill number
        Column::text("reallsh", 50),        // bill number the line is settled under
        Column::integer("Rs"),              // guests at the table
        Column::dateTime("Djsj"),           // entered at (date and time)
        Column::dateTime("Djrq"),           // entry date, no time part
        Column::text("Czy", 50),            // operator who entered the line
        Column::text("Xmmc", 80),           // item name
        Column::text("Pyjsm", 50),          // item's pinyin code
        Column::real("Sl"),                 // quantity, negative on a return
        Column::money("Yfhdj"),             // list price per unit
        Column::money("Xsje"),              // amount, 0 on a gift
        Column::real("Zkd"),                // discount in tenths, 10 = none
        Column::money("Zkhje"),             // amount after discount
        Column::text("Fwy", 50),            // waiter
        Column::text("Dyf", 50),            // sent to the kitchen: "是" / "否"
        Column::text("Kwsm", 60),           // taste note
        Column::text("Khkh", 50),           // member card (lines of a reopened bill)
        Column::text("Jzfs", 50),           // payment method (reopened bill)
        Column::dateTime("Jzsj"),           // settlement time (reopened bill)
        Column::text("dw", 50),             // unit
        Column::text("tdyy", 100),          // reason of a gift
        Column::text("xmmcbz", 120),        // name as shown and printed
        Column::money("zkdj"),              // unit price after discount
        Column::text("dl", 50),             // big category
        Column::text("xl", 50),             // small category
        Column::text("jzr", 50),            // cashier who settled (reopened bill)
        Column::text("bz", 80),             // reason of a return or gift
        Column::text("xhsj", 50),           // minutes of a room-fee line
        Column::text("hbbz", 1).withDefault("'N'"),  // merge flag of the checkout copy
    };
}

QList<Column> lineIdentityColumns(int since)
{
    return {Column::text("pbbs", 50).since(since), Column::bigint("pbhh").since(since)};
}

QList<Column> copiedLineColumns()
{
    return orderLineColumns() + lineIdentityColumns(TabletLineIdentityVersion);
}

QList<Table> tableAndItemTables()
{
    QList<Table> t;

    // Dining tables with their live state and the party at them.
    t << Table{"ftb",
               {
                   Column::identity("iid"),
                   Column::integer("xh"),
                   Column::text("fjh", 50),
                   Column::text("fjmc", 80),
                   Column::text("fjzt", 50),       // 空闲 / 占用 / 预订
                   Column::text("ftlx", 80),
                   Column::integer("edrs").withDefault("4"),
                   Column::boolean("sfjf"),        // private room charged by the hour
                   Column::integer("xybxs").withDefault("30"),
                   Column::integer("dybxs").withDefault("60"),
                   Column::money("bxfy"),          // room fee per hour
                   Column::text("fwy", 50),
                   Column::integer("xhrs"),
                   Column::text("Sgdh", 50),
                   Column::text("Zdlsh", 50),
                   Column::dateTime("rq"),
                   Column::dateTime("djsj"),
                   Column::text("ksjzf", 50),
                   Column::money("bxlfy"),
               },
               {},
               {Index::uniqueOn({"fjh"}), Index::uniqueOn({"fjmc"}), Index::on({"ftlx"})}};

    // Open order lines of the occupied tables. A line a tablet uploaded
    // carries the tablet's line identity (lineIdentityColumns()), and keeps
    // it wherever the desk moves it: a change, a merge, the checkout's work
    // and settled lines, a reopened bill.
    QList<Column> openLines = orderLineColumns() + lineIdentityColumns(5);
    t << Table{"ftxhmxlsb", openLines, {},
               {Index::on({"Fjh"}), Index::on({"Zdlsh"}), Index::on({"Djrq"}),
                Index::on({"pbbs", "pbhh"}).since(TabletLineIdentityVersion)}};

    // Every tablet line the server has taken, by its identity, with the
    // quantity the tablet sent last: a line found here is never inserted
    // again, whether it is open, settled, folded into a like line or taken
    // off by the desk since.
    t << Table{"pbscb",
               {Column::text("pbbs", 50).since(TabletLineIdentityVersion),
                Column::bigint("pbhh").since(TabletLineIdentityVersion),
                Column::real("sl").since(TabletLineIdentityVersion)},
               {},
               {Index::uniqueOn({"pbbs", "pbhh"}).since(TabletLineIdentityVersion)},
               TabletLineIdentityVersion};

    // Every bill serial handed out; the unique index stops two desks from
    // taking the same one.
    t << Table{"zdlshb", {Column::text("zdlsh", 50)}, {}, {Index::uniqueOn({"zdlsh"})}};

    // Reasons typed for returns ("T") and gifts ("Z"), offered again later.
    t << Table{"tdyyb", {Column::text("nr", 100), Column::text("bz", 1)}, {},
               {Index::uniqueOn({"nr", "bz"})}};

    // Reservations.
    t << Table{"ftydb",
               {
                   Column::identity("iid"),
                   Column::text("fjh", 50),
                   Column::text("fjmc", 80),
                   Column::integer("rs"),
                   Column::dateTime("ydsj"),   // reserved date and time
                   Column::dateTime("drq"),    // reserved date
                   Column::dateTime("sj"),     // reserved time of day
                   Column::text("dh", 50),     // contact
                   Column::text("bz", 100),    // remark
                   Column::text("cs", 20),     // meal period
                   Column::text("czy", 50),
               },
               {},
               {Index::on({"drq"}), Index::on({"fjh", "cs"})}};

    // Set meals and their lines.
    t << Table{"tcmlb",
               {Column::identity("iid"), Column::text("pyjsmtc", 50), Column::text("tcmc", 80)},
               {},
               {Index::uniqueOn({"tcmc"})}};
    t << Table{"tcszb",
               {
                   Column::identity("iid"),
                   Column::text("pyjsmtc", 50),
                   Column::text("tcmc", 80),
                   Column::text("xmmc", 80),
                   Column::text("dw", 50),
                   Column::money("yfhdj"),     // set price per unit
                   Column::dateTime("djrq"),
                   Column::text("czy", 50),
                   Column::text("pyjsm", 50),
                   Column::text("dl", 80),
                   Column::text("xl", 80),
                   Column::real("sl"),
               },
               {},
               {Index::uniqueOn({"tcmc", "xmmc"})}};

    // Waiters.
    t << Table{"fwydjb",
               {
                   Column::identity("iid"),
                   Column::integer("xh"),
                   Column::text("Ygxm", 50),
                   Column::text("Ygxb", 50),
                   Column::integer("Nl"),
                   Column::text("gw", 80),
                   Column::text("Bmmc", 80),
                   Column::text("jtzz", 100),
                   Column::text("lxfs", 50),
                   Column::text("Sfzh", 50),
                   Column::text("Pyjsm", 50),
               },
               {},
               {Index::uniqueOn({"Ygxm"})}};

    // Charge items: every dish, drink and service that can stand on a bill.
    t << Table{"sfxmb",
               {
                   Column::identity("iid"),
                   Column::integer("xh"),
                   Column::text("xmmc", 80),
                   Column::text("dl", 80),
                   Column::text("xl", 80),
                   Column::text("dw", 50),
                   Column::money("cbdj"),      // cost price
                   Column::money("yhhdj"),     // sale price
                   Column::boolean("Sfcykc"),  // stock-tracked
                   Column::boolean("sfcyjf"),  // earns points
                   Column::boolean("Sfcyyf"),  // takes discounts
                   Column::text("Pyjsm", 50),
                   Column::money("Ygtc"),      // staff commission per unit
               },
               {},
               {Index::uniqueOn({"xmmc"}), Index::on({"Pyjsm"}), Index::on({"xl"})}};

    // Item pictures, JPEG, at most one per item name.
    t << Table{"x_tpb", {Column::text("xmmc", 80), Column::blob("tp")}, {},
               {Index::uniqueOn({"xmmc"})}};

    // Stock on hand, one row per stock-tracked item.
    t << Table{"cpkcb",
               {
                   Column::identity("iid"),
                   Column::text("cplb", 50),
                   Column::text("xmmc", 80),
                   Column::text("pyjsm", 50),
                   Column::text("dw", 50),
                   Column::money("dj"),
                   Column::real("kcsl"),
                   Column::money("kcje"),
               },
               {},
               {Index::uniqueOn({"xmmc"}), Index::on({"pyjsm"})}};

    // Big categories of the items.
    t << Table{"dlb", {Column::identity("iid"), Column::text("dllx", 80)}, {},
               {Index::uniqueOn({"dllx"})}};

    return t;
}

} // namespace schema
