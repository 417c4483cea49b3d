/*
 * Builds the printed stock reports and the data source they print from. historyLayout lays out an
 * in or out sheet grouped by djh, with sums for each bill and a grand total. stocktakingLayout and
 * stockLayout share the plain list of listLayout. rows() adapts an open query into FunctionData by
 * field lists that the layouts also use for scale and format. It turns money fields into Money
 * units, quantities into reals and dates into text.
 */
#include "stock_reports/ui/stockreports.h"

#include "platform/report/datasource.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"
#include "core/db/moneycells.h"

namespace stockreport {

namespace {

// One column: caption, field name, x and width in the layout's units; number right-aligns caption
// and field and formats money fields.
struct Column
{
    const char *title;
    const char *field;
    double x;
    double width;
    bool number;
};

// Lower-case names; rows() lower-cases the field asked for before matching, so the lookup ignores
// case.
const QStringList MoneyFields{QStringLiteral("jhdj"), QStringLiteral("rkje"), QStringLiteral("ckdj"),
                              QStringLiteral("ckje"), QStringLiteral("dj"),   QStringLiteral("kcje2")};
const QStringList QuantityFields{QStringLiteral("rksl"), QStringLiteral("cksl"), QStringLiteral("kcsl"),
                                 QStringLiteral("pdsl"), QStringLiteral("yksl")};
const QStringList DateFields{QStringLiteral("rkrq"), QStringLiteral("ckrq"), QStringLiteral("pdrq")};

report::Format amount()
{
    // Fixed to two decimals.
    return report::Format::fixed(2);
}

void scaleMoney(report::Report &r)
{
    // Every money field gets scale 4, whether or not this report prints it.
    for (const QString &f : MoneyFields)
        r.setFieldScale(f, 4);
}

// Captions between two lines under the title, and the detail fields in the same places.
void placeColumns(report::Band &captions, double captionY, report::Band &detail, const QList<Column> &columns)
{
    for (const Column &c : columns) {
        // Example: {"金额","rkje",129,22,true} gives a bold right-aligned caption and a
        // right-aligned field at x 129, width 22, with two decimals since rkje is a money field;
        // kcsl is right-aligned with no format.
        report::Item &caption = captions.text(c.x, captionY, QString::fromUtf8(c.title)).width(c.width).bold();
        report::Item &field = detail.field(c.x, 1, QLatin1String(c.field)).width(c.width);
        if (c.number) {
            caption.alignRight();
            field.alignRight();
            if (MoneyFields.contains(QLatin1String(c.field)))
                field.format(amount());
        }
    }
}

// A list report: title, captions between two lines, one line per row with a
// rule under it, and the page number in the summary.
report::Report listLayout(const QString &title, const QList<Column> &columns)
{
    report::Report r;
    r.setTitle(title);
    r.setPage(report::PageSetup::a4().portrait().margins(8, 10, 8, 10));
    scaleMoney(r);
    report::Band &h = r.pageHeader().height(24);
    h.text(0, 2, title).width(194).center().pointSize(15).bold();
    // The two rules bracket the captions, which placeColumns puts at 15.5.
    h.hline(0, 13, 194).pen(0.4);
    h.hline(0, 22, 194).pen(0.4);
    report::Band &d = r.detail().height(7);
    placeColumns(h, 15.5, d, columns);
    // A thin rule near the bottom of each 7-high row.
    d.hline(0, 6.5, 194).pen(0.1);
    r.summary().height(8).pageNumber(150, 2, QStringLiteral("当前页数：%1")).width(44).alignRight();
    return r;
}

} // namespace

report::Report historyLayout(stock::SheetKind kind)
{
    // Any kind but In is laid out as the out sheet.
    const bool in = kind == stock::SheetKind::In;
    const QString title = in ? QStringLiteral("产品入库明细报表") : QStringLiteral("产品出库明细报表");
    const QLatin1String date(in ? "rkrq" : "ckrq");
    const QLatin1String quantity(in ? "rksl" : "cksl");
    const QLatin1String money(in ? "rkje" : "ckje");
    // The first three columns are the same for both kinds.
    QList<Column> columns{{"产品类别", "cplb", 0, 26, false}, {"项目名称", "xmmc", 27, 44, false},
                          {"单位", "dw", 72, 14, false}};
    if (in) {
        columns << Column{"入库数量", "rksl", 87, 20, true} << Column{"单价", "jhdj", 108, 20, true}
                << Column{"金额", "rkje", 129, 22, true} << Column{"供应商名称", "gysmc", 154, 28, false}
                << Column{"状态", "zt", 184, 18, false};
    } else {
        columns << Column{"出库数量", "cksl", 87, 24, true} << Column{"单价", "ckdj", 113, 24, true}
                << Column{"金额", "ckje", 139, 26, true};
    }

    report::Report r;
    r.setTitle(title);
    r.setPage(report::PageSetup::a4().portrait().margins(3, 10, 3, 10));
    scaleMoney(r);
    r.pageHeader().height(12).text(0, 2, title).width(204).center().pointSize(16).bold();

    // One group per djh: a header with the bill number and date, a caption strip, its lines and a
    // footer of sums.
    report::Group &bill = r.addGroup(QStringLiteral("djh"));
    report::Band &gh = bill.header().height(8);
    gh.text(0, 1.5, QStringLiteral("凭证号")).bold();
    gh.field(16, 1.5, QStringLiteral("djh")).width(60);
    gh.text(110, 1.5, QStringLiteral("日期")).bold();
    gh.field(122, 1.5, date).width(40);
    report::Band &captions = bill.child().height(8);
    captions.hline(0, 0.5, 204).pen(0.3);
    captions.hline(0, 7.5, 204).pen(0.3);
    report::Band &d = r.detail().height(6.5);
    placeColumns(captions, 2, d, columns);

    // These repeat the quantity and money columns' x and width so the sums line up under them; a
    // change to one needs the same change to the other.
    const double quantityX = 87;
    const double quantityWidth = in ? 20 : 24;
    const double moneyX = in ? 129 : 139;
    const double moneyWidth = in ? 22 : 26;
    report::Band &gf = bill.footer().height(8);
    gf.hline(0, 0.5, 204).pen(0.2);
    gf.text(27, 2, QStringLiteral("合计栏：")).bold();
    gf.sum(quantityX, 2, quantity).width(quantityWidth).alignRight().name(QStringLiteral("billQuantity"));
    gf.sum(moneyX, 2, money).width(moneyWidth).alignRight().format(amount()).name(QStringLiteral("billAmount"));

    report::Band &s = r.summary().height(10);
    s.hline(0, 0.5, 204).pen(0.4);
    s.text(27, 3, QStringLiteral("总计栏")).bold();
    s.sum(quantityX, 3, quantity).width(quantityWidth).alignRight().name(QStringLiteral("totalQuantity"));
    s.sum(moneyX, 3, money).width(moneyWidth).alignRight().format(amount()).name(QStringLiteral("totalAmount"));
    return r;
}

report::Report stocktakingLayout()
{
    return listLayout(QStringLiteral("产品盘点报表"),
                      {{"产品类别", "cplb", 0, 26, false},
                       {"项目名称", "xmmc", 27, 44, false},
                       {"单位", "dw", 72, 14, false},
                       {"库存数量", "kcsl", 87, 20, true},
                       {"盘点实际数量", "pdsl", 108, 24, true},
                       {"盈亏数量", "yksl", 133, 20, true},
                       {"日期", "pdrq", 158, 30, false}});
}

report::Report stockLayout()
{
    return listLayout(QStringLiteral("产品库存报表"),
                      {{"产品类别", "cplb", 0, 30, false},
                       {"项目名称", "xmmc", 31, 50, false},
                       {"单位", "dw", 82, 16, false},
                       {"库存数量", "kcsl", 100, 26, true},
                       {"单价", "dj", 128, 26, true},
                       {"库存金额", "kcje2", 156, 32, true}});
}

report::FunctionData rows(const db::Query &query)
{
    // The lambda keeps a reference to query, so the query must stay open and alive while the
    // report prints.
    return report::FunctionData(query.recordCount(), [&query](int row, const QString &field) -> QVariant {
        const QString f = field.toLower();
        // The value is read by the field as asked; the lower-cased name only picks the conversion.
        const QVariant v = query.valueAt(row, field);
        if (v.isNull())
            return QVariant();
        if (MoneyFields.contains(f)) {
            // Printed from a paint: an amount beyond the range says so.
            try {
                return db::Query::moneyOf(v).units();
            } catch (const db::DbError &) {
                return db::outOfRangeText();
            }
        }
        if (QuantityFields.contains(f))
            return db::Query::realOf(v);
        // Dates print in db::DateFormat; any other field prints as text.
        if (DateFields.contains(f))
            return db::dateTimeFromDb(v).toString(db::DateFormat);
        return db::Query::textOf(v);
    });
}

} // namespace stockreport
