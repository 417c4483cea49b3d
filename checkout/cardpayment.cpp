#include "checkout/cardpayment.h"

#include "cards/cardlifecycle.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "core/passwordhash.h"

#include <numeric>

namespace checkout {

namespace {
const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");
QString field(const char *name) { return QString::fromLatin1(name); }
} // namespace

PostingOutcome lookUpPaymentCard(db::Database &database, PaymentMethod method, const QString &cardNo,
                                 const QString &password, PaymentCard &card)
{
    card.number = cards::CardLifecycle::number(cardNo);
    if (card.number.isEmpty())
        return PostingOutcome::CardNotFound;
    // The card, its type and whether it is reported lost, in one read.
    db::Query q(database);
    q.setSql(QStringLiteral("select fkb.kbz, fkb.mm, t.Klx as cardtype, t.Sfymm, t.Zk, t.Jfl, case when ")
             + cards::CardLifecycle::notLostCondition()
             + QStringLiteral(" then 0 else 1 end as lost from fkb left join fyklxb t on t.Klx = fkb.klx"
                              " where fkb.khkh = :khkh"));
    q.setParam(field("khkh"), card.number);
    q.open();
    if (q.isEmpty())
        return PostingOutcome::CardNotFound;
    // Without its type a card has no rate: a rate of 0 would make the bill free.
    if (q.isNull(field("cardtype")))
        return PostingOutcome::CardTypeUnknown;
    if (q.boolean(field("Sfymm")) && !core::verifyPassword(q.text(field("mm")), password))
        return PostingOutcome::CardWrongPassword;
    if (q.integer(field("lost")) != 0)
        return PostingOutcome::CardLost;
    card.kbz = q.text(field("kbz")).trimmed();
    if (method == PaymentMethod::StoredValueCard && card.kbz != Yes)
        return PostingOutcome::NotStoredValueCard;
    if (method == PaymentMethod::DiscountCard && card.kbz != No)
        return PostingOutcome::NotDiscountCard;
    card.rate = q.real(field("Zk"));
    card.pointsPer100 = q.real(field("Jfl"));
    return PostingOutcome::Posted;
}

double cardPointsOf(const QList<Money> &earningAmounts, double pointsPer100)
{
    const Money earning = std::accumulate(earningAmounts.cbegin(), earningAmounts.cend(), Money());
    return CheckoutPosting::pointsFor(earning, pointsPer100);
}

void writeCardPoints(db::Database &database, const QString &billNo, const QString &cardNo, double points,
                     const QDate &day, const QString &operatorName)
{
    if (points <= 0)
        return;
    db::Query q(database);
    q.setSql(QStringLiteral("insert into xfjfhzb(reallsh,khkh,bcjf,rq,czy) values(:reallsh,:khkh,:bcjf,:rq,:czy)"));
    q.setParam(field("reallsh"), billNo);
    q.setParam(field("khkh"), cardNo);
    q.setParam(field("bcjf"), points);
    q.setDate(field("rq"), day);
    q.setParam(field("czy"), operatorName);
    q.exec();
    q.setSql(QStringLiteral("update fkb set kdhzjf=coalesce(kdhzjf,0)+ :tt where khkh= :khkh"));
    q.setParam(field("tt"), points);
    q.setParam(field("khkh"), cardNo);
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
    q.setMoney(field("charge"), charge);
    q.setMoney(field("charge2"), charge);
    q.setParam(field("khkh"), cardNo);
    q.setParam(field("kbz"), Yes);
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
    q.setSql(QStringLiteral("select ye from fkb where khkh= :khkh"));
    q.setParam(field("khkh"), cardNo);
    q.open();
    *balanceAfter = q.money(field("ye"));
    *balanceBefore = *balanceAfter + charge;
    return PostingOutcome::Posted;
}

void writeCardVoucher(db::Database &database, const CardVoucher &v)
{
    db::Query q(database);
    q.setSql(QStringLiteral("insert into xhpzhhz(xhpzh,khkh,khmc,yhhje,xye,jsr,rq,yye,yhje,sfzh,drq,xhzt,djh,fd,xhje,kzk,kbz)"
                            " values (:t0,:t1,:t2,:t3,:t4,:t5,:t6,:t7,:t8,:t9,:t10,:t11,:t12,:t13,:t14,:t15,:t16)"));
    q.setParam(field("t0"), v.billNo);
    q.setParam(field("t1"), v.cardNo);
    q.setParam(field("t2"), v.holderName);
    q.setMoney(field("t3"), v.charge);
    q.setMoney(field("t4"), v.balanceAfter);
    q.setParam(field("t5"), v.operatorName);
    q.setDateTime(field("t6"), v.at);
    q.setMoney(field("t7"), v.balanceBefore);
    q.setMoney(field("t8"), Money());
    q.setParam(field("t9"), QStringLiteral("  "));
    q.setDate(field("t10"), v.businessDate);
    q.setParam(field("t11"), QStringLiteral("正常消费"));
    q.setParam(field("t12"), v.manualNo);
    q.setParam(field("t13"), v.branchCode);
    q.setMoney(field("t14"), v.total);
    q.setParam(field("t15"), v.rate);
    q.setParam(field("t16"), v.kbz);
    q.exec();
}

} // namespace checkout
