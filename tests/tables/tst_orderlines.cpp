// The open order of a table: adding, deleting and renumbering, returns and
// gifts, set meals, guest details, kitchen marking, the checkout lock; and
// change and merge of tables, atomic when a statement fails.

#include "core/dbhouse.h"
#include "core/db/dbtime.h"
#include "tables/orderlines.h"
#include "core/db/query.h"
#include "tests/tables/tablerows.h"
#include "tables/tabletransfer.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tables;
using testsupport::TestContext;

// Drives OrderLines and TableTransfer against the program's test database, then reads the rows
// back with plain queries instead of trusting the classes' own getters. Before each test, init
// fixes the clock and sets up the tables: A01 and A03 occupied with parties of 4 and 2 guests, A02
// free with no party, and three menu items. Tests that expect a refusal or a failed statement take
// a snapshot string first and compare it afterwards, so any stray write shows up. Data-driven
// tests pair each function with a _data function of QTest rows, and registering OrderOutcome as a
// metatype lets those rows carry it as a column.
Q_DECLARE_METATYPE(tables::OrderOutcome)

namespace {

// One row of ftxhmxlsb as linesOf reads it; the two amounts are kept as Money text with four
// decimals, so rows compare exactly against strings such as "30.0000".
struct Line {
    int xh;
    QString xmmcbz;
    double sl;
    QString xsje;
    QString zkhje;
};

} // namespace

// Test fixture; ProgramDatabase supplies db(), which the helpers and the classes under test share.
class TestOrderLines : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // QtTest runs this before every test function, so each test starts from the same three tables,
    // two parties and three items.
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        // The fixed clock is what add stamps into Djsj, and it is deliberately not the parties'
        // 17:00 opening time, so a test can tell a line's time from the table's.
        m_ctx->clock().set(QDateTime(QDate(2026, 3, 15), QTime(18, 5, 9)));
        tablerows::addTable(db(), u"A01"_s, u"占用"_s);
        tablerows::addTable(db(), u"A02"_s, u"空闲"_s);
        tablerows::addTable(db(), u"A03"_s, u"占用"_s);
        // The guest counts 4 and 2 are chosen so the merge tests expect 4 + 2 = 6.
        setParty(u"A01"_s, u"XH001"_s, u"M-1"_s, u"张三"_s, 4);
        setParty(u"A03"_s, u"XH003"_s, u"M-3"_s, u"李四"_s, 2);
        m_fish = addItem(u"红烧鱼"_s, u"HSY"_s, u"热菜"_s, u"30"_s);
        m_soup = addItem(u"汉水汤"_s, u"HST"_s, u"汤类"_s, u"12"_s);
        m_rice = addItem(u"米饭"_s, u"MF"_s, u"主食"_s, u"2"_s);
    }
    // Drops the fixed clock and context after each test, so no test inherits another's time.
    void cleanup() { m_ctx.reset(); }

    void addWritesTheLine();
    void addQuantity_data();
    void addQuantity();
    void search_data();
    void search();
    void deleteRenumbers();
    void lockRefusesEveryChange();
    void settledTableRefusesEveryChange_data();
    void settledTableRefusesEveryChange();
    void returnsAndGifts_data();
    void returnsAndGifts();
    void reasonsRemembered();
    void setMeal_data();
    void setMeal();
    void guestDetails();
    void kitchenMarking();
    void changeTable();
    void changeTableWithoutLines();
    void mergeTables();
    void mergeGivesTargetLinesBothParties();
    void failureLeavesBothTables_data();
    void failureLeavesBothTables();
    void secondWorkstationFirst();

private:
    // A new OrderLines on the shared database for each call, working as operator "kqm";
    // addWritesTheLine finds that name in the line's Czy column.
    OrderLines lines() { return OrderLines(db(), u"kqm"_s); }
    // Writes a party straight into the ftb row, bypassing OrderLines, so add can later be checked
    // to copy these fields from the table row.
    void setParty(const QString &fjh, const QString &serial, const QString &manual, const QString &waiter, int guests)
    {
        db::Query q(db());
        q.setSql(u"update ftb set zdlsh= :z,sgdh= :s,fwy= :w,xhrs= :n,rq= :rq,djsj= :djsj where fjh= :fjh"_s);
        q.setParam(u"z"_s, serial);
        q.setParam(u"s"_s, manual);
        q.setParam(u"w"_s, waiter);
        q.setParam(u"n"_s, guests);
        q.setDate(u"rq"_s, QDate(2026, 3, 15));
        q.setDateTime(u"djsj"_s, QDateTime(QDate(2026, 3, 15), QTime(17, 0)));
        q.setParam(u"fjh"_s, fjh);
        q.exec();
    }
    qint64 addItem(const QString &name, const QString &code, const QString &xl, const QString &price,
                   const QString &dl = u"厨部"_s)
    {
        return tablerows::addItem(db(), name, code, xl, price, dl);
    }
    // Lines come ordered by iid, and the tests take the highest iid to be the line written last.
    QList<Line> linesOf(const QString &fjh)
    {
        db::Query q(db());
        q.setSql(u"select * from ftxhmxlsb where fjh= :fjh order by iid"_s);
        q.setParam(u"fjh"_s, fjh);
        q.open();
        QList<Line> result;
        for (q.first(); !q.eof(); q.next())
            result << Line{int(q.integer(u"xh"_s)), q.text(u"xmmcbz"_s), q.real(u"Sl"_s),
                           q.money(u"Xsje"_s).toString(4), q.money(u"Zkhje"_s).toString(4)};
        return result;
    }
    QList<qint64> iidsOf(const QString &fjh)
    {
        db::Query q(db());
        q.setSql(u"select iid from ftxhmxlsb where fjh= :fjh order by iid"_s);
        q.setParam(u"fjh"_s, fjh);
        q.open();
        return q.integers(u"iid"_s);
    }
    // Returns the raw QVariant, not text, so a test can tell NULL from an empty or zero value, as
    // setMeal does with zkdj.
    QVariant lineValue(qint64 iid, const QString &column)
    {
        db::Query q(db());
        q.setSql(u"select * from ftxhmxlsb where iid= :iid"_s);
        q.setParam(u"iid"_s, iid);
        q.open();
        return q.value(column);
    }
    // Every column of both tables and all their lines, to compare before and after.
    QString snapshot()
    {
        // Each field's text is joined with '|' across all rows of both queries, so a changed
        // value, an added row or a removed row each change the string.
        QString s;
        db::Query q(db());
        q.setSql(u"select fjh,fjzt,fwy,zdlsh,sgdh,xhrs,rq,djsj from ftb order by fjh"_s);
        q.open();
        for (q.first(); !q.eof(); q.next())
            for (const QString &f : q.fieldNames())
                s += q.text(f) + u'|';
        // The same query object is reused for the line table; only the listed columns of ftxhmxlsb
        // take part in the comparison.
        q.setSql(u"select iid,xh,fjh,fjmc,zdlsh,reallsh,sgdh,fwy,rs,xsje from ftxhmxlsb order by iid"_s);
        q.open();
        for (q.first(); !q.eof(); q.next())
            for (const QString &f : q.fieldNames())
                s += q.text(f) + u'|';
        return s;
    }
    std::unique_ptr<TestContext> m_ctx;
    qint64 m_fish = 0, m_soup = 0, m_rice = 0;
};

// A single add of quantity 2 at price 30 must copy the party fields from A01's row and the item
// fields from the item, number the line xh 1, and store 2 × 30 = 60 as Xsje; the table total
// matches.
void TestOrderLines::addWritesTheLine()
{
    OrderLines ol = lines();
    QCOMPARE(ol.add(u"A01"_s, u"A01 大厅"_s, m_fish, u"2"_s), OrderOutcome::Done);
    const qint64 iid = iidsOf(u"A01"_s).value(0);
    auto v = [&](const char *c) { return lineValue(iid, QString::fromLatin1(c)); };
    QCOMPARE(v("xh").toInt(), 1);
    QCOMPARE(v("Fjmc").toString(), u"A01 大厅"_s);
    QCOMPARE(v("Zdlsh").toString(), u"XH001"_s);
    QCOMPARE(v("reallsh").toString(), u"XH001"_s);
    QCOMPARE(v("Sgdh").toString(), u"M-1"_s);
    QCOMPARE(v("Fwy").toString(), u"张三"_s);
    QCOMPARE(v("Rs").toInt(), 4);
    QCOMPARE(v("Czy").toString(), u"kqm"_s);
    QCOMPARE(v("Xmmc").toString(), u"红烧鱼"_s);
    QCOMPARE(v("Pyjsm").toString(), u"HSY"_s);
    QCOMPARE(v("dl").toString(), u"厨部"_s);
    QCOMPARE(v("xl").toString(), u"热菜"_s);
    // A new line is unsent to the kitchen; kitchenMarking shows it stays so until markSent.
    QCOMPARE(v("Dyf").toString(), u"否"_s);
    QCOMPARE(db::Query::moneyOf(v("zkdj")), Money::fromWhole(30));
    QCOMPARE(db::Query::moneyOf(v("Xsje")), Money::fromWhole(60));
    // Djsj is the clock at the moment of adding, while Djrq keeps only the date, at midnight.
    QCOMPARE(db::dateTimeFromDb(v("Djsj")), QDateTime(QDate(2026, 3, 15), QTime(18, 5, 9)));
    QCOMPARE(db::dateTimeFromDb(v("Djrq")), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    QCOMPARE(ol.total(u"A01"_s), Money::fromWhole(60));
}

// Each row adds fish at price 30 to A01, which already has one line; amount is the expected Xsje
// and Zkhje, and the quantity and amount are ignored for refused rows.
void TestOrderLines::addQuantity_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<OrderOutcome>("outcome");
    QTest::addColumn<double>("sl");
    QTest::addColumn<QString>("amount");
    // Empty text counts as quantity 1, giving 1 × 30 = 30.0000.
    QTest::newRow("empty counts 1") << u""_s << OrderOutcome::Done << 1.0 << u"30.0000"_s;
    QTest::newRow("half") << u"0.5"_s << OrderOutcome::Done << 0.5 << u"15.0000"_s;
    // 0.3333 × 30 = 9.999, stored with four decimals as 9.9990.
    QTest::newRow("third rounds") << u"0.3333"_s << OrderOutcome::Done << 0.3333 << u"9.9990"_s;
    QTest::newRow("not a number") << u"1.2.3"_s << OrderOutcome::QuantityInvalid << 0.0 << QString();
    // Zero is accepted and writes a line worth 0, unlike a negative quantity.
    QTest::newRow("zero makes a line of 0") << u"0"_s << OrderOutcome::Done << 0.0 << u"0.0000"_s;
    QTest::newRow("negative") << u"-1"_s << OrderOutcome::QuantityInvalid << 0.0 << QString();
    // 30 × 1.123456789 = 33.70370367, rounded to 33.7037; if the quantity were first rounded to
    // 1.1235, the result would be 33.705, so only the product is rounded.
    QTest::newRow("nine decimals, rounded once") << u"1.123456789"_s << OrderOutcome::Done << 1.123456789
                                                 << u"33.7037"_s;
    // 14 nines times 30 is near 3 × 10^15, which is refused as too large and not as invalid; 400
    // nines also lie beyond a double's range.
    QTest::newRow("beyond the amounts") << u"99999999999999"_s << OrderOutcome::TooLarge << 0.0 << QString();
    QTest::newRow("10^15") << u"1000000000000000"_s << OrderOutcome::TooLarge << 0.0 << QString();
    QTest::newRow("beyond a double") << QString(400, u'9') << OrderOutcome::TooLarge << 0.0 << QString();
    // An exponent is no way to write a quantity, nor is "inf".
    QTest::newRow("1e15") << u"1e15"_s << OrderOutcome::QuantityInvalid << 0.0 << QString();
    QTest::newRow("8e1") << u"8e1"_s << OrderOutcome::QuantityInvalid << 0.0 << QString();
    QTest::newRow("infinite") << u"inf"_s << OrderOutcome::QuantityInvalid << 0.0 << QString();
}

void TestOrderLines::addQuantity()
{
    QFETCH(QString, quantity);
    QFETCH(OrderOutcome, outcome);
    QFETCH(double, sl);
    QFETCH(QString, amount);
    tablerows::addLine(db(), u"A01"_s);  // xh 1 already there
    QCOMPARE(lines().add(u"A01"_s, u"A01 大厅"_s, m_fish, quantity), outcome);
    const QList<Line> all = linesOf(u"A01"_s);
    // A refused add leaves only the line that was already there, and every refusal tested has
    // non-empty message text.
    if (outcome != OrderOutcome::Done) {
        QVERIFY(!OrderLines::messageFor(outcome).isEmpty());  // the window says why
        QCOMPARE(all.size(), 1);
        return;
    }
    // The accepted line follows the existing one, so it takes xh 2.
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.last().xh, 2);
    QCOMPARE(all.last().sl, sl);
    QCOMPARE(all.last().xsje, amount);
    QCOMPARE(all.last().zkhje, amount);
}

// The items' codes are HSY, HST and MF; allCategories() is the value for "no category filter".
void TestOrderLines::search_data()
{
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("names");
    const QString all = OrderLines::allCategories();
    // Lower-case "hs" still matches the upper-case codes HSY and HST.
    QTest::newRow("prefix by name") << u"hs"_s << all << QStringList{u"汉水汤"_s, u"红烧鱼"_s};
    QTest::newRow("prefix and category") << u"HS"_s << u"汤类"_s << QStringList{u"汉水汤"_s};
    QTest::newRow("category alone") << u""_s << u"主食"_s << QStringList{u"米饭"_s};
    // "SY" occurs inside HSY but not at its start, so it finds nothing: matching is by prefix
    // only.
    QTest::newRow("only the beginning") << u"SY"_s << all << QStringList{};
    // A typed "%" matches nothing, so it is not taken as a wildcard for everything.
    QTest::newRow("wildcard typed") << u"%"_s << all << QStringList{};
    QTest::newRow("everything") << u""_s << all << QStringList{u"汉水汤"_s, u"米饭"_s, u"红烧鱼"_s};
}

void TestOrderLines::search()
{
    QFETCH(QString, pinyin);
    QFETCH(QString, category);
    QFETCH(QStringList, names);
    db::Query q(db());
    lines().searchItems(q, pinyin, category);
    const QStringList found = q.texts(u"xmmc"_s);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());  // by code point, as the database sorts
    QCOMPARE(found, sorted);
    // categories() lists each xl of the three items once, in the order written here.
    QCOMPARE(lines().categories(), (QStringList{u"主食"_s, u"汤类"_s, u"热菜"_s}));
}

// Three lines on A01 (fish, soup, rice as xh 1 to 3) and one on A03; deleting the fish must close
// the gap, so soup becomes 1 and rice 2.
void TestOrderLines::deleteRenumbers()
{
    OrderLines ol = lines();
    for (qint64 item : {m_fish, m_soup, m_rice})
        QCOMPARE(ol.add(u"A01"_s, u"A01"_s, item, u"1"_s), OrderOutcome::Done);
    QCOMPARE(ol.add(u"A03"_s, u"A03"_s, m_rice, u"1"_s), OrderOutcome::Done);
    // The first iid of A01 is the fish line, the one added first.
    QCOMPARE(ol.deleteLine(u"A01"_s, iidsOf(u"A01"_s).first()), OrderOutcome::Done);
    const QList<Line> left = linesOf(u"A01"_s);
    QCOMPARE(left.size(), 2);
    QCOMPARE(left[0].xh, 1);
    QCOMPARE(left[0].xmmcbz, u"汉水汤"_s);
    QCOMPARE(left[1].xh, 2);
    QCOMPARE(linesOf(u"A03"_s).first().xh, 1);  // another table's numbers stay
    // A line of another table is not deleted through this one.
    QCOMPARE(ol.deleteLine(u"A01"_s, iidsOf(u"A03"_s).first()), OrderOutcome::NoSuchLine);
    QCOMPARE(linesOf(u"A03"_s).size(), 1);
}

// Once A01 is prepared for checkout, every change through either class is refused with the same
// outcome, and the snapshot proves nothing was written.
void TestOrderLines::lockRefusesEveryChange()
{
    OrderLines ol = lines();
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_fish, u"3"_s), OrderOutcome::Done);
    const qint64 iid = iidsOf(u"A01"_s).first();
    db::Query q(db());
    // A set meal exists, so the applySetMeal refusal must come from the lock and not from a
    // missing set meal.
    q.setSql(u"insert into tcszb(tcmc,xmmc,sl,yfhdj) values('午餐','米饭',1,10000)"_s);
    q.exec();
    tablerows::prepareForCheckout(db(), u"A01"_s);
    const QString before = snapshot();
    const OrderOutcome locked = OrderOutcome::LockedForCheckout;
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_soup, u"1"_s), locked);
    QCOMPARE(ol.deleteLine(u"A01"_s, iid), locked);
    QCOMPARE(ol.returnLine(u"A01"_s, iid, u"1"_s, u"太咸"_s), locked);
    QCOMPARE(ol.giftLine(u"A01"_s, iid, u"老客"_s), locked);
    QCOMPARE(ol.applySetMeal(u"A01"_s, u"午餐"_s, true), locked);
    TableTransfer transfer(db());
    QCOMPARE(transfer.change(u"A01"_s, u"A02"_s, u"A02 大厅"_s), TransferOutcome::LockedForCheckout);
    QCOMPARE(transfer.merge(u"A01"_s, u"A03"_s, u"A03 大厅"_s), TransferOutcome::LockedForCheckout);
    // The lock holds both ways: A01 refused as the merge source and as the merge target.
    QCOMPARE(transfer.merge(u"A03"_s, u"A01"_s, u"A01 大厅"_s), TransferOutcome::LockedForCheckout);
    QCOMPARE(snapshot(), before);
    // No row reaches tdyyb, so even the reasons given with the refused return and gift are not
    // written.
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from tdyyb"_s), 0);
    QCOMPARE(OrderLines::messageFor(locked), u"此餐台已准备结帐了，不能修改消费数据！"_s);
}

void TestOrderLines::settledTableRefusesEveryChange_data()
{
    // What became of table A01 (opened under XH001) while its order entry stayed open.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("serial");
    QTest::newRow("settled and free") << u"空闲"_s << u"XH001"_s;
    QTest::newRow("opened again") << u"占用"_s << u"XH009"_s;
}

// An order entry left open at a second desk writes nothing on a table that
// was settled meanwhile, free or opened again for the next party.
void TestOrderLines::settledTableRefusesEveryChange()
{
    QFETCH(QString, state);
    QFETCH(QString, serial);
    OrderLines ol = lines();
    // This OrderLines is bound to the serial XH001, which A01 carried when its order entry was
    // opened.
    ol.expectSerial(u"XH001"_s);
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_fish, u"3"_s), OrderOutcome::Done);
    const qint64 iid = iidsOf(u"A01"_s).first();
    db::Query q(db());
    q.setSql(u"insert into tcszb(tcmc,xmmc,sl,yfhdj) values('午餐','米饭',1,10000)"_s);
    q.exec();
    // Another desk's doing: A01 becomes free under the same serial, or is occupied again under a
    // new serial, depending on the row.
    q.setSql(u"update ftb set fjzt= :z, zdlsh= :s where fjh='A01'"_s);
    q.setParam(u"z"_s, state);
    q.setParam(u"s"_s, serial);
    q.exec();
    const QString before = snapshot();
    const OrderOutcome refused = OrderOutcome::NotTakingOrders;
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_soup, u"1"_s), refused);
    QCOMPARE(ol.deleteLine(u"A01"_s, iid), refused);
    QCOMPARE(ol.returnLine(u"A01"_s, iid, u"1"_s, u"太咸"_s), refused);
    QCOMPARE(ol.giftLine(u"A01"_s, iid, u"老客"_s), refused);
    QCOMPARE(ol.applySetMeal(u"A01"_s, u"午餐"_s, false), refused);
    // Guest details are refused too, not only changes to lines.
    QCOMPARE(ol.saveGuestDetails(u"A01"_s, GuestDetails{u"6"_s, u"M"_s, u"XH001"_s, u"王"_s}), refused);
    QCOMPARE(snapshot(), before);
    QVERIFY(!OrderLines::messageFor(refused).isEmpty());
    // The window opened on the table as it stands now writes.
    if (state == u"占用"_s)
        QCOMPARE(lines().expectSerial(serial).add(u"A01"_s, u"A01"_s, m_soup, u"1"_s), OrderOutcome::Done);
}

void TestOrderLines::returnsAndGifts_data()
{
    // Line 1: 3 x 12.00 of the soup. Each row runs its steps in order: R = return
    // (quantity), G = gift, on line 1 or on the line the previous step wrote ("new").
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<OrderOutcome>("last");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("lastName");
    // 3 × 12 = 36 less one returned 12 leaves 24.
    QTest::newRow("return one") << QStringList{u"R1:1"_s} << OrderOutcome::Done << u"24.0000"_s
                                << u"汉水汤(退单)"_s;
    // Half a portion returned: 36 − 0.5 × 12 = 30.
    QTest::newRow("return half") << QStringList{u"R1:0.5"_s} << OrderOutcome::Done << u"30.0000"_s
                                 << u"汉水汤(退单)"_s;
    QTest::newRow("return twice") << QStringList{u"R1:1"_s, u"R1:2"_s} << OrderOutcome::Done << u"0.0000"_s
                                  << u"汉水汤(退单)"_s;
    // After 2 of 3 are returned only 1 remains, so a second return of 2 is refused and the total
    // stays 36 − 24 = 12.
    QTest::newRow("return more than left") << QStringList{u"R1:2"_s, u"R1:2"_s}
                                           << OrderOutcome::ReturnQuantityOutOfRange << u"12.0000"_s
                                           << u"汉水汤(退单)"_s;
    QTest::newRow("return more than ordered") << QStringList{u"R1:4"_s} << OrderOutcome::ReturnQuantityOutOfRange
                                              << u"36.0000"_s << u"汉水汤"_s;
    QTest::newRow("return zero") << QStringList{u"R1:0"_s} << OrderOutcome::ReturnQuantityOutOfRange
                                 << u"36.0000"_s << u"汉水汤"_s;
    QTest::newRow("return negative") << QStringList{u"R1:-1"_s} << OrderOutcome::ReturnQuantityOutOfRange
                                     << u"36.0000"_s << u"汉水汤"_s;
    // Empty quantity text has its own outcome, separate from zero, negative or too large.
    QTest::newRow("return empty") << QStringList{u"R1:"_s} << OrderOutcome::ReturnQuantityEmpty << u"36.0000"_s
                                  << u"汉水汤"_s;
    QTest::newRow("return of a return") << QStringList{u"R1:1"_s, u"Rnew:1"_s} << OrderOutcome::AlreadyReturned
                                        << u"24.0000"_s << u"汉水汤(退单)"_s;
    // A gifted line counts nothing, so the total drops to 0.
    QTest::newRow("gift") << QStringList{u"G1"_s} << OrderOutcome::Done << u"0.0000"_s << u"汉水汤(赠送)"_s;
    QTest::newRow("gift twice") << QStringList{u"G1"_s, u"G1"_s} << OrderOutcome::AlreadyGifted << u"0.0000"_s
                                << u"汉水汤(赠送)"_s;
    QTest::newRow("return of a gift") << QStringList{u"G1"_s, u"R1:1"_s} << OrderOutcome::AlreadyGifted
                                      << u"0.0000"_s << u"汉水汤(赠送)"_s;
    // "new" aims the gift at the return line itself, which is refused; gifting the original line
    // after a partial return gives a different refusal.
    QTest::newRow("gift of a return") << QStringList{u"R1:1"_s, u"Gnew"_s} << OrderOutcome::GiftOfReturn
                                      << u"24.0000"_s << u"汉水汤(退单)"_s;
    QTest::newRow("gift after a return") << QStringList{u"R1:1"_s, u"G1"_s} << OrderOutcome::ItemPartlyReturned
                                         << u"24.0000"_s << u"汉水汤(退单)"_s;
}

void TestOrderLines::returnsAndGifts()
{
    QFETCH(QStringList, steps);
    QFETCH(OrderOutcome, last);
    QFETCH(QString, total);
    QFETCH(QString, lastName);
    OrderLines ol = lines();
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_soup, u"3"_s), OrderOutcome::Done);
    const qint64 first = iidsOf(u"A01"_s).first();
    OrderOutcome outcome = OrderOutcome::Done;
    for (const QString &step : steps) {
        const qint64 iid = step.mid(1).startsWith(u"new"_s) ? iidsOf(u"A01"_s).last() : first;
        // section(':', 1) is the quantity text after the colon, which is empty for "R1:".
        outcome = step.startsWith(u'R') ? ol.returnLine(u"A01"_s, iid, step.section(u':', 1), u"太咸"_s)
                                        : ol.giftLine(u"A01"_s, iid, u"老客"_s);
    }
    QCOMPARE(outcome, last);
    QCOMPARE(ol.total(u"A01"_s).toString(4), total);
    QCOMPARE(linesOf(u"A01"_s).last().xmmcbz, lastName);
    // The ordered line keeps its quantity and price whatever happened.
    QCOMPARE(lineValue(first, u"Sl"_s).toDouble(), 3.0);
    QCOMPARE(db::Query::moneyOf(lineValue(first, u"Yfhdj"_s)), Money::fromWhole(12));
    const QList<Line> all = linesOf(u"A01"_s);
    // Return lines are appended after the original, yet xh stays 1..n without gaps.
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all[i].xh, i + 1);
    // A return line carries a negative Sl, the reason in bz and the bill's serial in reallsh, and
    // its Zkhje equals its Xsje.
    if (lastName.endsWith(u"(退单)"_s)) {
        const qint64 ret = iidsOf(u"A01"_s).last();
        QVERIFY(lineValue(ret, u"Sl"_s).toDouble() < 0);
        QCOMPARE(lineValue(ret, u"bz"_s).toString(), u"太咸"_s);
        QCOMPARE(lineValue(ret, u"reallsh"_s).toString(), u"XH001"_s);
        QCOMPARE(db::Query::moneyOf(lineValue(ret, u"Zkhje"_s)),
                 db::Query::moneyOf(lineValue(ret, u"Xsje"_s)));
    }
    // A gift writes no new line; it puts the reason on the original line and zeroes that line's
    // Zkhje.
    if (lastName.endsWith(u"(赠送)"_s)) {
        QCOMPARE(lineValue(first, u"tdyy"_s).toString(), u"老客"_s);
        QCOMPARE(lineValue(first, u"bz"_s).toString(), u"老客"_s);
        QCOMPARE(db::Query::moneyOf(lineValue(first, u"Zkhje"_s)), Money());
    }
    // Only Done has no message; the item name is passed so messages that name the item can use it.
    QCOMPARE(OrderLines::messageFor(last, u"汉水汤"_s).isEmpty(), last == OrderOutcome::Done);
}

void TestOrderLines::reasonsRemembered()
{
    OrderLines ol = lines();
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_soup, u"3"_s), OrderOutcome::Done);
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_fish, u"1"_s), OrderOutcome::Done);
    const QList<qint64> iids = iidsOf(u"A01"_s);
    QCOMPARE(ol.returnLine(u"A01"_s, iids[0], u"1"_s, u"太咸"_s), OrderOutcome::Done);
    QCOMPARE(ol.returnLine(u"A01"_s, iids[0], u"1"_s, u"太咸"_s), OrderOutcome::Done);
    QCOMPARE(ol.giftLine(u"A01"_s, iids[1], u"生日"_s), OrderOutcome::Done);
    // The return reason was used twice but is listed once; "T" selects the return reasons and "Z"
    // the gift reasons.
    QCOMPARE(ol.reasons(u"T"_s), QStringList{u"太咸"_s});
    QCOMPARE(ol.reasons(u"Z"_s), QStringList{u"生日"_s});
    // The return remembers its reason before it takes the quantity: a
    // refused quantity writes no line but keeps the reason for the next try.
    const QList<qint64> before = iidsOf(u"A01"_s);
    QCOMPARE(ol.returnLine(u"A01"_s, iids[0], u"5"_s, u"上错"_s), OrderOutcome::ReturnQuantityOutOfRange);
    // Text that is not a number and "nan" are refused as invalid format, while "5" above is a
    // number out of range.
    QCOMPARE(ol.returnLine(u"A01"_s, iids[0], u"abc"_s, u"凉了"_s), OrderOutcome::ReturnQuantityInvalid);
    QCOMPARE(ol.returnLine(u"A01"_s, iids[0], u"nan"_s, u"凉了"_s), OrderOutcome::ReturnQuantityInvalid);
    QCOMPARE(iidsOf(u"A01"_s), before);
    // 凉了 was given twice and appears once; the list merges new reasons with the old.
    QCOMPARE(ol.reasons(u"T"_s), (QStringList{u"上错"_s, u"凉了"_s, u"太咸"_s}));  // in code-point order
    QCOMPARE(OrderLines::messageFor(OrderOutcome::ReturnQuantityInvalid), u"数量格式不对，应为大于0的数字！"_s);
}

void TestOrderLines::setMeal_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("total");
    // Two rice lines at 2 already exist; the set meal adds 2 × 25 + 1 × 10 + 2.5 × 6 = 75, which
    // makes 79 when appended and 75 when the existing lines are replaced.
    QTest::newRow("appended") << false
                              << QStringList{u"米饭"_s, u"米饭"_s, u"红烧鱼"_s, u"汉水汤"_s, u"米饭"_s}
                              << u"79.0000"_s;
    QTest::newRow("overwritten") << true << QStringList{u"红烧鱼"_s, u"汉水汤"_s, u"米饭"_s} << u"75.0000"_s;
}

void TestOrderLines::setMeal()
{
    QFETCH(bool, overwrite);
    QFETCH(QStringList, names);
    QFETCH(QString, total);
    OrderLines ol = lines();
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_rice, u"1"_s), OrderOutcome::Done);
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_rice, u"1"_s), OrderOutcome::Done);
    db::Query q(db());
    q.setSql(u"insert into tcmlb(tcmc) values('双人餐')"_s);
    q.exec();
    // The set meal's own prices (25 for fish) differ from the item prices (30), so the totals
    // prove the lines are priced from tcszb.
    const QList<std::tuple<QString, double, QString>> set = {
        {u"红烧鱼"_s, 2, u"25"_s}, {u"汉水汤"_s, 1, u"10"_s}, {u"米饭"_s, 2.5, u"6"_s}};
    for (const auto &[name, sl, price] : set) {
        q.setSql(u"insert into tcszb(tcmc,xmmc,sl,yfhdj,dl,dw) values(:t,:x,:sl,:p,'厨部','份')"_s);
        q.setParam(u"t"_s, u"双人餐"_s);
        q.setParam(u"x"_s, name);
        q.setParam(u"sl"_s, sl);
        q.setMoney(u"p"_s, Money::fromText(price));
        q.exec();
    }
    QCOMPARE(ol.setMeals(), QStringList{u"双人餐"_s});
    // An empty set meal name is refused before anything is written.
    QCOMPARE(ol.applySetMeal(u"A01"_s, QString(), overwrite), OrderOutcome::NoSetMeal);
    QCOMPARE(ol.applySetMeal(u"A01"_s, u"双人餐"_s, overwrite), OrderOutcome::Done);
    const QList<Line> all = linesOf(u"A01"_s);
    QStringList found;
    // Whether appended or overwritten, the lines are numbered 1..n without gaps.
    for (int i = 0; i < all.size(); ++i) {
        QCOMPARE(all[i].xh, i + 1);
        found << all[i].xmmcbz;
    }
    QCOMPARE(found, names);
    QCOMPARE(ol.total(u"A01"_s).toString(4), total);
    // Set meal lines leave zkdj NULL, unlike add, which wrote 30 in addWritesTheLine.
    QVERIFY(lineValue(iidsOf(u"A01"_s).last(), u"zkdj"_s).isNull());
    // The set meal line takes the bill serial from the table row, as add does.
    QCOMPARE(lineValue(iidsOf(u"A01"_s).last(), u"Zdlsh"_s).toString(), u"XH001"_s);
}

void TestOrderLines::guestDetails()
{
    OrderLines ol = lines();
    GuestDetails d{u"6"_s, u"M-9"_s, u"XH001"_s, u"王五"_s};
    // "6人" is not an integer, so the save is refused before any column changes.
    QCOMPARE(ol.saveGuestDetails(u"A01"_s, GuestDetails{u"6人"_s, {}, {}, {}}), OrderOutcome::GuestsNotInteger);
    QCOMPARE(ol.saveGuestDetails(u"A01"_s, d), OrderOutcome::Done);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"xhrs"_s).toInt(), 6);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"Sgdh"_s).toString(), u"M-9"_s);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"fwy"_s).toString(), u"王五"_s);
    // Saving guest details leaves the table's opening time at 17:00.
    QCOMPARE(db::dateTimeFromDb(tablerows::tableValue(db(), u"A01"_s, u"djsj"_s)),
             QDateTime(QDate(2026, 3, 15), QTime(17, 0)));
    // Empty guest text is stored as 0 guests.
    QCOMPARE(ol.saveGuestDetails(u"A01"_s, GuestDetails{u""_s, {}, u"XH001"_s, {}}), OrderOutcome::Done);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"xhrs"_s).toInt(), 0);
    // A free or reserved table is not made occupied by a dialog left open,
    // and the refusal says that the table is not open.
    for (const QString &state : {u"空闲"_s, u"预订"_s}) {
        db::Query q(db());
        q.setSql(u"update ftb set fjzt= :s where fjh= 'A02'"_s);
        q.setParam(u"s"_s, state);
        q.exec();
        QCOMPARE(ol.saveGuestDetails(u"A02"_s, d), OrderOutcome::TableNotOpen);
        QCOMPARE(tablerows::stateOf(db(), u"A02"_s), state);
        QCOMPARE(tablerows::tableValue(db(), u"A02"_s, u"fwy"_s).toString(), QString());
    }
    QCOMPARE(OrderLines::messageFor(OrderOutcome::TableNotOpen), u"此餐台没有开台，不能修改客人信息！"_s);
    // An unknown table number has its own outcome, distinct from a table that is not open.
    QCOMPARE(ol.saveGuestDetails(u"Z99"_s, d), OrderOutcome::NoSuchTable);
}

void TestOrderLines::kitchenMarking()
{
    OrderLines ol = lines();
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_fish, u"1"_s), OrderOutcome::Done);
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_soup, u"1"_s), OrderOutcome::Done);
    // The drink belongs to a different dl than the default kitchen class that addItem uses.
    const qint64 drink = addItem(u"可乐"_s, u"KL"_s, u"饮料"_s, u"5"_s, u"酒水"_s);
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, drink, u"1"_s), OrderOutcome::Done);
    const QList<qint64> shown = ol.unsentKitchenLines(u"A01"_s);
    // Only the two kitchen lines are listed; the drink is left out.
    QCOMPARE(shown, iidsOf(u"A01"_s).mid(0, 2));
    // A dish entered while the ticket is shown is not marked with the others.
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_rice, u"1"_s), OrderOutcome::Done);
    // markSent marks only the iids it is given, so the rice added after the list was taken stays
    // unsent.
    ol.markSent(shown);
    QCOMPARE(ol.unsentKitchenLines(u"A01"_s), QList<qint64>{iidsOf(u"A01"_s).last()});
    // The drink line, third by iid, was never listed and keeps its unsent flag.
    QCOMPARE(lineValue(iidsOf(u"A01"_s)[2], u"Dyf"_s).toString(), u"否"_s);
    ol.markSent(ol.unsentKitchenLines(u"A01"_s));
    QVERIFY(ol.unsentKitchenLines(u"A01"_s).isEmpty());
    // allowReprint lists the three kitchen lines (fish, soup, rice) again, while the drink stays
    // excluded.
    ol.allowReprint(u"A01"_s);
    QCOMPARE(ol.unsentKitchenLines(u"A01"_s).size(), 3);
}

void TestOrderLines::changeTable()
{
    OrderLines ol = lines();
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_fish, u"1"_s), OrderOutcome::Done);
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_soup, u"1"_s), OrderOutcome::Done);
    TableTransfer transfer(db());
    // Both lines move to A02 and take its display name in Fjmc, while the bill serial stays XH001.
    QCOMPARE(transfer.change(u"A01"_s, u"A02"_s, u"A02 大厅"_s), TransferOutcome::Changed);
    QCOMPARE(TableTransfer::messageFor(TransferOutcome::Changed), u"换餐台成功！"_s);
    QCOMPARE(linesOf(u"A01"_s).size(), 0);
    QCOMPARE(linesOf(u"A02"_s).size(), 2);
    QCOMPARE(lineValue(iidsOf(u"A02"_s).first(), u"Fjmc"_s).toString(), u"A02 大厅"_s);
    QCOMPARE(lineValue(iidsOf(u"A02"_s).first(), u"Zdlsh"_s).toString(), u"XH001"_s);
    auto value = [this](const QString &fjh, const QString &c) { return tablerows::tableValue(db(), fjh, c); };
    // A02 takes over A01's whole party, opening time and date included, and A01 is left free with
    // no serial, waiter or guests.
    QCOMPARE(tablerows::stateOf(db(), u"A02"_s), u"占用"_s);
    QCOMPARE(value(u"A02"_s, u"Zdlsh"_s).toString(), u"XH001"_s);
    QCOMPARE(value(u"A02"_s, u"Sgdh"_s).toString(), u"M-1"_s);
    QCOMPARE(value(u"A02"_s, u"fwy"_s).toString(), u"张三"_s);
    QCOMPARE(value(u"A02"_s, u"xhrs"_s).toInt(), 4);
    QCOMPARE(db::dateTimeFromDb(value(u"A02"_s, u"djsj"_s)), QDateTime(QDate(2026, 3, 15), QTime(17, 0)));
    QCOMPARE(db::dateTimeFromDb(value(u"A02"_s, u"rq"_s)), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"空闲"_s);
    QCOMPARE(value(u"A01"_s, u"Zdlsh"_s).toString(), QString());
    QCOMPARE(value(u"A01"_s, u"fwy"_s).toString(), QString());
    QCOMPARE(value(u"A01"_s, u"xhrs"_s).toInt(), 0);
    // Pressed again: the source is free now, nothing moves back.
    QCOMPARE(transfer.change(u"A01"_s, u"A02"_s, u"A02 大厅"_s), TransferOutcome::ChangedMeanwhile);
    QCOMPARE(tablerows::stateOf(db(), u"A02"_s), u"占用"_s);
    QCOMPARE(linesOf(u"A02"_s).size(), 2);
}

void TestOrderLines::changeTableWithoutLines()
{
    TableTransfer transfer(db());
    // With no lines to move the party still moves, but the outcome and message differ from a
    // change that moved lines.
    QCOMPARE(transfer.change(u"A01"_s, u"A02"_s, u"A02 大厅"_s), TransferOutcome::ChangedWithoutLines);
    QCOMPARE(TableTransfer::messageFor(TransferOutcome::ChangedWithoutLines), u"换台成功！"_s);
    QCOMPARE(tablerows::tableValue(db(), u"A02"_s, u"Zdlsh"_s).toString(), u"XH001"_s);
    // The target must be free: an occupied one is refused and nothing changes.
    const QString before = snapshot();
    // A02 is now occupied and A03 was occupied from the start, so the change is refused as the
    // target having changed meanwhile.
    QCOMPARE(transfer.change(u"A02"_s, u"A03"_s, u"A03 大厅"_s), TransferOutcome::ChangedMeanwhile);
    QCOMPARE(snapshot(), before);
}

void TestOrderLines::mergeTables()
{
    OrderLines ol = lines();
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_fish, u"1"_s), OrderOutcome::Done);
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_soup, u"1"_s), OrderOutcome::Done);
    TableTransfer transfer(db());
    // A table cannot merge into itself; the second argument of messageFor chooses the merge
    // wording.
    QCOMPARE(transfer.merge(u"A01"_s, u"A01"_s, u"A01 大厅"_s), TransferOutcome::SameTable);
    QCOMPARE(TableTransfer::messageFor(TransferOutcome::SameTable, true), u"两个餐台号相同不能合并！"_s);
    // The target has no lines yet: the moved lines take its bill from its row.
    QCOMPARE(transfer.merge(u"A01"_s, u"A03"_s, u"A03 大厅"_s), TransferOutcome::Merged);
    QCOMPARE(linesOf(u"A01"_s).size(), 0);
    for (const qint64 iid : iidsOf(u"A03"_s)) {
        QCOMPARE(lineValue(iid, u"reallsh"_s).toString(), u"XH003"_s);
        QCOMPARE(lineValue(iid, u"Zdlsh"_s).toString(), u"XH003"_s);
        QCOMPARE(lineValue(iid, u"Sgdh"_s).toString(), u"M-3"_s);
        QCOMPARE(lineValue(iid, u"Fwy"_s).toString(), u"李四"_s);
        QCOMPARE(lineValue(iid, u"Rs"_s).toInt(), 6);  // both parties: 4 + 2
        QCOMPARE(lineValue(iid, u"Fjmc"_s).toString(), u"A03 大厅"_s);
    }
    QCOMPARE(tablerows::stateOf(db(), u"A03"_s), u"占用"_s);
    QCOMPARE(tablerows::tableValue(db(), u"A03"_s, u"xhrs"_s).toInt(), 6);  // both parties' guests
    QCOMPARE(tablerows::tableValue(db(), u"A03"_s, u"Zdlsh"_s).toString(), u"XH003"_s);
    // The source is freed, as with a change of table.
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"空闲"_s);
    // The freed table's party columns hold empty text, not NULL.
    for (const QString &column : {u"Zdlsh"_s, u"fwy"_s, u"Sgdh"_s}) {
        const QVariant freed = tablerows::tableValue(db(), u"A01"_s, column);
        QVERIFY2(!freed.isNull() && freed.toString().isEmpty(), qPrintable(column));
    }
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"xhrs"_s).toInt(), 0);
    // Into a free table: refused, nothing moves.
    const QString before = snapshot();
    // A03 into A02, which is free: a merge needs an occupied target.
    QCOMPARE(transfer.merge(u"A03"_s, u"A02"_s, u"A02 大厅"_s), TransferOutcome::ChangedMeanwhile);
    QCOMPARE(snapshot(), before);
}

// The target's own lines take both parties' guests as well as the moved ones:
// the bill takes its guests from its first line, whichever table it came from.
void TestOrderLines::mergeGivesTargetLinesBothParties()
{
    OrderLines ol = lines();
    // The adds alternate tables, so the line moved from A01 sits between A03's two lines by iid,
    // and each of the three must show 6 guests.
    QCOMPARE(ol.add(u"A03"_s, u"A03"_s, m_soup, u"1"_s), OrderOutcome::Done);
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_fish, u"1"_s), OrderOutcome::Done);
    QCOMPARE(ol.add(u"A03"_s, u"A03"_s, m_rice, u"2"_s), OrderOutcome::Done);
    QCOMPARE(TableTransfer(db()).merge(u"A01"_s, u"A03"_s, u"A03 大厅"_s), TransferOutcome::Merged);
    const QList<qint64> merged = iidsOf(u"A03"_s);
    QCOMPARE(merged.size(), 3);
    for (const qint64 iid : merged)
        QCOMPARE(lineValue(iid, u"Rs"_s).toInt(), 6);  // 4 + 2
    // A line ordered after the merge takes the table's guests, the same count.
    QCOMPARE(ol.add(u"A03"_s, u"A03"_s, m_fish, u"1"_s), OrderOutcome::Done);
    QCOMPARE(lineValue(iidsOf(u"A03"_s).last(), u"Rs"_s).toInt(), 6);
}

void TestOrderLines::failureLeavesBothTables_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QString>("failing");
    // Each row names a piece of SQL that the database is told to fail, so the change and the merge
    // are each broken at one of their statements.
    QTest::newRow("change: lines") << false << u"update ftxhmxlsb"_s;
    QTest::newRow("change: tables") << false << u"update ftb"_s;
    QTest::newRow("merge: lines") << true << u"update ftxhmxlsb"_s;
    QTest::newRow("merge: target lines' guests") << true << u"set rs= :rs where"_s;
    QTest::newRow("merge: guest count") << true << u"set xhrs= :xhrs where"_s;
    QTest::newRow("merge: source freed") << true << u"update ftb set fjzt"_s;
}

void TestOrderLines::failureLeavesBothTables()
{
    QFETCH(bool, merge);
    QFETCH(QString, failing);
    OrderLines ol = lines();
    QCOMPARE(ol.add(u"A01"_s, u"A01"_s, m_fish, u"1"_s), OrderOutcome::Done);
    QCOMPARE(ol.add(u"A03"_s, u"A03"_s, m_soup, u"1"_s), OrderOutcome::Done);
    const QString before = snapshot();
    // The failure is armed only around the transfer and cleared at once, so the snapshot queries
    // afterwards run normally.
    db().failStatementsContaining(failing);
    TableTransfer transfer(db());
    const TransferOutcome outcome = merge ? transfer.merge(u"A01"_s, u"A03"_s, u"A03 大厅"_s)
                                          : transfer.change(u"A01"_s, u"A02"_s, u"A02 大厅"_s);
    db().clearInjectedFailures();
    // Failed together with an unchanged snapshot shows that statements which ran before the
    // failing one were undone.
    QCOMPARE(outcome, TransferOutcome::Failed);
    // The failure message depends on whether the transfer was a merge.
    QCOMPARE(TableTransfer::messageFor(outcome, merge),
             merge ? u"数据操作失败，请核对一下数据，再进行操作！"_s : u"换餐台失败！"_s);
    QCOMPARE(snapshot(), before);
}

void TestOrderLines::secondWorkstationFirst()
{
    // Another desk occupied the target after this one listed it as free.
    tablerows::addLine(db(), u"A01"_s);
    db::Query q(db());
    q.setSql(u"update ftb set fjzt= :s where fjh= :fjh"_s);
    q.setParam(u"s"_s, u"占用"_s);
    q.setParam(u"fjh"_s, u"A02"_s);
    q.exec();
    const QString before = snapshot();
    QCOMPARE(TableTransfer(db()).change(u"A01"_s, u"A02"_s, u"A02 大厅"_s), TransferOutcome::ChangedMeanwhile);
    // The refusal writes nothing: neither the line nor A01's party moves to A02.
    QCOMPARE(snapshot(), before);
}

// Generates main, which runs every private slot as a test, each between init and cleanup.
QTEST_MAIN(TestOrderLines)
#include "tst_orderlines.moc"
