// Every operation that runs in db::runTransaction, answered with a deadlock
// at its first commit and so run a second time: it writes exactly what it
// writes when it runs once (every amount, voucher, stock and points row), and
// tells the user it succeeded.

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
#include "core/schema/schema.h"
#include "stock_reports/stocksheets.h"
#include "stock_reports/stocktaking.h"
#include "tables/orderlines.h"
#include "tables/tableopening.h"
#include "tablet/tabletorders.h"
#include "tablet/tableupload.h"
#include "tests/checkout/settledbills.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "tests/tables/tablerows.h"
#include "tests/tablet/tabletfixture.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using checkout::PaymentMethod;
using settledbills::Settled;

namespace {

// What differs between two runs by design: the identity columns
// (PostgreSQL does not give back the ids a rolled-back attempt drew), the
// cards' salted password hashes, the identity each tablet file draws, the
// token of each opening of the cashier's desk and the mark of each
// transaction, with its time.
QStringList differingColumns(const QList<db::Table> &tables)
{
    // Salted password hashes and identities differ between two fresh databases.
    QStringList columns{u"fkb.mm"_s, u"gzkgs.xmm"_s, u"userk.pd"_s, u"ftxhmxlsb.pbbs"_s, u"pbbsb.pbbs"_s,
                        u"pbscb.pbbs"_s, u"ftjzmxlsb.pbbs"_s, u"ftxhmxb.pbbs"_s, u"ftqdbj.pbbs"_s,
                        u"syglsdb.sdbs"_s, u"swbjb.bj"_s, u"swbjb.xrsj"_s};
    // Every identity column of the given tables joins the fixed list, because ids drawn by a
    // rolled-back attempt are not given back and would make the two runs differ.
    for (const db::Table &table : tables) {
        for (const db::Column &column : table.columns) {
            if (column.type == db::ColumnType::Identity)
                columns << table.name + u'.' + column.name;
        }
    }
    // The names come back as "table.column", the same form as the fixed list, and everyRow passes
    // them to wholeDatabase.
    return columns;
}

// Every card operation runs at this desk. Its business date and its clock both come from Settled,
// so the single run and the retried run stamp the same time.
cards::CardDesk cardDesk()
{
    cards::CardDesk desk;
    desk.operatorName = u"收银甲"_s;
    desk.userId = u"009"_s;
    desk.businessDate = Settled.date();
    desk.branchCode = u"01"_s;
    desk.now = Settled;
    return desk;
}

} // namespace

class TestForcedRetry : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // Injected failures are cleared first, so a deadlock injected but never consumed in a failed
    // row cannot hit the next row's commits.
    void cleanup();

    void deadlockAtFirstCommit_data();
    void deadlockAtFirstCommit();

private:
    // A fresh database with what must stand before the operation.
    void prepare(const QString &operation);
    // The operation as its window runs it: whether the user is told it was saved.
    bool perform(const QString &operation);
    // Every row of the server's tables, and of the tablet's file where there is one.
    QStringList everyRow();

    // This stays null for the tablet upload, because prepare returns before creating it there.
    std::unique_ptr<testsupport::TestContext> m_ctx;
    // The fixture is only made for the tablet upload, and everyRow reads the tablet's local file
    // only while it is set.
    std::unique_ptr<tabletfixture::Fixture> m_tablet;
    std::unique_ptr<checkout::CheckoutLock> m_lock;  // the cashier's desk's
    // prepare fills this by gathering A01 for the card checkout, and perform posts it.
    checkout::CheckoutInput m_checkout;
    // prepare posts this bill, and perform then settles it or reopens it.
    QString m_bill;
    qint64 m_row = 0;  // the exchange to reverse
};

void TestForcedRetry::cleanup()
{
    db().clearInjectedFailures();
    // Objects are released in reverse order of creation: the lock was made on the context's
    // database after it.
    m_lock.reset();
    m_tablet.reset();
    m_ctx.reset();
}

void TestForcedRetry::prepare(const QString &operation)
{
    // prepare runs twice per row, so everything from the first run is dropped before building
    // again, and the second run starts from a fresh database.
    m_lock.reset();
    m_tablet.reset();
    m_ctx.reset();
    // The tablet upload needs no TestContext: the fixture downloads to the tablet, then opens A01
    // and orders two dishes there, and perform uploads them.
    if (operation == u"tablet upload") {
        m_tablet = std::make_unique<tabletfixture::Fixture>();
        m_tablet->download();
        tablet::TabletOrders orders(m_tablet->local());
        QCOMPARE(orders.openTable(u"A01"_s, u"2"_s, u"王五"_s), tablet::TabletOutcome::Done);
        QCOMPARE(orders.order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s), tablet::TabletOutcome::Done);
        QCOMPARE(orders.order(u"A01"_s, u"A01 大厅"_s, u"汉水汤"_s, u"2"_s, u"kqm"_s), tablet::TabletOutcome::Done);
        return;
    }
    m_ctx = std::make_unique<testsupport::TestContext>();
    // The clock is set to Opened before any ordering, so the order rows of both runs carry the
    // same time.
    m_ctx->clock().set(settledbills::Opened);
    settledbills::setUpRestaurant(db());
    testsupport::SettableClock &clock = m_ctx->clock();
    // Operations with no branch below (recharge, points exchange, card issue, refund,
    // modification, order line, stock-sheet line) start from setUpRestaurant alone.
    if (operation == u"checkout by stored-value card") {
        QVERIFY(settledbills::order(db(), clock, {{u"A01"_s, u"红烧肉"_s, u"2"_s}, {u"A01"_s, u"茶位"_s, u"2"_s}}));
        m_checkout = settledbills::input(PaymentMethod::StoredValueCard);
        // gather must return an empty string, meaning it refused nothing.
        QCOMPARE(settledbills::gather(db(), clock, {u"A01"_s}, m_checkout), QString());
    } else if (operation == u"arrears settled by stored-value card"
               || operation == u"reopening of a stored-value card bill") {
        // One branch serves both: arrears posts the bill on credit for perform to pay by card, and
        // reopening posts it by card for perform to reopen.
        const bool arrears = operation.startsWith(u"arrears"_s);
        QVERIFY(settledbills::order(db(), clock, {{u"A01"_s, u"红烧肉"_s, u"2"_s}, {u"A01"_s, u"啤酒"_s, u"3"_s},
                                                  {u"B02"_s, u"茶位"_s, u"3"_s}}));
        const auto posted = settledbills::settle(db(), clock, {u"A01"_s, u"B02"_s},
                                                 settledbills::input(arrears ? PaymentMethod::Credit
                                                                             : PaymentMethod::StoredValueCard));
        QCOMPARE(posted.outcome, checkout::PostingOutcome::Posted);
        m_bill = posted.bill.billNo;
        // The clock moves one hour past Settled, the same time perform gives the reopening desk.
        clock.set(Settled.addSecs(3600));
    } else if (operation == u"order line return" || operation == u"cashier desk") {
        QVERIFY(settledbills::order(db(), clock, {{u"A01"_s, u"红烧肉"_s, u"2"_s}}));
        if (operation == u"cashier desk") {
            // The lock is kept in m_lock because perform's CashierDesk needs the same lock that
            // rebuilt the candidates.
            m_lock = std::make_unique<checkout::CheckoutLock>(db(), u"收银台1"_s, u"收银甲"_s);
            QCOMPARE(checkout::CashierDesk(db(), *m_lock, {u"收银甲"_s, u"45"_s, u"30"_s}).rebuildCandidates(Settled),
                     checkout::DeskOutcome::Done);
        }
    } else if (operation == u"points reversal") {
        // An exchange is made first. Its row, the largest iid in jfdhmxb, is the one perform
        // reverses.
        QCOMPARE(cards::CardPoints(db()).exchange({u"8001"_s, u"10"_s, u"5"_s, u"毛巾"_s, {}}, u"收银甲"_s,
                                                  Settled)
                     .outcome,
                 cards::ExchangeOutcome::Exchanged);
        m_row = count(u"select max(iid) as expr1001 from jfdhmxb"_s);
    } else if (operation == u"card reissue") {
        // Card 8001 is reported lost before perform reissues it as 8009.
        QCOMPARE(cards::CardLoss(db()).apply(cards::LossAction::Report, u"8001"_s), cards::LossOutcome::Done);
    } else if (operation == u"stocktaking") {
        stock::Stocktaking(db()).build(u"所有类别"_s, u"库管"_s, Settled.date());
        exec(u"update cppdb set pdsl = 7 where xmmc = '红烧肉'"_s);
        // Exactly one row must carry the counted quantity that complete() then applies.
        QCOMPARE(count(u"select count(*) as expr1001 from cppdb where xmmc = '红烧肉' and pdsl = 7"_s), 1);
    } else if (operation == u"set meal") {
        exec(u"insert into tcszb(tcmc,xmmc,sl,yfhdj) values('午餐','米饭',1,20000)"_s);
        exec(u"insert into tcszb(tcmc,xmmc,sl,yfhdj) values('午餐','啤酒',2,50000)"_s);
    } else if (operation == u"table opening") {
        // Table D05 is added so that perform's opening has a table to open.
        tablerows::addTable(db(), u"D05"_s);
    } else if (operation == u"stock sheet") {
        // Two Out lines for CK1 are added here, and perform posts the sheet.
        stock::StockSheet sheet(db(), stock::SheetKind::Out, u"desk1"_s);
        QCOMPARE(sheet.addLine({u"红烧肉"_s, u"5"_s, u"10"_s, u"库管"_s, Settled.date(), u"CK1"_s}),
                 stock::SheetOutcome::Ok);
        QCOMPARE(sheet.addLine({u"啤酒"_s, u"2"_s, u"5"_s, u"库管"_s, Settled.date(), u"CK1"_s}),
                 stock::SheetOutcome::Ok);
    }
}

// Each branch turns the operation's outcome into true only for its success value, so any refusal
// fails the QVERIFY in deadlockAtFirstCommit.
bool TestForcedRetry::perform(const QString &operation)
{
    using namespace checkout;
    if (operation == u"checkout by stored-value card")
        return CheckoutPosting(db(), settledbills::postingDesk(), nullptr).post(m_checkout).outcome
               == PostingOutcome::Posted;
    if (operation == u"arrears settled by stored-value card") {
        CreditInput in;
        in.method = PaymentMethod::StoredValueCard;
        in.billNo = m_bill;
        // The bill is paid in full with card 8001 and the password 246 that the rows elsewhere
        // also use for it.
        in.discountText = u"0"_s;
        in.cardNo = u"8001"_s;
        in.cardPassword = u"246"_s;
        in.holderName = u"赵六"_s;
        return ArrearsSettlement(db(), settledbills::postingDesk()).settle(in).outcome == CreditOutcome::Settled;
    }
    if (operation == u"reopening of a stored-value card bill") {
        ReopenDesk desk;
        desk.now = Settled.addSecs(3600);
        desk.stockMode = true;
        return BillReopening(db(), desk).reopen(m_bill).outcome == ReopenOutcome::Reopened;
    }
    if (operation == u"recharge") {
        cards::CardRecharge recharge(db());
        const auto found = recharge.lookup(u"8001"_s);
        // The first value of the lookup identifies card 8001 for the recharge.
        return recharge.recharge({found.value(0), u"50"_s, u"60"_s}, cardDesk()).outcome
               == cards::RechargeOutcome::Recharged;
    }
    if (operation == u"points exchange")
        return cards::CardPoints(db()).exchange({u"8001"_s, u"10"_s, u"4"_s, u"毛巾"_s, {}}, u"收银甲"_s, Settled)
                   .outcome
               == cards::ExchangeOutcome::Exchanged;
    if (operation == u"stored-value card issue") {
        cards::CardFields f;
        f.cardType = u"金卡"_s;
        f.cardNo = u"8101"_s;
        f.holder = u"钱七"_s;
        f.cash = u"100"_s;
        f.credit = u"120"_s;
        // A fixed issue time, so both runs write the same text.
        f.issuedAt = u"2026-03-15 20:15:00"_s;
        return cards::CardIssue(db()).issue(f, u"135"_s, cardDesk()).outcome == cards::IssueOutcome::Issued;
    }
    if (operation == u"table opening") {
        tables::OpeningInput in;
        in.caption = u"D05 大厅"_s;
        in.guests = u"4"_s;
        in.waiter = u"王五"_s;
        return tables::TableOpening(db(), u"009"_s).open(in).outcome == tables::OpeningOutcome::Opened;
    }
    if (operation == u"order line")
        return tables::OrderLines(db(), u"王五"_s)
                   .add(u"A01"_s, u"A01 大厅"_s, testsupport::itemIid(db(), u"红烧肉"_s), u"2"_s)
               == tables::OrderOutcome::Done;
    if (operation == u"order line return") {
        // The newest line on A01 is the one prepare ordered. count is used because it yields the
        // single value the query selects.
        const qint64 line = count(u"select max(iid) as expr1001 from ftxhmxlsb where fjh = 'A01'"_s);
        return tables::OrderLines(db(), u"王五"_s).returnLine(u"A01"_s, line, u"1"_s, u"太咸"_s)
               == tables::OrderOutcome::Done;
    }
    if (operation == u"set meal")
        return tables::OrderLines(db(), u"王五"_s).applySetMeal(u"A01"_s, u"午餐"_s, false) == tables::OrderOutcome::Done;
    if (operation == u"card refund")
        return cards::CardRefund(db()).refund(u"8001"_s, u"246"_s, u"收银甲"_s, Settled).outcome
               == cards::RefundOutcome::Refunded;
    if (operation == u"points reversal")
        return cards::CardPoints(db()).reverse(m_row) == cards::ReversalOutcome::Reversed;
    if (operation == u"card reissue")
        return cards::CardReissue(db()).reissue(u"8001"_s, u"8009"_s, u"135"_s, cardDesk())
               == cards::ReissueOutcome::Reissued;
    if (operation == u"card modification") {
        cards::CardFields f;
        f.cardType = u"金卡"_s;
        f.cardNo = u"8001"_s;
        f.holder = u"钱八"_s;
        return cards::CardIssue(db()).modify(f, u"246"_s, u"357"_s, cardDesk()) == cards::ModifyOutcome::Modified;
    }
    if (operation == u"stocktaking")
        return stock::Stocktaking(db()).complete() == stock::TakingOutcome::Ok;
    if (operation == u"cashier desk")
        return checkout::CashierDesk(db(), *m_lock, {u"收银甲"_s, u"45"_s, u"30"_s}).addCandidate(u"A01"_s, Settled)
               == checkout::DeskOutcome::Done;
    if (operation == u"stock-sheet line")
        return stock::StockSheet(db(), stock::SheetKind::In, u"desk1"_s)
                   .addLine({u"红烧肉"_s, u"5"_s, u"10"_s, u"库管"_s, Settled.date(), u"RK1"_s})
               == stock::SheetOutcome::Ok;
    if (operation == u"stock sheet")
        return stock::StockSheet(db(), stock::SheetKind::Out, u"desk1"_s).post(Settled.date(), u"009"_s)
               == stock::SheetOutcome::Ok;
    if (operation == u"tablet upload")
        return tablet::TableUpload(db(), m_tablet->local(), u"009"_s, QDate(2026, 3, 15)).upload(u"A01"_s)
               == tablet::UploadOutcome::Uploaded;
    // An operation named in the data table with no branch here stops the whole run, so this list
    // and the data rows must name the same operations.
    qFatal("no such operation");
}

QStringList TestForcedRetry::everyRow()
{
    // Columns that differ by design are left out, so the comparison sees only what the operation
    // decides.
    QStringList rows = testsupport::wholeDatabase(db(), schema::serverTables(),
                                                  differingColumns(schema::serverTables()));
    if (m_tablet)
        rows << testsupport::wholeDatabase(m_tablet->local(), schema::tabletTables(),
                                           differingColumns(schema::tabletTables()));
    return rows;
}

void TestForcedRetry::deadlockAtFirstCommit_data()
{
    QTest::addColumn<QString>("operation");
    // Each row is named after its operation, and prepare and perform dispatch on that same text.
    for (const QString &operation :
         {u"checkout by stored-value card"_s, u"arrears settled by stored-value card"_s,
          u"reopening of a stored-value card bill"_s, u"recharge"_s, u"points exchange"_s,
          u"stored-value card issue"_s, u"card refund"_s, u"points reversal"_s, u"card reissue"_s,
          u"card modification"_s, u"table opening"_s, u"order line"_s, u"order line return"_s, u"set meal"_s,
          u"cashier desk"_s, u"stock-sheet line"_s, u"stock sheet"_s, u"stocktaking"_s, u"tablet upload"_s})
        QTest::newRow(qPrintable(operation)) << operation;
}

// The operation run once, and on a fresh database again with its first
// commit answered as a deadlock: both leave every row the same.
void TestForcedRetry::deadlockAtFirstCommit()
{
    QFETCH(QString, operation);
    prepare(operation);
    // A failed QCOMPARE or QVERIFY inside prepare only returns from prepare, so the failure is
    // checked here to stop the row.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(perform(operation));
    // The first run, without any failure, gives the rows the retried run must match.
    const QStringList once = everyRow();

    prepare(operation);
    if (QTest::currentTestFailed())
        return;
    const QStringList before = everyRow();
    // The thread's deadlock count is read before injecting, so the check afterwards can show
    // exactly one deadlock was met and retried.
    const qint64 deadlocks = db::deadlocksOnThisThread();
    db::deadlockAtNextCommit(db());
    QVERIFY(perform(operation));
    // One more deadlock than before proves the first commit was answered as a deadlock and the
    // operation succeeded on its second attempt.
    QCOMPARE(db::deadlocksOnThisThread(), deadlocks + 1);
    const QStringList retried = everyRow();
    // The rows must change, so matching the single run below cannot pass merely because nothing
    // was written.
    QVERIFY(retried != before);
    // Equal to the single run: the rolled-back attempt left nothing behind and the second attempt
    // wrote nothing twice.
    QCOMPARE(retried, once);
}

QTEST_GUILESS_MAIN(TestForcedRetry)
#include "tst_forcedretry.moc"
