// The windows of credit bills driven as a person would, on bills made by the
// checkout: the arrears list with its dialog and preview, a unit's signed
// bills with theirs, the sign-bill query with its report (the model's sums
// and once the PDF), and the main window's commands that open them.

#include "checkout/signbillquery.h"
#include "checkout/ui/billforms.h"
#include "checkout/ui/checkoutwindows.h"
#include "checkout/ui/qdbb.h"
#include "checkout/ui/qdbj.h"
#include "checkout/ui/qdcx.h"
#include "checkout/ui/qkbj.h"
#include "checkout/ui/qrjzbj.h"
#include "checkout/ui/qrqkbj.h"
#include "core/db/query.h"
#include "core/dbhouse.h"
#include "core/ui/windowregistry.h"
#include "platform/report/datasource.h"
#include "platform/report/reportmodel.h"
#include "platform/report/reportpainter.h"
#include "tests/checkout/checkoutrows.h"
#include "tests/support/modalhelper.h"
#include "tests/support/reportfit.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using report::BandKind;
using testsupport::ModalAnswer;
using testsupport::TestContext;

namespace {
const QDateTime Now(QDate(2026, 3, 20), QTime(11, 30, 0));

// Sets the index and then emits activated by hand, because setCurrentIndex alone does not emit
// activated (Qt emits it only on user interaction), and the windows' slots on activated load
// grids, show panels and relabel fields.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}
} // namespace

// Each slot is one test. It runs between init, which builds a fresh context and credit fixture,
// and cleanup, which tears them down, so no bill posted in one test is seen by another.
class TestCreditWindows : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    // The preview hook installed by recordPreviews captures this, so it is cleared before the
    // context is reset and cannot reach into a later test.
    void cleanup()
    {
        checkout::billPreview() = nullptr;
        m_ctx.reset();
    }

    void commandsOpenTheWindows();
    void arrearsListSettles();
    void arrearsDialogRefusals();
    void arrearsCardFields();
    void arrearsAmountNamesTheField_data();
    void arrearsAmountNamesTheField();
    void arrearsPreview();
    void signedBillsSettle();
    void signedBillRefusedMethod();
    void query();
    void reportAsPdf();
    void reportTextsAreWhole();

private:
    // Records what the print preview was given.
    void recordPreviews();

    // Holds the clock and prompt that the tests read through m_ctx. It is rebuilt in init and
    // reset in cleanup.
    std::unique_ptr<TestContext> m_ctx;
    // Gets one entry per preview call, in call order. Each entry maps a report item name to its
    // texts, joined with '|'.
    QList<QHash<QString, QString>> m_previewed;
    // Parallel to m_previewed: the report title of each preview, in the same order.
    QStringList m_previewTitles;
};

void TestCreditWindows::init()
{
    m_ctx = std::make_unique<TestContext>();
    // With the clock fixed at Now, the query window's default dates are predictable. The end date
    // is 2026-03-20, and the start, 30 days earlier, is 2026-02-18, as query() checks.
    m_ctx->clock().set(Now);
    checkout::resetBillForms();
    checkoutrows::addCreditFixture(db());
    m_previewed.clear();
    m_previewTitles.clear();
}

void TestCreditWindows::recordPreviews()
{
    // Replaces the real preview. It builds the same ReportModel the preview would show and keeps
    // only the texts of the listed items. An item with no text becomes an empty string, which
    // arrearsPreview relies on for qyfje.
    checkout::billPreview() = [this](const report::Report &r, const report::DataSource &d, QWidget *) {
        const report::ReportModel model = report::ReportModel::build(r, d);
        QHash<QString, QString> texts;
        for (const QString &name : {u"qrzt"_s, u"qzdlsh"_s, u"qsdje"_s, u"qyfje"_s, u"qzl"_s, u"QRLabel22"_s,
                                    u"sum_xsje"_s, u"sum_zkhje"_s, u"sum_rs"_s, u"sum_fpje"_s, u"QRSysData1"_s})
            texts.insert(name, model.textsOf(name).join(u'|'));
        m_previewed << texts;
        m_previewTitles << r.title();
    };
}

void TestCreditWindows::commandsOpenTheWindows()
{
    // Registration must happen first, since findCommand and isProvided only see what has been
    // registered.
    checkout::registerCheckoutWindows();
    const core::WindowRegistry &registry = core::WindowRegistry::instance();
    for (const char *command : {"s_qkbj", "s_qdbj", "s_gdcx"}) {
        const core::CommandItem *item = core::findCommand(QString::fromLatin1(command));
        QVERIFY(item);
        QVERIFY2(registry.isProvided(item->windowClass), command);
        // Each of the three commands must resolve to a window class the registry provides and must
        // close with KeepTableMap.
        QCOMPARE(item->close, core::CloseRule::KeepTableMap);
    }
}

// 补款 in cash with the change, the bill previewed, then the list read
// again without the paid bill.
void TestCreditWindows::arrearsListSettles()
{
    QCOMPARE(checkoutrows::postCreditBill(db(), u"A01"_s, 1), u"XHA01"_s);
    QCOMPARE(checkoutrows::postCreditBill(db(), u"B02"_s, 1), u"XHB02"_s);
    recordPreviews();
    TFormqkbj window;
    window.show();
    // Both unpaid bills are listed, none is selected, so the grid is empty, and the first 补款 click
    // only prompts.
    QCOMPARE(window.ComboBox1->count(), 2);
    QCOMPARE(window.ComboBox1->currentIndex(), -1);
    QCOMPARE(window.DBGrid1->model()->rowCount(), 0);
    window.spSkinButton4->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"请先选择欠款流水号！"_s);

    choose(window.ComboBox1, 0);
    QCOMPARE(window.DBGrid1->model()->rowCount(), 1);
    QCOMPARE(window.DBGrid1->model()->headerData(2, Qt::Horizontal).toString(), u"欠款时间"_s);

    // The lambda runs when the click below opens the modal dialog. A failed QVERIFY or QCOMPARE
    // inside it returns only from the lambda, so wasAnswered and the later checks are what make
    // the test fail.
    ModalAnswer answer([](QWidget *w) {
        auto *dialog = qobject_cast<TFormqrqkbj *>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"欠款补交"_s);
        QCOMPARE(dialog->Edit5->text(), u"90"_s);
        QCOMPARE(dialog->Edit6->text(), u"A01"_s);
        QCOMPARE(dialog->Edit4->text(), u"A01 大厅"_s);
        QCOMPARE(dialog->Edit7->shownText(), u"0"_s);
        choose(dialog->ComboBox1, 0);
        QVERIFY(dialog->Edit1->isVisible());
        dialog->Edit7->setText(u"5"_s);
        testsupport::type(dialog->Edit1, u"100"_s);
        // Change is computed as received minus due less discount: 100 − (90 − 5) = 15.
        QCOMPARE(dialog->Edit2->text(), u"15"_s);
        dialog->spSkinButton5->click();
    });
    window.spSkinButton4->click();
    QVERIFY(answer.wasAnswered());
    QCOMPARE(m_previewed.size(), 1);
    QCOMPARE(m_previewed.first().value(u"qrzt"_s), u"现金结帐"_s);
    QCOMPARE(m_previewed.first().value(u"qyfje"_s), u"5"_s);
    // The previewed bill shows discount 5 and the amount payable 90 − 5 = 85.
    QCOMPARE(m_previewed.first().value(u"qzl"_s), u"85"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb where reallsh='XHA01' and sfybz='是'"_s), 1);
    // The discount is stored at ten thousand times the typed amount: 5 becomes 50000.
    QCOMPARE(count(u"select Sgsryhje as expr1001 from ftxhhzb where reallsh='XHA01'"_s), 50000);
    // The list is reread after settling. Only XHB02 remains, nothing is selected, and the grid is
    // empty again.
    QCOMPARE(window.ComboBox1->count(), 1);
    QCOMPARE(window.ComboBox1->itemText(0), u"XHB02"_s);
    QCOMPARE(window.DBGrid1->model()->rowCount(), 0);
}

// A refused method keeps the dialog open and writes nothing; "返回" closes it.
void TestCreditWindows::arrearsDialogRefusals()
{
    checkoutrows::postCreditBill(db(), u"A01"_s, 1);
    // Built directly with the bill number. Edit5 is filled by hand with the 90 that the list
    // window put there in arrearsListSettles.
    TFormqrqkbj dialog(u"XHA01"_s);
    dialog.Edit5->setText(u"90"_s);
    dialog.show();
    // Methods 1 and 11 are refused outright. Index 8 is answered with the request to choose a
    // method. In each case the dialog stays open.
    for (const auto &[index, message] :
         {std::pair{1, u"不能选择这种结帐方式"_s}, {11, u"不能选择这种结帐方式"_s}, {8, u"请您先选择结帐方式"_s}}) {
        choose(dialog.ComboBox1, index);
        dialog.spSkinButton5->click();
        QCOMPARE(m_ctx->prompt().lastText(), message);
        QVERIFY(dialog.isVisible());
    }
    // A card: the panel, the holder and the bill at the card's rate, nothing written.
    choose(dialog.ComboBox1, 7);
    QVERIFY(dialog.fy->isVisible());
    dialog.Edit8->setText(u"8001"_s);
    dialog.Edit8Exit();
    QCOMPARE(dialog.Edit10->text(), u"赵六"_s);
    QCOMPARE(dialog.Edit11->shownText(), u"100"_s);
    // Edit11 and Edit12 come from the card lookup done when Edit8 is left.
    QCOMPARE(dialog.Edit12->text(), u"78"_s);
    dialog.Edit9->setText(u"000"_s);
    dialog.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"卡号或密码不对！"_s);
    // The wrong password leaves the one bill unpaid and adds no zkd=8 detail rows.
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb where sfybz='否'"_s), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb where zkd=8"_s), 0);
    dialog.spSkinButton1->click();
    QVERIFY(!dialog.isVisible());
}

// The card fields: Enter in a filled card number moves to the password and
// leaving it looks the card up; a discount card's amount received shows the
// change, a stored-value card's balance none.
void TestCreditWindows::arrearsCardFields()
{
    checkoutrows::postCreditBill(db(), u"A01"_s, 1);
    TFormqrqkbj dialog(u"XHA01"_s);
    dialog.Edit5->setText(u"90"_s);
    dialog.show();
    // Focus checks only hold in the active window, so the test waits until the dialog is active
    // before pressing keys.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    choose(dialog.ComboBox1, 7);
    dialog.Edit8->setFocus();
    QTest::keyClick(dialog.Edit8, Qt::Key_Return);
    // Return in an empty card number does nothing: focus stays put and no lookup runs.
    QVERIFY(dialog.Edit8->hasFocus());
    dialog.Edit8->setText(u"8001"_s);
    QTest::keyClick(dialog.Edit8, Qt::Key_Return);
    // With a number filled in, Return moves focus to the password. Leaving the number runs the
    // lookup, which fills the holder's name.
    QVERIFY(dialog.Edit9->hasFocus());
    QCOMPARE(dialog.Edit10->text(), u"赵六"_s);

    choose(dialog.ComboBox1, 12);
    dialog.Edit12->setText(u"45.5"_s);
    dialog.Edit11->setText(u"120"_s);
    // For method 12 the change is received minus bill: 120 − 45.5 = 74.5.
    QCOMPARE(dialog.edit14->text(), u"74.5"_s);
    choose(dialog.ComboBox1, 7);
    // Back on method 7 the change is cleared by hand. A new amount received must leave it empty,
    // since this method shows no change.
    dialog.edit14->clear();
    dialog.Edit11->setText(u"200"_s);
    QCOMPARE(dialog.edit14->text(), QString());
}

void TestCreditWindows::arrearsAmountNamesTheField_data()
{
    // Each row gives a method index, the object name of the amount field, a malformed text typed
    // into it, and the message expected for that field.
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("discount") << 0 << u"Edit7"_s << u"1o"_s << u"优惠金额格式输入不对！"_s;
    QTest::newRow("vouchers") << 10 << u"Edit7"_s << u"2.5.0"_s << u"赠卷金额格式输入不对！"_s;
    QTest::newRow("received") << 0 << u"Edit1"_s << u"1o0"_s << u"收到金额格式输入不对！"_s;
    QTest::newRow("invoice") << 6 << u"Edit3"_s << u"9o"_s << u"发票金额格式输入不对！"_s;
    QTest::newRow("received for a discount card") << 12 << u"Edit11"_s << u"5o"_s << u"收到金额格式输入不对！"_s;
}

// An amount that is no number is named by its field's message and the focus
// goes there, its text selected for typing again; the bill stays open.
void TestCreditWindows::arrearsAmountNamesTheField()
{
    QFETCH(int, method);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    checkoutrows::postCreditBill(db(), u"A01"_s, 1);
    TFormqrqkbj dialog(u"XHA01"_s);
    dialog.Edit5->setText(u"90"_s);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    choose(dialog.ComboBox1, method);
    // The invoice amount field Edit3 is used only after cb1 is clicked, so that the visibility
    // check below holds for it.
    if (field == u"Edit3"_s)
        dialog.cb1->click();
    // The field is found by object name, so the row's field string must match the widget's
    // objectName exactly.
    auto *edit = dialog.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    QVERIFY(edit->isVisible() && !edit->isReadOnly());
    edit->clear();
    testsupport::type(edit, typed);
    dialog.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().lastText(), message);
    QVERIFY(dialog.isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
    // The whole text must be selected, so that typing replaces the bad amount.
    QCOMPARE(edit->selectedText(), edit->text());
    // The bill is still unpaid: exactly one row with sfybz='否' remains.
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb where sfybz='否'"_s), 1);
}

// 预览 shows the bill as it stands, still unpaid.
void TestCreditWindows::arrearsPreview()
{
    checkoutrows::postCreditBill(db(), u"A01"_s, 1);
    recordPreviews();
    TFormqkbj window;
    window.show();
    window.spSkinButton2->click();
    // Preview with no bill chosen records nothing.
    QCOMPARE(m_previewed.size(), 0);
    choose(window.ComboBox1, 0);
    window.spSkinButton2->click();
    QCOMPARE(m_previewed.size(), 1);
    QCOMPARE(m_previewed.first().value(u"qrzt"_s), u"欠款结帐"_s);
    QCOMPARE(m_previewed.first().value(u"qzdlsh"_s), u"XHA01"_s);
    QCOMPARE(m_previewed.first().value(u"qsdje"_s), u"90"_s);
    // Nothing has been paid yet, so the discount item is empty while the amount due reads 90.
    QCOMPARE(m_previewed.first().value(u"qyfje"_s), QString());
}

// A unit's signed bill settled by cash plus vouchers after the question.
void TestCreditWindows::signedBillsSettle()
{
    // The third argument, 11, together with the unit name posts the bill under unit D01, the only
    // entry the unit list then holds.
    QCOMPARE(checkoutrows::postCreditBill(db(), u"B02"_s, 11, u"D01 华兴公司"_s), u"XHB02"_s);
    recordPreviews();
    TFormqdbj window;
    window.show();
    QCOMPARE(window.ComboBox1->count(), 1);
    window.spSkinButton4->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"请选择挂帐单位！"_s);
    choose(window.ComboBox1, 0);
    QCOMPARE(window.DBGrid1->model()->rowCount(), 1);

    // No: nothing happens.
    m_ctx->prompt().answerNext(core::No);
    window.spSkinButton4->click();
    // Answering No leaves the grid unchanged. The prompt's last text is the question itself.
    QCOMPARE(m_ctx->prompt().lastText(), u"您确定要补款流水号为XHB02"_s);
    QCOMPARE(window.DBGrid1->model()->rowCount(), 1);

    m_ctx->prompt().answerNext(core::Yes);
    ModalAnswer answer([](QWidget *w) {
        auto *dialog = qobject_cast<Tformqrjzbj *>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"签单补交"_s);
        // The dialog offers 12 methods and opens with the amount due of 84.
        QCOMPARE(dialog->ComboBox1->count(), 12);
        QCOMPARE(dialog->Edit5->text(), u"84"_s);
        choose(dialog->ComboBox1, 10);
        // Method index 10 relabels Label6 to the voucher amount, and the same label text reaches
        // the previewed bill as QRLabel22.
        QCOMPARE(dialog->Label6->text(), u"其中赠卷金额"_s);
        dialog->Edit7->setText(u"30"_s);
        dialog->spSkinButton5->click();
    });
    window.spSkinButton4->click();
    QVERIFY(answer.wasAnswered());
    QCOMPARE(m_previewed.size(), 1);
    QCOMPARE(m_previewed.first().value(u"QRLabel22"_s), u"其中赠卷金额"_s);
    QCOMPARE(m_previewed.first().value(u"qzl"_s), u"84"_s);
    // The 30 typed as vouchers is stored at ten thousand times its value: 300000.
    QCOMPARE(count(u"select zjje as expr1001 from ftxhhzb where reallsh='XHB02'"_s), 300000);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb where jzfs='现金+赠卷' and sfybz='是'"_s), 1);
    // The list is closed until a unit is chosen again; then the bill is gone.
    QCOMPARE(window.DBGrid1->model()->rowCount(), 0);
    choose(window.ComboBox1, 0);
    // Choosing the unit again reloads the grid, and the settled bill no longer appears.
    QCOMPARE(window.DBGrid1->model()->rowCount(), 0);
}

void TestCreditWindows::signedBillRefusedMethod()
{
    checkoutrows::postCreditBill(db(), u"B02"_s, 11, u"D01 华兴公司"_s);
    Tformqrjzbj dialog(u"XHB02"_s);
    dialog.Edit5->setText(u"84"_s);
    dialog.show();
    // Methods 1, 7, 8 and 11 are all refused with the same message, and the dialog stays open each
    // time.
    for (const int index : {1, 7, 8, 11}) {
        choose(dialog.ComboBox1, index);
        dialog.spSkinButton5->click();
        QCOMPARE(m_ctx->prompt().lastText(), u"单位挂帐补帐不能选择这种结帐方式"_s);
        QVERIFY(dialog.isVisible());
    }
    // 确定 without a method closes the dialog and settles nothing.
    dialog.ComboBox1->setCurrentIndex(-1);
    dialog.spSkinButton5->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb where sfybz='否'"_s), 1);
}

// The query's window: its start, a search, nothing found, and the report's
// sums with the page number.
void TestCreditWindows::query()
{
    checkoutrows::postCreditBill(db(), u"A01"_s, 11, u"D01 华兴公司"_s);
    checkoutrows::postCreditBill(db(), u"B02"_s, 11, u"D01 华兴公司"_s);
    recordPreviews();
    TFormqdcx window;
    window.show();
    QCOMPARE(window.ComboBox1->itemText(0), u"所有"_s);
    QCOMPARE(window.ComboBox1->currentIndex(), 0);
    QCOMPARE(window.Edit1->text(), u"2026-02-18"_s);
    QCOMPARE(window.Edit2->text(), u"2026-03-20"_s);
    // Preview before any search records nothing.
    window.spSkinButton2->click();
    QCOMPARE(m_previewed.size(), 0);

    window.spSkinButton4->click();
    QCOMPARE(window.DBGrid1->model()->rowCount(), 2);
    QCOMPARE(window.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), u"挂帐单位"_s);
    window.spSkinButton2->click();
    QCOMPARE(m_previewTitles, QStringList{u"签单单位挂帐报表"_s});
    // The sums cover both bills: sales 90 + 90 = 180 and after discount 84 + 84 = 168. The person
    // count totals 8, and QRSysData1 carries the page number 1.
    QCOMPARE(m_previewed.first().value(u"sum_xsje"_s), u"180"_s);
    QCOMPARE(m_previewed.first().value(u"sum_zkhje"_s), u"168"_s);
    QCOMPARE(m_previewed.first().value(u"sum_rs"_s), u"8"_s);
    QCOMPARE(m_previewed.first().value(u"QRSysData1"_s), u"1"_s);

    // Narrowing the start date to 2026-03-16 leaves no bill in range, which prompts and empties
    // the grid.
    window.Edit1->setText(u"2026-03-16"_s);
    window.spSkinButton4->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"没有查询到您需要的数据！"_s);
    QCOMPARE(window.DBGrid1->model()->rowCount(), 0);
    // An empty end date is refused before any search.
    window.Edit2->clear();
    window.spSkinButton4->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"请输入日期！"_s);
}

// Once as a PDF: the title, a bill, the totals line.
void TestCreditWindows::reportAsPdf()
{
    checkoutrows::postCreditBill(db(), u"A01"_s, 11, u"D01 华兴公司"_s);
    db::Query list(db());
    // Skips the windows: the query is opened over March for every unit, then the report model is
    // built from its rows and TFormqdbb's layout.
    QCOMPARE(checkout::SignBillQuery::open(list, {u"2026-03-01"_s, u"2026-03-31"_s, u"所有"_s}),
             checkout::SignBillQueryOutcome::Found);
    const report::FunctionData rows = TFormqdbb::rows(list);
    const report::ReportModel model = report::ReportModel::build(TFormqdbb::layout(), rows);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"qdbb.pdf"_s);
    QVERIFY(report::writePdf(model, file));
    QProcess process;
    // The PDF text is read by running pdftotext with -layout and output to stdout. Without that
    // program on the PATH the output is empty and the checks below fail.
    process.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    process.waitForFinished();
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString &expected : {u"签单单位挂帐报表"_s, u"XHA01"_s, u"D01"_s, u"合计栏："_s, u"当前页数："_s, u"84"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_s + text));
}

// A bill of a time with seconds, under a bill number as the program draws
// them: the time, the number and every amount print whole, clear of each
// other.
void TestCreditWindows::reportTextsAreWhole()
{
    QVERIFY(!checkoutrows::postCreditBill(db(), u"A01"_s, 11, u"D01 华兴公司"_s).isEmpty());
    db::Query settled(db());
    // With no where clause, this update changes every row. Only one bill was posted, so exactly
    // one row changes, as exec's count of 1 confirms.
    settled.setSql(u"update ftxhhzb set djsj= :djsj, reallsh= :reallsh"_s);
    // A time with seconds and a 16-character bill number are the longest texts the report has to
    // fit.
    settled.setDateTime(u"djsj"_s, QDateTime(QDate(2026, 3, 15), QTime(19, 30, 45)));
    settled.setParam(u"reallsh"_s, u"XH26031500900001"_s);
    QCOMPARE(settled.exec(), 1);
    db::Query list(db());
    QCOMPARE(checkout::SignBillQuery::open(list, {u"2026-03-01"_s, u"2026-03-31"_s, u"所有"_s}),
             checkout::SignBillQueryOutcome::Found);
    const report::FunctionData rows = TFormqdbb::rows(list);
    const report::ReportModel model = report::ReportModel::build(TFormqdbb::layout(), rows);
    testsupport::saveReportShot(model, u"sign-bill-report"_s);
    // The full strings must appear unbroken among the model's texts. On failure every text is
    // printed, joined with '|'.
    for (const QString &whole : {u"2026-03-15 19:30:45"_s, u"XH26031500900001"_s})
        QVERIFY2(model.allTexts().contains(whole), qPrintable(model.allTexts().join(u'|')));
    // reportTextFaults lists each text it finds cut or overlapping another. The test passes only
    // when that list is empty.
    const QStringList faults = testsupport::reportTextFaults(model);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
}

// QTEST_MAIN creates the application and runs each private slot in turn, with init before and
// cleanup after each. The moc include below is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestCreditWindows)
#include "tst_creditwindows.moc"
