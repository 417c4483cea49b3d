/*
 * Builds the kitchen ticket layout and adapts a db::Query to the row source the report reads.
 * layout() sets up three bands: a page header with the title, the table label cth and the column
 * heads; one detail row per record reading xmmc, dw and sl; and a summary with the print-time
 * label dysj. rows() gives the report the query's row count, taken at call time, and a lookup that
 * reads each cell from the query while the report prints.
 */
#include "tables/ui/scpzxhfm.h"
#include "platform/report/datasource.h"
#include "core/db/query.h"

namespace Tscpzxhfm {

namespace {
constexpr double Width = 162;
// Column starts. Each detail field stops 2 units short of the next column: the name is 100 - 2 - 2
// = 96 wide and the unit is 130 - 100 - 2 = 28.
constexpr double NameX = 2, UnitX = 100, QuantityX = 130, QuantityWidth = 28;
} // namespace

report::Report layout()
{
    report::Report r;
    r.setTitle(QStringLiteral("厨部报表"));
    r.setPage(report::PageSetup::b5().portrait().margins(10, 12, 10, 12));
    QFont font = r.font();
    font.setPointSizeF(12);
    r.setFont(font);
    // With this set, an empty query still prints the header and the summary with the time of
    // printing.
    r.setPrintIfEmpty(true);

    report::Band &h = r.pageHeader().height(32);
    h.text(0, 1, QStringLiteral("厨部报表")).width(Width).center().pointSize(18).bold();
    h.text(NameX, 13, QStringLiteral("餐台号:")).pointSize(13);
    h.label(QStringLiteral("cth"), NameX + 20, 13).width(80).pointSize(13).bold();
    h.hline(0, 21, Width).pen(0.4);
    h.text(NameX, 23.5, QStringLiteral("名称")).bold();
    h.text(UnitX, 23.5, QStringLiteral("单位")).bold();
    h.text(QuantityX, 23.5, QStringLiteral("数量")).width(QuantityWidth).alignRight().bold();
    h.hline(0, 30.5, Width).pen(0.2);

    report::Band &d = r.detail().height(8);
    d.field(NameX, 1.5, QStringLiteral("xmmc")).width(UnitX - NameX - 2).pointSize(13);
    d.field(UnitX, 1.5, QStringLiteral("dw")).width(QuantityX - UnitX - 2);
    d.field(QuantityX, 1.5, QStringLiteral("sl")).width(QuantityWidth).alignRight().pointSize(13).bold();

    report::Band &s = r.summary().height(12);
    s.hline(0, 1, Width).pen(0.4);
    s.text(NameX, 4, QStringLiteral("打印时间"));
    s.label(QStringLiteral("dysj"), NameX + 22, 4).width(70);
    return r;
}

report::FunctionData rows(const db::Query &query)
{
    // The lambda holds a reference to the query, so each cell is fetched from it when the report
    // asks for that row and field.
    return report::FunctionData(query.recordCount(), [&query](int row, const QString &field) -> QVariant {
        return query.valueAt(row, field);
    });
}

} // namespace Tscpzxhfm
