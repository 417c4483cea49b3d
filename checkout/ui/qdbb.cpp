/*
 * Builds the landscape sign-bill report and the adapter that feeds it the rows of a db::Query. One
 * table of columns drives both the header captions and the detail fields. A second table places
 * the sums in the summary band. Fields listed in Amounts get the money scale in the layout, right
 * alignment in the detail and summary bands, and integer units from rows(), so the layout and the
 * data must agree on that list.
 */
#include "checkout/ui/qdbb.h"

#include "core/db/dbtime.h"
#include "core/db/money.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace TFormqdbb {

namespace {

// These fields are money: in rows() they come out as Money units, and the layout gives them
// Money::Scale so they print as decimals.
const QStringList Amounts{u"xsje"_s, u"zkhje"_s, u"btje"_s, u"cbje"_s, u"qtje"_s, u"fpje"_s};

struct Column {
    const char *caption;
    const char *field;
    double captionX;
    double fieldX;
    double width;
};

// Captions, fields and lefts of the columns, in mm. A time with its seconds
// and a bill number as the program draws them print whole.
const Column Columns[] = {
    {"餐台号", "fjh", 2.4, 2.6, 16},      {"结帐时间", "djsj", 21.2, 19.6, 31},
    {"消费金额", "xsje", 52.5, 52.0, 17}, {"打折后金额", "zkhje", 71.0, 70.5, 19},
    {"吧台金额", "btje", 91.5, 91.0, 18}, {"厨部金额", "cbje", 111.0, 110.5, 18},
    {"其它金额", "qtje", 130.5, 130.0, 18}, {"结帐单号", "reallsh", 150.5, 150.0, 31},
    {"挂帐单位", "khkh", 183.0, 183.0, 35}, {"人数", "rs", 220.1, 220.7, 10},
    {"发票金额", "fpje", 232.8, 231.2, 24}, {"手工单号", "sgdh", 258.2, 256.6, 23},
};

} // namespace

report::Report layout()
{
    report::Report r;
    r.setTitle(u"签单单位挂帐报表"_s);
    r.setPage(report::PageSetup::a4().landscape().margins(8, 10, 8, 10));
    // Arial comes first in the font families, and WenQuanYi Micro Hei is listed after it as a
    // fallback family for characters Arial does not cover.
    QFont font = r.font();
    font.setFamilies({u"Arial"_s, u"WenQuanYi Micro Hei"_s});
    font.setPointSizeF(9);
    r.setFont(font);
    for (const QString &f : Amounts)
        r.setFieldScale(f, Money::Scale);
    // The report is produced even when the query has no rows, and then it shows the headers and
    // empty totals.
    r.setPrintIfEmpty(true);
    r.setHeaderOnFirstPage(true);

    report::Band &h = r.pageHeader().height(19.3);
    h.text(122.8, 1.6, u"签单单位挂帐报表"_s).name(u"QRLabel1"_s).pointSize(15);
    h.hline(0, 10.3, 279.7).name(u"QRShape2"_s);
    h.hline(0, 18.0, 279.7).name(u"QRShape1"_s);
    report::Band &d = r.detail().height(7.7);
    for (const Column &c : Columns) {
        // Each caption prints at y 12.5, between the two rules at 10.3 and 18.0.
        h.text(c.captionX, 12.5, QString::fromUtf8(c.caption));
        report::Item &value = d.field(c.fieldX, 1.1, QString::fromLatin1(c.field)).width(c.width);
        // Amounts end at the right of their column, clear of the time before them.
        if (Amounts.contains(QString::fromLatin1(c.field)))
            value.alignRight();
    }
    d.hline(0, 6.3, 279.7).name(u"QRShape3"_s);

    report::Band &s = r.summary().height(14.0);
    s.text(27.5, 2.1, u"合计栏："_s).name(u"QRLabel16"_s);
    // rs is summed as a count of guests and is not in Amounts, so its total stays left-aligned.
    // The unit, times and bill numbers get no sums.
    const struct { const char *field; double x; double width; } sums[] = {
        {"xsje", 50.0, 19}, {"zkhje", 68.5, 21}, {"btje", 89.0, 20}, {"cbje", 108.5, 20},
        {"qtje", 128.0, 20}, {"rs", 219.6, 12}, {"fpje", 232.3, 24},
    };
    for (const auto &sum : sums) {
        const QString field = QString::fromLatin1(sum.field);
        // Each sum is named sum_ followed by its field, for example sum_xsje.
        report::Item &total = s.sum(sum.x, 1.9, field).width(sum.width).name(u"sum_"_s + field);
        if (Amounts.contains(field))
            total.alignRight();
    }
    s.text(247.7, 8.5, u"当前页数："_s).name(u"QRLabel7"_s);
    s.pageNumber(264.6, 8.5).name(u"QRSysData1"_s);
    return r;
}

report::FunctionData rows(const db::Query &list)
{
    // The row count is taken once, when the data is made. The lambda keeps a reference to list, so
    // the query must outlive every read and must not change its row count in the meantime.
    return report::FunctionData(list.recordCount(), [&list](int row, const QString &field) -> QVariant {
        const QVariant v = list.valueAt(row, field);
        // A null value becomes an empty QVariant, so the report prints nothing in that cell.
        if (v.isNull())
            return QVariant();
        if (Amounts.contains(field))
            return db::Query::moneyOf(v).units();
        if (field == u"rs"_s)
            return db::Query::integerOf(v);
        if (field == u"djsj"_s) {
            const QDateTime at = db::dateTimeFromDb(v);
            // A time of exactly midnight prints only its date. Any other time adds H:mm:ss with an
            // unpadded hour, so nine o'clock shows as 9:00:00.
            return at.time() == QTime(0, 0) ? at.toString(u"yyyy-MM-dd"_s) : at.toString(u"yyyy-MM-dd H:mm:ss"_s);
        }
        return db::Query::textOf(v);
    });
}

} // namespace TFormqdbb
