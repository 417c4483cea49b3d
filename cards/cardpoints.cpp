/*
 * Looks up a card's points, checks and applies a points exchange, reverses an exchange, and builds
 * the listings and totals of the exchange and earning reports. Points are compared and stored at
 * PointsDecimals: typed amounts pass through exact::Decimal, and the SQL side of each comparison
 * is wrapped in db::roundedReal so the database rounds to the same decimals. exchange() and
 * reverse() do their writes inside db::runTransaction; the lambda returns its result together with
 * whether to commit, so a refusal found inside rolls every write back. The report helpers share
 * their conditions, so a listing and its total cover the same rows.
 */
#include "cards/cardpoints.h"
#include "core/db/datespan.h"
#include "core/log.h"
#include "cards/cardlifecycle.h"
#include "cards/cardqueries.h"
#include "cards/cardreissue.h"
#include "core/db/database.h"
#include "core/db/forwardquery.h"
#include "core/passwordhash.h"
#include "core/db/query.h"
#include "core/db/roundedreal.h"
#include "core/db/transaction.h"
#include "platform/decimal/decimal.h"
#include "platform/decimal/typednumber.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace cards {

namespace {
// Put between the lines of the exchange success message.
const QString TwoBreaks = QStringLiteral("\n\r\n\r");

// A typed number of points at the decimals points are kept at; none for a
// text that is no number or a number beyond what can be kept.
std::optional<exact::Decimal> typedPoints(const QString &text)
{
    const std::optional<double> number = exact::typedNumber(text);
    return number ? exact::Decimal::fromDouble(*number) : std::nullopt;
}
} // namespace

double roundedPoints(double points)
{
    // The round trip through Decimal rounds to the kept decimals; a value Decimal cannot hold
    // comes back unchanged.
    const std::optional<exact::Decimal> rounded = exact::Decimal::fromDouble(points);
    return rounded ? rounded->toDouble() : points;
}

QString pointsAssignment(const db::Dialect &dialect, const QString &change)
{
    // A null balance counts as 0, and both the held value and the result are rounded: change "-
    // :t0" gives kdhzjf = round(round(coalesce(kdhzjf, 0)) - :t0).
    const QString held = db::roundedReal(dialect, QStringLiteral("coalesce(kdhzjf, 0)"), PointsDecimals);
    return QStringLiteral("kdhzjf=") + db::roundedReal(dialect, held + u' ' + change, PointsDecimals);
}

QString pointsText(double points)
{
    QString t = QString::number(points, 'f', PointsDecimals);
    // Zeros and a bare point are chopped only while the text has a point: with two decimals 12.50
    // gives "12.5", 3.00 gives "3", and 100 keeps its zeros.
    while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.')))
        t.chop(1);
    // A small negative value that rounds to nothing prints as "-0", which is shown as 0.
    return t == u"-0" ? QStringLiteral("0") : t;
}

PointsLookupOutcome CardPoints::lookup(const QString &cardNo, const QString &password, PointsCard *card) const
{
    const QString number = CardLifecycle::number(cardNo);
    db::Query q(m_db);
    q.setSql(QStringLiteral("select fkb.khkh, fkb.khmc, fkb.tell, fkb.addr, fkb.kdhzjf, fkb.mm, fyklxb.sfymm "
                            "from fkb left join fyklxb on fyklxb.klx = fkb.klx where fkb.khkh= :khkh"));
    q.setParam(u"khkh"_s, number);
    q.open();
    // A password is needed only when the card exists and its type row has sfymm true; a missing
    // type row or a null flag means none.
    const bool needsPassword = !q.isEmpty() && !q.isNull(u"sfymm"_s) && q.boolean(u"sfymm"_s);
    // This is asked before anything else about the card, so a password card looked up with an
    // empty password gives NeedPassword, not NotFound.
    if (needsPassword && password.isEmpty())
        return PointsLookupOutcome::NeedPassword;
    // An empty number, an unknown card and a wrong password all give the same NotFound; the
    // password is compared as typed, untrimmed.
    if (number.isEmpty() || q.isEmpty() || (needsPassword && !core::verifyPassword(q.text(u"mm"_s), password)))
        return PointsLookupOutcome::NotFound;
    *card = PointsCard{q.text(u"khkh"_s), q.text(u"khmc"_s), q.text(u"tell"_s), q.text(u"addr"_s),
                       roundedPoints(q.real(u"kdhzjf"_s))};
    return PointsLookupOutcome::Found;
}

ExchangeOutcome CardPoints::check(const ExchangeRequest &r)
{
    // The available amount is the one the window shows after the lookup, and it is tested before
    // the card number, in the window's order.
    if (r.available.trimmed().isEmpty())
        return ExchangeOutcome::EmptyAvailable;
    const std::optional<exact::Decimal> available = typedPoints(r.available);
    // Both the literal text "0" and any value that is zero at the kept decimals count as zero.
    if (r.available.trimmed() == u"0" || (available && available->isZero()))
        return ExchangeOutcome::ZeroAvailable;
    if (CardLifecycle::number(r.cardNo).isEmpty())
        return ExchangeOutcome::EmptyCardNo;
    if (r.points.trimmed().isEmpty())
        return ExchangeOutcome::EmptyPoints;
    const std::optional<exact::Decimal> points = typedPoints(r.points);
    // An unreadable available amount is only reported here, as BadPoints, together with unreadable
    // or negative points.
    if (!points || !available || *points < exact::Decimal())
        return ExchangeOutcome::BadPoints;
    if (points->isZero())
        return ExchangeOutcome::ZeroPoints;
    // Compared at the kept decimals: with 10 available, 10 passes and 10.01 is TooMany.
    if (*points > *available)
        return ExchangeOutcome::TooMany;
    return ExchangeOutcome::Exchanged;
}

ExchangeResult CardPoints::exchange(const ExchangeRequest &r, const QString &operatorName, const QDateTime &at)
{
    ExchangeResult result;
    // check() is repeated so that exchange() refuses the same input even when it is called without
    // a prior check.
    if ((result.outcome = check(r)) != ExchangeOutcome::Exchanged)
        return result;
    const QString number = CardLifecycle::number(r.cardNo);
    // check() has already shown that the text parses, so the optional always holds a value here.
    result.exchanged = typedPoints(r.points)->toDouble();
    // This test runs outside the transaction; the update below repeats it, in case the card
    // changes in between.
    switch (CardLifecycle::check(m_db, number, CardAction::PointsExchange)) {
    case CardCheck::Allowed: break;
    case CardCheck::Lost: result.outcome = ExchangeOutcome::Lost; return result;
    default: result.outcome = ExchangeOutcome::NoCard; return result;
    }
    // result is handed to the lambda as `asked`; the bool the lambda returns decides between
    // commit and rollback.
    const auto end = db::runTransaction(
        m_db, result,
        [this, &number, &r, &operatorName, &at](const ExchangeResult &asked) -> db::Attempt<ExchangeResult> {
            ExchangeResult e = asked;
            db::Query q(m_db);
            // Taken from what the card holds now, and only while it holds enough,
            // both sides compared at the decimals they are kept at.
            const db::Dialect &d = m_db.dialect();
            const auto rounded = [&d](const QString &e) { return db::roundedReal(d, e, PointsDecimals); };
            q.setSql(QStringLiteral("update fkb set ") + pointsAssignment(d, QStringLiteral("- :t0"))
                     + QStringLiteral(" where khkh= :khkh and ") + rounded(QStringLiteral("kdhzjf")) + QStringLiteral(" >= ")
                     + rounded(QStringLiteral(":t0")) + QStringLiteral(" and ") + CardLifecycle::notLostCondition());
            // The one parameter t0 is used twice, in the subtraction and in the comparison with
            // the balance.
            q.setParam(u"t0"_s, e.exchanged);
            q.setParam(u"khkh"_s, number);
            // No changed row means the card is gone, lost, or holds fewer points than asked;
            // reading it again tells which, and a card that is still active can only have held too
            // few. Returning false rolls back.
            if (q.exec() != 1) {
                const CardState state = CardLifecycle::read(m_db, number).state;
                e.outcome = state == CardState::NoCard ? ExchangeOutcome::NoCard
                                   : state == CardState::Lost ? ExchangeOutcome::Lost
                                                              : ExchangeOutcome::TooMany;
                return {e, false};
            }
            q.setSql(QStringLiteral("select kdhzjf from fkb where khkh= :khkh"));
            q.setParam(u"khkh"_s, number);
            q.open();
            // Read after the update, so yjf records the balance this exchange leaves.
            e.left = q.real(u"kdhzjf"_s);
            q.setSql(QStringLiteral("insert into jfdhmxb(khkh,khmc,addr,tell,bcdhjf,yjf,rq,czy,bz,sm,dhsj) "
                                    "values(:khkh,:khmc,:addr,:tell,:bcdhjf,:yjf,:rq,:czy,:bz,:sm,:dhsj )"));
            q.setParam(u"khkh"_s, number);
            q.setParam(u"khmc"_s, r.card.holder);
            q.setParam(u"addr"_s, r.card.address);
            q.setParam(u"tell"_s, r.card.phone);
            q.setParam(u"bcdhjf"_s, e.exchanged);
            q.setParam(u"yjf"_s, e.left);
            // rq keeps the day and dhsj the time; writeReversal falls back to rq for rows that
            // have no dhsj.
            q.setDate(u"rq"_s, at.date());
            q.setDateTime(u"dhsj"_s, at);
            q.setParam(u"czy"_s, operatorName);
            // New rows are marked Valid so that a later reversal, which changes only Valid rows,
            // can find them.
            q.setParam(u"bz"_s, Valid);
            q.setParam(u"sm"_s, r.remark);
            q.exec();
            return {e, true};
        });
    // On a database error the logged text goes into result.error and the outcome is Failed.
    if (end.error) {
        result.error = db::logCaught(lcPosting, u"exchanging card points"_s, *end.error);
        db::throwIfOfTheConnection(end);
        result.outcome = ExchangeOutcome::Failed;
        return result;
    }
    result = end.result;
    // After a rollback end.result keeps the refusal the lambda set (NoCard, Lost or TooMany); a
    // commit gives Exchanged.
    if (end.ending == db::Ending::Committed)
        result.outcome = ExchangeOutcome::Exchanged;
    return result;
}

ReversalOutcome CardPoints::reverse(qint64 iid)
{
    const auto end = db::runTransaction(
        m_db, iid,
        [this](qint64 row) -> db::Attempt<ReversalOutcome> {
            // Only Reversed commits, so a NoCard found after the row was marked rolls the mark
            // back and the row stays Valid.
            const ReversalOutcome outcome = writeReversal(row);
            return {outcome, outcome == ReversalOutcome::Reversed};
        });
    if (end.error) {
        m_lastError = db::logCaught(lcPosting, u"reversing a points exchange"_s, *end.error);
        db::throwIfOfTheConnection(end);
        return ReversalOutcome::Failed;
    }
    // A rollback also ends here, carrying the refusal that writeReversal gave.
    return end.result;
}

// The reversal's writes: the row marked reversed, the points back on the card.
ReversalOutcome CardPoints::writeReversal(qint64 iid)
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select khkh, bcdhjf, bz, rq, dhsj from jfdhmxb where iid= :iid"));
    q.setParam(u"iid"_s, iid);
    q.open();
    if (q.isEmpty())
        return ReversalOutcome::NoRow;
    const QString exchangedOn = q.text(u"khkh"_s);
    // The row's own card number and points are taken before it is marked, because the points go
    // back from these values.
    const double points = q.real(u"bcdhjf"_s);
    // Rows written before the time was kept know their day only.
    const QDateTime exchangedAt = q.dateTime(q.isNull(u"dhsj"_s) ? u"rq"_s : u"dhsj"_s);
    // Only a row still valid is reversed: a second reversal changes nothing.
    q.setSql(QStringLiteral("update jfdhmxb set bz= :bz where iid= :iid and bz= :valid"));
    q.setParam(u"bz"_s, Reversed);
    q.setParam(u"iid"_s, iid);
    q.setParam(u"valid"_s, Valid);
    // No changed row means the row is already marked Reversed, so the points are not added twice.
    if (q.exec() != 1)
        return ReversalOutcome::AlreadyReversed;
    // Points go back to the card under the number it has now, lost or
    // not (giving points back harms nobody), or the reversal does not happen.
    const std::optional<QString> number = CardReissue::currentNumber(m_db, exchangedOn, exchangedAt);
    if (!number)
        return ReversalOutcome::NoCard;
    // The points are added at the kept decimals with no loss test, unlike the exchange's update.
    q.setSql(QStringLiteral("update fkb set ")
             + pointsAssignment(m_db.dialect(), QStringLiteral("+ :t0"))
             + QStringLiteral(" where khkh= :khkh"));
    q.setParam(u"t0"_s, points);
    q.setParam(u"khkh"_s, *number);
    // A number that currentNumber returns but that has no fkb row also gives NoCard, which rolls
    // the mark back.
    if (q.exec() != 1)
        return ReversalOutcome::NoCard;
    return ReversalOutcome::Reversed;
}

QString CardPoints::messageFor(PointsLookupOutcome outcome)
{
    switch (outcome) {
    case PointsLookupOutcome::Found: return QString();
    case PointsLookupOutcome::NeedPassword: return QStringLiteral("请输入密码！");
    case PointsLookupOutcome::NotFound: return QStringLiteral("没有查询到卡号或密码输入不对！");
    }
    return {};
}

QString CardPoints::messageFor(ExchangeOutcome outcome)
{
    switch (outcome) {
    case ExchangeOutcome::Exchanged: return QStringLiteral("    兑换成功!");
    case ExchangeOutcome::EmptyAvailable: return QStringLiteral("可兑换积分不能为空！");
    case ExchangeOutcome::ZeroAvailable: return QStringLiteral("可兑换积分不能0！");
    case ExchangeOutcome::EmptyCardNo: return QStringLiteral("卡号不能为空！");
    case ExchangeOutcome::EmptyPoints: return QStringLiteral("准备兑换积分不能为空！");
    case ExchangeOutcome::ZeroPoints: return QStringLiteral("准备兑换积分不能0！");
    case ExchangeOutcome::BadPoints: return QStringLiteral("准备兑换积分不是有效的数字！");
    case ExchangeOutcome::TooMany: return QStringLiteral("准备兑换积分大于可兑积分，不允许兑换！");
    case ExchangeOutcome::NoCard: return QStringLiteral("没有查询到卡号或密码输入不对！");
    case ExchangeOutcome::Lost: return QStringLiteral("此卡已挂失！");
    case ExchangeOutcome::Failed: return QStringLiteral("兑换积分失败！");
    }
    return {};
}

QString CardPoints::messageFor(ReversalOutcome outcome)
{
    switch (outcome) {
    case ReversalOutcome::Reversed:
    case ReversalOutcome::NoRow:
    // These three show no message: a missing row or a second reversal changes nothing the user
    // needs to see.
    case ReversalOutcome::AlreadyReversed: return QString();
    case ReversalOutcome::NoCard: return QStringLiteral("此卡已不存在，不能冲正！");
    case ReversalOutcome::Failed: return QStringLiteral("冲正失败！");
    }
    return {};
}

QString CardPoints::exchangeQuestion(const QString &points)
{
    return QStringLiteral("您确定准备兑换积分：") + points + QStringLiteral(" 吗？");
}

QString CardPoints::exchangedMessage(const ExchangeResult &r)
{
    // An exchange of 5 points that leaves 20.5 gives the exchanged line with "5", two breaks, the
    // balance line with "20.5", two breaks and the success text.
    return QStringLiteral("本次兑换积分为:") + pointsText(r.exchanged) + TwoBreaks + QStringLiteral("余积分：")
           + pointsText(r.left) + TwoBreaks + messageFor(ExchangeOutcome::Exchanged);
}

QString CardPoints::reversalQuestion(const QString &cardNo)
{
    return QStringLiteral("您确定要冲正卡号为：") + cardNo + QStringLiteral("选中的这条记录吗？");
}

// ---------------------------------------------------------------------------

namespace {
// Shared by exchangeStatement and exchangeTotal, so the listing and its sum use the same
// conditions; `reversed` picks reversed or valid rows, and the card filter is added only for a
// number that is not empty once trimmed.
void exchangeWhere(db::Query &q, const ExchangeConditions &c)
{
    q.addSql(QStringLiteral("bz= :bz"));
    q.setParam(u"bz"_s, c.reversed ? CardPoints::Reversed : CardPoints::Valid);
    db::addDateSpan(q, u"rq"_s, db::DateSpan::days(c.from, c.to));
    if (!CardLifecycle::number(c.cardNo).isEmpty()) {
        q.addSql(QStringLiteral(" and khkh= :khkh"));
        q.setParam(u"khkh"_s, CardLifecycle::number(c.cardNo));
    }
}
} // namespace

void exchangeStatement(db::Query &q, const ExchangeConditions &c)
{
    // The text ends in "where " so that exchangeWhere's first condition follows it directly.
    q.setSql(QStringLiteral("select iid, khkh, khmc, addr, tell, bcdhjf, yjf, bz, sm, czy, rq from jfdhmxb where "));
    exchangeWhere(q, c);
    q.addSql(QStringLiteral(" order by iid"));
}

double exchangeTotal(db::Database &database, const ExchangeConditions &c)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select sum(bcdhjf) as expr1001 from jfdhmxb where "));
    exchangeWhere(q, c);
    q.open();
    return q.real(u"expr1001"_s);
}

void earnedStatement(db::Query &q, const EarnedConditions &c)
{
    // "where 1=1" lets each optional condition begin with " and "; the inner join lists only
    // earnings whose card number still has an fkb row.
    q.setSql(QStringLiteral("select xfjfhzb.reallsh, xfjfhzb.khkh, fkb.khmc, xfjfhzb.bcjf, xfjfhzb.rq, xfjfhzb.czy "
                            "from xfjfhzb join fkb on xfjfhzb.khkh=fkb.khkh where 1=1"));
    // The column is written with its table name because two tables are joined here.
    db::addDateSpan(q, u"xfjfhzb.rq"_s, db::DateSpan::days(c.from, c.to));
    if (!CardLifecycle::number(c.cardNo).isEmpty()) {
        q.addSql(QStringLiteral(" and xfjfhzb.khkh= :khkh"));
        q.setParam(u"khkh"_s, CardLifecycle::number(c.cardNo));
    }
    q.addSql(QStringLiteral(" order by xfjfhzb.reallsh"));
}

double earnedTotal(db::Database &database, const EarnedConditions &c)
{
    db::Query q(database);
    // The total reads xfjfhzb alone, without the join to fkb, so it also counts earnings of card
    // numbers that have no fkb row, which the listing leaves out.
    q.setSql(QStringLiteral("select sum(bcjf) as expr1001 from xfjfhzb where 1=1"));
    db::addDateSpan(q, u"rq"_s, db::DateSpan::days(c.from, c.to));
    if (!CardLifecycle::number(c.cardNo).isEmpty()) {
        q.addSql(QStringLiteral(" and khkh= :khkh"));
        q.setParam(u"khkh"_s, CardLifecycle::number(c.cardNo));
    }
    q.open();
    return q.real(u"expr1001"_s);
}

TRowDatas earnedExportRows(db::Database &database, const EarnedConditions &c)
{
    db::Query q(database);
    earnedStatement(q, c);
    // Each pair gives the export's column heading and then the query column it is read from.
    return exportRows(q, {{QStringLiteral("会员卡号"), QStringLiteral("khkh")},
                          {QStringLiteral("名称"), QStringLiteral("khmc")},
                          {QStringLiteral("结帐单号"), QStringLiteral("reallsh")},
                          {QStringLiteral("本次积分"), QStringLiteral("bcjf")},
                          {QStringLiteral("日期"), QStringLiteral("rq")},
                          {QStringLiteral("操作员"), QStringLiteral("czy")}});
}

} // namespace cards
