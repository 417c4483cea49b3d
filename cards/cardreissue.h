#pragma once
// Reissue of a lost card under a new number: the card row keeps its balance,
// total paid in, type and points and takes the new number and password; the
// old points tables follow the number; the exchange is logged in gzkgs; the
// loss-state row of the old number is replaced by a not-lost row for the new
// one. All of it in one transaction, which only goes ahead while the old
// card is still lost and the new number still free.

#include "cards/carddesk.h"
#include "core/db/money.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace db {
class Database;
}

namespace cards {

// The lost card as the confirmation found it.
struct ReissueCard {
    QString cardNo;
    QString holder;
};

enum class ReissueOutcome {
    Reissued,
    EmptyOldNo,
    BlankPassword,  // the nineteen-'4' marker
    NoCard,         // no such card, or a wrong password
    NotLost,
    EmptyNewNo,
    NewNoTooLong,
    DuplicateNewNo,
    NoPassword,     // the new password was not confirmed: nothing is written, no message
    Failed,
};

class CardReissue
{
public:
    static inline const QString BlankMarker = QString(19, u'4');

    explicit CardReissue(db::Database &database) : m_db(database) {}

    // The password lookup of the lost card (number alone): nothing when the
    // number or the password does not fit.
    std::optional<ReissueCard> lookup(const QString &oldNo, const QString &password) const;
    // The tests of the confirmation, in the window's order.
    ReissueOutcome check(const QString &oldNo, const QString &password, const QString &newNo,
                         ReissueCard *card) const;
    // Whether the new card's password is asked for (a stored-value card whose type needs one).
    bool needsNewPassword(const QString &oldNo) const;
    // The reissue. newPassword: the confirmed one when asked for, ignored otherwise.
    ReissueOutcome reissue(const QString &oldNo, const QString &newNo, const QString &newPassword,
                           const CardDesk &desk, QString *error = nullptr);

    // The number under which the card that had `number` at `since` is found
    // now: followed through the reissue log, from `since` on, each reissue
    // after the one before. Nothing when that card has been refunded since
    // (a refund logged with its day alone counts from the start of that day).
    static std::optional<QString> currentNumber(db::Database &database, const QString &number, const QDateTime &since);

    static QString messageFor(ReissueOutcome outcome);
    static QString question() { return QStringLiteral("你是否真的要换卡吗?"); }

private:
    ReissueOutcome writeReissue(const QString &oldNumber, const QString &newNumber, const QString &hash,
                                const CardDesk &desk);

    db::Database &m_db;
};

} // namespace cards
