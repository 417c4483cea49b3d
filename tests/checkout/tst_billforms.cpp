// The two bill forms on the report model: groups by category with their
// subtotals, the grand total and its capitals, the receipt width and the left
// margin from the settings, captions that carry over from one use to the
// next; once each as a PDF read back as text.

#include "checkout/ui/billforms.h"
#include "platform/report/datasource.h"
#include "platform/report/reportmodel.h"
#include "platform/report/reportpainter.h"
#include "tests/support/reportfit.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using report::BandKind;

namespace {

// xsje is price times quantity. zkhje is given as is, so the discounted amount does not follow
// from zkd. xmmcbz repeats the name.
checkout::BillLine line(const QString &dl, const QString &name, double sl, const QString &price, double zkd,
                        const QString &zkhje)
{
    checkout::BillLine l;
    l.dl = dl;
    l.xmmc = name;
    l.xmmcbz = name;
    l.sl = sl;
    l.yfhdj = Money::fromText(price);
    l.xsje = l.yfhdj.times(sl);
    l.zkd = zkd;
    l.zkhje = Money::fromText(zkhje);
    return l;
}

// Three categories in dl order, a return among them.
QList<checkout::BillLine> threeCategories()
{
    // Subtotals are 其它 125, 厨部 48 - 12.5 = 35.5 and 吧台 24, together 184.5. Before discounts they
    // come to 196.5.
    return {
        line(u"其它"_s, u"包厢费用"_s, 2.5, u"50"_s, 10, u"125"_s),
        line(u"厨部"_s, u"红烧鱼"_s, 2, u"30"_s, 8, u"48"_s),
        line(u"厨部"_s, u"汉水汤(退单)"_s, -1, u"12.5"_s, 10, u"-12.5"_s),
        line(u"吧台"_s, u"啤酒"_s, 3, u"8"_s, 10, u"24"_s),
    };
}

QHash<QString, QString> checkoutLabels()
{
    // Texts for report items by name, captions and values alike. qsdje 184.5 equals the rows'
    // total, while qyfje and qzl are only shown as given.
    return {{u"qgsmc"_s, u"好运酒家"_s}, {u"qrfjh"_s, u"A01 大厅"_s}, {u"qzdlsh"_s, u"XH260315009000001"_s},
            {u"qfwy"_s, u"王五"_s},      {u"qrsj"_s, u"2026-03-15 18:00:00"_s}, {u"qrzt"_s, u"现金结帐"_s},
            {u"qrs"_s, u"4"_s},          {u"QRLabel5"_s, u"折扣点"_s}, {u"qjzr"_s, u"kqm"_s},
            {u"qsgdh"_s, u"M-7"_s},      {u"QRLabel23"_s, u"消费总金额"_s}, {u"qsdje"_s, u"184.5"_s},
            {u"QRLabel22"_s, u"优惠金额"_s}, {u"qyfje"_s, u"0.5"_s}, {u"QRLabel24"_s, u"实收金额"_s},
            {u"qzl"_s, u"184"_s},        {u"qrbz"_s, u"地址：河滨路8号"_s}};
}

QString pdfText(const report::ReportModel &model)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"bill.pdf"_s);
    // An empty result when the PDF cannot be written, so each contains check fails and prints what
    // was read.
    if (!report::writePdf(model, file))
        return {};
    QProcess process;
    // -layout keeps the printed line arrangement, and "-" sends the text to standard output, which
    // is read once the process ends. The temporary directory is removed on return.
    process.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Each test prepares a form, builds its ReportModel and reads the placed texts; only asPdf goes
// through a real PDF.
class TestBillForms : public QObject
{
    Q_OBJECT
private slots:
    // The forms are shared instances that keep their state between calls, as captionsCarryOver
    // shows, so each test resets them first.
    void init() { checkout::resetBillForms(); }

    void billForm();
    void leftMargin_data();
    void leftMargin();
    void captionsCarryOver();
    void emptyBill();
    void capitals_data();
    void capitals();
    void cardBillForm();
    void cardBillTextsAreWhole();
    void asPdf();
};

void TestBillForms::billForm()
{
    const report::TableData rows = checkout::billRows(threeCategories());
    report::Report &form = checkout::Formjzdy();
    // An empty string from prepareBill means the settings were accepted; "20" becomes a left
    // margin of 20 mm.
    QCOMPARE(checkout::prepareBill(form, true, checkoutLabels(), rows, u"20"_s), QString());
    const report::ReportModel model = report::ReportModel::build(form, rows);
    QCOMPARE(model.pageCount(), 1);

    // A group per category in the order of the rows, each closed by its subtotal.
    QCOMPARE(model.texts(BandKind::GroupFooter),
             (QStringList{u"其它"_s, u"小计栏："_s, u"125.00"_s, u"厨部"_s, u"小计栏："_s, u"35.50"_s, u"吧台"_s,
                          u"小计栏："_s, u"24.00"_s}));
    // The second detail row, taking five texts per row: name, price, rate, quantity and discounted
    // amount.
    QCOMPARE(model.texts(BandKind::Detail).mid(5, 5),
             (QStringList{u"红烧鱼"_s, u"30.00"_s, u"8"_s, u"2"_s, u"48.00"_s}));
    QCOMPARE(model.textsOf(u"QRExpr6"_s), QStringList{u"184.50"_s});
    QCOMPARE(model.textsOf(u"qdx"_s), QStringList{u"壹佰捌拾肆元伍角整"_s});
    QCOMPARE(model.textsOf(u"QRLabel5"_s), QStringList{u"折扣点"_s});
    QCOMPARE(model.textsOf(u"QRLabel23"_s), QStringList{u"消费总金额"_s});
    QCOMPARE(model.textsOf(u"qrzt"_s), QStringList{u"现金结帐"_s});
    QCOMPARE(model.textsOf(u"qrbz"_s), QStringList{u"地址：河滨路8号"_s});

    // Everything lies within the receipt's 60 mm from the left margin.
    const double left = model.pageLayout().margins(QPageLayout::Millimeter).left();
    QCOMPARE(left, 20.0);
    for (const report::PlacedItem &item : model.page(0).items) {
        // Items of zero width are measured by their left edge. The 0.5 mm and 0.01 mm allow for
        // rounding in placement.
        const double right = item.rect.width() > 0 ? item.rect.right() : item.rect.left();
        QVERIFY2(right <= left + 60.5, qPrintable(item.name + u' ' + item.text));
        QVERIFY(item.rect.left() >= left - 0.01);
    }
}

void TestBillForms::leftMargin_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<double>("margin");
    QTest::addColumn<bool>("accepted");
    // Whole numbers become the margin, blanks around them included. A decimal, a letter O or
    // nothing is refused with an error text, and the margin stays at 1.0.
    QTest::newRow("20") << u"20"_s << 20.0 << true;
    QTest::newRow("0") << u"0"_s << 0.0 << true;
    QTest::newRow("blanks") << u" 8 "_s << 8.0 << true;
    QTest::newRow("decimal") << u"7.5"_s << 1.0 << false;
    QTest::newRow("letter") << u"2O"_s << 1.0 << false;
    QTest::newRow("empty") << QString() << 1.0 << false;
}

void TestBillForms::leftMargin()
{
    QFETCH(QString, setting);
    QFETCH(double, margin);
    QFETCH(bool, accepted);
    const report::TableData rows = checkout::billRows(threeCategories());
    report::Report &form = checkout::Formjzdy();
    QCOMPARE(checkout::prepareBill(form, true, checkoutLabels(), rows, setting).isEmpty(), accepted);
    QCOMPARE(form.page().marginsMm().left(), margin);
    // The card form keeps its own margin whatever the setting.
    QCOMPARE(checkout::prepareBill(checkout::Formfyjzdy(), false, {}, rows, setting), QString());
    QCOMPARE(checkout::Formfyjzdy().page().marginsMm().left(), 3.0);
}

void TestBillForms::captionsCarryOver()
{
    const report::TableData rows = checkout::billRows(threeCategories());
    report::Report &form = checkout::Formjzdy();
    // Before any checkout the design captions show.
    QCOMPARE(form.text(u"QRLabel5"_s), u"折扣价"_s);
    QCOMPARE(form.text(u"QRLabel23"_s), u"折扣后总金额："_s);
    checkout::prepareBill(form, true, checkoutLabels(), rows, u"20"_s);
    // A reprint that sets only its values keeps the checkout's captions.
    checkout::prepareBill(checkout::Formjzdy(), true, {{u"qrzt"_s, u"现金结帐(补打)"_s}}, rows, u"20"_s);
    // A fresh Formjzdy() call returns the same shared form, still carrying the captions the first
    // prepareBill set.
    const report::ReportModel model = report::ReportModel::build(checkout::Formjzdy(), rows);
    QCOMPARE(model.textsOf(u"QRLabel5"_s), QStringList{u"折扣点"_s});
    QCOMPARE(model.textsOf(u"qrzt"_s), QStringList{u"现金结帐(补打)"_s});
    QCOMPARE(model.textsOf(u"qfwy"_s), QStringList{u"王五"_s});
}

void TestBillForms::emptyBill()
{
    // No rows still give one page, an empty detail band and a total of 0.00. Without labels, qgsmc
    // keeps its design text.
    const report::TableData rows = checkout::billRows({});
    report::Report &form = checkout::Formjzdy();
    QCOMPARE(checkout::prepareBill(form, true, {}, rows, u"20"_s), QString());
    const report::ReportModel model = report::ReportModel::build(form, rows);
    QCOMPARE(model.pageCount(), 1);
    QVERIFY(model.texts(BandKind::Detail).isEmpty());
    QCOMPARE(model.textsOf(u"QRExpr6"_s), QStringList{u"0.00"_s});
    QCOMPARE(model.textsOf(u"qgsmc"_s), QStringList{u"公司名称"_s});
}

void TestBillForms::capitals_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("capitals");
    QTest::newRow("105.3") << u"105.3"_s << u"壹佰零伍元叁角整"_s;
    QTest::newRow("rounded to cents") << u"12.345"_s << u"壹拾贰元叁角肆分"_s;
    QTest::newRow("negative") << u"-8"_s << u"负捌元整"_s;
}

void TestBillForms::capitals()
{
    QFETCH(QString, amount);
    QFETCH(QString, capitals);
    // A one-column table holding the amount in Money units under zkhje, the column totalInCapitals
    // reads.
    report::TableData rows({u"zkhje"_s});
    rows.addRow({Money::fromText(amount).units()});
    QCOMPARE(checkout::totalInCapitals(rows), capitals);
}

void TestBillForms::cardBillForm()
{
    const report::TableData rows = checkout::billRows(threeCategories());
    QHash<QString, QString> labels = checkoutLabels();
    labels.insert(u"qfykh"_s, u"K001"_s);
    labels.insert(u"qyye"_s, u"500"_s);
    labels.insert(u"qxye"_s, u"315.5"_s);
    report::Report &form = checkout::Formfyjzdy();
    // The card form takes any margin setting, even "bad", and reports no error.
    QCOMPARE(checkout::prepareBill(form, false, labels, rows, u"bad"_s), QString());
    const report::ReportModel model = report::ReportModel::build(form, rows);
    // The column captions head every category.
    QCOMPARE(model.texts(BandKind::GroupChild).count(u"消费项目名称"_s), 3);
    QCOMPARE(model.textsOf(u"QRExpr6"_s), QStringList{u"184.50"_s});
    // Before discounts: 125 + 60 - 12.5 + 24.
    QCOMPARE(model.textsOf(u"QRExpr2"_s), QStringList{u"196.5"_s});
    QCOMPARE(model.textsOf(u"qfykh"_s), QStringList{u"K001"_s});
    QCOMPARE(model.textsOf(u"qxye"_s), QStringList{u"315.5"_s});
    const double left = model.pageLayout().margins(QPageLayout::Millimeter).left();
    QHash<QString, QRectF> placed;
    for (const report::PlacedItem &item : model.page(0).items) {
        // The card form is wider, so the bound here is 113 mm from the left margin.
        QVERIFY2((item.rect.width() > 0 ? item.rect.right() : item.rect.left()) <= left + 113,
                 qPrintable(item.name));
        placed.insert(item.name, item.rect);
    }
    // The amount in capitals has a line of its own, between the amounts
    // above it and the closing line under it.
    for (const auto &[above, below] : {std::pair{u"QRLabel23"_s, u"QRLabel27"_s}, std::pair{u"qsdje"_s, u"qdx"_s},
                                       std::pair{u"QRLabel27"_s, u"qrbz"_s}, std::pair{u"qdx"_s, u"qrbz"_s}})
        QVERIFY2(placed.value(above).bottom() <= placed.value(below).top(),
                 qPrintable(above + u" runs into "_s + below));
}

// A stored-value card's bill with balances of five figures: each caption,
// number and balance prints whole, clear of the next one.
void TestBillForms::cardBillTextsAreWhole()
{
    const report::TableData rows = checkout::billRows(threeCategories());
    QHash<QString, QString> labels = checkoutLabels();
    labels.insert(u"qfykh"_s, u"8001"_s);
    labels.insert(u"QRLabel25"_s, u"原余额："_s);
    labels.insert(u"qyye"_s, u"27080"_s);
    labels.insert(u"qyy"_s, u"现余额："_s);
    labels.insert(u"qxye"_s, u"26895.5"_s);
    labels.insert(u"qrzt"_s, u"储值卡结帐"_s);
    report::Report &form = checkout::Formfyjzdy();
    QCOMPARE(checkout::prepareBill(form, false, labels, rows, u"20"_s), QString());
    const report::ReportModel model = report::ReportModel::build(form, rows);
    // saveReportShot keeps a picture of the page. reportTextFaults lists the texts that are cut
    // off or run into another, and these are printed when the check fails.
    testsupport::saveReportShot(model, u"card-bill"_s);
    QCOMPARE(model.textsOf(u"qyye"_s), QStringList{u"27080"_s});
    const QStringList faults = testsupport::reportTextFaults(model);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
}

void TestBillForms::asPdf()
{
    // Skipped rather than failed where pdftotext is not installed.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF");
    const report::TableData rows = checkout::billRows(threeCategories());
    report::Report &bill = checkout::Formjzdy();
    checkout::prepareBill(bill, true, checkoutLabels(), rows, u"20"_s);
    const QString text = pdfText(report::ReportModel::build(bill, rows));
    // Headings, a detail line, a subtotal, the total with its capitals and the footer are each
    // looked for in the extracted text.
    for (const QString &expected : {u"好运酒家"_s, u"结算单"_s, u"A01 大厅"_s, u"折扣点"_s, u"红烧鱼"_s, u"48.00"_s,
                                    u"小计栏："_s, u"35.50"_s, u"总计栏："_s, u"184.50"_s, u"壹佰捌拾肆元伍角整"_s,
                                    u"地址：河滨路8号"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" not in:\n"_s + text));

    report::Report &card = checkout::Formfyjzdy();
    QHash<QString, QString> labels = checkoutLabels();
    labels.insert(u"qfykh"_s, u"K001"_s);
    // The card form with a card number added. Its 196.5 is the total before discounts.
    checkout::prepareBill(card, false, labels, rows, u"20"_s);
    const QString cardText = pdfText(report::ReportModel::build(card, rows));
    for (const QString &expected : {u"会员卡号："_s, u"K001"_s, u"消费项目名称"_s, u"消费总金额："_s, u"196.5"_s,
                                    u"壹佰捌拾肆元伍角整"_s})
        QVERIFY2(cardText.contains(expected), qPrintable(expected + u" not in:\n"_s + cardText));
}

QTEST_MAIN(TestBillForms)
#include "tst_billforms.moc"
