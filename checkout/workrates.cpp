/*
 * Re-rates the work lines through one private template, rewrite. It opens a transaction, claims
 * the checkout lock inside it and reads every line of ftjzmxlsb joined to sfxmb for the discount
 * flag. For each line it updates zkd and zkhje by iid whenever the chooser returns a rate, then
 * commits. The three apply methods differ only in the chooser they pass, and a unit rate is
 * resolved first and then applied as a card rate. Card lookup reads fkb and then the card type's
 * row in fyklxb, stopping at the first refusal.
 */
#include "checkout/workrates.h"
#include "checkout/checkoutlock.h"
#include "checkout/signbillunit.h"
#include "core/db/database.h"
#include "core/passwordhash.h"
#include "core/db/query.h"
#include "platform/decimal/typednumber.h"


using namespace Qt::StringLiterals;

namespace checkout {

namespace {
// Alias of the summed column in discountedTotal's query, used to read the result.
const QString Expr = u"expr1001"_s;
}

std::optional<double> rateFromText(const QString &text)
{
    // Non-numeric text gives nullopt here. The range is inclusive: "7.5" gives 7.5, "10" gives 10,
    // while "11" and "-1" give nullopt.
    const std::optional<double> rate = exact::typedNumber(text);
    if (!rate || *rate < 0 || *rate > 10)
        return std::nullopt;
    return rate;
}

WorkRates::WorkRates(db::Database &database, CheckoutLock &lock) : m_db(database), m_lock(lock) {}

template<typename Choose>
RateOutcome WorkRates::rewrite(const QDateTime &now, Choose choose)
{
    // The guard is opened first so the lock claim is part of the same transaction. A refused claim
    // returns before any commit.
    db::TransactionGuard guard(m_db);
    if (!m_lock.claimInTransaction(now))
        return RateOutcome::HeldElsewhere;
    db::Query lines(m_db);
    // The left join keeps lines whose item has no sfxmb row. Their yf is null and is treated as
    // not discountable at 635.
    lines.setSql(u"select w.iid,w.xsje,w.sl,s.Sfcyyf as yf from ftjzmxlsb w left join sfxmb s on s.xmmc=w.xmmc "
                 u"order by w.iid"_s);
    lines.open();
    db::Query update(m_db);
    // One update statement is reused for every line, with its parameters rebound each time.
    update.setSql(u"update ftjzmxlsb set zkd= :zkd,zkhje= :zkhje where iid= :iid"_s);
    for (lines.first(); !lines.eof(); lines.next()) {
        const Money xsje = lines.money(u"xsje"_s);
        const std::optional<double> rate = choose(lines.real(u"sl"_s), !lines.isNull(u"yf"_s) && lines.boolean(u"yf"_s));
        if (!rate)
            continue;
        update.setParam(u"zkd"_s, *rate);
        // For example, a rate of 8 on a line with xsje 50.00 writes zkd 8 and zkhje 40.00.
        update.setMoney(u"zkhje"_s, CheckoutPosting::discounted(xsje, *rate));
        update.setParam(u"iid"_s, lines.integer(u"iid"_s));
        update.exec();
    }
    // Commits only after every line has been visited, so all the updates land together.
    guard.commit();
    return RateOutcome::Done;
}

RateOutcome WorkRates::applyManualRate(double rate, const QDateTime &now)
{
    return rewrite(now, [rate](double sl, bool discountable) -> std::optional<double> {
        if (sl == 0)
            return std::nullopt;
        return discountable ? rate : 10.0;
    });
}

RateOutcome WorkRates::applyUnitRate(const QString &unitCode, const QDateTime &now)
{
    // An unknown unit returns before any transaction or lock claim.
    const std::optional<double> rate = signBillUnitRate(m_db, unitCode);
    if (!rate)
        return RateOutcome::NoSuchUnit;
    return applyCardRate(*rate, now);
}

RateOutcome WorkRates::applyCardRate(double rate, const QDateTime &now)
{
    // The quantity is ignored, so lines with sl 0 are re-rated too.
    return rewrite(now, [rate](double, bool discountable) -> std::optional<double> {
        if (!discountable)
            return std::nullopt;
        return rate;
    });
}

Money WorkRates::discountedTotal()
{
    db::Query q(m_db);
    q.setSql(u"select sum(zkhje) as expr1001 from ftjzmxlsb"_s);
    q.open();
    return q.money(Expr);
}

QStringList WorkRates::signBillUnits()
{
    return signBillUnitItems(m_db);
}

QString WorkRates::unitCodeOf(const QString &item)
{
    return signBillUnitCode(item);
}

CardLookup WorkRates::lookUpCard(const QString &cardNumber, PaymentMethod method)
{
    CardLookup card;
    db::Query q(m_db);
    q.setSql(u"select khmc,ye,klx,kbz from fkb where khkh= :khkh"_s);
    // The card number is matched trimmed.
    q.setParam(u"khkh"_s, cardNumber.trimmed());
    q.open();
    // No fkb row leaves the default outcome, NoCard.
    if (q.isEmpty())
        return card;
    card.outcome = CardOutcome::Found;
    card.holder = q.text(u"khmc"_s);
    card.balance = q.money(u"ye"_s);
    card.cardType = q.text(u"klx"_s);
    const QString kbz = q.text(u"kbz"_s);
    // Exact text checks: stored-value needs kbz 是 and a discount card needs 否. Other methods skip
    // both checks.
    if (method == PaymentMethod::StoredValueCard && kbz != u"是"_s)
        card.outcome = CardOutcome::NotStoredValue;
    else if (method == PaymentMethod::DiscountCard && kbz != u"否"_s)
        card.outcome = CardOutcome::NotDiscountCard;
    // A refused card returns before the type lookup, so needsPassword stays false and rate stays
    // 0.
    if (card.outcome != CardOutcome::Found)
        return card;
    q.setSql(u"select sfymm,zk from fyklxb where klx= :klx"_s);
    q.setParam(u"klx"_s, card.cardType);
    q.open();
    // A type without a row has no rate: refused before any line is re-rated
    // (a rate of 0 would make every discountable line 0.00).
    if (q.isEmpty()) {
        card.outcome = CardOutcome::TypeUnknown;
        return card;
    }
    card.needsPassword = q.boolean(u"sfymm"_s);
    card.rate = q.real(u"zk"_s);
    return card;
}

bool WorkRates::discountPasswordMatches(const QString &typed)
{
    // Empty input is refused before any query.
    if (typed.isEmpty())
        return false;
    db::Query q(m_db);
    q.setSql(u"select ygbh from test3"_s);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // Every stored row is tried, and the first one that verifies against the typed text
        // succeeds.
        if (core::verifyPassword(q.text(u"ygbh"_s), typed))
            return true;
    }
    return false;
}

QString WorkRates::messageFor(CardOutcome outcome)
{
    switch (outcome) {
    case CardOutcome::Found:
        return {};
    case CardOutcome::NoCard:
        return u"不存在此会员卡号！"_s;
    case CardOutcome::NotStoredValue:
        return u"此卡不是储值卡！"_s;
    case CardOutcome::NotDiscountCard:
        return u"此卡不是非储值卡！"_s;
    case CardOutcome::TypeUnknown:
        // The text is taken from CheckoutPosting, so this dialog and the posting report the same
        // message.
        return CheckoutPosting::messageFor(PostingOutcome::CardTypeUnknown, PaymentMethod::DiscountCard);
    }
    return {};
}

} // namespace checkout
