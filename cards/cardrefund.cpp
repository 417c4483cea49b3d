/*
 * Changes a card's password and refunds a card, both against the fkb card table. The password
 * change checks the typed fields, reads the stored hash and verifies the old password against it.
 * It then updates only the row whose hash is still the one it read. The refund reads the card
 * together with its type's password flag, asks CardLifecycle whether a refund is allowed and
 * verifies the password when one is needed. It then deletes the card and its related rows and logs
 * the refund inside one db::runTransaction. Each operation returns an outcome, and messageFor
 * turns that outcome into the window's text.
 */
#include "cards/cardrefund.h"
#include "core/log.h"
#include "cards/carddesk.h"
#include "cards/cardlifecycle.h"
#include "cards/cardloss.h"
#include "core/passwordhash.h"
#include "core/db/query.h"
#include "core/db/transaction.h"

using namespace Qt::StringLiterals;

namespace cards {

namespace {
// The yes value of the kbz and fkbz columns: the refund compares it with the trimmed kbz and uses
// it to pick the fkbz rows of czpzb to delete.
const QString Yes = QStringLiteral("是");
} // namespace

PasswordChangeOutcome CardPasswordChange::change(const QString &cardNo, const QString &oldPassword,
                                                 const QString &newPassword, const QString &confirmation)
{
    // The empty-field tests run before any query, in the window's field order, so when several
    // fields are empty only the first is reported.
    if (oldPassword.isEmpty())
        return PasswordChangeOutcome::EmptyOld;
    if (newPassword.isEmpty())
        return PasswordChangeOutcome::EmptyNew;
    if (confirmation.isEmpty())
        return PasswordChangeOutcome::EmptyConfirm;
    if (confirmation != newPassword)
        return PasswordChangeOutcome::Mismatch;
    // An empty number still runs the query but then ends as WrongOld, as does a number with no
    // card, so the outcome never tells a missing card from a wrong password.
    const QString number = CardLifecycle::number(cardNo);
    db::Query q(m_db);
    q.setSql(QStringLiteral("select mm from fkb where khkh=:wwkh"));
    q.setParam(u"wwkh"_s, number);
    q.open();
    if (number.isEmpty() || q.isEmpty() || !core::verifyPassword(q.text(u"mm"_s), oldPassword.trimmed()))
        return PasswordChangeOutcome::WrongOld;
    const QString oldHash = q.text(u"mm"_s);

    // Only the password that was verified is replaced; a lost card's too.
    q.setSql(QStringLiteral("update fkb set mm=:iimms where khkh=:aaikh and mm=:old"));
    // The new password is trimmed before hashing, as the old one is trimmed before verifying, so
    // surrounding spaces never take part.
    q.setParam(u"iimms"_s, core::hashPassword(newPassword.trimmed()));
    q.setParam(u"aaikh"_s, number);
    q.setParam(u"old"_s, oldHash);
    // The update finds one row only while the hash read above is still stored; any other count,
    // such as 0 after a change at another desk in between, is reported as WrongOld rather than
    // Failed.
    return q.exec() == 1 ? PasswordChangeOutcome::Changed : PasswordChangeOutcome::WrongOld;
}

QString CardPasswordChange::messageFor(PasswordChangeOutcome outcome)
{
    switch (outcome) {
    case PasswordChangeOutcome::Changed: return QStringLiteral("你的个人密码已经成功修改!");
    case PasswordChangeOutcome::EmptyOld: return QStringLiteral("原始密码框不能为空!");
    case PasswordChangeOutcome::EmptyNew: return QStringLiteral("修改密码框不能为空!");
    case PasswordChangeOutcome::EmptyConfirm: return QStringLiteral("确认密码框不能为空!");
    case PasswordChangeOutcome::Mismatch: return QStringLiteral("确认口令与修改口令不相同!");
    case PasswordChangeOutcome::WrongOld: return QStringLiteral("原始密码不对！");
    case PasswordChangeOutcome::Failed: return QStringLiteral("密码修改失败！");
    }
    // Reached only for a value outside the enumerators; the window then shows an empty text.
    return {};
}

RefundResult CardRefund::refund(const QString &cardNo, const QString &password, const QString &operatorName,
                                const QDateTime &at)
{
    // result starts as Failed with the normalised number; it is also the transaction's input, and
    // the attempt's copy of it gains the holder and amount.
    RefundResult result;
    const QString number = CardLifecycle::number(cardNo);
    result.cardNo = number;
    db::Query q(m_db);
    q.setSql(QStringLiteral("select fkb.mm, fkb.kbz, fyklxb.sfymm from fkb left join fyklxb on fyklxb.klx = fkb.klx "
                            "where fkb.khkh=:hgf2"));
    q.setParam(u"hgf2"_s, number);
    q.open();
    // A password is needed only when the card exists and its type row has a non-null true sfymm; a
    // type missing from fyklxb (left join) or a null sfymm asks for none.
    const bool typeNeedsPassword = !q.isEmpty() && !q.isNull(u"sfymm"_s) && q.boolean(u"sfymm"_s);
    if (typeNeedsPassword && password.isEmpty()) {
        result.outcome = RefundOutcome::EmptyPassword;
        return result;
    }
    // This test comes after the empty-password test, so a lost card with no typed password reports
    // EmptyPassword; every answer other than Allowed and Lost becomes NoCard.
    switch (CardLifecycle::check(m_db, number, CardAction::Refund)) {
    case CardCheck::Allowed: break;
    case CardCheck::Lost: result.outcome = RefundOutcome::Lost; return result;
    default: result.outcome = RefundOutcome::NoCard; return result;
    }
    // The typed password is checked only when kbz, trimmed, also equals Yes; for any other kbz the
    // card is refunded without that check.
    if (typeNeedsPassword && q.text(u"kbz"_s).trimmed() == Yes
        && !core::verifyPassword(q.text(u"mm"_s), password.trimmed())) {
        result.outcome = RefundOutcome::WrongPassword;
        return result;
    }

    const auto end = db::runTransaction(
        m_db, result,
        [this, &number, &operatorName, &at](const RefundResult &checked) -> db::Attempt<RefundResult> {
            // The attempt works on a copy, so a refused attempt hands back its own outcome while
            // the caller's result is replaced only afterwards.
            RefundResult r = checked;
            db::Query w(m_db);
            // The card goes only while it is active; what it held at that moment is paid back.
            w.setSql(QStringLiteral("delete from fkb where khkh=:hgxfd2 and ") + CardLifecycle::notLostCondition()
                     + QStringLiteral(" returning khmc, ye"));
            w.setParam(u"hgxfd2"_s, number);
            w.open();
            // No deleted row means the card went or was marked lost after the checks, e.g.
            // refunded at another desk; the card is read again to choose Lost or NoCard, and false
            // makes the transaction end as Refused.
            if (w.recordCount() != 1) {
                r.outcome = CardLifecycle::read(m_db, number).state == CardState::Lost ? RefundOutcome::Lost
                                                                                              : RefundOutcome::NoCard;
                return {r, false};
            }
            r.holder = w.text(u"khmc"_s);
            // The amount comes from the delete's returning clause, so it is the balance at
            // removal, not a value read earlier.
            r.amount = w.money(u"ye"_s);
            // The loss-state row and the bkpzh rows are deleted however many there are; the counts
            // are not looked at.
            for (const char *statement : {"delete from gsb where khkh=:k", "delete from bkpzh where khkh=:k"}) {
                w.setSql(QString::fromLatin1(statement));
                w.setParam(u"k"_s, number);
                w.exec();
            }
            // Only the card's czpzb rows whose fkbz is Yes go; its other vouchers stay.
            w.setSql(QStringLiteral("delete from czpzb where khkh=:hgssod2 and fkbz=:fcv5"));
            w.setParam(u"hgssod2"_s, number);
            w.setParam(u"fcv5"_s, Yes);
            w.exec();
            // tkrq keeps the day alone and tksj the full time; CardReissue::currentNumber reads
            // both when it looks for a refund after a reissue.
            w.setSql(QStringLiteral("insert into tkb(khkh,khmc,tkje,tkrq,czy,tksj) values(:t0,:t1,:t2,:t3,:t4,:tksj)"));
            w.setParam(u"t0"_s, number);
            w.setParam(u"t1"_s, r.holder);
            w.setMoney(u"t2"_s, r.amount);
            w.setDate(u"t3"_s, at.date());
            w.setParam(u"t4"_s, operatorName);
            w.setDateTime(u"tksj"_s, at);
            w.exec();
            return {r, true};
        });
    // The error is logged and rethrown when it belongs to the connection; otherwise the caller
    // gets Failed, the default amount and the database's text.
    if (end.error) {
        db::logCaught(lcPosting, u"refunding a card"_s, *end.error);
        db::throwIfOfTheConnection(end);
        result.outcome = RefundOutcome::Failed;
        result.amount = Money();
        result.error = end.error->message();
        return result;
    }
    result = end.result;
    // A refused attempt keeps the Lost or NoCard it chose; only a committed one becomes Refunded.
    if (end.ending == db::Ending::Refused)
        return result;
    result.outcome = RefundOutcome::Refunded;
    return result;
}

QString CardRefund::messageFor(RefundOutcome outcome)
{
    switch (outcome) {
    case RefundOutcome::Refunded: return QStringLiteral("退卡完成!应退金额为：");
    case RefundOutcome::EmptyPassword: return QStringLiteral("原始密码框不能为空!");
    case RefundOutcome::NoCard: return QStringLiteral("不存在此卡号！");
    case RefundOutcome::Lost: return QStringLiteral("此卡已经挂失！不能退卡");
    case RefundOutcome::WrongPassword: return QStringLiteral("你所输入的原始密码不对！");
    case RefundOutcome::Failed: return QStringLiteral("退卡失败，请核对数据后，再重新操作！");
    }
    return {};
}

QString CardRefund::refundedMessage(const RefundResult &result)
{
    // The message text is followed by the amount as amountText formats it.
    return messageFor(RefundOutcome::Refunded) + amountText(result.amount);
}

} // namespace cards
