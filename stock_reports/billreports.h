#pragma once
// The manager's reports on the settled bills, as data: each report names its
// source table, date column, listed fields, grouping, order and the totals of
// its status bar; ReportStatements turns a report, the typed date range and
// the report's extra filters into the list statement and the totals
// statement. Both statements carry the same conditions with bound values, so
// the totals under the grid always add up what the grid lists.
//
//     reports::DateRange range;
//     if (reports::readRange(Edit1->text(), Edit2->text(), &range, &bad) != reports::RangeOutcome::Ok) ...
//     db::Query list(database), totals(database);
//     reports::ReportStatements::build(reports::settledBills(), range, filters, list, totals);
//
// The settled-bill delete and the sales chart's bars live here as well.

#include "core/db/datespan.h"
#include "core/db/money.h"
#include "core/db/tabledef.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Database;
class Query;
}

namespace reports {

// The two date edits of a report window.
enum class RangeOutcome { Ok, EmptyDate, BadDate };
struct DateRange {
    QDateTime from;
    QDateTime to;
    QDateTime before;  // the first moment after the range: what the statements compare with
    db::DateSpan span() const { return {from, before}; }
};
// Both texts must be dates ("yyyy-MM-dd", a time of day allowed); both ends
// count, an end without a time of day to the end of its day, one with a time
// to the end of its second (a time stored with a part of a second counts in
// it). Empty: EmptyDate; not a date: BadDate with the text in badText.
RangeOutcome readRange(const QString &fromText, const QString &toText, DateRange *range, QString *badText = nullptr);
// "日期不能为空！" or "“…”不是有效的日期！".
QString rangeMessage(RangeOutcome outcome, const QString &badText = QString());

// How a total reads in the status bar.
enum class TotalKind { Money, Quantity };
struct Total {
    QString caption;     // the caption panel's text
    QString expression;  // an aggregate over the source: "sum(xsje)"
    TotalKind kind = TotalKind::Money;
};
// Money with two decimals, as the report grids show their rows and the
// printouts their sums ("0.00" for none); a quantity as the shortest text
// of its number.
QString totalText(const QVariant &value, TotalKind kind);

// A grid column of a report.
struct ReportColumn {
    QString field;
    QString title;
    db::ColumnType type = db::ColumnType::Text;
    bool hidden = false;
};

// A report over one table and a date range.
struct ReportSpec {
    QString source;         // the table read
    QString dateColumn;     // compared with the range, both ends included
    QString fields;         // the list statement's select list
    QString groupBy;        // empty: one row per source row
    QString orderBy;        // ends with a key, so that every read gives the same order
    QList<Total> totals;    // in status-bar order; aliased expr1001, expr1002, ...
    QList<ReportColumn> columns;
    QString emptyMessage;   // the message of an empty list
};

// A condition beyond the date range: the SQL text with one parameter, used
// only when its value is given. The SQL text is the program's own.
struct Filter {
    QString condition;  // " and jzr= :jzr"
    QString parameter;  // "jzr"
    QVariant value;     // bound; an empty text leaves the condition out
    static Filter equals(const QString &column, const QString &value);
    // The column's text contains `text`, taken literally.
    static Filter contains(const QString &column, const QString &text);
};

class ReportStatements
{
public:
    // Fills the list and the totals statements (not run).
    static void build(const ReportSpec &spec, const DateRange &range, const QList<Filter> &filters, db::Query &list,
                      db::Query &totals);
    // The alias of the i-th total: expr1001, expr1002, ...
    static QString totalAlias(int index);

private:
    static void addConditions(const ReportSpec &report, const DateRange &range, const QList<Filter> &filters,
                              db::Query &q);
};

// The reports. The first item of a cashier or employee combo: no filter.
inline const QString AllEmployees = QStringLiteral("所有员工");

ReportSpec settledBills();     // 每笔结帐明细查询: one row per bill header
ReportSpec settledBillLines(); // 消费明细查询: the lines of one bill (the filter names the bill)
ReportSpec businessList();     // 日营业查询
ReportSpec categoryIncome();   // 分类收入查询
ReportSpec methodTotals();     // 结算方式统计
ReportSpec commission();       // 服务员提成查询
// 收费项目销售分析, largest quantity first, or largest sales amount first.
ReportSpec itemSales(bool byAmount);
// 商品退单赠单查询.
enum class MarkKind { Returns, Gifts };
ReportSpec returnsAndGifts(MarkKind kind);
// The mark the order entry appends to the item name of a returned or gifted line.
QString markOf(MarkKind kind);
// What a returned or gifted line is worth: its unit price times its
// quantity, half to even to four decimals (negative for a return).
Money markedLineAmount(const QVariant &unitPrice, const QVariant &quantity);

// The totals of the returns and gifts query (quantity and worth), over the
// same conditions as its list.
struct MarkedTotals {
    double quantity = 0;
    Money amount;
};
MarkedTotals markedTotals(db::Database &database, const DateRange &range, const QList<Filter> &filters);

// Whether any settled line of the range meets the filters: the returns and
// gifts query tells "no line at all" from "none of the kind asked for".
bool settledLinesExist(db::Database &database, const DateRange &range, const QList<Filter> &filters);

// The names a combo offers: the operators (by dm) and the waiters (by bmmc).
QStringList cashierNames(db::Database &database);
QStringList waiterNames(db::Database &database);
// The big and small categories of the current charge items.
QStringList itemCategories(db::Database &database, const QString &column);

// The delete of one settled bill from the settled-bill list.
enum class DeleteOutcome { Deleted, NoSuchBill, Failed };
class SettledBills
{
public:
    SettledBills(db::Database &database, QString operatorName) : m_db(database), m_operator(std::move(operatorName)) {}
    // In one transaction: the bill's header, its lines and its commission
    // rows (so that the commission query no longer pays for a bill that is
    // gone). Written to the reports' log with the operator. A failure leaves
    // the bill whole.
    DeleteOutcome deleteBill(const QString &billNo);
    QString lastError() const { return m_error; }
    // "您确定要删除此结帐单号为：…数据吗？"
    static QString question(const QString &billNo);
    // "删除数据失败！" for a failure.
    static QString messageFor(DeleteOutcome outcome);

private:
    db::Database &m_db;
    QString m_operator;
    QString m_error;
};

// The sales chart's bars: the sales of each bill date, or of each month.
enum class ChartMode { ByDay, ByMonth };
struct Bar {
    QString label;  // "yyyy-MM-dd" or "yyyyMM"
    Money amount;
};
// By day: the bill dates of the range; by month: the months from the first
// date's to the last date's, whole. In date order; none when the range starts
// after it ends.
QList<Bar> salesBars(db::Database &database, ChartMode mode, const DateRange &range);

// The paging of the chart's bars: `perPage` bars a page (0: all on one page).
struct ChartPages {
    int bars = 0;
    int perPage = 0;
    int pageCount() const;
    // The bars [first, first + count) of a page numbered from 1.
    int firstOf(int page) const;
    int countOn(int page) const;
    // "1/4页".
    QString text(int page) const;
};

} // namespace reports
