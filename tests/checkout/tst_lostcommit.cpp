// A commit whose answer the connection lost: each write that is not
// idempotent looks for its own record after reconnecting and tells the user
// what really happened, so that the user's retry never makes a double.

#include "cards/cardissue.h"
#include "cards/cardloss.h"
#include "cards/cardpoints.h"
#include "cards/cardrecharge.h"
#include "cards/cardrefund.h"
#include "cards/cardreissue.h"
#include "checkout/cashierdesk.h"
#include "checkout/checkoutlock.h"
#include "checkout/creditsettlement.h"
#include "checkout/posting.h"
#include "checkout/reopening.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "core/dbhouse.h"
#include "stock_reports/stocksheets.h"
#include "stock_reports/stocktaking.h"
#include "tables/orderlines.h"
#include "tests/checkout/settledbills.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"

#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <atomic>
#include <semaphore>
#include <thread>

using namespace Qt::StringLiterals;
using settledbills::Settled;

namespace {

// What the user was told.
struct Told {
    // True only when the operation's outcome was its success value; a caught database error always
    // gives false, with the error's own message.
    bool saved = false;
    QString message;
};

// PostgreSQL: every commit that wrote a row waits, in a deferred trigger, for
// an advisory lock that the test holds, as a commit held up by a slow disk or
// a trigger of its own.
constexpr int HeldCommitLock = 7301;

// Makes every commit that wrote a row wait at the server. The trigger is deferred, so it fires at
// COMMIT and not at the write. It then blocks on the transaction-scoped advisory lock for
// HeldCommitLock while another session holds the same key at session level. Only tables in the
// current schema at the time of the call get the trigger.
void holdEveryCommit(db::Database &database)
{
    db::Query q(database);
    // The key is placed into the function's text. The returned null is ignored, as for any
    // after-row trigger.
    q.setSql(u"create or replace function held_commit() returns trigger language plpgsql as $$"
             u" begin perform pg_advisory_xact_lock(%1); return null; end $$"_s.arg(HeldCommitLock));
    q.exec();
    q.setSql(u"do $$ declare t text; begin"
             u" for t in select tablename from pg_tables where schemaname = current_schema() loop"
             u" execute format('create constraint trigger held_commit after insert or update or delete on %I"
             u" deferrable initially deferred for each row execute function held_commit()', t);"
             u" end loop; end $$"_s);
    q.exec();
}

// The socket of this process whose local port is the connection's at the
// server (its client_port): the connection's own, whatever else is open.
int socketOf(db::Database &database)
{
    // Finds the file descriptor to shut down in commitStillUnderWay. The server reports the
    // client's port, and this process's socket bound to that local port is the connection itself.
    db::Query q(database);
    q.setSql(u"select client_port from pg_stat_activity where pid = pg_backend_pid()"_s);
    q.open();
    const int port = int(q.integer(u"client_port"_s));
    // Descriptors 0 to 2 are skipped. getsockname fails on closed descriptors and on those that
    // are not sockets, so the loop passes over them.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            continue;
        int local = 0;
        // Only IPv4 and IPv6 carry a port. For any other family, local stays 0. ntohs turns the
        // port into host order, to compare it with client_port.
        if (address.ss_family == AF_INET)
            local = ntohs(reinterpret_cast<sockaddr_in *>(&address)->sin_port);
        else if (address.ss_family == AF_INET6)
            local = ntohs(reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port);
        if (local == port)
            return fd;
    }
    // No socket had the port. The caller checks for this before cutting anything.
    return -1;
}

} // namespace

// Each data row names an operation by a string. prepare builds what the operation needs, perform
// runs it as the window would, and records counts the rows it leaves. The three therefore need the
// same set of names, given by operations().
class TestLostCommit : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void answerLostAfterCommit_data();
    void answerLostAfterCommit();
    void lineDeletedToldTruly_data();
    void lineDeletedToldTruly();
    void anotherDeskMeanwhile_data();
    void anotherDeskMeanwhile();
    void commitStillUnderWay_data();
    void commitStillUnderWay();

private:
    void prepare(const QString &operation);
    Told perform(db::Database &database, const QString &operation);
    // The main connection. The other overload lets anotherDeskMeanwhile run the very same
    // operation on a second connection.
    Told perform(const QString &operation) { return perform(db(), operation); }
    static QStringList operations();
    qint64 records(const QString &operation);
    cards::CardDesk cardDesk() const;
    checkout::CreditInput arrearsPayment() const;

    std::unique_ptr<testsupport::TestContext> m_ctx;
    checkout::CheckoutInput m_checkout;
    QString m_billNo;  // the settled bill of the bill operations
    // Set by prepare to the highest iid of the rows it just wrote, for points reversal and
    // order-line return.
    qint64 m_row = 0;  // the exchange to reverse, the line to return
    // Only the cashier-desk operation creates it. cleanup drops it before the context.
    std::unique_ptr<checkout::CheckoutLock> m_lock;  // the cashier's desk's
};

void TestLostCommit::init()
{
    m_ctx = std::make_unique<testsupport::TestContext>();
    m_ctx->clock().set(settledbills::Opened);
    // Every data row starts from the same restaurant, at the opening time.
    settledbills::setUpRestaurant(db());
}

void TestLostCommit::cleanup()
{
    // A lost commit that was armed but not used must not reach the next test.
    db().clearInjectedFailures();
    m_lock.reset();
    m_ctx.reset();
}

// Fixed operator, user, branch and time. So the same card operation run by two desks matches in
// operator and second, which is the look-alike anotherDeskMeanwhile needs.
cards::CardDesk TestLostCommit::cardDesk() const
{
    cards::CardDesk desk;
    desk.operatorName = u"收银甲"_s;
    desk.userId = u"009"_s;
    desk.businessDate = Settled.date();
    desk.branchCode = u"01"_s;
    desk.now = Settled;
    return desk;
}

// What must stand before the operation.
void TestLostCommit::prepare(const QString &operation)
{
    // Operations without a branch here (recharge, points exchange, order line, stock-sheet line,
    // card issue, card refund, card modification) need nothing beyond init. A failed check in any
    // branch returns from prepare only, and the failure is still recorded for the test.
    if (operation == u"stock sheet") {
        stock::StockSheet sheet(db(), stock::SheetKind::In, u"desk1"_s);
        QCOMPARE(sheet.addLine({u"红烧肉"_s, u"5"_s, u"10"_s, u"库管"_s, Settled.date(), u"RK1"_s}),
                 stock::SheetOutcome::Ok);
    } else if (operation == u"arrears settlement" || operation == u"reopening") {
        QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"A01"_s, u"红烧肉"_s, u"2"_s}}));
        // The reopening needs a bill settled in full. The arrears settlement needs one left on
        // credit, so that there is something to pay.
        const auto method = operation == u"reopening" ? checkout::PaymentMethod::Cash : checkout::PaymentMethod::Credit;
        const auto posted = settledbills::settle(db(), m_ctx->clock(), {u"A01"_s}, settledbills::input(method));
        QCOMPARE(posted.outcome, checkout::PostingOutcome::Posted);
        m_billNo = posted.bill.billNo;
    } else if (operation == u"points reversal") {
        const auto r = cards::CardPoints(db()).exchange({u"8001"_s, u"10"_s, u"5"_s, u"毛巾"_s, {}}, u"收银甲"_s,
                                                        Settled);
        QCOMPARE(r.outcome, cards::ExchangeOutcome::Exchanged);
        m_row = count(u"select max(iid) as expr1001 from jfdhmxb"_s);
    } else if (operation == u"card reissue") {
        // The card is reported lost first, so that the reissue to 8009 in perform has a lost card
        // to replace.
        QCOMPARE(cards::CardLoss(db()).apply(cards::LossAction::Report, u"8001"_s), cards::LossOutcome::Done);
    } else if (operation == u"stocktaking") {
        // The count is built here, so that perform only has to complete it.
        stock::Stocktaking(db()).build(u"所有类别"_s, u"库管"_s, Settled.date());
    } else if (operation == u"cashier desk") {
        QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"A01"_s, u"红烧肉"_s, u"2"_s}}));
        m_lock = std::make_unique<checkout::CheckoutLock>(db(), u"收银台1"_s, u"收银甲"_s);
        // The desk lock is taken at workstation 1, and the candidate list is rebuilt before
        // perform adds A01.
        QCOMPARE(checkout::CashierDesk(db(), *m_lock, {u"收银甲"_s, u"45"_s, u"30"_s}).rebuildCandidates(Settled),
                 checkout::DeskOutcome::Done);
    } else if (operation == u"order-line return") {
        QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"A01"_s, u"红烧肉"_s, u"2"_s}}));
        m_row = count(u"select max(iid) as expr1001 from ftxhmxlsb where fjh = 'A01'"_s);
    } else if (operation == u"set meal") {
        // The set meal 午餐, holding one 米饭, which applySetMeal then puts on A01.
        exec(u"insert into tcszb(tcmc,xmmc,sl,yfhdj) values('午餐','米饭',1,20000)"_s);
    } else if (operation == u"checkout") {
        QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"A01"_s, u"红烧肉"_s, u"2"_s}}));
        m_checkout = settledbills::input(checkout::PaymentMethod::StoredValueCard);
        // Gathering here leaves only the posting for perform. An empty string means the gathering
        // found nothing to refuse.
        QCOMPARE(settledbills::gather(db(), m_ctx->clock(), {u"A01"_s}, m_checkout), QString());
    }
}

// The operation as the window runs it; a database error that reaches the
// window's guard is what the guard shows.
Told TestLostCommit::perform(db::Database &database, const QString &operation)
{
    try {
        if (operation == u"recharge") {
            cards::CardRecharge recharge(database);
            const auto found = recharge.lookup(u"8001"_s);
            // value(0) yields a default card if the lookup found none, instead of indexing past an
            // empty list.
            const auto r = recharge.recharge({found.value(0), u"50"_s, u"50"_s}, cardDesk());
            return {r.outcome == cards::RechargeOutcome::Recharged, cards::CardRecharge::messageFor(r.outcome)};
        }
        if (operation == u"points exchange") {
            const auto r = cards::CardPoints(database).exchange({u"8001"_s, u"10"_s, u"5"_s, u"毛巾"_s, {}}, u"收银甲"_s,
                                                            Settled);
            return {r.outcome == cards::ExchangeOutcome::Exchanged, cards::CardPoints::messageFor(r.outcome)};
        }
        if (operation == u"order line") {
            tables::OrderLines lines(database, u"王五"_s);
            const auto o = lines.add(u"A01"_s, u"A01 大厅"_s, testsupport::itemIid(database, u"红烧肉"_s), u"2"_s);
            return {o == tables::OrderOutcome::Done, lines.messageOf(o)};
        }
        if (operation == u"stock-sheet line") {
            const auto o = stock::StockSheet(database, stock::SheetKind::In, u"desk1"_s)
                               .addLine({u"红烧肉"_s, u"5"_s, u"10"_s, u"库管"_s, Settled.date(), u"RK1"_s});
            return {o == stock::SheetOutcome::Ok, stock::StockSheet::messageFor(o, stock::SheetKind::In)};
        }
        if (operation == u"stock sheet") {
            const auto o = stock::StockSheet(database, stock::SheetKind::In, u"desk1"_s).post(Settled.date(), u"009"_s);
            return {o == stock::SheetOutcome::Ok, stock::StockSheet::messageFor(o, stock::SheetKind::In)};
        }
        if (operation == u"card issue") {
            cards::CardFields f;
            f.cardType = u"金卡"_s;
            f.cardNo = u"8101"_s;
            f.holder = u"钱七"_s;
            f.cash = u"100"_s;
            f.issuedAt = u"2026-03-15 20:15:00"_s;
            const auto r = cards::CardIssue(database).issue(f, u"135"_s, cardDesk());
            return {r.outcome == cards::IssueOutcome::Issued, cards::CardIssue::messageFor(r.outcome)};
        }
        if (operation == u"card refund") {
            const auto r = cards::CardRefund(database).refund(u"8001"_s, u"246"_s, u"收银甲"_s, Settled);
            return {r.outcome == cards::RefundOutcome::Refunded, cards::CardRefund::messageFor(r.outcome)};
        }
        if (operation == u"points reversal") {
            const auto o = cards::CardPoints(database).reverse(m_row);
            return {o == cards::ReversalOutcome::Reversed, cards::CardPoints::messageFor(o)};
        }
        if (operation == u"card reissue") {
            const auto o = cards::CardReissue(database).reissue(u"8001"_s, u"8009"_s, u"135"_s, cardDesk());
            return {o == cards::ReissueOutcome::Reissued, cards::CardReissue::messageFor(o)};
        }
        if (operation == u"card modification") {
            cards::CardFields f;
            f.cardType = u"金卡"_s;
            f.cardNo = u"8001"_s;
            f.holder = u"钱八"_s;
            const auto o = cards::CardIssue(database).modify(f, u"246"_s, u"357"_s, cardDesk());
            return {o == cards::ModifyOutcome::Modified, cards::CardIssue::messageFor(o)};
        }
        if (operation == u"stocktaking") {
            const auto o = stock::Stocktaking(database).complete();
            return {o == stock::TakingOutcome::Ok, stock::Stocktaking::messageFor(o)};
        }
        if (operation == u"cashier desk") {
            // Another connection is another workstation, which takes the desk over.
            std::optional<checkout::CheckoutLock> other;
            // A second connection stands for a second workstation. It takes the desk over from
            // whoever holds it, as that desk would, before adding the candidate.
            if (&database != &db()) {
                other.emplace(database, u"收银台2"_s, u"收银乙"_s);
                other->takeOver(other->holder(), Settled);
            }
            // The main connection reuses the lock that prepare took.
            checkout::CheckoutLock &lock = other ? *other : *m_lock;
            const auto o = checkout::CashierDesk(database, lock, {u"收银甲"_s, u"45"_s, u"30"_s}).addCandidate(u"A01"_s, Settled);
            return {o == checkout::DeskOutcome::Done, checkout::CashierDesk::messageFor(o)};
        }
        if (operation == u"order-line return") {
            tables::OrderLines lines(database, u"王五"_s);
            const auto o = lines.returnLine(u"A01"_s, m_row, u"1"_s, u"太咸"_s);
            return {o == tables::OrderOutcome::Done, lines.messageOf(o)};
        }
        if (operation == u"set meal") {
            tables::OrderLines lines(database, u"王五"_s);
            const auto o = lines.applySetMeal(u"A01"_s, u"午餐"_s, false);
            return {o == tables::OrderOutcome::Done, lines.messageOf(o)};
        }
        if (operation == u"arrears settlement") {
            const auto r = checkout::ArrearsSettlement(database, settledbills::postingDesk()).settle(arrearsPayment());
            return {r.outcome == checkout::CreditOutcome::Settled, checkout::ArrearsSettlement::messageFor(r)};
        }
        if (operation == u"reopening") {
            const auto r = checkout::BillReopening(database, {Settled.addSecs(3600), true}).reopen(m_billNo);
            return {r.outcome == checkout::ReopenOutcome::Reopened, checkout::BillReopening::messageFor(r)};
        }
        if (operation == u"checkout") {
            const auto r = checkout::CheckoutPosting(database, settledbills::postingDesk(), nullptr).post(m_checkout);
            return {r.outcome == checkout::PostingOutcome::Posted,
                    checkout::CheckoutPosting::messageFor(r, m_checkout.method)};
        }
    } catch (const db::DbError &e) {
        return {false, e.message()};
    }
    // A name that no branch knows is reported as not saved.
    return {false, u"no such operation"_s};
}

// The operation's own records.
qint64 TestLostCommit::records(const QString &operation)
{
    // Each query counts only the rows that one run of the operation leaves. The stock sheet counts
    // distinct sheet numbers, so a posted sheet counts once however many lines it had. The arrears
    // settlement matches the payer, the method and the time, so a payment by another operator, or
    // a minute later, does not count.
    static const QHash<QString, QString> counts{
        {u"recharge"_s, u"select count(*) as expr1001 from czpzb where khkh = '8001'"_s},
        {u"points exchange"_s, u"select count(*) as expr1001 from jfdhmxb"_s},
        {u"order line"_s, u"select count(*) as expr1001 from ftxhmxlsb where fjh = 'A01'"_s},
        {u"stock-sheet line"_s, u"select count(*) as expr1001 from cprkb"_s},
        {u"stock sheet"_s, u"select count(distinct djh) as expr1001 from cprkbbak"_s},
        {u"card issue"_s, u"select count(*) as expr1001 from fkb where khkh = '8101'"_s},
        {u"checkout"_s, u"select count(*) as expr1001 from ftxhhzb"_s},
        {u"arrears settlement"_s, u"select count(*) as expr1001 from ftxhhzb where sfybz = '是' and jzr = '收银甲'"
                                  u" and jzfs = '现金结帐' and jzsj = '2026-03-15 20:15:00'"_s},
        {u"reopening"_s, u"select count(*) as expr1001 from ftb where fjh = 'A01' and fjzt = '占用'"_s},
        {u"card refund"_s, u"select count(*) as expr1001 from tkb where khkh = '8001'"_s},
        {u"points reversal"_s, u"select count(*) as expr1001 from jfdhmxb where bz = '冲正'"_s},
        {u"card reissue"_s, u"select count(*) as expr1001 from gzkgs where xbh = '8009'"_s},
        {u"card modification"_s, u"select count(*) as expr1001 from fkb where khkh = '8001' and khmc = '钱八'"_s},
        {u"stocktaking"_s, u"select count(*) as expr1001 from cppdbbak where xmmc = '红烧肉'"_s},
        {u"cashier desk"_s, u"select count(*) as expr1001 from zbjzfjb where fjh = 'A01'"_s},
        {u"order-line return"_s, u"select count(*) as expr1001 from ftxhmxlsb where fjh = 'A01' and sl < 0"_s},
        {u"set meal"_s, u"select count(*) as expr1001 from ftxhmxlsb where fjh = 'A01' and xmmc = '米饭'"_s},
    };
    return count(counts.value(operation));
}

QStringList TestLostCommit::operations()
{
    return {u"recharge"_s, u"points exchange"_s, u"order line"_s, u"stock-sheet line"_s,
            u"stock sheet"_s, u"card issue"_s, u"checkout"_s, u"arrears settlement"_s,
            u"reopening"_s, u"card refund"_s, u"points reversal"_s, u"card reissue"_s,
            u"card modification"_s, u"stocktaking"_s, u"cashier desk"_s,
            u"order-line return"_s, u"set meal"_s};
}

// Two rows per operation: 17 operations give 34 rows.
void TestLostCommit::answerLostAfterCommit_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("serverCommits");
    for (const QString &operation : operations()) {
        QTest::addRow("%s, committed", qPrintable(operation)) << operation << true;
        QTest::addRow("%s, not committed", qPrintable(operation)) << operation << false;
    }
}

// The connection is lost at the commit, with the transaction committed or
// not: the user is told which, and trying again what was not saved (as the
// user does) leaves the operation's record there once.
void TestLostCommit::answerLostAfterCommit()
{
    QFETCH(QString, operation);
    QFETCH(bool, serverCommits);
    prepare(operation);
    const qint64 before = records(operation);
    // The flag says whether the server commits before the answer is lost, or never receives the
    // commit.
    db().loseConnectionAtNextCommit(serverCommits);
    const Told first = perform(operation);
    // The retry follows what the user was told, not what happened. So a wrong "saved" leaves the
    // count at before, and a wrong "not saved" makes it before + 2.
    if (!first.saved)
        perform(operation);
    QCOMPARE(records(operation), before + 1);
    QCOMPARE(first.saved, serverCommits);
    if (!serverCommits)
        QCOMPARE(first.message, db::Database::connectionLostMessage());
    // The look-up for the outcome has reconnected, so the connection no longer counts as lost.
    QVERIFY(!db().connectionLost());
}

void TestLostCommit::lineDeletedToldTruly_data()
{
    QTest::addColumn<bool>("serverCommits");
    QTest::newRow("committed") << true;
    QTest::newRow("not committed") << false;
}

// A change that writes no record of its own (deleting a line) is told as
// truly as any other: the database is asked about its transaction.
void TestLostCommit::lineDeletedToldTruly()
{
    QFETCH(bool, serverCommits);
    QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"A01"_s, u"红烧肉"_s, u"2"_s}}));
    const qint64 line = count(u"select max(iid) as expr1001 from ftxhmxlsb where fjh = 'A01'"_s);
    tables::OrderLines lines(db(), u"王五"_s);
    db().loseConnectionAtNextCommit(serverCommits);
    // There is no retry here. The count of lines is the only witness: committed leaves none of the
    // one line, not committed leaves it.
    const tables::OrderOutcome outcome = lines.deleteLine(u"A01"_s, line);
    QCOMPARE(outcome, serverCommits ? tables::OrderOutcome::Done : tables::OrderOutcome::Failed);
    if (!serverCommits)
        QCOMPARE(lines.messageOf(outcome), db::Database::connectionLostMessage());
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxlsb where fjh = 'A01'"_s), serverCommits ? 0 : 1);
}

// Both perform and the other desk in anotherDeskMeanwhile pay the same bill this way: cash, with
// no discount.
checkout::CreditInput TestLostCommit::arrearsPayment() const
{
    checkout::CreditInput in;
    in.method = checkout::PaymentMethod::Cash;
    in.billNo = m_billNo;
    in.discountText = u"0"_s;
    return in;
}

// Four named look-alikes plus one "the same" row per operation, 21 rows in all.
void TestLostCommit::anotherDeskMeanwhile_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("recharge, the freed voucher number drawn for another card") << u"recharge"_s << u"recharge"_s;
    QTest::newRow("arrears paid by another operator") << u"arrears settlement"_s << u"another operator"_s;
    QTest::newRow("arrears paid by the same operator later") << u"arrears settlement"_s << u"a minute later"_s;
    QTest::newRow("bill reopened and settled again") << u"reopening"_s << u"reopen and settle"_s;
    for (const QString &operation : operations())
        QTest::addRow("%s, done again by another desk", qPrintable(operation)) << operation << u"the same"_s;
}

// The commit never reached the server, and before its outcome is looked up
// another desk writes a look-alike (the same voucher number drawn again, the
// same bill paid or reopened, the same operation on the same rows by the
// same operator in the same second): the user is told that nothing was saved.
void TestLostCommit::anotherDeskMeanwhile()
{
    QFETCH(QString, operation);
    QFETCH(QString, meanwhile);
    prepare(operation);
    // A second card lets the other desk recharge and draw the voucher number that the lost commit
    // left unused, without touching card 8001's count.
    if (operation == u"recharge")
        settledbills::addCard(db(), u"8002"_s, u"金卡"_s, true, u"100"_s);
    const qint64 before = records(operation);
    QString otherDesk;  // what went wrong at the other desk
    // False: the commit never reaches the server, so nothing of this desk's operation exists.
    db().loseConnectionAtNextCommit(false);
    // The callback runs on its own connection just before the outcome is looked up, so its writes
    // are committed when the look-up runs. Any failure there is kept in otherDesk and checked
    // after the main operation returns.
    db::beforeNextLookup([&] {
        db::Database other(testsupport::testDatabase().settings());
        if (!other.open(&otherDesk))
            return;
        bool done = false;
        if (meanwhile == u"the same") {
            // The same operation on the same rows, with the same fixed operator and time, as
            // cardDesk and postingDesk give.
            done = perform(other, operation).saved;
        } else if (meanwhile == u"recharge") {
            cards::CardRecharge recharge(other);
            const auto r = recharge.recharge({recharge.lookup(u"8002"_s).value(0), u"30"_s, u"30"_s}, cardDesk());
            done = r.outcome == cards::RechargeOutcome::Recharged;
        } else if (meanwhile == u"reopen and settle") {
            // The bill is reopened ten minutes after settling and then settled again in cash, by
            // the other desk.
            done = checkout::BillReopening(other, {Settled.addSecs(600), true}).reopen(m_billNo).outcome
                       == checkout::ReopenOutcome::Reopened
                   && settledbills::settle(other, m_ctx->clock(), {u"A01"_s},
                                           settledbills::input(checkout::PaymentMethod::Cash))
                              .outcome
                          == checkout::PostingOutcome::Posted;
        } else {
            checkout::PostingDesk desk = settledbills::postingDesk();
            if (meanwhile == u"another operator")
                desk.operatorName = u"收银乙"_s;
            else
                desk.now = desk.now.addSecs(60);
            done = checkout::ArrearsSettlement(other, desk).settle(arrearsPayment()).outcome
                   == checkout::CreditOutcome::Settled;
        }
        if (!done)
            otherDesk = u"the other desk's %1 did not go through"_s.arg(meanwhile);
    });
    const Told told = perform(operation);
    QVERIFY2(otherDesk.isEmpty(), qPrintable(otherDesk));
    QCOMPARE(told.saved, false);
    QCOMPARE(told.message, db::Database::connectionLostMessage());
    // Only the other desk's run of the same operation leaves a row that the operation's own count
    // sees. For the other look-alikes the count must stay at before.
    QCOMPARE(records(operation), before + (meanwhile == u"the same" ? 1 : 0));
    QVERIFY(!db().connectionLost());
}

// Two timings per operation, 34 rows.
void TestLostCommit::commitStillUnderWay_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("lingers");
    for (const QString &operation : operations()) {
        QTest::addRow("%s, goes through a moment later", qPrintable(operation)) << operation << false;
        QTest::addRow("%s, still waiting when the look-up ends", qPrintable(operation)) << operation << true;
    }
}

// PostgreSQL: the connection is cut while the server is still committing
// (the commit waits in a deferred trigger). The commit goes through a moment
// later, after the program has begun to look up the outcome, or it would wait
// longer than the look-up may. Whatever the user is told is true, and trying
// again what was not saved leaves the operation's record there once.
void TestLostCommit::commitStillUnderWay()
{
    QFETCH(QString, operation);
    QFETCH(bool, lingers);
    if (db().backend() != db::Backend::Postgres)
        QSKIP("a commit under way at a server");
    prepare(operation);
    const qint64 before = records(operation);
    // Installed after prepare and records, so only the operation's own commit meets the trigger.
    holdEveryCommit(db());
    // The main connection's server process, watched from the control session until it waits for a
    // lock.
    const qint64 pid = count(u"select pg_backend_pid() as expr1001"_s);
    const int socket = socketOf(db());
    QVERIFY(socket >= 0);

    // held lets the operation start only once the control session holds the lock, or has given up.
    // Without it the commit could pass before the lock is taken. told lets a lingering commit go
    // on only after perform has returned.
    std::binary_semaphore held(0);
    std::binary_semaphore told(0);
    std::atomic<bool> cut = false;
    QString trouble;
    std::thread server([&] {
        db::Database control(testsupport::testDatabase().settings());
        if (!control.open(&trouble)) {
            // Released on failure too, or the main thread would wait for ever. The connection
            // error stays in trouble.
            held.release();
            return;
        }
        db::Query q(control);
        // A session-level lock, held across statements until the explicit unlock below.
        q.setSql(u"select pg_advisory_lock(%1)"_s.arg(HeldCommitLock));
        q.open();
        held.release();
        // The commit waits for the lock: the connection is cut under it.
        QDeadlineTimer limit(10000);
        // Polls until the main session waits on a lock, which means its commit is inside the
        // deferred trigger, or until 10 seconds pass.
        for (;;) {
            q.setSql(u"select count(*) as expr1001 from pg_stat_activity where pid = :pid and wait_event_type = 'Lock'"_s);
            q.setParam(u"pid"_s, pid);
            q.open();
            if (q.integer(u"expr1001"_s) > 0 || limit.hasExpired())
                break;
            QThread::msleep(10);
        }
        // The socket is shut in this process while the server still holds the commit, so the
        // client sees the connection lost at COMMIT.
        cut = ::shutdown(socket, SHUT_RDWR) == 0;
        // The commit goes on once the program has looked a first time, or
        // only once the user has been told.
        if (lingers)
            told.acquire();
        else
            QThread::msleep(300);
        // Frees the held commit. The records are counted only after the join, so a commit that
        // finishes now still shows in the check below.
        q.setSql(u"select pg_advisory_unlock(%1)"_s.arg(HeldCommitLock));
        q.open();
    });
    held.acquire();
    const Told first = perform(operation);
    // Without lingering, the thread never takes told, and releasing it once has no effect.
    told.release();
    server.join();
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    QVERIFY(cut);
    // Whatever the commit did after the unlock, the count must agree with what the user was told.
    QCOMPARE(records(operation), before + (first.saved ? 1 : 0));
    if (!first.saved) {
        QCOMPARE(first.message, db::Database::connectionLostMessage());
        // What the user was told was not saved must go through when tried again, and the count
        // ends one above before.
        QVERIFY(perform(operation).saved);
    }
    QCOMPARE(records(operation), before + 1);
}

// Runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestLostCommit)
#include "tst_lostcommit.moc"
