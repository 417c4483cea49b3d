// Old tables that nothing reads or fills any more; only the initialisation of
// the database still empties them, some by date, and resets two flags.

#include "core/schema/schema.h"

namespace schema {

QList<Table> legacyTables()
{
    QList<Table> t;

    for (const char *name : {"bakfkb", "xhmxb", "xhmxjz", "ygtc"})
        t << Table{name, {Column::identity("iid")}};

    // Old card consumption vouchers; "没持卡" in khkh marks one without a card.
    t << Table{"xhpzh",
               {Column::identity("iid"), Column::dateTime("dxhrq"), Column::text("khkh", 20)},
               {},
               {Index::on({"dxhrq"})}};

    t << Table{"xstcb", {Column::identity("iid"), Column::dateTime("rq")}, {},
               {Index::on({"rq"})}};

    // Tables whose one-character flag the initialisation sets back to "N".
    for (const char *name : {"ddhb", "zcb"})
        t << Table{name, {Column::identity("iid"), Column::text("bz", 1)}};

    return t;
}

} // namespace schema
