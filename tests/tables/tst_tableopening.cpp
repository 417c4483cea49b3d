// Opening a table: the serial, guests, waiter, manual number and dates
// written in one transaction; the guest count's check; the reservations of
// a reserved table; and two workstations opening one table.

#include "core/dbhouse.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"
#include "tables/tableopening.h"
#include "tests/tables/tablerows.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"
#include "tests/support/workstations.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tables;
using testsupport::TestContext;

// Drives TableOpening against the test database with a clock fixed by init(), checking what one
// open() writes to table A01's row and to zdlshb, and what it refuses. Each test gets a fresh
// TestContext and one free table, A01. proposeSerial() is called before open() where a test mimics
// a dialog showing a serial. open() returns an OpeningResult, and its outcome and serial are
// compared with the rows afterwards. The workstation tests use a second connection, or threads
// each with their own connection, so that two TableOpening objects compete for the same rows.
Q_DECLARE_METATYPE(tables::OpeningOutcome)

class TestTableOpening : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // Runs before each test. The fixed clock makes the date and time columns checked in
    // opensWithEverything exact, and A01 is the table named by input()'s caption.
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        m_ctx->clock().set(QDateTime(QDate(2026, 3, 15), QTime(18, 5, 9)));
        tablerows::addTable(db(), u"A01"_s);
    }
    // Dropping the context after each test keeps one test's fixed clock from reaching the next.
    void cleanup() { m_ctx.reset(); }

    void opensWithEverything();
    void guests_data();
    void guests();
    void proposedSerialTakenMeanwhile();
    void failedUpdateUsesNoSerial();
    void reservedTable();
    void reservedTableOpenedElsewhere();
    void twoWorkstationsOpenOneTable();
    void twoWorkstationsAtOnce();

private:
    // Builds a dialog's fields for A01 with a manual number and a waiter. Guests stays as typed
    // text so that open() does the checking, as the guests rows show.
    static OpeningInput input(const QString &guests = u"4"_s)
    {
        OpeningInput in;
        in.caption = u"A01 大厅"_s;
        in.guests = guests;
        in.manualNumber = u"M-17"_s;
        in.waiter = u"张三"_s;
        return in;
    }
    std::unique_ptr<TestContext> m_ctx;
};

void TestTableOpening::opensWithEverything()
{
    TableOpening opening(db(), u"009"_s);
    OpeningInput in = input(u"12"_s);
    in.proposedSerial = opening.proposeSerial();
    // The expected text holds the date from the clock set in init() and the id 009 given to the
    // constructor, followed by a counter that the last check sees advance by one.
    QCOMPARE(in.proposedSerial, u"XH26031500900001"_s);
    in.waiter = u"临时工"_s;  // typed by hand, not registered
    const OpeningResult r = opening.open(in);
    QCOMPARE(r.outcome, OpeningOutcome::Opened);
    QCOMPARE(r.serial, in.proposedSerial);

    // Reads one column of A01's row by name, so each check below names the column open() must have
    // filled.
    auto value = [this](const char *c) { return tablerows::tableValue(db(), u"A01"_s, QString::fromLatin1(c)); };
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"占用"_s);
    QCOMPARE(value("Zdlsh").toString(), in.proposedSerial);
    QCOMPARE(value("xhrs").toInt(), 12);
    QCOMPARE(value("Sgdh").toString(), u"M-17"_s);
    QCOMPARE(value("fwy").toString(), u"临时工"_s);
    // rq keeps only the day of the clock, while djsj keeps the full time set in init().
    QCOMPARE(db::dateTimeFromDb(value("rq")), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    QCOMPARE(db::dateTimeFromDb(value("djsj")), QDateTime(QDate(2026, 3, 15), QTime(18, 5, 9)));
    // Exactly one zdlshb row holds the serial used, and the next proposal moves past it.
    QCOMPARE(tablerows::count(db(), u"zdlshb"_s, u"zdlsh= :fjh"_s, in.proposedSerial), 1);
    // The next party of this operator gets the next serial.
    QCOMPARE(opening.proposeSerial(), u"XH26031500900002"_s);
}

void TestTableOpening::guests_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<OpeningOutcome>("outcome");
    QTest::addColumn<int>("stored");
    // Empty text opens with 0 stored. Text that is not a whole number is refused and leaves the
    // table free, whether it is a decimal, a lone point or eleven digits.
    QTest::newRow("empty") << QString() << OpeningOutcome::Opened << 0;
    QTest::newRow("twelve") << u"12"_s << OpeningOutcome::Opened << 12;
    QTest::newRow("decimal") << u"2.5"_s << OpeningOutcome::GuestsNotInteger << 0;
    QTest::newRow("too many digits") << u"99999999999"_s << OpeningOutcome::GuestsNotInteger << 0;
    QTest::newRow("point alone") << u"."_s << OpeningOutcome::GuestsNotInteger << 0;
}

void TestTableOpening::guests()
{
    QFETCH(QString, typed);
    QFETCH(OpeningOutcome, outcome);
    QFETCH(int, stored);
    OpeningInput in = input(typed);
    // Manual number and waiter are emptied to show that open() stores empty columns for them
    // instead of refusing.
    in.manualNumber.clear();
    in.waiter.clear();
    QCOMPARE(TableOpening(db(), u"009"_s).open(in).outcome, outcome);
    // A refused opening leaves no trace: the table stays free, no serial row is written and xhrs
    // reads 0.
    const bool opened = outcome == OpeningOutcome::Opened;
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), opened ? u"占用"_s : u"空闲"_s);
    QCOMPARE(tablerows::count(db(), u"zdlshb"_s), opened ? 1 : 0);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"xhrs"_s).toInt(), stored);
    if (opened) {
        QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"Sgdh"_s).toString(), QString());
        QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"fwy"_s).toString(), QString());
    } else {
        // All three refusals share one message.
        QCOMPARE(TableOpening::messageFor(outcome), u"消费人数格式不对，应为整数！"_s);
    }
}

void TestTableOpening::proposedSerialTakenMeanwhile()
{
    TableOpening opening(db(), u"009"_s);
    OpeningInput in = input();
    in.proposedSerial = opening.proposeSerial();
    // Another desk of the same operator id stores the shown serial first.
    db::Query q(db());
    q.setSql(u"insert into zdlshb(zdlsh) values(:z)"_s);
    q.setParam(u"z"_s, in.proposedSerial);
    q.exec();
    // open() finds the proposed serial already in zdlshb and takes the next one (00002) instead of
    // failing. The table stores the serial actually used.
    const OpeningResult r = opening.open(in);
    QCOMPARE(r.outcome, OpeningOutcome::Opened);
    QCOMPARE(r.serial, u"XH26031500900002"_s);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"Zdlsh"_s).toString(), r.serial);
}

void TestTableOpening::failedUpdateUsesNoSerial()
{
    // Makes the table update throw inside open(). The checks afterwards show that the serial row
    // from the same call is gone too, so no serial is used up.
    db().failStatementsContaining(u"update ftb"_s);
    QVERIFY_THROWS_EXCEPTION(db::DbError, TableOpening(db(), u"009"_s).open(input()));
    // Cleared right after the throw so that nothing later in the test is hit by the injected
    // failure.
    db().clearInjectedFailures();
    QCOMPARE(tablerows::count(db(), u"zdlshb"_s), 0);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"空闲"_s);
}

void TestTableOpening::reservedTable()
{
    db::Query q(db());
    // Marks every table reserved, the state the caller is about to report in readState.
    q.setSql(u"update ftb set fjzt= :s"_s);
    q.setParam(u"s"_s, u"预订"_s);
    q.exec();
    tablerows::addReservation(db(), u"A01"_s, QDate(2026, 3, 15), QTime(18, 0), u"晚餐"_s);
    tablerows::addReservation(db(), u"A01"_s, QDate(2026, 3, 16), QTime(12, 0), u"中午餐"_s);
    OpeningInput in = input();
    // readState is the state the caller saw. Here it matches the row, so open() goes ahead and
    // consumes the matching reservation.
    in.readState = TableState::Reserved;
    QCOMPARE(TableOpening(db(), u"009"_s).open(in).outcome, OpeningOutcome::Opened);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"占用"_s);
    // Today's reservation is used; tomorrow's stays.
    QCOMPARE(tablerows::count(db(), u"ftydb"_s), 1);
    QCOMPARE(tablerows::count(db(), u"ftydb"_s, u"drq= '2026-03-16 00:00:00'"_s), 1);
}

void TestTableOpening::reservedTableOpenedElsewhere()
{
    // The map read the table reserved; a tablet has opened it since.
    db::Query q(db());
    q.setSql(u"update ftb set fjzt= :s"_s);
    q.setParam(u"s"_s, u"占用"_s);
    q.exec();
    tablerows::addReservation(db(), u"A01"_s, QDate(2026, 3, 15), QTime(18, 0), u"晚餐"_s);
    OpeningInput in = input();
    in.readState = TableState::Reserved;
    // The stored state no longer matches readState, so open() refuses with ChangedMeanwhile, and
    // neither the reservation nor a serial is used.
    const OpeningResult r = TableOpening(db(), u"009"_s).open(in);
    QCOMPARE(r.outcome, OpeningOutcome::ChangedMeanwhile);
    QCOMPARE(tablerows::count(db(), u"ftydb"_s), 1);
    QCOMPARE(tablerows::count(db(), u"zdlshb"_s), 0);
}

void TestTableOpening::twoWorkstationsOpenOneTable()
{
    // Both desks read the table free and show their dialogs.
    db::Database other(testsupport::testDatabase().settings());
    QVERIFY(other.open());
    TableOpening here(db(), u"009"_s);
    TableOpening there(other, u"009"_s);
    OpeningInput mine = input(u"2"_s);
    mine.proposedSerial = here.proposeSerial();
    OpeningInput theirs = input(u"5"_s);
    theirs.proposedSerial = there.proposeSerial();
    // Both get the same proposal, since neither has written a serial yet.
    QCOMPARE(mine.proposedSerial, theirs.proposedSerial);

    QCOMPARE(there.open(theirs).outcome, OpeningOutcome::Opened);
    // The later open finds A01 no longer free and refuses. Only the first party's serial and its 5
    // guests are stored.
    QCOMPARE(here.open(mine).outcome, OpeningOutcome::ChangedMeanwhile);
    QCOMPARE(tablerows::count(db(), u"zdlshb"_s), 1);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"xhrs"_s).toInt(), 5);
}

void TestTableOpening::twoWorkstationsAtOnce()
{
    // Two threads, each its own connection, open the same tables at the same
    // time: each table is opened exactly once and one serial is used per table.
    constexpr int Tables = 20;
    // Adds A02 to A20 beside A01 from init(), padded to two digits so that they match the captions
    // built in the loop.
    for (int i = 2; i <= Tables; ++i)
        tablerows::addTable(db(), u"A%1"_s.arg(i, 2, 10, QLatin1Char('0')));
    int opened[2] = {0, 0};
    // atWorkstations runs the lambda twice, passing each run its own connection and an index n of
    // 0 or 1, and returns any failures as text.
    const QStringList failures = testsupport::atWorkstations(2, [&](db::Database &connection, int n) {
        TableOpening opening(connection, u"009"_s);
        for (int i = 1; i <= Tables; ++i) {
            OpeningInput in = input();
            in.caption = u"A%1 大厅"_s.arg(i, 2, 10, QLatin1Char('0'));
            // Any other outcome, such as the other thread having opened the table first, is simply
            // not counted.
            if (opening.open(in).outcome == OpeningOutcome::Opened)
                ++opened[n];
        }
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // Between them the threads opened every table once: 20 openings, 20 serial rows, 20 occupied
    // tables and 20 distinct serials in ftb, so no serial was shared.
    QCOMPARE(opened[0] + opened[1], Tables);
    QCOMPARE(tablerows::count(db(), u"zdlshb"_s), Tables);
    QCOMPARE(tablerows::count(db(), u"ftb"_s, u"fjzt= :fjh"_s, u"占用"_s), Tables);
    QCOMPARE(testsupport::scalar(db(), u"select count(distinct zdlsh) as expr1001 from ftb"_s), Tables);
}

QTEST_MAIN(TestTableOpening)
#include "tst_tableopening.moc"
