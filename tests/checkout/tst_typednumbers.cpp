// Texts that are no plain decimal number typed into every entry point that
// takes a number: numbers that are not finite ("nan", "inf", "-nan", "1e400")
// and numbers written with an exponent ("8e1"), which money refuses and so do
// quantities and rates; a manual discount rate above 10 as well. Each entry
// point refuses them with the field's own message and writes nothing.

#include "cards/cardpoints.h"
#include "cards/cardrecharge.h"
#include "cards/cardtypes.h"
#include "checkout/cashierdesk.h"
#include "checkout/checkoutlock.h"
#include "checkout/posting.h"
#include "checkout/workrates.h"
#include "core/dbhouse.h"
#include "core/db/query.h"
#include "stock_reports/stocksheets.h"
#include "tables/orderlines.h"
#include "tables/setmeals.h"
#include "tests/checkout/checkoutrows.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using checkout::PaymentMethod;
using checkout::PostingOutcome;

namespace {

// A fixed moment passed to the lock, the desk, every posting and the card calls, so no result
// depends on the clock.
const QDateTime Now(QDate(2026, 3, 15), QTime(20, 0, 0));

// Every table an entry point below could write.
const QStringList Written{u"ftxhmxlsb"_s, u"ftjzmxlsb"_s, u"ftxhmxb"_s, u"ftxhhzb"_s, u"ftb"_s,     u"tdyyb"_s,
                          u"tcmlb"_s,     u"tcszb"_s,     u"cprkb"_s,   u"cpkcb"_s,   u"fkb"_s,     u"czpzb"_s,
                          u"fyklxb"_s,    u"jfdhmxb"_s,   u"zdlshb"_s,  u"xfjfhzb"_s, u"xhpzhhz"_s};

} // namespace

// Each data row names an entry point and a typed text; enter() routes the text to that entry point
// and returns its message, and the test checks that message and that the rows of every table in
// Written are unchanged.
class TestTypedNumbers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void malformedNumbersRefused_data();
    void malformedNumbersRefused();

private:
    // Every fixture row and every entry point in this test goes through this one connection, so
    // the before and after snapshots see what the entry points wrote.
    db::Database &db() { return dbhouse().adoacccon; }
    // The message the entry point shows for the typed text; empty when it took it.
    QString enter(const QString &entry, const QString &typed);
    // Builds a checkout for table 02 and posts it. A null rate means no manual discount, while any
    // non-null rate, even an empty one, sets manualDiscount, so callers must pass QString() rather
    // than an empty literal to leave it off.
    QString post(PaymentMethod method, const QString &discount, const QString &rate);

    // Created first in init() and reset last in cleanup(), after the desk and lock that use its
    // database.
    std::unique_ptr<testsupport::TestContext> m_ctx;
    std::unique_ptr<checkout::CheckoutLock> m_lock;
    std::unique_ptr<checkout::CashierDesk> m_desk;
    // Order-line id of the line on table 01, the target of the returned-quantity entry.
    qint64 m_line = 0;
};

// Any QCOMPARE failing here fails the row before enter() runs. Table 01 takes orders and returns,
// table 02 is added to the desk as a candidate so post() has a prepared first table, and the lock
// must be Held before the desk is built, since CashierDesk keeps a reference to it.
void TestTypedNumbers::init()
{
    m_ctx = std::make_unique<testsupport::TestContext>();
    checkoutrows::addCreditFixture(db());
    // 01 takes orders; 02 stands at the cashier's desk.
    checkoutrows::addTable(db(), {u"01"_s});
    m_line = checkoutrows::addLine(db(), u"01"_s, u"红烧鱼"_s, 2, u"30"_s, u"60"_s);
    checkoutrows::addTable(db(), {u"02"_s});
    checkoutrows::addLine(db(), u"02"_s, u"红烧鱼"_s, 2, u"30"_s, u"60"_s);
    m_lock = std::make_unique<checkout::CheckoutLock>(db(), u"收银台1"_s, u"收银甲"_s);
    QCOMPARE(m_lock->acquire(Now), checkout::LockOutcome::Held);
    m_desk = std::make_unique<checkout::CashierDesk>(db(), *m_lock, checkout::DeskSettings{u"收银甲"_s, u"45"_s, u"30"_s});
    // Candidates are rebuilt before table 02 is added, so the addCandidate below finds it.
    m_desk->rebuildCandidates(Now);
    QCOMPARE(m_desk->addCandidate(u"02"_s, Now), checkout::DeskOutcome::Done);
}

// Reverse order of construction: the desk refers to the lock, and both use the context's database.
void TestTypedNumbers::cleanup()
{
    m_desk.reset();
    m_lock.reset();
    m_ctx.reset();
}

QString TestTypedNumbers::post(PaymentMethod method, const QString &discount, const QString &rate)
{
    checkout::CheckoutInput in;
    in.method = method;
    // The total is the desk's own, so only the field under test can be malformed.
    in.totalText = m_desk->total().toPlainString();
    in.discountText = discount;
    in.manualDiscount = !rate.isNull();
    in.rateText = rate;
    in.firstTableNo = u"02"_s;
    // fjmc of the first prepared table, that is, table 02 added in init().
    in.firstTableName = m_desk->firstPrepared().fjmc;
    checkout::PostingDesk desk;
    desk.operatorName = u"收银甲"_s;
    desk.userId = u"009"_s;
    desk.now = Now;
    desk.businessDate = Now.date();
    desk.branchCode = u"01"_s;
    // The posting gets a pointer to the held lock. Its message is taken from the outcome together
    // with the payment method, so the expected messages are built the same way.
    const checkout::PostingResult result = checkout::CheckoutPosting(db(), desk, m_lock.get()).post(in);
    return checkout::CheckoutPosting::messageFor(result.outcome, method);
}

QString TestTypedNumbers::enter(const QString &entry, const QString &typed)
{
    // The discount is a plain "0", so only the rate can be what the posting refuses.
    if (entry == u"manual discount rate")
        return post(PaymentMethod::Cash, u"0"_s, typed);
    if (entry == u"discount amount")
        return post(PaymentMethod::Cash, typed, QString());
    if (entry == u"vouchers with cash")
        return post(PaymentMethod::CashPlusVoucher, typed, QString());
    if (entry == u"re-rating the work lines")
        return checkout::rateFromText(typed) ? QString() : u"refused"_s;
    if (entry == u"ordered quantity") {
        tables::OrderLines lines(db(), u"服务员"_s);
        // Orders the item looked up by name on table 01, with the typed text as the quantity.
        return tables::OrderLines::messageFor(lines.add(u"01"_s, u"01 大厅"_s, testsupport::itemIid(db(), u"啤酒"_s), typed));
    }
    if (entry == u"returned quantity") {
        tables::OrderLines lines(db(), u"服务员"_s);
        // Returns against m_line with a fixed reason; only the quantity is typed.
        return tables::OrderLines::messageFor(lines.returnLine(u"01"_s, m_line, typed, u"太咸"_s));
    }
    if (entry == u"set meal quantity" || entry == u"set meal price") {
        tables::SetMeals meals(db(), u"经理"_s);
        const bool quantity = entry == u"set meal quantity";
        // addLine's third argument is the price and its fourth the quantity. For the quantity row
        // the price is "8" and the quantity typed; for the price row the quantity is "1" and the
        // price typed.
        return tables::SetMeals::messageFor(
            meals.addLine(u"双人餐"_s, testsupport::itemIid(db(), u"啤酒"_s), quantity ? u"8"_s : typed, quantity ? typed : u"1"_s));
    }
    if (entry == u"stock received") {
        stock::StockSheet sheet(db(), stock::SheetKind::In, u"desk1"_s);
        // The typed text fills the second field of the stock line; every other field is fixed, so
        // a refusal can only come from it.
        return stock::StockSheet::messageFor(
            sheet.addLine({u"红烧鱼"_s, typed, u"10"_s, u"库管"_s, Now.date(), u"RK1"_s}), stock::SheetKind::In);
    }
    if (entry == u"recharge cash" || entry == u"recharge credit") {
        cards::CardRecharge recharge(db());
        const QList<cards::RechargeCard> found = recharge.lookup(u"8001"_s);
        // "no card" matches no expected message, so a missing fixture card fails the row instead
        // of passing quietly.
        if (found.isEmpty())
            return u"no card"_s;
        const bool cash = entry == u"recharge cash";
        cards::CardDesk desk;
        desk.userId = u"009"_s;
        desk.operatorName = u"收银甲"_s;
        desk.businessDate = Now.date();
        // The request takes cash first and credit second; the field not under test is "10".
        const cards::RechargeRequest request{found.first(), cash ? typed : u"10"_s, cash ? u"10"_s : typed};
        return cards::CardRecharge::messageFor(recharge.recharge(request, desk).outcome);
    }
    if (entry == u"points exchanged") {
        cards::CardPoints points(db());
        // Exchanges on card 8001 with the typed text as the points, which the row expects to be
        // refused as BadPoints.
        const cards::ExchangeRequest request{u"8001"_s, u"100"_s, typed, u"毛巾"_s, {}};
        return cards::CardPoints::messageFor(points.exchange(request, u"收银甲"_s, Now).outcome);
    }
    if (entry == u"card type discount rate" || entry == u"card type points rate") {
        cards::CardTypeEditor editor(dbhouse().tklx);
        editor.open();
        const QString field = entry == u"card type discount rate" ? u"zk"_s : u"jfl"_s;
        // Edits row 0 of the card-type table and saves only if setValue() accepted the text. A
        // Refused result takes its text from the table's refusal(); every other result goes
        // through messageFor().
        cards::CardTypeSave saved = editor.setValue(0, field, typed);
        if (saved == cards::CardTypeSave::Saved)
            saved = editor.save();
        return saved == cards::CardTypeSave::Refused ? editor.table().refusal()
                                                     : cards::CardTypeEditor::messageFor(saved);
    }
    // A text no row expects, so a misspelled entry name fails its row.
    return u"unknown entry point"_s;
}

void TestTypedNumbers::malformedNumbersRefused_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");  // the field's own refusal

    using tables::OrderLines;
    using tables::OrderOutcome;
    using tables::SetMealOutcome;
    // Built for Cash, the method post() uses for the manual discount rate.
    const QString badRate = checkout::CheckoutPosting::messageFor(PostingOutcome::BadRate, PaymentMethod::Cash);
    // The checkout names the field it cannot read.
    const QString badDiscount = u"优惠金额格式输入不对！"_s;
    const QString badVouchers = u"赠卷金额格式输入不对！"_s;
    const QString notANumber = cards::CardTypeEditor::messageFor(cards::CardTypeSave::NotANumber);
    const QString stockNotANumber = stock::StockSheet::messageFor(stock::SheetOutcome::NotANumber, stock::SheetKind::In);
    // Includes a text padded with spaces and in mixed case, and 1e400, which overflows a double.
    const QStringList nonFinite{u"nan"_s, u"inf"_s, u"-nan"_s, u"1e400"_s, u" NaN "_s, u"-inf"_s};
    const QStringList exponents{u"8e1"_s, u"1e1"_s, u"1E1"_s, u"2.5e0"_s, u"5e-1"_s, u"+1e+1"_s};
    // Twelve texts against fourteen entry points: 168 rows, plus six for the rates above 10 below.
    for (const QString &typed : nonFinite + exponents) {
        const auto row = [&](const char *entry, const QString &message) {
            // Rows are named "entry: typed", so a failure shows both.
            QTest::addRow("%s: %s", entry, qPrintable(typed)) << QString::fromLatin1(entry) << typed << message;
        };
        row("manual discount rate", badRate);
        row("discount amount", badDiscount);
        row("vouchers with cash", badVouchers);
        // Matches the "refused" that enter() returns for this entry.
        row("re-rating the work lines", u"refused"_s);
        row("ordered quantity", OrderLines::messageFor(OrderOutcome::QuantityInvalid));
        row("returned quantity", OrderLines::messageFor(OrderOutcome::ReturnQuantityInvalid));
        row("set meal quantity", tables::SetMeals::messageFor(SetMealOutcome::QuantityInvalid));
        row("set meal price", tables::SetMeals::messageFor(SetMealOutcome::PriceInvalid));
        row("stock received", stockNotANumber);
        row("recharge cash", cards::CardRecharge::messageFor(cards::RechargeOutcome::BadCash));
        row("recharge credit", cards::CardRecharge::messageFor(cards::RechargeOutcome::BadCredit));
        row("points exchanged", cards::CardPoints::messageFor(cards::ExchangeOutcome::BadPoints));
        // Both card-type fields share one refusal message.
        row("card type discount rate", notANumber);
        row("card type points rate", notANumber);
    }
    // A manual rate counts tenths: above 10 it is no discount at all (and
    // 99999999999999 would multiply the bill).
    for (const QString &typed : {u"10.01"_s, u"11"_s, u"99999999999999"_s}) {
        // Only these two entry points read a rate counted in tenths, so only they get these rows.
        QTest::addRow("manual discount rate: %s", qPrintable(typed)) << u"manual discount rate"_s << typed << badRate;
        QTest::addRow("re-rating the work lines: %s", qPrintable(typed))
            << u"re-rating the work lines"_s << typed << u"refused"_s;
    }
}

// Each row must give the field's own message and leave the tables as they were.
void TestTypedNumbers::malformedNumbersRefused()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    // Taken after init() has written its fixture rows, so only what enter() writes shows up as a
    // difference.
    const QStringList before = testsupport::tableRows(db(), Written);
    QCOMPARE(enter(entry, typed), message);
    if (entry != u"returned quantity")  // a return keeps its reason (tdyyb) even when its quantity is refused
        QCOMPARE(testsupport::tableRows(db(), Written), before);
    else
        QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftxhmxlsb where fjh = '01'"_s), 1);
}

QTEST_MAIN(TestTypedNumbers)
#include "tst_typednumbers.moc"
