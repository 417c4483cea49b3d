// Member cards: the card, its loss state, card types, issue and recharge
// vouchers, reissue and refund logs, points redemptions, and the old points
// and staff lists whose card numbers the reissue still rewrites.

#include "core/schema/schema.h"

namespace schema {

QList<Table> cardTables()
{
    QList<Table> t;

    // Member cards, one row per card number.
    t << Table{"fkb",
               {
                   Column::text("khkh", 20).required(),  // card number
                   Column::text("khmc", 50),             // holder
                   Column::text("sfzh", 50),             // holder's ID number
                   Column::text("addr", 100),
                   Column::text("tell", 50),
                   Column::dateTime("bkrq"),             // issued at
                   Column::money("cvalue"),              // total cash received
                   Column::text("mm", 255),              // password hash
                   Column::money("ye"),                  // balance
                   Column::dateTime("dbkrq"),            // business date of the issue
                   Column::text("jsr", 50),
                   Column::text("csrq", 5),              // birthday "MM-DD"
                   Column::real("kzk"),
                   Column::text("fd", 10),               // branch code
                   Column::text("kbz", 10),              // stored-value card: "是" / "否"
                   Column::text("bzsm", 100),
                   Column::text("klx", 50),              // card type
                   Column::real("kdhzjf").withDefault("0"),  // points left to exchange
               },
               {"khkh"},
               {Index::on({"sfzh"}), Index::on({"csrq"})}};

    // Card types.
    t << Table{"fyklxb",
               {
                   Column::identity("iid"),
                   Column::text("Klx", 50),
                   Column::real("Jfl").withDefault("0"),   // points rate, percent
                   Column::real("Zk").withDefault("10"),   // discount in tenths
                   Column::boolean("Sfymm"),               // cards need a password
                   Column::boolean("sfczk"),               // stored-value cards
               },
               {},
               {Index::uniqueOn({"Klx"})}};

    // Loss state, one row per card.
    t << Table{"gsb",
               {Column::text("khkh", 20).required(), Column::text("sfzh", 50),
                Column::text("gsflag", 1)},
               {"khkh"}};

    // Issue vouchers. A reissued card leaves its voucher under the old number,
    // which may later be issued again, so the number is not unique here.
    t << Table{"bkpzh",
               {
                   Column::text("khkh", 20),
                   Column::dateTime("bkrq"),
                   Column::text("khmc", 50),
                   Column::text("jbr", 50),
                   Column::money("cvalue"),
                   Column::money("ye"),
               },
               {},
               {Index::on({"khkh"})}};

    // Recharge vouchers, and the first credit of a stored-value card at issue.
    t << Table{"czpzb",
               {
                   Column::text("czpzh", 15).required(),  // "CZ" yymmdd id nnnn
                   Column::text("khkh", 20),
                   Column::text("khmc", 50),
                   Column::text("sfzh", 50),
                   Column::money("yye"),
                   Column::money("xye"),
                   Column::dateTime("czrq"),
                   Column::money("czje"),
                   Column::text("jsr", 50),
                   Column::dateTime("dczrq"),             // business date
                   Column::money("xsje"),                 // cash received
                   Column::text("fkbz", 10).withDefault("'否'"),  // "是" on the issue row
                   Column::text("fd", 10),
               },
               {"czpzh"},
               {Index::on({"khkh"}), Index::on({"dczrq"})}};

    // Reissue log.
    t << Table{"gzkgs",
               {
                   Column::text("ybh", 20),    // old card number
                   Column::text("xbh", 20),    // new card number
                   Column::text("khmc", 50),
                   Column::text("tell", 50),
                   Column::text("xmm", 255),   // hash of the new password
                   Column::money("ye"),
                   Column::dateTime("hkrq"),
                   Column::dateTime("bkrq"),
                   Column::text("sfzh", 50),
                   Column::money("cvalue"),
                   Column::text("bz", 50),
                   Column::text("jsr", 50),
                   Column::text("addr", 100),
               },
               {},
               {Index::on({"ybh"})}};

    // Refund log.
    t << Table{"tkb",
               {
                   Column::text("khkh", 20),
                   Column::text("khmc", 50),
                   Column::money("tkje"),
                   Column::dateTime("tkrq"),
                   Column::text("czy", 50),
                   Column::dateTime("tksj").since(PointsHalfEvenVersion),  // the time of the refund
               },
               {},
               {Index::on({"khkh"})}};

    // Points redemptions and their reversals.
    t << Table{"jfdhmxb",
               {
                   Column::identity("iid"),
                   Column::text("khkh", 20),
                   Column::text("khmc", 50),
                   Column::text("addr", 100),
                   Column::text("tell", 50),
                   Column::real("bcdhjf"),     // points exchanged
                   Column::real("yjf"),        // points left after it
                   Column::dateTime("rq"),
                   Column::text("czy", 50),
                   Column::text("bz", 10),     // 正常 / 冲正
                   Column::text("sm", 100),
                   Column::dateTime("dhsj").since(PointsHalfEvenVersion),  // the time of the exchange
               },
               {},
               {Index::on({"rq"}), Index::on({"khkh"})}};

    // Old points tables: nothing writes rows into them any more, the reissue
    // only moves their card numbers to the new card.
    for (const char *name : {"xs_jfb", "xs_jfbbak", "xf_jfmxb"})
        t << Table{name, {Column::identity("iid"), Column::text("khkh", 20)}, {},
                   {Index::on({"khkh"})}};

    // Staff and product-code lists behind hidden pickers of the issue window.
    t << Table{"ygb", {Column::text("fwrbh", 50), Column::text("fwr", 50)}};
    t << Table{"cptcszb",
               {Column::text("cpbm", 50), Column::text("cpmc", 80), Column::real("tcl")}};

    return t;
}

} // namespace schema
