// Reopening a settled bill, on bills made by the order entry, the cashier's
// desk and the checkout posting: every table the posting touched back as it
// was before, for each kind of bill; the points of a bill settled again;
// a failure at each statement leaving the settled bill as it was; the
// refusals; a card reissued since; two desks reopening one bill.

#include "cards/carddesk.h"
#include "cards/cardloss.h"
#include "cards/cardrefund.h"
#include "cards/cardreissue.h"
#include "checkout/cashierdesk.h"
#include "checkout/checkoutlock.h"
#include "checkout/posting.h"
#include "checkout/reopening.h"
#include "core/dbhouse.h"
#include "core/db/query.h"
#include "core/passwordhash.h"
#include "tables/orderlines.h"
#include "tables/tablestate.h"
#include "tests/checkout/settledbills.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "tests/support/testdatabase.h"
#include "tests/support/workstations.h"

#include <QtTest>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using checkout::BillReopening;
using checkout::CheckoutInput;
using checkout::PaymentMethod;
using checkout::PostingOutcome;
using checkout::ReopenOutcome;
using testsupport::TestContext;

Q_DECLARE_METATYPE(checkout::PaymentMethod)
Q_DECLARE_METATYPE(checkout::ReopenOutcome)
Q_DECLARE_METATYPE(checkout::SearchOutcome)

namespace {

using settledbills::Opened;
using settledbills::Settled;
using settledbills::Order;
const QDateTime Later(QDate(2026, 3, 15), QTime(21, 0, 0));

// The tables a posting writes, with the columns that the reopening does not
// give back by design: the identity and the desk's numbering of the lines,
// and the stamping of the checkout (method, time, cashier, bill number, card),
// which stays on the open lines until the next checkout stamps them again.
// The serial register keeps a drawn serial (a number is never handed out
// twice) and the points rows stay, marked reversed: both are checked apart.
const QList<std::pair<QString, QStringList>> PostedTables{
    {u"ftb"_s, {}},
    {u"ftxhmxlsb"_s, {u"iid"_s, u"xh"_s, u"reallsh"_s, u"jzfs"_s, u"jzsj"_s, u"jzr"_s, u"khkh"_s}},
    {u"ftjzmxlsb"_s, {}},
    {u"zbjzfjb"_s, {}},
    {u"ftxhmxb"_s, {}},
    {u"ftxhhzb"_s, {}},
    {u"ygtcb"_s, {}},
    {u"cpkcb"_s, {}},
    {u"fkb"_s, {}},
    {u"gsb"_s, {}},
    {u"xhpzhhz"_s, {}},
    {u"syglsdb"_s, {}},
};

Money money(const QString &text) { return Money::fromText(text); }

} // namespace

class TestReopening : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_ctx.reset(); }

    void postThenReopen_data();
    void postThenReopen();
    void unitPriceBackAfterManualRate();
    void likeLinesStayTogether();
    void firstTableWithoutLinesSettlesApart();
    void settleAgainReopenAgain();
    void settledAgainAnotherWay_data();
    void settledAgainAnotherWay();
    void failureAtEveryStatement();
    void refusals_data();
    void refusals();
    void reissuedCardGetsTheRefund();
    void stockOnlyInStockMode_data();
    void stockOnlyInStockMode();
    void twoDesksReopenOneBill();
    void settlementWinsTheRace();
    void search_data();
    void search();
    void searchTakesWholeDays_data();
    void searchTakesWholeDays();

private:

    void order(const QList<Order> &orders) { QVERIFY(settledbills::order(db(), m_ctx->clock(), orders)); }
    checkout::PostingResult settle(const QStringList &tables, const CheckoutInput &in, bool stockMode = true)
    {
        return settledbills::settle(db(), m_ctx->clock(), tables, in, stockMode);
    }
    static CheckoutInput input(PaymentMethod method) { return settledbills::input(method); }
    checkout::ReopenResult reopen(const QString &billNo, bool stockMode = true);

    QStringList rowsOf(const QString &table, const QStringList &leftOut = {});
    QStringList snapshot();
    QStringList points();  // xfjfhzb: reallsh|khkh|bcjf|reversed
    Money balance(const QString &card);
    double cardPoints(const QString &card);

    std::unique_ptr<TestContext> m_ctx;
};

void TestReopening::init()
{
    m_ctx = std::make_unique<TestContext>();
    m_ctx->clock().set(Opened);
    vars().CurrentOperator = u"收银甲"_s;
    settledbills::setUpRestaurant(db());
}

checkout::ReopenResult TestReopening::reopen(const QString &billNo, bool stockMode)
{
    m_ctx->clock().set(Later);
    checkout::ReopenDesk desk;
    desk.now = Later;
    desk.stockMode = stockMode;
    return BillReopening(db(), desk).reopen(billNo);
}

QStringList TestReopening::rowsOf(const QString &table, const QStringList &leftOut)
{
    db::Query q(db());
    q.setSql(u"select * from "_s + table);
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList values;
        for (const QString &f : q.fieldNames()) {
            if (!leftOut.contains(f.toLower()))
                values << f.toLower() + u'=' + db::Query::textOf(q.value(f));
        }
        rows << table + u": "_s + values.join(u'|');
    }
    rows.sort();
    return rows;
}

QStringList TestReopening::snapshot()
{
    QStringList all;
    for (const auto &[table, leftOut] : PostedTables)
        all << rowsOf(table, leftOut);
    return all;
}

QStringList TestReopening::points()
{
    db::Query q(db());
    q.setSql(u"select reallsh, khkh, bcjf, cxsj from xfjfhzb order by rq, cxsj"_s);
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        rows << QStringList{q.text(u"reallsh"_s), q.text(u"khkh"_s), QString::number(q.real(u"bcjf"_s)),
                            q.isNull(u"cxsj"_s) ? u"counts"_s : u"reversed"_s}
                    .join(u'|');
    }
    rows.sort();
    return rows;
}

Money TestReopening::balance(const QString &card)
{
    db::Query q(db());
    q.setSql(u"select ye from fkb where khkh = :k"_s);
    q.setParam(u"k"_s, card);
    q.open();
    return q.money(u"ye"_s);
}

double TestReopening::cardPoints(const QString &card)
{
    db::Query q(db());
    q.setSql(u"select kdhzjf from fkb where khkh = :k"_s);
    q.setParam(u"k"_s, card);
    q.open();
    return q.real(u"kdhzjf"_s);
}

// ---------------------------------------------------------------------------

void TestReopening::postThenReopen_data()
{
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("discount");

    const QStringList a01{u"A01"_s};
    QTest::newRow("cash") << PaymentMethod::Cash << a01 << u"1"_s;
    QTest::newRow("stored-value card with points") << PaymentMethod::StoredValueCard << a01 << u"0.8"_s;
    QTest::newRow("card without stored value") << PaymentMethod::DiscountCard << a01 << u"0"_s;
    QTest::newRow("sign-bill") << PaymentMethod::SignBill << a01 << u"0"_s;
    QTest::newRow("arrears") << PaymentMethod::Credit << a01 << u"0"_s;
    QTest::newRow("two tables, stored-value card") << PaymentMethod::StoredValueCard
                                                   << QStringList{u"A01"_s, u"B02"_s} << u"0"_s;
    QTest::newRow("three tables, cash") << PaymentMethod::Cash << QStringList{u"A01"_s, u"B02"_s, u"C03"_s}
                                        << u"0"_s;
}

// A01: meat (stock, commission, points), beer (stock, no discount), tea
// (points); B02: fish (commission); C03: rice. Everything the posting wrote
// goes; the tables, open lines, stock and cards are as they were.
void TestReopening::postThenReopen()
{
    QFETCH(PaymentMethod, method);
    QFETCH(QStringList, tables);
    QFETCH(QString, discount);

    order({{u"A01"_s, u"红烧肉"_s, u"2"_s},
           {u"A01"_s, u"啤酒"_s, u"4"_s},
           {u"A01"_s, u"茶位"_s, u"2"_s},
           {u"B02"_s, u"鱼"_s, u"2"_s},
           {u"C03"_s, u"米饭"_s, u"1"_s}});
    const QStringList before = snapshot();
    const Money balanceBefore = balance(u"8001"_s);
    const bool storedValue = method == PaymentMethod::StoredValueCard;

    CheckoutInput in = input(method);
    in.discountText = discount;
    const auto posted = settle(tables, in);
    QCOMPARE(posted.outcome, PostingOutcome::Posted);
    QVERIFY(snapshot() != before);
    QCOMPARE(balanceBefore - balance(u"8001"_s), storedValue ? posted.bill.due : Money());
    QCOMPARE(posted.bill.points > 0, checkout::isCardMethod(method));

    const auto result = reopen(posted.bill.billNo);
    QCOMPARE(result.outcome, ReopenOutcome::Reopened);
    QCOMPARE(result.tables, tables);
    QCOMPARE(result.refunded, storedValue ? posted.bill.due : Money());
    QCOMPARE(result.points, posted.bill.points);
    QCOMPARE(snapshot(), before);

    // The points row stays, reversed; the serial drawn for several tables stays drawn.
    for (const QString &row : points())
        QVERIFY2(row.endsWith(u"reversed"_s), qPrintable(row));
    QCOMPARE(points().size(), qsizetype(posted.bill.points > 0 ? 1 : 0));
    QCOMPARE(count(u"select count(*) as expr1001 from zdlshb"_s), qint64(tables.size() > 1 ? 1 : 0));
    // The open lines carry the bill number until the next checkout stamps them.
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxlsb where reallsh = '%1'"_s.arg(posted.bill.billNo)),
             qint64(tables.size() + 2));
}

// A manual rate rewrites the unit price after discount too; the reopening
// gives the price back, and a second checkout at a rate starts from it.
void TestReopening::unitPriceBackAfterManualRate()
{
    order({{u"A01"_s, u"红烧肉"_s, u"2"_s}, {u"A01"_s, u"啤酒"_s, u"4"_s}});
    const QStringList before = snapshot();
    CheckoutInput in = input(PaymentMethod::Cash);
    in.manualDiscount = true;
    in.rateText = u"8"_s;
    const auto first = settle({u"A01"_s}, in);
    QCOMPARE(first.outcome, PostingOutcome::Posted);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb where xmmc = '红烧肉' and zkdj = 200000"_s), 1);
    QCOMPARE(reopen(first.bill.billNo).outcome, ReopenOutcome::Reopened);
    QCOMPARE(snapshot(), before);

    const auto second = settle({u"A01"_s}, in);
    QCOMPARE(second.outcome, PostingOutcome::Posted);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb where xmmc = '红烧肉' and zkdj = 200000"_s), 1);
}

// Lines the checkout merged come back as the one line they became, with the
// quantity and the amount of all of them.
void TestReopening::likeLinesStayTogether()
{
    order({{u"A01"_s, u"红烧肉"_s, u"1"_s}, {u"A01"_s, u"红烧肉"_s, u"2"_s}, {u"A01"_s, u"茶位"_s, u"1"_s}});
    const auto posted = settle({u"A01"_s}, input(PaymentMethod::Cash));
    QCOMPARE(posted.outcome, PostingOutcome::Posted);
    QCOMPARE(reopen(posted.bill.billNo).outcome, ReopenOutcome::Reopened);
    db::Query q(db());
    q.setSql(u"select xmmc, sum(sl) as sl, sum(xsje) as xsje, sum(zkhje) as zkhje from ftxhmxlsb"
             u" group by xmmc order by xmmc"_s);
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << u"%1|%2|%3|%4"_s.arg(q.text(u"xmmc"_s), QString::number(q.real(u"sl"_s)),
                                     q.money(u"xsje"_s).toPlainString(), q.money(u"zkhje"_s).toPlainString());
    rows.sort();
    QCOMPARE(rows, (QStringList{u"红烧肉|3|75|75"_s, u"茶位|1|3|3"_s}));
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb where xmmc = '红烧肉' and kcsl = 20"_s), 1);
}

// A01 was opened and settled with B02 before it had a line; the bill is
// A01's (the first table), its lines B02's. Reopened, A01 has no line of its
// own to take its serial from: it takes the bill's number, not B02's serial,
// so that each table can be settled again on a bill of its own.
void TestReopening::firstTableWithoutLinesSettlesApart()
{
    order({{u"B02"_s, u"红烧肉"_s, u"1"_s}});
    const auto posted = settle({u"A01"_s, u"B02"_s}, input(PaymentMethod::Cash));
    QCOMPARE(posted.outcome, PostingOutcome::Posted);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb where fjh = 'A01'"_s), 1);
    QCOMPARE(reopen(posted.bill.billNo).outcome, ReopenOutcome::Reopened);
    const auto serialOf = [this](const QString &fjh) {
        db::Query q(db());
        q.setSql(u"select zdlsh from ftb where fjh = :f"_s);
        q.setParam(u"f"_s, fjh);
        q.open();
        return q.text(u"zdlsh"_s);
    };
    QCOMPARE(serialOf(u"A01"_s), posted.bill.billNo);

    order({{u"A01"_s, u"米饭"_s, u"1"_s}});
    const auto b02 = settle({u"B02"_s}, input(PaymentMethod::Cash));
    QCOMPARE(b02.outcome, PostingOutcome::Posted);
    const auto a01 = settle({u"A01"_s}, input(PaymentMethod::Cash));
    QCOMPARE(a01.outcome, PostingOutcome::Posted);
    QVERIFY(a01.bill.billNo != b02.bill.billNo);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb where fjh = 'A01' and reallsh = '%1'"_s.arg(a01.bill.billNo)), 1);
}

// Settled by card, reopened, settled again when the card type's points rate
// has changed, reopened again: the second reopening takes off the second
// bill's points, not the first's again.
void TestReopening::settleAgainReopenAgain()
{
    order({{u"A01"_s, u"红烧肉"_s, u"2"_s}, {u"A01"_s, u"茶位"_s, u"2"_s}});
    const double pointsAtStart = cardPoints(u"8001"_s);
    const Money balanceAtStart = balance(u"8001"_s);

    const auto first = settle({u"A01"_s}, input(PaymentMethod::StoredValueCard));
    QCOMPARE(first.outcome, PostingOutcome::Posted);
    QCOMPARE(reopen(first.bill.billNo).outcome, ReopenOutcome::Reopened);
    QCOMPARE(cardPoints(u"8001"_s), pointsAtStart);

    db::Query q(db());
    q.setSql(u"update fyklxb set Jfl = 20 where Klx = '金卡'"_s);
    q.exec();
    const auto second = settle({u"A01"_s}, input(PaymentMethod::StoredValueCard));
    QCOMPARE(second.outcome, PostingOutcome::Posted);
    QCOMPARE(second.bill.billNo, first.bill.billNo);  // one table: its serial again
    QVERIFY(first.bill.points > 0);
    QVERIFY(qFuzzyCompare(second.bill.points, 2 * first.bill.points));
    QVERIFY(qFuzzyCompare(cardPoints(u"8001"_s), pointsAtStart + second.bill.points));
    const QString row = u"XH26031500900001|8001|%1|%2"_s;
    QStringList expected{row.arg(first.bill.points).arg(u"reversed"_s), row.arg(second.bill.points).arg(u"counts"_s)};
    expected.sort();
    QCOMPARE(points(), expected);

    const auto again = reopen(second.bill.billNo);
    QCOMPARE(again.outcome, ReopenOutcome::Reopened);
    QCOMPARE(again.points, second.bill.points);
    QVERIFY(qFuzzyCompare(cardPoints(u"8001"_s), pointsAtStart));
    QCOMPARE(balance(u"8001"_s), balanceAtStart);
    expected = QStringList{row.arg(first.bill.points).arg(u"reversed"_s), row.arg(second.bill.points).arg(u"reversed"_s)};
    expected.sort();
    QCOMPARE(points(), expected);
}

void TestReopening::settledAgainAnotherWay_data()
{
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("headerCard");  // the header's khkh
    QTest::addColumn<QString>("lineCard");    // every settled line's khkh
    QTest::newRow("cash") << PaymentMethod::Cash << QString() << QString();
    QTest::newRow("bank card") << PaymentMethod::BankCard << QString() << QString();
    QTest::newRow("arrears") << PaymentMethod::Credit << QString() << QString();
    QTest::newRow("sign-bill: the unit") << PaymentMethod::SignBill << u"D01"_s << QString();
    QTest::newRow("another card") << PaymentMethod::DiscountCard << u"9001"_s << u"9001"_s;
}

// Paid by the stored-value card 8001, reopened, paid again another way: the
// bill and its lines name the card of the second payment, none without one.
void TestReopening::settledAgainAnotherWay()
{
    QFETCH(PaymentMethod, method);
    QFETCH(QString, headerCard);
    QFETCH(QString, lineCard);
    order({{u"A01"_s, u"红烧肉"_s, u"2"_s}, {u"A01"_s, u"茶位"_s, u"2"_s}});
    const auto first = settle({u"A01"_s}, input(PaymentMethod::StoredValueCard));
    QCOMPARE(first.outcome, PostingOutcome::Posted);
    QCOMPARE(reopen(first.bill.billNo).outcome, ReopenOutcome::Reopened);

    const auto second = settle({u"A01"_s}, input(method));
    QCOMPARE(second.outcome, PostingOutcome::Posted);
    db::Query q(db());
    q.setSql(u"select khkh from ftxhhzb where reallsh= :b"_s);
    q.setParam(u"b"_s, second.bill.billNo);
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.text(u"khkh"_s), headerCard);
    q.setSql(u"select khkh from ftxhmxb where reallsh= :b order by iid"_s);
    q.setParam(u"b"_s, second.bill.billNo);
    q.open();
    QCOMPARE(q.recordCount(), 2);
    for (q.first(); !q.eof(); q.next())
        QCOMPARE(q.text(u"khkh"_s), lineCard);
}

// Two tables, stock, commission, a stored-value card with points: a failure at
// any statement of the reopening leaves the settled bill as it was, and the
// reopening then goes through.
void TestReopening::failureAtEveryStatement()
{
    order({{u"A01"_s, u"红烧肉"_s, u"2"_s}, {u"A01"_s, u"茶位"_s, u"2"_s}, {u"B02"_s, u"鱼"_s, u"2"_s}});
    const QStringList open = snapshot();
    const auto posted = settle({u"A01"_s, u"B02"_s}, input(PaymentMethod::StoredValueCard));
    QCOMPARE(posted.outcome, PostingOutcome::Posted);
    const QStringList settled = snapshot() + points();

    int failures = 0;
    for (int n = 1;; ++n) {
        QVERIFY2(n < 100, "the reopening never went through");
        db().failStatementNumber(n);
        const auto result = reopen(posted.bill.billNo);
        db().clearInjectedFailures();
        if (result.outcome == ReopenOutcome::Reopened)
            break;
        ++failures;
        QCOMPARE(result.outcome, ReopenOutcome::Failed);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!db().inTransaction());
        QCOMPARE(snapshot() + points(), settled);
    }
    QVERIFY2(failures >= 10, qPrintable(QString::number(failures)));
    qInfo("%d statements failed in turn", failures);
    QCOMPARE(snapshot(), open);
}

void TestReopening::refusals_data()
{
    QTest::addColumn<QString>("meanwhile");  // what happens between checkout and reopening
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<ReopenOutcome>("outcome");
    QTest::addColumn<QString>("message");

    const QString busy = u"此结帐单中的餐台号：%1 已经在消费或预订了，请结帐后再进行此操作！"_s;
    QTest::newRow("first table opened again") << u"open A01"_s << PaymentMethod::Cash << ReopenOutcome::TableNotFree
                                              << busy.arg(u"A01"_s);
    QTest::newRow("second table opened again") << u"open B02"_s << PaymentMethod::Cash
                                               << ReopenOutcome::TableNotFree << busy.arg(u"B02"_s);
    QTest::newRow("table reserved") << u"reserve B02"_s << PaymentMethod::StoredValueCard
                                    << ReopenOutcome::TableNotFree << busy.arg(u"B02"_s);
    QTest::newRow("table gathered at the desk") << u"gather A01"_s << PaymentMethod::Cash
                                                << ReopenOutcome::TableNotFree << busy.arg(u"A01"_s);
    QTest::newRow("table deleted") << u"delete B02"_s << PaymentMethod::Cash << ReopenOutcome::TableNotFree
                                   << busy.arg(u"B02"_s);
    QTest::newRow("arrears paid since") << u"pay"_s << PaymentMethod::Credit << ReopenOutcome::CreditSettled
                                        << u"此结帐单已补交结清，不能置未结帐！"_s;
    QTest::newRow("signed bill paid since") << u"pay"_s << PaymentMethod::SignBill << ReopenOutcome::CreditSettled
                                            << u"此结帐单已补交结清，不能置未结帐！"_s;
    QTest::newRow("reopened already") << u"reopen"_s << PaymentMethod::Cash << ReopenOutcome::NoBill
                                      << u"此结帐单已不存在（可能已被其他工作站置未结帐），请重新查询！"_s;
    QTest::newRow("card refunded") << u"refund 8001"_s << PaymentMethod::StoredValueCard << ReopenOutcome::CardGone
                                   << u"此结帐单的会员卡：8001 已退卡或不存在，无法退回消费金额和积分，不能置未结帐！"_s;
    QTest::newRow("card refunded, its number issued again")
        << u"refund 8001, issue 8001"_s << PaymentMethod::StoredValueCard << ReopenOutcome::CardGone
        << u"此结帐单的会员卡：8001 已退卡或不存在，无法退回消费金额和积分，不能置未结帐！"_s;
    QTest::newRow("card without stored value gone, points to take")
        << u"delete card 9001"_s << PaymentMethod::DiscountCard << ReopenOutcome::CardGone
        << u"此结帐单的会员卡：9001 已退卡或不存在，无法退回消费金额和积分，不能置未结帐！"_s;
}

// Each refusal writes nothing: the settled bill, the tables, the card stay.
void TestReopening::refusals()
{
    QFETCH(QString, meanwhile);
    QFETCH(PaymentMethod, method);
    QFETCH(ReopenOutcome, outcome);
    QFETCH(QString, message);

    order({{u"A01"_s, u"红烧肉"_s, u"2"_s}, {u"A01"_s, u"茶位"_s, u"1"_s}, {u"B02"_s, u"鱼"_s, u"1"_s}});
    const auto posted = settle({u"A01"_s, u"B02"_s}, input(method));
    QCOMPARE(posted.outcome, PostingOutcome::Posted);
    const QString bill = posted.bill.billNo;

    db::Query q(db());
    tables::TableStates states(db());
    const QString table = meanwhile.section(u' ', 1, 1);
    if (meanwhile.startsWith(u"open"_s)) {
        QCOMPARE(states.move(table, tables::TableMove::Open, tables::TableState::Free), tables::MoveOutcome::Moved);
    } else if (meanwhile.startsWith(u"reserve"_s)) {
        QCOMPARE(states.move(table, tables::TableMove::MarkReserved, tables::TableState::Free),
                 tables::MoveOutcome::Moved);
    } else if (meanwhile.startsWith(u"gather"_s)) {
        q.setSql(u"insert into zbjzfjb (fjh, fjmc) values (:h, :h2)"_s);
        q.setParam(u"h"_s, table);
        q.setParam(u"h2"_s, table);
        q.exec();
    } else if (meanwhile == u"delete B02"_s) {
        q.setSql(u"delete from ftb where fjh = 'B02'"_s);
        q.exec();
    } else if (meanwhile == u"pay"_s) {
        // What a later settlement leaves: the header marked paid.
        q.setSql(u"update ftxhhzb set sfybz = '是' where reallsh = :r"_s);
        q.setParam(u"r"_s, bill);
        q.exec();
    } else if (meanwhile == u"reopen"_s) {
        QCOMPARE(reopen(bill).outcome, ReopenOutcome::Reopened);
    } else if (meanwhile.startsWith(u"refund 8001"_s)) {
        QCOMPARE(cards::CardRefund(db()).refund(u"8001"_s, u"246"_s, u"收银甲"_s, Settled).outcome,
                 cards::RefundOutcome::Refunded);
        if (meanwhile.endsWith(u"issue 8001"_s))
            settledbills::addCard(db(), u"8001"_s, u"金卡"_s, true, u"50"_s);
    } else if (meanwhile == u"delete card 9001"_s) {
        q.setSql(u"delete from fkb where khkh = '9001'"_s);
        q.exec();
    }

    const QStringList before = snapshot() + points();
    const auto result = reopen(bill);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(BillReopening::messageFor(result), message);
    QCOMPARE(snapshot() + points(), before);
    QVERIFY(!db().inTransaction());
}

// A card reported lost and reissued under a new number after the bill: the
// new number gets the money and loses the points; a card issued later under
// the old number is not touched.
void TestReopening::reissuedCardGetsTheRefund()
{
    order({{u"A01"_s, u"红烧肉"_s, u"2"_s}, {u"A01"_s, u"茶位"_s, u"2"_s}});
    const double pointsAtStart = cardPoints(u"8001"_s);
    const auto posted = settle({u"A01"_s}, input(PaymentMethod::StoredValueCard));
    QCOMPARE(posted.outcome, PostingOutcome::Posted);
    const Money left = balance(u"8001"_s);

    m_ctx->clock().set(Settled.addSecs(600));
    QCOMPARE(cards::CardLoss(db()).apply(cards::LossAction::Report, u"8001"_s), cards::LossOutcome::Done);
    cards::CardDesk desk{u"收银甲"_s, u"009"_s, Settled.date(), u"01"_s, Settled.addSecs(600)};
    QCOMPARE(cards::CardReissue(db()).reissue(u"8001"_s, u"8009"_s, u"357"_s, desk), cards::ReissueOutcome::Reissued);
    settledbills::addCard(db(), u"8001"_s, u"金卡"_s, true, u"30"_s);  // the old number given to someone else

    const auto result = reopen(posted.bill.billNo);
    QCOMPARE(result.outcome, ReopenOutcome::Reopened);
    QCOMPARE(result.card, u"8009"_s);
    QCOMPARE(balance(u"8009"_s), left + posted.bill.due);
    QVERIFY(qFuzzyCompare(cardPoints(u"8009"_s), pointsAtStart));
    QCOMPARE(balance(u"8001"_s), money(u"30"_s));
    QCOMPARE(cardPoints(u"8001"_s), 10.0);
}

void TestReopening::stockOnlyInStockMode_data()
{
    QTest::addColumn<bool>("atCheckout");
    QTest::addColumn<bool>("atReopening");
    QTest::addColumn<double>("meat");
    QTest::newRow("both") << true << true << 20.0;
    QTest::newRow("not at reopening") << true << false << 18.0;
    QTest::newRow("only at reopening") << false << true << 22.0;
}

// The stock moves under the stock mode of the moment, as the checkout's does.
void TestReopening::stockOnlyInStockMode()
{
    QFETCH(bool, atCheckout);
    QFETCH(bool, atReopening);
    QFETCH(double, meat);
    order({{u"A01"_s, u"红烧肉"_s, u"2"_s}, {u"A01"_s, u"茶位"_s, u"2"_s}});
    const auto posted = settle({u"A01"_s}, input(PaymentMethod::Cash), atCheckout);
    QCOMPARE(posted.outcome, PostingOutcome::Posted);
    QCOMPARE(reopen(posted.bill.billNo, atReopening).outcome, ReopenOutcome::Reopened);
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb where xmmc = '红烧肉' and kcsl = %1"_s.arg(meat)), 1);
}

// Two workstations reopen the same card bill at once: one does, the other is
// told the bill is gone; the lines come back once and the card is paid back once.
void TestReopening::twoDesksReopenOneBill()
{
    order({{u"A01"_s, u"红烧肉"_s, u"2"_s}, {u"A01"_s, u"茶位"_s, u"2"_s}, {u"B02"_s, u"鱼"_s, u"2"_s}});
    const Money start = balance(u"8001"_s);
    const auto posted = settle({u"A01"_s, u"B02"_s}, input(PaymentMethod::StoredValueCard));
    QCOMPARE(posted.outcome, PostingOutcome::Posted);

    std::atomic<int> reopened = 0;
    std::atomic<int> gone = 0;
    const QStringList errors = testsupport::atWorkstations(2, [&](db::Database &connection, int) {
        checkout::ReopenDesk desk;
        desk.now = Later;
        const auto result = BillReopening(connection, desk).reopen(posted.bill.billNo);
        if (result.outcome == ReopenOutcome::Reopened)
            ++reopened;
        else if (result.outcome == ReopenOutcome::NoBill)
            ++gone;
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(reopened.load(), 1);
    QCOMPARE(gone.load(), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxlsb"_s), 3);
    QCOMPARE(balance(u"8001"_s), start);
    QCOMPARE(count(u"select count(*) as expr1001 from ftb where fjzt = '占用'"_s), 3);
}

// The arrears of a bill are paid at another desk while this one reopens the
// bill: PostgreSQL lets the reopening read the header before the payment
// commits; the reopening waits to delete it, finds it paid only then, and
// says the bill was paid.
void TestReopening::settlementWinsTheRace()
{
    if (db().backend() != db::Backend::Postgres)
        QSKIP("On SQLite the payment's transaction holds the file: the reopening begins after it ends, "
              "there is no race to set up.");
    order({{u"A01"_s, u"红烧肉"_s, u"2"_s}});
    const auto posted = settle({u"A01"_s}, input(PaymentMethod::Credit));
    QCOMPARE(posted.outcome, PostingOutcome::Posted);
    const QString bill = posted.bill.billNo;

    const db::ConnectionSettings settings = testsupport::testDatabase().settings();
    db::Database payer(settings);
    QVERIFY(payer.open());
    const qint64 payerProcess = testsupport::serverProcess(payer);
    db::TransactionGuard payment(payer);
    db::Query pay(payer);
    pay.setSql(u"update ftxhhzb set sfybz = '是' where reallsh = :r"_s);
    pay.setParam(u"r"_s, bill);
    QCOMPARE(pay.exec(), 1);

    checkout::ReopenResult result;
    QString failure;
    std::atomic<qint64> deskProcess = 0;  // -1: no connection
    std::thread desk([&] {
        db::Database other(settings);
        if (!other.open(&failure)) {
            deskProcess = -1;
            return;
        }
        deskProcess = testsupport::serverProcess(other);
        checkout::ReopenDesk at;
        at.now = Later;
        result = BillReopening(other, at).reopen(bill);
    });
    // The reopening has read the header and waits for the payment's lock to delete it.
    for (QDeadlineTimer deadline(20000); deskProcess.load() == 0 && !deadline.hasExpired();)
        QThread::msleep(5);
    const bool waited = deskProcess.load() > 0 && testsupport::waitUntilBlocked(db(), deskProcess.load(), payerProcess);
    payment.commit();
    desk.join();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(waited, "the reopening did not wait for the payment's lock: the race was not set up");
    QCOMPARE(result.outcome, ReopenOutcome::CreditSettled);
    QCOMPARE(BillReopening::messageFor(result), u"此结帐单已补交结清，不能置未结帐！"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb where reallsh = '%1'"_s.arg(bill)), 1);
}

void TestReopening::search_data()
{
    QTest::addColumn<QString>("billNo");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<checkout::SearchOutcome>("outcome");
    QTest::addColumn<QString>("net");

    const QString bill = u"XH26031500900001"_s;
    QTest::newRow("today") << bill << u"2026-03-15"_s << u"2026-03-15"_s << checkout::SearchOutcome::Found << u"55"_s;
    QTest::newRow("no dates") << u" %1 "_s.arg(bill) << QString() << QString() << checkout::SearchOutcome::Found
                              << u"55"_s;
    QTest::newRow("before the day") << bill << QString() << u"2026-03-14"_s << checkout::SearchOutcome::NotFound
                                    << QString();
    QTest::newRow("prefix only") << u"XH2603150090000"_s << QString() << QString()
                                 << checkout::SearchOutcome::NotFound << QString();
    QTest::newRow("empty number") << QString() << QString() << QString() << checkout::SearchOutcome::EmptyBillNo
                                  << QString();
    QTest::newRow("not a date") << bill << u"15.3.2026"_s << QString() << checkout::SearchOutcome::BadDate
                                << QString();
}

// The search by bill number and dates, and the net amount shown: the lines'
// amounts less the header's other discount.
void TestReopening::search()
{
    QFETCH(QString, billNo);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(checkout::SearchOutcome, outcome);
    QFETCH(QString, net);

    order({{u"A01"_s, u"红烧肉"_s, u"2"_s}, {u"A01"_s, u"茶位"_s, u"2"_s}});
    CheckoutInput in = input(PaymentMethod::Cash);
    in.discountText = u"1"_s;
    QCOMPARE(settle({u"A01"_s}, in).outcome, PostingOutcome::Posted);

    checkout::SettledBillSummary summary;
    QCOMPARE(BillReopening(db(), {}).find(billNo, from, to, &summary), outcome);
    if (outcome != checkout::SearchOutcome::Found)
        return;
    QCOMPARE(summary.net, money(net));
    QCOMPARE(summary.firstTable, u"A01"_s);
    QCOMPARE(summary.method, u"现金结帐"_s);
    QCOMPARE(summary.otherDiscount, money(u"1"_s));
}

void TestReopening::searchTakesWholeDays_data()
{
    testsupport::addDayRangeRows(QDate(2026, 3, 15));
}

void TestReopening::searchTakesWholeDays()
{
    QFETCH(QString, stamped);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, found);
    order({{u"A01"_s, u"红烧肉"_s, u"2"_s}});
    QCOMPARE(settle({u"A01"_s}, input(PaymentMethod::Cash)).outcome, PostingOutcome::Posted);
    testsupport::stampDates(db(), u"ftxhmxb"_s, u"djrq"_s, stamped);
    checkout::SettledBillSummary summary;
    QCOMPARE(BillReopening(db(), {}).find(u"XH26031500900001"_s, from, to, &summary),
             found ? checkout::SearchOutcome::Found : checkout::SearchOutcome::NotFound);
}

QTEST_MAIN(TestReopening)
#include "tst_reopening.moc"
