// Reservations: taking one (checks, the duplicate rule of table, meal period
// and date, the stored date and time), the query of a date range, and the
// cancel that frees a reserved table in the same transaction unless another
// reservation holds it.

#include "core/dbhouse.h"
#include "core/db/query.h"
#include "tables/reservations.h"
#include "tables/tablemap.h"
#include "tests/tables/tablerows.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tables;
using testsupport::TestContext;

// Runs Reservations against the test database, and ReservationOutcome is registered here so it can
// serve as a QTest data column. init adds tables A01 and A02 and creates a TestContext whose clock
// some slots set. Each slot starts from input(), changes a field or two, and calls take, query or
// cancel. It then checks the returned outcome, the message for it, and the rows left in ftydb and
// ftb. Two slots also reload a TableMap after setting the clock, then read back through
// tablerows::stateOf the table state that reload writes.
Q_DECLARE_METATYPE(tables::ReservationOutcome)

class TestReservations : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // Runs before each slot; the take calls below name these tables by caption, as "A01 大厅" and
    // "A02 大厅", not by the bare text given here.
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        tablerows::addTable(db(), u"A01"_s);
        tablerows::addTable(db(), u"A02"_s);
    }
    void cleanup() { m_ctx.reset(); }

    void checks_data();
    void checks();
    void storesTheRow();
    void samePeriodOfOneDateIsRefused();
    void reservationMarksTheTableInItsPeriod();
    void query();
    void cancel();
    void cancelKeepsATableAnotherReservationHolds();

private:
    // Baseline valid input in field order: table caption, guests, date, time, meal period, then
    // the values storesTheRow finds in dh, bz and czy. Every slot derives its variants from this
    // value, so changing it shifts their expectations, such as the stored 2026-03-20 19:30.
    static ReservationInput input()
    {
        return {u"A01 大厅"_s, u"6"_s, u"2026-03-20"_s, u"19:30"_s, u"晚餐"_s, u"13800000000"_s, u"靠窗"_s, u"kqm"_s};
    }
    std::unique_ptr<TestContext> m_ctx;
};

// field indexes fieldSlots in checks: 0 tableName, 1 guests, 2 date, 3 time, 4 period. 2026-02-30
// is no calendar date and 25:00 no time of day. An empty guest count is accepted (the last row)
// and stored as 0, while 6.5 is refused.
void TestReservations::checks_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<ReservationOutcome>("outcome");
    QTest::newRow("no table") << 0 << QString() << ReservationOutcome::NoTable;
    QTest::newRow("no period") << 4 << QString() << ReservationOutcome::NoPeriod;
    QTest::newRow("guests not a number") << 1 << u"6.5"_s << ReservationOutcome::GuestsNotInteger;
    QTest::newRow("bad date") << 2 << u"2026-02-30"_s << ReservationOutcome::BadDate;
    QTest::newRow("bad time") << 3 << u"25:00"_s << ReservationOutcome::BadTime;
    QTest::newRow("empty guests") << 1 << QString() << ReservationOutcome::Taken;
}

void TestReservations::checks()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(ReservationOutcome, outcome);
    ReservationInput in = input();
    // Pointers to the five checked fields in the order of the field column; one is overwritten per
    // row and the rest keep their valid values from input().
    QString *fieldSlots[] = {&in.tableName, &in.guests, &in.date, &in.time, &in.period};
    *fieldSlots[field] = value;
    QCOMPARE(Reservations(db()).take(in), outcome);
    // A refusal must write nothing: ftydb holds a row only in the Taken case.
    QCOMPARE(tablerows::count(db(), u"ftydb"_s), outcome == ReservationOutcome::Taken ? 1 : 0);
    // Every outcome, refusals included, has a non-empty message.
    QVERIFY(!Reservations::messageFor(outcome).isEmpty());
}

void TestReservations::storesTheRow()
{
    ReservationInput in = input();
    in.guests.clear();
    QCOMPARE(Reservations(db()).take(in), ReservationOutcome::Taken);
    QCOMPARE(Reservations::messageFor(ReservationOutcome::Taken), u"预订成功！"_s);
    db::Query q(db());
    q.setSql(u"select * from ftydb"_s);
    q.open();
    // fjh receives the text before the space in the caption, while fjmc keeps the whole caption.
    QCOMPARE(q.text(u"fjh"_s), u"A01"_s);
    QCOMPARE(q.text(u"fjmc"_s), u"A01 大厅"_s);
    // guests was cleared above, so rs is 0 rather than empty.
    QCOMPARE(q.integer(u"rs"_s), 0);
    // The date and time inputs combine into ydsj, drq keeps the date at midnight and sj keeps the
    // time: 2026-03-20 and 19:30 give 2026-03-20 19:30, 2026-03-20 00:00 and 19:30.
    QCOMPARE(q.dateTime(u"ydsj"_s), QDateTime(QDate(2026, 3, 20), QTime(19, 30)));
    QCOMPARE(q.dateTime(u"drq"_s), QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    QCOMPARE(q.dateTime(u"sj"_s).time(), QTime(19, 30));
    QCOMPARE(q.text(u"dh"_s), u"13800000000"_s);
    QCOMPARE(q.text(u"bz"_s), u"靠窗"_s);
    QCOMPARE(q.text(u"cs"_s), u"晚餐"_s);
    QCOMPARE(q.text(u"czy"_s), u"kqm"_s);
    // Taking a reservation leaves the table's state alone.
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"空闲"_s);
}

void TestReservations::samePeriodOfOneDateIsRefused()
{
    // One object serves every call, so each refusal below depends only on the rows already in
    // ftydb.
    Reservations r(db());
    QCOMPARE(r.take(input()), ReservationOutcome::Taken);
    QCOMPARE(r.take(input()), ReservationOutcome::Duplicate);
    QCOMPARE(Reservations::messageFor(ReservationOutcome::Duplicate), u"些时间段有人预订了此餐台！"_s);
    // Another date, another meal period or another table is free to take.
    ReservationInput in = input();
    in.date = u"2026-04-01"_s;
    QCOMPARE(r.take(in), ReservationOutcome::Taken);
    in = input();
    in.period = u"中午餐"_s;
    in.time = u"12:00"_s;
    QCOMPARE(r.take(in), ReservationOutcome::Taken);
    in = input();
    in.tableName = u"A02 大厅"_s;
    QCOMPARE(r.take(in), ReservationOutcome::Taken);
    // The first take plus three variants; the refused duplicate left no row, so 4.
    QCOMPARE(tablerows::count(db(), u"ftydb"_s), 4);
}

// A reservation taken in the form marks its table on the map's reload while
// its meal period runs on its day, and not before, after or on another day.
void TestReservations::reservationMarksTheTableInItsPeriod()
{
    // Gives 晚餐 a 17:00 to 21:00 window, so the 19:30 reservation falls in it on 2026-03-20.
    tablerows::setPeriod(db(), u"晚餐"_s, u"17:00:00"_s, u"21:00:00"_s);
    QCOMPARE(Reservations(db()).take(input()), ReservationOutcome::Taken);
    TableMap map(db());
    const QDate day(2026, 3, 20);
    // Clock values tried in order against one map: the evening before, one second before the
    // window opens on the day, and its first second. Only the last marks A01.
    const struct {
        QDateTime now;
        const char *state;
    } steps[] = {
        {QDateTime(day.addDays(-1), QTime(19, 0)), "空闲"},
        {QDateTime(day, QTime(16, 59, 59)), "空闲"},
        {QDateTime(day, QTime(17, 0, 0)), "预订"},
    };
    for (const auto &step : steps) {
        m_ctx->clock().set(step.now);
        // The state read next is what this reload wrote from the clock just set; take itself left
        // the table free.
        map.reload(TableMap::AllTypes);
        QCOMPARE(tablerows::stateOf(db(), u"A01"_s), QString::fromUtf8(step.state));
    }
    // A02 has no reservation, so it stays free through every reload.
    QCOMPARE(tablerows::stateOf(db(), u"A02"_s), u"空闲"_s);
}

void TestReservations::query()
{
    Reservations r(db());
    r.take(input());
    ReservationInput in = input();
    in.tableName = u"A02 大厅"_s;
    in.date = u"2026-03-21"_s;
    r.take(in);
    // One named dataset is passed to each query below; after each call it holds only that call's
    // rows.
    db::Query &result = dbhouse().dataset(u"ydcx"_s);
    // The range 20 to 21 covers both reservations; an empty name adds no name filter.
    QCOMPARE(r.query(result, u"2026-03-20"_s, u"2026-03-21"_s, QString()), QueryOutcome::Found);
    QCOMPARE(result.recordCount(), 2);
    // Both ends of the range are included.
    QCOMPARE(r.query(result, u"2026-03-21"_s, u"2026-03-21"_s, QString()), QueryOutcome::Found);
    QCOMPARE(result.text(u"fjh"_s), u"A02"_s);
    // The name must match whole: the number alone finds nothing.
    QCOMPARE(r.query(result, u"2026-03-01"_s, u"2026-03-31"_s, u"A01 大厅"_s), QueryOutcome::Found);
    QCOMPARE(result.recordCount(), 1);
    // A miss reports NothingFound and leaves the dataset closed rather than open and empty.
    QCOMPARE(r.query(result, u"2026-03-01"_s, u"2026-03-31"_s, u"A01"_s), QueryOutcome::NothingFound);
    QVERIFY(!result.isOpen());
    QCOMPARE(Reservations::messageFor(QueryOutcome::NothingFound), u"没有查询您需要的数据！"_s);
    // An empty start date is refused as EmptyDate; a date not in the yyyy-MM-dd form of the other
    // calls is refused as BadDate.
    QCOMPARE(r.query(result, QString(), u"2026-03-31"_s, QString()), QueryOutcome::EmptyDate);
    QCOMPARE(Reservations::messageFor(QueryOutcome::EmptyDate), u"日期不能为空！"_s);
    QCOMPARE(r.query(result, u"3/1/2026"_s, u"2026-03-31"_s, QString()), QueryOutcome::BadDate);
}

void TestReservations::cancel()
{
    Reservations r(db());
    // Three reservations on 2026-03-20: A01 for dinner and lunch, A02 for lunch.
    r.take(input());
    ReservationInput in = input();
    in.period = u"中午餐"_s;
    r.take(in);
    in.tableName = u"A02 大厅"_s;
    r.take(in);
    db::Query q(db());
    // Writes the table states directly into ftb, A01 reserved and A02 occupied, reusing one
    // statement with new parameters.
    q.setSql(u"update ftb set fjzt= :s where fjh= :fjh"_s);
    q.setParam(u"s"_s, u"预订"_s);
    q.setParam(u"fjh"_s, u"A01"_s);
    q.exec();
    q.setParam(u"s"_s, u"占用"_s);
    q.setParam(u"fjh"_s, u"A02"_s);
    q.exec();
    // Finds a reservation's iid by table and period; each pair is unique in this slot.
    auto iidOf = [this](const QString &fjh, const QString &period) {
        db::Query s(db());
        s.setSql(u"select iid from ftydb where fjh= :fjh and cs= :cs"_s);
        s.setParam(u"fjh"_s, fjh);
        s.setParam(u"cs"_s, period);
        s.open();
        return s.integer(u"iid"_s);
    };
    QCOMPARE(Reservations::cancelQuestion(u"A01"_s, u"晚餐"_s), u"您确定要取消餐台号为：A01餐次为：晚餐 的房间预定吗？"_s);
    // A reserved table becomes free, whichever of its reservations is cancelled.
    QCOMPARE(r.cancel(iidOf(u"A01"_s, u"中午餐"_s), u"A01"_s), ReservationCancel::Cancelled);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"空闲"_s);
    QCOMPARE(tablerows::count(db(), u"ftydb"_s, u"fjh= :fjh"_s, u"A01"_s), 1);
    // An occupied table stays occupied; its reservation goes.
    QCOMPARE(r.cancel(iidOf(u"A02"_s, u"中午餐"_s), u"A02"_s), ReservationCancel::Cancelled);
    QCOMPARE(tablerows::stateOf(db(), u"A02"_s), u"占用"_s);
    QCOMPARE(tablerows::count(db(), u"ftydb"_s, u"fjh= :fjh"_s, u"A02"_s), 0);
    // A failure rolls both statements back.
    q.setParam(u"s"_s, u"预订"_s);
    q.setParam(u"fjh"_s, u"A01"_s);
    q.exec();
    // Makes the reservation delete fail; the state change in the same cancel must then be undone,
    // so A01 stays reserved and keeps its row.
    db().failStatementsContaining(u"delete from ftydb"_s);
    QCOMPARE(r.cancel(iidOf(u"A01"_s, u"晚餐"_s), u"A01"_s), ReservationCancel::Failed);
    db().clearInjectedFailures();
    QCOMPARE(Reservations::messageFor(ReservationCancel::Failed), u"取消失败！"_s);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"预订"_s);
    QCOMPARE(tablerows::count(db(), u"ftydb"_s, u"fjh= :fjh"_s, u"A01"_s), 1);
}

// Two reservations of A01 today: cancelling the one whose period is over
// leaves the table reserved while the other one's period runs; cancelling
// that one frees it.
void TestReservations::cancelKeepsATableAnotherReservationHolds()
{
    // Lunch 11:00 to 14:00 and dinner 17:00 to 21:00, so at 19:00 only the dinner reservation is
    // in its period.
    tablerows::setPeriod(db(), u"中午餐"_s, u"11:00:00"_s, u"14:00:00"_s);
    tablerows::setPeriod(db(), u"晚餐"_s, u"17:00:00"_s, u"21:00:00"_s);
    Reservations r(db());
    QCOMPARE(r.take(input()), ReservationOutcome::Taken);
    ReservationInput in = input();
    in.period = u"中午餐"_s;
    in.time = u"12:00"_s;
    QCOMPARE(r.take(in), ReservationOutcome::Taken);
    // 19:00 on the reservation day lies in the dinner window, so the reload marks A01 reserved.
    m_ctx->clock().set(QDateTime(QDate(2026, 3, 20), QTime(19, 0)));
    TableMap(db()).reload(TableMap::AllTypes);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"预订"_s);

    auto iidOf = [this](const QString &period) {
        db::Query q(db());
        q.setSql(u"select iid from ftydb where cs= :cs"_s);
        q.setParam(u"cs"_s, period);
        q.open();
        return q.integer(u"iid"_s);
    };
    // The lunch window is over at 19:00, so after lunch is cancelled the running dinner
    // reservation still holds A01.
    QCOMPARE(r.cancel(iidOf(u"中午餐"_s), u"A01"_s), ReservationCancel::Cancelled);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"预订"_s);
    // With no reservation left to hold it, the table is freed and ftydb is empty.
    QCOMPARE(r.cancel(iidOf(u"晚餐"_s), u"A01"_s), ReservationCancel::Cancelled);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"空闲"_s);
    QCOMPARE(tablerows::count(db(), u"ftydb"_s), 0);
}

// Builds a main that runs every private slot, with init before and cleanup after each.
QTEST_MAIN(TestReservations)
#include "tst_reservations.moc"
