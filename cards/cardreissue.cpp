#include "cards/cardreissue.h"
#include "core/log.h"
#include "cards/cardlifecycle.h"
#include "cards/cardloss.h"
#include "core/passwordhash.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace cards {

namespace {
const QString LostFlag = QStringLiteral("Y");
const QString NotLostFlag = QStringLiteral("N");
QString field(const char *name) { return QString::fromLatin1(name); }

bool cardExists(db::Database &database, const QString &number)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select khkh from fkb where khkh=:tdj1"));
    q.setParam(field("tdj1"), number);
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
    q.setParam(field("aewzh"), number);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    if (CardLoss(m_db).passwordTakesPart(number) && !core::verifyPassword(q.text(field("mm")), password.trimmed()))
        return std::nullopt;
    return ReissueCard{q.text(field("khkh")), q.text(field("khmc"))};
}

ReissueOutcome CardReissue::check(const QString &oldNo, const QString &password, const QString &newNo,
                                  ReissueCard *card) const
{
    if (CardLifecycle::number(oldNo).isEmpty())
        return ReissueOutcome::EmptyOldNo;
    if (password == BlankMarker)
        return ReissueOutcome::BlankPassword;
    const std::optional<ReissueCard> found = lookup(oldNo, password);
    if (!found)
        return ReissueOutcome::NoCard;
    *card = *found;
    if (CardLifecycle::check(m_db, found->cardNo, CardAction::Reissue) != CardCheck::Allowed)
        return ReissueOutcome::NotLost;
    const QString number = CardLifecycle::number(newNo);
    if (number.isEmpty())
        return ReissueOutcome::EmptyNewNo;
    if (number.size() > MaxCardNumberLength)
        return ReissueOutcome::NewNoTooLong;
    if (cardExists(m_db, number))
        return ReissueOutcome::DuplicateNewNo;
    return ReissueOutcome::Reissued;
}

bool CardReissue::needsNewPassword(const QString &oldNo) const
{
    return CardLoss(m_db).passwordTakesPart(oldNo);
}

ReissueOutcome CardReissue::reissue(const QString &oldNo, const QString &newNo, const QString &newPassword,
                                    const CardDesk &desk, QString *error)
{
    const QString oldNumber = CardLifecycle::number(oldNo);
    const QString newNumber = CardLifecycle::number(newNo);
    if (newNumber.isEmpty())
        return ReissueOutcome::EmptyNewNo;
    if (newNumber.size() > MaxCardNumberLength)
        return ReissueOutcome::NewNoTooLong;
    const bool asked = needsNewPassword(oldNumber);
    if (asked && newPassword.isEmpty())
        return ReissueOutcome::NoPassword;
    const QString hash = core::hashPassword(asked ? newPassword : DefaultCardPassword);

    try {
        db::TransactionGuard tx(m_db);
        if (cardExists(m_db, newNumber))
            return ReissueOutcome::DuplicateNewNo;
        db::Query q(m_db);
        q.setSql(QStringLiteral("select khkh, khmc, tell, ye, bkrq, sfzh, cvalue, addr from fkb where khkh=:k"));
        q.setParam(field("k"), oldNumber);
        q.open();
        if (q.isEmpty())
            return ReissueOutcome::NoCard;
        const QString holder = q.text(field("khmc"));
        const QString phone = q.text(field("tell"));
        const Money balance = q.money(field("ye"));
        const QDateTime issuedAt = q.dateTime(field("bkrq"));
        const QString idNumber = q.text(field("sfzh"));
        const Money total = q.money(field("cvalue"));
        const QString address = q.text(field("addr"));

        // The card keeps its balance, total, type and points: only the number
        // and the password change, and only while it is still lost.
        db::Query up(m_db);
        up.setSql(QStringLiteral("update fkb set khkh=:hgf0, mm=:hgf1 where khkh=:hgf4 and exists "
                                 "(select 1 from gsb where gsb.khkh = fkb.khkh and gsb.gsflag = :lost)"));
        up.setParam(field("hgf0"), newNumber);
        up.setParam(field("hgf1"), hash);
        up.setParam(field("hgf4"), oldNumber);
        up.setParam(field("lost"), LostFlag);
        if (up.exec() != 1)
            return ReissueOutcome::NotLost;
        for (const char *table : {"xs_jfb", "xs_jfbbak", "xf_jfmxb"}) {
            up.setSql(QStringLiteral("update %1 set khkh= :khkh0 where khkh= :khkh1").arg(QLatin1String(table)));
            up.setParam(field("khkh0"), newNumber);
            up.setParam(field("khkh1"), oldNumber);
            up.exec();
        }
        up.setSql(QStringLiteral("insert into gzkgs(ybh,xbh,khmc,tell,xmm,ye,hkrq,bkrq,sfzh,cvalue,bz,jsr,addr) "
                                 "values(:hgf1,:hgf2,:hgf3,:hgf4,:hgf5,:hgf6,:hgf7,:hgf8,:hgf9,:hgf10,:hgf11,:hgf12,:hgf13)"));
        up.setParam(field("hgf1"), oldNumber);
        up.setParam(field("hgf2"), newNumber);
        up.setParam(field("hgf3"), holder);
        up.setParam(field("hgf4"), phone);
        up.setParam(field("hgf5"), hash);
        up.setMoney(field("hgf6"), balance);
        up.setDateTime(field("hgf7"), desk.now);
        up.setDateTime(field("hgf8"), issuedAt);
        up.setParam(field("hgf9"), idNumber);
        up.setMoney(field("hgf10"), total);
        up.setParam(field("hgf11"), QStringLiteral("挂失"));
        up.setParam(field("hgf12"), desk.operatorName);
        up.setParam(field("hgf13"), address);
        up.exec();
        up.setSql(QStringLiteral("delete from gsb where khkh=:hgf1"));
        up.setParam(field("hgf1"), oldNumber);
        up.exec();
        up.setSql(QStringLiteral("insert into gsb(khkh,sfzh,gsflag) values(:hgf1,:hgf2,:hgf3)"));
        up.setParam(field("hgf1"), newNumber);
        up.setParam(field("hgf2"), idNumber);
        up.setParam(field("hgf3"), NotLostFlag);
        up.exec();
        tx.commit();
    } catch (const db::DbError &e) {
        db::logCaught(lcPosting, u"reissuing a card"_s, e);
        if (error)
            *error = e.message();
        return ReissueOutcome::Failed;
    }
    return ReissueOutcome::Reissued;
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
    case ReissueOutcome::NoPassword: return QString();
    case ReissueOutcome::Failed: return QStringLiteral("补办卡失败，请核对数据，再重新操作！");
    }
    return {};
}

} // namespace cards
