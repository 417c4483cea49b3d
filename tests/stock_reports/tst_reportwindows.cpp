// The report windows driven as a person would, over the week of bills made
// through the checkout: the dates and their messages, the lists, totals and
// printouts of every report, the lines and the delete of a bill, the sales
// chart's pages and its picture, and every layout once as a PDF.

#include "core/db/query.h"
#include "core/dbhouse.h"
#include "core/services.h"
#include "core/ui/billlineview.h"
#include "core/ui/windowregistry.h"
#include "stock_reports/billreports.h"
#include "platform/report/reportmodel.h"
#include "platform/report/reportpainter.h"
#include "stock_reports/ui/reportlayouts.h"
#include "stock_reports/ui/reportwindows.h"
#include "stock_reports/ui/stockwindows.h"
#include "stock_reports/ui/xs_cptsfm.h"
#include "tests/stock_reports/billfixture.h"
#include "tests/support/modalhelper.h"
#include "tests/support/reportfit.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QAction>
#include <QComboBox>
#include <QChartView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace reportui;
using testsupport::ModalAnswer;
using testsupport::TestContext;

namespace {
// What a window's print button previewed, laid out.
struct Printed {
    // Installs a previewer that builds a ReportModel from the report and data source at print time
    // and collects it instead of showing a preview. One model is added per print that reaches the
    // previewer, so an empty list means nothing was printed.
    Printed()
    {
        stock::setPreviewer([this](const report::Report &r, const report::DataSource &d, QWidget *) {
            models << report::ReportModel::build(r, d);
        });
    }
    // Removes the previewer, whose lambda captures this, so a later print cannot write into a
    // destroyed object.
    ~Printed() { stock::setPreviewer({}); }
    QList<report::ReportModel> models;
};

QString pdfText(const report::ReportModel &model)
{
    // The PDF lives in a temporary folder that is removed when this function returns, after
    // pdftotext has read it.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"report.pdf"_s);
    // An empty text is returned if writing fails, so the callers' contains checks fail instead of
    // reading a stale file.
    if (!report::writePdf(model, file))
        return {};
    QProcess process;
    // -layout keeps each line's columns apart, and "-" sends the text to standard output.
    process.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

using Factory = std::function<ReportWindow *()>;
} // namespace

// Lets a window factory sit in a QTest data column. Each call makes a new window, which the caller
// owns.
Q_DECLARE_METATYPE(Factory)

class TestReportWindows : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void datesAreChecked_data();
    void datesAreChecked();
    void reportsListTotalAndPrint_data();
    void reportsListTotalAndPrint();
    void settledBillListByCashier();
    void billLinesOpenFromTheListAndTheCardQuery();
    void deleteFromTheList();
    void emptyCategoryIncomeShowsZero();
    void returnsWindowFollowsTheQueryType();
    void returnsOfNoneOfTheKind();
    void returnsPanelClickCloses();
    void printoutShowsTheGridsRows();
    void salesChartPagesAndPicture();
    void printoutOfAListLongerThanTheGridKeeps();
    void salesChartByMonthStartAfterEnd();
    void salesChartAsksBeforeReplacingAFile();
    void everyCommandHasItsWindow();
    void layoutsAsPdf();
    void monthTotalsStandApart();

private:
    void query(ReportWindow &w, const QString &from, const QString &to);
    std::unique_ptr<TestContext> m_ctx;
};

void TestReportWindows::init()
{
    m_ctx = std::make_unique<TestContext>();
    // A fixed clock: the windows' default dates derive from it, giving today 2026-03-12 and a
    // start 30 days back, 2026-02-10.
    m_ctx->clock().set(QDateTime(QDate(2026, 3, 12), QTime(21, 0)));
    billfixture::standardWeek(db());
}

void TestReportWindows::cleanup()
{
    // The registry and the bill line viewer are reset before the context goes, so windows
    // registered by one test function do not reach the next.
    core::WindowRegistry::instance().reset();
    core::setBillLineViewer({});
    m_ctx.reset();
}

void TestReportWindows::query(ReportWindow &w, const QString &from, const QString &to)
{
    // Types both dates and presses the query button, as a person would.
    w.Edit1->setText(from);
    w.Edit2->setText(to);
    w.spSkinButton2->click();
}

void TestReportWindows::datesAreChecked_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty start") << QString() << u"2026-03-12"_s << u"日期不能为空！"_s;
    QTest::newRow("no date") << u"2026-13-01"_s << u"2026-03-12"_s << u"“2026-13-01”不是有效的日期！"_s;
    // Reversed dates pass the date check; the query then finds nothing, so the message is the
    // no-data one.
    QTest::newRow("start after end") << u"2026-03-12"_s << u"2026-03-10"_s << u"没有您需要查询的数据！"_s;
}

void TestReportWindows::datesAreChecked()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    TFormmrcx w;
    w.show();
    // The start date stands 30 days back, the end date today.
    QCOMPARE(w.Edit1->text(), u"2026-02-10"_s);
    QCOMPARE(w.Edit2->text(), u"2026-03-12"_s);
    // A valid query first fills the panels, so the empty case below has values to clear.
    query(w, u"2026-03-10"_s, u"2026-03-12"_s);
    QCOMPARE(w.panelText(1), u"149.00"_s);
    query(w, from, to);
    QCOMPARE(m_ctx->prompt().lastText(), message);
    if (message == u"没有您需要查询的数据！"_s) {
        // An empty result empties the grid and every value panel.
        QCOMPARE(w.model()->rowCount(), 0);
        // The odd panels, 1 to 15, are the value panels; each must be blank after an empty result.
        for (int i = 1; i < 16; i += 2)
            QCOMPARE(w.panelText(i), QString());
    }
}

void TestReportWindows::reportsListTotalAndPrint_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("panels");  // the value panels, in order
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("printed"); // texts the printout carries
    // Each row: how to make the window, the rows for 03-10..03-12, the value panels in order, the
    // printed title, and texts the printout must carry.
    QTest::newRow("settled bills") << Factory([] { return new TFormjzmxcx; }) << 4
                                   << QStringList{u"149.00"_s, u"149.00"_s, u"20.00"_s, u"123.00"_s, u"6.00"_s} << u"结帐汇总表"_s
                                   << QStringList{u"合计栏："_s, u"149.00"_s, u"123.00"_s, u"16"_s};
    QTest::newRow("business list") << Factory([] { return new TFormmrcx; }) << 4
                                   << QStringList{u"149.00"_s, u"20.00"_s, u"123.00"_s, u"6.00"_s, u"16"_s, u"0.00"_s, u"0.00"_s,
                                                  u"0.00"_s}
                                   << u"营业报表"_s << QStringList{u"2026-03-11"_s, u"149.00"_s, u"当前页数：1"_s};
    QTest::newRow("category income") << Factory([] { return new TFormflsrcx; }) << 4 << QStringList{u"149.00"_s}
                                     << u"分类收入报表"_s << QStringList{u"热菜"_s, u"149.00"_s};
    // 131.00 is cash over these three days: 70 + 25 + 36.
    QTest::newRow("methods") << Factory([] { return new TFormjsfstj; }) << 2 << QStringList{u"149.00"_s, u"149.00"_s}
                             << u"结算方式统计报表"_s << QStringList{u"银联卡结帐"_s, u"131.00"_s, u"149.00"_s};
    QTest::newRow("commission") << Factory([] { return new TFormygtc; }) << 5 << QStringList{u"9"_s, u"9.00"_s}
                                << u"员工提成报表"_s
                                << QStringList{u"员工姓名"_s, u"王五"_s, u"小计栏："_s, u"总计栏："_s, u"9.00"_s};
    QTest::newRow("item sales") << Factory([] { return new TFormsffx; }) << 4 << QStringList()
                                << u"收费项目销售分析"_s << QStringList{u"啤酒"_s, u"75.00"_s};
    QTest::newRow("gifts") << Factory([] { return new TFormtdcx; }) << 1 << QStringList{u"2"_s, u"10.00"_s} << u"赠单查询报表"_s
                           << QStringList{u"啤酒(赠送)"_s, u"赠单数量"_s, u"10.00"_s};
}

void TestReportWindows::reportsListTotalAndPrint()
{
    QFETCH(Factory, make);
    QFETCH(int, rows);
    QFETCH(QStringList, panels);
    QFETCH(QString, title);
    QFETCH(QStringList, printed);
    std::unique_ptr<ReportWindow> w(make());
    w->show();
    // The gift window is switched to gifts before the query, so it lists the 啤酒 gift.
    if (auto *tdcx = qobject_cast<TFormtdcx *>(w.get()))
        tdcx->ComboBox1->setCurrentIndex(1);  // 赠单查询
    Printed before;
    w->spSkinButton1->click();
    // A print before any query must not reach the previewer.
    QVERIFY(before.models.isEmpty());  // nothing queried: nothing to print

    query(*w, u"2026-03-10"_s, u"2026-03-12"_s);
    QCOMPARE(w->model()->rowCount(), rows);
    for (int i = 0; i < panels.size(); ++i)
        QCOMPARE(w->panelText(2 * i + 1), panels[i]);
    Printed print;
    w->spSkinButton1->click();
    QCOMPARE(print.models.size(), 1);
    const QStringList texts = print.models.first().allTexts();
    QVERIFY2(texts.contains(title), qPrintable(texts.join(u'|')));
    for (const QString &t : printed)
        QVERIFY2(texts.contains(t) || texts.contains(u"当前页数："_s + t), qPrintable(t + u" in "_s + texts.join(u'|')));
}

void TestReportWindows::settledBillListByCashier()
{
    TFormjzmxcx w;
    w.show();
    // Entry 0 is the all-employees choice, so a named cashier is found above it.
    QCOMPARE(w.ComboBox1->itemText(0), u"所有员工"_s);
    QVERIFY(w.ComboBox1->findText(u"收银乙"_s) > 0);
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(u"收银乙"_s));
    query(w, u"2026-03-01"_s, u"2026-03-31"_s);
    QCOMPARE(w.model()->rowCount(), 1);
    QCOMPARE(w.currentValue(u"fjh"_s).toString(), u"A04"_s);
    QCOMPARE(w.panelText(1), u"36.00"_s);
    // Column 13 is hidden from the grid.
    QVERIFY(w.DBGrid1->isColumnHidden(13));  // 卡余额不足另收金额
}

void TestReportWindows::billLinesOpenFromTheListAndTheCardQuery()
{
    // Registers the windows so that the list's button can open the line view for the current bill.
    registerReportWindows();
    TFormjzmxcx w;
    w.show();
    query(w, u"2026-03-11"_s, u"2026-03-11"_s);
    QStringList lines;
    QString caption;
    // Runs while the modal line view is open: it reads the lines, prints them and closes the view
    // with its button.
    ModalAnswer answer([&](QWidget *dialog) {
        auto *view = qobject_cast<TFormxhmx *>(dialog);
        QVERIFY(view);
        caption = view->windowTitle();
        for (int row = 0; row < view->model()->rowCount(); ++row)
            lines << view->model()->valueAt(row, u"xmmcbz"_s).toString();
        Printed print;
        view->spSkinButton4->click();
        QCOMPARE(print.models.size(), 1);
        QVERIFY(print.models.first().allTexts().contains(u"消费明细报表"_s));
        view->spSkinButton1->click();
    });
    w.spSkinButton3->click();
    QVERIFY(answer.wasAnswered());
    QCOMPARE(caption, u"消费明细查询"_s);
    QCOMPARE(lines, QStringList({u"红烧肉"_s, u"红烧肉(退单)"_s, u"啤酒(赠送)"_s}));

    // Other windows open the lines through core's door; a bill without lines says so.
    QVERIFY(core::showBillLines(u"NO-SUCH-BILL"_s, &w));
    QCOMPARE(m_ctx->prompt().lastText(), u"没有找到您需要的数据！"_s);
}

void TestReportWindows::deleteFromTheList()
{
    TFormjzmxcx w;
    w.show();
    query(w, u"2026-03-12"_s, u"2026-03-12"_s);
    QCOMPARE(w.model()->rowCount(), 1);
    const QString bill = w.currentValue(u"reallsh"_s).toString();
    // The first answer is No, and the bill count stays at five.
    m_ctx->prompt().answerNext(core::No);
    w.N1->trigger();
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftxhhzb"_s), 5);
    m_ctx->prompt().answerNext(core::Yes);
    w.N1->trigger();
    // The delete question is the second-last prompt, because the refresh after the delete adds the
    // no-data message.
    QCOMPARE(m_ctx->prompt().requests().at(m_ctx->prompt().requests().size() - 2).text,
             u"您确定要删除此结帐单号为："_s + bill + u"数据吗？"_s);
    // The only bill of the day is gone: the refreshed list says so and empties the totals.
    QCOMPARE(m_ctx->prompt().lastText(), u"没有您需要查询的数据！"_s);
    QCOMPARE(w.model()->rowCount(), 0);
    QCOMPARE(w.panelText(1), QString());
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftxhhzb"_s), 4);
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftxhmxb where reallsh='%1'"_s.arg(bill)), 0);
}

void TestReportWindows::emptyCategoryIncomeShowsZero()
{
    TFormflsrcx w;
    w.show();
    // May has no bills: the total panel shows 0.00 instead of blank, and printing does nothing.
    query(w, u"2026-05-01"_s, u"2026-05-31"_s);
    QCOMPARE(m_ctx->prompt().lastText(), u"没有找到您需要的数据！"_s);
    QCOMPARE(w.panelText(1), u"0.00"_s);
    Printed print;
    w.spSkinButton1->click();
    QVERIFY(print.models.isEmpty());
}

void TestReportWindows::returnsWindowFollowsTheQueryType()
{
    TFormtdcx w;
    w.show();
    // The first entry's text ends in a blank.
    QCOMPARE(w.ComboBox1->currentText(), u"退单查询 "_s);
    w.ComboBox1->setCurrentIndex(1);
    query(w, u"2026-03-01"_s, u"2026-03-31"_s);
    QCOMPARE(w.model()->headerData(3, Qt::Horizontal).toString(), u"赠单数量"_s);
    // Column 4 holds price times quantity: two at 5 make 10.00.
    QCOMPARE(w.model()->data(w.model()->index(0, 4)).toString(), u"10.00"_s);  // 金额: price times quantity
    w.ComboBox1->setCurrentIndex(0);
    QCOMPARE(w.model()->headerData(3, Qt::Horizontal).toString(), u"退单数量"_s);
    QCOMPARE(w.model()->headerData(7, Qt::Horizontal).toString(), u"退单原因"_s);
    // Switching the type retitles the columns but does not query again, so the single gift row is
    // still shown.
    QCOMPARE(w.model()->rowCount(), 1);  // not queried again
    // Printed now, the rows carry the titles of the type chosen now.
    Printed print;
    w.spSkinButton1->click();
    QVERIFY(print.models.first().allTexts().contains(u"退单查询报表"_s));
}

void TestReportWindows::returnsOfNoneOfTheKind()
{
    TFormtdcx w;
    w.show();
    const qsizetype asked = m_ctx->prompt().requests().size();
    // 2026-03-10 has lines, none returned: no message, no rows, totals 0.
    query(w, u"2026-03-10"_s, u"2026-03-10"_s);
    QCOMPARE(m_ctx->prompt().requests().size(), asked);
    QCOMPARE(w.model()->rowCount(), 0);
    QCOMPARE(w.panelText(1), u"0"_s);
    QCOMPARE(w.panelText(3), u"0.00"_s);
    // A table without lines on the day: nothing in the range at all.
    w.Edit3->setText(u"B09"_s);
    query(w, u"2026-03-10"_s, u"2026-03-10"_s);
    QCOMPARE(m_ctx->prompt().lastText(), u"没有您需要查询的数据！"_s);
    QCOMPARE(w.panelText(1), QString());
    QCOMPARE(w.panelText(3), QString());
}

void TestReportWindows::returnsPanelClickCloses()
{
    // A click on the panel's free area closes the window; one on a control does not.
    TFormtdcx w;
    w.show();
    QTest::mouseClick(w.Edit3, Qt::LeftButton);
    QVERIFY(w.isVisible());
    auto *panel = w.findChild<QWidget *>(u"Panel1"_s);
    // A point 4 pixels in from the panel's bottom-right corner; the next line checks that no child
    // covers it.
    const QPoint free(panel->width() - 4, panel->height() - 4);
    QVERIFY(!panel->childAt(free));
    QTest::mouseClick(panel, Qt::LeftButton, {}, free);
    QVERIFY(!w.isVisible());
}

void TestReportWindows::printoutShowsTheGridsRows()
{
    // A bill deleted between the query and the print: the paper shows what
    // the grid shows, the list and the bill's lines alike.
    registerReportWindows();
    TFormjzmxcx w;
    w.show();
    query(w, u"2026-03-11"_s, u"2026-03-12"_s);
    QCOMPARE(w.model()->rowCount(), 2);
    // On the first row of this range, bill A03, which has three lines.
    const QString bill = w.currentValue(u"reallsh"_s).toString();  // A03, with three lines
    QStringList printedLines;
    ModalAnswer answer([&](QWidget *dialog) {
        auto *view = qobject_cast<TFormxhmx *>(dialog);
        // The bill is deleted while its line view is open; the view's printout must still show the
        // lines it shows.
        QCOMPARE(reports::SettledBills(db(), u"admin"_s).deleteBill(bill), reports::DeleteOutcome::Deleted);
        Printed print;
        view->spSkinButton4->click();
        printedLines = print.models.first().allTexts();
        view->spSkinButton1->click();
    });
    w.spSkinButton3->click();
    QVERIFY(answer.wasAnswered());
    QVERIFY2(printedLines.contains(u"啤酒(赠送)"_s), qPrintable(printedLines.join(u'|')));

    Printed print;
    w.spSkinButton1->click();
    const QStringList texts = print.models.first().allTexts();
    QVERIFY2(texts.contains(u"A03"_s) && texts.contains(u"A04"_s), qPrintable(texts.join(u'|')));
    // Money totals on paper and in the status bar come from the same rows.
    QVERIFY2(texts.contains(u"61.00"_s), qPrintable(texts.join(u'|')));  // 25 + 36, as the status bar says
    QCOMPARE(w.panelText(1), u"61.00"_s);
}

void TestReportWindows::printoutOfAListLongerThanTheGridKeeps()
{
    // The grid keeps four rows at a time: the printout reads every row once
    // from the grid's snapshot, in order, and lays its pages out from them as
    // often as the preview asks, without going back to the grid.
    TFormmrcx w;
    // Batches of 2 and a window of 1 row make the grid hold fewer rows than the list's five.
    w.model()->setBatchSize(2);
    w.model()->setWindowRows(1);
    w.show();
    query(w, u"2026-03-01"_s, u"2026-04-30"_s);
    QList<report::ReportModel> models;
    // Builds the printout twice, clearing the grid in between. Both builds must list the same five
    // dates and the 199.00 total, so the data source does not read back from the grid.
    stock::setPreviewer([&](const report::Report &r, const report::DataSource &d, QWidget *) {
        models << report::ReportModel::build(r, d);
        w.model()->clear();  // the grid lets its rows go
        models << report::ReportModel::build(r, d);
    });
    w.spSkinButton1->click();
    // Removed at once, because the previewer captures the local window and model list.
    stock::setPreviewer({});
    QCOMPARE(models.size(), 2);
    for (const report::ReportModel &model : std::as_const(models)) {
        const QStringList texts = model.allTexts();
        QStringList days;
        for (const QString &t : texts) {
            if (t.startsWith(u"2026-"_s))
                days << t;
        }
        QCOMPARE(days,
                 QStringList({u"2026-03-10"_s, u"2026-03-10"_s, u"2026-03-11"_s, u"2026-03-12"_s, u"2026-04-02"_s}));
        QVERIFY2(texts.contains(u"199.00"_s), qPrintable(texts.join(u'|')));
    }
}

void TestReportWindows::salesChartByMonthStartAfterEnd()
{
    Txs_cptsfm w;
    w.show();
    // Month mode; the range is reversed within March.
    w.rb2->click();
    w.Edit1->setText(u"2026-03-10"_s);
    w.Edit2->setText(u"2026-03-01"_s);
    w.spSkinButton4->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"没有找到您需要的数据！"_s);
    QVERIFY(w.bars(reports::ChartMode::ByMonth).isEmpty());
}

void TestReportWindows::salesChartAsksBeforeReplacingAFile()
{
    Txs_cptsfm w;
    w.show();
    // Only the start is typed; the end keeps its default, today.
    w.Edit1->setText(u"2026-03-01"_s);
    w.spSkinButton4->click();
    // "ts" is saved as ts.bmp: an existing ts.bmp is asked about first.
    const QString file = m_ctx->tempPath(u"ts"_s);
    QFile kept(file + u".bmp"_s);
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("kept");
    kept.close();
    m_ctx->fileDialogs().answerNext(file);
    // Answering No to the overwrite question must leave the file's bytes untouched.
    m_ctx->prompt().answerNext(core::No);
    w.BitBtn3->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"该文件已经存在，要覆盖吗？"_s);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
    kept.close();

    m_ctx->fileDialogs().answerNext(file);
    // With Yes the file is replaced by a readable picture.
    m_ctx->prompt().answerNext(core::Yes);
    w.BitBtn3->click();
    QVERIFY(!QImage(file + u".bmp"_s).isNull());
}

void TestReportWindows::salesChartPagesAndPicture()
{
    Txs_cptsfm w;
    w.show();
    QCOMPARE(w.Edit1->text(), u"2026-03-12"_s);
    // The start defaults to today, and 6 bars are shown per page.
    QCOMPARE(w.spinedit1->value(), 6);
    w.Edit1->setText(u"2026-03-01"_s);
    w.Edit2->setText(u"2026-04-30"_s);
    w.spSkinButton4->click();
    QCOMPARE(w.shownLabels(reports::ChartMode::ByDay),
             QStringList({u"2026-03-10=88"_s, u"2026-03-11=25"_s, u"2026-03-12=36"_s, u"2026-04-02=50"_s}));
    QCOMPARE(w.windowTitle(), u"日销售图示"_s);
    // 4 day bars at 3 a page make 2 pages; on page 1 both the previous and first buttons are off.
    w.spinedit1->setValue(3);
    QCOMPARE(w.Label3->text(), u"1/2页"_s);
    QVERIFY(!w.ButtonPrevious->isEnabled());
    QVERIFY(!w.BFirstPage->isEnabled());
    QVERIFY(w.ButtonNext->isEnabled());
    // Zooming and then changing the page returns the chart to its normal view.
    w.BitBtn1->click();  // zoomed, then the page changes: unzoomed again
    w.ButtonNext->click();
    QCOMPARE(w.Label3->text(), u"2/2页"_s);
    // Page 2 starts at bar index 3 and holds only 04-02.
    QCOMPARE(w.shownLabels(reports::ChartMode::ByDay), QStringList({u"2026-04-02=50"_s}));
    QVERIFY(!w.ButtonNext->isEnabled());
    QVERIFY(!w.BLastPage->isEnabled());
    // All bars on one page: 1/1, with all four day bars.
    w.RadioButton6->click();  // 全部
    QCOMPARE(w.Label3->text(), u"1/1页"_s);
    QCOMPARE(w.shownLabels(reports::ChartMode::ByDay).size(), 4);

    // The month chart, empty until its own query.
    w.rb2->click();
    QCOMPARE(w.windowTitle(), u"销售月图示"_s);
    // The month chart stays empty until it is queried in month mode.
    QVERIFY(w.bars(reports::ChartMode::ByMonth).isEmpty());
    w.spSkinButton4->click();
    QCOMPARE(w.shownLabels(reports::ChartMode::ByMonth), QStringList({u"202603=149"_s, u"202604=50"_s}));
    // The day bars are kept while the month chart is queried.
    QCOMPARE(w.shownLabels(reports::ChartMode::ByDay).size(), 4);

    const QString file = m_ctx->tempPath(u"ts"_s);
    m_ctx->fileDialogs().answerNext(file);
    w.BitBtn3->click();
    QImage saved(file + u".bmp"_s);
    QVERIFY(!saved.isNull());
    // The picture is saved at twice the chart widget's size in both directions.
    QCOMPARE(saved.size(), w.DBChart2->size() * 2);

    w.Edit1->setText(u"2026-06-01"_s);
    w.Edit2->setText(u"2026-06-30"_s);
    w.spSkinButton4->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"没有找到您需要的数据！"_s);
    // A June query finds nothing: the message is shown, and the chart keeps the previous result's
    // two bars.
    QCOMPARE(w.bars(reports::ChartMode::ByMonth).size(), 2);  // the last result stays
}

void TestReportWindows::everyCommandHasItsWindow()
{
    registerReportWindows();
    // Each window class must be provided in the registry after registerReportWindows.
    for (const char *window : {"TFormjzmxcx", "TFormmrcx", "TFormflsrcx", "TFormjsfstj", "TFormygtc", "TFormsffx",
                               "TFormtdcx", "Txs_cptsfm"})
        QVERIFY2(core::WindowRegistry::instance().isProvided(QLatin1String(window)), window);
}

void TestReportWindows::layoutsAsPdf()
{
    // The PDF checks read text through pdftotext; without it the test is skipped and not failed.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF");
    const QList<std::pair<Factory, QString>> windows{
        {[] { return new TFormjzmxcx; }, u"结帐汇总表"_s}, {[] { return new TFormmrcx; }, u"营业报表"_s},
        {[] { return new TFormflsrcx; }, u"分类收入报表"_s}, {[] { return new TFormjsfstj; }, u"结算方式统计报表"_s},
        {[] { return new TFormygtc; }, u"员工提成报表"_s}, {[] { return new TFormsffx; }, u"收费项目销售分析"_s},
        {[] { return new TFormtdcx; }, u"退单查询报表"_s}};
    for (const auto &[make, title] : windows) {
        std::unique_ptr<ReportWindow> w(make());
        w->show();
        // The gift window is set to gifts, so its PDF title is the gift title and not the returns
        // title listed for it.
        if (auto *tdcx = qobject_cast<TFormtdcx *>(w.get()))
            tdcx->ComboBox1->setCurrentIndex(1);
        query(*w, u"2026-03-10"_s, u"2026-03-12"_s);
        Printed print;
        w->spSkinButton1->click();
        QCOMPARE(print.models.size(), 1);
        const QString text = pdfText(print.models.first());
        const QString expected = qobject_cast<TFormtdcx *>(w.get()) ? u"赠单查询报表"_s : title;
        QVERIFY2(text.contains(expected), qPrintable(expected));
        // Every layout carries its page label.
        QVERIFY2(text.contains(u"当前页数："_s), qPrintable(title));
    }
}

// A month of large bills: its sums are wider than any bill's amount. On the
// printed list each sum prints whole and apart from the sums beside it, on
// the model and in the PDF's text.
void TestReportWindows::monthTotalsStandApart()
{
    billfixture::addItem(db(), u"全场包席"_s, u"厨部"_s, u"宴席"_s, u"826432.02"_s);
    // 50 bills named M00..M49, on May days 1 + n % 28, so all of them fall within May 1..28. Their
    // sum is 50 × 826432.02 = 41321601.00.
    constexpr int Bills = 50;
    for (int n = 0; n < Bills; ++n)
        billfixture::settle(db(), u"M%1"_s.arg(n, 2, 10, QLatin1Char('0')), QDate(2026, 5, 1 + n % 28), {{u"全场包席"_s}});
    TFormjzmxcx w;
    w.show();
    query(w, u"2026-05-01"_s, u"2026-05-31"_s);
    QCOMPARE(w.model()->rowCount(), Bills);
    Printed print;
    w.spSkinButton1->click();
    QCOMPARE(print.models.size(), 1);
    const report::ReportModel &model = print.models.first();
    // Each sum appears as exactly one text.
    QCOMPARE(model.textsOf(u"sum_xsje"_s), QStringList{u"41321601.00"_s});
    QCOMPARE(model.textsOf(u"sum_zkhje"_s), QStringList{u"41321601.00"_s});
    testsupport::saveReportShot(model, u"month-totals"_s);
    // Any texts on the report model that fail the layout checks are listed, so that the failure
    // message names them.
    const QStringList faults = testsupport::reportTextFaults(model);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF");
    const QString text = pdfText(model);
    QVERIFY2(text.contains(u"41321601.00"_s), qPrintable(text));
    // No digit or dot may touch either end of the sum in the PDF text, so neighbouring sums do not
    // run together.
    QVERIFY2(!text.contains(QRegularExpression(u"41321601\\.00[0-9]|[0-9.]41321601\\.00"_s)), qPrintable(text));
}

QTEST_MAIN(TestReportWindows)
#include "tst_reportwindows.moc"
