/*
 * Feeds the table map: the type filter, the three meal periods, the tables with a reservation due
 * now, the tables shown, one table's popup, and cancelling an opened table. reload works out the
 * due table numbers from today's reservations and the meal periods, reads the tables, and marks
 * due free tables reserved through TableStates, reading again only when a move took place.
 * cancelOpened checks for checkout preparation again inside its transaction, moves the table's
 * state before deleting its lines and today's reservations, and commits only when all of that
 * succeeded.
 */
#include "tables/tablemap.h"
#include "core/preparedtables.h"
#include "core/context.h"
#include "core/db/database.h"
#include "core/db/forwardquery.h"
#include "core/db/query.h"

#include <algorithm>

namespace tables {

namespace {
const QString Expr = QStringLiteral("expr1001");

// Meal period times are stored as texts such as "11:00" or "11:00:00".
QTime timeOfText(const QString &text)
{
    // Formats are tried in order and the first valid one wins: "11:00" fails H:mm:ss and parses as
    // H:mm. Text that no format accepts gives midnight.
    const QString t = text.trimmed();
    for (const char *format : {"H:mm:ss", "H:mm", "HH:mm:ss", "HH:mm"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return QTime(0, 0, 0);
}

// The time of day of a stored time-only value, read without building a date
// in the local time zone (slow for the early date a time alone is stored on).
QTime timeOfDay(const QVariant &value)
{
    // A value delivered as a QDateTime gives its time directly; anything else is handled as text.
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().time();
    const QString text = value.toString().trimmed();
    const qsizetype blank = text.indexOf(u' ');
    // Text holding a day, a blank and a time keeps the eight characters after the first blank, so
    // "12:30:00.000" after the blank gives 12:30:00. Text without a blank is parsed whole, and
    // text that does not match HH:mm:ss, such as "12:30", gives midnight.
    const QTime t = QTime::fromString(blank < 0 ? text : text.mid(blank + 1, 8), QStringLiteral("HH:mm:ss"));
    return t.isValid() ? t : QTime(0, 0, 0);
}

// The time of day to the second, as the map compares it.
QTime toSecond(const QTime &t)
{
    // Dropping the milliseconds makes 12:30:00.500 compare as 12:30:00.
    return QTime(t.hour(), t.minute(), t.second());
}
} // namespace

const QString TableMap::AllTypes = QStringLiteral("所有");
const QStringList TableMap::PeriodNames = {QStringLiteral("中午餐"), QStringLiteral("晚餐"), QStringLiteral("夜宵")};

TableMap::TableMap(db::Database &database) : m_db(database) {}

QStringList TableMap::typeChoices()
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select ftlx from ftlxb order by iid"));
    q.open();
    // The all-types entry comes first, ahead of the types in creation order; reload treats it,
    // like an empty text, as no filter.
    return QStringList{AllTypes} + q.texts(QStringLiteral("ftlx"));
}

QList<MealPeriod> TableMap::mealPeriods()
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select cc,kssj,jssj from ccb"));
    q.open();
    QList<MealPeriod> periods;
    // Exactly three periods come back, in PeriodNames order. For each, the first ccb row whose
    // trimmed cc matches gives the start and end; a name with no row keeps MealPeriod's default
    // times.
    for (const QString &name : PeriodNames) {
        MealPeriod p;
        p.name = name;
        for (q.first(); !q.eof(); q.next()) {
            if (q.text(QStringLiteral("cc")).trimmed() == name) {
                p.start = timeOfText(q.text(QStringLiteral("kssj")));
                p.end = timeOfText(q.text(QStringLiteral("jssj")));
                break;
            }
        }
        periods << p;
    }
    return periods;
}

QStringList TableMap::dueReservations(const QDateTime &now)
{
    const QList<MealPeriod> periods = mealPeriods();
    db::Query q(m_db);
    q.setSql(QStringLiteral("select fjh,sj from ftydb where drq= :drq "));
    q.setDate(QStringLiteral("drq"), now.date());
    q.open();
    const QTime current = toSecond(now.time());
    QStringList due;
    // Each reservation belongs to the first period that holds its reserved time, and it is due
    // only while the current time lies in that same period. With lunch from 11:00 to 14:00, a
    // reservation at 12:30 is due at 11:15 but not at 15:00. A reservation in no period is never
    // due.
    for (q.first(); !q.eof(); q.next()) {
        const QTime reserved = toSecond(timeOfDay(q.value(QStringLiteral("sj"))));
        for (const MealPeriod &p : periods) {
            if (!p.contains(reserved))
                continue;
            if (p.contains(current))
                due << q.text(QStringLiteral("fjh")).trimmed();
            break;
        }
    }
    return due;
}

QList<MapTable> TableMap::readTables(const QString &where, const QString &param, const QString &value)
{
    db::Query q(m_db);
    // The where text is appended as given; an empty param leaves nothing bound, as reload does for
    // all types.
    q.setSql(QStringLiteral("select fjh,ftlx,fjzt from ftb ") + where + QStringLiteral(" order by iid"));
    if (!param.isEmpty())
        q.setParam(param, value);
    // Read forward straight into the map's list: no copy of the rows in between.
    db::ForwardQuery rows(m_db);
    QList<MapTable> tables;
    for (rows.open(q); rows.next();)
        tables.append({db::Query::textOf(rows.value(0)), db::Query::textOf(rows.value(1)), db::Query::textOf(rows.value(2))});
    return tables;
}

QList<MapTable> TableMap::reload(const QString &type)
{
    const QStringList due = dueReservations(core::now());
    const bool all = type.isEmpty() || type == AllTypes;
    auto read = [&] {
        return all ? readTables(QString(), QString(), QString())
                   : readTables(QStringLiteral("where ftlx= :ftlx"), QStringLiteral("ftlx"), type);
    };
    QList<MapTable> tables = read();
    if (due.isEmpty())
        return tables;
    // Only a table that is free now is marked; when the tables shown hold no
    // such table, and no table of another type is due, nothing is written.
    QStringList candidates = due;
    if (all) {
        candidates.clear();
        const QString free = stateText(TableState::Free);
        // A few dozen reservations against thousands of tables: the due
        // numbers sorted and searched by halves, which costs a table less
        // than hashing its number with Qt's seeded string hash.
        QStringList dueSorted = due;
        dueSorted.sort();
        for (const MapTable &t : std::as_const(tables)) {
            if (t.fjzt != free)
                continue;
            const QString fjh = t.fjh.trimmed();
            if (std::binary_search(dueSorted.cbegin(), dueSorted.cend(), fjh))
                candidates << fjh;
        }
        if (candidates.isEmpty())
            return tables;
    }
    // The tables are read a second time only when at least one table moved, so the map shows the
    // new reserved states.
    if (TableStates(m_db).moveAll(candidates, TableMove::MarkReserved, TableState::Free) > 0)
        tables = read();
    return tables;
}

QList<MapTable> TableMap::search(const QString &fjh)
{
    return readTables(QStringLiteral("where fjh= :fjh"), QStringLiteral("fjh"), fjh);
}

std::optional<TableDetails> TableMap::details(const QString &fjh)
{
    db::Query q(m_db);
    // The table's row and the sum of its lines' zkhje come from one select; the table number is
    // bound twice, once for each placeholder.
    q.setSql(QStringLiteral("select fjh,fjzt,xhrs,edrs,zdlsh,sgdh,djsj,"
                            "(select sum(zkhje) from ftxhmxlsb where fjh= :fjh1) as expr1001 "
                            "from ftb where fjh= :fjh"));
    q.setParam(QStringLiteral("fjh"), fjh.trimmed());
    q.setParam(QStringLiteral("fjh1"), fjh.trimmed());
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TableDetails d;
    d.fjh = q.text(QStringLiteral("fjh")).trimmed();
    d.fjzt = q.text(QStringLiteral("fjzt"));
    d.xhrs = int(q.integer(QStringLiteral("xhrs")));
    d.edrs = int(q.integer(QStringLiteral("edrs")));
    d.zdlsh = q.text(QStringLiteral("zdlsh"));
    d.sgdh = q.text(QStringLiteral("sgdh"));
    // A null djsj leaves the time invalid, and popupText then shows the current time as the
    // opening time.
    if (!q.isNull(QStringLiteral("djsj")))
        d.djsj = q.dateTime(QStringLiteral("djsj"));
    d.consumption = q.money(Expr);
    return d;
}

PopupText TableMap::popupText(const TableDetails &d, const QDateTime &now)
{
    const QString crlf = QStringLiteral("\r\n");
    QStringList lines{QStringLiteral("当前餐台号：") + d.fjh};
    PopupText p;
    // Any state other than occupied or free, including text that stateFromText does not know, gets
    // the reserved title and the party's count.
    const std::optional<TableState> state = stateFromText(d.fjzt);
    if (state == TableState::Occupied) {
        p.title = QStringLiteral("餐台信息(占用)");
        const QDateTime opened = d.djsj.isValid() ? d.djsj : now;
        lines << QStringLiteral("开台时间：") + opened.toString(QStringLiteral("yyyy-MM-dd H:mm:ss"))
              << QStringLiteral("消费人数：%1 人").arg(d.xhrs) << QStringLiteral("手工单号：") + d.sgdh
              << QStringLiteral("结帐单号：") + d.zdlsh
              << QStringLiteral("当前消费：") + d.consumption.toPlainString() + QStringLiteral("元");
    } else if (state == TableState::Free) {
        p.title = QStringLiteral("餐台信息(空闲)");
        lines << QStringLiteral("额定人数：%1 人").arg(d.edrs);
    } else {
        p.title = QStringLiteral("餐台信息(预订)");
        lines << QStringLiteral("消费人数：%1 人").arg(d.xhrs);
    }
    p.body = lines.join(crlf);
    return p;
}

std::optional<TableState> TableMap::stateOf(const QString &fjh)
{
    return TableStates(m_db).stateOf(fjh);
}

QString TableMap::reservationQuestion(const QString &fjh)
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select dh,bz from ftydb where fjh= :fjh order by iid"));
    q.setParam(QStringLiteral("fjh"), fjh.trimmed());
    q.open();
    // The phone and remark come from the row the query stands on after opening: the table's
    // reservation with the lowest iid, whatever its day.
    return QStringLiteral("此餐台被预订了，请您确定是否是预订的客人来开台,预定客人信息电话：")
           + q.text(QStringLiteral("dh")) + QStringLiteral("  ") + q.text(QStringLiteral("bz"));
}

Money TableMap::linesTotal(const QString &fjh)
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select sum(xsje) as expr1001 from ftxhmxlsb where fjh= :fjh"));
    q.setParam(QStringLiteral("fjh"), fjh.trimmed());
    q.open();
    return q.money(Expr);
}

CancelOutcome TableMap::checkCancel(const QString &fjh)
{
    return core::preparedForCheckout(m_db, fjh) ? CancelOutcome::PreparedForCheckout : CancelOutcome::Allowed;
}

CancelOutcome TableMap::cancelOpened(const QString &fjh)
{
    const QString key = fjh.trimmed();
    db::TransactionGuard guard(m_db);
    // Checked again inside the transaction: the cashier may have taken the
    // table while the question was open.
    if (checkCancel(key) == CancelOutcome::PreparedForCheckout)
        return CancelOutcome::PreparedForCheckout;
    // A missing state is looked at further: no row at all answers NoSuchTable, while a row whose
    // state text is not recognised goes on as if occupied.
    const std::optional<TableState> state = stateOf(key);
    if (!state) {
        db::Query q(m_db);
        q.setSql(QStringLiteral("select count(*) as expr1001 from ftb where fjh= :fjh"));
        q.setParam(QStringLiteral("fjh"), key);
        q.open();
        if (q.integer(Expr) == 0)
            return CancelOutcome::NoSuchTable;
    }
    if (state == TableState::Free)
        return CancelOutcome::AlreadyFree;

    // The table's row before its lines, in the order every transaction takes them.
    switch (TableStates(m_db).move(key, TableMove::CancelOpened, state.value_or(TableState::Occupied))) {
    case MoveOutcome::Moved:
        break;
    case MoveOutcome::NoSuchTable:
        return CancelOutcome::NoSuchTable;
    case MoveOutcome::ChangedMeanwhile:
    case MoveOutcome::NotAllowed:
        return CancelOutcome::ChangedMeanwhile;
    }
    // The lines and today's reservations of the table are deleted only after the move succeeded;
    // reservations of other days stay.
    db::Query q(m_db);
    q.setSql(QStringLiteral("delete from ftxhmxlsb where fjh= :fjh "));
    q.setParam(QStringLiteral("fjh"), key);
    q.exec();
    q.setSql(QStringLiteral("delete from ftydb where fjh= :fjh and drq= :drq "));
    q.setParam(QStringLiteral("fjh"), key);
    q.setDate(QStringLiteral("drq"), core::today());
    q.exec();
    guard.commit();
    return CancelOutcome::Cancelled;
}

QString TableMap::messageFor(CancelOutcome outcome)
{
    switch (outcome) {
    case CancelOutcome::Allowed:
    case CancelOutcome::Cancelled: return QString();
    case CancelOutcome::PreparedForCheckout: return QStringLiteral("此台号准备结帐了不能取消！");
    case CancelOutcome::AlreadyFree: return QStringLiteral("此台号是空闲状态，不用取消！");
    // These two reuse TableStates' texts for the matching move outcomes.
    case CancelOutcome::ChangedMeanwhile: return TableStates::messageFor(MoveOutcome::ChangedMeanwhile);
    case CancelOutcome::NoSuchTable: return TableStates::messageFor(MoveOutcome::NoSuchTable);
    }
    return QString();
}

} // namespace tables
