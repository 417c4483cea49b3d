// The bill administration windows driven as a person would: the reopen
// window's search, its panel per payment method, the question and the
// outcome; the reprint window's search and print; the discount
// authorisation behind the desk's hidden button; the main window's commands.

#include "checkout/reopening.h"
#include "checkout/ui/billforms.h"
#include "checkout/ui/checkoutwindows.h"
#include "checkout/ui/sgyh.h"
#include "checkout/ui/sygl.h"
#include "checkout/ui/yjzbwjz.h"
#include "checkout/ui/zdbdy.h"
#include "core/db/query.h"
#include "core/globalsettings.h"
#include "core/commandtable.h"
#include "core/dbhouse.h"
#include "core/ui/formmain.h"
#include "core/ui/windowregistry.h"
#include "tables/tablestate.h"
#include "core/ui/gridmodels.h"
#include "tests/checkout/settledbills.h"
#include "platform/report/datasource.h"
#include "platform/report/report.h"
#include "tests/support/modalhelper.h"
#include "tests/support/screenfit.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <stdexcept>

using namespace Qt::StringLiterals;
using checkout::PaymentMethod;
using testsupport::TestContext;

// Drives the reopen, reprint and discount windows against the restaurant built in init. Each test
// settles its own bills, so bill numbers are only known at run time, from settle().
class TestBillAdminWindows : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_ctx.reset(); }

    void reopenWindowFindsAndReopens();
    void reopenPanelPerMethod_data();
    void reopenPanelPerMethod();
    void reopenRefusalKeepsTheBill();
    void reopenSearchMessages();
    void reprintWindowPrintsTheChosenBill();
    void discountAuthorisationFromTheDesk();
    void mainWindowCommands();
    void windowsFitASmallScreen();

private:
    QString settle(PaymentMethod method, const QStringList &tables = {u"A01"_s}, const QString &discount = u"0"_s);
    void search(TFormyjzbwjz &w, const QString &billNo);

    std::unique_ptr<TestContext> m_ctx;
};

void TestBillAdminWindows::init()
{
    // Every test gets a fresh TestContext, and cleanup destroys it again.
    m_ctx = std::make_unique<TestContext>();
    vars().CurrentOperator = u"收银甲"_s;
    vars().StockMode = u"是"_s;
    settledbills::setUpRestaurant(db());
    // The orders give A01 two lines, 50 of 红烧肉 and 6 of 茶位, and B02 one line, 17 of 鱼. These are
    // the bill lines the tests count; a refused order fails init.
    QVERIFY(settledbills::order(db(), m_ctx->clock(),
                                {{u"A01"_s, u"红烧肉"_s, u"2"_s},
                                 {u"A01"_s, u"茶位"_s, u"2"_s},
                                 {u"B02"_s, u"鱼"_s, u"2"_s}}));
}

// Returns the bill number, or an empty string when the posting is not Posted, which callers check
// with QVERIFY.
QString TestBillAdminWindows::settle(PaymentMethod method, const QStringList &tables, const QString &discount)
{
    checkout::CheckoutInput in = settledbills::input(method);
    in.discountText = discount;
    const auto posted = settledbills::settle(db(), m_ctx->clock(), tables, in);
    return posted.outcome == checkout::PostingOutcome::Posted ? posted.bill.billNo : QString();
}

void TestBillAdminWindows::search(TFormyjzbwjz &w, const QString &billNo)
{
    // Types the number into Edit1 and clicks spSkinButton3, which these tests use as the window's
    // search.
    w.Edit1->setText(billNo);
    w.spSkinButton3Click();
}

// A card bill of two tables: found by its number today, its lines listed and
// its header shown; the question, then both tables occupied with their
// lines, the card paid back, the list empty and the panel cleared.
void TestBillAdminWindows::reopenWindowFindsAndReopens()
{
    // A01 and B02 are paid from card 8001 with a discount of 0.4, giving three lines and 58 taken
    // from the card.
    const QString bill = settle(PaymentMethod::StoredValueCard, {u"A01"_s, u"B02"_s}, u"0.4"_s);
    QVERIFY(!bill.isEmpty());
    TFormyjzbwjz w;
    w.show();
    QCOMPARE(w.Edit2->text(), u"2026-03-15"_s);
    QCOMPARE(w.Edit3->text(), u"2026-03-15"_s);
    QCOMPARE(w.Edit8->text(), u"0"_s);
    search(w, bill);
    QCOMPARE(w.model()->rowCount(), 3);
    // lcth shows the first gathered table.
    QCOMPARE(w.lcth->text(), u"A01"_s);
    // 40 + 4.8 + 13.6 at the card's rate 8, less 0.4.
    QCOMPARE(w.lhj->text(), u"58"_s);
    QCOMPARE(w.Edit4->text(), u"储值卡结帐"_s);
    QCOMPARE(w.Edit5->text(), u"0.4"_s);
    QCOMPARE(w.Edit6->text(), u"8001"_s);
    // The balance left on 8001 is the 200 it started with, less the bill's 58.
    QCOMPARE(w.Edit10->text(), u"142"_s);
    QVERIFY(w.Edit10->isVisible());
    QVERIFY(!w.Edit8->isVisible());

    // Answering No leaves the bill untouched, so one ftxhhzb row remains.
    m_ctx->prompt().answerNext(core::No);
    w.spSkinButton1Click();
    QCOMPARE(m_ctx->prompt().lastText(), checkout::BillReopening::question(bill));
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb"_s), 1);

    m_ctx->prompt().answerNext(core::Yes);
    w.spSkinButton1Click();
    QCOMPARE(m_ctx->prompt().lastText(), u"转换成功！"_s);
    QCOMPARE(w.model()->rowCount(), 0);
    QCOMPARE(w.Edit4->text(), QString());
    QCOMPARE(w.Edit6->text(), QString());
    QCOMPARE(w.Edit8->text(), u"0"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb"_s), 0);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxlsb"_s), 3);
    // Three tables are occupied: A01 and B02 reopened, plus C03, which setUpRestaurant opened and
    // nothing settled.
    QCOMPARE(count(u"select count(*) as expr1001 from ftb where fjzt = '占用'"_s), 3);
    // The 58 goes back to the card; this is checked directly on 8001's ye column.
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = '8001' and ye = 2000000"_s), 1);

    // A second click finds nothing listed and does nothing.
    const int asked = m_ctx->prompt().requests().size();
    w.spSkinButton1Click();
    QCOMPARE(m_ctx->prompt().requests().size(), asked);
}

void TestBillAdminWindows::reopenPanelPerMethod_data()
{
    // Each row gives the caption Label8 should carry and whether the balance and shortfall fields
    // show. Only the sign-bill hides the balance, and only cash plus vouchers shows the shortfall.
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("cardCaption");
    QTest::addColumn<bool>("balanceShown");
    QTest::addColumn<bool>("shortfallShown");
    QTest::newRow("sign-bill") << PaymentMethod::SignBill << u"单位编号"_s << false << false;
    QTest::newRow("cash plus vouchers") << PaymentMethod::CashPlusVoucher << u"会员卡号"_s << true << true;
    QTest::newRow("cash") << PaymentMethod::Cash << u"会员卡号"_s << true << false;
}

// Each search sets the panel for its bill's method: a sign-bill after a
// voucher bill hides the balance and the shortfall; a cash bill shows the
// balance again.
void TestBillAdminWindows::reopenPanelPerMethod()
{
    QFETCH(PaymentMethod, method);
    QFETCH(QString, cardCaption);
    QFETCH(bool, balanceShown);
    QFETCH(bool, shortfallShown);
    // The voucher bill takes B02 and the bill under test A01, so both can be settled in one run.
    // The voucher bill is searched first so its panel is the one to be undone.
    const QString voucherBill = settle(PaymentMethod::CashPlusVoucher, {u"B02"_s});
    const QString bill = settle(method, {u"A01"_s});
    QVERIFY(!bill.isEmpty() && !voucherBill.isEmpty());

    TFormyjzbwjz w;
    w.show();
    search(w, voucherBill);
    search(w, bill);
    QCOMPARE(w.Label8->text(), cardCaption);
    QCOMPARE(w.Edit10->isVisible(), balanceShown);
    QCOMPARE(w.Label11->isVisible(), balanceShown);
    QCOMPARE(w.Edit8->isVisible(), shortfallShown);
    QCOMPARE(w.l8->isVisible(), shortfallShown);
    // A sign-bill puts the unit number where card bills put the card number.
    if (method == PaymentMethod::SignBill)
        QCOMPARE(w.Edit6->text(), u"D01"_s);
}

// A table taken by a new party: the message names it, the bill stays listed.
void TestBillAdminWindows::reopenRefusalKeepsTheBill()
{
    const QString bill = settle(PaymentMethod::Cash, {u"A01"_s, u"B02"_s});
    // Both tables are free after settling. Opening B02 again for a new party makes the reopen
    // refuse on it.
    tables::TableStates(db()).move(u"B02"_s, tables::TableMove::Open, tables::TableState::Free);
    TFormyjzbwjz w;
    w.show();
    search(w, bill);
    m_ctx->prompt().answerNext(core::Yes);
    w.spSkinButton1Click();
    QCOMPARE(m_ctx->prompt().lastText(), u"此结帐单中的餐台号：B02 已经在消费或预订了，请结帐后再进行此操作！"_s);
    // The refusal leaves all three lines listed, the header in place and the bill's one ftxhhzb
    // row intact.
    QCOMPARE(w.model()->rowCount(), 3);
    QCOMPARE(w.Edit4->text(), u"现金结帐"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb"_s), 1);
}

void TestBillAdminWindows::reopenSearchMessages()
{
    // Cash on A01 alone gives a bill of two lines.
    const QString bill = settle(PaymentMethod::Cash);
    TFormyjzbwjz w;
    w.show();
    // An empty number is refused before any search is made.
    search(w, QString());
    QCOMPARE(m_ctx->prompt().lastText(), u"结帐单号不能为空！"_s);
    search(w, bill);
    QCOMPARE(w.model()->rowCount(), 2);
    // With Edit3 moved to the 14th, a day before the bill, nothing is found and the list and
    // header fields are cleared.
    w.Edit3->setText(u"2026-03-14"_s);
    search(w, bill);
    QCOMPARE(m_ctx->prompt().lastText(), u"没有找到您需要的数据！"_s);
    QCOMPARE(w.model()->rowCount(), 0);
    QCOMPARE(w.lcth->text(), QString());
    QCOMPARE(w.lhj->text(), QString());
    // With both dates empty, the number alone finds the bill again.
    w.Edit2->clear();
    w.Edit3->clear();
    search(w, bill);
    QCOMPARE(w.model()->rowCount(), 2);
}

void TestBillAdminWindows::reprintWindowPrintsTheChosenBill()
{
    // Cash on A01 with a discount of 1, and card 8001 on B02. The cash bill is listed first, so
    // row 1 is the card bill.
    const QString cash = settle(PaymentMethod::Cash, {u"A01"_s}, u"1"_s);
    const QString card = settle(PaymentMethod::StoredValueCard, {u"B02"_s});
    QVERIFY(!cash.isEmpty() && !card.isEmpty());
    QStringList previewed;
    // The hook stands in for the preview and records the bill number, the qsdje text and the row
    // count of each print.
    checkout::billPreview() = [&](const report::Report &form, const report::DataSource &rows, QWidget *) {
        previewed << form.text(u"qzdlsh"_s) + u'|' + form.text(u"qsdje"_s) + u'|' + QString::number(rows.rowCount());
    };
    TFormzdbdy w;
    w.show();
    QCOMPARE(w.Edit1->text(), QString());
    QCOMPARE(w.Edit2->text(), u"2026-03-15"_s);
    w.spSkinButton1Click();  // nothing listed yet
    QVERIFY(previewed.isEmpty());
    w.spSkinButton3Click();
    QCOMPARE(w.model()->rowCount(), 2);
    // Row 1 first: the card bill, where 鱼's 17 at rate 8 gives 13.6 on one line.
    w.DBGrid1->selectRow(1);
    w.spSkinButton1Click();
    w.DBGrid1->selectRow(0);
    w.spSkinButton1Click();
    // The cash bill's amount after its discount of 1, as its header holds it.
    QCOMPARE(previewed, (QStringList{card + u"|13.6|1"_s, cash + u"|55|2"_s}));
    // A number matching no bill reports so and empties the list.
    w.Edit1->setText(u"XH9"_s);
    w.spSkinButton3Click();
    QCOMPARE(m_ctx->prompt().lastText(), u"没有找到您需要的数据！"_s);
    QCOMPARE(w.model()->rowCount(), 0);

    // A print that fails is shown and written to the log.
    checkout::billPreview() = [](const report::Report &, const report::DataSource &, QWidget *) {
        throw std::runtime_error("printer out of paper");
    };
    w.Edit1->clear();
    w.spSkinButton3Click();
    w.DBGrid1->selectRow(0);
    // The expected warning must be registered before the click that logs it. The thrown text is
    // what the prompt then shows.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"printing a bill failed.*printer out of paper"_s));
    w.spSkinButton1Click();
    QCOMPARE(m_ctx->prompt().lastText(), u"printer out of paper"_s);
    // Clearing the hook keeps later tests from calling this throwing lambda.
    checkout::billPreview() = nullptr;
}

void TestBillAdminWindows::discountAuthorisationFromTheDesk()
{
    // Operator 007 with password 123. yfjejx gives the limit that the refusal message names as 50.
    testsupport::insertOperator(db(), u"007"_s, u"小王"_s, u"123"_s, u"007"_s);
    db::Query q(db());
    q.setSql(u"update userk set yfjejx = 500000 where dm = '007'"_s);
    q.exec();
    checkout::registerCheckoutWindows();
    TFormsygl desk;
    desk.show();
    // The authorisation button is hidden on the desk, so the test reaches it through its slot.
    QVERIFY(!desk.spSkinButton1->isVisible());
    // Answers go to the first four prompts in order: Ok to the format error, Yes to a question, Ok
    // to the limit message, Yes to the second question. The success message comes after the list
    // runs out.
    m_ctx->prompt().answerNext({core::Ok, core::Yes, core::Ok, core::Yes});
    bool stayedOpen = false;
    // ModalAnswer runs the lambda on the modal dialog the click opens. A failing QVERIFY inside
    // only returns from the lambda, hence the scope guard that still closes the dialog.
    testsupport::ModalAnswer answer([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormsgyh *>(w);
        QVERIFY(dialog);
        // Whatever fails below, the dialog closes and the desk goes on.
        const auto closeAtEnd = qScopeGuard([dialog] { dialog->reject(); });
        QCOMPARE(dialog->windowTitle(), u"Formsgyh"_s);
        QCOMPARE(dialog->focusWidget(), dialog->Edit1);
        dialog->Edit1->setText(u"007"_s);
        // Enter on Edit1 moves the focus to Edit2, and the same on Edit2 moves it on to the
        // amount.
        dialog->Edit1KeyPress();
        QCOMPARE(dialog->focusWidget(), dialog->Edit2);
        dialog->Edit2->setText(u"123"_s);
        dialog->Edit2KeyPress();
        testsupport::type(dialog->Edit3, u"6a0"_s);  // the letter does not get in
        QCOMPARE(dialog->Edit3->shownText(), u"60"_s);
        dialog->spSkinButton1Click();  // but what was typed is no amount: refused
        dialog->Edit3->setText(u"70"_s);
        dialog->spSkinButton1Click();  // above the limit of 50: the dialog stays
        // Read right after the refusal at 70, before the accepted amount is entered.
        stayedOpen = dialog->isVisible();
        dialog->Edit3->setText(u"45.5"_s);
        dialog->spSkinButton1Click();
    });
    desk.spSkinButton1Click();
    QVERIFY(answer.wasAnswered());
    QVERIFY(stayedOpen);
    // The format error comes first, then a question with its refusal, then a question with its
    // success.
    QCOMPARE(m_ctx->prompt().texts(),
             (QStringList{u"优惠金额格式输入不对！"_s, u"您确定要进行优惠设置吗？"_s, u"此操作员优惠金额最大不允许超过50元"_s,
                          u"您确定要进行优惠设置吗？"_s, u"优惠金额设置成功！"_s}));
    // The accepted amount is kept in the global settings exactly as typed.
    QCOMPARE(GlobalSettings().DiscountAmount, u"45.5"_s);
}

void TestBillAdminWindows::mainWindowCommands()
{
    // Registration comes before the main window so each command finds its window class. Only these
    // two commands are granted.
    checkout::registerCheckoutWindows();
    const QStringList commands{u"s_yjzbwjz"_s, u"s_zdbdy"_s};
    vars().GrantedCommands = commands;
    TFormmain main;
    main.show();
    const core::WindowRegistry &registry = core::WindowRegistry::instance();
    for (const QString &command : commands) {
        const core::CommandItem *item = core::findCommand(command);
        QVERIFY(item);
        // Each command must open its window, titled with the command's caption, in a maximised MDI
        // sub-window.
        main.runCommand(command);
        QVERIFY2(registry.isOpen(item->windowClass), qPrintable(command));
        QWidget *window = registry.openWindow(item->windowClass);
        QCOMPARE(window->windowTitle(), item->caption);
        QVERIFY(qobject_cast<QMdiSubWindow *>(window->parentWidget())->isMaximized());
    }
}

void TestBillAdminWindows::windowsFitASmallScreen()
{
    // Registration first, so both window classes can be made by name.
    checkout::registerCheckoutWindows();
    testsupport::checkFitsSmallScreen(u"TFormyjzbwjz"_s);
    testsupport::checkFitsSmallScreen(u"TFormzdbdy"_s);
}

QTEST_MAIN(TestBillAdminWindows)
#include "tst_billadminwindows.moc"
