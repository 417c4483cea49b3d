// The stock windows driven as a person would: sheets booked in and out,
// the histories voiding and deleting, stocktaking counted and completed, the
// stock query with its print and export, and the main window's commands.

#include "core/commandtable.h"
#include "stock_reports/ui/cppd.h"
#include "stock_reports/ui/cprkcx.h"
#include "platform/report/datasource.h"
#include "core/dbhouse.h"
#include "core/ui/formmain.h"
#include "stock_reports/ui/kccx.h"
#include "tests/support/modalhelper.h"
#include "stock_reports/ui/pdcx.h"
#include "platform/report/reportmodel.h"
#include "core/db/query.h"
#include "tests/support/screenfit.h"
#include "tests/support/serverdown.h"
#include "core/ui/staleuntilread.h"
#include "tests/stock_reports/stockfixture.h"
#include "stock_reports/ui/stocksheetwindow.h"
#include "stock_reports/stocktaking.h"
#include "stock_reports/ui/stockwindows.h"
#include "core/ui/windowregistry.h"
#include "tests/support/worksheet.h"
#include "tests/support/lostanswer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;
using stocktest::Day;

namespace {

void click(QWidget *window, const char *button)
{
    auto *b = window->findChild<QPushButton *>(QLatin1String(button));
    QVERIFY2(b, button);
    b->click();
}

} // namespace

class TestStockWindows : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_fx = std::make_unique<stocktest::StockFixture>(); }
    void cleanup();

    void sheetsBookInAndOut();
    void sheetRefusalsAndDelete();
    void unknownPostingReadsTheSheetAgain();
    void stalePostingIsNotPostedAgain();
    void historyVoidsDeletesAndPrints();
    void stocktakingCountsAndCompletes();
    void unknownStocktakingReadsTheSheetAgain();
    void staleStocktakingIsNotCompletedAgain();
    void stocktakingCountAsTyped();
    void stocktakingHistoryPrintsAndExports();
    void stockQueryListsPrintsAndExports();
    void quantitiesBeyondRangeAreRefused();
    void stockQueryShowsAValueBeyondRange();
    void mainWindowCommandsAreProvided();
    void windowsFitASmallScreen_data();
    void windowsFitASmallScreen();

private:
    // Picks the item in the sheet window's list by typing its code, and adds it.
    void addThroughWindow(TStockSheetWindow &w, const QString &code, const QString &quantity, const QString &price);
    // Posts a stock-in sheet of the lines "name:quantity" through the logic.
    QString postIn(const QStringList &lines);
    // The report the window previews, laid out.
    report::ReportModel previewed(const std::function<void()> &print);

    std::unique_ptr<stocktest::StockFixture> m_fx;
};

QString TestStockWindows::postIn(const QStringList &lines)
{
    stock::StockSheet sheet(m_fx->db(), stock::SheetKind::In, u"desk9"_s);
    for (const QString &line : lines)
        m_fx->addLine(sheet, line.section(u':', 0, 0), line.section(u':', 1, 1));
    QString bill;
    sheet.post(Day, u"009"_s, QString(), &bill);
    return bill;
}

report::ReportModel TestStockWindows::previewed(const std::function<void()> &print)
{
    report::ReportModel model;
    stock::setPreviewer([&model](const report::Report &r, const report::DataSource &d, QWidget *) {
        model = report::ReportModel::build(r, d);
    });
    print();
    stock::setPreviewer({});
    return model;
}

void TestStockWindows::cleanup()
{
    core::WindowRegistry::instance().reset();
    m_fx.reset();
}

void TestStockWindows::addThroughWindow(TStockSheetWindow &w, const QString &code, const QString &quantity,
                                        const QString &price)
{
    w.Edit1->setText(code);
    QCOMPARE(w.itemModel()->rowCount(), 1);
    w.Edit2->setText(quantity);
    w.Edit6->setText(price);
    QTest::keyClick(w.Edit6, Qt::Key_Return); // Enter in the price adds
}

void TestStockWindows::sheetsBookInAndOut()
{
    m_fx->addStockRowOnly(u"旧货"_s, 3);
    {
        TFormcprk in;
        in.show();
        // Opening drops the stock rows whose item is gone.
        QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cpkcb where xmmc='旧货'"_s), 0);
        QCOMPARE(in.Edit3->text(), u"RK26031500900001"_s);
        QCOMPARE(in.Edit4->text(), u"kqm"_s);
        QCOMPARE(in.Edit5->text(), u"2026-03-15"_s);
        QCOMPARE(in.ComboBox1->itemText(0), u"所有类别"_s);
        QCOMPARE(in.ComboBox1->count(), 3);
        QCOMPARE(in.itemModel()->rowCount(), 3);
        addThroughWindow(in, u"kl"_s, u"3"_s, u"2.5"_s);
        addThroughWindow(in, u"PJ"_s, u"4"_s, u"4"_s);
        addThroughWindow(in, u"花"_s, u"6"_s, u"3"_s);
        addThroughWindow(in, u"KL"_s, u"1.5"_s, u"2.5"_s);
        QCOMPARE(in.sheetModel()->rowCount(), 4);
        QCOMPARE(in.Edit2->shownText(), u"1"_s);
        QCOMPARE(in.Edit1->text(), QString());
        QCOMPARE(m_fx->kcsl(u"可乐"_s), 10.0); // nothing moves before the sheet is saved
        click(&in, "spSkinButton2");
        QVERIFY(m_fx->context().prompt().requests().isEmpty());
        QCOMPARE(in.sheetModel()->rowCount(), 0);
        QCOMPARE(in.Edit3->text(), u"RK26031500900002"_s);
    }
    QCOMPARE(m_fx->kcsl(u"可乐"_s), 14.5);
    QCOMPARE(m_fx->kcsl(u"啤酒"_s), 6.0);
    QCOMPARE(m_fx->kcsl(u"花生"_s), 6.0);
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cprkbbak where Djh='RK26031500900001'"_s), 4);

    TFormcpck out;
    out.show();
    QCOMPARE(out.Edit3->text(), u"CK26031500900001"_s);
    // A category alone lists its rows.
    out.ComboBox1->setCurrentIndex(out.ComboBox1->findText(u"小吃"_s));
    QCOMPARE(out.itemModel()->rowCount(), 1);
    out.ComboBox1->setCurrentIndex(0);
    addThroughWindow(out, u"PJ"_s, u"8"_s, u"5"_s);
    click(&out, "spSkinButton2");
    QCOMPARE(m_fx->kcsl(u"啤酒"_s), -2.0); // more than on hand goes negative, as booked
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cpckbbak where ckje=400000"_s), 1);
}

// The answer to the posting's commit is lost and its lines cannot be looked
// for: the window says the outcome is unknown and shows the sheet and the
// next bill number as they are now.
void TestStockWindows::unknownPostingReadsTheSheetAgain()
{
    TFormcprk in;
    in.show();
    addThroughWindow(in, u"KL"_s, u"3"_s, u"2.5"_s);
    QCOMPARE(in.Edit3->text(), u"RK26031500900001"_s);
    db::Database &db = m_fx->db();
    db.loseConnectionAtNextCommit(true);
    testsupport::lookUpFindsTheServerGone();
    click(&in, "spSkinButton2");
    db.clearInjectedFailures();
    QCOMPARE(m_fx->context().prompt().lastText(), db::Database::outcomeUnknownMessage());
    QCOMPARE(in.sheetModel()->rowCount(), 0);
    QCOMPARE(in.Edit3->text(), u"RK26031500900002"_s);
    QCOMPARE(m_fx->kcsl(u"可乐"_s), 13.0);
}

// The answer to the posting's commit is lost and the server stays down
// through the look-up and the read after it. Once it is back, posting again
// does not post from the sheet and the bill number shown before: the press
// reads them, empty and the next number, and asks the user to check.
void TestStockWindows::stalePostingIsNotPostedAgain()
{
    TFormcprk in;
    in.show();
    addThroughWindow(in, u"KL"_s, u"3"_s, u"2.5"_s);
    auto &prompt = m_fx->context().prompt();
    prompt.clear();
    testsupport::ServerDownAtCommit down(m_fx->db());
    click(&in, "spSkinButton2");
    QCOMPARE(prompt.texts(), QStringList({db::Database::outcomeUnknownMessage(), core::StaleUntilRead::readFirstMessage()}));
    QCOMPARE(in.Edit3->text(), u"RK26031500900001"_s);

    down.back();
    click(&in, "spSkinButton2");
    QCOMPARE(prompt.lastText(), core::StaleUntilRead::readAgainMessage());
    QCOMPARE(in.sheetModel()->rowCount(), 0);
    QCOMPARE(in.Edit3->text(), u"RK26031500900002"_s);
    QCOMPARE(m_fx->kcsl(u"可乐"_s), 13.0);
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cprkbbak"_s), 1);
}

void TestStockWindows::sheetRefusalsAndDelete()
{
    TFormcprk in;
    in.show();
    auto &prompt = m_fx->context().prompt();
    in.Edit1->setText(u"KL"_s);
    in.Edit2->setText(QString());
    click(&in, "spSkinButton1");
    QCOMPARE(prompt.lastText(), u"入库数量不能为空或零！"_s);
    in.Edit2->setText(u"0.0"_s);
    click(&in, "spSkinButton1");
    QCOMPARE(prompt.lastText(), u"入库数量不能为0"_s);
    in.Edit2->setText(u"1.2.3"_s);
    click(&in, "spSkinButton1");
    QCOMPARE(prompt.lastText(), u"数量和单价必须是数字！"_s);
    in.Edit5->setText(u"2026-13-40"_s);
    addThroughWindow(in, u"KL"_s, u"2"_s, u"1"_s);
    QCOMPARE(prompt.lastText(), u"“2026-13-40”不是有效的日期！"_s);
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cprkb"_s), 0);

    in.Edit5->setText(u"2026-03-14"_s);
    addThroughWindow(in, u"KL"_s, u"2"_s, u"1"_s);
    addThroughWindow(in, u"PJ"_s, u"5"_s, u"1"_s);
    QCOMPARE(in.sheetModel()->rowCount(), 2);

    // A typed quantity that is no number is refused in the grid as well.
    const QModelIndex quantity = in.sheetModel()->index(0, 5);
    QVERIFY(!in.sheetModel()->setData(quantity, u"abc"_s));
    QCOMPARE(prompt.lastText(), u"“abc”不是有效的数字！"_s);
    QVERIFY(in.sheetModel()->setData(quantity, u"7"_s));

    // Delete the second line: No keeps it, Yes removes it.
    in.DBGrid1->setCurrentIndex(in.sheetModel()->index(1, 0));
    prompt.answerNext(core::No);
    click(&in, "spSkinButton4");
    QCOMPARE(prompt.lastText(), u"您确定要删除项目名称：啤酒此条记录吗？"_s);
    QCOMPARE(in.sheetModel()->rowCount(), 2);
    in.DBGrid1->setCurrentIndex(in.sheetModel()->index(1, 0));
    prompt.answerNext(core::Yes);
    click(&in, "spSkinButton4");
    QCOMPARE(in.sheetModel()->rowCount(), 1);
    QCOMPARE(m_fx->kcsl(u"啤酒"_s), 2.0);

    // The edited quantity is posted (saved first), the stored amount kept.
    click(&in, "spSkinButton2");
    QCOMPARE(m_fx->kcsl(u"可乐"_s), 17.0);
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cprkbbak where Rkje=20000 and Rksl=7 "
                         "and Rkrq='2026-03-14 00:00:00'"_s),
             1);
}

void TestStockWindows::historyVoidsDeletesAndPrints()
{
    const QString first = postIn({u"可乐:3"_s, u"可乐:2"_s});
    postIn({u"啤酒:4"_s});
    QCOMPARE(m_fx->kcsl(u"可乐"_s), 15.0);
    auto &prompt = m_fx->context().prompt();

    TFormcprkcx w;
    w.show();
    QCOMPARE(w.Edit2->text(), u"2026-03-15"_s);
    QCOMPARE(w.Edit3->text(), u"2026-03-15"_s);
    QVERIFY(w.rb1->isChecked());
    click(&w, "spSkinButton5"); // nothing listed yet: nothing happens
    click(&w, "spSkinButton1");
    QVERIFY(prompt.requests().isEmpty());
    click(&w, "spSkinButton3");
    QCOMPARE(w.model()->rowCount(), 3);

    // The print groups by bill with its sums.
    const report::ReportModel printed = previewed([&] { click(&w, "spSkinButton1"); });
    QCOMPARE(printed.textsOf(u"billQuantity"_s), (QStringList{u"5"_s, u"4"_s}));
    QCOMPARE(printed.textsOf(u"totalAmount"_s), QStringList{u"18.00"_s});

    // Void the first bill: No keeps it, Yes voids both lines and takes back 5.
    w.DBGrid1->selectRow(0);
    prompt.answerNext(core::No);
    click(&w, "spSkinButton4");
    QCOMPARE(prompt.lastText(), u"您确定要整张作废入库单号为:"_s + first + u" 单据吗？"_s);
    QCOMPARE(m_fx->kcsl(u"可乐"_s), 15.0);
    prompt.answerNext(core::Yes);
    click(&w, "spSkinButton4");
    QCOMPARE(m_fx->kcsl(u"可乐"_s), 10.0);
    QCOMPARE(w.model()->rowCount(), 1); // the refreshed list shows the valid lines only
    w.rb2->setChecked(true);
    click(&w, "spSkinButton3");
    QCOMPARE(w.model()->rowCount(), 2);
    w.DBGrid1->selectRow(0);
    click(&w, "spSkinButton4");
    QCOMPARE(prompt.lastText(), u"此单据号已是作废状态！"_s);
    click(&w, "spSkinButton5");
    QCOMPARE(prompt.lastText(), u"此单据号已是作废状态！"_s);
    QCOMPARE(m_fx->kcsl(u"可乐"_s), 10.0);

    // Delete the valid line of 啤酒.
    w.rb1->setChecked(true);
    click(&w, "spSkinButton3");
    prompt.answerNext(core::Yes);
    click(&w, "spSkinButton5");
    QCOMPARE(prompt.lastText(), u"您确定要删除项目名称:啤酒 的一条选中记录吗？"_s);
    QCOMPARE(m_fx->kcsl(u"啤酒"_s), 2.0);
    QCOMPARE(w.model()->rowCount(), 0);
    click(&w, "spSkinButton3");
    QCOMPARE(prompt.lastText(), u"没有您需要查询的数据！"_s);
    w.Edit3->setText(u"15/03"_s);
    click(&w, "spSkinButton3");
    QCOMPARE(prompt.lastText(), u"“15/03”不是有效的日期！"_s);
}

void TestStockWindows::stocktakingCountsAndCompletes()
{
    auto &prompt = m_fx->context().prompt();
    TFormcppd w;
    w.show();
    QCOMPARE(w.ComboBox1->count(), 3);
    QCOMPARE(w.model()->rowCount(), 0);
    click(&w, "spSkinButton2"); // nothing to complete
    QVERIFY(prompt.requests().isEmpty());

    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(u"酒水"_s));
    click(&w, "spSkinButton1");
    QVERIFY(prompt.requests().isEmpty());
    QCOMPARE(w.model()->rowCount(), 2);
    QCOMPARE(w.DBGrid1->currentIndex().column(), TFormcppd::CountColumn);

    // Letters never reach the count; digits do, and Enter moves to the next row.
    w.DBGrid1->setFocus();
    QTest::keyClicks(w.DBGrid1, u"x"_s);
    auto *editor = w.DBGrid1->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"10"_s);
    // A letter dropped over the selected count is no count of 7: the editor
    // stays, and the count typed over it again is taken.
    editor->selectAll();
    QTest::keyClicks(editor, u"a7"_s);
    QCOMPARE(editor->text(), u"7"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(prompt.texts().size(), 1);
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cppdb where Pdsl=7"_s), 0);
    QCOMPARE(w.DBGrid1->currentIndex().row(), 0);
    editor = w.DBGrid1->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->selectedText(), u"7"_s);
    QTest::keyClicks(editor, u"7"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cppdb where Xmmc='可乐' and Pdsl=7"_s), 1);
    QCOMPARE(w.DBGrid1->currentIndex().row(), 1);
    QCOMPARE(w.DBGrid1->currentIndex().column(), TFormcppd::CountColumn);

    // Building again asks about the stored sheet; No keeps it as it is.
    prompt.answerNext(core::No);
    click(&w, "spSkinButton1");
    QCOMPARE(prompt.lastText(), u"上次盘点还没有保存，你确定要清除上次的盘点数据吗？"_s);
    QCOMPARE(w.model()->rowCount(), 2);
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cppdb where Pdsl=7"_s), 1);

    click(&w, "spSkinButton2");
    QCOMPARE(m_fx->kcsl(u"可乐"_s), 7.0);
    QCOMPARE(m_fx->kcsl(u"啤酒"_s), 2.0);
    QCOMPARE(w.model()->rowCount(), 0);
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cppdbbak"_s), 2);
}

// The answer to the completion's commit is lost and its lines cannot be
// looked for: the window says the outcome is unknown and shows the sheet as
// it is now, emptied by the completion the server carried out.
void TestStockWindows::unknownStocktakingReadsTheSheetAgain()
{
    TFormcppd w;
    w.show();
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(u"酒水"_s));
    click(&w, "spSkinButton1");
    QCOMPARE(w.model()->rowCount(), 2);
    db::Database &db = m_fx->db();
    db.loseConnectionAtNextCommit(true);
    testsupport::lookUpFindsTheServerGone();
    click(&w, "spSkinButton2");
    db.clearInjectedFailures();
    QCOMPARE(m_fx->context().prompt().lastText(), db::Database::outcomeUnknownMessage());
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cppdb"_s), 0);
    QCOMPARE(w.model()->rowCount(), 0);
}

// The answer to the completion's commit is lost and the server stays down
// through the look-up and the read after it. Once it is back, completing
// again reads the stored sheet, emptied by the completion, and asks the user
// to check it.
void TestStockWindows::staleStocktakingIsNotCompletedAgain()
{
    TFormcppd w;
    w.show();
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(u"酒水"_s));
    click(&w, "spSkinButton1");
    QCOMPARE(w.model()->rowCount(), 2);
    auto &prompt = m_fx->context().prompt();
    prompt.clear();
    testsupport::ServerDownAtCommit down(m_fx->db());
    click(&w, "spSkinButton2");
    QCOMPARE(prompt.texts(), QStringList({db::Database::outcomeUnknownMessage(), core::StaleUntilRead::readFirstMessage()}));

    down.back();
    click(&w, "spSkinButton2");
    QCOMPARE(prompt.lastText(), core::StaleUntilRead::readAgainMessage());
    QCOMPARE(w.model()->rowCount(), 0);
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cppdbbak"_s), 2);
}

// "3o0" typed into the count is no count of 30: the editor stays with its
// text selected, and what is typed over it counts.
void TestStockWindows::stocktakingCountAsTyped()
{
    auto &prompt = m_fx->context().prompt();
    TFormcppd w;
    w.show();
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(u"酒水"_s));
    click(&w, "spSkinButton1");
    QCOMPARE(w.DBGrid1->currentIndex().column(), TFormcppd::CountColumn);
    w.DBGrid1->setFocus();
    QTest::keyClicks(w.DBGrid1, u"3"_s);
    auto *editor = w.DBGrid1->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, u"o0"_s);
    QCOMPARE(editor->text(), u"30"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cppdb where Pdsl=30"_s), 0);
    QCOMPARE(prompt.texts(), QStringList{u"“3o0”不是有效的数字！"_s});
    editor = w.DBGrid1->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->selectedText(), u"30"_s);
    QTest::keyClicks(editor, u"31"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cppdb where Xmmc='可乐' and Pdsl=31"_s), 1);
}

void TestStockWindows::stocktakingHistoryPrintsAndExports()
{
    stock::Stocktaking taking(m_fx->db());
    taking.build(u"所有类别"_s, u"kqm"_s, Day);
    db::Query q(m_fx->db());
    q.setSql(u"update cppdb set Pdsl=7 where Xmmc='可乐'"_s);
    q.exec();
    QCOMPARE(taking.complete(), stock::TakingOutcome::Ok);
    auto &prompt = m_fx->context().prompt();

    TFormpdcx w;
    w.show();
    click(&w, "spSkinButton3"); // closed list: nothing
    click(&w, "spSkinButton4");
    QVERIFY(prompt.requests().isEmpty());
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(u"小吃"_s));
    w.Edit1->setText(u"kl"_s);
    click(&w, "spSkinButton1");
    QCOMPARE(prompt.lastText(), u"没有找到您需要的数据！"_s);
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(u"酒水"_s));
    click(&w, "spSkinButton1");
    QCOMPARE(w.model()->rowCount(), 1);
    QCOMPARE(w.model()->index(0, 6).data().toString(), u"-3"_s);

    const report::ReportModel printed = previewed([&] { click(&w, "spSkinButton3"); });
    QVERIFY(printed.texts(report::BandKind::Detail).contains(u"-3"_s));

    // The export writes every posted count, whatever the list shows.
    const QString file = m_fx->context().tempPath(u"taking"_s);
    m_fx->context().fileDialogs().answerNext(file);
    click(&w, "spSkinButton4");
    QCOMPARE(prompt.lastText(), u"数据已经导出"_s);
    const testsupport::WorksheetCells cells = testsupport::readWorksheet(file + u".xls"_s);
    QCOMPARE(cells.value({0, 5}), u"盈亏数量"_s);
    QCOMPARE(cells.value({3, 0}), u"酒水"_s);
    QCOMPARE(cells.value({1, 1}), u"花生"_s);
    QVERIFY(!cells.contains({4, 0}));
}

void TestStockWindows::stockQueryListsPrintsAndExports()
{
    auto &prompt = m_fx->context().prompt();
    db::Query q(m_fx->db());
    q.setSql(u"update cpkcb set kcsl=4 where xmmc='可乐'"_s);
    q.exec();
    TFormkccx w;
    w.show();
    click(&w, "spSkinButton1"); // nothing listed: no print
    QVERIFY(prompt.requests().isEmpty());
    w.Edit1->setText(u"k"_s);
    click(&w, "spSkinButton5");
    QCOMPARE(w.model()->rowCount(), 1);
    QCOMPARE(w.model()->index(0, 5).data().toString(), u"10.00"_s); // 2.5 x 4
    const report::ReportModel printed = previewed([&] { click(&w, "spSkinButton1"); });
    QCOMPARE(printed.texts(report::BandKind::Detail).last(), u"10.00"_s);

    // The export wants the whole code.
    click(&w, "spSkinButton2");
    QCOMPARE(prompt.lastText(), u"没有查询到您需要的数据！"_s);
    w.Edit1->setText(u"KL"_s);
    const QString file = m_fx->context().tempPath(u"stock"_s);
    m_fx->context().fileDialogs().answerNext(file);
    click(&w, "spSkinButton2");
    QCOMPARE(prompt.lastText(), u"数据已经导出"_s);
    const testsupport::WorksheetCells cells = testsupport::readWorksheet(file + u".xls"_s);
    QCOMPARE(cells.value({1, 1}), u"可乐"_s);
    QCOMPARE(cells.value({1, 5}), u"10"_s);

    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(u"小吃"_s));
    click(&w, "spSkinButton5");
    QCOMPARE(prompt.lastText(), u"没有查询到您需要的数据！"_s);
    QCOMPARE(w.model()->rowCount(), 0);
}

// A quantity whose stock value would leave the range of amounts (a barcode
// scanned into the quantity) is refused wherever it is typed: the sheet's
// quantity field and its grid, and the stocktaking count.
void TestStockWindows::quantitiesBeyondRangeAreRefused()
{
    auto &prompt = m_fx->context().prompt();
    const QString refusal = u"库存数量或库存金额太大，超出了允许的范围！"_s;
    {
        TFormcprk in;
        in.show();
        addThroughWindow(in, u"KL"_s, u"400000000000000"_s, u"0"_s);
        QCOMPARE(prompt.lastText(), refusal);
        QCOMPARE(in.sheetModel()->rowCount(), 0);
        addThroughWindow(in, u"KL"_s, u"2"_s, u"0"_s);
        QCOMPARE(in.sheetModel()->rowCount(), 1);
        const QModelIndex quantity = in.sheetModel()->index(0, 5);
        QVERIFY(!in.sheetModel()->setData(quantity, u"400000000000000"_s));
        QCOMPARE(prompt.lastText(), refusal);
        QVERIFY(in.sheetModel()->setData(quantity, u"7"_s));
        click(&in, "spSkinButton2");
        QCOMPARE(m_fx->kcsl(u"可乐"_s), 17.0);
    }
    TFormcppd w;
    w.show();
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(u"酒水"_s));
    click(&w, "spSkinButton1");
    const QModelIndex cola = w.model()->index(0, TFormcppd::CountColumn);
    QCOMPARE(w.model()->index(0, 2).data().toString(), u"可乐"_s);
    prompt.clear();
    QVERIFY(!w.model()->setData(cola, u"400000000000000"_s));
    QCOMPARE(prompt.lastText(), refusal);
    QVERIFY(w.model()->setData(cola, u"300000000000000"_s));
    click(&w, "spSkinButton2");
    QCOMPARE(m_fx->kcsl(u"可乐"_s), 3e14);
}

// The stock query's value of a stock beyond the range of amounts shows as
// such: no message box from each repaint.
void TestStockWindows::stockQueryShowsAValueBeyondRange()
{
    auto &prompt = m_fx->context().prompt();
    db::Query q(m_fx->db());
    q.setSql(u"update cpkcb set kcsl = 6901234567890, dj = :dj where xmmc = '可乐'"_s);
    q.setMoney(u"dj"_s, Money::fromWhole(1500));
    q.exec();
    TFormkccx w;
    w.show();
    w.Edit1->setText(u"KL"_s);
    click(&w, "spSkinButton5");
    QCOMPARE(w.model()->rowCount(), 1);
    QCOMPARE(w.model()->index(0, 5).data().toString(), u"(超出范围)"_s);
    QVERIFY(!w.grab().isNull());
    QVERIFY(prompt.requests().isEmpty());
}

void TestStockWindows::mainWindowCommandsAreProvided()
{
    stock::registerStockWindows();
    const QStringList commands{u"s_cprk"_s, u"s_cpck"_s, u"s_cppd"_s, u"s_kccx"_s,
                               u"s_cprkcx"_s, u"s_cpckcx"_s, u"s_pdcx"_s};
    vars().GrantedCommands = commands;
    TFormmain main;
    main.show();
    const core::WindowRegistry &registry = core::WindowRegistry::instance();
    for (const QString &command : commands) {
        const core::CommandItem *item = core::findCommand(command);
        QVERIFY(item);
        main.runCommand(command);
        QVERIFY2(registry.isOpen(item->windowClass), qPrintable(command));
        QWidget *window = registry.openWindow(item->windowClass);
        QCOMPARE(window->windowTitle(), item->caption);
        QVERIFY2(qobject_cast<QMdiSubWindow *>(window->parentWidget())->isMaximized(), qPrintable(command));
    }
    QVERIFY(m_fx->context().prompt().requests().isEmpty());
}

void TestStockWindows::windowsFitASmallScreen_data()
{
    QTest::addColumn<QString>("windowClass");
    for (const char *cls : {"TFormcprk", "TFormcpck", "TFormcppd", "TFormkccx", "TFormcprkcx", "TFormcpckcx", "TFormpdcx"})
        QTest::newRow(cls) << QString::fromLatin1(cls);
}

// Each window of the main window's commands fits a 1366 x 768 screen.
void TestStockWindows::windowsFitASmallScreen()
{
    QFETCH(QString, windowClass);
    stock::registerStockWindows();
    testsupport::checkFitsSmallScreen(windowClass);
}

QTEST_MAIN(TestStockWindows)
#include "tst_stockwindows.moc"
