// The checkout dialog's re-rating of the work lines (manual rate, sign-bill
// unit, member card) as a table over the sign of the quantity and whether the
// item takes discounts; card look-ups and the manual-discount password.

#include "checkout/cashierdesk.h"
#include "checkout/checkoutlock.h"
#include "tests/checkout/checkoutrows.h"
#include "core/dbhouse.h"
#include "core/passwordhash.h"
#include "core/db/query.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"
#include "checkout/workrates.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace checkout;
using checkoutrows::TableSpec;
using testsupport::TestContext;

Q_DECLARE_METATYPE(checkout::PaymentMethod)
Q_DECLARE_METATYPE(checkout::CardOutcome)

namespace {
const QDateTime Now(QDate(2026, 3, 15), QTime(20, 0, 0));

// One ftjzmxlsb row. The discounted amount is kept as plain text so the expected amounts can be
// compared exactly, including four decimal places.
struct Rated {
    double zkd;
    QString zkhje;
};
} // namespace

// db() and exec() come from ProgramDatabase, since this class declares neither.
class TestWorkRates : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // Adding A01 to a desk fills ftjzmxlsb with one row per order line, which rated() reads back.
    // The CashierDesk is local and gone after init(), but the rows it wrote stay.
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        m_lock = std::make_unique<CheckoutLock>(db(), u"desk-1"_s, u"kqm"_s);
        // Held is required before the desk or WorkRates can write.
        QCOMPARE(m_lock->acquire(Now), LockOutcome::Held);
        // One line of each kind: sold, returned and zero quantity; items that
        // take discounts, that do not, and a name without an item.
        checkoutrows::addItem(db(), u"红烧鱼"_s, true);
        checkoutrows::addItem(db(), u"啤酒"_s, false, u"吧台"_s);
        checkoutrows::addTable(db(), TableSpec{u"A01"_s});
        m_lines = {
            checkoutrows::addLine(db(), u"A01"_s, u"红烧鱼"_s, 2, u"30.05"_s, u"60.1"_s),
            checkoutrows::addLine(db(), u"A01"_s, u"红烧鱼"_s, -1, u"30.05"_s, u"-30.05"_s),
            checkoutrows::addLine(db(), u"A01"_s, u"红烧鱼"_s, 0, u"30.05"_s, u"0"_s),
            checkoutrows::addLine(db(), u"A01"_s, u"啤酒"_s, 3, u"8"_s, u"24"_s, u"吧台"_s),
            checkoutrows::addLine(db(), u"A01"_s, u"啤酒"_s, -1, u"8"_s, u"-8"_s, u"吧台"_s),
            checkoutrows::addLine(db(), u"A01"_s, u"临时菜"_s, 1, u"15"_s, u"15"_s),
        };
        // The two numbers in DeskSettings are passed as they are and are not under test here.
        CashierDesk desk(db(), *m_lock, DeskSettings{u"kqm"_s, u"45"_s, u"30"_s});
        QCOMPARE(desk.rebuildCandidates(Now), DeskOutcome::Done);
        QCOMPARE(desk.addCandidate(u"A01"_s, Now), DeskOutcome::Done);
        // Rates left from an earlier re-rating, to see which lines are left alone.
        exec(u"update ftjzmxlsb set zkd=9"_s);
    }
    // The lock goes before the context that owns its database.
    void cleanup()
    {
        m_lock.reset();
        m_ctx.reset();
    }

    void reRating_data();
    void reRating();
    void unitWithoutRate();
    void unknownUnit();
    void refusedWithoutTheDesk();
    void failureRewritesNothing();
    void cardLookUp_data();
    void cardLookUp();
    void discountPassword();

private:
    // Ordered by iid, so index i lines up with the i-th line added in init(), which is the order
    // the data rows list.
    QList<Rated> rated()
    {
        db::Query q(db());
        q.setSql(u"select zkd,zkhje from ftjzmxlsb order by iid"_s);
        q.open();
        QList<Rated> list;
        for (q.first(); !q.eof(); q.next())
            list << Rated{q.real(u"zkd"_s), q.money(u"zkhje"_s).toPlainString()};
        return list;
    }

    std::unique_ptr<TestContext> m_ctx;
    std::unique_ptr<CheckoutLock> m_lock;
    QList<qint64> m_lines;
};

void TestWorkRates::reRating_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<double>>("zkd");
    QTest::addColumn<QStringList>("zkhje");
    QTest::addColumn<QString>("total");
    // Lines: fish x2, fish return, fish x0, beer x3, beer return, item without a row.
    // Manual: discountable lines at the rate, the others at 10; quantity 0 untouched.
    QTest::newRow("manual 8") << u"manual"_s << QList<double>{8, 8, 9, 10, 10, 10}
                              << QStringList{u"48.08"_s, u"-24.04"_s, u"0"_s, u"24"_s, u"-8"_s, u"15"_s}
                              << u"55.04"_s;
    // At 10 the discountable lines keep their amounts, but their zkd is still rewritten from 9 to
    // 10.
    QTest::newRow("manual 10") << u"manual10"_s << QList<double>{10, 10, 9, 10, 10, 10}
                               << QStringList{u"60.1"_s, u"-30.05"_s, u"0"_s, u"24"_s, u"-8"_s, u"15"_s}
                               << u"61.05"_s;
    // Unit 7.5 and card 8.5: discountable lines only, the quantity 0 line too.
    QTest::newRow("unit 7.5") << u"unit"_s << QList<double>{7.5, 7.5, 7.5, 9, 9, 9}
                              << QStringList{u"45.075"_s, u"-22.5375"_s, u"0"_s, u"24"_s, u"-8"_s, u"15"_s}
                              << u"53.5375"_s;
    // 60.1 × 0.85 = 51.085 and −30.05 × 0.85 = −25.5425, so the total is 25.5425 + 24 − 8 + 15 =
    // 56.5425.
    QTest::newRow("card 8.5") << u"card"_s << QList<double>{8.5, 8.5, 8.5, 9, 9, 9}
                              << QStringList{u"51.085"_s, u"-25.5425"_s, u"0"_s, u"24"_s, u"-8"_s, u"15"_s}
                              << u"56.5425"_s;
}

void TestWorkRates::reRating()
{
    QFETCH(QString, how);
    QFETCH(QList<double>, zkd);
    QFETCH(QStringList, zkhje);
    QFETCH(QString, total);
    // The unit row is added for every row of the data table, but only the "unit" row reads it, as
    // the first entry of signBillUnits().
    exec(u"insert into qddwb(dwbh,dwmc,zkd) values('D01','市政府',7.5)"_s);
    WorkRates rates(db(), *m_lock);
    RateOutcome outcome = RateOutcome::Done;
    if (how == u"manual"_s)
        outcome = rates.applyManualRate(8, Now);
    else if (how == u"manual10"_s)
        outcome = rates.applyManualRate(10, Now);
    else if (how == u"unit"_s)
        outcome = rates.applyUnitRate(WorkRates::unitCodeOf(rates.signBillUnits().value(0)), Now);
    else
        outcome = rates.applyCardRate(8.5, Now);
    QCOMPARE(outcome, RateOutcome::Done);
    const QList<Rated> lines = rated();
    QCOMPARE(lines.size(), 6);
    for (int i = 0; i < lines.size(); ++i) {
        // Exact comparison of doubles holds because 7.5, 8, 8.5, 9 and 10 are exactly
        // representable.
        QCOMPARE(lines[i].zkd, zkd[i]);
        QCOMPARE(lines[i].zkhje, zkhje[i]);
    }
    // The discounted total must equal the sum of the six zkhje values listed in the row.
    QCOMPARE(rates.discountedTotal().toPlainString(), total);
}

void TestWorkRates::unitWithoutRate()
{
    // The unit is inserted with no rate, and every rate in qddwb is set to null, so D02 is the
    // only unit listed.
    exec(u"insert into qddwb(dwbh,dwmc) values('D02','无折扣单位')"_s);
    exec(u"update qddwb set zkd=null"_s);
    WorkRates rates(db(), *m_lock);
    QCOMPARE(rates.signBillUnits(), QStringList{u"D02 无折扣单位"_s});
    // A unit with a null rate is applied as 10: the first line gets zkd 10 and keeps its 60.1.
    QCOMPARE(rates.applyUnitRate(u"D02"_s, Now), RateOutcome::Done);
    QCOMPARE(rated().first().zkd, 10.0);
    QCOMPARE(rated().first().zkhje, u"60.1"_s);
}

void TestWorkRates::unknownUnit()
{
    WorkRates rates(db(), *m_lock);
    const auto before = rated();
    // An unknown unit is refused before any line is touched: the count is the same and the first
    // line still has the 9 set in init().
    QCOMPARE(rates.applyUnitRate(u"D99"_s, Now), RateOutcome::NoSuchUnit);
    QCOMPARE(rated().size(), before.size());
    QCOMPARE(rated().first().zkd, 9.0);
}

void TestWorkRates::refusedWithoutTheDesk()
{
    // A desk that was taken over rewrites nothing.
    CheckoutLock other(db(), u"desk-2"_s, u"李"_s);
    // Another desk takes the lock over from whoever holds it, so m_lock no longer holds it.
    QCOMPARE(other.takeOver(other.holder(), Now), LockOutcome::Held);
    WorkRates rates(db(), *m_lock);
    QCOMPARE(rates.applyManualRate(8, Now), RateOutcome::HeldElsewhere);
    QCOMPARE(rates.applyCardRate(8, Now), RateOutcome::HeldElsewhere);
    // Both refusals leave every line at the 9 set in init().
    for (const Rated &r : rated())
        QCOMPARE(r.zkd, 9.0);
}

void TestWorkRates::failureRewritesNothing()
{
    WorkRates rates(db(), *m_lock);
    const QString before = checkoutrows::snapshot(db());
    // The third line's update fails: the first two are not left rewritten.
    db().failStatementsContaining(u"update ftjzmxlsb set zkd"_s);
    bool threw = false;
    try {
        rates.applyManualRate(8, Now);
    } catch (const db::DbError &) {
        threw = true;
    }
    // Cleared before the assertions, so a failing QVERIFY does not leave injected failures behind.
    db().clearInjectedFailures();
    QVERIFY(threw);
    // The snapshot must match, so the rate change and the lines written before the failure are
    // rolled back together.
    QCOMPARE(checkoutrows::snapshot(db()), before);
}

void TestWorkRates::cardLookUp_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<CardOutcome>("outcome");
    QTest::addColumn<bool>("password");
    QTest::addColumn<double>("rate");
    // K001 is the gold type with a password and 8.5. Asked for as a discount card in the next row,
    // it is refused with rate 0.
    QTest::newRow("stored-value for 7") << u"K001"_s << PaymentMethod::StoredValueCard << CardOutcome::Found << true << 8.5;
    QTest::newRow("stored-value for 12") << u"K001"_s << PaymentMethod::DiscountCard << CardOutcome::NotDiscountCard
                                         << false << 0.0;
    // K002 has the type without a password, at 9.0; it is found as a discount card and refused as
    // a stored-value card.
    QTest::newRow("other card for 12") << u"K002"_s << PaymentMethod::DiscountCard << CardOutcome::Found << false << 9.0;
    QTest::newRow("other card for 7") << u"K002"_s << PaymentMethod::StoredValueCard << CardOutcome::NotStoredValue
                                      << false << 0.0;
    // No rate to give: refused, so that no line is rated at 0.
    QTest::newRow("type without a row") << u"K003"_s << PaymentMethod::DiscountCard << CardOutcome::TypeUnknown
                                        << false << 0.0;
    QTest::newRow("no such card") << u"K999"_s << PaymentMethod::StoredValueCard << CardOutcome::NoCard << false << 0.0;
}

void TestWorkRates::cardLookUp()
{
    QFETCH(QString, card);
    QFETCH(PaymentMethod, method);
    QFETCH(CardOutcome, outcome);
    QFETCH(bool, password);
    QFETCH(double, rate);
    db::Query q(db());
    q.setSql(u"insert into fyklxb(klx,sfymm,zk,jfl) values(:klx,:mm,:zk,1)"_s);
    // Two card types with their password flag and discount rate; K003's type is deliberately left
    // out.
    for (const auto &[klx, mm, zk] : {std::tuple{u"金卡"_s, true, 8.5}, std::tuple{u"银卡"_s, false, 9.0}}) {
        q.setParam(u"klx"_s, klx);
        q.setBool(u"mm"_s, mm);
        q.setParam(u"zk"_s, zk);
        q.exec();
    }
    q.setSql(u"insert into fkb(khkh,khmc,klx,kbz,ye,kdhzjf) values(:khkh,:khmc,:klx,:kbz,:ye,0)"_s);
    // kbz sets K001 apart from K002 and K003, and the rows show it as the only card found as a
    // stored-value card.
    for (const auto &[khkh, klx, kbz] : {std::tuple{u"K001"_s, u"金卡"_s, u"是"_s},
                                         std::tuple{u"K002"_s, u"银卡"_s, u"否"_s},
                                         std::tuple{u"K003"_s, u"旧卡"_s, u"否"_s}}) {
        q.setParam(u"khkh"_s, khkh);
        q.setParam(u"khmc"_s, u"张三"_s);
        q.setParam(u"klx"_s, klx);
        q.setParam(u"kbz"_s, kbz);
        q.setMoney(u"ye"_s, Money::fromText(u"500.5"_s));
        q.exec();
    }
    const CardLookup found = WorkRates(db(), *m_lock).lookUpCard(card, method);
    QCOMPARE(found.outcome, outcome);
    QCOMPARE(found.needsPassword, password);
    QCOMPARE(found.rate, rate);
    // Holder and balance are filled for every found card, refused or not; only NoCard leaves them
    // unchecked.
    if (outcome != CardOutcome::NoCard) {
        QCOMPARE(found.holder, u"张三"_s);
        QCOMPARE(found.balance, Money::fromText(u"500.5"_s));
    }
}

void TestWorkRates::discountPassword()
{
    // test3 is emptied first, so the one hash inserted is the only row lookups can match.
    exec(u"delete from test3"_s);
    db::Query q(db());
    q.setSql(u"insert into test3(ygbh) values(:ygbh)"_s);
    // Only the hash of the password is stored; the check must hash what is typed and compare.
    q.setParam(u"ygbh"_s, core::hashPassword(u"zk2026"_s));
    q.exec();
    WorkRates rates(db(), *m_lock);
    QVERIFY(rates.discountPasswordMatches(u"zk2026"_s));
    QVERIFY(!rates.discountPasswordMatches(u"zk2025"_s));
    // An empty password is refused, as is a wrong one.
    QVERIFY(!rates.discountPasswordMatches(QString()));
    // The stored hash itself is not a password.
    q.setSql(u"select ygbh from test3"_s);
    q.open();
    QVERIFY(!rates.discountPasswordMatches(q.text(u"ygbh"_s)));
}

QTEST_MAIN(TestWorkRates)
#include "tst_workrates.moc"
