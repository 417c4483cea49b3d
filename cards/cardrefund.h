#pragma once
// The card password change and the refund of a card.
//
// The change verifies the typed old password against the card's stored hash
// and stores the hash of the new one, in one update that only goes ahead
// while the card's password is still the one verified; a lost card's
// password changes too.
//
// The refund verifies the typed password against the stored hash (for a
// stored-value card whose type asks for one), then in one transaction removes
// the card, its loss-state row, its issue voucher and the voucher written at
// its issue, and logs in tkb exactly the balance the card held when it was
// removed. A card refunded at two desks at once is refunded once.

#include "core/db/money.h"

#include <QDate>
#include <QString>

namespace db {
class Database;
}

namespace cards {

enum class PasswordChangeOutcome {
    Changed,
    EmptyOld,
    EmptyNew,
    EmptyConfirm,
    Mismatch,
    WrongOld,  // also: no card of that number
    Failed,
};

enum class RefundOutcome {
    Refunded,
    EmptyPassword,  // the type needs a password and none was typed
    NoCard,
    Lost,
    WrongPassword,
    Failed,
};

struct RefundResult {
    RefundOutcome outcome = RefundOutcome::Failed;
    QString cardNo;
    QString holder;
    Money amount;   // the balance paid back
    QString error;
};

class CardPasswordChange
{
public:
    explicit CardPasswordChange(db::Database &database) : m_db(database) {}

    PasswordChangeOutcome change(const QString &cardNo, const QString &oldPassword, const QString &newPassword,
                                 const QString &confirmation);

    static QString messageFor(PasswordChangeOutcome outcome);

private:
    db::Database &m_db;
};

class CardRefund
{
public:
    // The blank-password marker of Enter in the password field: sixteen '4'.
    static inline const QString BlankMarker = QString(16, u'4');

    explicit CardRefund(db::Database &database) : m_db(database) {}

    // at: the clock at the refund; the log keeps its day (tkrq) and the time itself.
    RefundResult refund(const QString &cardNo, const QString &password, const QString &operatorName,
                        const QDateTime &at);

    static QString messageFor(RefundOutcome outcome);
    // "退卡完成!应退金额为：" and the amount.
    static QString refundedMessage(const RefundResult &result);

private:
    db::Database &m_db;
};

} // namespace cards
