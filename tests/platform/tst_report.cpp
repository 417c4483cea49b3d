/*
 * Tests the report engine from layout to output: a report::Report describes bands, groups, page
 * setup and captions, ReportModel::build lays it out over a data source into pages of placed
 * items, and printDirect, preview and writePdf print, show or save that result. Most tests build a
 * model and inspect it through texts, textsOf, pages and the rectangle of each PlacedItem, so
 * layout rules are checked in millimetres without painting. The helpers in the anonymous namespace
 * supply a grouped bill report, a simple paged report, numbered rows, a compact band trace and
 * calls to the pdftotext and pdfinfo tools. The PDF tests skip when those tools are absent, and
 * the preview test answers the modal dialog through testsupport::ModalAnswer.
 */
#include "platform/report/datasource.h"
#include "platform/report/report.h"
#include "platform/report/reportmodel.h"
#include "platform/report/reportpainter.h"
#include "platform/report/reportprinting.h"

#include "tests/support/modalhelper.h"

#include <QDateTime>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using report::BandKind;

namespace {

// Pre-checkout bill rows: category, item, price and amount in ten-thousandths,
// quantity as a double, the rows ordered by category.
report::TableData billRows()
{
    report::TableData rows({u"dl"_s, u"xmmcbz"_s, u"yfhdj"_s, u"sl"_s, u"zkhje"_s});
    // Money columns hold scaled integers, so 1000 at scale 4 is 0.1; the last row has price 41667
    // (4.1667) and amount 125000 (12.5).
    rows.addRow({u"吧台"_s, u"啤酒"_s, qint64(1000), 3.0, qint64(1000)});
    rows.addRow({u"吧台"_s, u"可乐"_s, qint64(2000), 1.0, qint64(2000)});
    rows.addRow({u"厨部"_s, u"宫保鸡丁"_s, qint64(10050), 1.0, qint64(10050)});
    rows.addRow({u"厨部"_s, u"米饭"_s, qint64(100), 1.0, qint64(100)});
    rows.addRow({u"其它"_s, u"茶位"_s, qint64(41667), 3.0, qint64(125000)});
    return rows;
}

// Builds the bill layout that several tests share: one group on "dl" with header, child and footer
// bands, detail lines, and a summary with two totals, a label and a page number. Item positions
// are x and y in millimetres inside their band.
report::Report billReport(const report::PageSetup &page = report::PageSetup::a4())
{
    report::Report r;
    r.setTitle(u"预打印结算单"_s);
    r.setPage(page);
    // Scale 4 marks these fields as integers in ten-thousandths, so sums and masks work on 0.1
    // rather than on 1000.
    r.setFieldScale(u"yfhdj"_s, 4);
    r.setFieldScale(u"zkhje"_s, 4);

    // Label items show a caption that Report::setText can replace, as labels checks; text items
    // always print their fixed string.
    report::Band &header = r.pageHeader().height(30);
    header.label(u"qgsmc"_s, 2, 1, u"公司名称"_s).width(56).center().pointSize(12);
    header.text(2, 8, u"预打印结算单"_s).width(56).center().pointSize(12);
    header.text(2, 15, u"餐台号："_s);
    header.label(u"qrfjh"_s, 20, 15);
    header.hline(0, 22, 60);
    header.text(1, 24, u"消目名称"_s);
    header.text(20, 24, u"单价"_s);
    header.text(32, 24, u"数量"_s);
    header.text(44, 24, u"金额"_s);

    // The group footers in groupedBill follow the row order, one group per run of equal "dl"
    // values, which is why billRows keeps categories together.
    report::Group &group = r.addGroup(u"dl"_s);
    group.header().height(5).field(1, 0.5, u"dl"_s);
    group.child().height(1.1);
    group.footer().height(6.6).bold();
    group.footer().field(1, 2, u"dl"_s);
    group.footer().text(18, 2, u"小计栏："_s);
    // The footer sum covers only the rows of the current group and starts again at zero for the
    // next one.
    group.footer().sum(40, 2, u"zkhje"_s).format(u"0.00"_s).width(16).alignRight();

    report::Band &detail = r.detail().height(5);
    detail.field(1, 0.8, u"xmmcbz"_s).width(16).pointSize(8);
    detail.field(18, 1, u"yfhdj"_s).format(u"0.00"_s);
    detail.field(32, 1, u"sl"_s);
    detail.field(40, 1, u"zkhje"_s).format(u"0.00"_s).width(16).alignRight();

    report::Band &summary = r.summary().height(30);
    summary.text(18, 2, u"总计栏："_s);
    // bold() here marks only this item, whereas footer().bold() above marks the whole band;
    // groupedBill checks both.
    summary.sum(40, 2, u"zkhje"_s).format(u"0.00"_s).width(16).alignRight().bold();
    summary.text(18, 8, u"消费总金额："_s);
    // A sum can take a function of the row instead of a field: price times quantity, which over
    // billRows is 0.1×3 + 0.2×1 + 1.005 + 0.01 + 4.1667×3 = 14.0151.
    summary.sum(40, 8, [](const report::Row &row) {
        return QVariant::fromValue(row.decimal(u"yfhdj"_s) * row.decimal(u"sl"_s));
    }).name(u"before_discount"_s);
    summary.hline(0, 14, 57);
    summary.label(u"qrbz"_s, 2, 16);
    // %1 is replaced by the number of the page the summary lands on.
    summary.pageNumber(2, 22, u"当前页数：%1"_s);
    return r;
}

// One token per band printed: its letter and data row; "|" between pages.
QStringList bandSequence(const report::ReportModel &model)
{
    // Page-level bands get upper-case letters, group and detail bands lower case, so a trace reads
    // at a glance.
    static const QHash<BandKind, QString> letters{
        {BandKind::PageHeader, u"H"_s},  {BandKind::ColumnHeader, u"C"_s}, {BandKind::GroupHeader, u"g"_s},
        {BandKind::GroupChild, u"c"_s},  {BandKind::Detail, u"d"_s},       {BandKind::GroupFooter, u"f"_s},
        {BandKind::Summary, u"S"_s},     {BandKind::PageFooter, u"F"_s},
    };
    QStringList out;
    for (const report::Page &page : model.pages()) {
        if (page.number > 1)
            out << u"|"_s;
        QString last;
        for (const report::PlacedItem &item : page.items) {
            QString token = letters.value(item.band);
            // Page header and footer tokens carry no row; a row below zero, as for the summary of
            // an empty report, adds nothing either.
            if (item.band != BandKind::PageHeader && item.band != BandKind::PageFooter && item.row >= 0)
                token += QString::number(item.row);
            // Group bands add their nesting level, so "g0:0" is the outer header before row 0 and
            // "f2:1" the inner footer after row 2.
            if (item.band == BandKind::GroupHeader || item.band == BandKind::GroupFooter
                || item.band == BandKind::GroupChild)
                token += u':' + QString::number(item.groupLevel);
            // A band with several items gives the same token for each, so runs of equal tokens
            // collapse into one entry per band.
            if (token != last)
                out << token;
            last = token;
        }
    }
    return out;
}

// Lists the distinct data rows whose detail band is placed on the page, in placement order;
// several items of one row count once.
QList<int> detailRowsOn(const report::Page &page)
{
    QList<int> rows;
    for (const report::PlacedItem &item : page.items) {
        if (item.band == BandKind::Detail && (rows.isEmpty() || rows.last() != item.row))
            rows << item.row;
    }
    return rows;
}

// A report of `rows` rows: header 20 mm, detail 10 mm, summary 15 mm, footer
// 10 mm on A4 with 10 mm margins, so 24 detail rows fit on a page with a header.
report::Report pagedReport()
{
    report::Report r;
    // With 10 mm margins A4 leaves 277 mm; between the 20 mm header and 10 mm footer 247 mm
    // remain, holding 24 rows of 10 mm plus 7 mm, too little for the 15 mm summary, while 23 rows
    // leave 17 mm, enough for it.
    r.setPage(report::PageSetup::a4().margins(10, 10, 10, 10));
    r.pageHeader().height(20).text(80, 2, u"营业报表"_s);
    r.detail().height(10).field(2, 1, u"n"_s);
    r.summary().height(15).pageNumber(150, 2, u"当前页数：%1"_s);
    // %2 is filled with the total page count, as pagination checks on every page.
    r.pageFooter().height(10).pageNumber(90, 2, u"第%1页/共%2页"_s);
    return r;
}

// One column "n" holding 0 to count - 1, so each value equals its row index and totals are easy to
// work out: 0 + 1 + … + 59 = 1770.
report::TableData numberedRows(int count)
{
    report::TableData rows({u"n"_s});
    for (int i = 0; i < count; ++i)
        rows.addRow({i});
    return rows;
}

// A tool that fails to start, runs past 60 s or exits non-zero gives an empty string, so the
// callers' checks fail instead of hanging.
QString runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the page size that pdfinfo reports in points; if the tool fails or the line is missing,
// QSizeF() comes back with sides of -1, which fail the size check in pdfText.
QSizeF pdfPageSizePoints(const QString &file)
{
    const QString info = runTool(u"pdfinfo"_s, {file});
    const auto match = QRegularExpression(u"Page size:\\s+([0-9.]+) x ([0-9.]+) pts"_s).match(info);
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void sums_data();
    void sums();
    void fieldFormats_data();
    void fieldFormats();
    void groupedBill();
    void nestedGroupsRestartInnerGroup();
    void labels();
    void pagination_data();
    void pagination();
    void groupHeaderKeepsWithFirstRow();
    void twoColumns();
    void printIfEmpty_data();
    void printIfEmpty();
    void paperSizes_data();
    void paperSizes();
    void dataSources_data();
    void dataSources();
    void pdfText_data();
    void pdfText();
    void printDirectWithoutPrinterWritesPdf();
    void previewShowsEveryPage();
};

// Each row sums one column over the given values in the summary; scale marks integer values as
// scaled, and an empty mask asks for the shortest text.
void TestReport::sums_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");

    QTest::newRow("decimal texts") << QVariantList{u"0.1"_s, u"0.2"_s} << 0 << u"0.00"_s << u"0.30"_s;
    // 0.1 + 0.2 gives 0.3, not the 0.30000000000000004 of plain double addition.
    QTest::newRow("doubles, shortest text") << QVariantList{0.1, 0.2} << 0 << QString() << u"0.3"_s;
    QTest::newRow("ten-thousandths") << QVariantList{qint64(1000), qint64(2000)} << 4 << u"0.00"_s << u"0.30"_s;
    QTest::newRow("cents") << QVariantList{qint64(1), qint64(2)} << 2 << QString() << u"0.03"_s;
    // 1.005 + 0.01 is 1.015 exactly, 1.01499... in double.
    QTest::newRow("rounded once, at the sum") << QVariantList{u"1.005"_s, u"0.01"_s} << 0 << u"0.00"_s << u"1.02"_s;
    // Under mask 0.00 a tie at the third decimal goes to the even digit: 0.125 to 0.12, 0.135 to
    // 0.14.
    QTest::newRow("half to even, down") << QVariantList{u"0.125"_s} << 0 << u"0.00"_s << u"0.12"_s;
    QTest::newRow("half to even, up") << QVariantList{u"0.135"_s} << 0 << u"0.00"_s << u"0.14"_s;
    QTest::newRow("whole numbers") << QVariantList{3, 4} << 0 << QString() << u"7"_s;
    QTest::newRow("nulls and blanks skipped") << QVariantList{QVariant(), u""_s, u" 2.5 "_s} << 0 << u"0.00"_s
                                              << u"2.50"_s;
    QTest::newRow("negative lines") << QVariantList{u"10"_s, u"-2.35"_s} << 0 << u"0.00"_s << u"7.65"_s;
    QTest::newRow("negative total") << QVariantList{u"-0.1"_s, u"-0.2"_s} << 0 << u"0.00"_s << u"-0.30"_s;
    QTest::newRow("grouped thousands") << QVariantList{u"1234567.891"_s} << 0 << u"#,##0.00"_s
                                       << u"1,234,567.89"_s;
    // Each value is 9×10^18 in ten-thousandths and the pair sums to 1.8×10^19, above qint64's
    // maximum of about 9.22×10^18, yet the total must still come out exact.
    QTest::newRow("beyond 64 bits of ten-thousandths")
        << QVariantList{u"900000000000000"_s, u"900000000000000"_s} << 0 << u"0"_s << u"1800000000000000"_s;
    // With no rows the sum is zero and still takes the mask.
    QTest::newRow("no rows") << QVariantList{} << 0 << u"0.00"_s << u"0.00"_s;
}

void TestReport::sums()
{
    QFETCH(QVariantList, values);
    QFETCH(int, scale);
    QFETCH(QString, mask);
    QFETCH(QString, expected);

    report::TableData rows({u"v"_s});
    for (const QVariant &v : values)
        rows.addRow({v});
    report::Report r;
    // The scale is set on "V" while the column is "v", so this row relies on field names matching
    // regardless of case.
    r.setFieldScale(u"V"_s, scale);
    r.detail().height(5).field(0, 0, u"v"_s);
    // name("total") lets textsOf pick out the summary item alone.
    r.summary().sum(0, 0, u"v"_s).format(mask).name(u"total"_s);

    const report::ReportModel model = report::ReportModel::build(r, rows);
    QCOMPARE(model.textsOf(u"total"_s), QStringList{expected});
}

void TestReport::fieldFormats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("format"); // a mask, or "date:" and a pattern
    QTest::addColumn<QString>("expected");

    // An empty format shows numbers in their shortest form: 3.0 as 3, and 125000 at scale 4 as
    // 12.5.
    QTest::newRow("whole double") << QVariant(3.0) << 0 << QString() << u"3"_s;
    QTest::newRow("double") << QVariant(12.5) << 0 << QString() << u"12.5"_s;
    QTest::newRow("scaled integer") << QVariant(qint64(125000)) << 4 << QString() << u"12.5"_s;
    QTest::newRow("scaled integer, mask") << QVariant(qint64(125000)) << 4 << u"0.00"_s << u"12.50"_s;
    QTest::newRow("unscaled integer, mask") << QVariant(7) << 0 << u"0.00"_s << u"7.00"_s;
    QTest::newRow("text, mask") << QVariant(u"7"_s) << 0 << u"0.00"_s << u"7.00"_s;
    // Mask 0 rounds ties to even: 2.5 gives 2 and 3.5 gives 4.
    QTest::newRow("no decimals, half to even") << QVariant(2.5) << 0 << u"0"_s << u"2"_s;
    QTest::newRow("no decimals, up") << QVariant(3.5) << 0 << u"0"_s << u"4"_s;
    // Text that does not read as a number is shown unchanged despite the mask; a null value gives
    // an empty text.
    QTest::newRow("not a number keeps its text") << QVariant(u"免费"_s) << 0 << u"0.00"_s << u"免费"_s;
    QTest::newRow("null") << QVariant() << 0 << u"0.00"_s << QString();
    // Without a format, date-times print as yyyy-MM-dd HH:mm:ss and dates as yyyy-MM-dd.
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 5, 1), QTime(8, 3, 5))) << 0 << QString()
                               << u"2024-05-01 08:03:05"_s;
    QTest::newRow("date") << QVariant(QDate(2024, 5, 1)) << 0 << QString() << u"2024-05-01"_s;
    // A date pattern applies to text in the stored date-time form as well as to QDateTime values.
    QTest::newRow("date pattern on stored text") << QVariant(u"2024-05-01 08:03:05"_s) << 0
                                                 << u"date:yyyy-MM-dd"_s << u"2024-05-01"_s;
    QTest::newRow("date pattern on date-time") << QVariant(QDateTime(QDate(2024, 5, 1), QTime(8, 3, 5))) << 0
                                               << u"date:H:mm"_s << u"8:03"_s;
}

void TestReport::fieldFormats()
{
    QFETCH(QVariant, value);
    QFETCH(int, scale);
    QFETCH(QString, format);
    QFETCH(QString, expected);

    report::TableData rows({u"v"_s});
    rows.addRow({value});
    report::Report r;
    r.setFieldScale(u"v"_s, scale);
    report::Item &item = r.detail().field(0, 0, u"v"_s);
    // A "date:" prefix selects Format::dateTime with the pattern after it, mid(5) dropping the
    // five prefix characters; any other string, the empty one included, goes in as a number mask.
    if (format.startsWith(u"date:"_s))
        item.format(report::Format::dateTime(format.mid(5)));
    else
        item.format(format);

    // With one row and one detail item, texts(Detail) has exactly one entry.
    QCOMPARE(report::ReportModel::build(r, rows).texts(BandKind::Detail), QStringList{expected});
}

void TestReport::groupedBill()
{
    const report::TableData rows = billRows();
    const report::ReportModel model = report::ReportModel::build(billReport(), rows);

    QCOMPARE(model.pageCount(), 1);
    // Page header, then for each category a group header on its first row, its detail rows and a
    // footer on its last row; the summary is tied to the last row, 4.
    QCOMPARE(bandSequence(model),
             (QStringList{u"H"_s, u"g0:0"_s, u"d0"_s, u"d1"_s, u"f1:0"_s, u"g2:0"_s, u"d2"_s, u"d3"_s, u"f3:0"_s,
                          u"g4:0"_s, u"d4"_s, u"f4:0"_s, u"S4"_s}));
    // Subtotals restart per group; 1.005 + 0.01 = 1.015 rounds half to even.
    QCOMPARE(model.texts(BandKind::GroupFooter),
             (QStringList{u"吧台"_s, u"小计栏："_s, u"0.30"_s, u"厨部"_s, u"小计栏："_s, u"1.02"_s, u"其它"_s,
                          u"小计栏："_s, u"12.50"_s}));
    QCOMPARE(model.texts(BandKind::GroupHeader), (QStringList{u"吧台"_s, u"厨部"_s, u"其它"_s}));
    // 0.3 + 1.015 + 12.5 = 13.815; the sum of price times quantity is exact too.
    QCOMPARE(model.texts(BandKind::Summary),
             (QStringList{u"总计栏："_s, u"13.82"_s, u"消费总金额："_s, u"14.0151"_s, u"qrbz"_s, u"当前页数：1"_s}));
    // Detail items come four per row, so entries 8 to 11 are row 2: its name, price 10050 at scale
    // 4 = 1.005, which mask 0.00 rounds half to even to 1.00, quantity 1 in shortest form, and
    // amount 1.00.
    QCOMPARE(model.texts(BandKind::Detail).mid(8, 4), (QStringList{u"宫保鸡丁"_s, u"1.00"_s, u"1"_s, u"1.00"_s}));

    // Group footers are bold through their band, the grand total by itself.
    for (const report::PlacedItem &item : model.page(0).items) {
        // Only text items carry a meaningful font; lines are skipped.
        if (item.kind == report::PlacedItem::Kind::Text)
            QCOMPARE(item.font.bold(), item.band == BandKind::GroupFooter || item.text == u"13.82"_s);
    }
}

void TestReport::nestedGroupsRestartInnerGroup()
{
    report::TableData rows({u"a"_s, u"b"_s, u"v"_s});
    rows.addRow({u"A"_s, u"x"_s, 1});
    rows.addRow({u"A"_s, u"x"_s, 2});
    rows.addRow({u"A"_s, u"y"_s, 4});
    rows.addRow({u"B"_s, u"y"_s, 8}); // same inner key, new outer group
    report::Report r;
    r.detail().height(5).field(0, 0, u"v"_s);
    report::Group &outer = r.addGroup(u"a"_s);
    // The inner group keys on a function; it still restarts at row 3, although b is "y" again,
    // because the outer group changed there.
    report::Group &inner = r.addGroup([](const report::Row &row) { return row.value(u"b"_s); });
    outer.footer().height(5).sum(0, 0, u"v"_s);
    inner.footer().height(5).sum(0, 0, u"v"_s);
    r.summary().height(5).sum(0, 0, u"v"_s);
    inner.header().height(5).sum(0, 0, u"v"_s).name(u"ahead"_s);

    const report::ReportModel model = report::ReportModel::build(r, rows);
    // Outer footers follow the inner footer of the same row, so "f2:1" comes before "f2:0"; the
    // outer header has no items, so no "g…:0" token appears.
    QCOMPARE(bandSequence(model),
             (QStringList{u"g0:1"_s, u"d0"_s, u"d1"_s, u"f1:1"_s, u"g2:1"_s, u"d2"_s, u"f2:1"_s, u"f2:0"_s,
                          u"g3:1"_s, u"d3"_s, u"f3:1"_s, u"f3:0"_s, u"S3"_s}));
    // Footers in placement order: inner x 1 + 2 = 3, inner y 4, outer A 7, inner y 8, outer B 8.
    QCOMPARE(model.texts(BandKind::GroupFooter), (QStringList{u"3"_s, u"4"_s, u"7"_s, u"8"_s, u"8"_s}));
    // A sum in a group header already knows its group's total.
    QCOMPARE(model.textsOf(u"ahead"_s), (QStringList{u"3"_s, u"4"_s, u"8"_s}));
    // The summary spans all rows: 1 + 2 + 4 + 8 = 15.
    QCOMPARE(model.texts(BandKind::Summary), QStringList{u"15"_s});
}

void TestReport::labels()
{
    report::Report r = billReport();
    const report::TableData rows = billRows();

    // An unset label shows the default passed to label(), or its own name when none was given, as
    // text() shows for "qrfjh".
    QCOMPARE(report::ReportModel::build(r, rows).textsOf(u"qgsmc"_s), QStringList{u"公司名称"_s});
    QCOMPARE(r.text(u"qrfjh"_s), u"qrfjh"_s);

    r.setText(u"qgsmc"_s, u"好运酒家"_s);
    r.setText(u"qrfjh"_s, u"A01"_s);
    // Setting an empty QString blanks the label instead of restoring its default.
    r.setText(u"qrbz"_s, QString());
    const report::ReportModel filled = report::ReportModel::build(r, rows);
    QCOMPARE(filled.textsOf(u"qgsmc"_s), QStringList{u"好运酒家"_s});
    QCOMPARE(filled.textsOf(u"qrfjh"_s), QStringList{u"A01"_s});
    QCOMPARE(filled.textsOf(u"qrbz"_s), QStringList{QString()});

    // A caption keeps what was set until it is set again, over later uses.
    r.setText(u"qrfjh"_s, u"B02"_s);
    QCOMPARE(report::ReportModel::build(r, rows).textsOf(u"qgsmc"_s), QStringList{u"好运酒家"_s});
    QCOMPARE(report::ReportModel::build(r, rows).textsOf(u"qrfjh"_s), QStringList{u"B02"_s});
    // resetTexts drops every text set so far, so labels fall back to their names or defaults.
    r.resetTexts();
    QCOMPARE(report::ReportModel::build(r, rows).textsOf(u"qrfjh"_s), QStringList{u"qrfjh"_s});
}

void TestReport::pagination_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<bool>("headerOnFirstPage");
    QTest::addColumn<QList<int>>("rowsPerPage");

    // 23 rows leave room for the summary; 24 fill the body, pushing the summary alone onto page 2;
    // 50 rows give 24 + 24 + 2; with no header on page 1, 267 mm hold 26 rows.
    QTest::newRow("one page, summary fits") << 23 << true << QList<int>{23};
    QTest::newRow("summary alone on the next page") << 24 << true << QList<int>{24, 0};
    QTest::newRow("three pages") << 50 << true << QList<int>{24, 24, 2};
    QTest::newRow("no rows") << 0 << true << QList<int>{0};
    QTest::newRow("first page without header") << 30 << false << QList<int>{26, 4};
}

void TestReport::pagination()
{
    QFETCH(int, rowCount);
    QFETCH(bool, headerOnFirstPage);
    QFETCH(QList<int>, rowsPerPage);

    report::Report r = pagedReport();
    r.setHeaderOnFirstPage(headerOnFirstPage);
    const report::TableData rows = numberedRows(rowCount);
    const report::ReportModel model = report::ReportModel::build(r, rows);

    const int pages = int(rowsPerPage.size());
    QCOMPARE(model.pageCount(), pages);
    int next = 0;
    for (int i = 0; i < pages; ++i) {
        const report::Page &page = model.page(i);
        QCOMPARE(page.number, i + 1);
        QList<int> expectedRows;
        for (int k = 0; k < rowsPerPage.at(i); ++k)
            expectedRows << next++;
        QCOMPARE(detailRowsOn(page), expectedRows);

        // The page header is left off page 1 only, and only when headerOnFirstPage is false.
        const bool header = i > 0 || headerOnFirstPage;
        QCOMPARE(page.texts(BandKind::PageHeader), header ? QStringList{u"营业报表"_s} : QStringList{});
        // The footer on every page, the last included.
        QCOMPARE(page.texts(BandKind::PageFooter), QStringList{u"第%1页/共%2页"_s.arg(i + 1).arg(pages)});

        // No band runs into the footer, which sits on the bottom margin.
        for (const report::PlacedItem &item : page.items) {
            // 297 - 10 - 10 = 277 mm is the footer band's top, and its text sits 2 mm lower;
            // detail items sit 1 mm and summary items 2 mm below their band's top, so subtracting
            // that offset and adding the band height gives each band's bottom.
            if (item.band == BandKind::PageFooter)
                QCOMPARE(item.rect.top(), 297.0 - 10 - 10 + 2);
            else if (item.band == BandKind::Detail)
                QVERIFY(item.rect.top() - 1 + 10 <= 297.0 - 10 - 10);
            else if (item.band == BandKind::Summary)
                QVERIFY(item.rect.top() - 2 + 15 <= 297.0 - 10 - 10);
        }
    }
    // The summary prints the number of the last page, where it is placed.
    QCOMPARE(model.texts(BandKind::Summary), QStringList{u"当前页数：%1"_s.arg(pages)});
}

void TestReport::groupHeaderKeepsWithFirstRow()
{
    // Header 20, footer 10: 247 mm for the groups. Group A takes 5 + 21 * 10 +
    // 7 = 222 mm, which leaves 25 mm: room for B's header (10) and child (5)
    // but not with B's first row as well.
    report::Report r = pagedReport();
    report::Group &group = r.addGroup(u"g"_s);
    group.header().height(10).field(0, 0, u"g"_s);
    group.child().height(5).text(0, 0, u"类别"_s);
    group.footer().height(7).sum(0, 0, u"n"_s);
    // A zero-height summary takes no room, so only the group bands decide where the page breaks.
    r.summary().height(0);
    report::TableData rows({u"g"_s, u"n"_s});
    for (int i = 0; i < 21; ++i)
        rows.addRow({u"A"_s, 1});
    rows.addRow({u"B"_s, 1});

    const report::ReportModel model = report::ReportModel::build(r, rows);
    // Moving B's header and child to page 2 along with row 21 leaves group A and its footer sum of
    // 21 on page 1.
    QCOMPARE(model.pageCount(), 2);
    QCOMPARE(model.page(0).texts(BandKind::GroupHeader), QStringList{u"A"_s});
    QCOMPARE(model.page(0).texts(BandKind::GroupFooter), QStringList{u"21"_s});
    QCOMPARE(model.page(1).texts(BandKind::GroupHeader), QStringList{u"B"_s});
    QCOMPARE(model.page(1).texts(BandKind::GroupChild), QStringList{u"类别"_s});
    QCOMPARE(detailRowsOn(model.page(1)), QList<int>{21});
}

void TestReport::twoColumns()
{
    // Content 190 mm wide in two columns of 90 mm, 10 mm apart; below the
    // 20 mm page header and the 8 mm column header 249 mm: 24 rows a column.
    report::Report r;
    r.setPage(report::PageSetup::a4().margins(10, 10, 10, 10));
    // Two columns with a 10 mm gap: (190 - 10) / 2 = 90 mm each.
    r.setColumns(2, 10);
    r.pageHeader().height(20).text(60, 2, u"分类收入报表"_s);
    // The column header repeats at the top of each used column, so page 1 shows it twice and page
    // 2, with only 12 rows in one column, once.
    r.columnHeader().height(8).text(2, 1, u"类别"_s);
    r.columnHeader().text(40, 1, u"收入金额"_s);
    r.detail().height(10).field(2, 1, u"n"_s);
    r.summary().height(10).text(5, 1, u"合计栏："_s);
    r.summary().sum(40, 1, u"n"_s);
    const report::TableData rows = numberedRows(60);

    const report::ReportModel model = report::ReportModel::build(r, rows);
    QCOMPARE(model.pageCount(), 2);
    QCOMPARE(model.page(0).texts(BandKind::ColumnHeader),
             (QStringList{u"类别"_s, u"收入金额"_s, u"类别"_s, u"收入金额"_s}));
    QCOMPARE(model.page(1).texts(BandKind::ColumnHeader), (QStringList{u"类别"_s, u"收入金额"_s}));
    for (const report::Page &page : model.pages()) {
        for (const report::PlacedItem &item : page.items) {
            if (item.band != BandKind::Detail)
                continue;
            // Rows fill column 0 before column 1 and page 1 before page 2, 24 per column and 48
            // per page: row 30 is on page 1, column 1, slot 6.
            const int index = (page.number - 1) * 48 + item.column * 24 + (item.row % 24);
            QCOMPARE(item.row, index);
            // Left edge: margin 10 + offset 2 = 12 mm, or 10 + 90 + 10 + 2 = 112 mm in the second
            // column.
            QCOMPARE(item.rect.left(), item.column == 0 ? 12.0 : 112.0);
            QCOMPARE(item.rect.top(), 10 + 20 + 8 + (item.row % 24) * 10 + 1.0);
        }
    }
    QCOMPARE(detailRowsOn(model.page(1)).size(), 12);
    // The summary spans the page, below the last row.
    const auto summary = std::find_if(model.page(1).items.cbegin(), model.page(1).items.cend(),
                                      [](const report::PlacedItem &i) { return i.band == BandKind::Summary; });
    // The summary starts at the left margin plus its 5 mm offset, below 12 rows on page 2: 10 + 20
    // + 8 + 120 + 1 = 159 mm.
    QCOMPARE(summary->rect.topLeft(), QPointF(15, 10 + 20 + 8 + 12 * 10 + 1));
    // 0 + 1 + … + 59 = 1770.
    QCOMPARE(model.texts(BandKind::Summary), (QStringList{u"合计栏："_s, u"1770"_s}));
}

void TestReport::printIfEmpty_data()
{
    QTest::addColumn<bool>("printIfEmpty");
    QTest::newRow("printed when empty") << true;
    QTest::newRow("nothing when empty") << false;
}

void TestReport::printIfEmpty()
{
    QFETCH(bool, printIfEmpty);

    report::Report r = billReport(report::PageSetup::b5());
    r.setPrintIfEmpty(printIfEmpty);
    r.setText(u"qrfjh"_s, u"A01"_s);
    // A data source with columns but no rows.
    const report::TableData none({u"dl"_s, u"zkhje"_s});
    const report::ReportModel model = report::ReportModel::build(r, none);

    if (!printIfEmpty) {
        QCOMPARE(model.pageCount(), 0);
        // Even with an empty path and a null QPrinterInfo, the outcome is NothingToPrint, and
        // preview returns false.
        QCOMPARE(report::printDirect(r, none, QString(), QPrinterInfo()).outcome,
                 report::PrintOutcome::NothingToPrint);
        QVERIFY(!report::preview(r, none));
        return;
    }
    QCOMPARE(model.pageCount(), 1);
    // An empty report still prints the page header and the summary; with no row there is no group
    // band and no row number on the summary.
    QCOMPARE(bandSequence(model), (QStringList{u"H"_s, u"S"_s}));
    QCOMPARE(model.textsOf(u"qrfjh"_s), QStringList{u"A01"_s});
    // The field sum gives zero as 0.00 through its mask, the function sum, which has no mask, as
    // 0.
    QCOMPARE(model.texts(BandKind::Summary),
             (QStringList{u"总计栏："_s, u"0.00"_s, u"消费总金额："_s, u"0"_s, u"qrbz"_s, u"当前页数：1"_s}));
}

void TestReport::paperSizes_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QSizeF>("expectedMm");
    QTest::addColumn<int>("expectedPages");

    // 60 rows of 5 mm under a 30 mm header and above a 30 mm summary.
    QTest::newRow("A4 portrait") << u"a4"_s << QSizeF(210, 297) << 2;
    // Landscape swaps the sides and leaves less height, so the 60 rows need 3 pages.
    QTest::newRow("A4 landscape") << u"a4 landscape"_s << QSizeF(297, 210) << 3;
    QTest::newRow("B5") << u"b5"_s << QSizeF(182, 257) << 2;
    // A receipt is 80 mm wide and, as the expected height shows, as tall as its content with 5 mm
    // at each end: 5 + 30 + 300 + 30 + 5 = 370 mm, all on one page.
    QTest::newRow("receipt roll, as long as its content") << u"receipt"_s
                                                          << QSizeF(80, 5 + 30 + 60 * 5 + 30 + 5) << 1;
}

void TestReport::paperSizes()
{
    QFETCH(QString, paper);
    QFETCH(QSizeF, expectedMm);
    QFETCH(int, expectedPages);

    // A4 is the starting point; landscape() turns that same setup in place.
    report::PageSetup page = report::PageSetup::a4();
    if (paper == u"a4 landscape"_s)
        page.landscape();
    else if (paper == u"b5"_s)
        page = report::PageSetup::b5();
    else if (paper == u"receipt"_s)
        page = report::PageSetup::receipt(80);
    report::Report flat;
    flat.setPage(page);
    flat.pageHeader().height(30).text(0, 0, u"表头"_s);
    flat.detail().height(5).field(0, 0, u"n"_s);
    flat.summary().height(30).pageNumber(0, 0);
    const report::TableData rows = numberedRows(60);

    const report::ReportModel model = report::ReportModel::build(flat, rows);
    QCOMPARE(model.paperSizeMm(), expectedMm);
    QCOMPARE(model.pageCount(), expectedPages);
    // The QPageLayout used for printing must match paperSizeMm within half a millimetre on each
    // side.
    const QSizeF layoutMm = model.pageLayout().fullRect(QPageLayout::Millimeter).size();
    QVERIFY2(qAbs(layoutMm.width() - expectedMm.width()) < 0.5 && qAbs(layoutMm.height() - expectedMm.height()) < 0.5,
             qPrintable(u"%1 x %2"_s.arg(layoutMm.width()).arg(layoutMm.height())));
}

void TestReport::dataSources_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("item model, fields by header") << u"model"_s;
    QTest::newRow("item model, fields mapped") << u"mapped model"_s;
    QTest::newRow("functions") << u"functions"_s;
    QTest::newRow("memory") << u"memory"_s;
}

void TestReport::dataSources()
{
    QFETCH(QString, source);

    const QList<QVariantList> values{{u"牛肉面"_s, u"12.5"_s}, {u"饺子"_s, u"0.1"_s}, {u"汤"_s, u"0.2"_s}};
    QStandardItemModel itemModel(0, 2);
    // The plain model's headers differ in case from the report's fields ("XMMC" against "xmmc"),
    // while the mapped model's headers match no field and depend on setField.
    itemModel.setHorizontalHeaderLabels(source == u"mapped model"_s ? QStringList{u"名称"_s, u"金额"_s}
                                                                    : QStringList{u"XMMC"_s, u"je"_s});
    for (const QVariantList &row : values) {
        QList<QStandardItem *> items;
        for (const QVariant &v : row) {
            auto *item = new QStandardItem;
            // Amounts are stored as text, so the 0.00 mask and the sum both have to read them as
            // numbers.
            item->setData(v, Qt::EditRole);
            items << item;
        }
        itemModel.appendRow(items);
    }

    std::unique_ptr<report::DataSource> data;
    if (source == u"model"_s) {
        data = std::make_unique<report::ModelData>(&itemModel);
    } else if (source == u"mapped model"_s) {
        auto mapped = std::make_unique<report::ModelData>(&itemModel);
        // setField binds a report field to a column index when the headers cannot be used.
        mapped->setField(u"xmmc"_s, 0);
        mapped->setField(u"je"_s, 1);
        data = std::move(mapped);
    } else if (source == u"functions"_s) {
        // FunctionData takes the row count and a callback per cell; the callback lower-cases the
        // field name, and an unknown field such as "missing" gives index -1, for which
        // QList::value returns an empty QVariant.
        data = std::make_unique<report::FunctionData>(int(values.size()), [&values](int row, const QString &f) {
            const QStringList fields{u"xmmc"_s, u"je"_s};
            return values.at(row).value(fields.indexOf(f.toLower()));
        });
    } else {
        // Column "JE" is upper case while the detail asks for "je".
        auto memory = std::make_unique<report::TableData>(QStringList{u"xmmc"_s, u"JE"_s});
        for (const QVariantList &row : values)
            memory->addRow(row);
        data = std::move(memory);
    }

    report::Report r;
    r.detail().height(5).field(0, 0, u"xmmc"_s);
    r.detail().field(40, 0, u"je"_s).format(u"0.00"_s);
    // A field that no source has yields an empty text on every row rather than an error.
    r.detail().field(60, 0, u"missing"_s);
    r.summary().sum(40, 0, u"JE"_s).format(u"0.00"_s);
    const report::ReportModel model = report::ReportModel::build(r, *data);
    QCOMPARE(model.texts(BandKind::Detail),
             (QStringList{u"牛肉面"_s, u"12.50"_s, QString(), u"饺子"_s, u"0.10"_s, QString(), u"汤"_s, u"0.20"_s,
                          QString()}));
    // 12.5 + 0.1 + 0.2 = 12.80 for every source.
    QCOMPARE(model.texts(BandKind::Summary), QStringList{u"12.80"_s});
}

void TestReport::pdfText_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QSizeF>("paperMm");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("A4, bill") << u"a4"_s << QSizeF(210, 297)
                              << QStringList{u"好运酒家"_s, u"预打印结算单"_s, u"餐台号："_s, u"A01"_s, u"宫保鸡丁"_s,
                                             u"小计栏："_s, u"0.30"_s, u"1.02"_s, u"12.50"_s, u"13.82"_s,
                                             u"当前页数：1"_s};
    QTest::newRow("B5, kitchen ticket") << u"b5"_s << QSizeF(182, 257)
                                        << QStringList{u"厨部报表"_s, u"餐台号:"_s, u"A01"_s, u"宫保鸡丁"_s,
                                                       u"米饭"_s, u"打印时间"_s, u"2024-05-01 12:30:00"_s};
    // An invalid QSizeF means the expected size is taken from the model, since a receipt's length
    // depends on its content.
    QTest::newRow("receipt, bill") << u"receipt"_s << QSizeF()
                                   << QStringList{u"好运酒家"_s, u"预打印结算单"_s, u"A01"_s, u"宫保鸡丁"_s,
                                                  u"总计栏："_s, u"13.82"_s, u"谢谢惠顾"_s};
}

void TestReport::pdfText()
{
    QFETCH(QString, paper);
    QFETCH(QSizeF, paperMm);
    QFETCH(QStringList, expected);

    // Both tools are needed: pdftotext for the text and pdfinfo for the page size.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()
        || QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are needed to read the PDF");

    report::Report r;
    if (paper == u"b5"_s) {
        r.setPage(report::PageSetup::b5());
        r.pageHeader().height(20).text(60, 2, u"厨部报表"_s).pointSize(15);
        r.pageHeader().text(5, 10, u"餐台号:"_s);
        r.pageHeader().label(u"cth"_s, 25, 10);
        r.pageHeader().text(5, 15, u"名称"_s);
        r.pageHeader().text(80, 15, u"单位"_s);
        r.pageHeader().text(120, 15, u"数量"_s);
        r.detail().height(6).field(5, 1, u"xmmcbz"_s);
        r.detail().field(120, 1, u"sl"_s);
        r.summary().height(10).text(5, 2, u"打印时间"_s);
        r.summary().label(u"time"_s, 25, 2);
        // The kitchen ticket's labels are filled here; the bill's labels are filled in the other
        // branch.
        r.setText(u"cth"_s, u"A01"_s);
        r.setText(u"time"_s, u"2024-05-01 12:30:00"_s);
    } else {
        r = billReport(paper == u"receipt"_s ? report::PageSetup::receipt(80) : report::PageSetup::a4());
        r.setText(u"qgsmc"_s, u"好运酒家"_s);
        r.setText(u"qrfjh"_s, u"A01"_s);
        r.setText(u"qrbz"_s, u"谢谢惠顾"_s);
    }
    const report::TableData rows = billRows();
    const report::ReportModel model = report::ReportModel::build(r, rows);
    if (!paperMm.isValid())
        paperMm = model.paperSizeMm();

    QTemporaryDir dir;
    const QString file = dir.filePath(u"report.pdf"_s);
    QVERIFY(report::writePdf(model, file));

    // -layout keeps the page layout in the extracted text, and "-" sends it to standard output for
    // runTool to capture.
    const QString text = runTool(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    for (const QString &expectedText : expected)
        QVERIFY2(text.contains(expectedText), qPrintable(expectedText + u" not in:\n"_s + text));
    const QSizeF points = pdfPageSizePoints(file);
    // pdfinfo reports points, mm × 72 / 25.4, so A4's 210 × 297 mm is about 595.3 × 841.9 pt; 1 pt
    // of slack absorbs rounding.
    QVERIFY2(qAbs(points.width() - paperMm.width() * 72 / 25.4) < 1
                 && qAbs(points.height() - paperMm.height() * 72 / 25.4) < 1,
             qPrintable(u"%1 x %2 pt"_s.arg(points.width()).arg(points.height())));
}

void TestReport::printDirectWithoutPrinterWritesPdf()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF");

    report::Report r = pagedReport();
    const report::TableData rows = numberedRows(50);
    QTemporaryDir dir;
    // The file lies in a subfolder "out" that does not exist yet, so a SavedAsPdf outcome means
    // printDirect created it.
    const QString file = dir.filePath(u"out/direct.pdf"_s);

    // A default QPrinterInfo names no printer, and the expected outcome is a PDF at the given
    // path.
    const report::PrintResult result = report::printDirect(r, rows, file, QPrinterInfo());
    QCOMPARE(result.outcome, report::PrintOutcome::SavedAsPdf);
    QCOMPARE(result.pdfFile, file);
    const QString text = runTool(u"pdftotext"_s, {file, u"-"_s});
    // pdftotext ends each page with a form feed, so 50 rows over 24, 24 and 2 give 3.
    QCOMPARE(text.count(u'\f'), 3);
    QVERIFY2(text.contains(u"第3页/共3页"_s), qPrintable(text));

    r.setTitle(u"营业/报表"_s);
    // The "/" in the title is replaced by "_" in the file name, which also gets "-" after the
    // title and ends in ".pdf".
    const QString named = QFileInfo(report::defaultPdfFileName(r.title())).fileName();
    QVERIFY2(named.startsWith(u"营业_报表-"_s) && named.endsWith(u".pdf"_s), qPrintable(named));
}

void TestReport::previewShowsEveryPage()
{
    const report::Report r = pagedReport();
    const report::TableData rows = numberedRows(50);
    // -1 stays when no preview widget is found, which the final check rejects.
    int pagesShown = -1;
    // The callback receives the modal preview dialog, reads its page count and closes it so that
    // preview can return.
    testsupport::ModalAnswer answer([&pagesShown](QWidget *dialog) {
        auto *view = dialog->findChild<QPrintPreviewWidget *>();
        if (view) {
            // updatePreview makes the widget lay out its pages before pageCount is read.
            view->updatePreview();
            pagesShown = view->pageCount();
        }
        dialog->close();
    });

    QVERIFY(report::preview(r, rows));
    QVERIFY(answer.wasAnswered());
    // The 50 rows of pagedReport fill 24, 24 and 2 rows, so three pages.
    QCOMPARE(pagesShown, 3);
}

// QTEST_MAIN creates a full application object, which the preview dialog needs.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
