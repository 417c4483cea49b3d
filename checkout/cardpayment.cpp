/*
 * Checks a member card, reckons and records its points, charges its stored balance and writes its
 * consumption voucher, all through statements run on the caller's connection; nothing here begins
 * or commits a transaction, so the caller's transaction is what keeps the pieces together.
 * lookUpPaymentCard runs first and fills the PaymentCard that the later writes take the number,
 * rate and kind from. A refusal from lookUpPaymentCard comes before any write. A refusal from
 * chargeStoredValueCard leaves the balance unchanged.
 */
#include "checkout/cardpayment.h"

#include "cards/cardlifecycle.h"
#include "cards/cardpoints.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "core/passwordhash.h"

#include <numeric>

using namespace Qt::StringLiterals;

namespace checkout {

namespace {
// The stored kbz texts, compared after trimming: a stored-value card must read Yes and a discount
// card No, so any other text fails both card methods.
const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");
} // namespace

PostingOutcome lookUpPaymentCard(db::Database &database, PaymentMethod method, const QString &cardNo,
                                 const QString &password, PaymentCard &card)
{
    // The trimmed number goes into the card even when the card is refused; an empty number is
    // refused without reading the database.
    card.number = cards::CardLifecycle::number(cardNo);
    if (card.number.isEmpty())
        return PostingOutcome::CardNotFound;
    // The card, its type and whether it is reported lost, in one read.
    db::Query q(database);
    // The left join keeps a card whose type has no row, so a null cardtype tells an unknown type
    // apart from a missing card; lost is 0 or 1 by the same not-lost condition the charge uses.
    q.setSql(QStringLiteral("select fkb.kbz, fkb.mm, t.Klx as cardtype, t.Sfymm, t.Zk, t.Jfl, case when ")
             + cards::CardLifecycle::notLostCondition()
             + QStringLiteral(" then 0 else 1 end as lost from fkb left join fyklxb t on t.Klx = fkb.klx"
                              " where fkb.khkh = :khkh"));
    q.setParam(u"khkh"_s, card.number);
    q.open();
    if (q.isEmpty())
        return PostingOutcome::CardNotFound;
    // Without its type a card has no rate: a rate of 0 would make the bill free.
    if (q.isNull(u"cardtype"_s))
        return PostingOutcome::CardTypeUnknown;
    // The password is checked only when the card's type asks for one. Because the checks run in
    // this order, a lost card with a wrong password is reported as a wrong password.
    if (q.boolean(u"Sfymm"_s) && !core::verifyPassword(q.text(u"mm"_s), password))
        return PostingOutcome::CardWrongPassword;
    if (q.integer(u"lost"_s) != 0)
        return PostingOutcome::CardLost;
    card.kbz = q.text(u"kbz"_s).trimmed();
    // Only the two card methods check the card's kind; any other method accepts either kind.
    if (method == PaymentMethod::StoredValueCard && card.kbz != Yes)
        return PostingOutcome::NotStoredValueCard;
    if (method == PaymentMethod::DiscountCard && card.kbz != No)
        return PostingOutcome::NotDiscountCard;
    // The rate and points rate are read only once every check has passed, so a refused card keeps
    // the default rate of 10 and 0 points per 100.
    card.rate = q.real(u"Zk"_s);
    card.pointsPer100 = q.real(u"Jfl"_s);
    return PostingOutcome::Posted;
}

double cardPointsOf(const QList<Money> &earningAmounts, double pointsPer100)
{
    // The amounts are added as Money, exactly to the fen, before the points are reckoned; an empty
    // list gives Money().
    const Money earning = std::accumulate(earningAmounts.cbegin(), earningAmounts.cend(), Money());
    return CheckoutPosting::pointsFor(earning, pointsPer100);
}

void writeCardPoints(db::Database &database, const QString &billNo, const QString &cardNo, double points,
                     const QDate &day, const QString &operatorName)
{
    // 0 or fewer points writes neither the record nor the card's total.
    if (points <= 0)
        return;
    db::Query q(database);
    q.setSql(QStringLiteral("insert into xfjfhzb(reallsh,khkh,bcjf,rq,czy) values(:reallsh,:khkh,:bcjf,:rq,:czy)"));
    q.setParam(u"reallsh"_s, billNo);
    q.setParam(u"khkh"_s, cardNo);
    q.setParam(u"bcjf"_s, points);
    q.setDate(u"rq"_s, day);
    q.setParam(u"czy"_s, operatorName);
    q.exec();
    // The points are added by the dialect's increment of the stored total, never written as an
    // absolute value, in a second statement after the record.
    q.setSql(QStringLiteral("update fkb set ")
             + cards::pointsAssignment(database.dialect(), QStringLiteral("+ :tt"))
             + QStringLiteral(" where khkh= :khkh"));
    q.setParam(u"tt"_s, points);
    q.setParam(u"khkh"_s, cardNo);
    q.exec();
}

// Tested and lowered by one statement, so that a recharge or another payment
// with the same card in between is never overwritten.
PostingOutcome chargeStoredValueCard(db::Database &database, const QString &cardNo, Money charge,
                                     Money *balanceBefore, Money *balanceAfter)
{
    db::Query q(database);
    q.setSql(QStringLiteral("update fkb set ye= ye - :charge where khkh= :khkh and kbz= :kbz and ye >= :charge2 and ")
             + cards::CardLifecycle::notLostCondition());
    q.setMoney(u"charge"_s, charge);
    q.setMoney(u"charge2"_s, charge);
    q.setParam(u"khkh"_s, cardNo);
    q.setParam(u"kbz"_s, Yes);
    // Anything but one changed row means the balance was not lowered. The card's status is then
    // read to name the reason, checked as lost, then missing, then not stored-value; a card that
    // passes all three must have failed the balance test.
    if (q.exec() != 1) {
        const cards::CardStatus status = cards::CardLifecycle::read(database, cardNo);
        if (status.state == cards::CardState::Lost)
            return PostingOutcome::CardLost;
        if (status.state == cards::CardState::NoCard)
            return PostingOutcome::CardNotFound;
        if (!status.storedValue)
            return PostingOutcome::NotStoredValueCard;
        return PostingOutcome::InsufficientBalance;
    }
    // The balance is read back after the update, and the balance before is derived from it: 30.00
    // left after a charge of 20.00 gives 50.00 before.
    q.setSql(QStringLiteral("select ye from fkb where khkh= :khkh"));
    q.setParam(u"khkh"_s, cardNo);
    q.open();
    *balanceAfter = q.money(u"ye"_s);
    *balanceBefore = *balanceAfter + charge;
    return PostingOutcome::Posted;
}

void writeCardVoucher(db::Database &database, const PostingDesk &desk, PaymentMethod method, const PaymentCard &card,
                      const CardVoucher &v)
{
    // Only a stored-value card writes its balances; a discount card's voucher carries 0 before and
    // after, and every voucher carries 0 in yhje, two spaces in sfzh and 正常消费 as its state.
    const bool stored = method == PaymentMethod::StoredValueCard;
    db::Query q(database);
    q.setSql(QStringLiteral("insert into xhpzhhz(xhpzh,khkh,khmc,yhhje,xye,jsr,rq,yye,yhje,sfzh,drq,xhzt,djh,fd,xhje,kzk,kbz)"
                            " values (:t0,:t1,:t2,:t3,:t4,:t5,:t6,:t7,:t8,:t9,:t10,:t11,:t12,:t13,:t14,:t15,:t16)"));
    q.setParam(u"t0"_s, v.billNo);
    q.setParam(u"t1"_s, card.number);
    q.setParam(u"t2"_s, v.holderName);
    q.setMoney(u"t3"_s, v.charge);
    q.setMoney(u"t4"_s, stored ? v.balanceAfter : Money());
    q.setParam(u"t5"_s, desk.operatorName);
    q.setDateTime(u"t6"_s, desk.now);
    q.setMoney(u"t7"_s, stored ? v.balanceBefore : Money());
    q.setMoney(u"t8"_s, Money());
    q.setParam(u"t9"_s, QStringLiteral("  "));
    q.setDate(u"t10"_s, desk.businessDate);
    q.setParam(u"t11"_s, QStringLiteral("正常消费"));
    q.setParam(u"t12"_s, v.manualNo);
    q.setParam(u"t13"_s, desk.branchCode);
    q.setMoney(u"t14"_s, v.total);
    q.setParam(u"t15"_s, card.rate);
    q.setParam(u"t16"_s, card.kbz);
    q.exec();
}

} // namespace checkout
