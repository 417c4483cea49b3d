#pragma once
// The sign-bill query: the open signed bills (method "签单") of every unit,
// or of one, whose business day lies within a date range (both ends
// included), ordered by table number. A bill whose unit is gone is not
// listed. The conditions are bound parameters; only the unit condition is
// added to the statement when a unit is chosen.
//
//     const auto outcome = checkout::SignBillQuery::open(list, {u"2026-03-01"_s, u"2026-03-31"_s, u"所有"_s});
//     if (outcome != checkout::SignBillQueryOutcome::Found)
//         core::showPlain(checkout::SignBillQuery::messageFor(outcome, from, to));

#include <QDateTime>
#include <QString>
#include <optional>

namespace db {
class Query;
}

namespace checkout {

struct SignBillQueryInput {
    QString fromText;   // 日期从
    QString toText;     // 到
    QString unitItem;   // "所有", or a unit as the list shows it: code, a blank, name
};

enum class SignBillQueryOutcome {
    Found,
    NoDate,        // "请输入日期！"
    BadDate,       // a date that is no date
    NothingFound,  // "没有查询到您需要的数据！" (the list is closed)
};

class SignBillQuery
{
public:
    // The first item of the unit list: every unit.
    static QString allUnits();
    // A date typed or picked: "yyyy-MM-dd", with a time "H:mm:ss" or without.
    static std::optional<QDateTime> dateOf(const QString &text);

    static SignBillQueryOutcome open(db::Query &list, const SignBillQueryInput &input);
    static QString messageFor(SignBillQueryOutcome outcome, const SignBillQueryInput &input = {});
};

} // namespace checkout
