// What the stock windows list: the purge of vanished items, the sheets' item
// list, the stock query and its worksheet, the conditions of the posted-line
// histories, and the sums of the report layouts on their models.

#include "platform/report/datasource.h"
#include "core/dbhouse.h"
#include "core/ui/gridmodels.h"
#include "core/db/query.h"
#include "platform/report/reportmodel.h"
#include "tests/stock_reports/stockfixture.h"
#include "tests/support/testrows.h"
#include "stock_reports/stocklists.h"
#include "stock_reports/ui/stockreports.h"
#include "stock_reports/stocktaking.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using stock::HistoryConditions;
using stock::HistoryList;
using stock::ListOutcome;
using stock::SheetKind;
using stock::StockSheet;
using stocktest::Day;

// Registering these types lets QTest::addColumn and QFETCH carry them in data rows.
Q_DECLARE_METATYPE(SheetKind)
Q_DECLARE_METATYPE(ListOutcome)
Q_DECLARE_METATYPE(HistoryConditions)

class TestStockLists : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Dropping the fixture after each test means the next test's init starts from a fresh database
    // and its own two items.
    void cleanup() { m_fx.reset(); }

    void purgeDropsOnlyVanishedItems();
    void itemList_data();
    void itemList();
    void stockQuery_data();
    void stockQuery();
    void stockExport_data();
    void stockExport();
    void historyConditions_data();
    void historyConditions();
    void historyTakesWholeDays_data();
    void historyTakesWholeDays();
    void historyReportSumsPerBill_data();
    void historyReportSumsPerBill();
    void stockAndStocktakingReports();
    void stockValueBeyondRange();

private:
    // Returns one field of every record of q, in record order, so row order can be compared as
    // well as membership.
    QStringList names(const db::Query &q, const QString &field = u"xmmc"_s);
    // Posts a sheet of "name:quantity" lines dated day; returns its bill number.
    QString post(SheetKind kind, const QStringList &lines, const QDate &day, const QString &price = u"2"_s);
    // Created in init and reset in cleanup, so it exists only while a test function runs.
    std::unique_ptr<stocktest::StockFixture> m_fx;
};

void TestStockLists::init()
{
    // From the export rows the fields are name, code, category, price and stock quantity. 可比克
    // starts at -4, so at 1.5 its stock is worth -6.
    m_fx = std::make_unique<stocktest::StockFixture>();
    m_fx->addItem({u"可比克"_s, u"KBK"_s, u"小吃"_s, u"1.5"_s, -4});
    // A name containing a percent sign and a code containing an underscore let the search rows
    // check that these wildcard characters match only themselves.
    m_fx->addItem({u"100%果汁"_s, u"GZ_"_s, u"酒水"_s, u"6"_s, 3});
}

QStringList TestStockLists::names(const db::Query &q, const QString &field)
{
    QStringList list;
    for (int row = 0; row < q.recordCount(); ++row)
        list << q.valueAt(row, field).toString();
    return list;
}

QString TestStockLists::post(SheetKind kind, const QStringList &lines, const QDate &day, const QString &price)
{
    StockSheet sheet(m_fx->db(), kind, u"desk1"_s);
    for (const QString &line : lines) {
        const QStringList parts = line.split(u':');
        // parts[0] is the item and parts[1] the quantity. The first refused line ends the sheet
        // and returns an empty string, so callers that check isEmpty notice it.
        if (sheet.addLine({parts[0], parts[1], price, u"kqm"_s, day, QString()}) != stock::SheetOutcome::Ok)
            return QString();
    }
    // bill starts empty, so an empty result also means post reported no number.
    QString bill;
    sheet.post(day, u"009"_s, QString(), &bill);
    return bill;
}

void TestStockLists::purgeDropsOnlyVanishedItems()
{
    // These stock rows have no matching item. Both are purged below, whether their quantity is 3
    // or 0.
    m_fx->addStockRowOnly(u"旧货"_s, 3);
    m_fx->addStockRowOnly(u"旧货2"_s, 0);
    stock::StockRows rows(m_fx->db());
    QCOMPARE(rows.purgeVanished(), 2);
    // 5 rows stay: one per item listed in itemList's "everything" row.
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cpkcb"_s), 5);
    // A second purge finds nothing, so calling it again changes nothing.
    QCOMPARE(rows.purgeVanished(), 0);
    QCOMPARE(rows.categories(), (QStringList{u"小吃"_s, u"酒水"_s}));
    db::Query q(m_fx->db());
    // Clearing Sfcykc on every 小吃 row makes categories(true) leave that category out, while
    // categories() with no argument still lists it.
    q.setSql(u"update sfxmb set Sfcykc= :f where xl='小吃'"_s);
    q.setBool(u"f"_s, false);
    q.exec();
    QCOMPARE(rows.categories(true), QStringList{u"酒水"_s});
}

void TestStockLists::itemList_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("names");

    // With no search text and the all-categories value, every item is listed in the order shown,
    // which is the order that later rows' subsets follow.
    QTest::newRow("everything, by name") << QString() << u"所有类别"_s
                                         << QStringList{u"100%果汁"_s, u"可乐"_s, u"可比克"_s, u"啤酒"_s, u"花生"_s};
    // Lower-case k still matches the codes of 可乐 and 可比克, so prefix matching ignores case.
    QTest::newRow("pinyin prefix, lower case") << u"k"_s << u"所有类别"_s << QStringList{u"可乐"_s, u"可比克"_s};
    QTest::newRow("name prefix") << u"可"_s << u"所有类别"_s << QStringList{u"可乐"_s, u"可比克"_s};
    QTest::newRow("prefix in a category") << u"K"_s << u"小吃"_s << QStringList{u"可比克"_s};
    QTest::newRow("a category alone") << QString() << u"酒水"_s << QStringList{u"100%果汁"_s, u"可乐"_s, u"啤酒"_s};
    QTest::newRow("percent is literal") << u"100%"_s << u"所有类别"_s << QStringList{u"100%果汁"_s};
    // If % acted as a wildcard it would match every item. It matches nothing, so it is searched
    // for as a literal character.
    QTest::newRow("percent finds no other") << u"%"_s << u"所有类别"_s << QStringList{};
    QTest::newRow("underscore is literal") << u"GZ_"_s << u"所有类别"_s << QStringList{u"100%果汁"_s};
    // The quote is bound as data: it matches no row, and the query still runs.
    QTest::newRow("quote is a value") << u"'"_s << u"所有类别"_s << QStringList{};
}

void TestStockLists::itemList()
{
    QFETCH(QString, search);
    QFETCH(QString, category);
    QFETCH(QStringList, names);
    // qlb is a named dataset shared through dbhouse(), so each data row reopens the same query
    // object.
    db::Query &qlb = dbhouse().dataset(u"qlb"_s);
    // The return value is the row count, which must agree with the rows actually read.
    QCOMPARE(stock::StockRows::openItemList(qlb, search, category), names.size());
    QCOMPARE(this->names(qlb), names);
}

void TestStockLists::stockQuery_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QStringList>("names");

    // Rows come grouped by category, 小吃 before 酒水, and in item-list order within each group.
    QTest::newRow("all, by category") << u"所有类别"_s << QString()
                                      << QStringList{u"可比克"_s, u"花生"_s, u"100%果汁"_s, u"可乐"_s, u"啤酒"_s};
    QTest::newRow("pinyin prefix") << u"所有类别"_s << u"kb"_s << QStringList{u"可比克"_s};
    QTest::newRow("pinyin prefix, several") << u"所有类别"_s << u"K"_s << QStringList{u"可比克"_s, u"可乐"_s};
    QTest::newRow("category") << u"小吃"_s << QString() << QStringList{u"可比克"_s, u"花生"_s};
    QTest::newRow("category and prefix") << u"酒水"_s << u"K"_s << QStringList{u"可乐"_s};
    QTest::newRow("underscore is literal") << u"所有类别"_s << u"GZ_"_s << QStringList{u"100%果汁"_s};
    QTest::newRow("nothing") << u"小吃"_s << u"PJ"_s << QStringList{};
}

void TestStockLists::stockQuery()
{
    QFETCH(QString, category);
    QFETCH(QString, pinyin);
    QFETCH(QStringList, names);
    db::Query &kccx = dbhouse().dataset(u"kccx"_s);
    QCOMPARE(stock::StockQuery::open(kccx, {category, pinyin}), names.size());
    QCOMPARE(this->names(kccx), names);
    // Every listed row's kcje2 must equal dj times kcsl, done with Money arithmetic. For 可比克 that
    // is 1.5 × -4 = -6.
    for (int row = 0; row < kccx.recordCount(); ++row) {
        const Money value = db::Query::moneyOf(kccx.valueAt(row, u"kcje2"_s));
        const Money expected = db::Query::moneyOf(kccx.valueAt(row, u"dj"_s)).times(kccx.valueAt(row, u"kcsl"_s).toDouble());
        QCOMPARE(value, expected);
    }
}

void TestStockLists::stockExport_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QList<QStringList>>("rows");

    // 可乐: 10 at 2.5 gives 25. 可比克: -4 at 1.5 gives -6, so a negative quantity yields a negative
    // value.
    const QStringList cola{u"酒水"_s, u"可乐"_s, u"瓶"_s, u"2.5"_s, u"10"_s, u"25"_s};
    const QStringList crisps{u"小吃"_s, u"可比克"_s, u"瓶"_s, u"1.5"_s, u"-4"_s, u"-6"_s};
    QTest::newRow("exact code") << u"所有类别"_s << u"kl"_s << QList<QStringList>{cola};
    // Unlike the on-screen list, the export needs the whole code. "K" is a prefix of two codes and
    // still exports no row, while lower-case "kl" matches exactly.
    QTest::newRow("a prefix is not enough") << u"所有类别"_s << u"K"_s << QList<QStringList>{};
    QTest::newRow("category, negative stock") << u"小吃"_s << u"KBK"_s << QList<QStringList>{crisps};
    QTest::newRow("other category") << u"酒水"_s << u"KBK"_s << QList<QStringList>{};
}

void TestStockLists::stockExport()
{
    QFETCH(QString, category);
    QFETCH(QString, pinyin);
    QFETCH(QList<QStringList>, rows);
    const TRowDatas exported = stock::StockQuery(m_fx->db()).exportRows({category, pinyin});
    // The header row comes first even when nothing matches, so mid(1) holds only the data rows and
    // can be empty.
    QCOMPARE(exported.first(), (TColDatas{u"产品类别"_s, u"项目名称"_s, u"单位"_s, u"单价"_s, u"库存数量"_s, u"库存金额"_s}));
    QCOMPARE(exported.mid(1), rows);
}

void TestStockLists::historyConditions_data()
{
    QTest::addColumn<SheetKind>("kind");
    QTest::addColumn<HistoryConditions>("conditions");
    QTest::addColumn<int>("lines");

    // Posted: bill 1 on the 14th (可乐, 啤酒), bill 2 on the 15th (花生, 可乐),
    // bill 3 on the 15th (可乐), voided.
    auto c = [](const QString &category, const QString &bill, const QString &from, const QString &to,
                const QString &pinyin, bool voided) {
        // The fields are category, bill number, from, to, pinyin and voided, in that order.
        return HistoryConditions{category, bill, from, to, pinyin, voided};
    };
    const QString all = u"所有类别"_s;
    // Each case runs once per kind, with p as the bill-number prefix of that kind.
    for (SheetKind kind : {SheetKind::In, SheetKind::Out}) {
        const QString p = kind == SheetKind::In ? u"RK"_s : u"CK"_s;
        const char *k = kind == SheetKind::In ? "in" : "out";
        // Bills 1 and 2 hold four lines. Bill 3's one line is void, so it is left out.
        QTest::addRow("%s: every valid line", k) << kind << c(all, {}, {}, {}, {}, false) << 4;
        QTest::addRow("%s: the void lines", k) << kind << c(all, {}, {}, {}, {}, true) << 1;
        // With all categories a prefix matches. "…0090" after the second day's digits matches
        // bills 2 and 3, and only bill 2's two lines are valid.
        QTest::addRow("%s: a bill prefix without a category", k)
            << kind << c(all, p + u"2603150090"_s, {}, {}, {}, false) << 2;
        // Bill 1's 可乐 and 啤酒 lines are both in 酒水, giving 2.
        QTest::addRow("%s: a whole number in a category", k)
            << kind << c(u"酒水"_s, p + u"26031400900001"_s, {}, {}, {}, false) << 2;
        // Once a category is chosen the bill number must match whole, so a prefix finds nothing.
        QTest::addRow("%s: a prefix in a category is no match", k)
            << kind << c(u"酒水"_s, p + u"260314"_s, {}, {}, {}, false) << 0;
        // Only bill 2's 花生 line is in 小吃.
        QTest::addRow("%s: a category", k) << kind << c(u"小吃"_s, {}, {}, {}, {}, false) << 1;
        QTest::addRow("%s: one day", k) << kind << c(all, {}, u"2026-03-14"_s, u"2026-03-14"_s, {}, false) << 2;
        // Bill 2's two lines. Bill 3 on the same day is void.
        QTest::addRow("%s: from a day", k) << kind << c(all, {}, u"2026-03-15"_s, {}, {}, false) << 2;
        QTest::addRow("%s: up to a day", k) << kind << c(all, {}, {}, u"2026-03-14"_s, {}, false) << 2;
        // The two valid 可乐 lines, with a lower-case prefix.
        QTest::addRow("%s: pinyin prefix", k) << kind << c(all, {}, {}, {}, u"k"_s, false) << 2;
        QTest::addRow("%s: pinyin wildcard is literal", k) << kind << c(all, {}, {}, {}, u"_"_s, false) << 0;
        // Only bill 2's 可乐 line meets all five conditions.
        QTest::addRow("%s: everything together", k)
            << kind << c(u"酒水"_s, p + u"26031500900001"_s, u"2026-03-15"_s, u"2026-03-15"_s, u"KL"_s, false) << 1;
    }
}

void TestStockLists::historyConditions()
{
    QFETCH(SheetKind, kind);
    QFETCH(HistoryConditions, conditions);
    QFETCH(int, lines);
    // The first bill is posted the day before Day. The second and third are posted on Day.
    QVERIFY(!post(kind, {u"可乐:1"_s, u"啤酒:2"_s}, Day.addDays(-1)).isEmpty());
    QVERIFY(!post(kind, {u"花生:3"_s, u"可乐:4"_s}, Day).isEmpty());
    const QString third = post(kind, {u"可乐:5"_s}, Day);
    // Bill 3 is voided, so only the voided filter shows it.
    QCOMPARE(stock::StockHistory(m_fx->db(), kind).voidBill(third), stock::PostedOutcome::Ok);

    db::Query &list = dbhouse().dataset(kind == SheetKind::In ? u"cprkcx"_s : u"cpckcx"_s);
    const ListOutcome outcome = HistoryList::open(list, kind, conditions);
    QCOMPARE(list.recordCount(), lines);
    QCOMPARE(outcome, lines > 0 ? ListOutcome::Found : ListOutcome::NothingFound);
    if (lines == 0)
        QCOMPARE(HistoryList::messageFor(outcome), u"没有您需要查询的数据！"_s);
    // Ordered by bill number.
    const QStringList bills = names(list, u"djh"_s);
    QStringList sorted = bills;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(bills, sorted);

    // A date that is no date runs nothing.
    conditions.to = u"2026-02-30"_s;
    QString bad;
    QCOMPARE(HistoryList::open(list, kind, conditions, &bad), ListOutcome::BadDate);
    QCOMPARE(HistoryList::messageFor(ListOutcome::BadDate, bad), u"“2026-02-30”不是有效的日期！"_s);
}

void TestStockLists::historyTakesWholeDays_data()
{
    // The rows come from addDayRangeRows, with the columns stamped, from, to and found fetched
    // below.
    testsupport::addDayRangeRows(Day);
}

void TestStockLists::historyTakesWholeDays()
{
    QFETCH(QString, stamped);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, found);
    QVERIFY(!post(SheetKind::In, {u"可乐:1"_s}, Day).isEmpty());
    // The posted line's rkrq is overwritten with stamped, so only that stored value decides
    // whether the from/to range takes it in.
    testsupport::stampDates(m_fx->db(), u"cprkbbak"_s, u"rkrq"_s, stamped);
    db::Query &list = dbhouse().dataset(u"cprkcx"_s);
    QCOMPARE(HistoryList::open(list, SheetKind::In, {u"所有类别"_s, {}, from, to, {}, false}),
             found ? ListOutcome::Found : ListOutcome::NothingFound);
}

void TestStockLists::historyReportSumsPerBill_data()
{
    QTest::addColumn<SheetKind>("kind");
    QTest::newRow("in") << SheetKind::In;
    QTest::newRow("out") << SheetKind::Out;
}

void TestStockLists::historyReportSumsPerBill()
{
    QFETCH(SheetKind, kind);
    // Bill 1: 3 + 2 of 可乐 at 2.5 gives quantity 5 and amount 12.50.
    const QString first = post(kind, {u"可乐:3"_s, u"可乐:2"_s}, Day, u"2.5"_s);
    // Bill 2: 1.5 + 4 + 1 = 6.5 at 0.35 gives 2.275, shown as 2.28. The totals are 11.5 and 14.78.
    const QString second = post(kind, {u"啤酒:1.5"_s, u"花生:4"_s, u"可乐:1"_s}, Day, u"0.35"_s);
    db::Query &list = dbhouse().dataset(kind == SheetKind::In ? u"cprkcx"_s : u"cpckcx"_s);
    QCOMPARE(HistoryList::open(list, kind, {u"所有类别"_s, {}, {}, {}, {}, false}), ListOutcome::Found);

    const report::FunctionData rows = stockreport::rows(list);
    const report::ReportModel model = report::ReportModel::build(stockreport::historyLayout(kind), rows);
    QCOMPARE(model.pageCount(), 1);
    QCOMPARE(model.textsOf(u"billQuantity"_s), (QStringList{u"5"_s, u"6.5"_s}));
    QCOMPARE(model.textsOf(u"billAmount"_s), (QStringList{u"12.50"_s, u"2.28"_s}));
    QCOMPARE(model.textsOf(u"totalQuantity"_s), QStringList{u"11.5"_s});
    QCOMPARE(model.textsOf(u"totalAmount"_s), QStringList{u"14.78"_s});
    const QStringList headers = model.texts(report::BandKind::GroupHeader);
    // Each bill's group header carries its bill number and the posting day.
    QVERIFY(headers.contains(first));
    QVERIFY(headers.contains(second));
    QVERIFY(headers.contains(u"2026-03-15"_s));
    const QString title = kind == SheetKind::In ? u"产品入库明细报表"_s : u"产品出库明细报表"_s;
    QCOMPARE(model.texts(report::BandKind::PageHeader), QStringList{title});
    // The category caption appears once under each of the two bill groups.
    QCOMPARE(model.texts(report::BandKind::GroupChild).count(u"产品类别"_s), 2);
}

void TestStockLists::stockAndStocktakingReports()
{
    db::Query &kccx = dbhouse().dataset(u"kccx"_s);
    // 酒水 holds three items: 100%果汁, 可乐 and 啤酒.
    QCOMPARE(stock::StockQuery::open(kccx, {u"酒水"_s, QString()}), 3);
    const report::FunctionData stockRows = stockreport::rows(kccx);
    const report::ReportModel stockModel = report::ReportModel::build(stockreport::stockLayout(), stockRows);
    const QStringList detail = stockModel.texts(report::BandKind::Detail);
    // 可乐: 10 at 2.50 is worth 25.00.
    const int cola = detail.indexOf(u"可乐"_s);
    QVERIFY(cola >= 0);
    // Detail texts run category, name, unit, quantity, price, amount, so the row starts one before
    // the name. The price and amount show two decimals.
    QCOMPARE(detail.mid(cola - 1, 6), (QStringList{u"酒水"_s, u"可乐"_s, u"瓶"_s, u"10"_s, u"2.50"_s, u"25.00"_s}));
    QVERIFY(stockModel.texts(report::BandKind::Summary).contains(u"当前页数：1"_s));

    stock::Stocktaking taking(m_fx->db());
    // This builds a counting sheet for 酒水, which is then edited directly and completed.
    taking.build(u"酒水"_s, u"kqm"_s, Day);
    db::Query q(m_fx->db());
    // A count of 7 against a book stock of 10 should give a difference of -3.
    q.setSql(u"update cppdb set Pdsl=7 where Xmmc='可乐'"_s);
    q.exec();
    QCOMPARE(taking.complete(), stock::TakingOutcome::Ok);
    db::Query &pdcx = dbhouse().dataset(u"pdcx"_s);
    // Filtering by KL leaves only 可乐's stocktaking row.
    QCOMPARE(stock::Stocktaking::openHistory(pdcx, u"所有类别"_s, u"KL"_s), 1);
    const report::FunctionData takingRows = stockreport::rows(pdcx);
    const report::ReportModel takingModel = report::ReportModel::build(stockreport::stocktakingLayout(), takingRows);
    QCOMPARE(takingModel.texts(report::BandKind::Detail),
             (QStringList{u"酒水"_s, u"可乐"_s, u"瓶"_s, u"10"_s, u"7"_s, u"-3"_s, u"2026-03-15"_s}));
    QCOMPARE(takingModel.texts(report::BandKind::PageHeader).first(), u"产品盘点报表"_s);
}

// A stock whose value at its price leaves the range of amounts (a barcode
// posted as a quantity before entry refused it, or the price raised since):
// the list's cell, the printed list and the export say so instead of throwing.
void TestStockLists::stockValueBeyondRange()
{
    db::Query q(m_fx->db());
    // 6901234567890 at 1500 gives about 1.04e16, which no amount can hold.
    q.setSql(u"update cpkcb set kcsl = 6901234567890, dj = :dj where xmmc = '可乐'"_s);
    // The price is bound as Money rather than written into the SQL.
    q.setMoney(u"dj"_s, Money::fromWhole(1500));
    q.exec();
    const QString beyond = u"(超出范围)"_s;

    db::Query &kccx = dbhouse().dataset(u"kccx"_s);
    QCOMPARE(stock::StockQuery::open(kccx, {u"酒水"_s, u"KL"_s}), 1);
    // The grid's money column shows the marker text instead of a number.
    QCOMPARE(core::gridText(core::GridColumn::Money, kccx.valueAt(0, u"kcje2"_s)), beyond);
    const report::ReportModel printed = report::ReportModel::build(stockreport::stockLayout(), stockreport::rows(kccx));
    // The amount is the last detail text of the only row.
    QCOMPARE(printed.texts(report::BandKind::Detail).last(), beyond);

    const TRowDatas exported = stock::StockQuery(m_fx->db()).exportRows({u"酒水"_s, u"KL"_s});
    // value() returns an empty string for a missing row or column, so a short export fails the
    // comparison instead of indexing out of range.
    QCOMPARE(exported.value(1).value(5), beyond);
    // The quantity itself is still exported in full. Only the amount is replaced.
    QCOMPARE(exported.value(1).value(4), u"6901234567890"_s);
}

QTEST_MAIN(TestStockLists)
#include "tst_stocklists.moc"
