/*
 * Lists sign-bill units as code-and-name items, takes the code back out of an item, and reads a
 * unit's rate by its code.
 */
#include "checkout/signbillunit.h"

#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace checkout {

QStringList signBillUnitItems(db::Database &database)
{
    db::Query q(database);
    q.setSql(u"select dwbh,dwmc from qddwb order by iid"_s);
    q.open();
    QStringList items;
    for (q.first(); !q.eof(); q.next())
        items << q.text(u"dwbh"_s) + u' ' + q.text(u"dwmc"_s);
    return items;
}

QString signBillUnitCode(const QString &item)
{
    // An item with no blank yields its whole trimmed text as the code.
    return item.trimmed().section(u' ', 0, 0).trimmed();
}

std::optional<double> signBillUnitRate(db::Database &database, const QString &code)
{
    // A blank code returns nullopt without running a query.
    if (code.trimmed().isEmpty())
        return std::nullopt;
    db::Query q(database);
    q.setSql(u"select zkd from qddwb where dwbh= :dwbh"_s);
    q.setParam(u"dwbh"_s, code.trimmed());
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.isNull(u"zkd"_s) ? 10.0 : q.real(u"zkd"_s);
}

} // namespace checkout
