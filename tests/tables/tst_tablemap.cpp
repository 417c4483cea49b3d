// The table map's logic: a reload marks the tables whose reservation of
// today falls due in the current meal period (the clock set at the period's
// boundaries), filters by type and keeps creation order; the search, the
// pop-up's facts, and the cancel of an opened table.

#include "core/dbhouse.h"
#include "core/db/query.h"
#include "tables/tablemap.h"
#include "tests/tables/tablerows.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tables;
using testsupport::TestContext;

// Tests TableMap over the test database and registers CancelOutcome as a QTest data column. init
// sets three meal periods, one written without seconds and one running past midnight, and at()
// moves the clock to a time on Today. reload is checked for the tables it returns and the ftb
// states it writes; search, details and popupText for what they return. checkCancel and
// cancelOpened are checked for the rows they delete and keep, and for the refusal when the table
// is prepared for checkout.
Q_DECLARE_METATYPE(tables::CancelOutcome)

namespace {
// The fixed day all clocks and reservations are set against; tomorrow's case uses
// Today.addDays(1).
const QDate Today(2026, 3, 15);

// Reduces tables to captions, such as "A01 大厅", so that order and filtering compare as text.
QStringList captions(const QList<MapTable> &tables)
{
    QStringList c;
    for (const MapTable &t : tables)
        c << t.caption();
    return c;
}
} // namespace

class TestTableMap : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        tablerows::setPeriod(db(), u"中午餐"_s, u"11:00:00"_s, u"14:00:00"_s);
        tablerows::setPeriod(db(), u"晚餐"_s, u"17:00"_s, u"21:00"_s);
        tablerows::setPeriod(db(), u"夜宵"_s, u"22:00:00"_s, u"02:00:00"_s);
    }
    void cleanup() { m_ctx.reset(); }

    void reservationFallsDue_data();
    void reservationFallsDue();
    void severalFallDueAtOnce();
    void missingPeriods();
    void filterAndOrder();
    void search();
    void details();
    void popup();
    void cancel_data();
    void cancel();
    void cancelAfterTheCashierTookTheTable();

private:
    void at(const QTime &t) { m_ctx->clock().set(QDateTime(Today, t)); }
    std::unique_ptr<TestContext> m_ctx;
};

void TestTableMap::reservationFallsDue_data()
{
    // tableState is A01's state before reload, reserved the time of a 中午餐 reservation on day, now
    // the clock on Today, after A01's expected state. 11:00:00 and 13:59:59 mark while 10:59:59
    // and 14:00:00 do not, so the window includes its start and excludes its end. A 19:00
    // reservation named 中午餐 is marked at 17:00, inside the evening window. The 22:00 to 02:00
    // window marks nothing at 23:30. An existing occupied or reserved state is never changed.
    QTest::addColumn<QString>("tableState");
    QTest::addColumn<QTime>("reserved");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("after");

    const QString free = u"空闲"_s;
    QTest::newRow("period start") << free << QTime(12, 30) << QTime(11, 0, 0) << Today << u"预订"_s;
    QTest::newRow("second before start") << free << QTime(12, 30) << QTime(10, 59, 59) << Today << free;
    QTest::newRow("last second") << free << QTime(12, 30) << QTime(13, 59, 59) << Today << u"预订"_s;
    QTest::newRow("period end") << free << QTime(12, 30) << QTime(14, 0, 0) << Today << free;
    QTest::newRow("evening, text without seconds") << free << QTime(19, 0) << QTime(17, 0) << Today << u"预订"_s;
    QTest::newRow("reserved for the evening, now noon") << free << QTime(19, 0) << QTime(12, 0) << Today << free;
    QTest::newRow("tomorrow's reservation") << free << QTime(12, 30) << QTime(12, 0) << Today.addDays(1) << free;
    QTest::newRow("time in no period") << free << QTime(15, 0) << QTime(15, 0) << Today << free;
    QTest::newRow("period past midnight holds nothing") << free << QTime(23, 0) << QTime(23, 30) << Today << free;
    QTest::newRow("occupied stays") << u"占用"_s << QTime(12, 30) << QTime(12, 0) << Today << u"占用"_s;
    QTest::newRow("reserved stays after the period") << u"预订"_s << QTime(12, 30) << QTime(15, 0) << Today
                                                     << u"预订"_s;
}

void TestTableMap::reservationFallsDue()
{
    QFETCH(QString, tableState);
    QFETCH(QTime, reserved);
    QFETCH(QTime, now);
    QFETCH(QDate, day);
    QFETCH(QString, after);
    tablerows::addTable(db(), u"A01"_s, tableState);
    tablerows::addTable(db(), u"A02"_s);
    tablerows::addReservation(db(), u"A01"_s, day, reserved, u"中午餐"_s);
    at(now);
    const QList<MapTable> shown = TableMap(db()).reload(TableMap::AllTypes);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), after);
    QCOMPARE(tablerows::stateOf(db(), u"A02"_s), u"空闲"_s);
    // The map shows what it has just written.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first().fjzt, after);
}

void TestTableMap::severalFallDueAtOnce()
{
    // Reservations in no particular order of table number, one of them for
    // an occupied table and one for a table reserved twice.
    for (const QString &fjh : {u"C07"_s, u"A10"_s, u"B03"_s, u"A02"_s, u"A01"_s})
        tablerows::addTable(db(), fjh, fjh == u"B03"_s ? u"占用"_s : u"空闲"_s);
    for (const QString &fjh : {u"C07"_s, u"B03"_s, u"A10"_s, u"A02"_s, u"C07"_s})
        tablerows::addReservation(db(), fjh, Today, QTime(12, 30), u"中午餐"_s);
    at(QTime(12, 0));
    TableMap(db()).reload(TableMap::AllTypes);
    // States in the order C07, A10, B03, A02, A01: C07, reserved twice, is simply reserved, B03
    // stays occupied, and A01 had no reservation.
    const QStringList expected{u"预订"_s, u"预订"_s, u"占用"_s, u"预订"_s, u"空闲"_s};
    QStringList states;
    for (const QString &fjh : {u"C07"_s, u"A10"_s, u"B03"_s, u"A02"_s, u"A01"_s})
        states << tablerows::stateOf(db(), fjh);
    QCOMPARE(states, expected);
}

void TestTableMap::missingPeriods()
{
    tablerows::addTable(db(), u"A01"_s);
    tablerows::addReservation(db(), u"A01"_s, Today, QTime(19, 0), u"晚餐"_s);
    // Clearing the lunch times leaves the evening window in place, so 18:00 still marks the 19:00
    // reservation.
    tablerows::setPeriod(db(), u"中午餐"_s, {}, {});
    at(QTime(18, 0));
    TableMap(db()).reload(TableMap::AllTypes);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"预订"_s);

    tablerows::addTable(db(), u"A02"_s);
    tablerows::addReservation(db(), u"A02"_s, Today, QTime(19, 0), u"晚餐"_s);
    // With the evening and late periods cleared too, no period has times, and A02's reservation is
    // not marked at the same 18:00.
    tablerows::setPeriod(db(), u"晚餐"_s, {}, {});
    tablerows::setPeriod(db(), u"夜宵"_s, {}, {});
    TableMap(db()).reload(TableMap::AllTypes);
    QCOMPARE(tablerows::stateOf(db(), u"A02"_s), u"空闲"_s);
}

void TestTableMap::filterAndOrder()
{
    tablerows::addType(db(), u"大厅"_s);
    tablerows::addType(db(), u"包厢"_s);
    tablerows::addTable(db(), u"B02"_s, u"空闲"_s, u"包厢"_s);
    tablerows::addTable(db(), u"A01"_s, u"占用"_s, u"大厅"_s);
    // The spaces around B01 do not appear in its caption.
    tablerows::addTable(db(), u" B01 "_s, u"预订"_s, u"包厢"_s);
    TableMap map(db());
    // typeChoices puts 所有 before the types in the order they were added.
    QCOMPARE(map.typeChoices(), (QStringList{u"所有"_s, u"大厅"_s, u"包厢"_s}));
    // 所有 and an empty string both mean every type; the order is that of addTable, not of the table
    // text.
    QCOMPARE(captions(map.reload(u"所有"_s)), (QStringList{u"B02 包厢"_s, u"A01 大厅"_s, u"B01 包厢"_s}));
    QCOMPARE(captions(map.reload(QString())).size(), 3);
    QCOMPARE(captions(map.reload(u"包厢"_s)), (QStringList{u"B02 包厢"_s, u"B01 包厢"_s}));
    QCOMPARE(map.reload(u"雅座"_s).size(), 0);
}

void TestTableMap::search()
{
    tablerows::addTable(db(), u"A01"_s);
    tablerows::addTable(db(), u"A02"_s);
    TableMap map(db());
    // Only a whole fjh matches: a prefix finds nothing and % is not taken as a wildcard.
    QCOMPARE(captions(map.search(u"A02"_s)), QStringList{u"A02 大厅"_s});
    QVERIFY(map.search(u"A0"_s).isEmpty());
    QVERIFY(map.search(u"%"_s).isEmpty());
}

void TestTableMap::details()
{
    tablerows::addTable(db(), u"A01"_s, u"占用"_s);
    tablerows::addLine(db(), u"A01"_s, u"12.5"_s);
    tablerows::addLine(db(), u"A01"_s, u"30"_s);
    tablerows::addTable(db(), u"A02"_s);
    TableMap map(db());
    // Both sum the line amounts, 12.5 + 30 = 42.5; a table with no lines gives an empty Money and
    // an unknown one no details at all.
    QCOMPARE(map.details(u"A01"_s)->consumption, Money::fromText(u"42.5"_s));
    QCOMPARE(map.linesTotal(u"A01"_s), Money::fromText(u"42.5"_s));
    QCOMPARE(map.details(u"A02"_s)->consumption, Money());
    QCOMPARE(map.linesTotal(u"A02"_s), Money());
    QVERIFY(!map.details(u"A03"_s));
}

void TestTableMap::popup()
{
    const QDateTime now(Today, QTime(20, 1, 2));
    TableDetails d;
    d.fjh = u"A01"_s;
    d.fjzt = u"占用"_s;
    d.xhrs = 6;
    d.edrs = 8;
    d.sgdh = u"M-1"_s;
    d.zdlsh = u"XH26031500900001"_s;
    d.consumption = Money::fromText(u"42.5"_s);
    // The body depends on fjzt: occupied shows fjh, the open time, xhrs, sgdh, zdlsh and
    // consumption joined by CRLF. djsj is unset here, so the open time shown is now, 20:01:02.
    PopupText p = TableMap::popupText(d, now);
    QCOMPARE(p.title, u"餐台信息(占用)"_s);
    QCOMPARE(p.body, u"当前餐台号：A01\r\n开台时间：2026-03-15 20:01:02\r\n消费人数：6 人\r\n手工单号：M-1\r\n"
                     "结帐单号：XH26031500900001\r\n当前消费：42.5元"_s);
    // Once djsj is set it is shown instead of now.
    d.djsj = QDateTime(Today, QTime(18, 0));
    QVERIFY(TableMap::popupText(d, now).body.contains(u"开台时间：2026-03-15 18:00:00"_s));
    d.fjzt = u"空闲"_s;
    p = TableMap::popupText(d, now);
    QCOMPARE(p.title, u"餐台信息(空闲)"_s);
    // A free table shows fjh and edrs, a reserved one fjh and xhrs.
    QCOMPARE(p.body, u"当前餐台号：A01\r\n额定人数：8 人"_s);
    d.fjzt = u"预订"_s;
    p = TableMap::popupText(d, now);
    QCOMPARE(p.title, u"餐台信息(预订)"_s);
    QCOMPARE(p.body, u"当前餐台号：A01\r\n消费人数：6 人"_s);
}

void TestTableMap::cancel_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("prepared");
    QTest::addColumn<CancelOutcome>("outcome");
    QTest::newRow("occupied") << u"占用"_s << false << CancelOutcome::Cancelled;
    QTest::newRow("reserved") << u"预订"_s << false << CancelOutcome::Cancelled;
    QTest::newRow("free") << u"空闲"_s << false << CancelOutcome::AlreadyFree;
    QTest::newRow("prepared for checkout") << u"占用"_s << true << CancelOutcome::PreparedForCheckout;
}

void TestTableMap::cancel()
{
    QFETCH(QString, state);
    QFETCH(bool, prepared);
    QFETCH(CancelOutcome, outcome);
    at(QTime(12, 0));
    tablerows::addTable(db(), u"A01"_s, state);
    tablerows::addTable(db(), u"A02"_s, u"占用"_s);
    db::Query q(db());
    // Sets zdlsh and xhrs on every table, so the slot can check that a cancel keeps them.
    q.setSql(u"update ftb set zdlsh= :z, xhrs= 6"_s);
    q.setParam(u"z"_s, u"XH26031500900001"_s);
    q.exec();
    tablerows::addLine(db(), u"A01"_s);
    tablerows::addLine(db(), u"A01"_s);
    tablerows::addLine(db(), u"A02"_s);
    // Two reservations of A01: today's at 12:30, inside the lunch window at the 12:00 clock, and
    // tomorrow's.
    tablerows::addReservation(db(), u"A01"_s, Today, QTime(12, 30), u"中午餐"_s);
    tablerows::addReservation(db(), u"A01"_s, Today.addDays(1), QTime(12, 30), u"晚餐"_s);
    if (prepared)
        tablerows::prepareForCheckout(db(), u"A01"_s);

    TableMap map(db());
    // checkCancel reports only the checkout preparation; a free or reserved table gets Allowed
    // here.
    QCOMPARE(map.checkCancel(u"A01"_s), prepared ? CancelOutcome::PreparedForCheckout : CancelOutcome::Allowed);
    QCOMPARE(map.cancelOpened(u"A01"_s), outcome);
    const bool cancelled = outcome == CancelOutcome::Cancelled;
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), cancelled ? u"空闲"_s : state);
    QCOMPARE(tablerows::count(db(), u"ftxhmxlsb"_s, u"fjh= :fjh"_s, u"A01"_s), cancelled ? 0 : 2);
    // A successful cancel deletes A01's lines and one of its two reservations, leaving 1 row in
    // ftydb.
    QCOMPARE(tablerows::count(db(), u"ftydb"_s), cancelled ? 1 : 2);
    // The other table, and the party columns and serial of this one, stay.
    QCOMPARE(tablerows::count(db(), u"ftxhmxlsb"_s, u"fjh= :fjh"_s, u"A02"_s), 1);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"Zdlsh"_s).toString(), u"XH26031500900001"_s);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"xhrs"_s).toInt(), 6);
    if (!cancelled)
        QVERIFY(!TableMap::messageFor(outcome).isEmpty());
}

void TestTableMap::cancelAfterTheCashierTookTheTable()
{
    // The operator was asked; meanwhile the cashier took the table for checkout.
    tablerows::addTable(db(), u"A01"_s, u"占用"_s);
    tablerows::addLine(db(), u"A01"_s);
    TableMap map(db());
    // Allowed at the check and refused at the cancel: cancelOpened looks for the preparation again
    // instead of relying on the earlier checkCancel.
    QCOMPARE(map.checkCancel(u"A01"_s), CancelOutcome::Allowed);
    tablerows::prepareForCheckout(db(), u"A01"_s);
    QCOMPARE(map.cancelOpened(u"A01"_s), CancelOutcome::PreparedForCheckout);
    QCOMPARE(tablerows::count(db(), u"ftxhmxlsb"_s), 1);
    // A failure half-way leaves everything as it was.
    db().failStatementsContaining(u"delete from ftydb"_s);
    db::Query q(db());
    // Empties zbjzfjb so the next cancel is no longer refused and runs into the failing
    // reservation delete.
    q.setSql(u"delete from zbjzfjb"_s);
    q.exec();
    // The failure comes out as a thrown DbError, not as an outcome, and the line deleted before it
    // is back afterwards.
    QVERIFY_THROWS_EXCEPTION(db::DbError, map.cancelOpened(u"A01"_s));
    db().clearInjectedFailures();
    QCOMPARE(tablerows::count(db(), u"ftxhmxlsb"_s), 1);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"占用"_s);
}

// Builds a main that runs every private slot with init and cleanup around each.
QTEST_MAIN(TestTableMap)
#include "tst_tablemap.moc"
