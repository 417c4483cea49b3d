// The manager's reports over a week of bills made through the order entry and
// the checkout posting: each report's list and totals as a table of cases,
// the returns and gifts by the order entry's marks, the delete of a bill as
// one transaction, and the sales chart's bars and pages.

#include "core/db/dbtime.h"
#include "core/db/fetchmodel.h"
#include "core/db/query.h"
#include "core/dbhouse.h"
#include "stock_reports/billreports.h"
#include "tests/stock_reports/billfixture.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using reports::DateRange;
using reports::Filter;
using testsupport::TestContext;

Q_DECLARE_METATYPE(reports::ReportSpec)

namespace {
// Parses both texts with readRange and aborts the whole run through qFatal on any outcome but Ok,
// so only valid dates may be passed. A start after the end still gets through: the "start after
// end" rows below go through here and expect empty lists, not an abort.
DateRange range(const QString &from, const QString &to)
{
    DateRange r;
    QString bad;
    // Receives the offending text from readRange; it is not read here, because a failure never
    // returns.
    if (reports::readRange(from, to, &r, &bad) != reports::RangeOutcome::Ok)
        qFatal("bad range in a test");
    return r;
}
} // namespace

// Gets db() and count() from ProgramDatabase. Each test function runs on a context made in init
// and dropped in cleanup, with the fixture week loaded again each time.
class TestBillReports : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // Destroys the context after every test function, so the next init builds a new one before it
    // loads the week.
    void cleanup() { m_ctx.reset(); }

    void readRange_data();
    void readRange();
    void listsAndTotals_data();
    void listsAndTotals();
    void endDayIsWhole_data();
    void endDayIsWhole();
    void moneyTotalsAsTheRowsShowThem();
    void itemSalesOrder();
    void returnsAndGiftsByTheirMarks_data();
    void returnsAndGiftsByTheirMarks();
    void twoSessionsKeepTheirOwnResults();
    void deleteTakesTheBillWhole();
    void deleteFailureLeavesTheBill();
    void chartBars_data();
    void chartBars();
    void chartByDayTakesTheWholeDay();
    void chartPages_data();
    void chartPages();

private:
    // The list's rows as "field=value;..." texts of the named fields, and the totals' texts.
    QStringList listed(const reports::ReportSpec &spec, const DateRange &r, const QList<Filter> &filters,
                       const QStringList &fields, QStringList *totals);
    // Owned per test function: made in init, released in cleanup.
    std::unique_ptr<TestContext> m_ctx;
    // The reallsh key of bill A01, read in init after the fixture week is written; the delete
    // tests address the bill by this key.
    QString m_billA01;
};

void TestBillReports::initTestCase()
{
    qRegisterMetaType<reports::ReportSpec>();
}

void TestBillReports::init()
{
    // The context is made before standardWeek writes the bills, and the A01 key is read only after
    // both.
    m_ctx = std::make_unique<TestContext>();
    billfixture::standardWeek(db());
    db::Query q(db());
    q.setSql(u"select reallsh from ftxhhzb where fjh='A01'"_s);
    q.open();
    m_billA01 = q.text(u"reallsh"_s);
}

// Builds the list and sums statements from the spec, range and filters, then reads them through a
// FetchModel the way the windows do, so the cases check what a grid would show. Each row becomes
// the named fields joined by ';'. The totals come back one text per spec.totals entry, in spec
// order, each formatted by its kind.
QStringList TestBillReports::listed(const reports::ReportSpec &spec, const DateRange &r, const QList<Filter> &filters,
                                    const QStringList &fields, QStringList *totals)
{
    db::Query list(db()), sums(db());
    reports::ReportStatements::build(spec, r, filters, list, sums);
    // Through the grid's model, as the windows read them.
    db::FetchModel model;
    model.setQuery(list, {}, sums);
    // The model fetches in batches; looping until canFetchMore is false makes rowCount cover every
    // row and not only the first batch.
    while (model.canFetchMore({}))
        model.fetchMore({});
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (const QString &f : fields) {
            const QVariant v = model.valueAt(row, f);
            // Fields ending in "rq" (djrq, for one) are dates: they are normalised through
            // dateTimeFromDb and toDbText, so a stored day reads as "2026-03-10 00:00:00". Integer
            // cells are printed as plain numbers, so amounts show raw, e.g. 700000 for A01's 70.
            if (f.endsWith(u"rq"_s))
                cells << db::toDbText(db::dateTimeFromDb(v));
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                cells << QString::number(v.toLongLong());
            else
                cells << db::Query::textOf(v);
        }
        // For example, A01 under the fields fjh, jzfs, xsje gives "A01;现金结帐;700000".
        rows << cells.join(u';');
    }
    // Cleared first, so the caller's list holds only this call's totals.
    totals->clear();
    // Each total is looked up by its alias from totalAlias(i) and formatted by that total's kind:
    // money as "88.00", counts as "16".
    for (int i = 0; i < spec.totals.size(); ++i)
        *totals << reports::totalText(model.totalValue(reports::ReportStatements::totalAlias(i)), spec.totals[i].kind);
    return rows;
}

// The outcome is kept as int so the enum can sit in a plain data column. An Ok range has an empty
// message. The other messages quote the text that failed.
void TestBillReports::readRange_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("both dates") << u"2026-03-01"_s << u"2026-03-31"_s << int(reports::RangeOutcome::Ok) << QString();
    // A start of only a blank counts as empty, the same as a null end.
    QTest::newRow("empty start") << u" "_s << u"2026-03-31"_s << int(reports::RangeOutcome::EmptyDate)
                                 << u"日期不能为空！"_s;
    QTest::newRow("empty end") << u"2026-03-01"_s << QString() << int(reports::RangeOutcome::EmptyDate)
                               << u"日期不能为空！"_s;
    QTest::newRow("no date") << u"2026-02-30"_s << u"2026-03-31"_s << int(reports::RangeOutcome::BadDate)
                             << u"“2026-02-30”不是有效的日期！"_s;
    // A time alone is not a date, even in the end field, where a date with a time is accepted
    // elsewhere.
    QTest::newRow("a time alone") << u"2026-03-01"_s << u"10:00"_s << int(reports::RangeOutcome::BadDate)
                                  << u"“10:00”不是有效的日期！"_s;
}

void TestBillReports::readRange()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    DateRange r;
    QString bad;
    const reports::RangeOutcome got = reports::readRange(from, to, &r, &bad);
    QCOMPARE(int(got), outcome);
    // The bad text that readRange filled in is what rangeMessage quotes back.
    QCOMPARE(reports::rangeMessage(got, bad), message);
}

void TestBillReports::listsAndTotals_data()
{
    QTest::addColumn<reports::ReportSpec>("spec");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("column");  // a filter column, or empty
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("totals");

    // Raw amounts carry four implied decimals: 700000 is 70, as the totals' "88.00" (70 + 18)
    // shows.
    const QStringList bill{u"fjh"_s, u"jzfs"_s, u"xsje"_s};
    // A01 70 (cash), A02 18 (bank card), A03 25 with a return and a gift,
    // A04 36 by the second cashier, A05 50 in April.
    QTest::newRow("bills: one day, both ends included")
        << reports::settledBills() << u"2026-03-10"_s << u"2026-03-10"_s << QString() << QString() << bill
        << QStringList{u"A01;现金结帐;700000"_s, u"A02;银联卡结帐;180000"_s}
        << QStringList{u"88.00"_s, u"88.00"_s, u"20.00"_s, u"62.00"_s, u"6.00"_s};
    // The jzr filter leaves only A04, so every money total becomes its 36.00 and the two columns
    // not involved in that bill stay 0.00.
    QTest::newRow("bills: March, by one cashier")
        << reports::settledBills() << u"2026-03-01"_s << u"2026-03-31"_s << u"jzr"_s << u"收银乙"_s << bill
        << QStringList{u"A04;现金结帐;360000"_s}
        << QStringList{u"36.00"_s, u"36.00"_s, u"0.00"_s, u"36.00"_s, u"0.00"_s};
    // A reversed range gives no rows, and its totals come out as zero texts rather than empty
    // ones.
    QTest::newRow("bills: start after end")
        << reports::settledBills() << u"2026-03-12"_s << u"2026-03-10"_s << QString() << QString() << bill
        << QStringList() << QStringList{u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s};
    // One row per bill, each dated at midnight. A05 is outside the range, so the first total is 70
    // + 18 + 25 + 36 = 149.00. The rs values 4 each sum to the "16" among the totals.
    QTest::newRow("business list: a row per bill, by date")
        << reports::businessList() << u"2026-03-10"_s << u"2026-03-12"_s << QString() << QString()
        << QStringList{u"djrq"_s, u"xsje"_s, u"rs"_s}
        << QStringList{u"2026-03-10 00:00:00;700000;4"_s, u"2026-03-10 00:00:00;180000;4"_s,
                       u"2026-03-11 00:00:00;250000;4"_s, u"2026-03-12 00:00:00;360000;4"_s}
        << QStringList{u"149.00"_s, u"20.00"_s, u"123.00"_s, u"6.00"_s, u"16"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s};
    // Lines with no xl group into one row whose text is empty (";60000"). The total is 6 + 75 + 12
    // + 20 = 113.00.
    QTest::newRow("category income: lines without a small category in one row")
        << reports::categoryIncome() << u"2026-03-10"_s << u"2026-03-11"_s << QString() << QString()
        << QStringList{u"xl"_s, u"expr1001"_s}
        << QStringList{u";60000"_s, u"热菜;750000"_s, u"素菜;120000"_s, u"酒水;200000"_s}
        << QStringList{u"113.00"_s};
    // Over March and April, cash is A01 70 + A03 25 + A04 36 + A05 50 = 181 (1810000) and the bank
    // card is 18, so the totals are 199.00.
    QTest::newRow("methods: one row per method text")
        << reports::methodTotals() << u"2026-03-01"_s << u"2026-04-30"_s << QString() << QString()
        << QStringList{u"jzfs"_s, u"expr1001"_s}
        << QStringList{u"现金结帐;1810000"_s, u"银联卡结帐;180000"_s} << QStringList{u"199.00"_s, u"199.00"_s};
    // Quantities sum to 4 + 2 + 2 + 2 - 1 = 9 and amounts to 2 + 4 + 1 + 4 - 2 = 9.00. The return
    // is a negative row and is not left out.
    QTest::newRow("commission: all employees")
        << reports::commission() << u"2026-03-10"_s << u"2026-03-11"_s << QString() << QString()
        << QStringList{u"xmmc"_s, u"sl"_s, u"ztcje"_s}
        << QStringList{u"啤酒;4;20000"_s, u"红烧肉;2;40000"_s, u"啤酒(赠送);2;10000"_s, u"红烧肉;2;40000"_s,
                       u"红烧肉(退单);-1;-20000"_s}
        << QStringList{u"9"_s, u"9.00"_s};
    // A filter that matches nothing still yields totals, as "0" and "0.00".
    QTest::newRow("commission: a waiter without rows")
        << reports::commission() << u"2026-03-10"_s << u"2026-03-11"_s << u"ygxm"_s << u"赵六"_s
        << QStringList{u"xmmc"_s} << QStringList() << QStringList{u"0"_s, u"0.00"_s};
    QTest::newRow("item sales: a category typed as it stands")
        << reports::itemSales(false) << u"2026-03-01"_s << u"2026-04-30"_s << u"dl"_s << u"吧台"_s
        << QStringList{u"xmmc"_s, u"sl"_s, u"xsje"_s}
        << QStringList{u"啤酒;16;700000"_s} << QStringList();
    // The xl filter keeps only 青菜 (4), even though the other items share the dl of the kitchen.
    QTest::newRow("item sales: categories that do not belong together")
        << reports::itemSales(false) << u"2026-03-01"_s << u"2026-04-30"_s << u"xl"_s << u"素菜"_s
        << QStringList{u"xmmc"_s, u"sl"_s} << QStringList{u"青菜;4"_s} << QStringList();
}

void TestBillReports::listsAndTotals()
{
    QFETCH(reports::ReportSpec, spec);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, totals);
    QList<Filter> filters;
    // With an empty column no filter is added at all, instead of an equals filter on an empty
    // column.
    if (!column.isEmpty())
        filters << Filter::equals(column, value);
    QStringList gotTotals;
    QCOMPARE(listed(spec, range(from, to), filters, fields, &gotTotals), rows);
    QCOMPARE(gotTotals, totals);
}

void TestBillReports::endDayIsWhole_data()
{
    // The text written into A04's djrq before the query. The end is the "to" text, and "bills"
    // holds the fjh values expected back.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("bills");
    // A04's date edited by hand to carry a time of day, 18:30.
    const QString evening = u"2026-03-12 18:30:00"_s;
    QTest::newRow("a day alone: the whole day") << evening << u"2026-03-12"_s << QStringList{u"A04"_s};
    // A typed time of 18:00 ends the range before the stored 18:30, so A04 drops out.
    QTest::newRow("a time typed: up to it") << evening << u"2026-03-12 18:00"_s << QStringList();
    QTest::newRow("the very second") << evening << u"2026-03-12 18:30"_s << QStringList{u"A04"_s};
    // Written by another program with a part of a second, one that
    // PostgreSQL keeps within its second: still that second, and that day.
    QTest::newRow("within the very second") << u"2026-03-12 18:30:00.4"_s << u"2026-03-12 18:30"_s
                                            << QStringList{u"A04"_s};
    QTest::newRow("within the last second of the day") << u"2026-03-12 23:59:59.4"_s << u"2026-03-12"_s
                                                       << QStringList{u"A04"_s};
    // A date with no time, stored as is, still falls on its day.
    QTest::newRow("the day alone") << u"2026-03-12"_s << u"2026-03-12"_s << QStringList{u"A04"_s};
}

void TestBillReports::endDayIsWhole()
{
    QFETCH(QString, stored);
    QFETCH(QString, to);
    QFETCH(QStringList, bills);
    db::Query q(db());
    q.setSql(u"update ftxhhzb set djrq= :djrq where fjh='A04'"_s);
    q.setParam(u"djrq"_s, stored);
    // The update must touch exactly A04's row; otherwise the cases would test another bill.
    QCOMPARE(q.exec(), 1);
    // The end counts to the end of its day, or of its second when a time is typed.
    QStringList totals;
    QCOMPARE(listed(reports::settledBills(), range(u"2026-03-12"_s, to), {}, {u"fjh"_s}, &totals), bills);
    // Only the first total is checked: A04's 36.00 when it is listed, and a zero text otherwise.
    QCOMPARE(totals.first(), bills.isEmpty() ? u"0.00"_s : u"36.00"_s);
    QStringList bars;
    // The by-day chart uses the same end rule as the list, so A04 makes a single bar of 36 or no
    // bar at all.
    for (const reports::Bar &b : reports::salesBars(db(), reports::ChartMode::ByDay, range(u"2026-03-12"_s, to)))
        bars << b.amount.toPlainString();
    QCOMPARE(bars, bills.isEmpty() ? QStringList() : QStringList{u"36"_s});
}

// A bill of three decimals (3 x 57.398): its grid row shows two, and the
// totals under the grid say the same, not 172.194.
void TestBillReports::moneyTotalsAsTheRowsShowThem()
{
    // A price with three decimals: three of them come to 172.194, which the grid and the totals
    // must both round to 172.19.
    billfixture::addItem(db(), u"烤鸭"_s, u"厨部"_s, u"热菜"_s, u"57.398"_s);
    billfixture::settle(db(), u"A06"_s, QDate(2026, 3, 20), {{u"烤鸭"_s, u"3"_s}});
    db::Query list(db()), sums(db());
    const reports::ReportSpec settled = reports::settledBills();
    reports::ReportStatements::build(settled, range(u"2026-03-20"_s, u"2026-03-20"_s), {}, list, sums);
    QList<db::FetchModel::ColumnSpec> columns;
    // The columns come from the spec, with their declared types, so the model formats column 2 as
    // money the way the window's grid does.
    for (const reports::ReportColumn &c : settled.columns)
        columns << db::FetchModel::ColumnSpec{c.field, c.title, c.type, {}};
    db::FetchModel model;
    model.setQuery(list, columns, sums);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 2)).toString(), u"172.19"_s);  // 消费金额
    QStringList totals;
    for (int i = 0; i < settled.totals.size(); ++i)
        totals << reports::totalText(model.totalValue(reports::ReportStatements::totalAlias(i)), settled.totals[i].kind);
    QCOMPARE(totals, (QStringList{u"172.19"_s, u"172.19"_s, u"0.00"_s, u"172.19"_s, u"0.00"_s}));
}

void TestBillReports::itemSalesOrder()
{
    // By item name, the returned and gifted lines included: by quantity 啤酒 16
    // (its gift among them), 青菜 4, 红烧肉 3 net, 茶位 2; by amount 红烧肉 75 first.
    QStringList none;
    // itemSales(false) orders by quantity; itemSales(true) below orders by amount.
    const QStringList byQuantity = listed(reports::itemSales(false), range(u"2026-03-01"_s, u"2026-04-30"_s), {},
                                          {u"xmmc"_s}, &none);
    QCOMPARE(byQuantity, QStringList({u"啤酒"_s, u"青菜"_s, u"红烧肉"_s, u"茶位"_s}));
    const QStringList byAmount = listed(reports::itemSales(true), range(u"2026-03-01"_s, u"2026-04-30"_s), {},
                                        {u"xmmc"_s, u"xsje"_s}, &none);
    // Raw amounts: 75, 70, 48 and 6. 红烧肉 leads by amount although it is third by quantity.
    QCOMPARE(byAmount, QStringList({u"红烧肉;750000"_s, u"啤酒;700000"_s, u"青菜;480000"_s, u"茶位;60000"_s}));
}

void TestBillReports::returnsAndGiftsByTheirMarks_data()
{
    // The kind is stored as int. The table is an fjh filter, and an empty one narrows nothing, as
    // the first two rows show. "quantity" and "amount" are the marked totals' texts.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("amount");
    QTest::newRow("returns") << int(reports::MarkKind::Returns) << QString()
                             << QStringList{u"A03;红烧肉(退单);-1;太咸"_s} << u"-1"_s << u"-25"_s;
    QTest::newRow("gifts, worth their price") << int(reports::MarkKind::Gifts) << QString()
                                              << QStringList{u"A03;啤酒(赠送);2;老客"_s} << u"2"_s << u"10"_s;
    // A01 has no gift lines, so both the list and the marked totals come out empty or zero.
    QTest::newRow("gifts of another table") << int(reports::MarkKind::Gifts) << u"A01"_s << QStringList() << u"0"_s
                                            << u"0"_s;
    // A trailing blank in the typed table still matches A03.
    QTest::newRow("a table typed with a blank") << int(reports::MarkKind::Returns) << u"A03 "_s
                                                << QStringList{u"A03;红烧肉(退单);-1;太咸"_s} << u"-1"_s << u"-25"_s;
}

void TestBillReports::returnsAndGiftsByTheirMarks()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QStringList, rows);
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    const reports::MarkKind k = reports::MarkKind(kind);
    // The same two filters feed both the list and markedTotals, so the list and its totals cannot
    // disagree. The mark is matched with contains on xmmcbz.
    const QList<Filter> filters{Filter::contains(u"xmmcbz"_s, reports::markOf(k)), Filter::equals(u"fjh"_s, table)};
    const DateRange r = range(u"2026-03-01"_s, u"2026-03-31"_s);
    QStringList totals;
    QCOMPARE(listed(reports::returnsAndGifts(k), r, filters, {u"fjh"_s, u"xmmc"_s, u"sl"_s, u"bz"_s}, &totals), rows);
    const reports::MarkedTotals marked = reports::markedTotals(db(), r, filters);
    QCOMPARE(reports::totalText(marked.quantity, reports::TotalKind::Quantity), quantity);
    // Gifts are worth their price: two lines at 5 each give 10.
    QCOMPARE(marked.amount.toPlainString(), amount);
    // 50000 raw is 5 (four implied decimals); times a quantity of 2 this gives 10 whole.
    QCOMPARE(reports::markedLineAmount(QVariant(qint64(50000)), QVariant(2.0)), Money::fromWhole(10));
}

void TestBillReports::twoSessionsKeepTheirOwnResults()
{
    // Two desks analyse item sales at once, over different ranges: each keeps its rows.
    db::Query march(db()), marchTotals(db()), april(db()), aprilTotals(db());
    // Both pairs of statements are built before either is read, as two open sessions would be.
    reports::ReportStatements::build(reports::itemSales(false), range(u"2026-03-10"_s, u"2026-03-10"_s), {}, march,
                                     marchTotals);
    reports::ReportStatements::build(reports::itemSales(false), range(u"2026-04-01"_s, u"2026-04-30"_s), {}, april,
                                     aprilTotals);
    db::FetchModel first, second;
    first.setQuery(march, {}, marchTotals);
    second.setQuery(april, {}, aprilTotals);
    // The results are small enough that no fetchMore loop is needed for rowCount.
    QCOMPARE(first.rowCount(), 4);
    QCOMPARE(second.rowCount(), 1);
    QCOMPARE(first.valueAt(0, u"xmmc"_s).toString(), u"啤酒"_s);
    QCOMPARE(second.valueAt(0, u"sl"_s).toDouble(), 10.0);
    // After both queries sffxlsb is still empty, so the two results do not pass through that
    // shared table.
    QCOMPARE(count(u"select count(*) as expr1001 from sffxlsb"_s), 0);
}

void TestBillReports::deleteTakesTheBillWhole()
{
    // A01 starts with two ygtcb rows, so the zero count below shows the delete reached them.
    QCOMPARE(count(u"select count(*) as expr1001 from ygtcb where zdlsh='%1'"_s.arg(m_billA01)), 2);
    reports::SettledBills bills(db(), u"经理"_s);
    QCOMPARE(bills.deleteBill(m_billA01), reports::DeleteOutcome::Deleted);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb where reallsh='%1'"_s.arg(m_billA01)), 0);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb where reallsh='%1'"_s.arg(m_billA01)), 0);
    QCOMPARE(count(u"select count(*) as expr1001 from ygtcb where zdlsh='%1'"_s.arg(m_billA01)), 0);
    // The other bills stay.
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb"_s), 4);
    QCOMPARE(count(u"select count(*) as expr1001 from ygtcb"_s), 4);
    // Deleting the same key again is reported as NoSuchBill, not as Failed.
    QCOMPARE(bills.deleteBill(m_billA01), reports::DeleteOutcome::NoSuchBill);
    QCOMPARE(reports::SettledBills::question(u"XH1"_s), u"您确定要删除此结帐单号为：XH1数据吗？"_s);
}

void TestBillReports::deleteFailureLeavesTheBill()
{
    // Counts of the three tables the delete touches: headers, lines and ygtcb rows.
    const auto rows = [this] {
        return QList<qint64>{count(u"select count(*) as expr1001 from ftxhhzb"_s), count(u"select count(*) as expr1001 from ftxhmxb"_s),
                             count(u"select count(*) as expr1001 from ygtcb"_s)};
    };
    const QList<qint64> before = rows();
    reports::SettledBills bills(db(), u"经理"_s);
    // A failure at each statement in turn, the commit included.
    for (int n = 1;; ++n) {
        db().failStatementNumber(n);
        const reports::DeleteOutcome outcome = bills.deleteBill(m_billA01);
        // Cleared before the counts are taken, so the counting queries run without the injected
        // failure.
        db().clearInjectedFailures();
        if (outcome == reports::DeleteOutcome::Deleted)
            break;
        QCOMPARE(outcome, reports::DeleteOutcome::Failed);
        QCOMPARE(reports::SettledBills::messageFor(outcome), u"删除数据失败！"_s);
        QCOMPARE(rows(), before);
        // Fails the test if nine failing tries pass and the delete still has not succeeded.
        QVERIFY2(n < 10, "the delete never got through");
    }
    // Once the delete succeeds, it has removed one header, two lines and two ygtcb rows.
    QCOMPARE(rows(), (QList<qint64>{before[0] - 1, before[1] - 2, before[2] - 2}));
}

void TestBillReports::chartBars_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("bars");
    // Bars by day: 03-10 is A01 + A02 = 88. Days without bills get no bar.
    QTest::newRow("by day") << int(reports::ChartMode::ByDay) << u"2026-03-10"_s << u"2026-04-02"_s
                            << QStringList{u"2026-03-10=88"_s, u"2026-03-11=25"_s, u"2026-03-12=36"_s,
                                           u"2026-04-02=50"_s};
    // By month the range widens to whole months. 03-15..04-01 still takes all of March (149) and
    // A05 on 04-02 (50).
    QTest::newRow("by month: whole months") << int(reports::ChartMode::ByMonth) << u"2026-03-15"_s
                                            << u"2026-04-01"_s << QStringList{u"202603=149"_s, u"202604=50"_s};
    // Both dates fall in March, but a start after the end still gives no bars instead of the whole
    // month.
    QTest::newRow("by month: start after end in one month") << int(reports::ChartMode::ByMonth) << u"2026-03-10"_s
                                                            << u"2026-03-01"_s << QStringList();
    QTest::newRow("by day: start after end") << int(reports::ChartMode::ByDay) << u"2026-03-12"_s << u"2026-03-10"_s
                                             << QStringList();
    QTest::newRow("nothing") << int(reports::ChartMode::ByDay) << u"2026-05-01"_s << u"2026-05-31"_s << QStringList();
}

void TestBillReports::chartBars()
{
    QFETCH(int, mode);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, bars);
    QStringList got;
    for (const reports::Bar &b : reports::salesBars(db(), reports::ChartMode(mode), range(from, to)))
        got << b.label + u'=' + b.amount.toPlainString();
    QCOMPARE(got, bars);
}

// Two bills of one day at different times of day make one bar of that day.
void TestBillReports::chartByDayTakesTheWholeDay()
{
    db::Query q(db());
    q.setSql(u"update ftxhhzb set djrq= :djrq where fjh= :fjh"_s);
    // The query text is prepared once; each pass sets its own fjh and time, and each update must
    // hit exactly one row.
    for (const auto &[fjh, time] : {std::pair{u"A01"_s, QTime(12, 0)}, std::pair{u"A02"_s, QTime(19, 30, 15)}}) {
        q.setParam(u"fjh"_s, fjh);
        q.setDateTime(u"djrq"_s, QDateTime(QDate(2026, 3, 10), time));
        QCOMPARE(q.exec(), 1);
    }
    QStringList got;
    for (const reports::Bar &b :
         reports::salesBars(db(), reports::ChartMode::ByDay, range(u"2026-03-10"_s, u"2026-03-11"_s)))
        got << b.label + u'=' + b.amount.toPlainString();
    QCOMPARE(got, (QStringList{u"2026-03-10=88"_s, u"2026-03-11=25"_s}));
}

void TestBillReports::chartPages_data()
{
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("onLast");
    // 20 bars at 6 a page make 4 pages: 6 + 6 + 6, and 2 on the last.
    QTest::newRow("20 days, six a page") << 20 << 6 << 4 << 2;
    // perPage 0 means all bars on one page.
    QTest::newRow("all on one page") << 20 << 0 << 1 << 20;
    QTest::newRow("exactly full") << 12 << 6 << 2 << 6;
    // Without bars there is still one page, holding 0 bars.
    QTest::newRow("no bars") << 0 << 6 << 1 << 0;
}

void TestBillReports::chartPages()
{
    QFETCH(int, bars);
    QFETCH(int, perPage);
    QFETCH(int, pages);
    QFETCH(int, onLast);
    const reports::ChartPages p{bars, perPage};
    QCOMPARE(p.pageCount(), pages);
    // Pages are numbered from 1, so countOn(pages) is the last page.
    QCOMPARE(p.countOn(pages), onLast);
    // The page text reads "current/total页", here for page 1.
    QCOMPARE(p.text(1), u"1/%1页"_s.arg(pages));
    // The index of the last page's first bar: (4 - 1) * 6 = 18 in the first case, and 0 when
    // everything is on one page.
    QCOMPARE(p.firstOf(pages), perPage == 0 ? 0 : (pages - 1) * perPage);
}

QTEST_MAIN(TestBillReports)
#include "tst_billreports.moc"
