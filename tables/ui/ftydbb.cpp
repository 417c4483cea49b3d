/*
 * Defines the A4 portrait layout of the reservation report and the data function that feeds it
 * from a query. Each Columns entry places a bold heading in the page header and the matching field
 * in the detail band at the same x and width, so headings and values line up. rows() reads the
 * query by row and field name, formats ydsj as a date and time and passes other fields as text.
 */
#include "tables/ui/ftydbb.h"
#include "platform/report/datasource.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"

namespace TFormftydbb {

namespace {
struct Column {
    const char *title;
    const char *field;
    double x;
    double width;
};
// Each column starts 1 after the previous one ends: 0 + 18 ends at 18 and the next starts at 19.
// The last ends at 172 + 18 = 190, the length of the header rules and the detail line.
const Column Columns[] = {
    {"房间编号", "fjh", 0, 18},  {"房间名称", "fjmc", 19, 34}, {"预定时间", "ydsj", 54, 32},
    {"餐次", "cs", 87, 14},      {"联系方式", "dh", 102, 30},  {"备注", "bz", 133, 38},
    {"操作员", "czy", 172, 18},
};
} // namespace

report::Report layout()
{
    report::Report r;
    r.setTitle(QStringLiteral("餐台预定报表"));
    r.setPage(report::PageSetup::a4().portrait().margins(10, 10, 10, 10));
    report::Band &h = r.pageHeader().height(24);
    h.text(0, 2, QStringLiteral("餐台预定报表")).width(190).center().pointSize(16).bold();
    h.hline(0, 13, 190).pen(0.4);
    h.hline(0, 22, 190).pen(0.4);
    report::Band &d = r.detail().height(7);
    for (const Column &c : Columns) {
        h.text(c.x, 15.5, QString::fromUtf8(c.title)).width(c.width).bold();
        d.field(c.x, 1, QLatin1String(c.field)).width(c.width);
    }
    d.hline(0, 6.5, 190).pen(0.1);
    r.summary().height(8).pageNumber(150, 2, QStringLiteral("当前页数：%1")).width(40).alignRight();
    return r;
}

report::FunctionData rows(const db::Query &query)
{
    // The lambda holds the query by reference, so the returned data must not outlive the query.
    // The row count is taken once, here. ydsj is matched case-insensitively, and with "H" the hour
    // has no leading zero, so 09:05 prints as 9:05.
    return report::FunctionData(query.recordCount(), [&query](int row, const QString &field) -> QVariant {
        const QVariant v = query.valueAt(row, field);
        if (field.compare(QLatin1String("ydsj"), Qt::CaseInsensitive) == 0)
            return db::dateTimeFromDb(v).toString(QStringLiteral("yyyy-MM-dd H:mm"));
        return db::Query::textOf(v);
    });
}

} // namespace TFormftydbb
