// The table states: the transition table of every move, the conditional
// update that refuses a table changed meanwhile, and the operations of the
// map, the open-table dialog, the reservations and table setup seen as moves
// from each state.

#include "core/dbhouse.h"
#include "tables/reservations.h"
#include "tables/tablemap.h"
#include "tables/tableopening.h"
#include "tests/tables/tablerows.h"
#include "tables/tablesetup.h"
#include "tables/tablestate.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tables;
using testsupport::TestContext;

Q_DECLARE_METATYPE(tables::TableMove)
Q_DECLARE_METATYPE(tables::MoveOutcome)

namespace {
const QString Free = u"空闲"_s;
const QString Occupied = u"占用"_s;
const QString Reserved = u"预订"_s;
} // namespace

class TestTableStates : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // A fresh TestContext is built before each test function and destroyed after it, so the
    // prompts and clock that the tests set or read never carry over from one test to the next.
    void init() { m_ctx = std::make_unique<TestContext>(); }
    void cleanup() { m_ctx.reset(); }

    void transitions();
    void changedMeanwhileWritesNothing();
    void callerTransactionTakesTheMoveBack();
    void moveAllMarksOnlyTablesInTheExpectedState();
    void windows_data();
    void windows();

private:
    std::unique_ptr<TestContext> m_ctx;
};

// Every move from every state: the table of transitions, written out here
// independently of the program's own table. Each case runs on a table of its
// own in one database.
void TestTableStates::transitions()
{
    // One line of the transition table: a move and, for each of the three starting states, the
    // state it must leave behind.
    struct Row {
        const char *name;
        TableMove move;
        // For example, "checkout" has only an occupied target, Free, so checkout from free or
        // reserved must be refused and leave the stored state alone.
        QString free, occupied, reserved;  // the state after the move from each state; empty: refused
    };
    const Row rows[] = {
        {"open", TableMove::Open, Occupied, {}, {}},
        {"open reserved", TableMove::OpenReserved, {}, {}, Occupied},
        {"mark reserved", TableMove::MarkReserved, Reserved, {}, {}},
        {"cancel reservation", TableMove::CancelReservation, {}, {}, Free},
        {"cancel opened", TableMove::CancelOpened, {}, Free, Free},
        {"checkout", TableMove::Checkout, {}, Free, {}},
        {"reopen", TableMove::Reopen, Occupied, {}, {}},
        {"change away", TableMove::ChangeAway, {}, Free, {}},
        {"change into", TableMove::ChangeInto, Occupied, {}, {}},
        {"merge away", TableMove::MergeAway, {}, Free, {}},
        {"tablet upload", TableMove::TabletUpload, Occupied, Occupied, Occupied},
    };
    // The order here, free, occupied, reserved, matches the three target columns of Row, so index
    // i pairs a starting state with its target.
    const QString from[] = {Free, Occupied, Reserved};
    struct Case {
        QString fjh, what, from, to;
        TableMove move;
    };
    QList<Case> cases;
    for (const Row &r : rows) {
        const QString to[] = {r.free, r.occupied, r.reserved};
        for (int i = 0; i < 3; ++i) {
            // Tables are numbered in creation order, so the 11 rows times 3 states give T1 to T33;
            // "checkout from 空闲" is the sixteenth case, T16.
            const Case c{u"T%1"_s.arg(cases.size() + 1), u"%1 from %2"_s.arg(QLatin1String(r.name), from[i]),
                         from[i], to[i], r.move};
            tablerows::addTable(db(), c.fjh, c.from);
            cases << c;
        }
    }
    // One TableStates object serves every case, which is safe only because each case works on its
    // own table number.
    TableStates states(db());
    for (const Case &c : cases) {
        // stateFromText is dereferenced without a check, so each of the three state texts must
        // parse.
        const TableState read = *stateFromText(c.from);
        // moveAllowed and the stored outcome must agree: a move the table refuses reports
        // NotAllowed and leaves the row at its starting state.
        QVERIFY2(moveAllowed(c.move, read) == !c.to.isEmpty(), qPrintable(c.what));
        const MoveOutcome outcome = states.move(c.fjh, c.move, read);
        QVERIFY2(outcome == (c.to.isEmpty() ? MoveOutcome::NotAllowed : MoveOutcome::Moved), qPrintable(c.what));
        QCOMPARE(tablerows::stateOf(db(), c.fjh), c.to.isEmpty() ? c.from : c.to);
    }
    // Table setup writes whatever state its dialog chose, from any state.
    int n = 0;
    // Three starting states times three chosen states give nine tables, S1 to S9, including setups
    // that keep the state unchanged.
    for (const QString &f : from) {
        for (const QString &chosen : from) {
            const QString fjh = u"S%1"_s.arg(++n);
            tablerows::addTable(db(), fjh, f);
            // Setup is the only move here given the target state as its last argument; the empty
            // RowValues writes no other column.
            QCOMPARE(states.move(fjh, TableMove::Setup, *stateFromText(f), {}, stateFromText(chosen)),
                     MoveOutcome::Moved);
            QCOMPARE(tablerows::stateOf(db(), fjh), chosen);
        }
    }
}

void TestTableStates::changedMeanwhileWritesNothing()
{
    // The stored state is occupied while the move below claims to have read it free, which is the
    // mismatch the conditional update must catch.
    tablerows::addTable(db(), u"A01"_s, Occupied);
    TableStates states(db());
    // The map read the table free; a tablet has opened it since.
    const MoveOutcome outcome = states.move(u"A01"_s, TableMove::Open, TableState::Free,
                                            RowValues().integer(u"xhrs"_s, 6).text(u"fwy"_s, u"小王"_s));
    QCOMPARE(outcome, MoveOutcome::ChangedMeanwhile);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), Occupied);
    // The fwy value passed with the move is not written either: the refused update changes no
    // column of the row.
    QVERIFY(tablerows::tableValue(db(), u"A01"_s, u"fwy"_s).toString().isEmpty());
    // An unknown table number is told apart from a changed one: NoSuchTable, not ChangedMeanwhile.
    QCOMPARE(states.move(u"B99"_s, TableMove::Open, TableState::Free), MoveOutcome::NoSuchTable);
    QVERIFY(!TableStates::messageFor(MoveOutcome::ChangedMeanwhile).isEmpty());
}

void TestTableStates::callerTransactionTakesTheMoveBack()
{
    tablerows::addTable(db(), u"A01"_s, Free);
    {
        // The move joins the transaction that is already open instead of committing its own, so
        // the guard, destroyed without commit, undoes both the state and the Zdlsh value.
        db::TransactionGuard guard(db());
        QCOMPARE(TableStates(db()).move(u"A01"_s, TableMove::Open, TableState::Free,
                                        RowValues().text(u"Zdlsh"_s, u"XH26031500900001"_s)),
                 MoveOutcome::Moved);
        // Left without commit: the caller's later step failed.
    }
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), Free);
    QVERIFY(tablerows::tableValue(db(), u"A01"_s, u"Zdlsh"_s).toString().isEmpty());
}

void TestTableStates::moveAllMarksOnlyTablesInTheExpectedState()
{
    tablerows::addTable(db(), u"A01"_s, Free);
    tablerows::addTable(db(), u"A02"_s, Occupied);
    tablerows::addTable(db(), u"A03"_s, Reserved);
    tablerows::addTable(db(), u"A04"_s, Free);
    // More numbers than one statement binds, duplicates and unknown ones among them.
    QStringList numbers{u"A01"_s, u"A02"_s, u"A03"_s, u"A01"_s};
    for (int i = 0; i < 1200; ++i)
        numbers << u"X%1"_s.arg(i);
    numbers << u"A04"_s;
    // 1205 numbers are passed; only A01 and A04 are stored free, A01 counts once though listed
    // twice, the X numbers match no table, so the count is 2.
    QCOMPARE(TableStates(db()).moveAll(numbers, TableMove::MarkReserved, TableState::Free), 2);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), Reserved);
    QCOMPARE(tablerows::stateOf(db(), u"A02"_s), Occupied);
    QCOMPARE(tablerows::stateOf(db(), u"A03"_s), Reserved);
    QCOMPARE(tablerows::stateOf(db(), u"A04"_s), Reserved);
}

// The operations of the windows, from each state the table may be in when
// the window acts. The window read the state that is stored.
void TestTableStates::windows_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // refused is what the window must report; to is the stored state afterwards, whether the
    // operation was refused or not.
    QTest::addColumn<bool>("refused");

    QTest::newRow("open free") << u"open"_s << Free << Occupied << false;
    QTest::newRow("open reserved") << u"open"_s << Reserved << Occupied << false;
    QTest::newRow("open occupied") << u"open"_s << Occupied << Occupied << true;
    QTest::newRow("cancel opened occupied") << u"cancel"_s << Occupied << Free << false;
    QTest::newRow("cancel opened reserved") << u"cancel"_s << Reserved << Free << false;
    QTest::newRow("cancel opened free") << u"cancel"_s << Free << Free << true;
    QTest::newRow("cancel reservation reserved") << u"unreserve"_s << Reserved << Free << false;
    QTest::newRow("cancel reservation occupied") << u"unreserve"_s << Occupied << Occupied << false;
    QTest::newRow("cancel reservation free") << u"unreserve"_s << Free << Free << false;
    QTest::newRow("map marks free") << u"mark"_s << Free << Reserved << false;
    QTest::newRow("map keeps occupied") << u"mark"_s << Occupied << Occupied << false;
    QTest::newRow("map keeps reserved") << u"mark"_s << Reserved << Reserved << false;
    QTest::newRow("setup occupied to free") << u"setup"_s << Occupied << Free << false;
    QTest::newRow("setup free to reserved") << u"setup-reserve"_s << Free << Reserved << false;
}

void TestTableStates::windows()
{
    QFETCH(QString, operation);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, refused);
    // The clock is set to noon of the reservation's day, and the reservation at 12:30 lies inside
    // the 11:00 to 14:00 period set below; the map's marking of a free table as reserved depends
    // on this.
    m_ctx->clock().set(QDateTime(QDate(2026, 3, 15), QTime(12, 0, 0)));
    tablerows::addTable(db(), u"A01"_s, from);
    tablerows::addReservation(db(), u"A01"_s, QDate(2026, 3, 15), QTime(12, 30), u"中午餐"_s);
    tablerows::setPeriod(db(), u"中午餐"_s, u"11:00:00"_s, u"14:00:00"_s);

    bool wasRefused = false;
    if (operation == u"open") {
        OpeningInput in;
        in.caption = u"A01 大厅"_s;
        // The dialog is told the state it read, which is the stored one, so the refusal of an
        // occupied table comes from the transition table, not from a changed row.
        in.readState = *stateFromText(from);
        wasRefused = TableOpening(db(), u"009"_s).open(in).outcome != OpeningOutcome::Opened;
    } else if (operation == u"cancel") {
        wasRefused = TableMap(db()).cancelOpened(u"A01"_s) != CancelOutcome::Cancelled;
    } else if (operation == u"unreserve") {
        wasRefused = Reservations(db()).cancel(1, u"A01"_s) != ReservationCancel::Cancelled;
    } else if (operation == u"mark") {
        // Reloading the map is the whole operation: with the reservation above it turns a free
        // table reserved and leaves the others, and nothing is refused because wasRefused stays
        // false.
        TableMap(db()).reload(TableMap::AllTypes);
    } else {
        TableFields f = *TableSetup(db()).fieldsOf(u"A01"_s);
        f.state = to;
        wasRefused = TableSetup(db()).modify(f, from) != SetupOutcome::Saved;
    }
    QCOMPARE(wasRefused, refused);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), to);
}

QTEST_MAIN(TestTableStates)
#include "tst_tablestates.moc"
