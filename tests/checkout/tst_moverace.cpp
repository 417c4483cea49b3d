// A merge of tables at one desk while another desk has settled one of the two
// tables and opens it again for a new party (PostgreSQL, three connections).
// The merge reads its tables' rows only once it holds them, and the opening
// waits for the merge: the settled party is never merged, the new party keeps
// its serial and guests, and the next checkout of either table posts its own
// bill.

#include "checkout/posting.h"
#include "core/db/query.h"
#include "core/dbhouse.h"
#include "tables/tableopening.h"
#include "tables/tabletransfer.h"
#include "tests/checkout/settledbills.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"
#include "tests/support/workstations.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;
using checkout::PaymentMethod;
using checkout::PostingOutcome;
using tables::TransferOutcome;

class TestMoveRace : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mergeBesideSettlingAndOpening_data();
    void mergeBesideSettlingAndOpening();

private:
    QString tableText(const QString &fjh, const QString &column);
    std::unique_ptr<testsupport::TestContext> m_ctx;
};

void TestMoveRace::init()
{
    m_ctx = std::make_unique<testsupport::TestContext>();
    m_ctx->clock().set(settledbills::Opened);
    settledbills::setUpRestaurant(db());
}

void TestMoveRace::cleanup()
{
    m_ctx.reset();
}

QString TestMoveRace::tableText(const QString &fjh, const QString &column)
{
    db::Query q(db());
    q.setSql(u"select %1 as v from ftb where fjh= :fjh"_s.arg(column));
    q.setParam(u"fjh"_s, fjh);
    q.open();
    return q.text(u"v"_s);
}

void TestMoveRace::mergeBesideSettlingAndOpening_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    // A01 is the table settled and opened again (its new party: 5 guests);
    // B02 holds a party of 3 with a beer ordered.
    QTest::newRow("into the table settled") << u"B02"_s << u"A01"_s;
    QTest::newRow("the table settled merged away") << u"A01"_s << u"B02"_s;
}

// Desk 1 has settled A01; desk 2, whose list still shows it occupied, merges.
// A third session holds B02's row and lines, so the merge is held as soon as
// it needs them; meanwhile desk 1 opens A01 again. Then the third session
// lets go.
void TestMoveRace::mergeBesideSettlingAndOpening()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    if (db().backend() != db::Backend::Postgres)
        QSKIP("SQLite holds the whole file from a transaction's begin: the three desks never work at once, "
              "there is no race to set up.");
    QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"A01"_s, u"红烧肉"_s, u"2"_s}, {u"B02"_s, u"啤酒"_s, u"1"_s}}));
    const auto settled = settledbills::settle(db(), m_ctx->clock(), {u"A01"_s}, settledbills::input(PaymentMethod::Cash));
    QCOMPARE(settled.outcome, PostingOutcome::Posted);
    const QString settledBill = settled.bill.billNo;
    const QString b02Serial = tableText(u"B02"_s, u"zdlsh"_s);

    const db::ConnectionSettings settings = testsupport::testDatabase().settings();
    db::Database watch(settings);
    QVERIFY(watch.open());
    const qint64 holderProcess = testsupport::serverProcess(db());
    auto holder = std::make_unique<db::TransactionGuard>(db());
    db::Query hold(db());
    hold.setSql(u"update ftb set xhrs = xhrs where fjh = 'B02'"_s);
    QCOMPARE(hold.exec(), 1);
    hold.setSql(u"update ftxhmxlsb set rs = rs where fjh = 'B02'"_s);
    QCOMPARE(hold.exec(), 1);

    // A desk on a connection of its own, in a thread of its own.
    struct Desk {
        std::atomic<qint64> process = 0;  // -1: no connection
        std::atomic<bool> done = false;
        QString failure;
        std::thread thread;
    };
    const auto start = [&settings](Desk &desk, const std::function<void(db::Database &)> &work) {
        desk.thread = std::thread([&desk, &settings, work] {
            db::Database own(settings);
            if (!own.open(&desk.failure)) {
                desk.process = -1;
                desk.done = true;
                return;
            }
            desk.process = testsupport::serverProcess(own);
            try {
                work(own);
            } catch (const db::DbError &e) {
                desk.failure = e.message();
            }
            desk.done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(desk.process.load() != 0, 20000);
    };

    Desk merging;
    TransferOutcome merged = TransferOutcome::Failed;
    start(merging, [&](db::Database &own) {
        tables::TableTransfer transfer(own);
        merged = transfer.merge(source, target, target + u" 大厅"_s);
        if (merged == TransferOutcome::Failed)
            merging.failure = transfer.lastError();
    });
    const bool mergeHeld = merging.process.load() > 0
                           && testsupport::waitUntilBlocked(watch, merging.process.load(), holderProcess);

    Desk opening;
    tables::OpeningResult opened;
    start(opening, [&](db::Database &own) {
        // Another operator than the cashier who settled: serials of a prefix of their own.
        tables::TableOpening opener(own, u"010"_s);
        tables::OpeningInput party;
        party.caption = u"A01 大厅"_s;
        party.guests = u"5"_s;
        party.waiter = u"王五"_s;
        party.proposedSerial = opener.proposeSerial();
        opened = opener.open(party);
    });
    // The opening goes through, or waits for the merge.
    bool openingWaited = false;
    for (QDeadlineTimer deadline(20000); !opening.done.load() && !openingWaited && !deadline.hasExpired();)
        openingWaited = testsupport::waitUntilBlocked(watch, opening.process.load(), merging.process.load(), 50);
    holder->commit();
    holder.reset();
    merging.thread.join();
    opening.thread.join();
    QVERIFY2(merging.failure.isEmpty(), qPrintable(merging.failure));
    QVERIFY2(opening.failure.isEmpty(), qPrintable(opening.failure));
    QVERIFY2(mergeHeld, "the merge was not held by the third session: the race was not set up");

    // The settled party is gone from the floor: there is nothing to merge.
    QCOMPARE(merged, TransferOutcome::ChangedMeanwhile);
    QCOMPARE(opened.outcome, tables::OpeningOutcome::Opened);
    QVERIFY(opened.serial != settledBill);
    QCOMPARE(tableText(u"A01"_s, u"fjzt"_s), u"占用"_s);
    QCOMPARE(tableText(u"A01"_s, u"zdlsh"_s), opened.serial);
    QCOMPARE(tableText(u"A01"_s, u"xhrs"_s), u"5"_s);
    QCOMPARE(tableText(u"B02"_s, u"xhrs"_s), u"3"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxlsb where fjh = 'B02' and zdlsh = '%1' and rs = 3"_s
                       .arg(b02Serial)),
             1);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxlsb"_s), 1);
    QVERIFY2(openingWaited, "the opening did not wait for the merge that held its table");

    // The next checkout of B02 posts its own bill.
    const auto next = settledbills::settle(db(), m_ctx->clock(), {u"B02"_s}, settledbills::input(PaymentMethod::Cash));
    QCOMPARE(next.outcome, PostingOutcome::Posted);
    QCOMPARE(next.bill.billNo, b02Serial);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb where reallsh = '%1'"_s.arg(settledBill)), 1);
}

QTEST_GUILESS_MAIN(TestMoveRace)
#include "tst_moverace.moc"
