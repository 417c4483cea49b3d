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

using namespace Qt::StringLiterals;
using settledbills::Settled;

namespace {

// What the user was told.
struct Told {
    bool saved = false;
    QString message;
};

} // namespace

class TestLostCommit : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void answerLostAfterCommit_data();
    void answerLostAfterCommit();
    void noRecordToLookFor();
    void anotherDeskMeanwhile_data();
    void anotherDeskMeanwhile();

private:
    void prepare(const QString &operation);
    Told perform(const QString &operation);
    qint64 records(const QString &operation);
    cards::CardDesk cardDesk() const;
    checkout::CreditInput arrearsPayment() const;

    std::unique_ptr<testsupport::TestContext> m_ctx;
    checkout::CheckoutInput m_checkout;
    QString m_billNo;  // the settled bill of the bill operations
    qint64 m_row = 0;  // the exchange to reverse, the line to return
    std::unique_ptr<checkout::CheckoutLock> m_lock;  // the cashier's desk's
};

void TestLostCommit::init()
{
    m_ctx = std::make_unique<testsupport::TestContext>();
    m_ctx->clock().set(settledbills::Opened);
    settledbills::setUpRestaurant(db());
}

void TestLostCommit::cleanup()
{
    db().clearInjectedFailures();
    m_lock.reset();
    m_ctx.reset();
}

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
    if (operation == u"stock sheet") {
        stock::StockSheet sheet(db(), stock::SheetKind::In, u"desk1"_s);
        QCOMPARE(sheet.addLine({u"红烧肉"_s, u"5"_s, u"10"_s, u"库管"_s, Settled.date(), u"RK1"_s}),
                 stock::SheetOutcome::Ok);
    } else if (operation == u"arrears settlement" || operation == u"reopening") {
        QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"A01"_s, u"红烧肉"_s, u"2"_s}}));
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
        QCOMPARE(cards::CardLoss(db()).apply(cards::LossAction::Report, u"8001"_s), cards::LossOutcome::Done);
    } else if (operation == u"stocktaking") {
        stock::Stocktaking(db()).build(u"所有类别"_s, u"库管"_s, Settled.date());
    } else if (operation == u"cashier desk") {
        QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"A01"_s, u"红烧肉"_s, u"2"_s}}));
        m_lock = std::make_unique<checkout::CheckoutLock>(db(), u"收银台1"_s, u"收银甲"_s);
        QCOMPARE(checkout::CashierDesk(db(), *m_lock, {u"收银甲"_s, u"45"_s, u"30"_s}).rebuildCandidates(Settled),
                 checkout::DeskOutcome::Done);
    } else if (operation == u"order-line return") {
        QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"A01"_s, u"红烧肉"_s, u"2"_s}}));
        m_row = count(u"select max(iid) as expr1001 from ftxhmxlsb where fjh = 'A01'"_s);
    } else if (operation == u"set meal") {
        exec(u"insert into tcszb(tcmc,xmmc,sl,yfhdj) values('午餐','米饭',1,20000)"_s);
    } else if (operation == u"checkout") {
        QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"A01"_s, u"红烧肉"_s, u"2"_s}}));
        m_checkout = settledbills::input(checkout::PaymentMethod::StoredValueCard);
        QCOMPARE(settledbills::gather(db(), m_ctx->clock(), {u"A01"_s}, m_checkout), QString());
    }
}

// The operation as the window runs it; a database error that reaches the
// window's guard is what the guard shows.
Told TestLostCommit::perform(const QString &operation)
{
    try {
        if (operation == u"recharge") {
            cards::CardRecharge recharge(db());
            const auto found = recharge.lookup(u"8001"_s);
            const auto r = recharge.recharge({found.value(0), u"50"_s, u"50"_s}, cardDesk());
            return {r.outcome == cards::RechargeOutcome::Recharged, cards::CardRecharge::messageFor(r.outcome)};
        }
        if (operation == u"points exchange") {
            const auto r = cards::CardPoints(db()).exchange({u"8001"_s, u"10"_s, u"5"_s, u"毛巾"_s, {}}, u"收银甲"_s,
                                                            Settled);
            return {r.outcome == cards::ExchangeOutcome::Exchanged, cards::CardPoints::messageFor(r.outcome)};
        }
        if (operation == u"order line") {
            tables::OrderLines lines(db(), u"王五"_s);
            const auto o = lines.add(u"A01"_s, u"A01 大厅"_s, testsupport::itemIid(db(), u"红烧肉"_s), u"2"_s);
            return {o == tables::OrderOutcome::Done, lines.messageOf(o)};
        }
        if (operation == u"stock-sheet line") {
            const auto o = stock::StockSheet(db(), stock::SheetKind::In, u"desk1"_s)
                               .addLine({u"红烧肉"_s, u"5"_s, u"10"_s, u"库管"_s, Settled.date(), u"RK1"_s});
            return {o == stock::SheetOutcome::Ok, stock::StockSheet::messageFor(o, stock::SheetKind::In)};
        }
        if (operation == u"stock sheet") {
            const auto o = stock::StockSheet(db(), stock::SheetKind::In, u"desk1"_s).post(Settled.date(), u"009"_s);
            return {o == stock::SheetOutcome::Ok, stock::StockSheet::messageFor(o, stock::SheetKind::In)};
        }
        if (operation == u"card issue") {
            cards::CardFields f;
            f.cardType = u"金卡"_s;
            f.cardNo = u"8101"_s;
            f.holder = u"钱七"_s;
            f.cash = u"100"_s;
            f.issuedAt = u"2026-03-15 20:15:00"_s;
            const auto r = cards::CardIssue(db()).issue(f, u"135"_s, cardDesk());
            return {r.outcome == cards::IssueOutcome::Issued, cards::CardIssue::messageFor(r.outcome)};
        }
        if (operation == u"card refund") {
            const auto r = cards::CardRefund(db()).refund(u"8001"_s, u"246"_s, u"收银甲"_s, Settled);
            return {r.outcome == cards::RefundOutcome::Refunded, cards::CardRefund::messageFor(r.outcome)};
        }
        if (operation == u"points reversal") {
            const auto o = cards::CardPoints(db()).reverse(m_row);
            return {o == cards::ReversalOutcome::Reversed, cards::CardPoints::messageFor(o)};
        }
        if (operation == u"card reissue") {
            const auto o = cards::CardReissue(db()).reissue(u"8001"_s, u"8009"_s, u"135"_s, cardDesk());
            return {o == cards::ReissueOutcome::Reissued, cards::CardReissue::messageFor(o)};
        }
        if (operation == u"card modification") {
            cards::CardFields f;
            f.cardType = u"金卡"_s;
            f.cardNo = u"8001"_s;
            f.holder = u"钱八"_s;
            const auto o = cards::CardIssue(db()).modify(f, u"246"_s, u"357"_s, cardDesk());
            return {o == cards::ModifyOutcome::Modified, cards::CardIssue::messageFor(o)};
        }
        if (operation == u"stocktaking") {
            const auto o = stock::Stocktaking(db()).complete();
            return {o == stock::TakingOutcome::Ok, stock::Stocktaking::messageFor(o)};
        }
        if (operation == u"cashier desk") {
            const auto o = checkout::CashierDesk(db(), *m_lock, {u"收银甲"_s, u"45"_s, u"30"_s}).addCandidate(u"A01"_s, Settled);
            return {o == checkout::DeskOutcome::Done, checkout::CashierDesk::messageFor(o)};
        }
        if (operation == u"order-line return") {
            tables::OrderLines lines(db(), u"王五"_s);
            const auto o = lines.returnLine(u"A01"_s, m_row, u"1"_s, u"太咸"_s);
            return {o == tables::OrderOutcome::Done, lines.messageOf(o)};
        }
        if (operation == u"set meal") {
            tables::OrderLines lines(db(), u"王五"_s);
            const auto o = lines.applySetMeal(u"A01"_s, u"午餐"_s, false);
            return {o == tables::OrderOutcome::Done, lines.messageOf(o)};
        }
        if (operation == u"arrears settlement") {
            const auto r = checkout::ArrearsSettlement(db(), settledbills::postingDesk()).settle(arrearsPayment());
            return {r.outcome == checkout::CreditOutcome::Settled, checkout::ArrearsSettlement::messageFor(r)};
        }
        if (operation == u"reopening") {
            const auto r = checkout::BillReopening(db(), {Settled.addSecs(3600), true}).reopen(m_billNo);
            return {r.outcome == checkout::ReopenOutcome::Reopened, checkout::BillReopening::messageFor(r)};
        }
        if (operation == u"checkout") {
            const auto r = checkout::CheckoutPosting(db(), settledbills::postingDesk(), nullptr).post(m_checkout);
            return {r.outcome == checkout::PostingOutcome::Posted,
                    checkout::CheckoutPosting::messageFor(r, m_checkout.method)};
        }
    } catch (const db::DbError &e) {
        return {false, e.message()};
    }
    return {false, u"no such operation"_s};
}

// The operation's own records.
qint64 TestLostCommit::records(const QString &operation)
{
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

void TestLostCommit::answerLostAfterCommit_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("serverCommits");
    for (const QString &operation : {u"recharge"_s, u"points exchange"_s, u"order line"_s, u"stock-sheet line"_s,
                                     u"stock sheet"_s, u"card issue"_s, u"checkout"_s, u"arrears settlement"_s,
                                     u"reopening"_s, u"card refund"_s, u"points reversal"_s, u"card reissue"_s,
                                     u"card modification"_s, u"stocktaking"_s, u"cashier desk"_s,
                                     u"order-line return"_s, u"set meal"_s}) {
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
    db().loseConnectionAtNextCommit(serverCommits);
    const Told first = perform(operation);
    if (!first.saved)
        perform(operation);
    QCOMPARE(records(operation), before + 1);
    QCOMPARE(first.saved, serverCommits);
    if (!serverCommits)
        QCOMPARE(first.message, db::Database::connectionLostMessage());
    QVERIFY(!db().connectionLost());
}

// A change without a record of its own to look for (deleting a line): the
// outcome is unknown, and the window is told to look before trying again.
void TestLostCommit::noRecordToLookFor()
{
    QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"A01"_s, u"红烧肉"_s, u"2"_s}}));
    const qint64 line = count(u"select max(iid) as expr1001 from ftxhmxlsb where fjh = 'A01'"_s);
    tables::OrderLines lines(db(), u"王五"_s);
    db().loseConnectionAtNextCommit(true);
    const tables::OrderOutcome outcome = lines.deleteLine(u"A01"_s, line);
    QCOMPARE(outcome, tables::OrderOutcome::OutcomeUnknown);
    QCOMPARE(lines.messageOf(outcome), db::Database::outcomeUnknownMessage());
    QVERIFY(lines.messageOf(outcome).contains(u"结果未知，请先查询再操作"_s));
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxlsb where fjh = 'A01'"_s), 0);
}

checkout::CreditInput TestLostCommit::arrearsPayment() const
{
    checkout::CreditInput in;
    in.method = checkout::PaymentMethod::Cash;
    in.billNo = m_billNo;
    in.discountText = u"0"_s;
    return in;
}

void TestLostCommit::anotherDeskMeanwhile_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("recharge, the freed voucher number drawn for another card") << u"recharge"_s << u"recharge"_s;
    QTest::newRow("arrears paid by another operator") << u"arrears settlement"_s << u"another operator"_s;
    QTest::newRow("arrears paid by the same operator later") << u"arrears settlement"_s << u"a minute later"_s;
    QTest::newRow("bill reopened and settled again") << u"reopening"_s << u"reopen and settle"_s;
}

// The commit never reached the server, and before the record is looked for
// another desk writes one like it (the same voucher number drawn again, the
// same bill paid or reopened): the user is told that nothing was saved.
void TestLostCommit::anotherDeskMeanwhile()
{
    QFETCH(QString, operation);
    QFETCH(QString, meanwhile);
    prepare(operation);
    if (operation == u"recharge")
        settledbills::addCard(db(), u"8002"_s, u"金卡"_s, true, u"100"_s);
    const qint64 before = records(operation);
    QString otherDesk;  // what went wrong at the other desk
    db().loseConnectionAtNextCommit(false);
    db::beforeNextLookup([&] {
        db::Database other(testsupport::testDatabase().settings());
        if (!other.open(&otherDesk))
            return;
        bool done = false;
        if (meanwhile == u"recharge") {
            cards::CardRecharge recharge(other);
            const auto r = recharge.recharge({recharge.lookup(u"8002"_s).value(0), u"30"_s, u"30"_s}, cardDesk());
            done = r.outcome == cards::RechargeOutcome::Recharged;
        } else if (meanwhile == u"reopen and settle") {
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
    QCOMPARE(records(operation), before);
    QVERIFY(!db().connectionLost());
}

QTEST_GUILESS_MAIN(TestLostCommit)
#include "tst_lostcommit.moc"
