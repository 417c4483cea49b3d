/*
 * Backs the reservation form and its query window over ftydb. take checks the typed fields in a
 * fixed order and answers the first refusal before touching the database, then counts and inserts
 * under one transaction guard. query builds one select from the date range and an optional table
 * name, and leaves the caller's query open only when rows were found. cancel deletes one row and
 * then asks TableMap whether the table is still due before moving it from reserved to free. The
 * messageFor overloads turn each outcome into the window's text.
 */
#include "tables/reservations.h"
#include "core/db/datespan.h"
#include "core/log.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "core/context.h"
#include "tables/tablemap.h"
#include "tables/tablestate.h"

using namespace Qt::StringLiterals;

namespace tables {

const QStringList Reservations::Periods = {QStringLiteral("中午餐"), QStringLiteral("晚餐"), QStringLiteral("夜宵")};

Reservations::Reservations(db::Database &database) : m_db(database) {}

QDate Reservations::dateOf(const QString &text)
{
    // The format is strict: a month or day typed with one digit does not match MM or dd, so the
    // result is invalid.
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

QStringList Reservations::tableNames(bool byNumber)
{
    db::Query q(m_db);
    q.setSql(byNumber ? QStringLiteral("select fjmc from ftb order by fjh")
                      : QStringLiteral("select fjmc from ftb order by iid"));
    q.open();
    return q.texts(QStringLiteral("fjmc"));
}

ReservationOutcome Reservations::take(const ReservationInput &input)
{
    if (input.tableName.trimmed().isEmpty())
        return ReservationOutcome::NoTable;
    if (input.period.trimmed().isEmpty())
        return ReservationOutcome::NoPeriod;
    // Blank guests become "0"; toInt on the trimmed text accepts " 4 " but refuses "4.5" as
    // GuestsNotInteger.
    const QString guestsText = input.guests.trimmed().isEmpty() ? QStringLiteral("0") : input.guests.trimmed();
    bool isInteger = false;
    const int guests = guestsText.toInt(&isInteger);
    if (!isInteger)
        return ReservationOutcome::GuestsNotInteger;
    const QDate day = dateOf(input.date);
    if (!day.isValid())
        return ReservationOutcome::BadDate;
    // ":00" is appended to the typed hours and minutes: "9:30" parses as 9:30:00, while a typed
    // "9:30:00" becomes "9:30:00:00" and answers BadTime.
    const QTime time = QTime::fromString(input.time.trimmed() + QStringLiteral(":00"), QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        return ReservationOutcome::BadTime;
    const QString fjh = tableNumberOf(input.tableName);

    db::TransactionGuard guard(m_db);
    db::Query q(m_db);
    // The duplicate count and the insert run under the same guard, keyed by table number, meal
    // period and day.
    q.setSql(QStringLiteral("select count(*) as expr1001 from ftydb where fjh= :fjh and cs= :cs and drq= :drq "));
    q.setParam(QStringLiteral("fjh"), fjh);
    q.setParam(QStringLiteral("cs"), input.period);
    q.setDate(QStringLiteral("drq"), day);
    q.open();
    if (q.integer(QStringLiteral("expr1001")) != 0)
        return ReservationOutcome::Duplicate;
    q.setSql(QStringLiteral("insert into ftydb(fjh,fjmc,rs,ydsj,drq,sj,dh,bz,cs,czy)"));
    q.addSql(QStringLiteral(" values(:fjh,:fjmc,:rs,:ydsj,:drq,:sj,:dh,:bz,:cs,:czy )"));
    q.setParam(QStringLiteral("fjh"), fjh);
    q.setParam(QStringLiteral("fjmc"), input.tableName.trimmed());
    q.setParam(QStringLiteral("rs"), guests);
    // Day and time are stored together in ydsj and apart in drq and sj; TableMap reads drq and sj
    // to find the reservations that are due.
    q.setDateTime(QStringLiteral("ydsj"), QDateTime(day, time));
    q.setDate(QStringLiteral("drq"), day);
    q.setTime(QStringLiteral("sj"), time);
    q.setParam(QStringLiteral("dh"), input.contact);
    q.setParam(QStringLiteral("bz"), input.remark);
    q.setParam(QStringLiteral("cs"), input.period);
    q.setParam(QStringLiteral("czy"), input.operatorName);
    q.exec();
    guard.commit();
    return ReservationOutcome::Taken;
}

QueryOutcome Reservations::query(db::Query &result, const QString &from, const QString &to, const QString &tableName)
{
    // Closed first, so every refusal leaves the caller's query closed.
    result.close();
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
        return QueryOutcome::EmptyDate;
    const QDate first = dateOf(from);
    const QDate last = dateOf(to);
    if (!first.isValid() || !last.isValid())
        return QueryOutcome::BadDate;
    result.setSql(QStringLiteral("select * from ftydb where 1=1"));
    db::addDateSpan(result, QStringLiteral("drq"), db::DateSpan::days(first, last));
    if (!tableName.isEmpty()) {
        result.addSql(QStringLiteral(" and fjmc= :fjmc "));
        result.setParam(QStringLiteral("fjmc"), tableName);
    }
    result.addSql(QStringLiteral("  order by  fjh,ydsj"));
    result.open();
    if (result.isEmpty()) {
        result.close();
        return QueryOutcome::NothingFound;
    }
    return QueryOutcome::Found;
}

ReservationCancel Reservations::cancel(qint64 iid, const QString &fjh)
{
    try {
        db::TransactionGuard guard(m_db);
        db::Query q(m_db);
        q.setSql(QStringLiteral("delete from ftydb where iid= :iid"));
        q.setParam(QStringLiteral("iid"), iid);
        // The row is deleted before the due check, so the reservation being cancelled no longer
        // counts as due for its own table.
        q.exec();
        // Only a table still shown as reserved goes back to free, and only
        // when no other reservation of it is due now.
        if (!TableMap(m_db).dueReservations(core::now()).contains(fjh.trimmed()))
            TableStates(m_db).move(fjh, TableMove::CancelReservation, TableState::Reserved);
        // The move's outcome is not looked at: Cancelled is answered whether or not the table
        // changed state.
        guard.commit();
    } catch (const db::DbError &e) {
        // A database error in the delete, the due check or the move ends here, with the logged
        // text kept for lastError.
        m_lastError = db::logCaught(lcOrders, u"cancelling a reservation"_s, e);
        return ReservationCancel::Failed;
    }
    return ReservationCancel::Cancelled;
}

QString Reservations::messageFor(ReservationOutcome outcome)
{
    switch (outcome) {
    case ReservationOutcome::Taken: return QStringLiteral("预订成功！");
    case ReservationOutcome::NoTable: return QStringLiteral("请选择餐台号！");
    case ReservationOutcome::NoPeriod: return QStringLiteral("请选择餐次！");
    case ReservationOutcome::Duplicate: return QStringLiteral("些时间段有人预订了此餐台！");
    case ReservationOutcome::GuestsNotInteger: return QStringLiteral("人数格式不对，应为整数！");
    case ReservationOutcome::BadDate: return QStringLiteral("登记日期格式不对，应为：年-月-日！");
    case ReservationOutcome::BadTime: return QStringLiteral("登记时间格式不对，应为：时:分！");
    }
    // Reached only for a value outside the listed cases, which gets an empty message.
    return QString();
}

QString Reservations::messageFor(QueryOutcome outcome)
{
    switch (outcome) {
    case QueryOutcome::Found: return QString();
    case QueryOutcome::EmptyDate: return QStringLiteral("日期不能为空！");
    case QueryOutcome::BadDate: return QStringLiteral("日期格式不对，应为：年-月-日！");
    case QueryOutcome::NothingFound: return QStringLiteral("没有查询您需要的数据！");
    }
    return QString();
}

QString Reservations::messageFor(ReservationCancel outcome)
{
    // Only Failed has a text; Cancelled shows nothing.
    return outcome == ReservationCancel::Failed ? QStringLiteral("取消失败！") : QString();
}

QString Reservations::cancelQuestion(const QString &fjh, const QString &period)
{
    return QStringLiteral("您确定要取消餐台号为：") + fjh + QStringLiteral("餐次为：") + period
           + QStringLiteral(" 的房间预定吗？");
}

} // namespace tables
