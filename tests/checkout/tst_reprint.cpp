// The reprint of a settled bill: for each bill form and kind of bill, the
// reprint's report equals the first print's; a card bill shows the voucher
// of that bill, not the card's first one; the search by number and dates.

#include "checkout/reprint.h"
#include "checkout/ui/billforms.h"
#include "core/db/query.h"
#include "core/dbhouse.h"
#include "platform/report/datasource.h"
#include "platform/report/reportmodel.h"
#include "tables/tabletransfer.h"
#include "tests/checkout/settledbills.h"
#include "tests/support/testcontext.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using checkout::PaymentMethod;
using checkout::PostedBill;
using testsupport::TestContext;

Q_DECLARE_METATYPE(checkout::PaymentMethod)
Q_DECLARE_METATYPE(checkout::ReprintSearch)

class TestReprint : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup()
    {
        checkout::resetBillForms();
        m_ctx.reset();
    }

    void reprintShowsTheFirstPrint_data();
    void reprintShowsTheFirstPrint();
    void cardBillShowsItsOwnVoucher();
    void mergedTableShowsBothParties();
    void noSuchBill();
    void search_data();
    void search();

private:
    db::Database &db() { return dbhouse().adoacccon; }
    checkout::PostingResult settle(const QStringList &tables, const checkout::CheckoutInput &in)
    {
        return settledbills::settle(db(), m_ctx->clock(), tables, in);
    }
    // Every text the bill's form prints, laid out as a person sees it.
    static QStringList printed(const PostedBill &bill);

    std::unique_ptr<TestContext> m_ctx;
};

void TestReprint::init()
{
    m_ctx = std::make_unique<TestContext>();
    vars().CurrentOperator = u"收银甲"_s;
    settledbills::setUpRestaurant(db());
    db::Query q(db());
    q.setSql(u"update dycsb set gsmc = '好运酒家', dz = '河滨路8号'"_s);
    q.exec();
    QVERIFY(settledbills::order(db(), m_ctx->clock(),
                                {{u"A01"_s, u"红烧肉"_s, u"2"_s},
                                 {u"A01"_s, u"啤酒"_s, u"4"_s},
                                 {u"A01"_s, u"茶位"_s, u"2"_s},
                                 {u"B02"_s, u"鱼"_s, u"2"_s}}));
}

QStringList TestReprint::printed(const PostedBill &bill)
{
    report::Report &form = bill.cardForm ? checkout::Formfyjzdy() : checkout::Formjzdy();
    const report::TableData rows = checkout::billRows(bill.lines);
    if (!checkout::prepareBill(form, !bill.cardForm, bill.labels, rows, u"20"_s).isEmpty())
        return {};
    return report::ReportModel::build(form, rows).allTexts();
}

void TestReprint::reprintShowsTheFirstPrint_data()
{
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("rate");  // manual rate; empty: none
    QTest::addColumn<QString>("amount");  // qsdje

    const QStringList a01{u"A01"_s};
    QTest::newRow("cash with a discount") << PaymentMethod::Cash << a01 << u"4"_s << QString() << u"76"_s;
    QTest::newRow("cash, no discount") << PaymentMethod::Cash << a01 << u"0"_s << QString() << u"76"_s;
    // 40 + 20 + 4.8
    QTest::newRow("manual rate") << PaymentMethod::BankCard << a01 << u"0.8"_s << u"8"_s << u"64.8"_s;
    // 45 + 20 + 5.4
    QTest::newRow("sign-bill") << PaymentMethod::SignBill << a01 << u"0"_s << QString() << u"70.4"_s;
    QTest::newRow("cash plus vouchers") << PaymentMethod::CashPlusVoucher << a01 << u"25"_s << QString() << u"76"_s;
    QTest::newRow("stored-value card, two tables") << PaymentMethod::StoredValueCard << QStringList{u"A01"_s, u"B02"_s}
                                                   << u"0.4"_s << QString() << u"78"_s;
    QTest::newRow("card without stored value") << PaymentMethod::DiscountCard << a01 << u"0"_s << QString()
                                               << u"70.4"_s;
}

// The reprint is printed on forms that forget what the first print set, and
// still shows every text the first print showed.
void TestReprint::reprintShowsTheFirstPrint()
{
    QFETCH(PaymentMethod, method);
    QFETCH(QStringList, tables);
    QFETCH(QString, discount);
    QFETCH(QString, rate);
    QFETCH(QString, amount);

    checkout::CheckoutInput in = settledbills::input(method);
    in.discountText = discount;
    in.manualDiscount = !rate.isEmpty();
    in.rateText = rate;
    const auto posted = settle(tables, in);
    QCOMPARE(posted.outcome, checkout::PostingOutcome::Posted);
    const QStringList first = printed(posted.bill);
    QVERIFY(!first.isEmpty());
    QCOMPARE(posted.bill.labels.value(u"qsdje"_s), amount);

    checkout::resetBillForms();
    const std::optional<PostedBill> again = checkout::BillReprint(db()).bill(posted.bill.billNo);
    QVERIFY(again);
    QCOMPARE(again->cardForm, posted.bill.cardForm);
    QCOMPARE(printed(*again), first);
    QVERIFY(first.contains(u"好运酒家"_s));
    QVERIFY(first.contains(posted.bill.billNo));
}

// B02 (3 guests) merged into A01 (2 guests), whose own lines come first on
// the bill: the bill, its header in the settled-bill list and its reprint
// show the 5 guests of both parties.
void TestReprint::mergedTableShowsBothParties()
{
    QCOMPARE(tables::TableTransfer(db()).merge(u"B02"_s, u"A01"_s, u"A01 大厅"_s),
             tables::TransferOutcome::Merged);
    const auto posted = settle({u"A01"_s}, settledbills::input(PaymentMethod::Cash));
    QCOMPARE(posted.outcome, checkout::PostingOutcome::Posted);
    QCOMPARE(posted.bill.labels.value(u"qrs"_s), u"5"_s);
    db::Query q(db());
    q.setSql(u"select rs from ftxhhzb where reallsh= :b"_s);
    q.setParam(u"b"_s, posted.bill.billNo);
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.integer(u"rs"_s), 5);
    q.setSql(u"select rs from ftxhmxb where reallsh= :b"_s);
    q.setParam(u"b"_s, posted.bill.billNo);
    q.open();
    QCOMPARE(q.recordCount(), 4);
    for (q.first(); !q.eof(); q.next())
        QCOMPARE(q.integer(u"rs"_s), 5);
    const std::optional<PostedBill> again = checkout::BillReprint(db()).bill(posted.bill.billNo);
    QVERIFY(again);
    QCOMPARE(again->labels.value(u"qrs"_s), u"5"_s);
}

// A card that paid two bills has two vouchers: each bill shows its own
// balances before and after.
void TestReprint::cardBillShowsItsOwnVoucher()
{
    const auto first = settle({u"A01"_s}, settledbills::input(PaymentMethod::StoredValueCard));
    QCOMPARE(first.outcome, checkout::PostingOutcome::Posted);
    const auto second = settle({u"B02"_s}, settledbills::input(PaymentMethod::StoredValueCard));
    QCOMPARE(second.outcome, checkout::PostingOutcome::Posted);
    QVERIFY(first.bill.balanceAfter != second.bill.balanceAfter);

    const auto again = checkout::BillReprint(db()).bill(second.bill.billNo);
    QVERIFY(again);
    QCOMPARE(again->labels.value(u"qyye"_s), second.bill.balanceBefore.toPlainString());
    QCOMPARE(again->labels.value(u"qxye"_s), second.bill.balanceAfter.toPlainString());
    QCOMPARE(again->labels.value(u"qyye"_s), first.bill.balanceAfter.toPlainString());
}

void TestReprint::noSuchBill()
{
    QVERIFY(!checkout::BillReprint(db()).bill(u"XH-NONE"_s));
    QVERIFY(!checkout::BillReprint(db()).bill(QString()));
}

void TestReprint::search_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<checkout::ReprintSearch>("outcome");
    QTest::addColumn<int>("bills");

    QTest::newRow("every bill of today") << QString() << u"2026-03-15"_s << u"2026-03-15"_s
                                         << checkout::ReprintSearch::Found << 2;
    QTest::newRow("no dates") << QString() << QString() << QString() << checkout::ReprintSearch::Found << 2;
    QTest::newRow("the beginning of one number") << u"XH26031500900002"_s << QString() << QString()
                                                 << checkout::ReprintSearch::Found << 1;
    QTest::newRow("wildcards are taken literally") << u"XH%"_s << QString() << QString()
                                                   << checkout::ReprintSearch::NotFound << 0;
    QTest::newRow("another day") << QString() << u"2026-03-16"_s << QString() << checkout::ReprintSearch::NotFound
                                 << 0;
    QTest::newRow("not a date") << QString() << u"2026/3/15x"_s << QString() << checkout::ReprintSearch::BadDate << 0;
}

void TestReprint::search()
{
    QFETCH(QString, prefix);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(checkout::ReprintSearch, outcome);
    QFETCH(int, bills);
    QCOMPARE(settle({u"A01"_s}, settledbills::input(PaymentMethod::Cash)).outcome, checkout::PostingOutcome::Posted);
    QCOMPARE(settle({u"B02"_s}, settledbills::input(PaymentMethod::Cash)).outcome, checkout::PostingOutcome::Posted);
    db::Query list(db());
    QCOMPARE(checkout::BillReprint::search(list, prefix, from, to), outcome);
    QCOMPARE(list.isOpen() ? list.recordCount() : 0, bills);
}

QTEST_MAIN(TestReprint)
#include "tst_reprint.moc"
