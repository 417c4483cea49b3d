/*
 * Implements the card state rules. read() turns one query on fkb, with a correlated count of gsb
 * rows flagged lost, into a CardStatus; check() judges an action against that status; next()
 * reuses check() to give the state that follows. Callers read() and then check(), and the
 * statements that write a card append notLostCondition() so the loss test is repeated inside their
 * own update.
 */
#include "cards/cardlifecycle.h"
#include "core/db/query.h"

namespace cards {

namespace {
const QString LostFlag = QStringLiteral("Y");
const QString StoredValueFlag = QStringLiteral("是");
} // namespace

CardStatus CardLifecycle::read(db::Database &database, const QString &cardNumber)
{
    CardStatus status;
    status.number = number(cardNumber);
    // A number that is empty once trimmed never reaches the database and stays NoCard, so every
    // action but Issue is refused with NoCard.
    if (status.number.isEmpty())
        return status;
    db::Query q(database);
    q.setSql(QStringLiteral("select kbz, klx, (select count(*) from gsb where gsb.khkh = fkb.khkh and gsb.gsflag = :lost)"
                            " as expr1001 from fkb where khkh = :khkh"));
    q.setParam(QStringLiteral("lost"), LostFlag);
    q.setParam(QStringLiteral("khkh"), status.number);
    q.open();
    // Without an fkb row the number is NoCard, whatever gsb holds for it.
    if (q.isEmpty())
        return status;
    // Any one gsb row flagged 'Y' is enough, so a number with two loss rows, one 'Y' and one 'N',
    // reads as lost.
    status.state = q.integer(QStringLiteral("expr1001")) > 0 ? CardState::Lost : CardState::Active;
    status.storedValue = q.text(QStringLiteral("kbz")).trimmed() == StoredValueFlag;
    status.cardType = q.text(QStringLiteral("klx"));
    return status;
}

CardCheck CardLifecycle::check(const CardStatus &status, CardAction action)
{
    // Issue is decided before the NoCard test because it is the one action that needs the number
    // to be free.
    if (action == CardAction::Issue)
        return status.state == CardState::NoCard ? CardCheck::Allowed : CardCheck::CardExists;
    if (status.state == CardState::NoCard)
        return CardCheck::NoCard;
    switch (action) {
    case CardAction::CancelLoss:
    case CardAction::Reissue:
        return status.state == CardState::Lost ? CardCheck::Allowed : CardCheck::NotLost;
    case CardAction::PointsReversal:
    case CardAction::PasswordChange:
        return CardCheck::Allowed;
    case CardAction::Recharge:
        if (status.state == CardState::Lost)
            return CardCheck::Lost;
        return status.storedValue ? CardCheck::Allowed : CardCheck::NotStoredValue;
    // Modify, Checkout, PointsExchange, ReportLoss and Refund fall here, so ReportLoss on a lost
    // card answers Lost.
    default:
        return status.state == CardState::Lost ? CardCheck::Lost : CardCheck::Allowed;
    }
}

std::optional<CardState> CardLifecycle::next(CardState from, CardAction action)
{
    CardStatus status;
    status.state = from;
    // storedValue is set so that Recharge is judged by state alone: next(Active, Recharge) gives
    // Active rather than nothing.
    status.storedValue = true;
    if (check(status, action) != CardCheck::Allowed)
        return std::nullopt;
    switch (action) {
    case CardAction::Issue:
    case CardAction::CancelLoss:
    case CardAction::Reissue:
        return CardState::Active;
    case CardAction::ReportLoss:
        return CardState::Lost;
    case CardAction::Refund:
        return CardState::NoCard;
    default:
        return from;
    }
}

QString CardLifecycle::notLostCondition()
{
    // The literal 'Y' has to match the LostFlag that read() binds.
    return QStringLiteral("not exists (select 1 from gsb where gsb.khkh = fkb.khkh and gsb.gsflag = 'Y')");
}

} // namespace cards
