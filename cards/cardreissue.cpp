/*
 * Finds a lost card by its old number and password, tests a reissue request in the window's order,
 * and moves the card to a new number inside one db::runTransaction. check relies on lookup and
 * CardLifecycle before any write. writeReissue repeats the free-number and still-lost tests inside
 * the transaction, because either can change in between, and only its Reissued outcome commits.
 * currentNumber follows the gzkgs log forward from a given time to the card's present number and
 * then looks in tkb for a refund since then.
 */
#include "cards/cardreissue.h"
#include "core/log.h"
#include "cards/cardlifecycle.h"
#include "cards/cardloss.h"
#include "core/passwordhash.h"
#include "core/db/query.h"
#include "core/db/transaction.h"

using namespace Qt::StringLiterals;

namespace cards {

namespace {
// gsflag values of the loss-state table gsb: the reissue needs LostFlag on the old number and
// writes NotLostFlag for the new one.
const QString LostFlag = QStringLiteral("Y");
const QString NotLostFlag = QStringLiteral("N");
// True when a card row with exactly that number exists; the new number is tested with it both
// before and inside the transaction.
bool cardExists(db::Database &database, const QString &number)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select khkh from fkb where khkh=:tdj1"));
    q.setParam(u"tdj1"_s, number);
    q.open();
    return !q.isEmpty();
}
} // namespace

std::optional<ReissueCard> CardReissue::lookup(const QString &oldNo, const QString &password) const
{
    const QString number = CardLifecycle::number(oldNo);
    if (number.isEmpty())
        return std::nullopt;
    db::Query q(m_db);
    q.setSql(QStringLiteral("select khkh, khmc, mm from fkb where khkh=:aewzh"));
    q.setParam(u"aewzh"_s, number);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // The password is checked only when CardLoss says it takes part for this card; otherwise any
    // typed text, empty included, finds the card. A wrong password gives the same empty result as
    // a missing card.
    if (CardLoss(m_db).passwordTakesPart(number) && !core::verifyPassword(q.text(u"mm"_s), password.trimmed()))
        return std::nullopt;
    return ReissueCard{q.text(u"khkh"_s), q.text(u"khmc"_s)};
}

ReissueOutcome CardReissue::check(const QString &oldNo, const QString &password, const QString &newNo,
                                  ReissueCard *card) const
{
    // The tests stop at the first failure, so a lost card with an empty new number reports
    // EmptyNewNo only after the old card was found and found lost.
    if (CardLifecycle::number(oldNo).isEmpty())
        return ReissueOutcome::EmptyOldNo;
    // The marker is compared untrimmed and whole: nineteen '4' match, eighteen do not.
    if (password == BlankMarker)
        return ReissueOutcome::BlankPassword;
    const std::optional<ReissueCard> found = lookup(oldNo, password);
    if (!found)
        return ReissueOutcome::NoCard;
    *card = *found;
    // Any lifecycle answer other than Allowed is reported as NotLost.
    if (CardLifecycle::check(m_db, found->cardNo, CardAction::Reissue) != CardCheck::Allowed)
        return ReissueOutcome::NotLost;
    const QString number = CardLifecycle::number(newNo);
    if (number.isEmpty())
        return ReissueOutcome::EmptyNewNo;
    if (number.size() > MaxCardNumberLength)
        return ReissueOutcome::NewNoTooLong;
    if (cardExists(m_db, number))
        return ReissueOutcome::DuplicateNewNo;
    // Reissued here only means every test passed; nothing has been written yet.
    return ReissueOutcome::Reissued;
}

bool CardReissue::needsNewPassword(const QString &oldNo) const
{
    return CardLoss(m_db).passwordTakesPart(oldNo);
}

ReissueOutcome CardReissue::reissue(const QString &oldNo, const QString &newNo, const QString &newPassword,
                                    const CardDesk &desk, QString *error)
{
    // Only the new number's emptiness and length are tested again here; the old card, its lost
    // state and the free number are left to writeReissue inside the transaction.
    const QString oldNumber = CardLifecycle::number(oldNo);
    const QString newNumber = CardLifecycle::number(newNo);
    if (newNumber.isEmpty())
        return ReissueOutcome::EmptyNewNo;
    if (newNumber.size() > MaxCardNumberLength)
        return ReissueOutcome::NewNoTooLong;
    const bool asked = needsNewPassword(oldNumber);
    if (asked && newPassword.isEmpty())
        return ReissueOutcome::NoPassword;
    // With no password asked, the new card gets the hash of DefaultCardPassword; a given password
    // is hashed as typed, without trimming.
    const QString hash = core::hashPassword(asked ? newPassword : DefaultCardPassword);

    // The attempt commits only on Reissued; any other outcome from writeReissue ends the
    // transaction uncommitted and reaches the caller as end.result.
    const auto end = db::runTransaction(
        m_db, newNumber,
        [this, &oldNumber, &hash, &desk](const QString &number) -> db::Attempt<ReissueOutcome> {
            const ReissueOutcome outcome = writeReissue(oldNumber, number, hash, desk);
            return {outcome, outcome == ReissueOutcome::Reissued};
        });
    if (end.error) {
        db::logCaught(lcPosting, u"reissuing a card"_s, *end.error);
        db::throwIfOfTheConnection(end);
        // error is optional: the database's text is copied only when a pointer was given.
        if (error)
            *error = end.error->message();
        return ReissueOutcome::Failed;
    }
    return end.result;
}

// The reissue's writes: the lost card under its new number and password,
// its points rows, the reissue log and the loss flag of the new number.
ReissueOutcome CardReissue::writeReissue(const QString &oldNumber, const QString &newNumber, const QString &hash,
                                         const CardDesk &desk)
{
    // Repeated here because another desk may have taken the new number since check ran.
    if (cardExists(m_db, newNumber))
        return ReissueOutcome::DuplicateNewNo;
    db::Query q(m_db);
    // The old card's fields are read before its number changes, for the gzkgs row written below.
    q.setSql(QStringLiteral("select khkh, khmc, tell, ye, bkrq, sfzh, cvalue, addr from fkb where khkh=:k"));
    q.setParam(u"k"_s, oldNumber);
    q.open();
    if (q.isEmpty())
        return ReissueOutcome::NoCard;
    const QString holder = q.text(u"khmc"_s);
    const QString phone = q.text(u"tell"_s);
    const Money balance = q.money(u"ye"_s);
    const QDateTime issuedAt = q.dateTime(u"bkrq"_s);
    const QString idNumber = q.text(u"sfzh"_s);
    const Money total = q.money(u"cvalue"_s);
    const QString address = q.text(u"addr"_s);

    // The card keeps its balance, total, type and points: only the number
    // and the password change, and only while it is still lost.
    db::Query up(m_db);
    // Changing the key keeps every other column; the exists clause leaves the row untouched unless
    // gsb still marks the old number lost, so a card recovered since check is refused as NotLost.
    up.setSql(QStringLiteral("update fkb set khkh=:hgf0, mm=:hgf1 where khkh=:hgf4 and exists "
                             "(select 1 from gsb where gsb.khkh = fkb.khkh and gsb.gsflag = :lost)"));
    up.setParam(u"hgf0"_s, newNumber);
    up.setParam(u"hgf1"_s, hash);
    up.setParam(u"hgf4"_s, oldNumber);
    up.setParam(u"lost"_s, LostFlag);
    if (up.exec() != 1)
        return ReissueOutcome::NotLost;
    // The points rows follow the new number; their counts are not checked, so a card with no
    // points rows passes.
    for (const char *table : {"xs_jfb", "xs_jfbbak", "xf_jfmxb"}) {
        up.setSql(QStringLiteral("update %1 set khkh= :khkh0 where khkh= :khkh1").arg(QLatin1String(table)));
        up.setParam(u"khkh0"_s, newNumber);
        up.setParam(u"khkh1"_s, oldNumber);
        up.exec();
    }
    // hkrq is the desk's clock at the reissue, the time currentNumber later filters and orders by;
    // ybh and xbh hold the old and new numbers.
    up.setSql(QStringLiteral("insert into gzkgs(ybh,xbh,khmc,tell,xmm,ye,hkrq,bkrq,sfzh,cvalue,bz,jsr,addr) "
                             "values(:hgf1,:hgf2,:hgf3,:hgf4,:hgf5,:hgf6,:hgf7,:hgf8,:hgf9,:hgf10,:hgf11,:hgf12,:hgf13)"));
    up.setParam(u"hgf1"_s, oldNumber);
    up.setParam(u"hgf2"_s, newNumber);
    up.setParam(u"hgf3"_s, holder);
    up.setParam(u"hgf4"_s, phone);
    up.setParam(u"hgf5"_s, hash);
    up.setMoney(u"hgf6"_s, balance);
    up.setDateTime(u"hgf7"_s, desk.now);
    up.setDateTime(u"hgf8"_s, issuedAt);
    up.setParam(u"hgf9"_s, idNumber);
    up.setMoney(u"hgf10"_s, total);
    up.setParam(u"hgf11"_s, QStringLiteral("挂失"));
    up.setParam(u"hgf12"_s, desk.operatorName);
    up.setParam(u"hgf13"_s, address);
    up.exec();
    // The old number's loss row is replaced by a not-lost row for the new number, so the new card
    // starts out active.
    up.setSql(QStringLiteral("delete from gsb where khkh=:hgf1"));
    up.setParam(u"hgf1"_s, oldNumber);
    up.exec();
    up.setSql(QStringLiteral("insert into gsb(khkh,sfzh,gsflag) values(:hgf1,:hgf2,:hgf3)"));
    up.setParam(u"hgf1"_s, newNumber);
    up.setParam(u"hgf2"_s, idNumber);
    up.setParam(u"hgf3"_s, NotLostFlag);
    up.exec();
    return ReissueOutcome::Reissued;
}

// Each hop takes the earliest reissue of the current number at or after the previous hop's time.
// Example: A to B at 10:00, B to C at 11:00, asked for A since 9:00: A, then B from 10:00, then C
// from 11:00, the result.
std::optional<QString> CardReissue::currentNumber(db::Database &database, const QString &number, const QDateTime &since)
{
    // Caps the hops so that a cycle in the log cannot loop forever; after the last hop the number
    // reached is taken as it stands.
    constexpr int MaxReissues = 20;
    QString current = CardLifecycle::number(number);
    if (current.isEmpty())
        return std::nullopt;
    QDateTime from = since;
    db::Query q(database);
    for (int hop = 0; hop < MaxReissues; ++hop) {
        q.setSql(u"select xbh, hkrq from gzkgs where ybh= :ybh and hkrq >= :since order by hkrq limit 1"_s);
        q.setParam(u"ybh"_s, current);
        q.setDateTime(u"since"_s, from);
        q.open();
        if (q.isEmpty())
            break;
        current = q.text(u"xbh"_s).trimmed();
        from = q.dateTime(u"hkrq"_s);
    }
    // The refund search starts at the last hop's time: rows with tksj compare by time, rows with
    // only tkrq by day, so a day-only refund on the day of the last reissue counts even when it
    // came before it.
    q.setSql(u"select count(*) as expr1001 from tkb where khkh= :khkh"
             u" and (tksj >= :since or (tksj is null and tkrq >= :sinceday))"_s);
    q.setParam(u"khkh"_s, current);
    q.setDateTime(u"since"_s, from);
    q.setDate(u"sinceday"_s, from.date());
    q.open();
    if (q.integer(u"expr1001"_s) > 0)
        return std::nullopt;
    return current;
}

QString CardReissue::messageFor(ReissueOutcome outcome)
{
    switch (outcome) {
    case ReissueOutcome::Reissued: return QStringLiteral("挂失补办卡完毕!");
    case ReissueOutcome::EmptyOldNo: return QStringLiteral("请输入原卡号！");
    case ReissueOutcome::BlankPassword: return QStringLiteral("请输入密码！");
    case ReissueOutcome::NoCard: return QStringLiteral("不存在此卡号！");
    case ReissueOutcome::NotLost: return QStringLiteral("此卡没有挂失！");
    case ReissueOutcome::EmptyNewNo: return QStringLiteral("请输入新的卡号！");
    case ReissueOutcome::NewNoTooLong: return QStringLiteral("卡号长度不能超过20位");
    case ReissueOutcome::DuplicateNewNo: return QStringLiteral("卡号不能重复!");
    // No text: the window shows nothing when the new password was not confirmed.
    case ReissueOutcome::NoPassword: return QString();
    case ReissueOutcome::Failed: return QStringLiteral("补办卡失败，请核对数据，再重新操作！");
    }
    return {};
}

} // namespace cards
