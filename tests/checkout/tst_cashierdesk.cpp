// The cashier's desk: the room fee as a table of cases, gathering and removing
// tables with their lines, fee lines and numbering, atomic when a statement
// fails; the lock that keeps one workstation at the desk, and its takeover.

#include "checkout/cashierdesk.h"
#include "checkout/checkoutlock.h"
#include "tests/checkout/checkoutrows.h"
#include "core/dbhouse.h"
#include "tables/orderlines.h"
#include "core/db/query.h"
#include "checkout/roomfee.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"
#include "tests/support/workstations.h"

#include <QtTest>
#include <atomic>

using namespace Qt::StringLiterals;
using namespace checkout;
using checkoutrows::TableSpec;
using testsupport::TestContext;

Q_DECLARE_METATYPE(checkout::DeskOutcome)

namespace {
// The opening time shared by every table the checkoutrows helpers add in these tests; roomFeeLine
// checks the fee line's djsj against it, and each "now" below is measured from it, so 20:00 is 120
// minutes.
const QDateTime Opened(QDate(2026, 3, 15), QTime(18, 0, 0));
// The item name of the room fee line; tests find that line in ftjzmxlsb by matching xmmc against
// it, and roomFeeOnlyOnce enters a line with the same name by hand.
const QString RoomFeeItem = u"包厢费用"_s;
} // namespace

// ProgramDatabase supplies db(), the connection that every desk, lock and row helper here works
// on.
class TestCashierDesk : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // Each test starts from a fresh TestContext, with desk-1 holding the checkout lock at Opened,
    // so the desks built by desk() may write unless a test takes the lock away.
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        m_lock = std::make_unique<CheckoutLock>(db(), u"desk-1"_s, u"kqm"_s);
        QCOMPARE(m_lock->acquire(Opened), LockOutcome::Held);
    }
    // Drops the lock before the context, the reverse of the order init made them.
    void cleanup()
    {
        m_lock.reset();
        m_ctx.reset();
    }

    void chargedHours_data();
    void chargedHours();
    void roomFeeLine_data();
    void roomFeeLine();
    void roomFeeOnlyOnce();
    void thresholdNotANumber();
    void gatherCopiesAndNumbers();
    void gatherRechecksTheState();
    void removeRestores();
    void addByNumber_data();
    void addByNumber();
    void candidatesRebuilt();
    void failureLeavesEverything_data();
    void failureLeavesEverything();
    void feeLineIidNeverReused();
    void orderEntryRefusedWhilePrepared();
    void secondWorkstationRefused();
    void takeOver();
    void twoDesksOpenAtOnce();

private:
    // A desk on the shared lock for operator kqm, which is also the lock's operator. The two
    // strings are the full-hour and half-hour thresholds in minutes, passed as text so that a test
    // can hand in one that is no number.
    CashierDesk desk(const QString &full = u"45"_s, const QString &half = u"30"_s)
    {
        return CashierDesk(db(), *m_lock, DeskSettings{u"kqm"_s, full, half});
    }
    // B02 is added before A01, and the lines alternate between the two tables, so the order the
    // tables were added, number order and iid order all differ. The negative soup line makes A01's
    // total 30 - 12 = 18 and the work total 4 + 30 + 24 - 12 = 46.
    void openTwoTables()
    {
        checkoutrows::addTable(db(), TableSpec{u"B02"_s});
        checkoutrows::addTable(db(), TableSpec{u"A01"_s});
        checkoutrows::addLine(db(), u"B02"_s, u"米饭"_s, 2, u"2"_s, u"4"_s);
        checkoutrows::addLine(db(), u"A01"_s, u"红烧鱼"_s, 1, u"30"_s, u"30"_s);
        checkoutrows::addLine(db(), u"B02"_s, u"啤酒"_s, 3, u"8"_s, u"24"_s, u"吧台"_s);
        checkoutrows::addLine(db(), u"A01"_s, u"汤"_s, -1, u"12"_s, u"-12"_s);
        // A throwaway desk lists both occupied tables as candidates; desks built later read the
        // same rows.
        QCOMPARE(desk().rebuildCandidates(Opened), DeskOutcome::Done);
    }

    // Owned here so cleanup can end it after the lock.
    std::unique_ptr<TestContext> m_ctx;
    // Desk-1's lock, held from init; most tests build their desks on it.
    std::unique_ptr<CheckoutLock> m_lock;
};

void TestCashierDesk::chargedHours_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<int>("full");
    QTest::addColumn<int>("half");
    QTest::addColumn<double>("hours");
    // A = 45, B = 30: over A a full hour more, anything else half an hour more.
    QTest::newRow("2:00") << qint64(120) << 45 << 30 << 2.5;
    // 166 minutes is 2 hours and 46 minutes; 46 is over 45, so one full hour is added, giving 3.0.
    QTest::newRow("2:46") << qint64(166) << 45 << 30 << 3.0;
    QTest::newRow("2:45 is not over A") << qint64(165) << 45 << 30 << 2.5;
    QTest::newRow("2:31") << qint64(151) << 45 << 30 << 2.5;
    QTest::newRow("2:30 is B") << qint64(150) << 45 << 30 << 2.5;
    QTest::newRow("2:29") << qint64(149) << 45 << 30 << 2.5;
    // With no remainder, the remainder is under both thresholds, so half an hour is added: zero
    // minutes still charges 0.5.
    QTest::newRow("0:00") << qint64(0) << 45 << 30 << 0.5;
    QTest::newRow("0:59") << qint64(59) << 45 << 30 << 1.0;
    // An opening in the future: the same steps with negative values.
    QTest::newRow("-30") << qint64(-30) << 45 << 30 << 0.5;
    // -90 gives -1 whole hour and a remainder of -30, plus half an hour, giving -0.5; -60 gives -1
    // and a remainder of 0, also -0.5.
    QTest::newRow("-90") << qint64(-90) << 45 << 30 << -0.5;
    QTest::newRow("-60") << qint64(-60) << 45 << 30 << -0.5;
    // A below B: a remainder between them counts an hour and a half more.
    QTest::newRow("A<B between") << qint64(150) << 20 << 40 << 3.5;
    QTest::newRow("A<B over both") << qint64(170) << 20 << 40 << 3.0;
    QTest::newRow("A<B under both") << qint64(130) << 20 << 40 << 2.5;
}

void TestCashierDesk::chargedHours()
{
    QFETCH(qint64, minutes);
    QFETCH(int, full);
    QFETCH(int, half);
    QFETCH(double, hours);
    QCOMPARE(checkout::chargedHours(minutes, full, half), hours);
}

void TestCashierDesk::roomFeeLine_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("privateRoom");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("half");
    QTest::addColumn<double>("hours");     // 0: no fee line
    QTest::addColumn<QString>("fee");
    QTest::addColumn<QString>("minutes");

    const QDate d = Opened.date();
    QTest::newRow("20:00") << QDateTime(d, QTime(20, 0)) << true << u"100"_s << u"45"_s << u"30"_s << 2.5
                           << u"250"_s << u"120"_s;
    QTest::newRow("20:46") << QDateTime(d, QTime(20, 46)) << true << u"100"_s << u"45"_s << u"30"_s << 3.0
                           << u"300"_s << u"166"_s;
    QTest::newRow("20:31") << QDateTime(d, QTime(20, 31)) << true << u"100"_s << u"45"_s << u"30"_s << 2.5
                           << u"250"_s << u"151"_s;
    // Seconds are dropped: 2:29:59 after opening counts 149 minutes. That remainder of 29 is under
    // both thresholds, giving 2.5 hours and a fee of 250.
    QTest::newRow("20:29:59 truncates") << QDateTime(d, QTime(20, 29, 59)) << true << u"100"_s << u"45"_s
                                        << u"30"_s << 2.5 << u"250"_s << u"149"_s;
    // 19:50 is 110 minutes, 1 hour with 50 over 45, so 2.0 hours at 33.33, a fee of 66.66.
    QTest::newRow("rate with cents") << QDateTime(d, QTime(19, 50)) << true << u"33.33"_s << u"45"_s << u"30"_s
                                     << 2.0 << u"66.66"_s << u"110"_s;
    QTest::newRow("A below B") << QDateTime(d, QTime(20, 30)) << true << u"10"_s << u"20"_s << u"40"_s << 3.5
                               << u"35"_s << u"150"_s;
    // -30 minutes still charges 0.5 hours, a fee of 50, and the stored minutes keep the sign,
    // "-30".
    QTest::newRow("opened 30 min ahead") << QDateTime(d, QTime(17, 30)) << true << u"100"_s << u"45"_s << u"30"_s
                                         << 0.5 << u"50"_s << u"-30"_s;
    // -90 minutes gives -0.5 hours; a non-positive result writes no fee line, as do an ordinary
    // table, an empty rate and a rate of 0.
    QTest::newRow("opened 90 min ahead") << QDateTime(d, QTime(16, 30)) << true << u"100"_s << u"45"_s << u"30"_s
                                         << 0.0 << QString() << QString();
    QTest::newRow("not a private room") << QDateTime(d, QTime(20, 0)) << false << u"100"_s << u"45"_s << u"30"_s
                                        << 0.0 << QString() << QString();
    QTest::newRow("no rate") << QDateTime(d, QTime(20, 0)) << true << QString() << u"45"_s << u"30"_s << 0.0
                             << QString() << QString();
    QTest::newRow("rate 0") << QDateTime(d, QTime(20, 0)) << true << u"0"_s << u"45"_s << u"30"_s << 0.0
                            << QString() << QString();
}

void TestCashierDesk::roomFeeLine()
{
    QFETCH(QDateTime, now);
    QFETCH(bool, privateRoom);
    QFETCH(QString, rate);
    QFETCH(QString, full);
    QFETCH(QString, half);
    QFETCH(double, hours);
    QFETCH(QString, fee);
    QFETCH(QString, minutes);

    // The serial, manual number and guest count are set so the fee line can be checked to copy
    // them from the table.
    TableSpec room{u"V01"_s, u"包厢"_s};
    room.privateRoom = privateRoom;
    room.hourlyRate = rate;
    room.serial = u"XH2603150090001"_s;
    room.manualNumber = u"M-7"_s;
    room.guests = 6;
    checkoutrows::addTable(db(), room);
    // The fish line's iid is kept so the fee line can be shown to get a later one.
    const qint64 lineIid = checkoutrows::addLine(db(), u"V01"_s, u"红烧鱼"_s, 1, u"30"_s, u"30"_s);
    CashierDesk d = desk(full, half);
    QCOMPARE(d.rebuildCandidates(now), DeskOutcome::Done);
    QCOMPARE(d.addCandidate(u"V01"_s, now), DeskOutcome::Done);

    db::Query q(db());
    q.setSql(u"select * from ftjzmxlsb where xmmc= :xmmc"_s);
    q.setParam(u"xmmc"_s, RoomFeeItem);
    q.open();
    // With no fee line, the total is just the fish line's 30.
    if (hours == 0) {
        QCOMPARE(q.recordCount(), 0);
        QCOMPARE(d.total(), Money::fromWhole(30));
        return;
    }
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.real(u"sl"_s), hours);
    QCOMPARE(q.money(u"xsje"_s), Money::fromText(fee));
    QCOMPARE(q.money(u"zkhje"_s), Money::fromText(fee));
    QCOMPARE(q.money(u"yfhdj"_s), Money::fromText(rate));
    QCOMPARE(q.real(u"zkd"_s), 10.0);
    // The minutes are stored as text, so the negative case compares "-30" as written.
    QCOMPARE(q.text(u"xhsj"_s), minutes);
    QCOMPARE(q.text(u"fjmc"_s), u"V01 包厢"_s);
    QCOMPARE(q.text(u"zdlsh"_s), u"XH2603150090001"_s);
    QCOMPARE(q.text(u"reallsh"_s), u"XH2603150090001"_s);
    QCOMPARE(q.text(u"sgdh"_s), u"M-7"_s);
    QCOMPARE(q.integer(u"rs"_s), 6);
    QCOMPARE(q.dateTime(u"djsj"_s), Opened);
    QCOMPARE(q.dateTime(u"jzsj"_s), now);
    QCOMPARE(q.text(u"dw"_s), u"小时"_s);
    QCOMPARE(q.text(u"dl"_s), u"其它"_s);
    QCOMPARE(q.text(u"pyjsm"_s), u"bxfy"_s);
    QCOMPARE(q.text(u"czy"_s), u"kqm"_s);
    QCOMPARE(q.text(u"hbbz"_s), u"N"_s);
    // The fee line is written after the copied lines, with an iid after every line already in the
    // table.
    QVERIFY(q.integer(u"iid"_s) > lineIid);
    QCOMPARE(q.integer(u"xh"_s), 2);
    // The total adds the fee to the fish line, for example 30 + 250 = 280 at 20:00.
    QCOMPARE(d.total(), Money::fromWhole(30) + Money::fromText(fee));
}

void TestCashierDesk::roomFeeOnlyOnce()
{
    // A fee line entered at the order entry stands; the desk adds none.
    TableSpec room{u"V01"_s, u"包厢"_s};
    room.privateRoom = true;
    room.hourlyRate = u"100"_s;
    checkoutrows::addTable(db(), room);
    // A line named as the room fee item, entered under 其它 at 80.
    checkoutrows::addLine(db(), u"V01"_s, RoomFeeItem, 1, u"80"_s, u"80"_s, u"其它"_s);
    const QDateTime now(Opened.date(), QTime(21, 0));
    CashierDesk d = desk();
    d.rebuildCandidates(now);
    QCOMPARE(d.addCandidate(u"V01"_s, now), DeskOutcome::Done);
    // Only the copied line exists, so its presence alone stops the desk from writing its own fee
    // line.
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftjzmxlsb"_s), 1);
    QCOMPARE(d.total(), Money::fromWhole(80));

    // Removed and added again, the table still has one fee line.
    QCOMPARE(d.removePrepared(u"V01"_s, now), DeskOutcome::Done);
    QCOMPARE(d.addCandidate(u"V01"_s, now), DeskOutcome::Done);
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftjzmxlsb"_s), 1);
}

void TestCashierDesk::thresholdNotANumber()
{
    TableSpec room{u"V01"_s, u"包厢"_s};
    room.privateRoom = true;
    room.hourlyRate = u"100"_s;
    checkoutrows::addTable(db(), room);
    checkoutrows::addLine(db(), u"V01"_s, u"红烧鱼"_s, 1, u"30"_s, u"30"_s);
    // The full-hour threshold "45分" is no number, so computing the fee fails one hour after
    // opening.
    CashierDesk d = desk(u"45分"_s, u"30"_s);
    d.rebuildCandidates(Opened);
    const QString before = checkoutrows::snapshot(db());
    // The failed gather leaves every table exactly as the snapshot taken before it.
    QCOMPARE(d.addCandidate(u"V01"_s, Opened.addSecs(3600)), DeskOutcome::Failed);
    QCOMPARE(checkoutrows::snapshot(db()), before);
    QCOMPARE(CashierDesk::messageFor(DeskOutcome::Failed), u"数据操作失败，请核对一下数据，再进行操作！"_s);
}

void TestCashierDesk::gatherCopiesAndNumbers()
{
    openTwoTables();
    // The candidate list keeps the order the tables were added: B02, then A01.
    QCOMPARE(checkoutrows::tableList(db(), u"dxjzfjb"_s), (QStringList{u"B02"_s, u"A01"_s}));
    CashierDesk d = desk();

    // The first table gathered names the bill, whatever its number.
    QCOMPARE(d.addCandidate(u"B02"_s, Opened), DeskOutcome::Done);
    QCOMPARE(d.addCandidate(u"A01"_s, Opened), DeskOutcome::Done);
    QCOMPARE(checkoutrows::tableList(db(), u"zbjzfjb"_s), (QStringList{u"B02"_s, u"A01"_s}));
    QCOMPARE(checkoutrows::tableList(db(), u"dxjzfjb"_s), QStringList());
    QCOMPARE(d.firstPrepared().fjh, u"B02"_s);
    QCOMPARE(d.firstPrepared().fjmc, u"B02 大厅"_s);

    // Numbered over every work line by table number, then iid.
    const auto lines = checkoutrows::workLines(db());
    // Gathering copies the four open lines into the work list, one copy per line.
    QCOMPARE(lines.size(), 4);
    // Numbering sorts by table number, then by iid, over the whole work list, not per gathering.
    // A01's lines come first although A01 was gathered second.
    const QStringList expected = {u"A01 红烧鱼 1"_s, u"A01 汤 2"_s, u"B02 米饭 3"_s, u"B02 啤酒 4"_s};
    QStringList got;
    for (const auto &l : lines)
        got << u"%1 %2 %3"_s.arg(l.fjh, l.xmmc).arg(l.xh);
    QCOMPARE(got, expected);
    // 4 + 30 + 24 - 12: the negative soup line lowers the total.
    QCOMPARE(d.total(), Money::fromWhole(46));
    QCOMPARE(d.workLineCount(), 4);

    // The copies keep the open lines' iid; the open lines stay as they were.
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftjzmxlsb w "
                                       u"join ftxhmxlsb o on o.iid=w.iid and o.xmmc=w.xmmc"_s), 4);
    // The open lines are copied, not moved: ftxhmxlsb still has all four.
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftxhmxlsb"_s), 4);

    // A table gathered already is not copied a second time.
    QCOMPARE(d.addCandidate(u"A01"_s, Opened), DeskOutcome::NotACandidate);
    // The refused second gather copies nothing: still four lines.
    QCOMPARE(checkoutrows::workLines(db()).size(), 4);
}

// A candidate listed while occupied and set free before it is gathered (by
// the table setup, say) is not gathered.
void TestCashierDesk::gatherRechecksTheState()
{
    // The table is set free behind the desk's back, after openTwoTables listed it as a candidate.
    openTwoTables();
    db::Query q(db());
    q.setSql(u"update ftb set fjzt= :z where fjh= :h"_s);
    q.setParam(u"z"_s, u"空闲"_s);
    q.setParam(u"h"_s, u"A01"_s);
    q.exec();
    // The candidate row is still there, but the gather reads the table's state again and refuses.
    QCOMPARE(desk().addCandidate(u"A01"_s, Opened), DeskOutcome::NotACandidate);
    QCOMPARE(checkoutrows::tableList(db(), u"zbjzfjb"_s), QStringList());
    QCOMPARE(checkoutrows::workLines(db()).size(), 0);
}

void TestCashierDesk::removeRestores()
{
    openTwoTables();
    CashierDesk d = desk();
    // Keeps the part of the snapshot after that query's text, so later checks compare only what
    // follows it.
    const QString openLines = checkoutrows::snapshot(db()).section(u"select * from ftxhmxlsb"_s, 1);
    d.addCandidate(u"A01"_s, Opened);
    d.addCandidate(u"B02"_s, Opened);

    // A01 was gathered first, but numbering runs by table number, so its lines are 1 and 2.
    QCOMPARE(d.removePrepared(u"A01"_s, Opened), DeskOutcome::Done);
    QCOMPARE(checkoutrows::tableList(db(), u"zbjzfjb"_s), QStringList{u"B02"_s});
    QCOMPARE(checkoutrows::tableList(db(), u"dxjzfjb"_s), QStringList{u"A01"_s});
    // The remaining lines keep their numbers: the gap is not closed.
    QList<int> numbers;
    for (const auto &l : checkoutrows::workLines(db()))
        numbers << l.xh;
    // B02's lines keep 3 and 4 after A01's lines are removed.
    QCOMPARE(numbers, (QList<int>{3, 4}));
    // 4 + 24 = 28, B02 alone.
    QCOMPARE(d.total(), Money::fromWhole(28));
    QCOMPARE(checkoutrows::snapshot(db()).section(u"select * from ftxhmxlsb"_s, 1), openLines);

    // Removing the last one empties the work list; removing it twice does nothing.
    QCOMPARE(d.removePrepared(u"B02"_s, Opened), DeskOutcome::Done);
    // B02 is no longer prepared, so the second removal finds nothing and changes nothing.
    QCOMPARE(d.removePrepared(u"B02"_s, Opened), DeskOutcome::NothingChosen);
    QCOMPARE(d.workLineCount(), 0);
    QCOMPARE(d.total(), Money());
    // Removed tables return to the candidates: A01 first, then B02, in the order they were
    // removed.
    QCOMPARE(checkoutrows::tableList(db(), u"dxjzfjb"_s), (QStringList{u"A01"_s, u"B02"_s}));

    // Gathered again, the numbering starts over.
    QCOMPARE(d.addCandidate(u"B02"_s, Opened), DeskOutcome::Done);
    numbers.clear();
    for (const auto &l : checkoutrows::workLines(db()))
        numbers << l.xh;
    // With the work list empty, B02's two lines are numbered again from 1.
    QCOMPARE(numbers, (QList<int>{1, 2}));
}

void TestCashierDesk::addByNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<DeskOutcome>("outcome");
    QTest::newRow("candidate") << u"A01"_s << DeskOutcome::Done;
    // The typed number is trimmed before the look-up; an empty or all-blank entry is refused
    // before any look-up.
    QTest::newRow("blanks around") << u" A01 "_s << DeskOutcome::Done;
    QTest::newRow("empty") << QString() << DeskOutcome::NoTableNumber;
    QTest::newRow("blank") << u"  "_s << DeskOutcome::NoTableNumber;
    QTest::newRow("free table") << u"C03"_s << DeskOutcome::NotACandidate;
    QTest::newRow("unknown") << u"Z99"_s << DeskOutcome::NotACandidate;
    // "A%" matches no table number, though A01 begins with A: the typed text is not used as a
    // pattern.
    QTest::newRow("wildcard") << u"A%"_s << DeskOutcome::NotACandidate;
}

void TestCashierDesk::addByNumber()
{
    QFETCH(QString, typed);
    QFETCH(DeskOutcome, outcome);
    // C03 exists but is free, so openTwoTables' rebuild leaves it off the candidate list.
    checkoutrows::addTable(db(), TableSpec{u"C03"_s, u"大厅"_s, Opened, {}, {}, 0, {}, false, {}, u"空闲"_s});
    openTwoTables();
    // A fresh desk on the shared lock; only the Done case gathers anything.
    QCOMPARE(desk().addByNumber(typed, Opened), outcome);
    QCOMPARE(checkoutrows::tableList(db(), u"zbjzfjb"_s),
             outcome == DeskOutcome::Done ? QStringList{u"A01"_s} : QStringList());
    QCOMPARE(CashierDesk::messageFor(DeskOutcome::NoTableNumber), u"请输入餐台号！"_s);
    QCOMPARE(CashierDesk::messageFor(DeskOutcome::NotACandidate), u"没有找到此餐台的消费记录！"_s);
}

void TestCashierDesk::candidatesRebuilt()
{
    // Occupied tables not prepared; prepared ones and free or reserved ones are not candidates.
    openTwoTables();
    // Free (空闲) and reserved (预订) tables are added beside E05, which is occupied by default.
    checkoutrows::addTable(db(), TableSpec{u"C03"_s, u"大厅"_s, Opened, {}, {}, 0, {}, false, {}, u"空闲"_s});
    checkoutrows::addTable(db(), TableSpec{u"D04"_s, u"大厅"_s, Opened, {}, {}, 0, {}, false, {}, u"预订"_s});
    checkoutrows::addTable(db(), TableSpec{u"E05"_s});
    CashierDesk d = desk();
    QCOMPARE(d.addCandidate(u"B02"_s, Opened), DeskOutcome::Done);
    QCOMPARE(d.rebuildCandidates(Opened), DeskOutcome::Done);
    // B02, now prepared, drops out; C03 and D04 never enter; E05 is listed although it has no
    // lines.
    QCOMPARE(checkoutrows::tableList(db(), u"dxjzfjb"_s), (QStringList{u"A01"_s, u"E05"_s}));
    // Rebuilt twice, no table is listed twice.
    QCOMPARE(d.rebuildCandidates(Opened), DeskOutcome::Done);
    QCOMPARE(checkoutrows::tableList(db(), u"dxjzfjb"_s), (QStringList{u"A01"_s, u"E05"_s}));
}

void TestCashierDesk::failureLeavesEverything_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("add: prepared row") << true << u"insert into zbjzfjb"_s;
    QTest::newRow("add: copy") << true << u"insert into ftjzmxlsb("_s;
    QTest::newRow("add: table read") << true << u"select sfjf from ftb"_s;
    QTest::newRow("add: fee count") << true << u"from ftjzmxlsb where xmmc"_s;
    // "seq" stands for the statement that reserves the fee line's iid.
    QTest::newRow("add: fee iid") << true << u"seq"_s;
    QTest::newRow("add: numbering") << true << u"update ftjzmxlsb set xh"_s;
    QTest::newRow("add: candidate") << true << u"delete from dxjzfjb where"_s;
    // The remove cases fail each step of putting V01 back: deleting its lines, relisting it as a
    // candidate, and dropping its prepared row.
    QTest::newRow("remove: lines") << false << u"delete from ftjzmxlsb"_s;
    QTest::newRow("remove: candidate") << false << u"insert into dxjzfjb"_s;
    QTest::newRow("remove: prepared row") << false << u"delete from zbjzfjb"_s;
}

void TestCashierDesk::failureLeavesEverything()
{
    QFETCH(bool, adding);
    QFETCH(QString, fragment);
    TableSpec room{u"V01"_s, u"包厢"_s};
    room.privateRoom = true;
    room.hourlyRate = u"100"_s;
    checkoutrows::addTable(db(), room);
    checkoutrows::addLine(db(), u"V01"_s, u"红烧鱼"_s, 1, u"30"_s, u"30"_s);
    openTwoTables();
    CashierDesk d = desk();
    // A01 already sits in the work list, so a failure must also leave its lines and numbers
    // untouched.
    QCOMPARE(d.addCandidate(u"A01"_s, Opened), DeskOutcome::Done);
    // For removal, V01 is gathered two hours after opening, so a fee line exists that a removal
    // would delete.
    if (!adding)
        QCOMPARE(d.addCandidate(u"V01"_s, Opened.addSecs(7200)), DeskOutcome::Done);
    // The snapshot is taken after any setup, so only the failing call is measured.
    const QString before = checkoutrows::snapshot(db());

    // The fee's identity statement differs per back end: on PostgreSQL the
    // reservation is a sequence call.
    const QString injected = fragment == u"seq"_s && db().backend() == db::Backend::Postgres ? u"nextval"_s : fragment;
    // Every statement containing the fragment fails until the failures are cleared.
    db().failStatementsContaining(injected);
    const DeskOutcome outcome = adding ? d.addCandidate(u"V01"_s, Opened.addSecs(7200))
                                       : d.removePrepared(u"V01"_s, Opened);
    // Cleared before the snapshot is read, so the comparison's own reads are not failed.
    db().clearInjectedFailures();
    QCOMPARE(outcome, DeskOutcome::Failed);
    // Every step rolls back together: no partial row survives in any table.
    QCOMPARE(checkoutrows::snapshot(db()), before);
}

void TestCashierDesk::feeLineIidNeverReused()
{
    TableSpec room{u"V01"_s, u"包厢"_s};
    room.privateRoom = true;
    room.hourlyRate = u"100"_s;
    checkoutrows::addTable(db(), room);
    // A01 has no lines yet; its three lines are written only after the fee line.
    checkoutrows::addTable(db(), TableSpec{u"A01"_s});
    checkoutrows::addLine(db(), u"V01"_s, u"红烧鱼"_s, 1, u"30"_s, u"30"_s);
    const QDateTime now = Opened.addSecs(3600);
    CashierDesk d = desk();
    d.rebuildCandidates(now);
    QCOMPARE(d.addCandidate(u"V01"_s, now), DeskOutcome::Done);
    // The fee line is the last row written, so it holds the largest iid.
    const qint64 feeIid = testsupport::scalar(db(), u"select max(iid) as expr1001 from ftjzmxlsb"_s);

    // Lines written after the fee line never take its iid.
    for (int i = 0; i < 3; ++i)
        QVERIFY(checkoutrows::addLine(db(), u"A01"_s, u"米饭"_s, 1, u"2"_s, u"2"_s) > feeIid);
    // The rebuild lists A01, occupied after its new lines, as a candidate.
    d.rebuildCandidates(now);
    QCOMPARE(d.addCandidate(u"A01"_s, now), DeskOutcome::Done);
    // The fish line, the fee line and three rice lines: five rows, five distinct iids.
    QCOMPARE(testsupport::scalar(db(), u"select count(distinct iid) as expr1001 from ftjzmxlsb"_s), 5);
}

void TestCashierDesk::orderEntryRefusedWhilePrepared()
{
    openTwoTables();
    QCOMPARE(desk().addCandidate(u"A01"_s, Opened), DeskOutcome::Done);
    // Order entry for the same operator checks whether a table has a prepared row.
    tables::OrderLines lines(db(), u"kqm"_s);
    QVERIFY(lines.lockedForCheckout(u"A01"_s));
    QVERIFY(!lines.lockedForCheckout(u"B02"_s));
    // A new desk on the same lock removes A01, which frees it for order entry again.
    QCOMPARE(desk().removePrepared(u"A01"_s, Opened), DeskOutcome::Done);
    QVERIFY(!lines.lockedForCheckout(u"A01"_s));
}

void TestCashierDesk::secondWorkstationRefused()
{
    openTwoTables();
    QCOMPARE(desk().addCandidate(u"A01"_s, Opened), DeskOutcome::Done);
    const QString before = checkoutrows::snapshot(db());

    // A second workstation with its own lock object on the same database.
    CheckoutLock other(db(), u"desk-2"_s, u"李会计"_s);
    // Refused a minute later, and the holder it reports is desk-1 with desk-1's start time, not
    // desk-2's attempt.
    QCOMPARE(other.acquire(Opened.addSecs(60)), LockOutcome::HeldElsewhere);
    const DeskHolder holder = other.holder();
    QCOMPARE(holder.workstation, u"desk-1"_s);
    QCOMPARE(holder.operatorName, u"kqm"_s);
    QCOMPARE(holder.since, Opened);
    QVERIFY(CheckoutLock::heldElsewhereMessage(holder).contains(u"desk-1"_s));
    QVERIFY(CheckoutLock::takeOverQuestion(holder).contains(u"desk-1"_s));

    // The second desk can neither rebuild, gather nor remove.
    CashierDesk second(db(), other, DeskSettings{u"李会计"_s, u"45"_s, u"30"_s});
    // Every writing call on the refused lock returns HeldElsewhere before touching a row.
    QCOMPARE(second.rebuildCandidates(Opened), DeskOutcome::HeldElsewhere);
    QCOMPARE(second.addCandidate(u"B02"_s, Opened), DeskOutcome::HeldElsewhere);
    QCOMPARE(second.addByNumber(u"B02"_s, Opened), DeskOutcome::HeldElsewhere);
    QCOMPARE(second.removePrepared(u"A01"_s, Opened), DeskOutcome::HeldElsewhere);
    QCOMPARE(checkoutrows::snapshot(db()), before);
    // It reads the same work list.
    QCOMPARE(second.total(), Money::fromWhole(18));

    // Its release does not free the holder's lock.
    other.release();
    // desk-2 never held the lock, so its release leaves desk-1 holding it.
    QCOMPARE(other.holder().workstation, u"desk-1"_s);

    // Once the holder closes, the other desk takes the desk with its work list.
    m_lock->release();
    // After desk-1 releases, no holder is recorded.
    QVERIFY(other.holder().isEmpty());
    // The gather takes the free lock itself; no acquire call comes first.
    QCOMPARE(second.addCandidate(u"B02"_s, Opened), DeskOutcome::Done);
    // The lock now names desk-2; the work list keeps A01 from desk-1 and adds B02.
    QCOMPARE(other.holder().workstation, u"desk-2"_s);
    QCOMPARE(checkoutrows::tableList(db(), u"zbjzfjb"_s), (QStringList{u"A01"_s, u"B02"_s}));
}

void TestCashierDesk::takeOver()
{
    openTwoTables();
    CheckoutLock other(db(), u"desk-2"_s, u"李会计"_s);
    QCOMPARE(other.acquire(Opened), LockOutcome::HeldElsewhere);
    const DeskHolder seen = other.holder();

    // A third desk takes over first: the second's confirmation was about another holder.
    CheckoutLock third(db(), u"desk-3"_s, u"赵"_s);
    // Passing the current holder makes the takeover go through: desk-3 replaces desk-1.
    QCOMPARE(third.takeOver(third.holder(), Opened.addSecs(30)), LockOutcome::Held);
    // desk-2 confirmed against desk-1, which no longer holds the lock, so it gets Changed and
    // nothing moves.
    QCOMPARE(other.takeOver(seen, Opened.addSecs(60)), LockOutcome::Changed);
    QCOMPARE(other.holder().workstation, u"desk-3"_s);

    // Confirmed against the holder it sees now, desk-2 takes the lock.
    QCOMPARE(other.takeOver(other.holder(), Opened.addSecs(90)), LockOutcome::Held);
    QCOMPARE(other.holder().workstation, u"desk-2"_s);
    // The holder's time becomes the moment of the takeover.
    QCOMPARE(other.holder().since, Opened.addSecs(90));
    QCOMPARE(other.acquire(Opened.addSecs(100)), LockOutcome::Held);

    // The desk that was taken over is refused from now on.
    QCOMPARE(desk().addCandidate(u"A01"_s, Opened), DeskOutcome::HeldElsewhere);
    CashierDesk second(db(), other, DeskSettings{u"李会计"_s, u"45"_s, u"30"_s});
    QCOMPARE(second.addCandidate(u"A01"_s, Opened), DeskOutcome::Done);
}

void TestCashierDesk::twoDesksOpenAtOnce()
{
    // Two desks opening at the same moment on their own connections: exactly
    // one holds the desk.
    m_lock->release();
    // Counters shared by the two workstation threads.
    std::atomic<int> held{0};
    std::atomic<int> refused{0};
    // Runs the body once per workstation, each with its own connection and number, and returns any
    // errors raised there.
    const QStringList errors = testsupport::atWorkstations(2, [&](db::Database &connection, int n) {
        CheckoutLock lock(connection, u"desk-%1"_s.arg(n), u"kqm"_s);
        const LockOutcome outcome = lock.acquire(Opened);
        (outcome == LockOutcome::Held ? held : refused)++;
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    // Both acquire at the same moment; exactly one is Held and the other is refused.
    QCOMPARE(held.load(), 1);
    QCOMPARE(refused.load(), 1);
}

QTEST_MAIN(TestCashierDesk)
#include "tst_cashierdesk.moc"
