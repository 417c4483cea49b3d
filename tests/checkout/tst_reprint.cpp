// The reprint of a settled bill: the three ways it is printed (bill form,
// with vouchers, member-card form) whatever the forms showed before; amounts
// from the list's row or the header read again; a card bill shows the
// voucher of that bill, not the card's first one; the search by number and
// dates.

#include "checkout/reprint.h"
#include "checkout/ui/billforms.h"
#include "core/db/query.h"
#include "core/dbhouse.h"
#include "platform/report/datasource.h"
#include "platform/report/reportmodel.h"
#include "tables/orderlines.h"
#include "tables/tabletransfer.h"
#include "tests/checkout/settledbills.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using checkout::PaymentMethod;
using checkout::PostedBill;
using testsupport::TestContext;

Q_DECLARE_METATYPE(checkout::PaymentMethod)
Q_DECLARE_METATYPE(checkout::ReprintSearch)

class TestReprint : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup()
    {
        checkout::resetBillForms();
        m_ctx.reset();
    }

    void reprintFollowsItsVariant_data();
    void reprintFollowsItsVariant();
    void amountsFromTheListOrTheHeader_data();
    void amountsFromTheListOrTheHeader();
    void amountDueToTheFen_data();
    void amountDueToTheFen();
    void cardBillShowsItsOwnVoucher();
    void mergedTableShowsBothParties();
    void billCountsTheGuestsOfItsParties_data();
    void billCountsTheGuestsOfItsParties();
    void noSuchBill();
    void search_data();
    void search();
    void searchTakesWholeDays_data();
    void searchTakesWholeDays();

private:
    checkout::PostingResult settle(const QStringList &tables, const checkout::CheckoutInput &in)
    {
        return settledbills::settle(db(), m_ctx->clock(), tables, in);
    }
    // Every text the bill's form prints, laid out as a person sees it.
    static QStringList printed(const PostedBill &bill);
    // The bill's total row, its amount, the amount after the discount, the
    // amount in capitals and the member-card form's total before discounts,
    // as printed.
    static QStringList printedAmounts(const PostedBill &bill);
    // The bill as the reprint window takes it: found by its number, from
    // the first row of the list.
    std::optional<PostedBill> reprinted(const QString &billNo)
    {
        db::Query list(db());
        if (checkout::BillReprint::search(list, billNo, {}, {}) != checkout::ReprintSearch::Found)
            return std::nullopt;
        return checkout::BillReprint(db()).reprint(checkout::ListedBill::fromRow(list, 0));
    }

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

QStringList TestReprint::printedAmounts(const PostedBill &bill)
{
    report::Report &form = bill.cardForm ? checkout::Formfyjzdy() : checkout::Formjzdy();
    const report::TableData rows = checkout::billRows(bill.lines);
    if (!checkout::prepareBill(form, !bill.cardForm, bill.labels, rows, u"20"_s).isEmpty())
        return {};
    const report::ReportModel model = report::ReportModel::build(form, rows);
    QStringList amounts;
    for (const QString &name : {u"QRExpr6"_s, u"qsdje"_s, u"qzl"_s, u"qdx"_s, u"QRExpr2"_s})
        amounts << model.textsOf(name).join(u'|');
    return amounts;
}

void TestReprint::reprintFollowsItsVariant_data()
{
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("rate");  // manual rate; empty: none
    QTest::addColumn<bool>("cardForm");
    // qrzt, qsdje, QRLabel22, qyfje, QRLabel24, qzl, qfykh (absent: "-")
    QTest::addColumn<QStringList>("labels");

    const QStringList a01{u"A01"_s};
    const QString none;
    // Bill form, the header's amount and its 优惠 line.
    QTest::newRow("cash with a discount") << PaymentMethod::Cash << a01 << u"4"_s << none << false
        << QStringList{u"现金结帐"_s, u"72"_s, u"优惠金额："_s, u"4"_s, none, none, u"-"_s};
    QTest::newRow("cash, no discount") << PaymentMethod::Cash << a01 << u"0"_s << none << false
        << QStringList{u"现金结帐"_s, u"76"_s, none, none, none, none, u"-"_s};
    // 40 + 20 + 4.8 - 0.8
    QTest::newRow("manual rate and a discount") << PaymentMethod::BankCard << a01 << u"0.8"_s << u"8"_s << false
        << QStringList{u"银联卡结帐"_s, u"64"_s, u"优惠金额："_s, u"0.8"_s, none, none, u"-"_s};
    // The line's method alone, without the unit.
    QTest::newRow("sign-bill") << PaymentMethod::SignBill << a01 << u"0"_s << none << false
        << QStringList{u"签单"_s, u"70.4"_s, none, none, none, none, u"-"_s};
    // A member card without stored value: the bill form, no card number.
    QTest::newRow("card without stored value") << PaymentMethod::DiscountCard << a01 << u"0"_s << none << false
        << QStringList{u"非储值卡结帐"_s, u"70.4"_s, none, none, none, none, u"-"_s};
    // The whole amount and the voucher part of it.
    QTest::newRow("cash plus vouchers 25") << PaymentMethod::CashPlusVoucher << a01 << u"25"_s << none << false
        << QStringList{u"现金+赠卷"_s, u"76"_s, u"其中赠卷金额"_s, u"25"_s, none, none, u"-"_s};
    QTest::newRow("cash plus vouchers 0") << PaymentMethod::CashPlusVoucher << a01 << u"0"_s << none << false
        << QStringList{u"现金+赠卷"_s, u"76"_s, none, none, none, none, u"-"_s};
    // 40 + 20 + 4.8 + 13.6 - 0.4 on the member-card form.
    QTest::newRow("stored-value card with a discount, two tables")
        << PaymentMethod::StoredValueCard << QStringList{u"A01"_s, u"B02"_s} << u"0.4"_s << none << true
        << QStringList{u"储值卡结帐"_s, u"78"_s, u"优惠金额："_s, u"0.4"_s, none, none, u"8001"_s};
    QTest::newRow("stored-value card, no discount") << PaymentMethod::StoredValueCard << a01 << u"0"_s << none
        << true << QStringList{u"储值卡结帐"_s, u"64.8"_s, none, none, none, none, u"8001"_s};
}

// The reprint prints by its own table, and the same whether the forms are
// fresh or were just used by the checkout's print.
void TestReprint::reprintFollowsItsVariant()
{
    QFETCH(PaymentMethod, method);
    QFETCH(QStringList, tables);
    QFETCH(QString, discount);
    QFETCH(QString, rate);
    QFETCH(bool, cardForm);
    QFETCH(QStringList, labels);

    checkout::CheckoutInput in = settledbills::input(method);
    in.discountText = discount;
    in.manualDiscount = !rate.isEmpty();
    in.rateText = rate;
    const auto posted = settle(tables, in);
    QCOMPARE(posted.outcome, checkout::PostingOutcome::Posted);
    QVERIFY(!printed(posted.bill).isEmpty());

    const std::optional<PostedBill> again = reprinted(posted.bill.billNo);
    QVERIFY(again);
    QCOMPARE(again->cardForm, cardForm);
    const auto label = [&](const QString &name) {
        return again->labels.contains(name) ? again->labels.value(name) : u"-"_s;
    };
    QCOMPARE((QStringList{label(u"qrzt"_s), label(u"qsdje"_s), label(u"QRLabel22"_s), label(u"qyfje"_s),
                          label(u"QRLabel24"_s), label(u"qzl"_s), label(u"qfykh"_s)}),
             labels);
    QCOMPARE(label(u"qzdlsh"_s), posted.bill.billNo);
    QCOMPARE(label(u"qrfjh"_s), tables.first());

    const QStringList afterTheCheckout = printed(*again);
    checkout::resetBillForms();
    const QStringList onFreshForms = printed(*again);
    QCOMPARE(afterTheCheckout, onFreshForms);
    QVERIFY(onFreshForms.contains(u"好运酒家"_s));
    QVERIFY(onFreshForms.contains(labels.at(1)));
    QCOMPARE(onFreshForms.contains(in.cardNo), cardForm);
}

void TestReprint::amountsFromTheListOrTheHeader_data()
{
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("amounts");  // qsdje / qyfje

    // Settled with 3 off (vouchers of 3 for 现金+赠卷); after the search the
    // header is changed to 50, with 6 off.
    QTest::newRow("ordinary: the header read again") << PaymentMethod::Cash << u"50/6"_s;
    QTest::newRow("vouchers: the list's row") << PaymentMethod::CashPlusVoucher << u"76/3"_s;
    QTest::newRow("stored-value card: the list's row") << PaymentMethod::StoredValueCard << u"61.8/3"_s;
}

// The ordinary bill reads its header again at the reprint; the voucher and
// card bills print the amounts their list row showed.
void TestReprint::amountsFromTheListOrTheHeader()
{
    QFETCH(PaymentMethod, method);
    QFETCH(QString, amounts);

    checkout::CheckoutInput in = settledbills::input(method);
    in.discountText = u"3"_s;
    const auto posted = settle({u"A01"_s}, in);
    QCOMPARE(posted.outcome, checkout::PostingOutcome::Posted);
    db::Query list(db());
    QCOMPARE(checkout::BillReprint::search(list, posted.bill.billNo, {}, {}), checkout::ReprintSearch::Found);
    db::Query q(db());
    q.setSql(u"update ftxhhzb set zkhje = :due, sgsryhje = :off, zjje = :off where reallsh = :reallsh"_s);
    q.setMoney(u"due"_s, Money::fromWhole(50));
    q.setMoney(u"off"_s, Money::fromWhole(6));
    q.setParam(u"reallsh"_s, posted.bill.billNo);
    QCOMPARE(q.exec(), 1);

    const auto again = checkout::BillReprint(db()).reprint(checkout::ListedBill::fromRow(list, 0));
    QVERIFY(again);
    QCOMPARE(again->labels.value(u"qsdje"_s) + u'/' + again->labels.value(u"qyfje"_s), amounts);
}

void TestReprint::amountDueToTheFen_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("rate");  // manual rate; empty: none
    // QRExpr6, qsdje, qzl, qdx, QRExpr2: printed after the posting, then reprinted
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("again");

    // A01: 50 and 6 at 8.33 give 41.65 and 4.998, with 20 not discounted: 66.648.
    QTest::newRow("manual rate")
        << u"A01"_s << PaymentMethod::Cash << u"0"_s << u"8.33"_s
        << QStringList{u"66.65"_s, u"66.65"_s, QString(), u"陆拾陆元陆角伍分"_s, QString()}
        << QStringList{u"66.65"_s, u"66.65"_s, QString(), u"陆拾陆元陆角伍分"_s, QString()};
    QTest::newRow("manual rate and a discount")
        << u"A01"_s << PaymentMethod::BankCard << u"0.5"_s << u"8.33"_s
        << QStringList{u"66.65"_s, u"66.65"_s, u"66.15"_s, u"陆拾陆元壹角伍分"_s, QString()}
        << QStringList{u"66.65"_s, u"66.15"_s, QString(), u"陆拾陆元壹角伍分"_s, QString()};
    // C03: 0.333 x 25 and a beer, 13.325: to the even fen.
    QTest::newRow("a total of three decimals")
        << u"C03"_s << PaymentMethod::Cash << u"0"_s << QString()
        << QStringList{u"13.32"_s, u"13.32"_s, QString(), u"壹拾叁元叁角贰分"_s, QString()}
        << QStringList{u"13.32"_s, u"13.32"_s, QString(), u"壹拾叁元叁角贰分"_s, QString()};
    QTest::newRow("vouchers, part of the payment")
        << u"C03"_s << PaymentMethod::CashPlusVoucher << u"3"_s << QString()
        << QStringList{u"13.32"_s, u"13.32"_s, u"13.32"_s, u"壹拾叁元叁角贰分"_s, QString()}
        << QStringList{u"13.32"_s, u"13.32"_s, QString(), u"壹拾叁元叁角贰分"_s, QString()};
    // The unit's rate 9: 7.4925 and 5.
    QTest::newRow("sign-bill")
        << u"C03"_s << PaymentMethod::SignBill << u"0"_s << QString()
        << QStringList{u"12.49"_s, u"12.49"_s, QString(), u"壹拾贰元肆角玖分"_s, QString()}
        << QStringList{u"12.49"_s, u"12.49"_s, QString(), u"壹拾贰元肆角玖分"_s, QString()};
    // The card type's rate 8: 6.66 and 5, on the member-card form; before
    // discounts 13.325.
    QTest::newRow("stored-value card")
        << u"C03"_s << PaymentMethod::StoredValueCard << u"0"_s << QString()
        << QStringList{u"11.66"_s, u"11.66"_s, QString(), u"壹拾壹元陆角陆分"_s, u"13.32"_s}
        << QStringList{u"11.66"_s, u"11.66"_s, QString(), u"壹拾壹元陆角陆分"_s, u"13.32"_s};
}

// Amounts are kept to four decimals; the bill prints to the fen, and its
// total row, its amount and the amount after the discount say the same
// amount, when printed after the posting and when reprinted.
void TestReprint::amountDueToTheFen()
{
    QFETCH(QString, table);
    QFETCH(PaymentMethod, method);
    QFETCH(QString, discount);
    QFETCH(QString, rate);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, again);
    QVERIFY(settledbills::order(db(), m_ctx->clock(), {{u"C03"_s, u"红烧肉"_s, u"0.333"_s}, {u"C03"_s, u"啤酒"_s, u"1"_s}}));

    checkout::CheckoutInput in = settledbills::input(method);
    in.discountText = discount;
    in.manualDiscount = !rate.isEmpty();
    in.rateText = rate;
    const auto posted = settle({table}, in);
    QCOMPARE(posted.outcome, checkout::PostingOutcome::Posted);
    QCOMPARE(printedAmounts(posted.bill), printed);
    const std::optional<PostedBill> reprint = reprinted(posted.bill.billNo);
    QVERIFY(reprint);
    QCOMPARE(printedAmounts(*reprint), again);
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
    const std::optional<PostedBill> again = reprinted(posted.bill.billNo);
    QVERIFY(again);
    QCOMPARE(again->labels.value(u"qrs"_s), u"5"_s);
}

void TestReprint::billCountsTheGuestsOfItsParties_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<int>("a01Guests");  // set at the desk after the dishes were ordered; 0: as opened (2)
    QTest::addColumn<int>("guests");
    QTest::newRow("guests changed after ordering") << QStringList{u"A01"_s} << 7 << 7;
    QTest::newRow("two tables") << QStringList{u"A01"_s, u"B02"_s} << 0 << 5;
    QTest::newRow("two tables, one changed") << QStringList{u"B02"_s, u"A01"_s} << 6 << 9;
}

// The bill counts the guests its tables hold when it is settled, whatever
// count the lines were written with; each settled line keeps its own
// table's count, so a reopened bill gives each table its party back.
void TestReprint::billCountsTheGuestsOfItsParties()
{
    QFETCH(QStringList, tables);
    QFETCH(int, a01Guests);
    QFETCH(int, guests);
    if (a01Guests > 0) {
        db::Query table(db());
        table.setSql(u"select zdlsh, fwy from ftb where fjh= 'A01'"_s);
        table.open();
        tables::GuestDetails details;
        details.guests = QString::number(a01Guests);
        details.serial = table.text(u"zdlsh"_s);
        details.waiter = table.text(u"fwy"_s);
        QCOMPARE(tables::OrderLines(db(), u"desk"_s).saveGuestDetails(u"A01"_s, details), tables::OrderOutcome::Done);
    }
    const auto posted = settle(tables, settledbills::input(PaymentMethod::Cash));
    QCOMPARE(posted.outcome, checkout::PostingOutcome::Posted);
    QCOMPARE(posted.bill.labels.value(u"qrs"_s), QString::number(guests));
    QCOMPARE(testsupport::scalar(db(), u"select rs as expr1001 from ftxhhzb where reallsh= '"_s + posted.bill.billNo + u"'"_s),
             guests);
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftxhmxb where fjh= 'A01' and rs <> "_s
                                           + QString::number(a01Guests > 0 ? a01Guests : 2)),
             0);
    const std::optional<PostedBill> again = reprinted(posted.bill.billNo);
    QVERIFY(again);
    QCOMPARE(again->labels.value(u"qrs"_s), QString::number(guests));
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

    const auto again = reprinted(second.bill.billNo);
    QVERIFY(again);
    QCOMPARE(again->labels.value(u"qyye"_s), second.bill.balanceBefore.toPlainString());
    QCOMPARE(again->labels.value(u"qxye"_s), second.bill.balanceAfter.toPlainString());
    QCOMPARE(again->labels.value(u"qyye"_s), first.bill.balanceAfter.toPlainString());
}

// A bill gone since the search (reopened, deleted) is not printed.
void TestReprint::noSuchBill()
{
    checkout::ListedBill listed;
    listed.method = u"现金结帐"_s;
    listed.billNo = u"XH-NONE"_s;
    QVERIFY(!checkout::BillReprint(db()).reprint(listed));
    listed.billNo.clear();
    QVERIFY(!checkout::BillReprint(db()).reprint(listed));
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

void TestReprint::searchTakesWholeDays_data()
{
    testsupport::addDayRangeRows(QDate(2026, 3, 15));
}

void TestReprint::searchTakesWholeDays()
{
    QFETCH(QString, stamped);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, found);
    QCOMPARE(settle({u"A01"_s}, settledbills::input(PaymentMethod::Cash)).outcome, checkout::PostingOutcome::Posted);
    testsupport::stampDates(db(), u"ftxhhzb"_s, u"djrq"_s, stamped);
    db::Query list(db());
    QCOMPARE(checkout::BillReprint::search(list, QString(), from, to),
             found ? checkout::ReprintSearch::Found : checkout::ReprintSearch::NotFound);
}

QTEST_MAIN(TestReprint)
#include "tst_reprint.moc"
