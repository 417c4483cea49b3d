/*
 * Recharges stored-value cards. lookup lists the cards whose number begins with the text typed.
 * recharge checks the request and the card's state, reads the two amounts, then runs write inside
 * db::runTransaction. write draws a voucher number, updates the card relative to what is stored,
 * checks the balance against the one shown and fills the voucher. The message functions turn
 * outcomes into the window's texts, and dayVouchers and voucherForReprint read vouchers back.
 */
#include "cards/cardrecharge.h"
#include "core/log.h"
#include "cards/cardlifecycle.h"
#include "core/db/query.h"
#include "core/db/transaction.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace cards {

namespace {
// This is the kbz value that both lookup and the update require of a card.
const QString Yes = QStringLiteral("是");
// Separates the lines of rechargedMessage.
const QString TwoBreaks = QStringLiteral("\n\r\n\r");
// Allowed maps to Recharged, meaning "go on". Any check result not listed, beyond Lost and
// NotStoredValue, becomes NoCard.
RechargeOutcome refusalOf(const CardStatus &status)
{
    switch (CardLifecycle::check(status, CardAction::Recharge)) {
    case CardCheck::Allowed: return RechargeOutcome::Recharged;
    case CardCheck::Lost: return RechargeOutcome::Lost;
    case CardCheck::NotStoredValue: return RechargeOutcome::NotStoredValue;
    default: return RechargeOutcome::NoCard;
    }
}
} // namespace

QList<RechargeCard> CardRecharge::lookup(const QString &numberStart) const
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select khkh, khmc, tell, cvalue, ye from fkb where khkh like :sswe escape '!' and kbz= :kbz "
                            "order by khkh"));
    // The typed start goes through CardLifecycle::number, is escaped and given '%', so its
    // wildcards are taken literally.
    q.setParam(u"sswe"_s, db::escapeLike(CardLifecycle::number(numberStart)) + u'%');
    q.setParam(u"kbz"_s, Yes);
    q.open();
    QList<RechargeCard> cards;
    for (q.first(); !q.eof(); q.next())
        cards << RechargeCard{q.text(u"khkh"_s), q.text(u"khmc"_s), q.text(u"tell"_s),
                              q.money(u"cvalue"_s), q.money(u"ye"_s)};
    return cards;
}

RechargeResult CardRecharge::recharge(const RechargeRequest &request, const CardDesk &desk)
{
    RechargeResult result;
    const QString number = CardLifecycle::number(request.card.cardNo);
    // An empty number means no lookup filled the card, so the window is asked to query first.
    if (number.isEmpty()) {
        result.outcome = RechargeOutcome::NoLookup;
        return result;
    }
    const CardStatus status = CardLifecycle::read(m_db, number);
    // Lost is tested before the empty credit, so a lost card reports Lost even when no amount was
    // typed.
    if (status.state == CardState::Lost) {
        result.outcome = RechargeOutcome::Lost;
        return result;
    }
    if (request.credit.trimmed().isEmpty()) {
        result.outcome = RechargeOutcome::EmptyCredit;
        return result;
    }
    if ((result.outcome = refusalOf(status)) != RechargeOutcome::Recharged)
        return result;
    // Cash is read before credit, so when both are bad the outcome is BadCash. A negative value in
    // either gives NegativeAmount.
    switch (readAmount(request.cash, &result.cash)) {
    case AmountProblem::None: break;
    case AmountProblem::Negative: result.outcome = RechargeOutcome::NegativeAmount; return result;
    default: result.outcome = RechargeOutcome::BadCash; return result;
    }
    switch (readAmount(request.credit, &result.credit)) {
    case AmountProblem::None: break;
    case AmountProblem::Negative: result.outcome = RechargeOutcome::NegativeAmount; return result;
    default: result.outcome = RechargeOutcome::BadCredit; return result;
    }

    try {
        // Each attempt starts from the amounts read above.
        const auto end = db::runTransaction(
            m_db, result,
            [this, &number, &request, &desk](const RechargeResult &amounts) -> db::Attempt<RechargeResult> {
                RechargeResult attempt = amounts;
                const bool commit = write(number, request, desk, attempt);
                // A false commit ends the transaction as Refused, carrying the outcome write
                // chose.
                return {attempt, commit};
            });
        // A database error is logged and handed to db::throwIfOfTheConnection. Otherwise the
        // outcome becomes Failed with the database's text, and the voucher number is cleared so
        // none is shown.
        if (end.error) {
            db::logCaught(lcPosting, u"recharging a card"_s, *end.error);
            db::throwIfOfTheConnection(end);
            result.outcome = RechargeOutcome::Failed;
            result.voucherNo.clear();
            result.error = end.error->message();
            return result;
        }
        result = end.result;
        // On Refused, write's outcome is returned as it stands: Lost, NoCard, NotStoredValue,
        // Failed or BalanceChanged.
        if (end.ending == db::Ending::Refused)
            return result;
    } catch (const std::overflow_error &) {
        // Thrown by the Money additions in write when a total would not fit; the voucher number is
        // cleared.
        result.outcome = RechargeOutcome::TooLarge;
        result.voucherNo.clear();
        return result;
    }
    result.outcome = RechargeOutcome::Recharged;
    return result;
}

// The recharge's writes: the voucher's number, the card, then the voucher
// under that number (core/db/transaction.h: the register before the card).
// True when they may be committed; otherwise result.outcome says why not.
bool CardRecharge::write(const QString &number, const RechargeRequest &request, const CardDesk &desk,
                         RechargeResult &result)
{
    RechargeVouchers vouchers(m_db);
    // The prefix comes from the business date and the user id.
    const QString voucherNo = vouchers.draw(RechargeVouchers::prefix(desk.businessDate, desk.userId));
    db::Query q(m_db);
    // The new balance and total must fit an amount: checked on what is
    // stored now, before the relative update (throws std::overflow_error).
    q.setSql(QStringLiteral("select ye, cvalue from fkb where khkh = :khkh"));
    q.setParam(u"khkh"_s, number);
    q.open();
    (void)(q.money(u"ye"_s) + result.credit);
    (void)(q.money(u"cvalue"_s) + result.cash);
    // The card first, relative to what is stored; a card lost, refunded or
    // turned into a discount card since the checks above is not touched.
    q.setSql(QStringLiteral("update fkb set ye = coalesce(ye, 0) + :credit, cvalue = coalesce(cvalue, 0) + :cash, "
                            "fd = :fd where khkh = :khkh and kbz = :kbz and ")
             + CardLifecycle::notLostCondition());
    q.setMoney(u"credit"_s, result.credit);
    q.setMoney(u"cash"_s, result.cash);
    q.setParam(u"fd"_s, desk.branchCode);
    q.setParam(u"khkh"_s, number);
    q.setParam(u"kbz"_s, Yes);
    // exec gives the rows changed. Anything but one means the card no longer matches, so its state
    // is read again to name the refusal. If it still reads as allowed, the outcome is Failed.
    if (q.exec() != 1) {
        result.outcome = refusalOf(CardLifecycle::read(m_db, number));
        if (result.outcome == RechargeOutcome::Recharged)
            result.outcome = RechargeOutcome::Failed;
        return false;
    }
    q.setSql(QStringLiteral("select khkh, khmc, tell, ye from fkb where khkh = :khkh"));
    q.setParam(u"khkh"_s, number);
    q.open();
    result.after = q.money(u"ye"_s);
    // The before balance is derived from the stored result: a stored 50 plus a credit of 100 gives
    // after 150 and before 50, whatever the lookup showed.
    result.before = result.after - result.credit;
    // A balance shown well above the stored one: the card was spent since the lookup.
    if (request.card.balance - result.before >= BalanceGuard) {
        result.outcome = RechargeOutcome::BalanceChanged;
        return false;
    }

    RechargeVoucher v;
    v.cardNo = number;
    v.holder = q.text(u"khmc"_s);
    v.contact = q.text(u"tell"_s);
    v.before = result.before;
    v.after = result.after;
    v.at = desk.now;
    v.credit = result.credit;
    v.operatorName = desk.operatorName;
    v.businessDate = desk.businessDate;
    v.cash = result.cash;
    v.branchCode = desk.branchCode;
    vouchers.fill(voucherNo, v);
    // The voucher number is set on the result only once the voucher is filled.
    result.voucherNo = voucherNo;
    return true;
}


QList<RechargeVoucher> CardRecharge::dayVouchers(const QDate &businessDate) const
{
    db::Query q(m_db);
    // Every voucher of that business date, in voucher number order, each built by
    // RechargeVouchers::fromRow.
    q.setSql(QStringLiteral("select * from czpzb where dczrq=:wwrq order by czpzh"));
    q.setDate(u"wwrq"_s, businessDate);
    q.open();
    QList<RechargeVoucher> vouchers;
    for (q.first(); !q.eof(); q.next())
        vouchers << RechargeVouchers::fromRow(q);
    return vouchers;
}

RechargeVoucher CardRecharge::voucherForReprint(const QString &typed, QString *completedNumber) const
{
    // "cz123" and "123" both become "CZ123". The caller may pass null when it has no use for the
    // completed number.
    QString number = typed.trimmed().toUpper();
    if (!number.startsWith(QStringLiteral("CZ")))
        number.prepend(QStringLiteral("CZ"));
    if (completedNumber)
        *completedNumber = number;
    return RechargeVouchers(m_db).find(number);
}

QString CardRecharge::messageFor(RechargeOutcome outcome)
{
    switch (outcome) {
    case RechargeOutcome::Recharged: return QStringLiteral("     充值成功!");
    case RechargeOutcome::NoLookup: return QStringLiteral("请先进行查询！");
    case RechargeOutcome::Lost: return QStringLiteral("此卡已挂失!");
    case RechargeOutcome::EmptyCredit: return QStringLiteral("本次充值金额不能为空!");
    case RechargeOutcome::NoCard: return QStringLiteral("会员不存在!");
    case RechargeOutcome::NotStoredValue: return QStringLiteral("此卡不是储值卡，不能充值!");
    case RechargeOutcome::BadCash: return QStringLiteral("收现金额不是有效的数字，请重输！");
    case RechargeOutcome::BadCredit: return QStringLiteral("可消费金额不是有效的数字，请重输！");
    case RechargeOutcome::NegativeAmount: return QStringLiteral("金额不能为负数，请重输！");
    case RechargeOutcome::TooLarge: return QStringLiteral("金额太大，超出了允许的范围！");
    case RechargeOutcome::BalanceChanged: return QStringLiteral("此卡存在错误，不能充值!");
    case RechargeOutcome::Failed: return QStringLiteral("充值失败，请核对一下数据后，再重新充值");
    }
    // A value outside the enumeration gives empty text.
    return {};
}

QString CardRecharge::notFoundMessage()
{
    return QStringLiteral("没有您需要查询的数据(或者您输入的卡号不是储值卡)！");
}

QString CardRecharge::rechargedMessage(const RechargeResult &r)
{
    // The old balance, cash, credit and new balance each appear after their label, separated by
    // TwoBreaks, ending with the success text.
    return QStringLiteral("卡原余额为:") + amountText(r.before) + TwoBreaks + QStringLiteral("本次充值:")
           + amountText(r.cash) + TwoBreaks + QStringLiteral("本次可消费金额:") + amountText(r.credit) + TwoBreaks
           + QStringLiteral("现余额:") + amountText(r.after) + TwoBreaks + messageFor(RechargeOutcome::Recharged);
}

} // namespace cards
