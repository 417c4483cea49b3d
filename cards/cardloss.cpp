/*
 * Resolves the text typed into a loss window to a card, checks the card's password when its type
 * asks for one, runs the window's confirmation tests and flips the loss flag in gsb. check() runs
 * before apply(): it goes through findWithPassword() and asks CardLifecycle whether the action may
 * run. apply() repeats the state test inside its conditional update, and when no single row
 * changes it re-reads the card to give the reason.
 */
#include "cards/cardloss.h"
#include "cards/cardlifecycle.h"
#include "core/passwordhash.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace cards {

namespace {
const QString Yes = QStringLiteral("是");
const QString LostFlag = QStringLiteral("Y");
const QString NotLostFlag = QStringLiteral("N");
} // namespace

std::optional<LossCard> CardLoss::find(const QString &typed) const
{
    const QString text = CardLifecycle::number(typed);
    if (text.isEmpty())
        return std::nullopt;
    db::Query q(m_db);
    // The card of that number first, else the first card of that ID number.
    q.setSql(QStringLiteral("select khkh, khmc from fkb where khkh=:hgsdf1 or sfzh=:ddssf "
                            "order by case when khkh=:hgsdf1 then 0 else 1 end, khkh"));
    q.setParam(u"hgsdf1"_s, text);
    q.setParam(u"ddssf"_s, text);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return LossCard{q.text(u"khkh"_s), q.text(u"khmc"_s)};
}

bool CardLoss::passwordTakesPart(const QString &cardNo) const
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select fkb.kbz, fyklxb.sfymm from fkb left join fyklxb on fyklxb.klx = fkb.klx "
                            "where fkb.khkh= :khkh"));
    q.setParam(u"khkh"_s, CardLifecycle::number(cardNo));
    q.open();
    if (q.isEmpty())
        return false;
    // A discount card, a type with no fyklxb row and a null sfymm all leave the password out.
    return q.text(u"kbz"_s).trimmed() == Yes && !q.isNull(u"sfymm"_s) && q.boolean(u"sfymm"_s);
}

std::optional<LossCard> CardLoss::findWithPassword(const QString &typed, const QString &password) const
{
    const std::optional<LossCard> card = find(typed);
    // When there is no card, or the card has no password, the result of find() is returned as it
    // stands and the password text is ignored.
    if (!card || !passwordTakesPart(card->cardNo))
        return card;
    db::Query q(m_db);
    q.setSql(QStringLiteral("select mm from fkb where khkh=:khkh"));
    q.setParam(u"khkh"_s, card->cardNo);
    q.open();
    // The typed password is trimmed before it is checked against the hash held in mm; a card row
    // that has gone since find() gives nothing.
    if (q.isEmpty() || !core::verifyPassword(q.text(u"mm"_s), password.trimmed()))
        return std::nullopt;
    return card;
}

LossOutcome CardLoss::check(LossAction action, const QString &typed, const QString &password, LossCard *card) const
{
    const bool report = action == LossAction::Report;
    // A report tests the number before the marker and a cancel the marker before the number, so
    // when both apply the two windows show different messages.
    if (report) {
        if (CardLifecycle::number(typed).isEmpty())
            return LossOutcome::EmptyCardNo;
        if (password == ReportMarker)
            return LossOutcome::BlankPassword;
    } else {
        if (password == CancelMarker)
            return LossOutcome::BlankPassword;
        if (CardLifecycle::number(typed).isEmpty())
            return LossOutcome::EmptyCardNo;
    }
    const std::optional<LossCard> found = findWithPassword(typed, password);
    if (!found)
        return LossOutcome::NoCard;
    *card = *found;
    switch (CardLifecycle::check(m_db, found->cardNo, report ? CardAction::ReportLoss : CardAction::CancelLoss)) {
    case CardCheck::Allowed: return LossOutcome::Done;
    case CardCheck::Lost: return LossOutcome::AlreadyLost;
    case CardCheck::NotLost: return LossOutcome::NotLost;
    // Any other answer, for instance a card removed between the lookup and this read, is reported
    // as NoCard.
    default: return LossOutcome::NoCard;
    }
}

LossOutcome CardLoss::apply(LossAction action, const QString &cardNo)
{
    const QString number = CardLifecycle::number(cardNo);
    const bool report = action == LossAction::Report;
    db::Query q(m_db);
    // Only a card in the state the action starts from changes; the rows
    // affected tell whether another desk was first.
    if (report)
        q.setSql(QStringLiteral("update gsb set gsflag=:to where khkh=:khkh and coalesce(gsflag, 'N') <> :to "
                                "and exists (select 1 from fkb where fkb.khkh = gsb.khkh)"));
    else
        q.setSql(QStringLiteral("update gsb set gsflag=:to where khkh=:khkh and gsflag = :from "
                                "and exists (select 1 from fkb where fkb.khkh = gsb.khkh)"));
    // A report accepts a null or 'N' flag (null counts as 'N') and writes 'Y'; a cancel changes
    // only a 'Y' flag, to 'N'.
    q.setParam(u"to"_s, report ? LostFlag : NotLostFlag);
    if (!report)
        q.setParam(u"from"_s, LostFlag);
    q.setParam(u"khkh"_s, number);
    // Only exactly one changed row counts as done; zero rows, or several gsb rows for one number,
    // fall through to the diagnosis.
    if (q.exec() == 1)
        return LossOutcome::Done;
    const CardStatus status = CardLifecycle::read(m_db, number);
    if (status.state == CardState::NoCard)
        return LossOutcome::NoCard;
    if (report && status.state == CardState::Lost)
        return LossOutcome::AlreadyLost;
    // A cancel on an active card tells apart a card whose gsb rows exist but are not 'Y' from a
    // card with no gsb row at all.
    if (!report && status.state == CardState::Active) {
        q.setSql(QStringLiteral("select count(*) as expr1001 from gsb where khkh=:khkh"));
        q.setParam(u"khkh"_s, number);
        q.open();
        return q.integer(u"expr1001"_s) > 0 ? LossOutcome::NotLost : LossOutcome::NoLossRow;
    }
    // Every other case, such as a report on an active card that has no gsb row, ends as NoLossRow.
    return LossOutcome::NoLossRow;
}

QString CardLoss::messageFor(LossAction action, LossOutcome outcome)
{
    const bool report = action == LossAction::Report;
    switch (outcome) {
    case LossOutcome::Done:
        return report ? QStringLiteral("你已成功的挂失了此卡！") : QStringLiteral("你已成功的取消了此卡的挂失！");
    case LossOutcome::EmptyCardNo: return QStringLiteral("请输入卡号！");
    case LossOutcome::BlankPassword: return QStringLiteral("请输入密码！");
    // For a report the text names the password too, since check() answers NoCard for a wrong
    // password as well.
    case LossOutcome::NoCard: return report ? QStringLiteral("不存在此卡号或密码！") : QStringLiteral("不存在此卡号！");
    case LossOutcome::AlreadyLost: return QStringLiteral("你已经挂失了此卡！");
    case LossOutcome::NotLost: return QStringLiteral("此卡没有挂失！");
    case LossOutcome::NoLossRow: return QStringLiteral("此卡没有挂失记录，请核对卡号！");
    }
    return {};
}

QString CardLoss::question(LossAction action)
{
    return action == LossAction::Report ? QStringLiteral("你是否真的要挂失此卡?") : QStringLiteral("你是否要取消此卡的挂失");
}

} // namespace cards
