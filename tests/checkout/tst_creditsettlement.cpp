// Credit bills settled later, on bills made by the checkout posting: the
// worked examples of the arrears and the signed-bill settlement for their
// payment methods, the refusals as a table, a bill settled twice (one
// connection after another, and two at once), two desks settling two bills at
// once keeping their own lines and the cashier desk's, and a failure at each
// statement of each method leaving the database as it was.

#include "checkout/cashierdesk.h"
#include "checkout/checkoutlock.h"
#include "checkout/creditsettlement.h"
#include "checkout/posting.h"
#include "checkout/signbillquery.h"
#include "core/db/query.h"
#include "core/dbhouse.h"
#include "tests/checkout/checkoutrows.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"
#include "tests/support/workstations.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using checkout::CreditInput;
using checkout::CreditKind;
using checkout::CreditOutcome;
using checkout::CreditSettlement;
using checkout::PaymentMethod;
using checkoutrows::TableSpec;
using testsupport::TestContext;

Q_DECLARE_METATYPE(checkout::PaymentMethod)
Q_DECLARE_METATYPE(checkout::CreditKind)
Q_DECLARE_METATYPE(checkout::CreditOutcome)
Q_DECLARE_METATYPE(checkout::SignBillQueryOutcome)

namespace {

// The moment every bill is posted unless a test passes its own time; init sets the test clock to
// it, and Later falls five days after it.
const QDateTime Posted(QDate(2026, 3, 15), QTime(20, 0, 0));
// Every settlement runs at this moment through desk(Later), so the tests expect djrq to read
// Later's date and nyf its year and month rather than the posting's.
const QDateTime Later(QDate(2026, 3, 20), QTime(11, 30, 0));

// Every table a settlement may write.
const QStringList SettledTables{u"ftxhhzb"_s, u"ftxhmxb"_s, u"fkb"_s,   u"xhpzhhz"_s, u"xfjfhzb"_s,
                                u"gsb"_s,     u"ftqdbj"_s,  u"ygtcb"_s, u"ftjzmxlsb"_s, u"zbjzfjb"_s};

// Parses decimal text into Money so a stored amount such as xhje can be compared with the amount
// the test expects.
Money money(const QString &text) { return Money::fromText(text); }

} // namespace

// Data-driven Qt Test class: init gives each test function and each data row a fresh TestContext
// and the credit fixture, and db(), count() and exec() come from the ProgramDatabase base.
class TestCreditSettlement : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    // Drops the context made in init, so no clock or state carries over into the next row.
    void cleanup() { m_ctx.reset(); }

    // The arrears table pairs each payment method with the header, line, card, voucher and points
    // values it must leave.
    void arrears_data();
    void arrears();
    void signedBill_data();
    void signedBill();
    void partyGuestsKept_data();
    void partyGuestsKept();
    // refusals_data lists every input a settlement must turn away, with the outcome and message
    // each one gives.
    void refusals_data();
    void refusals();
    void settledOnce();
    void settledOnceAtTwoDesks();
    void twoDesksKeepTheirLines();
    void failureAtEveryStatement_data();
    void failureAtEveryStatement();
    void lists();
    void signBillQuery_data();
    void signBillQuery();
    void signBillQueryTakesWholeDays_data();
    void signBillQueryTakesWholeDays();

private:

    // A bill posted by the checkout (checkoutrows::postCreditBill).
    QString postBill(const QString &fjh, PaymentMethod method, const QString &unitItem = {},
                     const QDateTime &at = Posted);
    // Builds the desk a settlement runs under; settle always passes desk(Later).
    checkout::PostingDesk desk(const QDateTime &now) const;
    checkout::CreditResult settle(CreditKind kind, const CreditInput &in, db::Database *connection = nullptr);
    CreditInput input(PaymentMethod method, const QString &billNo, const QString &discount = u"0"_s) const;
    QStringList snapshot();
    QString header(const QString &billNo, const QString &column);
    QString line(const QString &billNo, const QString &item, const QString &column);

    // Created in init and reset in cleanup; its clock is set to Posted before any bill is posted.
    std::unique_ptr<TestContext> m_ctx;
};

void TestCreditSettlement::init()
{
    // The context is made first so that the clock exists before the fixture rows are added.
    m_ctx = std::make_unique<TestContext>();
    // With the clock at Posted, a postBill call with no explicit time lands on Posted.
    m_ctx->clock().set(Posted);
    checkoutrows::addCreditFixture(db());
}

QString TestCreditSettlement::postBill(const QString &fjh, PaymentMethod method, const QString &unitItem,
                                      const QDateTime &at)
{
    // postCreditBill takes the method as an int, hence the cast; it returns the bill number, XH
    // plus the table, e.g. XHA01 for table A01.
    return checkoutrows::postCreditBill(db(), fjh, int(method), unitItem, at);
}

checkout::PostingDesk TestCreditSettlement::desk(const QDateTime &now) const
{
    checkout::PostingDesk d;
    // The tests expect this operator name back in the header's jzr and in the print's qjzr label.
    d.operatorName = u"收银乙"_s;
    d.userId = u"009"_s;
    d.now = now;
    // The business date is taken from now, so desk(Later) dates the settlement on Later's day.
    d.businessDate = now.date();
    d.branchCode = u"01"_s;
    return d;
}

checkout::CreditResult TestCreditSettlement::settle(CreditKind kind, const CreditInput &in, db::Database *connection)
{
    // With no connection given, the settlement uses the test's own db(); settledOnce passes a
    // second connection to play another desk.
    return CreditSettlement(connection ? *connection : db(), kind, desk(Later)).settle(in);
}

CreditInput TestCreditSettlement::input(PaymentMethod method, const QString &billNo, const QString &discount) const
{
    CreditInput in;
    in.method = method;
    in.billNo = billNo;
    in.discountText = discount;
    // Password 246 is the one the fixture's cards are expected to accept; refusals swaps in 111
    // for its wrong-password row.
    in.cardPassword = u"246"_s;
    in.holderName = u"赵六"_s;
    // A discount card uses card 9001, and every other method uses 8001, the stored-value card
    // whose balance arrears reads afterwards.
    in.cardNo = method == PaymentMethod::DiscountCard ? u"9001"_s : u"8001"_s;
    return in;
}

QStringList TestCreditSettlement::snapshot()
{
    // Every row of every table in SettledTables, as text: an equal snapshot before and after a
    // refused or failed settlement shows nothing was written.
    return testsupport::tableRows(db(), SettledTables);
}

QString TestCreditSettlement::header(const QString &billNo, const QString &column)
{
    db::Query q(db());
    // The column name is spliced into the SQL with arg, so only column names written in this file
    // may be passed; the bill number goes through a bound parameter.
    q.setSql(u"select %1 from ftxhhzb where reallsh= :r"_s.arg(column));
    q.setParam(u"r"_s, billNo);
    q.open();
    // A missing header row reads as "-", so a test comparing against a real value fails instead of
    // erroring.
    if (q.isEmpty())
        return u"-"_s;
    const QVariant v = q.value(column);
    // Amounts as plain decimals, rates as numbers, dates as dates.
    if (column == u"djrq"_s)
        return q.date(column).toString(u"yyyy-MM-dd"_s);
    // zkd is a rate, printed as a plain number, so 10.0 compares as "10".
    if (column == u"zkd"_s)
        return QString::number(q.real(column));
    static const QStringList amounts{u"xsje"_s, u"zkhje"_s, u"Sgsryhje"_s, u"zjje"_s, u"btje"_s,
                                     u"cbje"_s,  u"qtje"_s,  u"fpje"_s,     u"yfhdj"_s};
    // The listed amount columns are rendered with toPlainString, so the expected values read as
    // plain decimals such as 90 or 78.
    if (amounts.contains(column))
        return q.money(column).toPlainString();
    // Any other column, such as sfybz, jzfs, khkh or rs, falls back to the query's generic text
    // form.
    return db::Query::textOf(v);
}

QString TestCreditSettlement::line(const QString &billNo, const QString &item, const QString &column)
{
    db::Query q(db());
    // A line is found by bill number and item name xmmc, so each fixture item name must be unique
    // within a bill for the lookup to be meaningful.
    q.setSql(u"select %1 from ftxhmxb where reallsh= :r and xmmc= :x"_s.arg(column));
    q.setParam(u"r"_s, billNo);
    q.setParam(u"x"_s, item);
    q.open();
    // As in header, a missing line reads as "-".
    if (q.isEmpty())
        return u"-"_s;
    if (column == u"zkd"_s)
        return QString::number(q.real(column));
    if (column == u"zkhje"_s)
        return q.money(column).toPlainString();
    return q.text(column);
}

// ---------------------------------------------------------------------------

void TestCreditSettlement::arrears_data()
{
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("discount");
    // header: zkd, zkhje, Sgsryhje, zjje, btje, cbje, qtje, khkh
    QTest::addColumn<QStringList>("head");
    // The fish line's zkd and zkhje are joined as "rate/amount", e.g. 10/60 when untouched and
    // 8/48 at a card's rate.
    QTest::addColumn<QString>("fishRated");   // the fish line's zkd/zkhje
    QTest::addColumn<QString>("balance");     // the stored-value card's balance after
    // Voucher values are joined as yhhje/yye/xye, i.e. amount, balance before and balance after,
    // or "-" when xhpzhhz has no row.
    QTest::addColumn<QString>("voucher");     // yhhje/yye/xye, or "-"
    QTest::addColumn<QString>("points");      // bcjf, or "-"

    // Cash with 10 typed: the bill of 90 stays at rate 10, Sgsryhje takes the 10 and zkhje is 90 -
    // 10 = 80; btje 24, cbje 60 and qtje 6 add up to the 90, and the card keeps its 100.
    QTest::newRow("现金结帐, 优惠 10") << PaymentMethod::Cash << u"10"_s
        << QStringList{u"10"_s, u"80"_s, u"10"_s, u"0"_s, u"24"_s, u"60"_s, u"6"_s, u""_s} << u"10/60"_s
        << u"100"_s << u"-"_s << u"-"_s;
    // With cash plus vouchers, the 30 goes to zjje instead of Sgsryhje, and zkhje stays at the
    // full 90.
    QTest::newRow("现金+赠卷, 赠卷 30") << PaymentMethod::CashPlusVoucher << u"30"_s
        << QStringList{u"10"_s, u"90"_s, u"0"_s, u"30"_s, u"24"_s, u"60"_s, u"6"_s, u""_s} << u"10/60"_s
        << u"100"_s << u"-"_s << u"-"_s;
    // A bank card with nothing typed leaves every amount as posted: zkhje 90 and no card, voucher
    // or points row.
    QTest::newRow("银联卡结帐") << PaymentMethod::BankCard << u"0"_s
        << QStringList{u"10"_s, u"90"_s, u"0"_s, u"0"_s, u"24"_s, u"60"_s, u"6"_s, u""_s} << u"10/60"_s
        << u"100"_s << u"-"_s << u"-"_s;
    // The fish at the card's rate 8: 48; 48 + 24 + 6 = 78 from a balance of
    // 100; points on the fish's 60 before the rate at 10 per hundred.
    QTest::newRow("储值卡结帐") << PaymentMethod::StoredValueCard << u"0"_s
        << QStringList{u"8"_s, u"78"_s, u"0"_s, u"0"_s, u"24"_s, u"48"_s, u"6"_s, u"8001"_s} << u"8/48"_s
        << u"22"_s << u"78/100/22"_s << u"6"_s;
    // The typed 5 comes off the card's charge: 78 - 5 = 73, leaving 100 - 73 = 27 on card 8001.
    QTest::newRow("储值卡结帐, 优惠 5") << PaymentMethod::StoredValueCard << u"5"_s
        << QStringList{u"8"_s, u"73"_s, u"5"_s, u"0"_s, u"24"_s, u"48"_s, u"6"_s, u"8001"_s} << u"8/48"_s
        << u"27"_s << u"73/100/27"_s << u"6"_s;
    // A discount card prices at the same rate 8 and also takes off 5, giving 73, but card 8001's
    // balance stays 100 and the voucher row records 0 before and after.
    QTest::newRow("非储值卡结帐, 优惠 5") << PaymentMethod::DiscountCard << u"5"_s
        << QStringList{u"8"_s, u"73"_s, u"5"_s, u"0"_s, u"24"_s, u"48"_s, u"6"_s, u"9001"_s} << u"8/48"_s
        << u"100"_s << u"73/0/0"_s << u"6"_s;
}

void TestCreditSettlement::arrears()
{
    QFETCH(PaymentMethod, method);
    QFETCH(QString, discount);
    QFETCH(QStringList, head);
    QFETCH(QString, fishRated);
    QFETCH(QString, balance);
    QFETCH(QString, voucher);
    QFETCH(QString, points);

    // Posted on credit, the bill starts open, with sfybz 否; the test later expects 是 once it is
    // settled.
    const QString bill = postBill(u"A01"_s, PaymentMethod::Credit);
    QCOMPARE(bill, u"XHA01"_s);
    QCOMPARE(header(bill, u"sfybz"_s), u"否"_s);

    const auto result = settle(CreditKind::Arrears, input(method, bill, discount));
    QCOMPARE(result.outcome, CreditOutcome::Settled);

    const QString methodText = checkout::paymentMethodText(method);
    QCOMPARE(header(bill, u"sfybz"_s), u"是"_s);
    QCOMPARE(header(bill, u"jzfs"_s), methodText);
    // xsje keeps the posting's 90 whichever method pays; only the after-rate and discount columns
    // change.
    QCOMPARE(header(bill, u"xsje"_s), u"90"_s);
    QCOMPARE((QStringList{header(bill, u"zkd"_s), header(bill, u"zkhje"_s), header(bill, u"Sgsryhje"_s),
                          header(bill, u"zjje"_s), header(bill, u"btje"_s), header(bill, u"cbje"_s),
                          header(bill, u"qtje"_s), header(bill, u"khkh"_s)}),
             head);
    QCOMPARE(header(bill, u"jzr"_s), u"收银乙"_s);
    QCOMPARE(header(bill, u"djrq"_s), u"2026-03-20"_s);
    QCOMPARE(header(bill, u"nyf"_s), u"202603"_s);
    QCOMPARE(line(bill, u"红烧鱼"_s, u"zkd"_s) + u'/' + line(bill, u"红烧鱼"_s, u"zkhje"_s), fishRated);
    QCOMPARE(line(bill, u"啤酒"_s, u"zkhje"_s), u"24"_s);
    // Each line's remark records the change as 欠款结帐 --> followed by the paying method's text.
    QCOMPARE(line(bill, u"啤酒"_s, u"bz"_s), u"欠款结帐 --> "_s + methodText);
    QCOMPARE(line(bill, u"啤酒"_s, u"jzfs"_s), methodText);
    // The settlement updates the bill's three lines and its one header in place and adds no rows
    // to either table.
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb"_s), 3);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb"_s), 1);

    db::Query q(db());
    q.setSql(u"select ye from fkb where khkh='8001'"_s);
    q.open();
    QCOMPARE(q.money(u"ye"_s).toPlainString(), balance);
    // In these rows, only the two card methods write an xhpzhhz row; when it exists, it names the
    // bill and records the full 90 as xhje, before any card rate or discount.
    q.setSql(u"select yhhje, yye, xye, xhje, xhpzh, kzk from xhpzhhz"_s);
    q.open();
    QCOMPARE(q.isEmpty() ? u"-"_s
                         : q.money(u"yhhje"_s).toPlainString() + u'/' + q.money(u"yye"_s).toPlainString() + u'/'
                               + q.money(u"xye"_s).toPlainString(),
             voucher);
    if (!q.isEmpty()) {
        QCOMPARE(q.text(u"xhpzh"_s), bill);
        QCOMPARE(q.money(u"xhje"_s), money(u"90"_s));
    }
    // Points land in xfjfhzb under the bill's number; the cash, voucher and bank-card rows expect
    // no points row at all.
    q.setSql(u"select bcjf, reallsh from xfjfhzb"_s);
    q.open();
    QCOMPARE(q.isEmpty() ? u"-"_s : QString::number(q.real(u"bcjf"_s)), points);
    if (!q.isEmpty())
        QCOMPARE(q.text(u"reallsh"_s), bill);

    // The print: the card form for a card, the discount lines when one was typed.
    QCOMPARE(result.bill.cardForm, checkout::isCardMethod(method));
    // The print's labels are keyed by report field name: qzdlsh holds the bill, qrzt the method
    // and qjzr the operator.
    QCOMPARE(result.bill.labels.value(u"qzdlsh"_s), bill);
    QCOMPARE(result.bill.labels.value(u"qrzt"_s), methodText);
    QCOMPARE(result.bill.labels.value(u"qjzr"_s), u"收银乙"_s);
    // A discount typed as "0" leaves qyfje empty, while any other typed text is printed exactly as
    // typed.
    QCOMPARE(result.bill.labels.value(u"qyfje"_s), discount == u"0"_s ? QString() : discount);
    // The print carries all three of the bill's lines, and the first of them is in category 其它.
    QCOMPARE(result.bill.lines.size(), 3);
    QCOMPARE(result.bill.lines.first().dl, u"其它"_s);
}

void TestCreditSettlement::signedBill_data()
{
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("discount");
    // These are the six header amounts after settlement; the rate and xsje are checked separately
    // in signedBill.
    QTest::addColumn<QStringList>("head");  // zkhje, Sgsryhje, zjje, btje, cbje, qtje
    // These are the two caption and amount pairs of the print that change with the method.
    QTest::addColumn<QStringList>("print");  // QRLabel22, qyfje, QRLabel24, qzl

    // Signed at the unit's rate 9: the fish 54, the bill owes 84.
    QTest::newRow("现金结帐, 优惠 10") << PaymentMethod::Cash << u"10"_s
        << QStringList{u"74"_s, u"10"_s, u"0"_s, u"24"_s, u"60"_s, u"6"_s}
        << QStringList{u"优惠金额："_s, u"10"_s, u"优惠后总金额:"_s, u"74"_s};
    // Vouchers go to zjje, leaving zkhje at 84, and the print captions the 30 with 其中赠卷金额.
    QTest::newRow("现金+赠卷, 赠卷 30") << PaymentMethod::CashPlusVoucher << u"30"_s
        << QStringList{u"84"_s, u"0"_s, u"30"_s, u"24"_s, u"60"_s, u"6"_s}
        << QStringList{u"其中赠卷金额"_s, u"30"_s, u"优惠后总金额:"_s, u"84"_s};
    // Without vouchers the bill still prints its voucher line, at 0.
    QTest::newRow("现金+赠卷, 赠卷 0") << PaymentMethod::CashPlusVoucher << u"0"_s
        << QStringList{u"84"_s, u"0"_s, u"0"_s, u"24"_s, u"60"_s, u"6"_s}
        << QStringList{QString(), QString(), u"其中赠卷金额:"_s, u"0"_s};
    // A discount typed as 0.00 is not the "0" case: it is printed as typed, caption included.
    QTest::newRow("支票, 优惠 0.00") << PaymentMethod::Cheque << u"0.00"_s
        << QStringList{u"84"_s, u"0"_s, u"0"_s, u"24"_s, u"60"_s, u"6"_s}
        << QStringList{u"优惠金额："_s, u"0.00"_s, u"优惠后总金额:"_s, u"84"_s};
    // Hospitality prints none of the four labels, whatever is typed.
    QTest::newRow("招待, 优惠 0") << PaymentMethod::Hospitality << u"0"_s
        << QStringList{u"84"_s, u"0"_s, u"0"_s, u"24"_s, u"60"_s, u"6"_s}
        << QStringList{QString(), QString(), QString(), QString()};
}

void TestCreditSettlement::signedBill()
{
    QFETCH(PaymentMethod, method);
    QFETCH(QString, discount);
    QFETCH(QStringList, head);
    QFETCH(QStringList, print);

    // The signed bill is posted for unit D01 at the unit's rate 9, so the fish costs 54 and the
    // bill already owes 84 before it is settled.
    const QString bill = postBill(u"B02"_s, PaymentMethod::SignBill, u"D01 华兴公司"_s);
    QCOMPARE(bill, u"XHB02"_s);
    QCOMPARE(header(bill, u"zkhje"_s), u"84"_s);

    const auto result = settle(CreditKind::SignedBill, input(method, bill, discount));
    QCOMPARE(result.outcome, CreditOutcome::Settled);
    const QString methodText = checkout::paymentMethodText(method);
    QCOMPARE(header(bill, u"sfybz"_s), u"是"_s);
    QCOMPARE(header(bill, u"jzfs"_s), methodText);
    // khkh keeps the unit number taken from the posting's unit text.
    QCOMPARE(header(bill, u"khkh"_s), u"D01"_s);
    // The header expects rate 10 and xsje 90 even though the lines keep the unit's 9.
    QCOMPARE(header(bill, u"zkd"_s), u"10"_s);
    QCOMPARE(header(bill, u"xsje"_s), u"90"_s);
    QCOMPARE((QStringList{header(bill, u"zkhje"_s), header(bill, u"Sgsryhje"_s), header(bill, u"zjje"_s),
                          header(bill, u"btje"_s), header(bill, u"cbje"_s), header(bill, u"qtje"_s)}),
             head);
    // The lines keep the unit's rate and take the method and the remark.
    QCOMPARE(line(bill, u"红烧鱼"_s, u"zkd"_s), u"9"_s);
    QCOMPARE(line(bill, u"红烧鱼"_s, u"zkhje"_s), u"54"_s);
    QCOMPARE(line(bill, u"红烧鱼"_s, u"bz"_s), u"签单 --> "_s + methodText);
    QCOMPARE(line(bill, u"茶位"_s, u"jzfs"_s), methodText);
    QCOMPARE((QStringList{result.bill.labels.value(u"QRLabel22"_s), result.bill.labels.value(u"qyfje"_s),
                          result.bill.labels.value(u"QRLabel24"_s), result.bill.labels.value(u"qzl"_s)}),
             print);
    // qsdje prints the 84 owed in every row of the table.
    QCOMPARE(result.bill.labels.value(u"qsdje"_s), u"84"_s);
    QVERIFY(!result.bill.cardForm);
    // A signed-bill settlement writes no voucher row, and the stored-value card is refused for
    // this kind (see refusals_data).
    QCOMPARE(count(u"select count(*) as expr1001 from xhpzhhz"_s), 0);
}

void TestCreditSettlement::partyGuestsKept_data()
{
    QTest::addColumn<CreditKind>("kind");
    QTest::addColumn<PaymentMethod>("method");
    QTest::newRow("arrears, cash") << CreditKind::Arrears << PaymentMethod::Cash;
    QTest::newRow("arrears, stored-value card") << CreditKind::Arrears << PaymentMethod::StoredValueCard;
    QTest::newRow("signed bill, cheque") << CreditKind::SignedBill << PaymentMethod::Cheque;
}

// The checkout stores the party's guests on the header (a party of 12 at
// three tables, whose first line counts its own table's 4): the settlement
// keeps them, on the header and on the print.
void TestCreditSettlement::partyGuestsKept()
{
    QFETCH(CreditKind, kind);
    QFETCH(PaymentMethod, method);
    const bool arrears = kind == CreditKind::Arrears;
    const QString bill = arrears ? postBill(u"A01"_s, PaymentMethod::Credit)
                                 : postBill(u"A01"_s, PaymentMethod::SignBill, u"D01 华兴公司"_s);
    QVERIFY(!bill.isEmpty());
    // Sets rs on every header row; only the one bill exists at this point, so only its header
    // changes.
    exec(u"update ftxhhzb set rs= 12"_s);
    // Its beer line still counts 4, so rs differs between the header and the lines before the
    // settlement runs.
    QCOMPARE(line(bill, u"啤酒"_s, u"rs"_s), u"4"_s);

    const auto result = settle(kind, input(method, bill));
    QCOMPARE(result.outcome, CreditOutcome::Settled);
    QCOMPARE(header(bill, u"rs"_s), u"12"_s);
    QCOMPARE(result.bill.labels.value(u"qrs"_s), u"12"_s);
}

void TestCreditSettlement::refusals_data()
{
    QTest::addColumn<CreditKind>("kind");
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("invoice");    // ticked with this text, or not ticked when "-"
    QTest::addColumn<QString>("password");
    QTest::addColumn<CreditOutcome>("outcome");
    QTest::addColumn<QString>("message");

    // Short aliases keep each data row on one or two lines.
    const auto A = CreditKind::Arrears;
    const auto S = CreditKind::SignedBill;
    // Signed bills share this one refusal message for every method they refuse, where arrears
    // bills give a message per case.
    const QString refusedHere = u"单位挂帐补帐不能选择这种结帐方式"_s;
    QTest::newRow("arrears, no method") << A << PaymentMethod::None << u"0"_s << u""_s << u"-"_s << u"246"_s
                                        << CreditOutcome::NoMethod << u"请先选择结帐方式！"_s;
    QTest::newRow("arrears, separator") << A << PaymentMethod::Separator << u"0"_s << u""_s << u"-"_s << u"246"_s
                                        << CreditOutcome::Separator << u"请您先选择结帐方式"_s;
    QTest::newRow("arrears, 欠款结帐") << A << PaymentMethod::Credit << u"0"_s << u""_s << u"-"_s << u"246"_s
                                       << CreditOutcome::MethodRefused << u"不能选择这种结帐方式"_s;
    QTest::newRow("arrears, 签单") << A << PaymentMethod::SignBill << u"0"_s << u""_s << u"-"_s << u"246"_s
                                   << CreditOutcome::MethodRefused << u"不能选择这种结帐方式"_s;
    // A signed bill with no method chosen is refused with no message at all.
    QTest::newRow("signed, no method") << S << PaymentMethod::None << u"0"_s << u""_s << u"-"_s << u"246"_s
                                       << CreditOutcome::NoMethod << QString();
    QTest::newRow("signed, separator") << S << PaymentMethod::Separator << u"0"_s << u""_s << u"-"_s << u"246"_s
                                       << CreditOutcome::Separator << refusedHere;
    QTest::newRow("signed, 欠款结帐") << S << PaymentMethod::Credit << u"0"_s << u""_s << u"-"_s << u"246"_s
                                      << CreditOutcome::MethodRefused << refusedHere;
    QTest::newRow("signed, 签单") << S << PaymentMethod::SignBill << u"0"_s << u""_s << u"-"_s << u"246"_s
                                  << CreditOutcome::MethodRefused << refusedHere;
    QTest::newRow("signed, 储值卡结帐") << S << PaymentMethod::StoredValueCard << u"0"_s << u""_s << u"-"_s
                                        << u"246"_s << CreditOutcome::MethodRefused << refusedHere;
    // The letter o in "1o" makes the discount unreadable as a number; for cash plus vouchers the
    // same fault is reported as a voucher amount.
    QTest::newRow("discount no number") << A << PaymentMethod::Cash << u"1o"_s << u""_s << u"-"_s << u"246"_s
                                        << CreditOutcome::DiscountNotANumber << u"优惠金额格式输入不对！"_s;
    QTest::newRow("vouchers no number") << S << PaymentMethod::CashPlusVoucher << u"1o"_s << u""_s << u"-"_s
                                        << u"246"_s << CreditOutcome::DiscountNotANumber << u"赠卷金额格式输入不对！"_s;
    // "l00" begins with the letter l, so the amount received is not a number.
    QTest::newRow("received no number") << S << PaymentMethod::Cash << u"0"_s << u"l00"_s << u"-"_s << u"246"_s
                                        << CreditOutcome::ReceivedNotANumber << u"收到金额格式输入不对！"_s;
    QTest::newRow("received for a discount card no number")
        << A << PaymentMethod::DiscountCard << u"0"_s << u"5o"_s << u"-"_s << u"246"_s
        << CreditOutcome::ReceivedNotANumber << u"收到金额格式输入不对！"_s;
    // The invoice text must be a number whenever the invoice box is ticked; both a text in words
    // and an empty text are refused.
    QTest::newRow("invoice no number") << A << PaymentMethod::Cheque << u"0"_s << u""_s << u"九十"_s << u"246"_s
                                       << CreditOutcome::InvoiceNotANumber << u"发票金额格式输入不对！"_s;
    QTest::newRow("invoice empty") << S << PaymentMethod::Cheque << u"0"_s << u""_s << u""_s << u"246"_s
                                   << CreditOutcome::InvoiceNotANumber << u"发票金额格式输入不对！"_s;
    // A discount must lie between 0 and the amount owed, here the arrears bill's 90, so -1 and
    // 90.01 are both just outside the range.
    QTest::newRow("discount below 0") << A << PaymentMethod::Cash << u"-1"_s << u""_s << u"-"_s << u"246"_s
                                      << CreditOutcome::BadDiscount << u"优惠金额不能小于0，也不能超过应收金额！"_s;
    QTest::newRow("discount above the bill") << A << PaymentMethod::Cash << u"90.01"_s << u""_s << u"-"_s << u"246"_s
                                             << CreditOutcome::BadDiscount << u"优惠金额不能小于0，也不能超过应收金额！"_s;
    // The signed bill owes 84, so vouchers of 85 exceed it.
    QTest::newRow("vouchers above the bill") << S << PaymentMethod::CashPlusVoucher << u"85"_s << u""_s << u"-"_s
                                             << u"246"_s << CreditOutcome::BadDiscount
                                             << u"优惠金额不能小于0，也不能超过应收金额！"_s;
    QTest::newRow("card, wrong password") << A << PaymentMethod::StoredValueCard << u"0"_s << u""_s << u"-"_s
                                          << u"111"_s << CreditOutcome::CardRefused << u"卡号或密码不对！"_s;
    QTest::newRow("card, not stored value") << A << PaymentMethod::StoredValueCard << u"0"_s << u""_s << u"-"_s
                                            << u"246"_s << CreditOutcome::CardRefused << u"此卡不是储值卡！"_s;
    QTest::newRow("card, lost") << A << PaymentMethod::DiscountCard << u"0"_s << u""_s << u"-"_s << u"246"_s
                                << CreditOutcome::CardRefused << u"此卡已挂失，不能消费！"_s;
    QTest::newRow("card, balance short") << A << PaymentMethod::StoredValueCard << u"0"_s << u""_s << u"-"_s
                                         << u"246"_s << CreditOutcome::CardRefused << u"会员余额不足,请先充值！"_s;
}

// Each refusal writes nothing, and the bill can be settled afterwards.
void TestCreditSettlement::refusals()
{
    QFETCH(CreditKind, kind);
    QFETCH(PaymentMethod, method);
    QFETCH(QString, discount);
    QFETCH(QString, received);
    QFETCH(QString, invoice);
    QFETCH(QString, password);
    QFETCH(CreditOutcome, outcome);
    QFETCH(QString, message);

    const bool arrears = kind == CreditKind::Arrears;
    const QString bill = arrears ? postBill(u"A01"_s, PaymentMethod::Credit)
                                 : postBill(u"B02"_s, PaymentMethod::SignBill, u"D01 华兴公司"_s);
    QVERIFY(!bill.isEmpty());
    db::Query q(db());
    // The fixture change is chosen by the row's tag, so renaming one of those three rows silently
    // drops its setup.
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    if (tag.contains(u"not stored value"_s)) {
        // Marks card 8001 as not a stored-value card, which the row expects to be reported as
        // 此卡不是储值卡.
        q.setSql(u"update fkb set kbz='否' where khkh='8001'"_s);
        q.exec();
    } else if (tag.contains(u"lost"_s)) {
        // Flags card 9001 in gsb, which the row expects to be reported as 此卡已挂失.
        q.setSql(u"update gsb set gsflag='Y' where khkh='9001'"_s);
        q.exec();
    } else if (tag.contains(u"balance short"_s)) {
        q.setSql(u"update fkb set ye=770000 where khkh='8001'"_s);  // 77.00, the bill 78
        q.exec();
    }
    CreditInput in = input(method, bill, discount);
    // A discount card's amount received is typed into the card panel.
    (method == PaymentMethod::DiscountCard ? in.cardReceivedText : in.receivedText) = received;
    // "-" means the invoice box is not ticked; the text is passed along either way.
    in.invoice = invoice != u"-"_s;
    in.invoiceText = invoice;
    in.cardPassword = password;
    const QStringList before = snapshot();
    const auto result = settle(kind, in);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(CreditSettlement::messageFor(kind, result), message);
    QCOMPARE(snapshot(), before);
    // No transaction may be left open after a refusal.
    QVERIFY(!db().inTransaction());
    // The bill stays open, with sfybz 否, so it can still be settled afterwards.
    QCOMPARE(header(bill, u"sfybz"_s), u"否"_s);
}

// A bill settled is settled once: a second settlement (another desk, or a
// second OK after a failed print) is refused and writes nothing.
void TestCreditSettlement::settledOnce()
{
    const QString bill = postBill(u"A01"_s, PaymentMethod::Credit);
    QCOMPARE(settle(CreditKind::Arrears, input(PaymentMethod::Cash, bill)).outcome, CreditOutcome::Settled);
    const QStringList after = snapshot();
    // A second connection with the same settings acts as another desk; it sees the first desk's
    // committed settlement.
    db::Database other(testsupport::testDatabase().settings());
    QVERIFY(other.open(nullptr));
    // The second attempt uses the stored-value card, so a wrong acceptance would also change the
    // card's balance and the snapshot.
    const auto again = settle(CreditKind::Arrears, input(PaymentMethod::StoredValueCard, bill), &other);
    QCOMPARE(again.outcome, CreditOutcome::AlreadySettled);
    QCOMPARE(CreditSettlement::messageFor(CreditKind::Arrears, again), u"此单已经结帐，不能再补交！"_s);
    QCOMPARE(snapshot(), after);
    // Nor is an arrears bill settled as a signed bill.
    const QString arrearsBill = postBill(u"C03"_s, PaymentMethod::Credit);
    const QStringList before = snapshot();
    // A credit bill offered to the signed-bill settlement is refused as AlreadySettled, the same
    // outcome as a repeat.
    QCOMPARE(settle(CreditKind::SignedBill, input(PaymentMethod::Cash, arrearsBill)).outcome,
             CreditOutcome::AlreadySettled);
    QCOMPARE(snapshot(), before);
}

// Two desks pay the same bill at the same moment: exactly one succeeds, the
// card is charged once.
void TestCreditSettlement::settledOnceAtTwoDesks()
{
    const QString bill = postBill(u"A01"_s, PaymentMethod::Credit);
    QList<CreditOutcome> outcomes(2, CreditOutcome::Failed);
    // Each workstation runs the lambda on its own connection with index n, either 0 or 1, and
    // writes only its own slot; every slot starts as Failed, so a workstation that never finished
    // shows up.
    const QStringList errors = testsupport::atWorkstations(2, [&](db::Database &connection, int n) {
        outcomes[n] = CreditSettlement(connection, CreditKind::Arrears, desk(Later))
                          .settle(input(PaymentMethod::StoredValueCard, bill))
                          .outcome;
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(outcomes.count(CreditOutcome::Settled), 1);
    QCOMPARE(outcomes.count(CreditOutcome::AlreadySettled), 1);
    // A single voucher row shows the card was charged only once.
    QCOMPARE(count(u"select count(*) as expr1001 from xhpzhhz"_s), 1);
    // 220000 is the balance 22 in the stored unit, as 770000 stands for 77.00 in refusals: 100 -
    // 78, taken exactly once.
    QCOMPARE(count(u"select ye as expr1001 from fkb where khkh='8001'"_s), 220000);
}

// An arrears bill and a signed bill settled at two desks at once each keep
// their own lines, and the cashier's desk's work lines stay as they were.
void TestCreditSettlement::twoDesksKeepTheirLines()
{
    const QString arrears = postBill(u"A01"_s, PaymentMethod::Credit);
    const QString signedBill = postBill(u"B02"_s, PaymentMethod::SignBill, u"D01 华兴公司"_s);
    // A party gathered at the cashier's desk meanwhile.
    checkoutrows::addTable(db(), TableSpec{u"C03"_s});
    checkoutrows::addLine(db(), u"C03"_s, u"啤酒"_s, 1, u"8"_s, u"8"_s, u"吧台"_s);
    // The desk must hold the checkout lock before the CashierDesk below can be built on it.
    checkout::CheckoutLock lock(db(), u"收银台3"_s, u"收银丙"_s);
    QCOMPARE(lock.acquire(Posted), checkout::LockOutcome::Held);
    checkout::CashierDesk cashier(db(), lock, {u"收银丙"_s, u"45"_s, u"30"_s});
    cashier.rebuildCandidates(Posted);
    QCOMPARE(cashier.addCandidate(u"C03"_s, Posted), checkout::DeskOutcome::Done);
    // The checkout rows are captured after the candidate is added; the two settlements must leave
    // them exactly as they are here.
    const QString deskLines = checkoutrows::snapshot(db());

    QList<CreditOutcome> outcomes(2, CreditOutcome::Failed);
    const QStringList errors = testsupport::atWorkstations(2, [&](db::Database &connection, int n) {
        // Workstation 0 settles the arrears bill in cash, and workstation 1 settles the signed
        // bill by cheque.
        const bool first = n == 0;
        outcomes[n] = CreditSettlement(connection, first ? CreditKind::Arrears : CreditKind::SignedBill, desk(Later))
                          .settle(input(first ? PaymentMethod::Cash : PaymentMethod::Cheque, first ? arrears : signedBill))
                          .outcome;
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(outcomes, (QList<CreditOutcome>{CreditOutcome::Settled, CreditOutcome::Settled}));
    // Each bill's three lines carry only its own method, so neither settlement touched the other's
    // lines.
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb where reallsh='XHA01' and jzfs='现金结帐'"_s), 3);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb where reallsh='XHB02' and jzfs='支票'"_s), 3);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb"_s), 6);
    QCOMPARE(checkoutrows::snapshot(db()), deskLines);
}

void TestCreditSettlement::failureAtEveryStatement_data()
{
    QTest::addColumn<CreditKind>("kind");
    QTest::addColumn<PaymentMethod>("method");
    // One row for every method each kind accepts, found by asking accepts for every method number
    // below PaymentMethodCount, so a newly accepted method is covered without editing this table.
    for (const CreditKind kind : {CreditKind::Arrears, CreditKind::SignedBill}) {
        for (int m = 0; m < checkout::PaymentMethodCount; ++m) {
            if (!CreditSettlement::accepts(kind, PaymentMethod(m)))
                continue;
            const QString tag = (kind == CreditKind::Arrears ? u"arrears, "_s : u"signed, "_s)
                + checkout::paymentMethodText(PaymentMethod(m));
            QTest::newRow(qPrintable(tag)) << kind << PaymentMethod(m);
        }
    }
}

// A failure at any statement of the settlement leaves every row as it was,
// and the settlement then goes through.
void TestCreditSettlement::failureAtEveryStatement()
{
    QFETCH(CreditKind, kind);
    QFETCH(PaymentMethod, method);
    const bool arrears = kind == CreditKind::Arrears;
    const QString bill = arrears ? postBill(u"A01"_s, PaymentMethod::Credit)
                                 : postBill(u"B02"_s, PaymentMethod::SignBill, u"D01 华兴公司"_s);
    QVERIFY(!bill.isEmpty());
    // A discount of 2 and a ticked invoice of 80 make the discount and invoice writes part of the
    // run.
    CreditInput in = input(method, bill, u"2"_s);
    in.invoice = true;
    in.invoiceText = u"80"_s;
    const QStringList before = snapshot();
    int failures = 0;
    // Fails statement n for n = 1, 2, ... until the settlement goes through; each failed try must
    // roll back completely, so failures ends up as the number of statements before the last one
    // that can fail.
    for (int n = 1;; ++n) {
        // Caps the loop at 59 tries so a settlement that never succeeds fails the test instead of
        // looping forever.
        QVERIFY2(n < 60, "the settlement never went through");
        db().failStatementNumber(n);
        const auto result = settle(kind, in);
        // Injected failures are cleared before the checks so the assertions' own queries run
        // normally.
        db().clearInjectedFailures();
        if (result.outcome == CreditOutcome::Settled)
            break;
        ++failures;
        QCOMPARE(result.outcome, CreditOutcome::Failed);
        QVERIFY(!db().inTransaction());
        QCOMPARE(snapshot(), before);
    }
    // Fewer than four failures would mean the injection barely reached the settlement's
    // statements.
    QVERIFY2(failures >= 4, qPrintable(QString::number(failures)));
    qInfo("%d statements failed in turn", failures);
    QCOMPARE(header(bill, u"sfybz"_s), u"是"_s);
    // fpje holds the invoice text's 80 once the settlement goes through.
    QCOMPARE(header(bill, u"fpje"_s), u"80"_s);
}

// The arrears list offers the unpaid arrears bills only; a unit's list its
// open signed bills.
void TestCreditSettlement::lists()
{
    const QString a = postBill(u"A01"_s, PaymentMethod::Credit);
    const QString b = postBill(u"B02"_s, PaymentMethod::SignBill, u"D01 华兴公司"_s);
    // A bill paid in cash is never open, so neither list shows it.
    postBill(u"C03"_s, PaymentMethod::Cash);
    const QString d = postBill(u"D04"_s, PaymentMethod::Credit);
    // Both arrears bills are listed, A01 before D04; the signed bill appears only in its own list.
    QCOMPARE(CreditSettlement::openBillNumbers(db(), CreditKind::Arrears), (QStringList{a, d}));
    QCOMPARE(CreditSettlement::openBillNumbers(db(), CreditKind::SignedBill), QStringList{b});
    QCOMPARE(settle(CreditKind::Arrears, input(PaymentMethod::Cash, a)).outcome, CreditOutcome::Settled);
    QCOMPARE(CreditSettlement::openBillNumbers(db(), CreditKind::Arrears), QStringList{d});
    // tableName returns the table number followed by its name, and an empty string for an unknown
    // table.
    QCOMPARE(CreditSettlement::tableName(db(), u"A01"_s), u"A01 大厅"_s);
    QCOMPARE(CreditSettlement::tableName(db(), u"Z99"_s), QString());
}

void TestCreditSettlement::signBillQuery_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<checkout::SignBillQueryOutcome>("outcome");
    QTest::addColumn<QStringList>("bills");
    using O = checkout::SignBillQueryOutcome;
    // Across all units the list is A01, B02 and C03: D04 is settled, E05's unit is deleted and F06
    // is an arrears bill.
    QTest::newRow("all units") << u"2026-03-01"_s << u"2026-03-31"_s << u"所有"_s << O::Found
                               << QStringList{u"XHA01"_s, u"XHB02"_s, u"XHC03"_s};
    QTest::newRow("one unit") << u"2026-03-01"_s << u"2026-03-31"_s << u"D01 华兴公司"_s << O::Found
                              << QStringList{u"XHA01"_s, u"XHC03"_s};
    // A01 was posted on the tenth at 19:00, so a one-day range covering the tenth must include its
    // end day.
    QTest::newRow("one day, both ends included") << u"2026-03-10"_s << u"2026-03-10"_s << u"所有"_s << O::Found
                                                 << QStringList{u"XHA01"_s};
    // An end with a time of day is taken as given, covering C03 and B02, which were posted on
    // Posted's day.
    QTest::newRow("end with a time") << u"2026-03-11"_s << u"2026-03-15 23:59:59"_s << u"所有"_s << O::Found
                                     << QStringList{u"XHB02"_s, u"XHC03"_s};
    QTest::newRow("start after end") << u"2026-03-31"_s << u"2026-03-01"_s << u"所有"_s << O::NothingFound
                                     << QStringList{};
    // D02's only bill was posted on Posted's day, which falls outside a range that ends on the
    // tenth.
    QTest::newRow("unit without bills then") << u"2026-03-01"_s << u"2026-03-10"_s << u"D02 长江公司"_s
                                             << O::NothingFound << QStringList{};
    QTest::newRow("no start") << u""_s << u"2026-03-31"_s << u"所有"_s << O::NoDate << QStringList{};
    // Month 13 is refused as a bad date, and messageFor quotes the typed text back.
    QTest::newRow("not a date") << u"2026-13-01"_s << u"2026-03-31"_s << u"所有"_s << O::BadDate << QStringList{};
}

// Open signed bills of the units that exist, by date and unit; a settled
// signed bill, an arrears bill and a bill of a deleted unit are not listed.
void TestCreditSettlement::signBillQuery()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, unit);
    QFETCH(checkout::SignBillQueryOutcome, outcome);
    QFETCH(QStringList, bills);

    db::Query q(db());
    // Adds unit D02 and unit D03; D03 is deleted again after its bill is posted.
    q.setSql(u"insert into qddwb (dwbh, dwmc, zkd) values ('D02', '长江公司', 10), ('D03', '旧单位', 10)"_s);
    q.exec();
    const QDateTime tenth(QDate(2026, 3, 10), QTime(19, 0));
    QCOMPARE(postBill(u"A01"_s, PaymentMethod::SignBill, u"D01 华兴公司"_s, tenth), u"XHA01"_s);
    QCOMPARE(postBill(u"C03"_s, PaymentMethod::SignBill, u"D01 华兴公司"_s), u"XHC03"_s);
    QCOMPARE(postBill(u"B02"_s, PaymentMethod::SignBill, u"D02 长江公司"_s), u"XHB02"_s);
    QCOMPARE(postBill(u"D04"_s, PaymentMethod::SignBill, u"D01 华兴公司"_s), u"XHD04"_s);
    QCOMPARE(postBill(u"E05"_s, PaymentMethod::SignBill, u"D03 旧单位"_s), u"XHE05"_s);
    QCOMPARE(postBill(u"F06"_s, PaymentMethod::Credit), u"XHF06"_s);
    // Settling D04 takes it off the open list while leaving its row in place.
    QCOMPARE(settle(CreditKind::SignedBill, input(PaymentMethod::Cash, u"XHD04"_s)).outcome, CreditOutcome::Settled);
    q.setSql(u"delete from qddwb where dwbh='D03'"_s);
    q.exec();

    db::Query list(db());
    const checkout::SignBillQueryInput in{from, to, unit};
    QCOMPARE(checkout::SignBillQuery::open(list, in), outcome);
    // A query that was not opened is treated as an empty list, so the refusal outcomes compare as
    // no bills.
    QCOMPARE(list.isOpen() ? list.texts(u"reallsh"_s) : QStringList(), bills);
    if (outcome == checkout::SignBillQueryOutcome::BadDate)
        QCOMPARE(checkout::SignBillQuery::messageFor(outcome, in), u"“2026-13-01”不是有效的日期！"_s);
}

void TestCreditSettlement::signBillQueryTakesWholeDays_data()
{
    // The shared table of stamped times and from/to ranges is built around Posted's date.
    testsupport::addDayRangeRows(Posted.date(), false);
}

void TestCreditSettlement::signBillQueryTakesWholeDays()
{
    QFETCH(QString, stamped);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, found);
    QCOMPARE(postBill(u"A01"_s, PaymentMethod::SignBill, u"D01 华兴公司"_s), u"XHA01"_s);
    // The header's djrq is overwritten with the row's stamped time before the query runs.
    testsupport::stampDates(db(), u"ftxhhzb"_s, u"djrq"_s, stamped);
    db::Query list(db());
    QCOMPARE(checkout::SignBillQuery::open(list, {from, to, u"所有"_s}),
             found ? checkout::SignBillQueryOutcome::Found : checkout::SignBillQueryOutcome::NothingFound);
}

// QTEST_MAIN supplies main, which runs every private slot above in declaration order.
QTEST_MAIN(TestCreditSettlement)
#include "tst_creditsettlement.moc"
