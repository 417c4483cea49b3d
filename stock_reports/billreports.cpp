/*
 * Builds the SQL for the manager's reports out of ReportSpec values, and runs the few reports that
 * need code of their own. readRange turns the two typed dates into a DateRange, and build then
 * runs addConditions on both the list statement and the totals statement. The two statements
 * therefore share the date span and every filter that has a value. markedTotals and
 * settledLinesExist reuse the returns spec with its fields or totals swapped out. deleteBill
 * removes a bill's rows from three tables inside one transaction guard. salesBars and ChartPages
 * produce the chart's bars and then split them into pages.
 */
#include "stock_reports/billreports.h"

#include "core/db/database.h"
#include "core/db/dblog.h"
#include "core/db/dbtime.h"
#include "core/db/forwardquery.h"
#include "core/db/query.h"

#include <QLoggingCategory>

#include <cmath>

// The manager's reports; a deleted settled bill is recorded at info level.
Q_LOGGING_CATEGORY(lcReports, "restaurant.reports", QtInfoMsg)

namespace reports {

using db::ColumnType;

RangeOutcome readRange(const QString &fromText, const QString &toText, DateRange *range, QString *badText)
{
    // Both texts are trimmed before use, so a text made only of spaces counts as empty.
    const QString texts[2] = {fromText.trimmed(), toText.trimmed()};
    if (texts[0].isEmpty() || texts[1].isEmpty())
        return RangeOutcome::EmptyDate;
    QDateTime bounds[2];
    for (int i = 0; i < 2; ++i) {
        bounds[i] = db::dateTimeFromText(texts[i]);
        // A text is refused when it does not parse, and also when the date it yields is
        // db::TimeOfDayDate.
        if (!bounds[i].isValid() || bounds[i].date() == db::TimeOfDayDate) {
            if (badText)
                *badText = texts[i];
            return RangeOutcome::BadDate;
        }
    }
    // An end typed as a day alone takes in the whole day, so that a stored
    // date that carries a time of day still counts on its day; one typed
    // with a time takes in its whole second.
    const bool wholeDay = !texts[1].contains(u':');
    range->from = bounds[0];
    // A day alone is stretched to 23:59:59 for display, while `before`, which the statements
    // actually compare with, comes from DateSpan::typed using the same wholeDay flag.
    range->to = wholeDay ? QDateTime(bounds[1].date(), QTime(23, 59, 59)) : bounds[1];
    range->before = db::DateSpan::typed(bounds[0], bounds[1], wholeDay).before;
    return RangeOutcome::Ok;
}

QString rangeMessage(RangeOutcome outcome, const QString &badText)
{
    switch (outcome) {
    case RangeOutcome::Ok:
        return QString();
    case RangeOutcome::EmptyDate:
        return QStringLiteral("日期不能为空！");
    case RangeOutcome::BadDate:
        return QStringLiteral("“%1”不是有效的日期！").arg(badText);
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

QString totalText(const QVariant &value, TotalKind kind)
{
    if (kind == TotalKind::Money)
        return db::Query::moneyOf(value).toString(2);
    // Up to 15 significant digits, with no trailing zeros: a sum of 3 shows as "3", and 2.5 as
    // "2.5".
    return QString::number(db::Query::realOf(value), 'g', 15);
}

Filter Filter::equals(const QString &column, const QString &value)
{
    // The column name doubles as the parameter name: equals("jzr", " ab ") gives " and jzr= :jzr"
    // bound to "ab".
    return Filter{QStringLiteral(" and %1= :%1").arg(column), column, value.trimmed()};
}

Filter Filter::contains(const QString &column, const QString &text)
{
    // The escaped text is wrapped in % on both sides so it matches anywhere in the column, and the
    // condition names '!' as the LIKE escape character.
    return Filter{QStringLiteral(" and %1 like :%1 escape '!'").arg(column), column,
                  QStringLiteral("%") + db::escapeLike(text) + QStringLiteral("%")};
}

QString ReportStatements::totalAlias(int index)
{
    // Index 0 gives expr1001, index 1 gives expr1002, and so on.
    return QStringLiteral("expr%1").arg(1001 + index);
}

void ReportStatements::addConditions(const ReportSpec &report, const DateRange &range, const QList<Filter> &filters,
                                     db::Query &q)
{
    // The always-true start lets the date span and each filter follow with " and ..." without
    // tracking whether a condition came first.
    q.addSql(QStringLiteral(" where 1=1"));
    // A report with no date column, such as settledBillLines, is narrowed only by its filters.
    if (!report.dateColumn.isEmpty())
        db::addDateSpan(q, report.dateColumn, range.span());
    for (const Filter &f : filters) {
        // A filter without a value adds neither its SQL nor its parameter, so a blank combo or
        // edit drops the condition entirely.
        if (f.value.isNull() || f.value.toString().isEmpty())
            continue;
        q.addSql(f.condition);
        q.setParam(f.parameter, f.value);
    }
}

void ReportStatements::build(const ReportSpec &spec, const DateRange &range, const QList<Filter> &filters,
                             db::Query &list, db::Query &totals)
{
    list.clear();
    // fields and source are spliced into the SQL as text; only the filter values and the date span
    // are bound as parameters.
    list.addSql(QStringLiteral("select %1 from %2").arg(spec.fields, spec.source));
    addConditions(spec, range, filters, list);
    if (!spec.groupBy.isEmpty())
        list.addSql(QStringLiteral(" group by ") + spec.groupBy);
    list.addSql(QStringLiteral(" order by ") + spec.orderBy);

    totals.clear();
    // The totals statement has no group by, so count(*) counts the matching source rows rather
    // than the grouped rows the list shows. With two totals it reads "select count(*) as rowcount,
    // sum(xsje) as expr1001, sum(zkhje) as expr1002 from ...".
    QStringList parts{QStringLiteral("count(*) as rowcount")};
    for (int i = 0; i < spec.totals.size(); ++i)
        parts << QStringLiteral("%1 as %2").arg(spec.totals[i].expression, totalAlias(i));
    totals.addSql(QStringLiteral("select %1 from %2").arg(parts.join(QStringLiteral(", ")), spec.source));
    addConditions(spec, range, filters, totals);
}

namespace {
ReportColumn money(const char *field, const char *title)
{
    return {QLatin1String(field), QString::fromUtf8(title), ColumnType::Money};
}
ReportColumn text(const char *field, const char *title)
{
    return {QLatin1String(field), QString::fromUtf8(title), ColumnType::Text};
}
ReportColumn real(const char *field, const char *title)
{
    return {QLatin1String(field), QString::fromUtf8(title), ColumnType::Real};
}
ReportColumn date(const char *field, const char *title)
{
    return {QLatin1String(field), QString::fromUtf8(title), ColumnType::DateTime};
}
Total sum(const char *caption, const char *column, TotalKind kind = TotalKind::Money)
{
    return {QString::fromUtf8(caption), QStringLiteral("sum(%1)").arg(QLatin1String(column)), kind};
}

const QString NothingToQuery = QStringLiteral("没有您需要查询的数据！");
const QString NothingFound = QStringLiteral("没有找到您需要的数据！");
const QString NothingQueried = QStringLiteral("没有查询到您需要的数据！");
} // namespace

ReportSpec settledBills()
{
    ReportSpec s;
    s.source = QStringLiteral("ftxhhzb");
    s.dateColumn = QStringLiteral("djrq");
    s.fields = QStringLiteral("iid,reallsh,fjh,djsj,xsje,zkhje,btje,cbje,qtje,jzfs,khkh,rs,fpje,zjje,lsxje,sgsryhje,"
                              "sgdh,jzr,djrq");
    s.orderBy = QStringLiteral("iid");
    s.totals = {sum("消费金额合计", "xsje"), sum("打折后合计", "zkhje"), sum("吧台金额合计", "btje"),
                sum("厨部金额合计", "cbje"), sum("其它金额合计", "qtje")};
    s.columns = {text("fjh", "餐台号"),     date("djsj", "就餐时间"),  money("xsje", "消费金额"),
                 money("zkhje", "打折后金额"), money("btje", "吧台金额"), money("cbje", "厨部金额"),
                 money("qtje", "其它金额"),  text("jzfs", "结帐方式"),  text("reallsh", "结帐单号"),
                 text("khkh", "会员卡号/签单"), real("rs", "人数"),     money("fpje", "发票金额"),
                 money("zjje", "赠卷金额"),  money("lsxje", "卡余额不足另收金额"), money("sgsryhje", "其它优惠"),
                 text("sgdh", "手工单号")};
    // Index 13 in the list above is the lsxje column, so this line has to change whenever columns
    // are added or removed before it.
    s.columns[13].hidden = true;
    s.emptyMessage = NothingToQuery;
    return s;
}

ReportSpec settledBillLines()
{
    ReportSpec s;
    s.source = QStringLiteral("ftxhmxb");
    // There is no dateColumn here, so only the filters choose which lines are listed.
    s.fields = QStringLiteral("iid,reallsh,xmmcbz,dw,zkd,sl,yfhdj,zkhje,khkh,jzsj,jzr,bz");
    s.orderBy = QStringLiteral("iid");
    s.columns = {text("xmmcbz", "项目名称"), text("dw", "单位"),       real("zkd", "打几折"),
                 real("sl", "数量"),         money("yfhdj", "单价"),    money("zkhje", "实收金额"),
                 text("khkh", "客户卡号/签单"), date("jzsj", "记帐时间"), text("jzr", "操作员"),
                 text("bz", "备注")};
    s.emptyMessage = NothingFound;
    return s;
}

ReportSpec businessList()
{
    ReportSpec s;
    s.source = QStringLiteral("ftxhhzb");
    s.dateColumn = QStringLiteral("djrq");
    s.fields = QStringLiteral("iid,djrq,xsje,btje,cbje,qtje,rs,fpje,zjje,sgsryhje");
    s.orderBy = QStringLiteral("djrq,iid");
    s.totals = {sum("销售合计", "xsje"), sum("吧台合计", "btje"), sum("厨部合计", "cbje"),
                sum("其它合计", "qtje"), sum("人数合计", "rs", TotalKind::Quantity), sum("发票合计", "fpje"),
                sum("赠卷合计", "zjje"), sum("优惠合计", "sgsryhje")};
    s.columns = {date("djrq", "日期"),   money("xsje", "销售金额"), money("btje", "吧台金额"),
                 money("cbje", "厨部金额"), money("qtje", "其它金额"), real("rs", "人数"),
                 money("fpje", "发票金额"), money("zjje", "赠卷金额"), money("sgsryhje", "其它优惠")};
    s.emptyMessage = NothingToQuery;
    return s;
}

ReportSpec categoryIncome()
{
    ReportSpec s;
    s.source = QStringLiteral("ftxhmxb");
    s.dateColumn = QStringLiteral("djrq");
    // Lines without a small category make one row with an empty one.
    s.fields = QStringLiteral("coalesce(xl,'') as xl,sum(zkhje) as expr1001");
    s.groupBy = QStringLiteral("coalesce(xl,'')");
    // "1" orders by position, that is by the xl expression.
    s.orderBy = QStringLiteral("1");
    s.totals = {sum("销售金额合计", "zkhje")};
    s.columns = {text("xl", "类别"), money("expr1001", "收入金额")};
    s.emptyMessage = NothingFound;
    return s;
}

ReportSpec methodTotals()
{
    ReportSpec s;
    s.source = QStringLiteral("ftxhhzb");
    s.dateColumn = QStringLiteral("djrq");
    s.fields = QStringLiteral("jzfs,sum(xsje) as expr1001,sum(zkhje) as expr1002");
    s.groupBy = QStringLiteral("jzfs");
    s.orderBy = QStringLiteral("jzfs");
    s.totals = {sum("销售金额合计", "xsje"), sum("打折后金额合计", "zkhje")};
    s.columns = {text("jzfs", "结算方式"), money("expr1001", "销售金额"), money("expr1002", "打折后金额")};
    s.emptyMessage = NothingFound;
    return s;
}

ReportSpec commission()
{
    ReportSpec s;
    s.source = QStringLiteral("ygtcb");
    s.dateColumn = QStringLiteral("rq");
    s.fields = QStringLiteral("xmmc,xmdj,sl,dwtcje,ztcje,ygxm,rq,zdlsh");
    // The rows have no key of their own: the bill and the item come closest.
    s.orderBy = QStringLiteral("ygxm,rq,zdlsh,xmmc,sl");
    s.totals = {sum("数量合计", "sl", TotalKind::Quantity), sum("总提成金额合计", "ztcje")};
    s.columns = {text("xmmc", "项目名称"),    money("xmdj", "销售单价"), real("sl", "销售数量"),
                 money("dwtcje", "单个提成金额"), money("ztcje", "总提成金额"), text("ygxm", "员工姓名"),
                 date("rq", "日期")};
    s.emptyMessage = NothingQueried;
    return s;
}

ReportSpec itemSales(bool byAmount)
{
    ReportSpec s;
    s.source = QStringLiteral("ftxhmxb");
    s.dateColumn = QStringLiteral("djrq");
    s.fields = QStringLiteral("xmmc,sum(sl) as sl,sum(xsje) as xsje,sum(zkhje) as zkhje");
    s.groupBy = QStringLiteral("xmmc");
    // Equal quantities (amounts) by item name, the same on every back end.
    s.orderBy = byAmount ? QStringLiteral("3 desc,1") : QStringLiteral("2 desc,1");
    s.columns = {text("xmmc", "项目名称"), real("sl", "总消费数量"), money("xsje", "总销售金额"),
                 money("zkhje", "打折后总金额")};
    s.emptyMessage = NothingQueried;
    return s;
}

QString markOf(MarkKind kind)
{
    return kind == MarkKind::Returns ? QStringLiteral("(退单)") : QStringLiteral("(赠送)");
}

ReportSpec returnsAndGifts(MarkKind kind)
{
    const bool returns = kind == MarkKind::Returns;
    ReportSpec s;
    s.source = QStringLiteral("ftxhmxb");
    s.dateColumn = QStringLiteral("djrq");
    s.fields = QStringLiteral("iid,fjh,xmmcbz as xmmc,yfhdj,sl,sgdh,reallsh,bz,djsj");
    s.orderBy = QStringLiteral("fjh,iid");
    s.totals = {sum("数量合计", "sl", TotalKind::Quantity)};
    s.columns = {text("fjh", "餐台号"),
                 text("xmmc", "项目名称"),
                 money("yfhdj", "单价"),
                 real("sl", returns ? "退单数量" : "赠单数量"),
                 money("je", "金额"),
                 text("sgdh", "手工单号"),
                 text("reallsh", "结帐单号"),
                 text("bz", returns ? "退单原因" : "赠单原因"),
                 date("djsj", "时间")};
    s.emptyMessage = NothingToQuery;
    return s;
}

Money markedLineAmount(const QVariant &unitPrice, const QVariant &quantity)
{
    return db::Query::moneyOf(unitPrice).times(db::Query::realOf(quantity));
}

MarkedTotals markedTotals(db::Database &database, const DateRange &range, const QList<Filter> &filters)
{
    ReportSpec spec = returnsAndGifts(MarkKind::Returns);
    // The select list is reduced to the price and the quantity, so value(0) and value(1) below are
    // yfhdj and sl. The totals statement is built only because build fills both statements, and it
    // is never run.
    spec.fields = QStringLiteral("yfhdj,sl");
    db::Query list(database), unused(database);
    ReportStatements::build(spec, range, filters, list, unused);
    // Each line's worth is rounded on its own, as the grid shows it.
    MarkedTotals totals;
    db::ForwardQuery rows(database);
    for (rows.open(list); rows.next();) {
        // The quantity is summed as a double, while the amount is summed from the Money of each
        // line.
        totals.quantity += rows.real(QStringLiteral("sl"));
        totals.amount = totals.amount + markedLineAmount(rows.value(0), rows.value(1));
    }
    return totals;
}

bool settledLinesExist(db::Database &database, const DateRange &range, const QList<Filter> &filters)
{
    // The returns spec serves both kinds, since MarkKind changes only captions. Clearing its
    // totals leaves the count statement as just count(*) under the same conditions.
    ReportSpec spec = returnsAndGifts(MarkKind::Returns);
    spec.totals.clear();
    db::Query unused(database), count(database);
    ReportStatements::build(spec, range, filters, unused, count);
    count.open();
    return count.integer(QStringLiteral("rowcount")) > 0;
}

namespace {
QStringList firstColumn(db::Database &database, const QString &sql)
{
    db::Query q(database);
    q.setSql(sql);
    q.open();
    // Reads the texts of whatever the first selected column is, so each caller selects exactly the
    // column it wants first.
    return q.texts(q.fieldNames().first());
}
} // namespace

QStringList cashierNames(db::Database &database)
{
    return firstColumn(database, QStringLiteral("select loginuser from userk order by dm"));
}

QStringList waiterNames(db::Database &database)
{
    return firstColumn(database, QStringLiteral("select ygxm from fwydjb order by bmmc,iid"));
}

QStringList itemCategories(db::Database &database, const QString &column)
{
    // Any value other than "xl" selects dl, so only one of these two literals is ever spliced into
    // the SQL.
    const QString c = column == QLatin1String("xl") ? QStringLiteral("xl") : QStringLiteral("dl");
    return firstColumn(database, QStringLiteral("select distinct %1 from sfxmb where %1 is not null and %1<>'' "
                                                "order by %1")
                                     .arg(c));
}

DeleteOutcome SettledBills::deleteBill(const QString &billNo)
{
    m_error.clear();
    try {
        db::TransactionGuard guard(m_db);
        db::Query q(m_db);
        q.setSql(QStringLiteral("delete from ftxhhzb where reallsh= :t0"));
        q.setParam(QStringLiteral("t0"), billNo);
        const int headers = q.exec();
        // No header row means no bill: this returns before commit, so nothing is committed and the
        // lines and commission rows are left untouched.
        if (headers == 0)
            return DeleteOutcome::NoSuchBill;
        q.setSql(QStringLiteral("delete from ftxhmxb where reallsh= :t1"));
        q.setParam(QStringLiteral("t1"), billNo);
        const int lines = q.exec();
        q.setSql(QStringLiteral("delete from ygtcb where zdlsh= :t2"));
        q.setParam(QStringLiteral("t2"), billNo);
        // The row counts of the lines and commission deletes are not checked; a bill with none of
        // them is still deleted and logged.
        const int commission = q.exec();
        guard.commit();
        qCInfo(lcReports).noquote() << QStringLiteral("operator %1 deleted settled bill %2 (%3 lines, %4 commission rows)")
                                           .arg(m_operator, billNo)
                                           .arg(lines)
                                           .arg(commission);
        return DeleteOutcome::Deleted;
    } catch (const db::DbError &e) {
        // Any db::DbError from the guard or from the three statements ends up here; the text
        // logCaught returns becomes lastError().
        m_error = db::logCaught(lcReports, QStringLiteral("delete of settled bill %1").arg(billNo), e);
        return DeleteOutcome::Failed;
    }
}

QString SettledBills::question(const QString &billNo)
{
    return QStringLiteral("您确定要删除此结帐单号为：") + billNo + QStringLiteral("数据吗？");
}

QString SettledBills::messageFor(DeleteOutcome outcome)
{
    switch (outcome) {
    case DeleteOutcome::Deleted:
        return QString();
    case DeleteOutcome::NoSuchBill:
        return QStringLiteral("没有找到您需要的数据！");
    case DeleteOutcome::Failed:
        return QStringLiteral("删除数据失败！");
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

QList<Bar> salesBars(db::Database &database, ChartMode mode, const DateRange &range)
{
    // The months of the two dates alone would draw the start's month.
    if (range.from > range.to)
        return {};
    db::Query q(database);
    if (mode == ChartMode::ByDay) {
        q.setSql(QStringLiteral("select djrq,sum(xsje) as expr1001 from ftxhhzb where 1=1"));
        db::addDateSpan(q, QStringLiteral("djrq"), range.span());
        // djrq can carry a time of day, so a single day may return several groups; the order by
        // keeps them adjacent for the merge in the loop below.
        q.addSql(QStringLiteral(" group by djrq order by djrq"));
    } else {
        // Whole months: the texts "yyyyMM" compare as the months do.
        q.setSql(QStringLiteral("select nyf,sum(xsje) as expr1001 from ftxhhzb where nyf>= :rq0 and nyf<= :rq1 "
                                "group by nyf order by nyf"));
        // Only the month of each end is used, so the first and last months are taken whole
        // whatever days were typed. Because "yyyyMM" texts sort the same way the months do, the
        // text comparison on nyf works.
        q.setParam(QStringLiteral("rq0"), range.from.toString(QStringLiteral("yyyyMM")));
        q.setParam(QStringLiteral("rq1"), range.to.toString(QStringLiteral("yyyyMM")));
    }
    q.open();
    QList<Bar> bars;
    for (q.first(); !q.eof(); q.next()) {
        const QString label = mode == ChartMode::ByDay ? q.dateTime(QStringLiteral("djrq")).toString(db::DateFormat)
                                                       : q.text(QStringLiteral("nyf"));
        // A bar a day: the dates of one day that carry times of day come one
        // after another and add up.
        if (!bars.isEmpty() && bars.last().label == label)
            bars.last().amount += q.money(QStringLiteral("expr1001"));
        else
            bars.append({label, q.money(QStringLiteral("expr1001"))});
    }
    return bars;
}

int ChartPages::pageCount() const
{
    // No bars still makes one, empty, page.
    if (bars == 0)
        return 1;
    // Rounded up: 10 bars at 4 a page give (10 + 3) / 4 = 3 pages.
    return perPage <= 0 ? 1 : (bars + perPage - 1) / perPage;
}

int ChartPages::firstOf(int page) const
{
    // The page is clamped to 1..pageCount, so 0 reads as page 1 and 9 as the last page; with 10
    // bars at 4 a page, page 3 starts at bar 8.
    return perPage <= 0 ? 0 : (qBound(1, page, pageCount()) - 1) * perPage;
}

int ChartPages::countOn(int page) const
{
    if (perPage <= 0)
        return bars;
    // The last page takes what remains: page 3 of 10 bars at 4 a page holds min(4, 10 − 8) = 2
    // bars, and with no bars the count is 0.
    return qMax(0, qMin(perPage, bars - firstOf(page)));
}

QString ChartPages::text(int page) const
{
    // The page is shown as given, without the clamping firstOf applies.
    return QStringLiteral("%1/%2页").arg(page).arg(pageCount());
}

} // namespace reports
