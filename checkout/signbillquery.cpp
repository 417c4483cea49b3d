/*
 * Builds and opens the sign-bill list from the typed dates and the chosen unit. The result is
 * reported as an outcome, which messageFor turns into the operator's text. Both use dateOf as
 * their only date parser, so messageFor can find again which date open refused.
 */
#include "checkout/signbillquery.h"
#include "core/db/datespan.h"

#include "checkout/creditsettlement.h"
#include "checkout/signbillunit.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace checkout {

QString SignBillQuery::allUnits()
{
    return u"所有"_s;
}

std::optional<QDateTime> SignBillQuery::dateOf(const QString &text)
{
    const QString t = text.trimmed();
    // Date-with-time formats are tried before date-only ones; a date alone, also written like
    // 2026-3-1, becomes midnight of that day.
    for (const QString &format : {u"yyyy-MM-dd H:mm:ss"_s, u"yyyy-MM-dd H:mm"_s}) {
        const QDateTime value = QDateTime::fromString(t, format);
        if (value.isValid())
            return value;
    }
    for (const QString &format : {u"yyyy-MM-dd"_s, u"yyyy-M-d"_s}) {
        const QDate day = QDate::fromString(t, format);
        if (day.isValid())
            return QDateTime(day, QTime(0, 0));
    }
    return std::nullopt;
}

SignBillQueryOutcome SignBillQuery::open(db::Query &list, const SignBillQueryInput &in)
{
    // Blank fields are checked before parsing, so a blank field gives NoDate rather than BadDate.
    if (in.fromText.trimmed().isEmpty() || in.toText.trimmed().isEmpty())
        return SignBillQueryOutcome::NoDate;
    const std::optional<QDateTime> from = dateOf(in.fromText);
    const std::optional<QDateTime> to = dateOf(in.toText);
    if (!from || !to)
        return SignBillQueryOutcome::BadDate;
    const bool oneUnit = in.unitItem.trimmed() != allUnits();
    list.close();
    list.setSql(u"select h.*, u.dwmc from ftxhhzb h join qddwb u on h.khkh = u.dwbh where h.jzfs= :jzfs"_s);
    // The last flag is true when the end date was typed without a time.
    db::addDateSpan(list, u"h.djrq"_s, db::DateSpan::typed(*from, *to, !in.toText.contains(u':')));
    if (oneUnit)
        list.addSql(u" and h.khkh= :khkh"_s);
    list.addSql(u" order by h.fjh, h.iid"_s);
    // Parameters are bound only once the statement text is complete, and khkh is bound only when
    // its condition was added.
    list.setParam(u"jzfs"_s, CreditSettlement::methodText(CreditKind::SignedBill));
    if (oneUnit)
        list.setParam(u"khkh"_s, signBillUnitCode(in.unitItem));
    list.open();
    if (list.isEmpty()) {
        list.close();
        return SignBillQueryOutcome::NothingFound;
    }
    return SignBillQueryOutcome::Found;
}

QString SignBillQuery::messageFor(SignBillQueryOutcome outcome, const SignBillQueryInput &in)
{
    switch (outcome) {
    case SignBillQueryOutcome::Found:
        return {};
    case SignBillQueryOutcome::NoDate:
        return u"请输入日期！"_s;
    case SignBillQueryOutcome::BadDate:
        // When the start date parses, the end date must be the one that was refused.
        return u"“%1”不是有效的日期！"_s.arg(dateOf(in.fromText) ? in.toText : in.fromText);
    case SignBillQueryOutcome::NothingFound:
        return u"没有查询到您需要的数据！"_s;
    }
    return {};
}

} // namespace checkout
