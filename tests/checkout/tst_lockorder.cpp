// Two desks working at once: the transactions take their rows in one order,
// a deadlock PostgreSQL breaks runs again, and a row held too long by a desk
// that stopped is answered as busy instead of a wait without end.

#include "cards/cardrecharge.h"
#include "checkout/posting.h"
#include "checkout/reopening.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "core/db/transactionorder.h"
#include "core/dbhouse.h"
#include "tests/checkout/settledbills.h"
#include "tests/support/ordercheck.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using checkout::PaymentMethod;
using checkout::PostingOutcome;
using checkout::ReopenOutcome;

namespace {

const char *const NeedsServer = "SQLite holds the whole file from a transaction's begin: two writers never "
                                "hold rows at the same time, so their order cannot cross";

qint64 backendPid(db::Database &database)
{
    return testsupport::scalar(database, u"select pg_backend_pid() as expr1001"_s);
}

// Whether the session waits for a lock that another session holds.
bool waits(db::Database &admin, qint64 pid)
{
    db::Query q(admin);
    q.setSql(u"select cardinality(pg_blocking_pids(:pid)) as expr1001"_s);
    q.setParam(u"pid"_s, pid);
    q.open();
    return q.integer(u"expr1001"_s) > 0;
}

void updateCard(db::Database &database, const QString &card, const QString &phone)
{
    db::Query q(database);
    q.setSql(u"update fkb set tell = :t where khkh = :k"_s);
    q.setParam(u"t"_s, phone);
    q.setParam(u"k"_s, card);
    q.exec();
}

} // namespace

class TestLockOrder : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cardCheckoutBesideReopeningOfTheSameCard();
    void cardWithoutPointsTakenBeforeStock();
    void deadlockVictimRunsAgain();
    void frozenDeskAnsweredAsBusy();

private:
    std::unique_ptr<testsupport::TestContext> m_ctx;
};

void TestLockOrder::init()
{
    m_ctx = std::make_unique<testsupport::TestContext>();
    m_ctx->clock().set(settledbills::Opened);
    settledbills::setUpRestaurant(db());
}

void TestLockOrder::cleanup()
{
    m_ctx.reset();
}

// A card checkout and the reopening of another bill of the same card, both
// with a stock item: the checkout takes the card and then the stock, and so
// does the reopening. A third session holds the card until both wait for it,
// the checkout first: in the opposite order the reopening would hold the
// stock the checkout needs next, and PostgreSQL would end one of them as a
// deadlock (which the retry would hide): neither desk may meet one.
void TestLockOrder::cardCheckoutBesideReopeningOfTheSameCard()
{
    if (db().backend() != db::Backend::Postgres)
        QSKIP(NeedsServer);
    QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"A01"_s, u"红烧肉"_s, u"2"_s}}));
    const auto earlier = settledbills::settle(db(), m_ctx->clock(), {u"A01"_s}, settledbills::input(PaymentMethod::StoredValueCard));
    QCOMPARE(earlier.outcome, PostingOutcome::Posted);
    QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"B02"_s, u"红烧肉"_s, u"1"_s}}));
    checkout::CheckoutInput in = settledbills::input(PaymentMethod::StoredValueCard);
    QCOMPARE(settledbills::gather(db(), m_ctx->clock(), {u"B02"_s}, in), QString());

    const db::ConnectionSettings settings = testsupport::testDatabase().settings();
    db::Database admin(settings);
    QVERIFY(admin.open());
    db::TransactionGuard holder(db());
    updateCard(db(), u"8001"_s, u"holding"_s);

    std::atomic<qint64> checkoutPid = 0, reopeningPid = 0;
    std::atomic<qint64> checkoutDeadlocks = -1, reopeningDeadlocks = -1;
    checkout::PostingResult posted;
    checkout::ReopenResult reopened;
    std::thread checkoutDesk([&] {
        db::Database own(settings);
        if (!own.open())
            return;
        checkoutPid = backendPid(own);
        posted = checkout::CheckoutPosting(own, settledbills::postingDesk(), nullptr).post(in);
        checkoutDeadlocks = db::deadlocksOnThisThread();
    });
    QTRY_VERIFY_WITH_TIMEOUT(checkoutPid > 0 && waits(admin, checkoutPid), 10000);
    std::thread reopeningDesk([&] {
        db::Database own(settings);
        if (!own.open())
            return;
        reopeningPid = backendPid(own);
        checkout::ReopenDesk desk;
        desk.now = settledbills::Settled.addSecs(600);
        reopened = checkout::BillReopening(own, desk).reopen(earlier.bill.billNo);
        reopeningDeadlocks = db::deadlocksOnThisThread();
    });
    QTRY_VERIFY_WITH_TIMEOUT(reopeningPid > 0 && waits(admin, reopeningPid), 10000);
    holder.commit();
    checkoutDesk.join();
    reopeningDesk.join();

    QCOMPARE(checkoutDeadlocks.load(), qint64(0));
    QCOMPARE(reopeningDeadlocks.load(), qint64(0));
    QCOMPARE(posted.outcome, PostingOutcome::Posted);
    QCOMPARE(reopened.outcome, ReopenOutcome::Reopened);
    // 200 less 40 for the earlier bill (rate 8 of 50) and 20 for the new one, and the 40 back.
    QCOMPARE(count(u"select ye as expr1001 from fkb where khkh = '8001'"_s), 180 * Money::UnitsPerOne);
    QCOMPARE(count(u"select kcsl as expr1001 from cpkcb where xmmc = '红烧肉'"_s), 19);
}

// A stored-value checkout of an item that earns no points but is stocked:
// no points row takes the card early, so the balance's own charge is the
// card's first row and must still come before the stock (the order check
// fails the test otherwise), on either back end.
void TestLockOrder::cardWithoutPointsTakenBeforeStock()
{
    QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"A01"_s, u"啤酒"_s, u"2"_s}}));
    const auto posted =
        settledbills::settle(db(), m_ctx->clock(), {u"A01"_s}, settledbills::input(PaymentMethod::StoredValueCard));
    QCOMPARE(posted.outcome, PostingOutcome::Posted);
    QCOMPARE(count(u"select ye as expr1001 from fkb where khkh = '8001'"_s), 190 * Money::UnitsPerOne);
    QCOMPARE(count(u"select count(*) as expr1001 from xfjfhzb"_s), 0);
    QCOMPARE(count(u"select kcsl as expr1001 from cpkcb where xmmc = '啤酒'"_s), 18);
}

// PostgreSQL breaks a deadlock by ending one transaction, which committed
// nothing: db::runTransaction runs that one again, and it goes through. The
// other session takes the cards out of order on purpose, and breaks nothing
// else.
void TestLockOrder::deadlockVictimRunsAgain()
{
    if (db().backend() != db::Backend::Postgres)
        QSKIP(NeedsServer);
    std::mutex breaksMutex;
    QStringList breaks;
    db::OrderCheck::enable([&](const QString &breakOfOrder) {
        const std::lock_guard lock(breaksMutex);
        breaks << breakOfOrder;
    });
    const auto checkAgain = qScopeGuard([] { testsupport::checkTransactionOrder(); });
    const db::ConnectionSettings settings = testsupport::testDatabase().settings();
    const qint64 ownPid = backendPid(db());
    // Each wait for the other session gives up after this; the test then fails.
    constexpr int WaitLimitMs = 10000;
    std::atomic<bool> otherHolds = false;
    std::atomic<bool> otherGaveUp = false;
    QString otherFailure;
    std::thread other([&] {
        try {
            db::Database own(settings);
            if (!own.open()) {
                otherFailure = u"the other session could not connect"_s;
                otherGaveUp = true;
                return;
            }
            db::TransactionGuard tx(own);
            // The server looks for the deadlock in this test's session first,
            // which then is the one it ends.
            db::Query q(own);
            q.setSql(u"set local deadlock_timeout = '10s'"_s);
            q.exec();
            updateCard(own, u"9001"_s, u"other"_s);
            otherHolds = true;
            // Takes the second row only once this test's session waits for
            // the first: the two wait for each other, this test's session first.
            const QDeadlineTimer limit(WaitLimitMs);
            while (!waits(own, ownPid)) {
                if (limit.hasExpired()) {
                    otherFailure = u"this test's session never waited for the other"_s;
                    otherGaveUp = true;
                    return;
                }
                QThread::msleep(10);
            }
            updateCard(own, u"8001"_s, u"other"_s);
            tx.commit();
        } catch (const db::DbError &e) {
            otherFailure = e.databaseText();
            otherGaveUp = true;
        }
    });
    int attempts = 0;
    const QDeadlineTimer limit(WaitLimitMs);
    const auto end = db::runTransaction(db(), u"mine"_s, [&](const QString &phone) -> db::Attempt<int> {
        ++attempts;
        updateCard(db(), u"8001"_s, phone);
        while (attempts == 1 && !otherHolds && !otherGaveUp && !limit.hasExpired())
            QThread::msleep(10);
        updateCard(db(), u"9001"_s, phone);
        return {attempts, true};
    });
    other.join();
    QVERIFY2(otherFailure.isEmpty(), qPrintable(otherFailure));
    QCOMPARE(end.ending, db::Ending::Committed);
    // Run again at least once. The retry may take the first row again before
    // the other session, woken by the rollback, has taken it: the two then
    // meet once more, and the retry after that goes through.
    QVERIFY2(attempts >= 2 && attempts <= 1 + db::DeadlockRetries, qPrintable(QString::number(attempts)));
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where tell = 'mine'"_s), 2);
    breaks.removeDuplicates();
    QCOMPARE(breaks, QStringList{u"fkb \"8001\" (7 member cards) taken after fkb \"9001\""_s});
}

// A desk stopped while it holds a card's row (or, on SQLite, the file): a
// recharge of that card at another desk gives up after the lock timeout with
// the busy message, the same on both back ends.
void TestLockOrder::frozenDeskAnsweredAsBusy()
{
    db::ConnectionSettings settings = testsupport::testDatabase().settings();
    db::Database frozen(settings);
    QVERIFY(frozen.open());
    db::TransactionGuard holding(frozen);
    updateCard(frozen, u"8001"_s, u"frozen"_s);

    settings.lockTimeoutMs = 300;
    settings.sqliteBusyTimeoutMs = 300;
    db::Database waiting(settings);
    QVERIFY(waiting.open());
    if (waiting.backend() == db::Backend::Postgres) {
        // Without a lock timeout the recharge would wait as long as the other
        // desk is stopped: the test ends it after a while instead.
        db::Query q(waiting);
        q.setSql(u"set statement_timeout = 15000"_s);
        q.exec();
    }
    cards::CardRecharge recharge(waiting);
    const QList<cards::RechargeCard> found = recharge.lookup(u"8001"_s);
    QCOMPARE(found.size(), 1);
    cards::CardDesk desk;
    desk.userId = u"009"_s;
    desk.operatorName = u"收银甲"_s;
    desk.businessDate = settledbills::Settled.date();
    desk.now = settledbills::Settled;
    QString shown;
    QElapsedTimer waited;
    waited.start();
    try {
        const auto result = recharge.recharge({found.first(), u"50"_s, u"50"_s}, desk);
        shown = cards::CardRecharge::messageFor(result.outcome);
    } catch (const db::DbError &e) {
        shown = e.message();
    }
    QCOMPARE(shown, db::Database::busyMessage());
    QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
    holding.commit();
    QCOMPARE(count(u"select count(*) as expr1001 from czpzb"_s), 0);
}

QTEST_GUILESS_MAIN(TestLockOrder)
#include "tst_lockorder.moc"
