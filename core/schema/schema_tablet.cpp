// The tablet's local data file: copies of the menu, the pictures, the
// sub-categories, the dining tables and table types and the waiters, taken
// by the download, and the tablet's own open order lines.

#include "core/schema/schema.h"

namespace schema {

QList<Table> tabletTables()
{
    QList<Table> t;

    // Items; bzsm is a remark on the dish kept only on the tablet.
    t << Table{"sfxmb",
               {
                   Column::integer("xh"),
                   Column::text("xmmc", 80),
                   Column::text("dl", 80),
                   Column::text("xl", 80),
                   Column::text("dw", 50),
                   Column::money("cbdj"),
                   Column::money("yhhdj"),
                   Column::boolean("Sfcykc"),
                   Column::boolean("sfcyjf"),
                   Column::boolean("Sfcyyf"),
                   Column::text("Pyjsm", 50),
                   Column::money("Ygtc"),
                   Column::text("bzsm", 200),
               },
               {},
               {Index::on({"xmmc"}), Index::on({"xl"})}};

    t << Table{"x_tpb", {Column::text("xmmc", 80), Column::blob("tp")}, {},
               {Index::on({"xmmc"})}};

    t << Table{"xlb", {Column::text("xllx", 80)}};

    t << Table{"ftlxb", {Column::identity("iid"), Column::text("ftlx", 80)}};

    t << Table{"fwydjb",
               {
                   Column::identity("iid"),
                   Column::integer("xh"),
                   Column::text("ygxm", 50),
                   Column::text("ygxb", 50),
                   Column::integer("nl"),
                   Column::text("gw", 80),
                   Column::text("bmmc", 80),
                   Column::text("jtzz", 100),
                   Column::text("lxfs", 50),
                   Column::text("sfzh", 50),
                   Column::text("pyjsm", 50),
               }};

    // Dining tables; scf is "是" once the table's lines were uploaded.
    t << Table{"ftb",
               {
                   Column::identity("iid"),
                   Column::integer("xh"),
                   Column::text("fjh", 50),
                   Column::text("fjmc", 80),
                   Column::text("fjzt", 50),
                   Column::text("ftlx", 80),
                   Column::integer("edrs"),
                   Column::boolean("sfjf"),
                   Column::integer("xybxs").withDefault("30"),
                   Column::integer("dybxs").withDefault("60"),
                   Column::money("bxfy"),
                   Column::text("fwy", 50),
                   Column::integer("xhrs"),
                   Column::text("sgdh", 50),
                   Column::text("zdlsh", 50),
                   Column::dateTime("rq"),
                   Column::dateTime("djsj"),
                   Column::text("ksjzf", 50),
                   Column::money("bxlfy"),
                   Column::text("scf", 10),
               },
               {},
               {Index::on({"fjh"})}};

    // This tablet's open order lines, laid out as on the server; the upload
    // carries hbbz as stored here, so it defaults to "N" as there.
    t << Table{"ftxhmxlsb", orderLineColumns(), {}, {Index::on({"Fjh"})}};

    // The tablet's identity, one row made at its first upload: the server
    // keeps it with every line the tablet sends, and the next upload of a
    // table replaces the lines that carry it.
    t << Table{"pbbsb", {Column::text("pbbs", 50).since(5)}, {}, {}, 5};

    // Dishes the waiter deleted from a table after they may have reached the
    // server (pbhh: the deleted line's iid), kept until an upload of the
    // table has taken them off the server.
    t << Table{"scjlb",
               {Column::identity("iid").since(TabletLineIdentityVersion),
                Column::text("fjh", 50).since(TabletLineIdentityVersion),
                Column::bigint("pbhh").since(TabletLineIdentityVersion)},
               {},
               {Index::on({"fjh"}).since(TabletLineIdentityVersion)},
               TabletLineIdentityVersion};

    return t;
}

} // namespace schema
