// The manager's reports over the year: each report's list shown in the grid's
// fetch model with its totals from SQL, scrolled to the end with every cell
// shown once, beside the same statements run bare; the sales chart by day
// and by month; the month's settled-bill list printed; and the settled lines
// of the whole year scrolled to the end in the grid, which keeps only a
// window of rows however far it scrolls.

#include "bench/benchmark.h"
#include "core/db/fetchmodel.h"
#include "core/db/forwardquery.h"
#include "core/db/query.h"
#include "platform/report/datasource.h"
#include "platform/report/reportmodel.h"
#include "stock_reports/billreports.h"
#include "stock_reports/ui/reportlayouts.h"
#include "stock_reports/ui/reportwindow.h"

#include <functional>
#include <stdexcept>

namespace {

// Every bill of the generated year lies between these days.
const QString FromText = QStringLiteral("2000-01-01 00:00:00");
const QString ToText = QStringLiteral("2099-12-31 23:59:59");

reports::DateRange wholeYear()
{
    reports::DateRange range;
    reports::readRange(FromText, ToText, &range);
    return range;
}

// Shows every row of a grid once, as a grid scrolled to its end does; returns the rows shown.
qint64 scrollToEnd(db::FetchModel &grid)
{
    qint64 shown = 0;
    QString value;
    const int columns = grid.columnCount();
    for (;;) {
        for (; shown < grid.rowCount(); ++shown) {
            for (int c = 0; c < columns; ++c)
                value = grid.data(grid.index(int(shown), c)).toString();
        }
        if (!grid.canFetchMore(QModelIndex()))
            return shown;
        grid.fetchMore(QModelIndex());
    }
}

// The report as its window shows it: totals and list, the list scrolled to the end.
qint64 showReport(db::Database &database, const reports::ReportSpec &spec, const QList<reports::Filter> &filters = {})
{
    db::Query list(database), totals(database);
    reports::ReportStatements::build(spec, wholeYear(), filters, list, totals);
    QList<db::FetchModel::ColumnSpec> columns;
    for (const reports::ReportColumn &c : spec.columns) {
        if (c.field != QLatin1String("je"))  // worked out by the returns window from its row
            columns.append({c.field, c.title, c.type, {}});
    }
    db::FetchModel grid;
    grid.setBatchSize(1000);
    grid.setQuery(list, columns, totals);
    return scrollToEnd(grid);
}

// The same statements bare: the totals, then every row of the list.
qint64 bareReport(db::Database &database, const QString &totals, const QString &list,
                  const QVariantList &extra = {})
{
    const QVariantList values = QVariantList{FromText, ToText} + extra;
    bench::BareStatement(database, totals).run(values);
    return bench::BareStatement(database, list).run(values);
}

struct ReportPath {
    const char *name;
    const char *rows;  // what the list's rows are, named beside the path with their count; none: not named
    std::function<qint64(db::Database &)> program;
    std::function<qint64(db::Database &)> bare;
};

const QList<ReportPath> &reportPaths()
{
    static const QList<ReportPath> all{
        {"settled-bill list, the year", "bills",
         [](db::Database &d) { return showReport(d, reports::settledBills()); },
         [](db::Database &d) {
             return bareReport(d,
                               QStringLiteral("select count(*), sum(xsje), sum(zkhje), sum(btje), sum(cbje), sum(qtje) "
                                              "from ftxhhzb where djrq>=? and djrq<=?"),
                               QStringLiteral("select iid,reallsh,fjh,djsj,xsje,zkhje,btje,cbje,qtje,jzfs,khkh,rs,fpje,"
                                              "zjje,lsxje,sgsryhje,sgdh,jzr,djrq from ftxhhzb where djrq>=? and djrq<=? "
                                              "order by iid"));
         }},
        {"business list, the year", nullptr, [](db::Database &d) { return showReport(d, reports::businessList()); },
         [](db::Database &d) {
             return bareReport(d,
                               QStringLiteral("select count(*), sum(xsje), sum(btje), sum(cbje), sum(qtje), sum(rs), "
                                              "sum(fpje), sum(zjje), sum(sgsryhje) from ftxhhzb where djrq>=? and "
                                              "djrq<=?"),
                               QStringLiteral("select iid,djrq,xsje,btje,cbje,qtje,rs,fpje,zjje,sgsryhje from ftxhhzb "
                                              "where djrq>=? and djrq<=? order by djrq,iid"));
         }},
        {"category income, the year", nullptr, [](db::Database &d) { return showReport(d, reports::categoryIncome()); },
         [](db::Database &d) {
             return bareReport(d,
                               QStringLiteral("select count(*), sum(zkhje) from ftxhmxb where djrq>=? and djrq<=?"),
                               QStringLiteral("select coalesce(xl,'') as xl, sum(zkhje) from ftxhmxb where djrq>=? "
                                              "and djrq<=? group by coalesce(xl,'') order by 1"));
         }},
        {"payment-method totals, the year", nullptr, [](db::Database &d) { return showReport(d, reports::methodTotals()); },
         [](db::Database &d) {
             return bareReport(d,
                               QStringLiteral("select count(*), sum(xsje), sum(zkhje) from ftxhhzb where djrq>=? and "
                                              "djrq<=?"),
                               QStringLiteral("select jzfs, sum(xsje), sum(zkhje) from ftxhhzb where djrq>=? and "
                                              "djrq<=? group by jzfs order by jzfs"));
         }},
        {"waiter commission, the year", nullptr, [](db::Database &d) { return showReport(d, reports::commission()); },
         [](db::Database &d) {
             return bareReport(d,
                               QStringLiteral("select count(*), sum(sl), sum(ztcje) from ygtcb where rq>=? and rq<=?"),
                               QStringLiteral("select xmmc,xmdj,sl,dwtcje,ztcje,ygxm,rq,zdlsh from ygtcb where rq>=? "
                                              "and rq<=? order by ygxm,rq,zdlsh,xmmc,sl"));
         }},
        {"item sales by quantity, the year", nullptr, [](db::Database &d) { return showReport(d, reports::itemSales(false)); },
         [](db::Database &d) {
             return bareReport(d, QStringLiteral("select count(*) from ftxhmxb where djrq>=? and djrq<=?"),
                               QStringLiteral("select xmmc, sum(sl), sum(xsje), sum(zkhje) from ftxhmxb where "
                                              "djrq>=? and djrq<=? group by xmmc order by 2 desc, 1"));
         }},
        {"gifts, the year", nullptr,
         [](db::Database &d) {
             const QList<reports::Filter> gifts{
                 reports::Filter::contains(QStringLiteral("xmmcbz"), reports::markOf(reports::MarkKind::Gifts))};
             const qint64 rows = showReport(d, reports::returnsAndGifts(reports::MarkKind::Gifts), gifts);
             reports::markedTotals(d, wholeYear(), gifts);
             return rows;
         },
         [](db::Database &d) {
             const QVariantList gift{QStringLiteral("%(赠送)%")};
             const qint64 rows = bareReport(
                 d,
                 QStringLiteral("select count(*), sum(sl) from ftxhmxb where djrq>=? and djrq<=? and xmmcbz like ? "
                                "escape '!'"),
                 QStringLiteral("select iid,fjh,xmmcbz as xmmc,yfhdj,sl,sgdh,reallsh,bz,djsj from ftxhmxb where "
                                "djrq>=? and djrq<=? and xmmcbz like ? escape '!' order by fjh,iid"),
                 gift);
             bench::BareStatement(d, QStringLiteral("select yfhdj,sl from ftxhmxb where djrq>=? and djrq<=? and "
                                                    "xmmcbz like ? escape '!' order by fjh,iid"))
                 .run(QVariantList{FromText, ToText} + gift);
             return rows;
         }},
        {"sales chart by day, the year", nullptr,
         [](db::Database &d) { return qint64(reports::salesBars(d, reports::ChartMode::ByDay, wholeYear()).size()); },
         [](db::Database &d) {
             return qint64(bench::BareStatement(d, QStringLiteral("select djrq,sum(xsje) from ftxhhzb where djrq>=? "
                                                                  "and djrq<=? group by djrq order by djrq"))
                               .run({FromText, ToText}));
         }},
        {"sales chart by month, the year", nullptr,
         [](db::Database &d) {
             return qint64(reports::salesBars(d, reports::ChartMode::ByMonth, wholeYear()).size());
         },
         [](db::Database &d) {
             return qint64(bench::BareStatement(d, QStringLiteral("select nyf,sum(xsje) from ftxhhzb where nyf>=? "
                                                                  "and nyf<=? group by nyf order by nyf"))
                               .run({QStringLiteral("200001"), QStringLiteral("209912")}));
         }},
    };
    return all;
}

// One registration per report: goal 1.2 of its bare statements.
const bool registered = [] {
    for (const ReportPath &p : reportPaths()) {
        bench::Registration({
            QString::fromUtf8(p.name),
            QStringLiteral("the same list and totals statements, every row read"),
            1.2,
            bench::Needs::Year,
            [p](bench::Fixture &f) {
                f.state = {p.bare(f.database)};
                if (p.rows)
                    f.counted = bench::counted(f.state.value(0).toLongLong(), QString::fromUtf8(p.rows));
            },
            [p](bench::Fixture &f) {
                if (p.program(f.database) != f.state.value(0).toLongLong())
                    throw std::runtime_error("the report shows another number of rows than its bare statement");
            },
            [p](bench::Fixture &f) { p.bare(f.database); },
        });
    }
    return true;
}();

// The month's settled-bill list printed as its window prints it: the pages
// laid out from the rows of the grid that shows the list (read once more from
// the grid's snapshot, since the grid keeps only a window of a long list).
// Goal: beside the whole bare work, the same rows read with a plain forward
// query and laid out. A second row, with no goal, sets the same printout
// beside the layout alone (rows already in memory), to show what the read
// adds. The month is the last 31 days of bills; the grid is shown again,
// untimed, before every run.
struct PrintedList {
    reports::DateRange month;
    std::unique_ptr<db::FetchModel> grid;
    std::unique_ptr<report::DataSource> held;  // the rows already in memory
};

PrintedList &printedList(bench::Fixture &f)
{
    return *f.state.value(0).value<std::shared_ptr<PrintedList>>();
}

void showMonthsList(bench::Fixture &f)
{
    PrintedList &shown = printedList(f);
    db::Query list(f.database), totals(f.database);
    reports::ReportStatements::build(reports::settledBills(), shown.month, {}, list, totals);
    QList<db::FetchModel::ColumnSpec> columns;
    for (const reports::ReportColumn &c : reports::settledBills().columns)
        columns << reportui::plainColumn(c);
    shown.grid = std::make_unique<db::FetchModel>();
    shown.grid->setBatchSize(100);
    shown.grid->setQuery(list, columns, totals);
}

// The list's rows read front to back with a plain forward query, held as read.
std::unique_ptr<report::TableData> readMonthsList(db::Database &database, const reports::DateRange &month)
{
    db::Query list(database), totals(database);
    reports::ReportStatements::build(reports::settledBills(), month, {}, list, totals);
    db::ForwardQuery rows(database);
    rows.open(list);
    auto held = std::make_unique<report::TableData>(rows.fieldNames());
    const int width = int(rows.fieldNames().size());
    QVariantList values;
    while (rows.next()) {
        values.clear();
        for (int c = 0; c < width; ++c)
            values << rows.value(c);
        held->addRow(values);
    }
    return held;
}

int layOut(const report::DataSource &rows)
{
    const report::ReportModel printout = report::ReportModel::build(reportlayouts::settledBillsLayout(), rows);
    if (printout.isEmpty())
        throw std::runtime_error("the printout has no page");
    return printout.pageCount();
}

void printFromGrid(bench::Fixture &f)
{
    layOut(*reportui::gridRows(*printedList(f).grid, reports::settledBills().columns));
}

// Shows the month's list in its grid and holds its rows; both sides must print as many pages.
void setUpPrintedMonth(bench::Fixture &f)
{
    db::Query last(f.database);
    last.setSql(QStringLiteral("select max(djrq) as djrq from ftxhhzb"));
    last.open();
    const QDate lastDay = last.dateTime(QStringLiteral("djrq")).date();
    auto shown = std::make_shared<PrintedList>();
    reports::readRange(lastDay.addDays(-30).toString(Qt::ISODate), lastDay.toString(Qt::ISODate), &shown->month);
    f.state = {QVariant::fromValue(shown)};
    showMonthsList(f);
    shown->held = reportui::gridRows(*shown->grid, reports::settledBills().columns);
    if (layOut(*shown->held) != layOut(*readMonthsList(f.database, shown->month)))
        throw std::runtime_error("the forward read prints another number of pages than the grid");
    f.counted = bench::counted(shown->held->rowCount(), QStringLiteral("bills"));
}

const bench::Registration printedMonth({
    QStringLiteral("settled-bill list printed, the month"),
    QStringLiteral("the same rows read with a plain forward query and laid out"),
    1.2,
    bench::Needs::Year,
    setUpPrintedMonth,
    printFromGrid,
    [](bench::Fixture &f) { layOut(*readMonthsList(f.database, printedList(f).month)); },
    showMonthsList,
});

const bench::Registration printedMonthBesideLayout({
    QStringLiteral("settled-bill list printed, the month, beside its layout alone"),
    QStringLiteral("the same layout laid out from the list's rows held in memory"),
    0,
    bench::Needs::Year,
    setUpPrintedMonth,
    printFromGrid,
    [](bench::Fixture &f) { layOut(*printedList(f).held); },
    showMonthsList,
});

// The settled lines of the year in the grid, scrolled to the last one.
const QString AllLines = QStringLiteral("select * from ftxhmxb order by iid");

const bench::Registration scrolledLines({
    QStringLiteral("settled lines scrolled to the end in the grid"),
    QStringLiteral("select * from ftxhmxb order by iid, forward only, every value read"),
    1.5,
    bench::Needs::Year,
    [](bench::Fixture &f) {
        f.state = {bench::readAllRows(f.database, AllLines)};
        f.counted = bench::counted(f.state.value(0).toLongLong(), QStringLiteral("lines"));
    },
    [](bench::Fixture &f) {
        db::Query statement(f.database);
        statement.setSql(AllLines);
        db::FetchModel grid;
        grid.setBatchSize(1000);
        grid.setQuery(statement);
        if (scrollToEnd(grid) != f.state.value(0).toLongLong())
            throw std::runtime_error("the grid shows another number of lines than the bare read");
    },
    [](bench::Fixture &f) { bench::readAllRows(f.database, AllLines); },
});

} // namespace
