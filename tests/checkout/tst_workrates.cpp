// The checkout dialog's re-rating of the work lines (manual rate, sign-bill
// unit, member card) as a table over the sign of the quantity and whether the
// item takes discounts; card look-ups, the manual-discount password and the
// discount amount's bounds.

#include "cashierdesk.h"
#include "checkoutlock.h"
#include "checkoutrequest.h"
#include "checkoutrows.h"
#include "dbhouse.h"
#include "passwordhash.h"
#include "query.h"
#include "testcontext.h"
#include "testdatabase.h"
#include "workrates.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace checkout;
using checkoutrows::TableSpec;
using testsupport::TestContext;

Q_DECLARE_METATYPE(checkout::PaymentMethod)
Q_DECLARE_METATYPE(checkout::CardOutcome)

namespace {
const QDateTime Now(QDate(2026, 3, 15), QTime(20, 0, 0));

struct Rated {
    double zkd;
    QString zkhje;
};
} // namespace

class TestWorkRates : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        m_lock = std::make_unique<CheckoutLock>(db(), u"desk-1"_s, u"kqm"_s);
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
        CashierDesk desk(db(), *m_lock, DeskSettings{u"kqm"_s, u"45"_s, u"30"_s});
        QCOMPARE(desk.rebuildCandidates(Now), DeskOutcome::Done);
        QCOMPARE(desk.addCandidate(u"A01"_s, Now), DeskOutcome::Done);
        // Rates left from an earlier re-rating, to see which lines are left alone.
        exec(u"update ftjzmxlsb set zkd=9"_s);
    }
    void cleanup()
    {
        m_lock.reset();
        m_ctx.reset();
    }

    void discounted_data();
    void discounted();
    void reRating_data();
    void reRating();
    void unitWithoutRate();
    void unknownUnit();
    void refusedWithoutTheDesk();
    void failureRewritesNothing();
    void cardLookUp_data();
    void cardLookUp();
    void discountPassword();
    void discountBounds_data();
    void discountBounds();
    void methodRules();

private:
    db::Database &db() { return dbhouse().adoacccon; }
    void exec(const QString &sql)
    {
        db::Query q(db());
        q.setSql(sql);
        q.exec();
    }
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

void TestWorkRates::discounted_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("result");
    QTest::newRow("8.5 of 60.1") << u"60.1"_s << 8.5 << u"51.085"_s;
    QTest::newRow("7.5 of a return") << u"-30.05"_s << 7.5 << u"-22.5375"_s;
    QTest::newRow("exact half rounds to even") << u"0.0003"_s << 5.0 << u"0.0002"_s;
    QTest::newRow("3.3 of 0.0005") << u"0.0005"_s << 3.3 << u"0.0002"_s;
    QTest::newRow("10 is none") << u"123.4567"_s << 10.0 << u"123.4567"_s;
    QTest::newRow("0") << u"50"_s << 0.0 << u"0"_s;
}

void TestWorkRates::discounted()
{
    QFETCH(QString, amount);
    QFETCH(double, rate);
    QFETCH(QString, result);
    QCOMPARE(checkout::discounted(Money::fromText(amount), rate).toPlainString(), result);
}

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
    QTest::newRow("manual 10") << u"manual10"_s << QList<double>{10, 10, 9, 10, 10, 10}
                               << QStringList{u"60.1"_s, u"-30.05"_s, u"0"_s, u"24"_s, u"-8"_s, u"15"_s}
                               << u"61.05"_s;
    // Unit 7.5 and card 8.5: discountable lines only, the quantity 0 line too.
    QTest::newRow("unit 7.5") << u"unit"_s << QList<double>{7.5, 7.5, 7.5, 9, 9, 9}
                              << QStringList{u"45.075"_s, u"-22.5375"_s, u"0"_s, u"24"_s, u"-8"_s, u"15"_s}
                              << u"53.5375"_s;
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
        QCOMPARE(lines[i].zkd, zkd[i]);
        QCOMPARE(lines[i].zkhje, zkhje[i]);
    }
    QCOMPARE(rates.discountedTotal().toPlainString(), total);
}

void TestWorkRates::unitWithoutRate()
{
    exec(u"insert into qddwb(dwbh,dwmc) values('D02','无折扣单位')"_s);
    exec(u"update qddwb set zkd=null"_s);
    WorkRates rates(db(), *m_lock);
    QCOMPARE(rates.signBillUnits(), QStringList{u"D02 无折扣单位"_s});
    QCOMPARE(rates.applyUnitRate(u"D02"_s, Now), RateOutcome::Done);
    QCOMPARE(rated().first().zkd, 10.0);
    QCOMPARE(rated().first().zkhje, u"60.1"_s);
}

void TestWorkRates::unknownUnit()
{
    WorkRates rates(db(), *m_lock);
    const auto before = rated();
    QCOMPARE(rates.applyUnitRate(u"D99"_s, Now), RateOutcome::NoSuchUnit);
    QCOMPARE(rated().size(), before.size());
    QCOMPARE(rated().first().zkd, 9.0);
}

void TestWorkRates::refusedWithoutTheDesk()
{
    // A desk that was taken over rewrites nothing.
    CheckoutLock other(db(), u"desk-2"_s, u"李"_s);
    QCOMPARE(other.takeOver(other.holder(), Now), LockOutcome::Held);
    WorkRates rates(db(), *m_lock);
    QCOMPARE(rates.applyManualRate(8, Now), RateOutcome::HeldElsewhere);
    QCOMPARE(rates.applyCardRate(8, Now), RateOutcome::HeldElsewhere);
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
    db().clearInjectedFailures();
    QVERIFY(threw);
    QCOMPARE(checkoutrows::snapshot(db()), before);
}

void TestWorkRates::cardLookUp_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<CardOutcome>("outcome");
    QTest::addColumn<bool>("password");
    QTest::addColumn<double>("rate");
    QTest::newRow("stored-value for 7") << u"K001"_s << PaymentMethod::StoredValueCard << CardOutcome::Found << true << 8.5;
    QTest::newRow("stored-value for 12") << u"K001"_s << PaymentMethod::DiscountCard << CardOutcome::NotDiscountCard
                                         << false << 0.0;
    QTest::newRow("other card for 12") << u"K002"_s << PaymentMethod::DiscountCard << CardOutcome::Found << false << 9.0;
    QTest::newRow("other card for 7") << u"K002"_s << PaymentMethod::StoredValueCard << CardOutcome::NotStoredValue
                                      << false << 0.0;
    QTest::newRow("type without a row") << u"K003"_s << PaymentMethod::DiscountCard << CardOutcome::Found << false
                                        << 0.0;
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
    for (const auto &[klx, mm, zk] : {std::tuple{u"金卡"_s, true, 8.5}, std::tuple{u"银卡"_s, false, 9.0}}) {
        q.setParam(u"klx"_s, klx);
        q.setBool(u"mm"_s, mm);
        q.setParam(u"zk"_s, zk);
        q.exec();
    }
    q.setSql(u"insert into fkb(khkh,khmc,klx,kbz,ye,kdhzjf) values(:khkh,:khmc,:klx,:kbz,:ye,0)"_s);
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
    if (outcome != CardOutcome::NoCard) {
        QCOMPARE(found.holder, u"张三"_s);
        QCOMPARE(found.balance, Money::fromText(u"500.5"_s));
    }
}

void TestWorkRates::discountPassword()
{
    exec(u"delete from test3"_s);
    db::Query q(db());
    q.setSql(u"insert into test3(ygbh) values(:ygbh)"_s);
    q.setParam(u"ygbh"_s, core::hashPassword(u"zk2026"_s));
    q.exec();
    WorkRates rates(db(), *m_lock);
    QVERIFY(rates.discountPasswordMatches(u"zk2026"_s));
    QVERIFY(!rates.discountPasswordMatches(u"zk2025"_s));
    QVERIFY(!rates.discountPasswordMatches(QString()));
    // The stored hash itself is not a password.
    q.setSql(u"select ygbh from test3"_s);
    q.open();
    QVERIFY(!rates.discountPasswordMatches(q.text(u"ygbh"_s)));
}

void TestWorkRates::discountBounds_data()
{
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<bool>("accepted");
    // Total 100, discounted total 80.
    QTest::newRow("cash 0") << PaymentMethod::Cash << false << u"0"_s << true;
    QTest::newRow("cash 0.5") << PaymentMethod::Cash << false << u"0.5"_s << true;
    QTest::newRow("cash all") << PaymentMethod::Cash << false << u"100"_s << true;
    QTest::newRow("cash above") << PaymentMethod::Cash << false << u"100.01"_s << false;
    QTest::newRow("cash negative") << PaymentMethod::Cash << false << u"-1"_s << false;
    QTest::newRow("manual rate: above discounted") << PaymentMethod::Cash << true << u"90"_s << false;
    QTest::newRow("manual rate: within") << PaymentMethod::Cash << true << u"80"_s << true;
    QTest::newRow("stored-value card above discounted") << PaymentMethod::StoredValueCard << false << u"81"_s << false;
    QTest::newRow("discount card within") << PaymentMethod::DiscountCard << false << u"80"_s << true;
    QTest::newRow("sign-bill above discounted") << PaymentMethod::SignBill << false << u"85"_s << false;
    QTest::newRow("voucher part within") << PaymentMethod::CashAndVoucher << false << u"100"_s << true;
    QTest::newRow("voucher part above") << PaymentMethod::CashAndVoucher << false << u"101"_s << false;
}

void TestWorkRates::discountBounds()
{
    QFETCH(PaymentMethod, method);
    QFETCH(bool, manual);
    QFETCH(QString, discount);
    QFETCH(bool, accepted);
    CheckoutRequest r;
    r.method = method;
    r.total = Money::fromWhole(100);
    r.discountedTotal = Money::fromWhole(80);
    r.manualDiscount = manual;
    r.discount = Money::fromText(discount);
    QCOMPARE(checkDiscount(r).isEmpty(), accepted);
}

void TestWorkRates::methodRules()
{
    QCOMPARE(paymentMethodTexts().size(), 13);
    QCOMPARE(paymentMethodText(PaymentMethod::Separator), u"."_s);
    QCOMPARE(paymentMethodText(PaymentMethod::DiscountCard), u"非储值卡结帐"_s);
    QStringList manual;
    for (int i = 0; i < 13; ++i) {
        if (acceptsManualDiscount(PaymentMethod(i)))
            manual << QString::number(i);
    }
    QCOMPARE(manual, (QStringList{u"0"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}));
    QVERIFY(!takesDiscountAmount(PaymentMethod::Arrears));
    QVERIFY(!takesDiscountAmount(PaymentMethod::SignBill));
    QVERIFY(takesDiscountAmount(PaymentMethod::Voucher));
}

QTEST_MAIN(TestWorkRates)
#include "tst_workrates.moc"
