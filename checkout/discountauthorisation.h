#pragma once
// The manual discount authorisation behind the cashier desk's "优惠" button:
// an operator who holds a discount limit authorises an amount. His code and
// password are checked as at the login (the row read by its code, the typed
// password verified against the stored hash), the amount is read as money
// and compared with his limit (userk.yfjejx; none counts as 0), and the
// authorised amount is written to the settings (DiscountAmount, ini key
// "stryfje") and saved at once.
//
// The dialog checks first, asks its question, then authorises:
//
//     checkout::DiscountAuthorisation auth(database, settings);
//     auto outcome = auth.check(code, password, amountText);   // the refusals before the question
//     if (outcome == checkout::DiscountOutcome::Ready && core::askYesNo(auth.question()))
//         outcome = auth.authorise();                           // the limit, then the setting
//     show(auth.messageFor(outcome));

#include "core/db/money.h"

#include <QString>

class TGlobal;

namespace db {
class Database;
}

namespace checkout {

enum class DiscountOutcome {
    Ready,           // checked: the question comes next
    Authorised,      // "优惠金额设置成功！"
    WrongOperator,   // no such operator, or a wrong password
    NoAmount,        // empty, or 0
    BadAmount,       // no number, or below 0
    OverLimit,       // above the operator's limit
    NotSaved,        // the settings file could not be written
    Failed,          // a database error; the text is kept
};

class DiscountAuthorisation
{
public:
    DiscountAuthorisation(db::Database &database, TGlobal &settings) : m_db(database), m_settings(settings) {}

    DiscountOutcome check(const QString &operatorCode, const QString &password, const QString &amountText);
    // After the question: the limit, then the setting. Only after check() answered Ready.
    DiscountOutcome authorise();

    Money limit() const { return m_limit; }
    QString error() const { return m_error; }

    static QString question() { return QStringLiteral("您确定要进行优惠设置吗？"); }
    QString messageFor(DiscountOutcome outcome) const;

private:
    db::Database &m_db;
    TGlobal &m_settings;
    bool m_checked = false;
    QString m_amountText;
    Money m_amount;
    Money m_limit;
    QString m_error;
};

} // namespace checkout
