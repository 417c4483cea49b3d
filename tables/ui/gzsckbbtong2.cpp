/*
 * Defines the layout of the pre-checkout bill and adapts a query into the report's row source.
 * layout() sets an A4 portrait page with a page header of labels and column headings, a group on
 * dl with a subtotal of zkhje, one detail line per row, and a summary with the total and the qrbz
 * label. rows() wraps the query by reference, giving the report the record count and a lookup for
 * each row and field name.
 */
#include "tables/ui/gzsckbbtong2.h"
#include "platform/report/datasource.h"
#include "core/db/query.h"

namespace TFormgzsckbbtong2 {

namespace {
// 190 matches the A4 width of 210 less the left and right margins of 10.
constexpr double Width = 190;
// Columns: name, unit price, quantity, amount.
constexpr double NameX = 4, PriceX = 96, QuantityX = 126, AmountX = 150, AmountWidth = 36;
} // namespace

report::Report layout()
{
    report::Report r;
    r.setTitle(QStringLiteral("预打印结算单"));
    r.setPage(report::PageSetup::a4().portrait().margins(10, 12, 10, 12));
    QFont font = r.font();
    font.setPointSizeF(10.5);
    r.setFont(font);
    // The two money fields get scale 4, matching the ten-thousandths the rows deliver, before the
    // 0.00 format applies.
    r.setFieldScale(QStringLiteral("yfhdj"), 4);
    r.setFieldScale(QStringLiteral("zkhje"), 4);

    report::Band &h = r.pageHeader().height(44);
    h.label(QStringLiteral("qgsmc"), 0, 1, QStringLiteral("公司名称")).width(Width).center().pointSize(16).bold();
    h.text(0, 10, QStringLiteral("预打印结算单")).width(Width).center().pointSize(14).bold();
    h.text(NameX, 21, QStringLiteral("餐台号："));
    // Each value label starts just after its caption, here 17 to the right of "餐台号：".
    h.label(QStringLiteral("qrfjh"), NameX + 17, 21).width(60);
    h.text(96, 21, QStringLiteral("结帐状态："));
    h.label(QStringLiteral("qrzt"), 96 + 20, 21).width(60);
    h.text(NameX, 28, QStringLiteral("开始时间："));
    h.label(QStringLiteral("qrsj"), NameX + 20, 28).width(70);
    h.hline(0, 35, Width).pen(0.4);
    h.text(NameX, 37.5, QStringLiteral("消目名称")).bold();
    h.text(PriceX, 37.5, QStringLiteral("单价")).width(24).alignRight().bold();
    h.text(QuantityX, 37.5, QStringLiteral("数量")).width(18).alignRight().bold();
    h.text(AmountX, 37.5, QStringLiteral("金额")).width(AmountWidth).alignRight().bold();
    h.hline(0, 43, Width).pen(0.2);

    // Rows are grouped on dl. The group header prints the dl value in bold.
    report::Group &g = r.addGroup(QStringLiteral("dl"));
    g.header().height(7).field(NameX, 1.5, QStringLiteral("dl")).bold();
    g.footer().height(8);
    // The subtotal rule runs from the price column to the right edge, 190 − 96 = 94 long.
    g.footer().hline(PriceX, 0.5, Width - PriceX).pen(0.1);
    g.footer().text(PriceX, 2, QStringLiteral("小计栏："));
    g.footer().sum(AmountX, 2, QStringLiteral("zkhje")).format(QStringLiteral("0.00")).width(AmountWidth).alignRight();

    report::Band &d = r.detail().height(6.5);
    // The name is indented 4 and is 86 wide, so it ends at 94, 2 short of the price column.
    d.field(NameX + 4, 1, QStringLiteral("xmmcbz")).width(PriceX - NameX - 6);
    d.field(PriceX, 1, QStringLiteral("yfhdj")).format(QStringLiteral("0.00")).width(24).alignRight();
    d.field(QuantityX, 1, QStringLiteral("sl")).width(18).alignRight();
    d.field(AmountX, 1, QStringLiteral("zkhje")).format(QStringLiteral("0.00")).width(AmountWidth).alignRight();

    report::Band &s = r.summary().height(24);
    s.hline(0, 1, Width).pen(0.4);
    s.text(PriceX, 3, QStringLiteral("总计栏：")).bold();
    // The grand total is named "total", so it can be addressed by that name.
    s.sum(AmountX, 3, QStringLiteral("zkhje")).name(QStringLiteral("total")).format(QStringLiteral("0.00"))
        .width(AmountWidth).alignRight().bold();
    s.hline(0, 11, Width).pen(0.2);
    s.label(QStringLiteral("qrbz"), 0, 14).width(Width).center();
    return r;
}

report::FunctionData rows(const db::Query &query)
{
    // The lambda keeps a reference to the query, which is why the query must outlive the returned
    // rows.
    return report::FunctionData(query.recordCount(), [&query](int row, const QString &field) -> QVariant {
        return query.valueAt(row, field);
    });
}

} // namespace TFormgzsckbbtong2
