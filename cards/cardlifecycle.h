#pragma once
// The life of a member card, in one place. Every card window (issue, modify,
// recharge, loss and its cancellation, reissue, password change, refund,
// points exchange and reversal) and the checkout ask here whether an action
// may run on a card in its present state, and the statements that change a
// card repeat the test inside their transaction with notLostCondition(), so
// that a loss reported at another desk between the test and the write is not
// missed.
//
// A card number is in one of three states; the loss flag is gsb.gsflag:
//
//   from      action                          to
//   no card   Issue                           active
//   active    Modify                          active
//   active    Recharge (stored-value cards)   active
//   active    Checkout                        active
//   active    PointsExchange                  active
//   active    PointsReversal                  active
//   lost      PointsReversal                  lost
//   active    PasswordChange                  active
//   lost      PasswordChange                  lost
//   active    ReportLoss                      lost
//   lost      CancelLoss                      active
//   lost      Reissue                         active, under the new number
//                                             (which must be free: Issue's
//                                             test on the new number)
//   active    Refund                          no card
//
// Every other pair is refused with the reason check() gives. A points
// exchange on a lost card is refused (whoever holds a lost card could spend
// its points); giving points back and changing the password harm nobody.
// The initialisation of the database empties the card tables whatever the
// states are.
//
// Card numbers are trimmed of surrounding blanks wherever they are stored or
// looked up (number()).

#include <QString>
#include <optional>

namespace db {
class Database;
class Query;
} // namespace db

namespace cards {

enum class CardState { NoCard, Active, Lost };

enum class CardAction {
    Issue,
    Modify,
    Recharge,
    Checkout,
    PointsExchange,
    PointsReversal,
    PasswordChange,
    ReportLoss,
    CancelLoss,
    Reissue,
    Refund,
};

// Why an action is refused, or Allowed.
enum class CardCheck {
    Allowed,
    CardExists,      // Issue on a number that has a card
    NoCard,          // any other action on a number without a card
    Lost,            // the card is lost, and the action needs an active card
    NotLost,         // CancelLoss or Reissue of a card that is not lost
    NotStoredValue,  // Recharge of a discount card
};

struct CardStatus {
    QString number;            // the trimmed card number that was looked up
    CardState state = CardState::NoCard;
    bool storedValue = false;  // fkb.kbz "是"
    QString cardType;          // fkb.klx
};

class CardLifecycle
{
public:
    // The number as it is stored and looked up.
    static QString number(const QString &typed) { return typed.trimmed(); }

    // Reads the card and its loss flag.
    static CardStatus read(db::Database &database, const QString &cardNumber);

    // Whether the action may run on a card in this state.
    static CardCheck check(const CardStatus &status, CardAction action);
    static CardCheck check(db::Database &database, const QString &cardNumber, CardAction action)
    {
        return check(read(database, cardNumber), action);
    }

    // The state after the action, or nothing when the action is refused in
    // that state. Recharge here assumes a stored-value card.
    static std::optional<CardState> next(CardState from, CardAction action);

    // A condition for statements on fkb (unaliased) that holds only while the
    // card is not lost: "update fkb set ... where khkh = :k and " + this.
    static QString notLostCondition();
};

} // namespace cards
