// The stock sheets: lines added and posted per workstation, stock changed by
// exactly the posted lines, a failed posting leaving everything as it was,
// bill numbers, and voids and deletes that reverse a line's stock once.

#include "core/db/query.h"
#include "tests/stock_reports/stockfixture.h"
#include "stock_reports/stocksheets.h"
#include "stock_reports/stocktaking.h"
#include "tests/support/testrows.h"
#include "tests/support/workstations.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using stock::PostedOutcome;
using stock::SheetKind;
using stock::SheetOutcome;
using stock::StockHistory;
using stock::StockSheet;
using stocktest::Day;

// Needed so QTest data rows can carry these enum types.
Q_DECLARE_METATYPE(SheetKind)
Q_DECLARE_METATYPE(SheetOutcome)
Q_DECLARE_METATYPE(PostedOutcome)

class TestStockSheets : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // Each test gets a new fixture, and cleanup drops it, so stock and sheet tables start the same
    // every time.
    void init() { m_fx = std::make_unique<stocktest::StockFixture>(); }
    void cleanup() { m_fx.reset(); }

    void postingChangesStockByTheSheet_data();
    void postingChangesStockByTheSheet();
    void addRefusals_data();
    void addRefusals();
    void stockBeyondRangeIsRefused_data();
    void stockBeyondRangeIsRefused();
    void deskPostsOnlyItsOwnLines();
    void linesWithoutWorkstation_data();
    void linesWithoutWorkstation();
    void failedPostingLeavesEverything_data();
    void failedPostingLeavesEverything();
    void billNumbers();
    void twoDesksNeverShareABillNumber();
    void voidTwiceReversesOnce_data();
    void voidTwiceReversesOnce();
    void deleteLineReversesOnce_data();
    void deleteLineReversesOnce();
    void voidFailureLeavesEverything();
    void failureAtEveryStatement_data();
    void failureAtEveryStatement();

private:
    // Reads the item's current stock quantity through the fixture, as a double.
    double kcsl(const QString &name) { return m_fx->kcsl(name); }
    void add(StockSheet &sheet, const QString &name, const QString &quantity) { m_fx->addLine(sheet, name, quantity); }

    std::unique_ptr<stocktest::StockFixture> m_fx;
};

// Lines "name:quantity" separated by commas; the expected stock after posting.
void TestStockSheets::postingChangesStockByTheSheet_data()
{
    QTest::addColumn<SheetKind>("kind");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("cola");
    QTest::addColumn<double>("beer");
    QTest::addColumn<double>("nuts");

    // From the expected values, stock starts at 可乐 10, 啤酒 2 and 花生 0. Adding 3 gives 13.
    QTest::newRow("in, one line") << SheetKind::In << QStringList{u"可乐:3"_s} << 13.0 << 2.0 << 0.0;
    // 3 + 1.5 + 0.5 = 5, so 可乐 goes to 15. Fractional lines of one item add up.
    QTest::newRow("in, three lines of one item")
        << SheetKind::In << QStringList{u"可乐:3"_s, u"可乐:1.5"_s, u"可乐:0.5"_s} << 15.0 << 2.0 << 0.0;
    // 啤酒 gets two lines: 2 + 4 + 1 = 7.
    QTest::newRow("in, three items, two lines of one")
        << SheetKind::In << QStringList{u"可乐:3"_s, u"啤酒:4"_s, u"花生:6"_s, u"啤酒:1"_s} << 13.0 << 7.0 << 6.0;
    // A negative line is accepted on an in sheet: -2 + 5 = 3, giving 13.
    QTest::newRow("in, negative line") << SheetKind::In << QStringList{u"可乐:-2"_s, u"可乐:5"_s} << 13.0 << 2.0 << 0.0;
    QTest::newRow("out, two lines of one item")
        << SheetKind::Out << QStringList{u"可乐:3"_s, u"可乐:4"_s} << 3.0 << 2.0 << 0.0;
    // Issuing 5 against 2 on hand is not refused, and stock drops to -3.
    QTest::newRow("out, more than on hand goes negative")
        << SheetKind::Out << QStringList{u"啤酒:5"_s} << 10.0 << -3.0 << 0.0;
    // 可乐 10 − 1 − 1 = 8, 啤酒 2 − 1 = 1, and 花生 0 − 2 = -2.
    QTest::newRow("out, three items")
        << SheetKind::Out << QStringList{u"可乐:1"_s, u"啤酒:1"_s, u"花生:2"_s, u"可乐:1"_s} << 8.0 << 1.0 << -2.0;
}

void TestStockSheets::postingChangesStockByTheSheet()
{
    QFETCH(SheetKind, kind);
    QFETCH(QStringList, lines);
    StockSheet sheet(db(), kind, u"desk1"_s);
    for (const QString &line : lines) {
        const QStringList parts = line.split(u':');
        add(sheet, parts[0], parts[1]);
    }
    QString bill;
    QCOMPARE(sheet.post(Day, u"009"_s, QString(), &bill), SheetOutcome::Ok);
    QFETCH(double, cola);
    QFETCH(double, beer);
    QFETCH(double, nuts);
    QCOMPARE(kcsl(u"可乐"_s), cola);
    QCOMPARE(kcsl(u"啤酒"_s), beer);
    QCOMPARE(kcsl(u"花生"_s), nuts);
    // Posting empties the open lines of this desk.
    QCOMPARE(count(u"select count(*) as expr1001 from "_s + sheet.openTable()), 0);
    // Each added line becomes its own posted row. Lines of one item are not merged.
    QCOMPARE(count(u"select count(*) as expr1001 from "_s + sheet.postedTable()), lines.size());
    // The first bill of Day for code 009 has serial 00001 after the kind's prefix.
    QCOMPARE(bill, (kind == SheetKind::In ? u"RK"_s : u"CK"_s) + u"26031500900001"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from "_s + sheet.postedTable() + u" where Djh='"_s + bill + u"'"_s),
             lines.size());
    // The amounts are the price times the quantity worked out when added.
    QCOMPARE(count(u"select count(*) as expr1001 from cprkbbak where Rkje<>Jhdj*Rksl"_s), 0);
    // Nothing more happens on a second posting of the emptied sheet.
    QCOMPARE(sheet.post(Day, u"009"_s), SheetOutcome::EmptySheet);
    QCOMPARE(kcsl(u"可乐"_s), cola);
}

void TestStockSheets::addRefusals_data()
{
    QTest::addColumn<SheetKind>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<SheetOutcome>("outcome");
    QTest::addColumn<QString>("message");

    // An empty quantity and "0" share one outcome. The message names the kind of sheet.
    QTest::newRow("empty") << SheetKind::In << u"可乐"_s << u""_s << u"1"_s << SheetOutcome::QuantityEmptyOrZero
                           << u"入库数量不能为空或零！"_s;
    QTest::newRow("zero") << SheetKind::In << u"可乐"_s << u"0"_s << u"1"_s << SheetOutcome::QuantityEmptyOrZero
                          << u"入库数量不能为空或零！"_s;
    QTest::newRow("zero out") << SheetKind::Out << u"可乐"_s << u"0"_s << u"1"_s << SheetOutcome::QuantityEmptyOrZero
                              << u"出库数量不能为空或零！"_s;
    // "0.0" gets a separate outcome, QuantityZero, whose message has different wording.
    QTest::newRow("0.0 in") << SheetKind::In << u"可乐"_s << u"0.0"_s << u"1"_s << SheetOutcome::QuantityZero
                            << u"入库数量不能为0"_s;
    QTest::newRow("0.0 out") << SheetKind::Out << u"可乐"_s << u"0.0"_s << u"1"_s << SheetOutcome::QuantityZero
                             << u"出库数量不能为0"_s;
    QTest::newRow("letters") << SheetKind::In << u"可乐"_s << u"3a"_s << u"1"_s << SheetOutcome::NotANumber
                             << u"数量和单价必须是数字！"_s;
    QTest::newRow("two points") << SheetKind::Out << u"可乐"_s << u"1.2.3"_s << u"1"_s << SheetOutcome::NotANumber
                                << u"数量和单价必须是数字！"_s;
    // A non-numeric price is refused with the same outcome as a bad quantity.
    QTest::newRow("bad price") << SheetKind::In << u"可乐"_s << u"2"_s << u"x"_s << SheetOutcome::NotANumber
                               << u"数量和单价必须是数字！"_s;
    // A name with no item gives NoItem, and messageFor returns an empty string for it.
    QTest::newRow("no item") << SheetKind::In << u"没有"_s << u"2"_s << u"1"_s << SheetOutcome::NoItem << QString();
    // 99999999999999 × 12 is about 1.2e15, beyond the allowed amount.
    QTest::newRow("amount too large") << SheetKind::In << u"可乐"_s << u"99999999999999"_s << u"12"_s
                                      << SheetOutcome::TooLarge << u"数量或金额太大，超出了允许的范围！"_s;
    // 1e15 × 10 = 1e16.
    QTest::newRow("10^15 out") << SheetKind::Out << u"可乐"_s << u"1000000000000000"_s << u"10"_s
                               << SheetOutcome::TooLarge << u"数量或金额太大，超出了允许的范围！"_s;
    // Exponent notation is not taken as a number.
    QTest::newRow("exponent") << SheetKind::In << u"可乐"_s << u"1e1"_s << u"1"_s << SheetOutcome::NotANumber
                              << u"数量和单价必须是数字！"_s;
}

void TestStockSheets::addRefusals()
{
    QFETCH(SheetKind, kind);
    QFETCH(QString, item);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(SheetOutcome, outcome);
    QFETCH(QString, message);
    StockSheet sheet(db(), kind, u"desk1"_s);
    // The fields are item, quantity, price, operator, day and a sixth text field.
    QCOMPARE(sheet.addLine({item, quantity, price, u"kqm"_s, Day, u"B"_s}), outcome);
    QCOMPARE(StockSheet::messageFor(outcome, kind), message);
    // A refused line never reaches the open table.
    QCOMPARE(count(u"select count(*) as expr1001 from "_s + sheet.openTable()), 0);
}

void TestStockSheets::stockBeyondRangeIsRefused_data()
{
    QTest::addColumn<SheetKind>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("sheet");  // quantities of the item already on the sheet
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("refused");

    // 可乐 holds 10 at 2.5: its stock is worth more than the largest amount
    // from about 368,934,881,474,191 on. Every line is priced 0, so the
    // line's own amount always fits.
    QTest::newRow("in, within") << SheetKind::In << u"可乐"_s << QStringList{} << u"300000000000000"_s << false;
    // 10 + 4e14 at 2.5 is about 1.0e15, which is over.
    QTest::newRow("in, value beyond") << SheetKind::In << u"可乐"_s << QStringList{} << u"400000000000000"_s << true;
    // 10 − 4e14 at 2.5 is about -1.0e15, so a negative value is checked by its size as well.
    QTest::newRow("out, value beyond") << SheetKind::Out << u"可乐"_s << QStringList{} << u"400000000000000"_s << true;
    // Each 2e14 alone would fit, but with the line already on the sheet the stock is about 4e14,
    // worth about 1.0e15. The sheet's lines therefore count.
    QTest::newRow("in, with the sheet's lines") << SheetKind::In << u"可乐"_s << QStringList{u"200000000000000"_s}
                                                << u"200000000000000"_s << true;
    // Whether or not the open line counts, the stock is at most 10 − 3e14 in size, worth about
    // -7.5e14, which fits.
    QTest::newRow("out, the sheet's lines apart") << SheetKind::Out << u"可乐"_s << QStringList{u"200000000000000"_s}
                                                  << u"100000000000000"_s << false;
    // A stock row without a price: the quantity itself leaves the range.
    QTest::newRow("in, quantity beyond") << SheetKind::In << u"旧货"_s << QStringList{} << u"1000000000000000"_s << true;
}

// A quantity (a barcode scanned into the field) whose stock, or the stock's
// value at the item's price, would leave the range of amounts is refused
// when the line is added.
void TestStockSheets::stockBeyondRangeIsRefused()
{
    QFETCH(SheetKind, kind);
    QFETCH(QString, item);
    QFETCH(QStringList, sheet);
    QFETCH(QString, quantity);
    QFETCH(bool, refused);
    // 旧货 gets a stock row in every data row, so the 旧货 case has one to check against.
    m_fx->addStockRowOnly(u"旧货"_s, 3);
    StockSheet lines(db(), kind, u"desk1"_s);
    for (const QString &q : sheet)
        m_fx->addLine(lines, item, q, u"0"_s);
    const SheetOutcome outcome = lines.addLine({item, quantity, u"0"_s, u"kqm"_s, Day, u"B"_s});
    // An accepted line's outcome yields an empty message.
    QCOMPARE(StockSheet::messageFor(outcome, kind),
             refused ? u"库存数量或库存金额太大，超出了允许的范围！"_s : QString());
    // The open table holds the earlier lines, plus one if the new line was accepted.
    QCOMPARE(count(u"select count(*) as expr1001 from "_s + lines.openTable()), qint64(sheet.size() + (refused ? 0 : 1)));
}

void TestStockSheets::deskPostsOnlyItsOwnLines()
{
    StockSheet one(db(), SheetKind::In, u"desk1"_s);
    StockSheet two(db(), SheetKind::In, u"desk2"_s);
    add(one, u"可乐"_s, u"3"_s);
    add(two, u"可乐"_s, u"5"_s);
    add(two, u"啤酒"_s, u"1"_s);
    db::Query q(db());
    q.setSql(u"select iid from cprkb where Zdm='desk2' and Xmmc='啤酒'"_s);
    q.open();
    // A desk cannot remove another desk's open line, even when it knows the line's iid.
    QVERIFY(!one.removeLine(q.integer(u"iid"_s))); // not desk1's line

    // Posting desk1 moves only its one line: 可乐 10 + 3 = 13. Desk2's two lines stay open.
    QCOMPARE(one.post(Day, u"009"_s), SheetOutcome::Ok);
    QCOMPARE(kcsl(u"可乐"_s), 13.0);
    QCOMPARE(count(u"select count(*) as expr1001 from cprkb where Zdm='desk2'"_s), 2);
    QCOMPARE(count(u"select count(*) as expr1001 from cprkbbak"_s), 1);

    // Desk2 removes its 啤酒 line, so its post adds only 5 可乐 (13 + 5 = 18), and 啤酒 stays at 2.
    QVERIFY(two.removeLine(q.integer(u"iid"_s)));
    QCOMPARE(two.post(Day, u"009"_s), SheetOutcome::Ok);
    QCOMPARE(kcsl(u"可乐"_s), 18.0);
    QCOMPARE(kcsl(u"啤酒"_s), 2.0);
    QCOMPARE(count(u"select count(*) as expr1001 from cprkb"_s), 0);
}

void TestStockSheets::linesWithoutWorkstation_data()
{
    QTest::addColumn<SheetKind>("kind");
    QTest::newRow("in") << SheetKind::In;
    QTest::newRow("out") << SheetKind::Out;
}

// Lines entered before the sheets recorded their workstation have none (or an
// empty one): any desk removes and posts them, with its own lines.
void TestStockSheets::linesWithoutWorkstation()
{
    QFETCH(SheetKind, kind);
    StockSheet old(db(), kind, u"desk0"_s);
    add(old, u"可乐"_s, u"2"_s);
    add(old, u"啤酒"_s, u"1"_s);
    add(old, u"花生"_s, u"4"_s);
    db::Query q(db());
    // Both a null workstation and an empty one are set up here, so both are covered as having
    // none.
    q.setSql(u"update %1 set Zdm= null where Xmmc<> '花生'"_s.arg(old.openTable()));
    q.exec();
    q.setSql(u"update %1 set Zdm= '' where Xmmc= '花生'"_s.arg(old.openTable()));
    q.exec();
    q.setSql(u"select iid from %1 where Xmmc= '啤酒'"_s.arg(old.openTable()));
    q.open();
    const qint64 beerLine = q.integer(u"iid"_s);

    StockSheet desk(db(), kind, u"desk1"_s);
    add(desk, u"可乐"_s, u"1"_s);
    // Desk1 may remove a line without a workstation.
    QVERIFY(desk.removeLine(beerLine));
    // Stock is read after the lines are added, so only posting can change it.
    const double cola = kcsl(u"可乐"_s), beer = kcsl(u"啤酒"_s), nuts = kcsl(u"花生"_s);
    QCOMPARE(desk.post(Day, u"009"_s), SheetOutcome::Ok);
    const double sign = kind == SheetKind::In ? 1 : -1;
    // 可乐 moves by the old line's 2 plus desk1's 1 = 3, in the sign of the kind. 啤酒 was removed and
    // does not move.
    QCOMPARE(kcsl(u"可乐"_s), cola + sign * 3);
    QCOMPARE(kcsl(u"花生"_s), nuts + sign * 4);
    QCOMPARE(kcsl(u"啤酒"_s), beer);
    QCOMPARE(count(u"select count(*) as expr1001 from "_s + desk.openTable()), 0);
    // Three rows are posted: old 可乐, old 花生 and desk1's 可乐.
    QCOMPARE(count(u"select count(*) as expr1001 from "_s + desk.postedTable()), 3);
}

void TestStockSheets::failedPostingLeavesEverything_data()
{
    QTest::addColumn<SheetKind>("kind");
    QTest::newRow("in") << SheetKind::In;
    QTest::newRow("out") << SheetKind::Out;
}

void TestStockSheets::failedPostingLeavesEverything()
{
    QFETCH(SheetKind, kind);
    StockSheet sheet(db(), kind, u"desk1"_s);
    add(sheet, u"可乐"_s, u"3"_s);
    add(sheet, u"可乐"_s, u"2"_s);
    add(sheet, u"啤酒"_s, u"1"_s);
    const QString open = sheet.openTable();
    const QString posted = sheet.postedTable();
    // Each fragment makes every statement containing it fail, one fragment per pass over the same
    // sheet.
    const QStringList statements{u"select max(iid)"_s,    u"zdlshb"_s,          u"update "_s + open,
                                 u"insert into "_s + posted, u"update cpkcb"_s, u"delete from "_s + open};
    for (const QString &failing : statements) {
        db().failStatementsContaining(failing);
        QCOMPARE(sheet.post(Day, u"009"_s), SheetOutcome::SaveFailed);
        db().clearInjectedFailures();
        // A failed post must not leave a transaction open. The failing fragment is printed if it
        // does.
        QVERIFY2(!db().inTransaction(), qPrintable(failing));
        QCOMPARE(kcsl(u"可乐"_s), 10.0);
        QCOMPARE(kcsl(u"啤酒"_s), 2.0);
        QCOMPARE(count(u"select count(*) as expr1001 from "_s + open + u" where Djh='RK26031500900001'"_s), 3);
        QCOMPARE(count(u"select count(*) as expr1001 from "_s + posted), 0);
        // No bill number is left recorded in zdlshb.
        QCOMPARE(count(u"select count(*) as expr1001 from zdlshb"_s), 0);
    }
    QCOMPARE(StockSheet::messageFor(SheetOutcome::SaveFailed, kind), u"数据保存失败！"_s);
    // After every injected failure the same sheet still posts: 可乐 10 ± 5.
    QCOMPARE(sheet.post(Day, u"009"_s), SheetOutcome::Ok);
    QCOMPARE(kcsl(u"可乐"_s), kind == SheetKind::In ? 15.0 : 5.0);
}

void TestStockSheets::billNumbers()
{
    StockSheet in(db(), SheetKind::In, u"desk1"_s);
    StockSheet out(db(), SheetKind::Out, u"desk1"_s);
    // The proposal is the kind's prefix, the day's six digits, the code passed and a five-digit
    // serial.
    QCOMPARE(in.proposedBillNo(Day, u"009"_s), u"RK26031500900001"_s);
    add(in, u"可乐"_s, u"1"_s);
    QCOMPARE(in.post(Day, u"009"_s), SheetOutcome::Ok);
    // Each post uses the next serial for that day and code.
    QCOMPARE(in.proposedBillNo(Day, u"009"_s), u"RK26031500900002"_s);
    // The serial counts separately for another code and for another day.
    QCOMPARE(in.proposedBillNo(Day, u"010"_s), u"RK26031501000001"_s);
    QCOMPARE(in.proposedBillNo(Day.addDays(1), u"009"_s), u"RK26031600900001"_s);
    // Out sheets have their own prefix and their own count.
    QCOMPARE(out.proposedBillNo(Day, u"009"_s), u"CK26031500900001"_s);

    // A proposal already taken gives way to the next free number.
    add(in, u"可乐"_s, u"1"_s);
    QString bill;
    // Asking for a number already taken returns the next free one through bill.
    QCOMPARE(in.post(Day, u"009"_s, u"RK26031500900001"_s, &bill), SheetOutcome::Ok);
    QCOMPARE(bill, u"RK26031500900002"_s);
    // A voided bill keeps its number.
    QCOMPARE(StockHistory(db(), SheetKind::In).voidBill(bill), PostedOutcome::Ok);
    // The voided bill's number stays used, so the next proposal is 00003.
    QCOMPARE(in.proposedBillNo(Day, u"009"_s), u"RK26031500900003"_s);
}

void TestStockSheets::twoDesksNeverShareABillNumber()
{
    // Each of the four desks has one open line of 1 可乐.
    for (const QString &desk : {u"desk0"_s, u"desk1"_s, u"desk2"_s, u"desk3"_s}) {
        StockSheet sheet(db(), SheetKind::In, desk);
        add(sheet, u"可乐"_s, u"1"_s);
    }
    // Each desk posts on its own connection and asks for the same number. Any throw comes back as
    // a string in errors.
    const QStringList errors = testsupport::atWorkstations(4, [](db::Database &connection, int n) {
        StockSheet sheet(connection, SheetKind::In, u"desk%1"_s.arg(n));
        if (sheet.post(Day, u"009"_s, u"RK26031500900001"_s) != SheetOutcome::Ok)
            throw std::runtime_error("posting failed");
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    // Four posts get four distinct bill numbers, and 10 + 4 = 14.
    QCOMPARE(count(u"select count(distinct Djh) as expr1001 from cprkbbak"_s), 4);
    QCOMPARE(kcsl(u"可乐"_s), 14.0);
}

void TestStockSheets::voidTwiceReversesOnce_data()
{
    QTest::addColumn<SheetKind>("kind");
    QTest::addColumn<double>("after");
    // Voiding the bill brings 可乐 back to the starting 10 for either kind.
    QTest::newRow("in: 3 + 2 of one item") << SheetKind::In << 10.0;
    QTest::newRow("out: 3 + 2 of one item") << SheetKind::Out << 10.0;
}

void TestStockSheets::voidTwiceReversesOnce()
{
    QFETCH(SheetKind, kind);
    QFETCH(double, after);
    StockSheet sheet(db(), kind, u"desk1"_s);
    add(sheet, u"可乐"_s, u"3"_s);
    add(sheet, u"可乐"_s, u"2"_s);
    add(sheet, u"啤酒"_s, u"1"_s);
    QString bill;
    QCOMPARE(sheet.post(Day, u"009"_s, QString(), &bill), SheetOutcome::Ok);
    QCOMPARE(kcsl(u"可乐"_s), kind == SheetKind::In ? 15.0 : 5.0);

    StockHistory history(db(), kind);
    // One void reverses all three lines: 可乐 ±5 and 啤酒 ±1.
    QCOMPARE(history.voidBill(bill), PostedOutcome::Ok);
    QCOMPARE(kcsl(u"可乐"_s), after);
    QCOMPARE(kcsl(u"啤酒"_s), 2.0);
    // Voided rows are kept and marked 作废, not deleted.
    QCOMPARE(count(u"select count(*) as expr1001 from "_s + sheet.postedTable() + u" where zt='作废'"_s), 3);

    // A second void is refused and reverses nothing more.
    QCOMPARE(history.voidBill(bill), PostedOutcome::BillAlreadyVoid);
    QCOMPARE(StockHistory::messageFor(PostedOutcome::BillAlreadyVoid, kind), u"此单据号已是作废状态！"_s);
    QCOMPARE(kcsl(u"可乐"_s), after);
    QCOMPARE(kcsl(u"啤酒"_s), 2.0);

    // A voided line is not deleted either.
    db::Query q(db());
    // The lowest iid is one of the voided bill's lines.
    q.setSql(u"select min(iid) as i from "_s + sheet.postedTable());
    q.open();
    QCOMPARE(history.deleteLine(q.integer(u"i"_s)), PostedOutcome::LineAlreadyVoid);
    QCOMPARE(kcsl(u"可乐"_s), after);
    QCOMPARE(count(u"select count(*) as expr1001 from "_s + sheet.postedTable()), 3);
}

void TestStockSheets::deleteLineReversesOnce_data()
{
    QTest::addColumn<SheetKind>("kind");
    QTest::addColumn<QString>("message");
    // The message for LineAlreadyVoid depends on the kind. For in sheets it matches
    // BillAlreadyVoid's text.
    QTest::newRow("in") << SheetKind::In << u"此单据号已是作废状态！"_s;
    QTest::newRow("out") << SheetKind::Out << u"此条记录已是作废状态！"_s;
}

void TestStockSheets::deleteLineReversesOnce()
{
    QFETCH(SheetKind, kind);
    QFETCH(QString, message);
    StockSheet sheet(db(), kind, u"desk1"_s);
    add(sheet, u"可乐"_s, u"4"_s);
    add(sheet, u"可乐"_s, u"1"_s);
    QCOMPARE(sheet.post(Day, u"009"_s), SheetOutcome::Ok);
    db::Query q(db());
    // The quantity column is named Rksl in the in table and cksl in the out table.
    q.setSql(u"select iid from "_s + sheet.postedTable() + u" where "_s +
             (kind == SheetKind::In ? u"Rksl"_s : u"cksl"_s) + u"=4"_s);
    q.open();
    const qint64 iid = q.integer(u"iid"_s);

    StockHistory history(db(), kind);
    // Only the 4 is reversed: in 15 − 4 = 11, out 5 + 4 = 9.
    QCOMPARE(history.deleteLine(iid), PostedOutcome::Ok);
    QCOMPARE(kcsl(u"可乐"_s), kind == SheetKind::In ? 11.0 : 9.0);
    // A repeated delete is refused, and stock does not move again.
    QCOMPARE(history.deleteLine(iid), PostedOutcome::LineAlreadyVoid);
    QCOMPARE(StockHistory::messageFor(PostedOutcome::LineAlreadyVoid, kind), message);
    QCOMPARE(kcsl(u"可乐"_s), kind == SheetKind::In ? 11.0 : 9.0);
    // A deleted line leaves the posted table, unlike a voided one.
    QCOMPARE(count(u"select count(*) as expr1001 from "_s + sheet.postedTable()), 1);

    // Two desks deleting the same line at once: one reversal.
    q.setSql(u"select iid from "_s + sheet.postedTable());
    q.open();
    const qint64 last = q.integer(u"iid"_s);
    // Indexed by the workstation number n, from 0 to 2.
    QList<PostedOutcome> outcomes(3);
    const QStringList errors = testsupport::atWorkstations(3, [&](db::Database &connection, int n) {
        outcomes[n] = StockHistory(connection, kind).deleteLine(last);
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    // Only one connection gets Ok, and the last 1 is reversed once: 11 − 1 or 9 + 1 gives 10.
    QCOMPARE(outcomes.count(PostedOutcome::Ok), 1);
    QCOMPARE(kcsl(u"可乐"_s), 10.0);
}

void TestStockSheets::voidFailureLeavesEverything()
{
    StockSheet sheet(db(), SheetKind::In, u"desk1"_s);
    add(sheet, u"可乐"_s, u"3"_s);
    QString bill;
    QCOMPARE(sheet.post(Day, u"009"_s, QString(), &bill), SheetOutcome::Ok);
    StockHistory history(db(), SheetKind::In);
    db::Query q(db());
    q.setSql(u"select iid from cprkbbak"_s);
    q.open();
    const qint64 iid = q.integer(u"iid"_s);
    // true runs voidBill and false runs deleteLine, each with statements containing the fragment
    // failing.
    const QList<std::pair<bool, QString>> failures{
        {true, u"update cprkbbak"_s}, {true, u"update cpkcb"_s}, {false, u"update cpkcb"_s}, {false, u"delete from cprkbbak"_s}};
    for (const auto &[voiding, failing] : failures) {
        db().failStatementsContaining(failing);
        const PostedOutcome outcome = voiding ? history.voidBill(bill) : history.deleteLine(iid);
        db().clearInjectedFailures();
        QCOMPARE(outcome, PostedOutcome::Failed);
        QVERIFY(!db().inTransaction());
        // 10 + 3 posted stays 13, and the line keeps its 正常 status.
        QCOMPARE(kcsl(u"可乐"_s), 13.0);
        QCOMPARE(count(u"select count(*) as expr1001 from cprkbbak where zt='正常'"_s), 1);
    }
    QCOMPARE(StockHistory::messageFor(PostedOutcome::Failed, SheetKind::In), u"作废失败！"_s);
}

void TestStockSheets::failureAtEveryStatement_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<SheetKind>("kind");
    QTest::newRow("post in") << u"post"_s << SheetKind::In;
    QTest::newRow("post out") << u"post"_s << SheetKind::Out;
    QTest::newRow("void in") << u"void"_s << SheetKind::In;
    QTest::newRow("void out") << u"void"_s << SheetKind::Out;
    QTest::newRow("delete in line") << u"delete"_s << SheetKind::In;
    QTest::newRow("delete out line") << u"delete"_s << SheetKind::Out;
    QTest::newRow("stocktaking") << u"stocktaking"_s << SheetKind::In;
}

// Each stock posting, run once per statement with that statement failing,
// leaves the whole database as it was, and then goes through.
void TestStockSheets::failureAtEveryStatement()
{
    QFETCH(QString, operation);
    QFETCH(SheetKind, kind);
    StockSheet sheet(db(), kind, u"desk1"_s);
    add(sheet, u"可乐"_s, u"3"_s);
    add(sheet, u"啤酒"_s, u"1"_s);
    QString bill;
    // Every operation other than post needs a posted bill, so the sheet is posted first.
    if (operation != u"post"_s) {
        QCOMPARE(sheet.post(Day, u"009"_s, QString(), &bill), SheetOutcome::Ok);
        // This open line must survive the void, delete or stocktaking untouched.
        add(sheet, u"可乐"_s, u"2"_s);  // an open line of the next sheet stays open
    }
    db::Query q(db());
    // The highest iid is the last posted line, which is the one the delete case removes.
    q.setSql(u"select max(iid) as expr1001 from "_s + sheet.postedTable());
    q.open();
    const qint64 line = q.integer(u"expr1001"_s);
    stock::Stocktaking taking(db());
    if (operation == u"stocktaking"_s) {
        taking.build(u"所有类别"_s, u"kqm"_s, Day);
        q.setSql(u"update cppdb set Pdsl= 7 where Xmmc= '可乐'"_s);
        // exec returns the number of rows changed: one 可乐 row on the counting sheet.
        QCOMPARE(q.exec(), 1);
    }
    StockHistory history(db(), kind);
    // Each call reports whether the chosen operation succeeded.
    const std::function<bool()> run = [&] {
        if (operation == u"post"_s)
            return sheet.post(Day, u"009"_s) == SheetOutcome::Ok;
        if (operation == u"void"_s)
            return history.voidBill(bill) == PostedOutcome::Ok;
        if (operation == u"delete"_s)
            return history.deleteLine(line) == PostedOutcome::Ok;
        return taking.complete() == stock::TakingOutcome::Ok;
    };
    const testsupport::StatementFaults faults =
        testsupport::failEachStatement(db(), run, [&] { return testsupport::wholeDatabase(db()); });
    QVERIFY2(faults.fault.isEmpty(), qPrintable(faults.fault));
    QVERIFY(faults.wentThrough);
    // At least two statements must have been failed in turn for the run to count.
    QVERIFY(faults.failures >= 2);
    qInfo("%d statements failed in turn", faults.failures);
}

QTEST_MAIN(TestStockSheets)
#include "tst_stocksheets.moc"
