#pragma once
// Reporting a card lost and cancelling the report, as the two loss windows
// do them, and the card password rule that the loss, reissue and refund
// windows share.
//
// A card is designated by its number or, in its place, by its holder's ID
// number (the first card by number wins). The password takes part only for
// a stored-value card whose type asks for one; it is verified against the
// card's stored hash. The flag is flipped by one conditional update whose
// rows affected decide: a card reported lost at two desks at once is
// refused at the second.

#include <QString>
#include <optional>

namespace db {
class Database;
}

namespace cards {

// A card as the loss windows show it after a lookup.
struct LossCard {
    QString cardNo;  // khkh
    QString holder;  // khmc
};

enum class LossOutcome {
    Done,
    EmptyCardNo,
    BlankPassword,  // the blank-password marker was typed
    NoCard,         // no card of that number or ID number, or a wrong password
    AlreadyLost,    // report of a card that is lost
    NotLost,        // cancel of a card that is not lost
    NoLossRow,      // the card has no loss-state row to change
};

enum class LossAction { Report, Cancel };

class CardLoss
{
public:
    // The blank-password markers: nineteen '4' in the loss window, eighteen in the cancel window.
    static inline const QString ReportMarker = QString(19, u'4');
    static inline const QString CancelMarker = QString(18, u'4');

    explicit CardLoss(db::Database &database) : m_db(database) {}

    // The card whose number, or else whose holder's ID number, is the text.
    std::optional<LossCard> find(const QString &typed) const;
    // Whether the password takes part in finding this card: a stored-value
    // card whose type needs a password.
    bool passwordTakesPart(const QString &cardNo) const;
    // The card the text designates, when the password fits (or does not take part).
    std::optional<LossCard> findWithPassword(const QString &typed, const QString &password) const;

    // The tests of the confirmation, in the window's order; on Done `card`
    // holds the card to change and the window asks its question.
    LossOutcome check(LossAction action, const QString &typed, const QString &password, LossCard *card) const;
    // Flips the flag of a checked card: 'Y' for a report, 'N' for a cancel.
    LossOutcome apply(LossAction action, const QString &cardNo);

    static QString messageFor(LossAction action, LossOutcome outcome);
    static QString question(LossAction action);

private:
    db::Database &m_db;
};

} // namespace cards
