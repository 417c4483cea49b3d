/*
 * Builds the printed report layouts from tables of columns, each giving a caption, a field, an x
 * offset and a width on an A4 band, a kind and whether it is summed. listLayout assembles most of
 * them: newReport sets the page and money scaling, then a title, placeColumns for the captions and
 * rows, and placeSummary for the sums and the page number. commissionLayout assembles its own
 * layout with a group per employee. returnsLayout relabels the returns list for the other kind
 * through the names that listLayout and placeColumns give to the title and captions.
 */
#include "stock_reports/ui/reportlayouts.h"

namespace reportlayouts {

namespace {

// Money fields are scaled and printed with two decimals; Money and Number values and their
// captions are right aligned.
enum class Kind { Text, Money, Number };

struct Column {
    // Positions are in the page units of the A4 sheet, measured from the left edge of the band.
    const char *title;
    const char *field;
    double x;
    double width;
    Kind kind = Kind::Text;
    // Only placeSummary and commissionLayout read this flag; a summed column gets a sum in the
    // summary.
    bool summed = false;
};

// Built positionally as {title, landscape, sideMargin, columns}, so {title, false, 8, 2} means
// portrait with two page columns.
struct Sheet {
    QString title;
    bool landscape = false;
    double sideMargin = 8;
    // The number of page columns the detail flows into, not the number of Column entries.
    int columns = 1;
};

double bandWidth(const Sheet &s)
{
    const double paper = s.landscape ? 297 : 210;
    // For example, portrait with margin 8 and two columns gives (210 − 16) / 2 = 97; landscape
    // with one column gives 297 − 16 = 281.
    return (paper - 2 * s.sideMargin) / s.columns;
}

report::Report newReport(const Sheet &s, const QList<Column> &columns)
{
    report::Report r;
    r.setTitle(s.title);
    report::PageSetup page = report::PageSetup::a4().margins(s.sideMargin, 10, s.sideMargin, 10);
    r.setPage(s.landscape ? page.landscape() : page.portrait());
    for (const Column &c : columns) {
        // The scale of 4 turns the ten-thousandths the amounts arrive in into units before the
        // two-decimal format is applied.
        if (c.kind == Kind::Money)
            r.setFieldScale(QLatin1String(c.field), 4);
    }
    if (s.columns > 1)
        r.setColumns(s.columns, 0);
    return r;
}

report::Item &placeValue(report::Item &item, const Column &c)
{
    // The width is set first and the item is returned, so a caller can chain a later width() that
    // replaces the column width.
    item.width(c.width);
    if (c.kind != Kind::Text)
        item.alignRight();
    if (c.kind == Kind::Money)
        item.format(report::Format::fixed(2));
    return item;
}

// Captions between two lines at the top of `captions`, the fields in the detail band.
void placeColumns(report::Band &captions, double y, double width, report::Band &detail, const QList<Column> &columns)
{
    // The rule at y − 1.5 and the one at y + 6 bracket the caption row, and every detail row gets
    // a thin rule at 6.5 in its band.
    captions.hline(0, y - 1.5, width).pen(0.4);
    for (const Column &c : columns) {
        // The "caption_" + field name is what returnsLayout uses through setText, so renaming it
        // would break that relabelling.
        report::Item &caption = captions.label(QStringLiteral("caption_") + QLatin1String(c.field), c.x, y,
                                               QString::fromUtf8(c.title))
                                    .width(c.width)
                                    .bold();
        if (c.kind != Kind::Text)
            caption.alignRight();
        placeValue(detail.field(c.x, 1, QLatin1String(c.field)), c);
    }
    captions.hline(0, y + 6, width).pen(0.4);
    detail.hline(0, 6.5, width).pen(0.1);
}

// The summary: the sums under their columns and the page number. A sum is
// wider than any row's amount (a month of bills), so each sum ends under its
// column and reaches left to the sum before it on its line; a sum whose
// column follows a summed one goes on the second line, so that neighbours
// never run together.
void placeSummary(report::Report &r, double width, const QList<Column> &columns, const QString &caption)
{
    constexpr double CaptionEnd = 16;  // "合计栏：" in bold
    constexpr double Gap = 2;
    constexpr double Lines[2] = {2, 6.5};
    report::Band &s = r.summary().height(17);
    double lineEnd[2] = {CaptionEnd, 0};
    bool anySum = false;
    int lastLine = -1;  // the line of the column before, -1 when it has no sum
    for (const Column &c : columns) {
        if (!c.summed) {
            lastLine = -1;
            continue;
        }
        anySum = true;
        const int line = lastLine == 0 ? 1 : 0;
        const double left = lineEnd[line] + Gap;
        placeValue(s.sum(left, Lines[line], QLatin1String(c.field)), c)
            .width(c.x + c.width - left)
            .name(QStringLiteral("sum_") + QLatin1String(c.field));
        // The next sum on this line begins Gap past this column's right edge, and each sum keeps
        // its right edge at its column's right edge.
        lineEnd[line] = c.x + c.width;
        lastLine = line;
    }
    // The caption appears only when some column is summed, while the page number is always placed,
    // right aligned in the last 50 of the width.
    if (anySum)
        s.text(0, Lines[0], caption).bold();
    s.pageNumber(width - 50, 11.5, QStringLiteral("当前页数：%1")).width(50).alignRight();
}

// A list: the title, the captions, the rows, the summary.
report::Report listLayout(const Sheet &sheet, const QList<Column> &columns)
{
    report::Report r = newReport(sheet, columns);
    const double width = bandWidth(sheet);
    // With page columns the title and summary span every column together, while the captions and
    // rows use one column's width.
    const double full = width * sheet.columns;
    r.pageHeader().height(12).label(QStringLiteral("title"), 0, 2, sheet.title).width(full).center().pointSize(15).bold();
    // With page columns, the captions go into the column header at y 2 and repeat over each
    // column. Otherwise the page header grows from 12 to 22 and holds them at y 14, under the
    // title.
    report::Band &captions = sheet.columns > 1 ? r.columnHeader().height(10) : r.pageHeader().height(22);
    placeColumns(captions, sheet.columns > 1 ? 2 : 14, width, r.detail().height(7), columns);
    placeSummary(r, full, columns, QStringLiteral("合计栏："));
    return r;
}

} // namespace

report::Report settledBillsLayout()
{
    // Landscape; the last column ends at 245 + 36 = 281, which is exactly the landscape band
    // width.
    return listLayout({QStringLiteral("结帐汇总表"), true},
                      {{"餐台号", "fjh", 0, 14},
                       {"结帐时间", "djsj", 15, 30},
                       {"消费金额", "xsje", 46, 19, Kind::Money, true},
                       {"打折后金额", "zkhje", 66, 20, Kind::Money, true},
                       {"吧台金额", "btje", 87, 17, Kind::Money, true},
                       {"厨部金额", "cbje", 105, 17, Kind::Money, true},
                       {"其它金额", "qtje", 123, 16, Kind::Money, true},
                       {"结帐方式", "jzfs", 141, 20},
                       {"会员卡号/签单", "khkh", 162, 21},
                       {"人数", "rs", 184, 8, Kind::Number, true},
                       {"发票金额", "fpje", 193, 16, Kind::Money, true},
                       {"赠卷金额", "zjje", 210, 16, Kind::Money, true},
                       {"其它优惠", "sgsryhje", 227, 16, Kind::Money, true},
                       {"结帐单号", "reallsh", 245, 36}});
}

report::Report billLinesLayout()
{
    // No column is summed, so its summary holds only the page number.
    return listLayout({QStringLiteral("消费明细报表")},
                      {{"项目名称", "xmmcbz", 0, 38},
                       {"单位", "dw", 39, 10},
                       {"打几折", "zkd", 50, 12, Kind::Number},
                       {"数量", "sl", 63, 12, Kind::Number},
                       {"单价", "yfhdj", 76, 16, Kind::Money},
                       {"实收金额", "zkhje", 93, 18, Kind::Money},
                       {"记帐时间", "jzsj", 113, 34},
                       {"会员卡号/签单", "khkh", 148, 24},
                       {"操作员", "jzr", 173, 20}});
}

report::Report businessLayout()
{
    return listLayout({QStringLiteral("营业报表")},
                      {{"日期", "djrq", 0, 22},
                       {"销售金额", "xsje", 23, 20, Kind::Money, true},
                       {"吧台金额", "btje", 44, 20, Kind::Money, true},
                       {"厨部金额", "cbje", 65, 20, Kind::Money, true},
                       {"其它金额", "qtje", 86, 20, Kind::Money, true},
                       {"人数", "rs", 107, 12, Kind::Number, true},
                       {"发票金额", "fpje", 120, 20, Kind::Money, true},
                       {"赠卷金额", "zjje", 141, 20, Kind::Money, true},
                       {"其它优惠", "sgsryhje", 162, 20, Kind::Money, true}});
}

report::Report categoryLayout()
{
    // Two portrait page columns, each 97 wide, so the two columns must end by 87.
    return listLayout({QStringLiteral("分类收入报表"), false, 8, 2},
                      {{"类别", "xl", 2, 50}, {"收入金额", "expr1001", 55, 32, Kind::Money, true}});
}

report::Report methodLayout()
{
    return listLayout({QStringLiteral("结算方式统计报表"), false, 8, 2},
                      {{"结算方式", "jzfs", 2, 30},
                       {"销售金额", "expr1001", 33, 28, Kind::Money, true},
                       {"打折后金额", "expr1002", 62, 28, Kind::Money, true}});
}

report::Report commissionLayout()
{
    // The 3 is the side margin, giving a single band 204 wide.
    const Sheet sheet{QStringLiteral("员工提成报表"), false, 3};
    const QList<Column> columns{{"项目名称", "xmmc", 0, 50},
                                {"数量", "sl", 52, 18, Kind::Number, true},
                                {"单价", "xmdj", 72, 22, Kind::Money},
                                {"单位提成金额", "dwtcje", 96, 26, Kind::Money},
                                {"总提成金额", "ztcje", 124, 26, Kind::Money, true},
                                {"日期", "rq", 154, 36}};
    report::Report r = newReport(sheet, columns);
    const double width = bandWidth(sheet);
    r.pageHeader().height(12).text(0, 2, sheet.title).width(width).center().pointSize(15).bold();
    // Grouped on ygxm. The group header shows the employee's name, the group child band repeats
    // the captions per employee, the footer holds the subtotals and the summary holds the grand
    // totals.
    report::Group &employee = r.addGroup(QStringLiteral("ygxm"));
    report::Band &gh = employee.header().height(8);
    gh.text(0, 1.5, QStringLiteral("员工姓名")).bold();
    gh.field(20, 1.5, QStringLiteral("ygxm")).width(60);
    placeColumns(employee.child().height(9), 2, width, r.detail().height(7), columns);
    report::Band &gf = employee.footer().height(8);
    gf.text(0, 2, QStringLiteral("小计栏：")).bold();
    report::Band &s = r.summary().height(16);
    s.text(0, 2, QStringLiteral("总计栏：")).bold();
    for (const Column &c : columns) {
        if (!c.summed)
            continue;
        // Both sums sit directly at their column's x on one line, without placeSummary's
        // staggering, and are named "group_" and "sum_" plus the field.
        placeValue(gf.sum(c.x, 2, QLatin1String(c.field)), c).name(QStringLiteral("group_") + QLatin1String(c.field));
        placeValue(s.sum(c.x, 2, QLatin1String(c.field)), c).name(QStringLiteral("sum_") + QLatin1String(c.field));
    }
    s.pageNumber(width - 50, 9, QStringLiteral("当前页数：%1")).width(50).alignRight();
    return r;
}

report::Report itemSalesLayout()
{
    return listLayout({QStringLiteral("收费项目销售分析")},
                      {{"项目名称", "xmmc", 7, 40},
                       {"总消费数量", "sl", 49, 30, Kind::Number},
                       {"总销售金额", "xsje", 82, 30, Kind::Money},
                       {"打折后总金额", "zkhje", 116, 32, Kind::Money}});
}

report::Report returnsLayout(reports::MarkKind kind)
{
    const bool returns = kind == reports::MarkKind::Returns;
    report::Report r = listLayout({QStringLiteral("退单查询报表")},
                                  {{"房间号", "fjh", 2, 17},
                                   {"项目名称", "xmmc", 20, 27},
                                   {"单价", "yfhdj", 47, 20, Kind::Money},
                                   {"退单数量", "sl", 69, 18, Kind::Number, true},
                                   {"金额", "je", 91, 24, Kind::Money, true},
                                   {"手工单号", "sgdh", 119, 20},
                                   {"退单原因", "bz", 140, 25},
                                   {"时间", "djsj", 166, 28}});
    // The other kind reuses the returns layout and renames the report, the "title" label and the
    // captions of sl and bz, which are set by name in listLayout and placeColumns.
    if (!returns) {
        r.setTitle(QStringLiteral("赠单查询报表"));
        r.setText(QStringLiteral("title"), QStringLiteral("赠单查询报表"));
        r.setText(QStringLiteral("caption_sl"), QStringLiteral("赠单数量"));
        r.setText(QStringLiteral("caption_bz"), QStringLiteral("赠单原因"));
    }
    return r;
}

} // namespace reportlayouts
