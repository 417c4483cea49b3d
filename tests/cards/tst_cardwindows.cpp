// The member-card windows driven as an operator would: the card types grid,
// issuing, looking up and modifying a card, recharging with the picker, the
// vouchers, the day report and the reprints; and the commands that open them.

#include "cards/ui/blxk.h"
#include "cards/cardissue.h"
#include "tests/cards/cardtestrows.h"
#include "cards/cardtypes.h"
#include "cards/ui/cardvouchers.h"
#include "cards/ui/cardwindows.h"
#include "core/commandtable.h"
#include "cards/ui/czpzb.h"
#include "core/dbhouse.h"
#include "cards/ui/klx.h"
#include "core/ui/mmlr99_fm.h"
#include "tests/support/modalhelper.h"
#include "core/passwordhash.h"
#include "core/db/query.h"
#include "platform/report/reportmodel.h"
#include "tests/support/screenfit.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "core/db/readerror.h"
#include "tests/support/serverdown.h"
#include "tests/support/sessionend.h"
#include "core/ui/staleuntilread.h"
#include "tests/support/lostanswer.h"
#include "core/ui/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::ModalAnswer;
using testsupport::TestContext;

namespace {

// Catches what the windows print and preview instead of a printer.
struct CapturedForms {
    QList<report::ReportModel> printed;
    QList<report::ReportModel> previewed;
    cards::CardPrinting saved;

    CapturedForms() : saved(cards::CardPrinting::current())
    {
        cards::CardPrinting::current().print = [this](const report::Report &r) {
            printed << report::ReportModel::build(r, report::NoData());
            return report::PrintResult{report::PrintOutcome::SavedAsPdf, QString()};
        };
        cards::CardPrinting::current().preview = [this](const report::Report &r, const report::DataSource &d, QWidget *) {
            previewed << report::ReportModel::build(r, d);
        };
    }
    ~CapturedForms() { cards::CardPrinting::current() = saved; }
};

void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Answers the text box of a reprint with a number.
ModalAnswer answerInputBox(const QString &text)
{
    return ModalAnswer([text](QWidget *w) {
        auto *box = qobject_cast<QInputDialog *>(w);
        QVERIFY(box);
        box->setTextValue(text);
        box->accept();
    });
}

} // namespace

class TestCardWindows : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void commandsOpenTheCardWindows();
    void cardTypesGrid();
    void cardTypesGridDeleteAsks();
    void cardTypesGridSavesTheCellBeingTyped();
    void issueStoredValueCardWithVoucher();
    void cardTypesAfterARestart();
    void cardTypesReadWhenTheListOpens_data();
    void cardTypesReadWhenTheListOpens();
    void issueAsksForPasswordOfItsType();
    void discountTypeHidesTheAmounts();
    void lookupAndModify();
    void reprintIssueVoucher();
    void rechargeThroughThePicker();
    void changedNumberNeedsNewLookup();
    void rechargeTakesTheAmountAsTyped();
    void unknownRechargeShowsTheCardAgain();
    void staleRechargeIsNotWrittenAgain();
    void rechargeTakesTheNumberAsMeant_data();
    void rechargeTakesTheNumberAsMeant();
    void dayReportAndReprint();
    void windowsFitASmallScreen_data();
    void windowsFitASmallScreen();

private:
    void addType(const QString &name, bool password, bool storedValue);
    void issue(const QString &type, const QString &number, const QString &cash);
    void chooseType(TFormblxk &w, const QString &type);

    std::unique_ptr<TestContext> m_ctx;
};

void TestCardWindows::init()
{
    m_ctx = std::make_unique<TestContext>();
    core::SharedVariables &v = vars();
    v.LoginUserName = u"张三"_s;
    v.CurrentUserId = u"009"_s;
    v.BusinessDate = QDate(2026, 3, 15).startOfDay();
    addType(u"金卡"_s, false, true);
    addType(u"白金卡"_s, true, true);
    addType(u"折扣卡"_s, false, false);
}

void TestCardWindows::cleanup()
{
    core::WindowRegistry::instance().reset();
    m_ctx.reset();
}

void TestCardWindows::addType(const QString &name, bool password, bool storedValue)
{
    cardtest::addCardType(db(), name, password, storedValue);
}

void TestCardWindows::issue(const QString &type, const QString &number, const QString &cash)
{
    QCOMPARE(cardtest::issueDeskCard(db(), type, number, cash), cards::IssueOutcome::Issued);
}

void TestCardWindows::chooseType(TFormblxk &w, const QString &type)
{
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(type));
}

// ---------------------------------------------------------------------------

void TestCardWindows::commandsOpenTheCardWindows()
{
    cards::registerCardWindows();
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    const std::pair<const char *, const char *> commands[] = {
        {"s_fylx", "TFormklx"}, {"s_blxk", "TFormblxk"}, {"s_fycz", "TFormczpzb"}};
    for (const auto &[command, window] : commands) {
        const core::CommandItem *item = core::findCommand(QLatin1String(command));
        QVERIFY(item);
        QCOMPARE(item->windowClass, QLatin1String(window));
        QVERIFY(registry.isProvided(item->windowClass));
    }
    QMdiArea area;
    QWidget *recharge = registry.open(u"TFormczpzb"_s, &area);
    QVERIFY(qobject_cast<TFormczpzb *>(recharge));
    QCOMPARE(recharge->windowTitle(), u"卡充值"_s);
    // The issue command closes the other children first.
    registry.closeOthers(core::CloseRule::All);
    QVERIFY(!registry.isOpen(u"TFormczpzb"_s));
    QVERIFY(qobject_cast<TFormblxk *>(registry.open(u"TFormblxk"_s, &area)));
}

void TestCardWindows::cardTypesGrid()
{
    TFormklx w;
    w.show();
    QTableView *grid = w.DBGrid1;
    QCOMPARE(grid->model()->rowCount(), 3);
    QVERIFY(grid->isColumnHidden(0));
    QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), u"折扣(如：7.5折)"_s);

    // 新增, type the name, Enter moves to the points rate; leave the rates empty.
    w.spSkinButton1->click();
    QCOMPARE(grid->model()->rowCount(), 4);
    QCOMPARE(grid->currentIndex(), grid->model()->index(3, 1));
    grid->edit(grid->currentIndex());
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(u"银卡"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(grid->currentIndex().column(), 2);
    w.spSkinButton3->click();
    QCOMPARE(count(u"select count(*) as expr1001 from fyklxb where klx = '银卡' and jfl = 0 and zk = 10"_s), 1);

    // A click on a check box cell ticks it and saves at once.
    const QModelIndex password = grid->model()->index(3, 4);
    QCOMPARE(grid->model()->data(password, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(password).center());
    QVERIFY(cards::CardTypes(db()).find(u"银卡"_s)->needsPassword);
    QCOMPARE(grid->model()->data(grid->model()->index(3, 4), Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // A new row with a taken name is refused and stays in the grid unsaved.
    w.spSkinButton1->click();
    grid->model()->setData(grid->model()->index(4, 1), u"金卡"_s);
    w.spSkinButton3->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"会员类型相同不能保存！"_s);
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(count(u"select count(*) as expr1001 from fyklxb"_s), 4);
}

void TestCardWindows::cardTypesGridDeleteAsks()
{
    TFormklx w;
    w.show();
    w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(1, 1));
    m_ctx->prompt().answerNext(core::No);
    w.spSkinButton2->click();
    QCOMPARE(m_ctx->prompt().requests().last().title, u"询问"_s);
    QCOMPARE(m_ctx->prompt().lastText(), u"您确定要删除会员类型为：白金卡的记录吗？"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from fyklxb"_s), 3);
    m_ctx->prompt().answerNext(core::Yes);
    w.spSkinButton2->click();
    QCOMPARE(count(u"select count(*) as expr1001 from fyklxb where klx = '白金卡'"_s), 0);
    QCOMPARE(w.DBGrid1->model()->rowCount(), 2);
}

// ---------------------------------------------------------------------------

// 保存 while a cell is being typed in: the cell's text is saved, and the
// edit ends before the grid is filled again.
void TestCardWindows::cardTypesGridSavesTheCellBeingTyped()
{
    QTest::failOnWarning(QRegularExpression(u"does not belong to this view"_s));
    TFormklx w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.spSkinButton1->click();
    QVERIFY(testsupport::typeInCurrentCell(w.DBGrid1, u"Copper"_s));
    w.spSkinButton3->click();
    QCOMPARE(count(u"select count(*) as expr1001 from fyklxb where klx = 'Copper'"_s), 1);
    QCoreApplication::processEvents();
}

// PostgreSQL: the desk sat idle through a restart of the server. Opening the
// new-card window says that the connection was lost; opened again, it offers
// the card types.
void TestCardWindows::cardTypesAfterARestart()
{
    if (db().backend() != db::Backend::Postgres)
        QSKIP("a connection to a server");
    QVERIFY(testsupport::endServerSession(db()));
    {
        TFormblxk w;
        w.show();
        QCOMPARE(m_ctx->prompt().texts(), QStringList{db::readConnectionLostMessage()});
        QCOMPARE(w.ComboBox1->count(), 0);
    }
    m_ctx->prompt().clear();
    TFormblxk w;
    w.show();
    QVERIFY(m_ctx->prompt().texts().isEmpty());
    QCOMPARE(w.ComboBox1->count(), 3);
}

void TestCardWindows::cardTypesReadWhenTheListOpens_data()
{
    QTest::addColumn<bool>("restart");  // else the read fails of itself
    QTest::newRow("failed read") << false;
    QTest::newRow("server restart") << true;
}

// A read of the card types that failed does not pass for a database without
// them: the list says the read failed, not where types are set up, and the
// operator opening the list reads them again, as often as it fails.
void TestCardWindows::cardTypesReadWhenTheListOpens()
{
    QFETCH(bool, restart);
    if (restart && db().backend() != db::Backend::Postgres)
        QSKIP("a connection to a server");
    if (restart)
        QVERIFY(testsupport::endServerSession(db()));
    else
        db().failStatementsContaining(u"from fyklxb"_s);
    TFormblxk w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(m_ctx->prompt().texts().size(), 1);
    const QString failure = m_ctx->prompt().lastText();
    if (restart)
        QCOMPARE(failure, db::readConnectionLostMessage());
    QCOMPARE(w.ComboBox1->count(), 0);
    QCOMPARE(w.ComboBox1->placeholderText(), failure);

    const auto openList = [&w] {
        w.ComboBox1->setFocus();
        QTest::keyClick(w.ComboBox1, Qt::Key_F4);
        const bool opened = w.ComboBox1->view()->isVisible();
        w.ComboBox1->hidePopup();
        return opened;
    };
    if (!restart) {
        // Still failing: said again, and nothing to pick.
        QVERIFY(!openList());
        QCOMPARE(m_ctx->prompt().texts(), (QStringList{failure, failure}));
        QCOMPARE(w.ComboBox1->placeholderText(), failure);
        db().clearInjectedFailures();
    }
    m_ctx->prompt().clear();
    QVERIFY(openList());
    QCOMPARE(m_ctx->prompt().texts(), QStringList());
    QCOMPARE(w.ComboBox1->count(), 3);
    QCOMPARE(w.ComboBox1->currentIndex(), -1);
    chooseType(w, u"折扣卡"_s);
    QVERIFY(!w.Edit7->isVisible());
}

void TestCardWindows::issueStoredValueCardWithVoucher()
{
    CapturedForms forms;
    TFormblxk w;
    w.show();
    QCOMPARE(w.ComboBox1->count(), 3);
    QCOMPARE(w.ComboBox1->currentIndex(), -1);
    QVERIFY(!w.Edit6->text().isEmpty());
    chooseType(w, u"金卡"_s);
    QVERIFY(w.Edit7->isVisible());
    QVERIFY(w.rb1->isChecked());
    typeInto(w.Edit1, u"6001"_s);
    typeInto(w.Edit7, u"1a00"_s);  // the letter is dropped
    QCOMPARE(w.Edit7->shownText(), u"100"_s);
    QTest::keyClick(w.Edit7, Qt::Key_Return);
    QCOMPARE(w.Edit8->shownText(), u"100"_s);  // the credit follows the cash
    w.CheckBox1->setChecked(true);
    // "1a00" was not 100: refused with the cash field's message, no card issued.
    w.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"收现金额不是有效的数字，请重输！"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = '6001'"_s), 0);
    // The field keeps what it showed, selected for the next keys.
    QCOMPARE(w.Edit7->shownText(), u"100"_s);
    QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.Edit7));
    QCOMPARE(w.Edit7->selectedText(), u"100"_s);
    // The credit took the cash with its dropped key: it is refused alike
    // until Enter in the corrected cash hands it on again.
    QTest::keyClicks(w.Edit7, u"100"_s);
    w.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().lastText(), cards::CardIssue::messageFor(cards::IssueOutcome::BadCredit));
    QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.Edit8));
    QTest::keyClick(w.Edit7, Qt::Key_Return);
    w.spSkinButton5->click();

    QCOMPARE(m_ctx->prompt().lastText(), u"您的卡存金额为:100\n\r\n\r     发卡成功!"_s);
    QCOMPARE(m_ctx->prompt().requests().last().title, u"提示"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = '6001' and ye = 1000000"_s), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from czpzb where czpzh = 'CZ2603150090001'"_s), 1);
    QCOMPARE(vars().RechargeVoucherNo, u"CZ2603150090001"_s);
    QCOMPARE(forms.printed.size(), 1);
    QCOMPARE(forms.printed.first().textsOf(u"kh"_s), QStringList{u"6001"_s});
    QCOMPARE(forms.printed.first().textsOf(u"cxd"_s), QStringList{u"壹佰元整"_s});
    QCOMPARE(forms.printed.first().textsOf(u"bkrq"_s), QStringList{u"2026-03-15"_s});
    // The fields are emptied; the type and the date stay.
    QVERIFY(w.Edit1->text().isEmpty());
    QVERIFY(w.Edit7->shownText().isEmpty());
    QCOMPARE(w.ComboBox1->currentText(), u"金卡"_s);

    // The same number again is refused as a duplicate.
    typeInto(w.Edit1, u" 6001"_s);
    typeInto(w.Edit7, u"50"_s);
    w.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"卡号不能重复！"_s);
    QCOMPARE(m_ctx->prompt().requests().last().title, u"系统"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb"_s), 1);
}

void TestCardWindows::issueAsksForPasswordOfItsType()
{
    TFormblxk w;
    w.show();
    chooseType(w, u"白金卡"_s);
    typeInto(w.Edit1, u"6002"_s);
    typeInto(w.Edit7, u"20"_s);
    QString status;
    ModalAnswer answer([&status](QWidget *d) {
        auto *dialog = qobject_cast<Tmmlr99_fm *>(d);
        QVERIFY(dialog);
        status = dialog->StatusBar1->currentMessage();
        dialog->Edit2->setText(u"2468"_s);
        dialog->Edit3->setText(u"2468"_s);
        dialog->BitBtn1->click();
    });
    w.spSkinButton5->click();
    QVERIFY(answer.wasAnswered());
    QCOMPARE(status, u"密码长度不能大于7位"_s);
    db::Query q(db());
    q.setSql(u"select mm from fkb where khkh = '6002'"_s);
    q.open();
    QVERIFY(core::verifyPassword(q.text(u"mm"_s), u"2468"_s));

    // Closing the dialog issues nothing.
    typeInto(w.Edit1, u"6003"_s);
    typeInto(w.Edit7, u"20"_s);
    ModalAnswer close([](QWidget *d) { d->close(); });
    w.spSkinButton5->click();
    QVERIFY(close.wasAnswered());
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = '6003'"_s), 0);
}

void TestCardWindows::discountTypeHidesTheAmounts()
{
    TFormblxk w;
    w.show();
    typeInto(w.Edit1, u"7001"_s);
    w.spSkinButton5->click();  // no type chosen
    QCOMPARE(m_ctx->prompt().lastText(), u"请先选择会员类型！"_s);
    chooseType(w, u"折扣卡"_s);
    QVERIFY(!w.Edit7->isVisible());
    QVERIFY(w.rb2->isChecked());
    QCOMPARE(w.Edit8->shownText(), u"0"_s);
    w.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"发卡成功!"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = '7001' and kbz = '否'"_s), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from czpzb"_s), 0);

    // The birthday must have five characters when the operator leaves it.
    QApplication::setActiveWindow(&w);
    typeInto(w.Edit10, u"1-2"_s);
    w.Edit11->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_ctx->prompt().lastText(), u"生日输入格式不对,应输入像如下格式(12-11)长度为5位"_s);
}

void TestCardWindows::lookupAndModify()
{
    issue(u"金卡"_s, u"6001"_s, u"100"_s);
    CapturedForms forms;
    TFormblxk w;
    w.show();
    chooseType(w, u"折扣卡"_s);
    typeInto(w.Edit1, u"6001"_s);
    w.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"没有找到您需要查询的数据，请您确认的选择的卡类型正确或卡号输入正确"_s);
    chooseType(w, u"金卡"_s);
    w.spSkinButton1->click();
    QCOMPARE(w.Edit2->text(), u"持卡人6001"_s);
    QCOMPARE(w.Edit8->shownText(), u"100"_s);
    QCOMPARE(w.Edit5->text(), u"1386001"_s);

    w.Edit2->setText(u"王五"_s);
    w.Edit10->setText(u"12-20"_s);
    w.CheckBox1->setChecked(true);
    w.spSkinButton2->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"修改成功"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khmc = '王五' and csrq = '12-20' and ye = 1000000"_s), 1);
    QCOMPARE(forms.printed.size(), 1);
    QCOMPARE(forms.printed.first().textsOf(u"bkrq"_s), QStringList{u"2026-03-15"_s});
    QCOMPARE(forms.printed.first().textsOf(u"gzxx"_s), QStringList{u"100.00"_s});

    // A lost card is refused before anything else.
    db::Query q(db());
    q.setSql(u"update gsb set gsflag = 'Y' where khkh = '6001'"_s);
    q.exec();
    typeInto(w.Edit1, u"6001"_s);
    w.spSkinButton2->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"此卡已挂失！"_s);
    QCOMPARE(m_ctx->prompt().requests().last().title, u"提示"_s);
}

void TestCardWindows::reprintIssueVoucher()
{
    issue(u"金卡"_s, u"6001"_s, u"100"_s);
    CapturedForms forms;
    TFormblxk w;
    w.show();
    {
        ModalAnswer answer = answerInputBox(u"6001"_s);
        w.N1->trigger();
        QVERIFY(answer.wasAnswered());
    }
    QCOMPARE(forms.previewed.size(), 1);
    QCOMPARE(forms.previewed.first().textsOf(u"ckr"_s), QStringList{u"持卡人6001"_s});
    QCOMPARE(forms.previewed.first().textsOf(u"gzdx"_s), QStringList{u"壹佰元整"_s});
    {
        ModalAnswer answer = answerInputBox(u"9999"_s);
        w.N1->trigger();
    }
    QCOMPARE(forms.previewed.size(), 1);
}

// ---------------------------------------------------------------------------

void TestCardWindows::rechargeThroughThePicker()
{
    issue(u"金卡"_s, u"6001"_s, u"100"_s);
    issue(u"金卡"_s, u"6002"_s, u"50"_s);
    issue(u"折扣卡"_s, u"6003"_s, u"0"_s);
    CapturedForms forms;
    TFormczpzb w;
    w.show();

    typeInto(w.Edit6, u"6009"_s);
    QTest::keyClick(w.Edit6, Qt::Key_Return);
    QCOMPARE(m_ctx->prompt().lastText(), u"没有您需要查询的数据(或者您输入的卡号不是储值卡)！"_s);

    typeInto(w.Edit6, u"600"_s);
    int pickerRows = 0;
    ModalAnswer pick([&pickerRows](QWidget *d) {
        auto *picker = qobject_cast<TFormczkhcx *>(d);
        QVERIFY(picker);
        pickerRows = picker->DBGrid1->rowCount();
        picker->DBGrid1->setCurrentCell(1, 0);
        QTest::keyClick(picker->DBGrid1, Qt::Key_Return);
    });
    QTest::keyClick(w.Edit6, Qt::Key_Return);
    QVERIFY(pick.wasAnswered());
    QCOMPARE(pickerRows, 2);  // the discount card is not offered
    QCOMPARE(w.Edit6->text(), u"6002"_s);
    QCOMPARE(w.Edit1->text(), u"持卡人6002"_s);
    QCOMPARE(w.Edit4->text(), u"50"_s);
    QCOMPARE(w.Edit3->text(), u"50"_s);

    typeInto(w.Edit7, u"100"_s);
    QTest::keyClick(w.Edit7, Qt::Key_Return);
    QCOMPARE(w.Edit5->shownText(), u"100"_s);
    typeInto(w.Edit5, u"120"_s);
    w.CheckBox1->setChecked(true);
    w.spSkinButton3->click();

    QCOMPARE(m_ctx->prompt().lastText(),
             u"卡原余额为:50\n\r\n\r本次充值:100\n\r\n\r本次可消费金额:120\n\r\n\r现余额:170\n\r\n\r     充值成功!"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = '6002' and ye = 1700000 and cvalue = 1500000"_s), 1);
    QCOMPARE(forms.printed.size(), 1);
    const report::ReportModel &voucher = forms.printed.first();
    QCOMPARE(voucher.textsOf(u"czpzh"_s), QStringList{u"CZ2603150090003"_s});
    QCOMPARE(voucher.textsOf(u"bccz"_s), QStringList{u"100"_s});
    QCOMPARE(voucher.textsOf(u"dx"_s), QStringList{u"壹佰柒拾元整"_s});
    QVERIFY(w.Edit6->text().isEmpty());
    QVERIFY(w.Edit4->text().isEmpty());
}

void TestCardWindows::changedNumberNeedsNewLookup()
{
    issue(u"金卡"_s, u"6001"_s, u"100"_s);
    issue(u"金卡"_s, u"6002"_s, u"100"_s);
    TFormczpzb w;
    w.show();
    typeInto(w.Edit6, u"6001"_s);
    w.BitBtn5->click();
    QCOMPARE(w.lookedUpCard().cardNo, u"6001"_s);
    // Typing another number after the lookup: the recharge must not go to either card unseen.
    typeInto(w.Edit6, u"6002"_s);
    QVERIFY(w.Edit4->text().isEmpty());
    typeInto(w.Edit7, u"10"_s);
    typeInto(w.Edit5, u"10"_s);
    w.spSkinButton3->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"请先进行查询！"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from czpzb"_s), 2);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where ye = 1000000"_s), 2);

    // A lost card is refused.
    db::Query q(db());
    q.setSql(u"update gsb set gsflag = 'Y' where khkh = '6002'"_s);
    q.exec();
    w.BitBtn5->click();
    typeInto(w.Edit7, u"10"_s);
    typeInto(w.Edit5, u"10"_s);
    w.spSkinButton3->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"此卡已挂失!"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from czpzb"_s), 2);
}

// The answer to the recharge's commit is lost and the server cannot be
// asked: the window says the outcome is unknown and shows the card as it
// is stored now, not the balance before the recharge.
void TestCardWindows::unknownRechargeShowsTheCardAgain()
{
    issue(u"金卡"_s, u"6001"_s, u"100"_s);
    TFormczpzb w;
    w.show();
    typeInto(w.Edit6, u"6001"_s);
    w.BitBtn5->click();
    QCOMPARE(w.Edit4->text(), u"100"_s);
    typeInto(w.Edit7, u"50"_s);
    typeInto(w.Edit5, u"50"_s);
    db().loseConnectionAtNextCommit(true);
    testsupport::lookUpFindsTheServerGone();
    w.spSkinButton3->click();
    db().clearInjectedFailures();
    QCOMPARE(m_ctx->prompt().lastText(), db::Database::outcomeUnknownMessage());
    QCOMPARE(w.Edit4->text(), u"150"_s);
    QCOMPARE(w.lookedUpCard().balance, Money::fromWhole(150));
    // What was typed went with the recharge that was saved.
    QVERIFY(w.Edit7->shownText().isEmpty());
    QVERIFY(w.Edit5->shownText().isEmpty());
}

// The answer to the recharge's commit is lost and the server stays down
// through the look-up and the read after it, so the window still shows the
// balance before the recharge. Once the server is back, the same amount typed
// and pressed again is not written from that balance: the press reads the
// card and asks the user to check it; the next press writes.
void TestCardWindows::staleRechargeIsNotWrittenAgain()
{
    issue(u"金卡"_s, u"6001"_s, u"100"_s);
    TFormczpzb w;
    w.show();
    typeInto(w.Edit6, u"6001"_s);
    w.BitBtn5->click();
    const auto typeAmounts = [&] {
        typeInto(w.Edit7, u"50"_s);
        typeInto(w.Edit5, u"50"_s);
    };
    typeAmounts();
    const QString vouchers = u"select count(*) as expr1001 from czpzb where khkh = '6001'"_s;
    const qint64 issued = count(vouchers);
    auto &prompt = m_ctx->prompt();
    prompt.clear();
    testsupport::ServerDownAtCommit down(db());
    w.spSkinButton3->click();
    QCOMPARE(prompt.texts(), QStringList({db::Database::outcomeUnknownMessage(), core::StaleUntilRead::readFirstMessage()}));
    QVERIFY(down.waiting().shown().contains(core::StaleUntilRead::readingMessage()));
    QCOMPARE(w.Edit4->text(), u"100"_s);
    QVERIFY(w.Edit7->shownText().isEmpty());

    down.back();
    typeAmounts();
    w.spSkinButton3->click();
    QCOMPARE(prompt.lastText(), core::StaleUntilRead::readAgainMessage());
    QCOMPARE(w.Edit4->text(), u"150"_s);
    QCOMPARE(count(vouchers), issued + 1);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = '6001' and ye = 1500000"_s), 1);

    w.spSkinButton3->click();
    QCOMPARE(count(vouchers), issued + 2);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = '6001' and ye = 2000000"_s), 1);
}

// The cash field keeps what was typed last time; the standard editing keys
// replace it, and a letter typed among the digits is no smaller amount.
void TestCardWindows::rechargeTakesTheAmountAsTyped()
{
    issue(u"金卡"_s, u"6001"_s, u"100"_s);
    TFormczpzb w;
    w.show();
    typeInto(w.Edit6, u"6001"_s);
    w.BitBtn5->click();

    // "3o0": the filter drops the o; the recharge must not credit 30.
    typeInto(w.Edit7, u"3o0"_s);
    QCOMPARE(w.Edit7->shownText(), u"30"_s);
    typeInto(w.Edit5, u"30"_s);
    w.spSkinButton3->click();
    QCOMPARE(m_ctx->prompt().lastText(), cards::CardRecharge::messageFor(cards::RechargeOutcome::BadCash));
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = '6001' and ye = 1000000"_s), 1);

    // Select all and type again: the field holds what was typed now, and the
    // refusal is gone with the dropped key.
    w.Edit7->setFocus();
    QTest::keyClick(w.Edit7, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.Edit7, u"270"_s);
    QCOMPARE(w.Edit7->shownText(), u"270"_s);
    w.Edit5->setFocus();
    QTest::keyClick(w.Edit5, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.Edit5, u"270"_s);
    QCOMPARE(w.Edit5->shownText(), u"270"_s);
    w.spSkinButton3->click();
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = '6001' and ye = 3700000"_s), 1);
}

void TestCardWindows::rechargeTakesTheNumberAsMeant_data()
{
    // Steps on the cash field: "k:" keys, "c:" typed characters without key
    // codes, "a" Ctrl+A, "z" Ctrl+Z and "p:" Ctrl+V as X sends them, "y"
    // Ctrl+Shift+Z, "i:" an input method's commit after its preedit.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("cash");      // taken, empty when refused
    QTest::addColumn<QString>("refusal");  // the first message, empty when none

    const QString badCash = cards::CardRecharge::messageFor(cards::RechargeOutcome::BadCash);
    QTest::newRow("typed over a dropped key") << QStringList{u"k:3o0"_s, u"a"_s, u"k:270"_s} << u"270"_s << u"270"_s << QString();
    QTest::newRow("pasted over a dropped key") << QStringList{u"k:3o0"_s, u"a"_s, u"p:270"_s} << u"270"_s << u"270"_s << QString();
    QTest::newRow("pasted after a dropped key") << QStringList{u"k:3o0"_s, u"p:5"_s} << u"305"_s << QString() << badCash;
    QTest::newRow("ideographic point committed") << QStringList{u"k:12"_s, u"i:。"_s, u"k:5"_s} << u"12.5"_s << u"12.5"_s << QString();
    QTest::newRow("full-width point committed") << QStringList{u"k:12"_s, u"i:．"_s, u"k:5"_s} << u"12.5"_s << u"12.5"_s << QString();
    QTest::newRow("full-width digits committed") << QStringList{u"k:1"_s, u"i:２７０"_s, u"k:5"_s} << u"12705"_s << u"12705"_s << QString();
    QTest::newRow("full-width digits typed") << QStringList{u"c:１２"_s} << u"12"_s << u"12"_s << QString();
    QTest::newRow("full-width digits pasted") << QStringList{u"p:３０"_s} << u"30"_s << u"30"_s << QString();
    QTest::newRow("Chinese committed") << QStringList{u"k:1"_s, u"i:五"_s, u"k:2"_s} << u"12"_s << QString() << badCash;
    QTest::newRow("pasted with a line break") << QStringList{u"p:270\n"_s} << u"270"_s << u"270"_s << QString();
    QTest::newRow("pasted among blanks") << QStringList{u"k:1"_s, u"p: 20\t"_s} << u"120"_s << u"120"_s << QString();
    // A refused paste leaves what it was pasted onto refused too.
    QTest::newRow("paste refused says why") << QStringList{u"k:12"_s, u"p:3o0"_s} << u"12"_s << QString() << badCash;
    QTest::newRow("blank pasted inside") << QStringList{u"k:3"_s, u"p:1 2"_s} << u"3"_s << QString() << badCash;
    QTest::newRow("blank typed inside") << QStringList{u"k:1 2"_s} << u"12"_s << QString() << badCash;
    QTest::newRow("comma typed over the whole") << QStringList{u"k:12"_s, u"a"_s, u"k:,5"_s} << u"5"_s << QString() << badCash;
    QTest::newRow("dropped key undone and redone") << QStringList{u"k:27o0"_s, u"z"_s, u"y"_s} << u"270"_s << QString() << badCash;
    QTest::newRow("undone after typing over a dropped key")
        << QStringList{u"k:3o0"_s, u"a"_s, u"k:5"_s, u"z"_s} << u"5"_s << u"5"_s << QString();
    QTest::newRow("zero-width space typed inside") << QStringList{u"k:12"_s, u"c:\u200B"_s, u"k:5"_s} << u"125"_s << QString() << badCash;
}

// The cash field holds the number the cashier meant, whatever way the
// characters came: keys, the keyboard's paste, an input method.
void TestCardWindows::rechargeTakesTheNumberAsMeant()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    QFETCH(QString, cash);
    QFETCH(QString, refusal);

    issue(u"金卡"_s, u"6001"_s, u"100"_s);
    TFormczpzb w;
    w.show();
    QApplication::setActiveWindow(&w);
    typeInto(w.Edit6, u"6001"_s);
    w.BitBtn5->click();
    w.Edit7->setFocus();
    w.Edit7->clear();
    m_ctx->prompt().clear();
    for (const QString &step : steps) {
        const QString arg = step.mid(2);
        switch (step.at(0).unicode()) {
        case u'k': QTest::keyClicks(w.Edit7, arg); break;
        case u'c': testsupport::typeCharacters(w.Edit7, arg); break;
        case u'a': testsupport::pressCtrl(w.Edit7, Qt::Key_A); break;
        case u'z': testsupport::pressCtrl(w.Edit7, Qt::Key_Z); break;
        case u'y': QTest::keyClick(w.Edit7, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); break;
        case u'p': testsupport::pasteByKey(w.Edit7, arg); break;
        case u'i': testsupport::commitInputMethod(w.Edit7, u"wu"_s, arg); break;
        }
        QCoreApplication::processEvents();
    }
    QCOMPARE(w.Edit7->shownText(), shown);
    w.Edit5->setText(u"1"_s);
    w.spSkinButton3->click();

    const QStringList said = m_ctx->prompt().texts();
    QCOMPARE(said.value(0), refusal.isEmpty() ? said.value(0) : refusal);
    if (cash.isEmpty()) {
        QCOMPARE(said.last(), cards::CardRecharge::messageFor(cards::RechargeOutcome::BadCash));
        QCOMPARE(count(u"select count(*) as expr1001 from czpzb"_s), 1);
        // Back to the field with its text selected: the next keys replace it.
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.Edit7));
        QCOMPARE(w.Edit7->selectedText(), w.Edit7->shownText());
        return;
    }
    QCOMPARE(said.last().right(5), u"充值成功!"_s);
    const qint64 cvalue = (Money::fromWhole(100) + *Money::parse(cash)).units();
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = '6001' and cvalue = %1"_s.arg(cvalue)), 1);
}

void TestCardWindows::dayReportAndReprint()
{
    CapturedForms forms;
    TFormczpzb w;
    w.show();
    w.spSkinButton1->click();  // no vouchers on the business date: nothing
    QCOMPARE(forms.previewed.size(), 0);

    issue(u"金卡"_s, u"6001"_s, u"100"_s);
    cards::RechargeRequest request{cards::CardRecharge(db()).lookup(u"6001"_s).first(), u"30"_s, u"35"_s};
    QCOMPARE(cards::CardRecharge(db()).recharge(request, cards::CardDesk::fromContext()).outcome,
             cards::RechargeOutcome::Recharged);
    w.spSkinButton1->click();
    QCOMPARE(forms.previewed.size(), 1);
    const report::ReportModel &day = forms.previewed.first();
    QCOMPARE(day.texts(report::BandKind::Detail).size(), 18);
    QCOMPARE(day.textsOf(u"total"_s), QStringList{u"130.00"_s});
    QCOMPARE(day.textsOf(u"jbr"_s), QStringList{u"张三"_s});

    {
        ModalAnswer answer = answerInputBox(u"2603150090002"_s);
        w.N1->trigger();
        QVERIFY(answer.wasAnswered());
    }
    QCOMPARE(forms.previewed.size(), 2);
    QCOMPARE(forms.previewed.last().textsOf(u"czpzh"_s), QStringList{u"CZ2603150090002"_s});
    QCOMPARE(forms.previewed.last().textsOf(u"bccz"_s), QStringList{u"35"_s});  // the credit, on a reprint
    QCOMPARE(forms.previewed.last().textsOf(u"QRLabel1"_s), QStringList{u"Vessa充值凭证表"_s});
}

void TestCardWindows::windowsFitASmallScreen_data()
{
    QTest::addColumn<QString>("windowClass");
    for (const char *cls : {"TFormblxk", "TFormczpzb", "TFormklx"})
        QTest::newRow(cls) << QString::fromLatin1(cls);
}

// Each window of the main window's commands fits a 1366 x 768 screen.
void TestCardWindows::windowsFitASmallScreen()
{
    QFETCH(QString, windowClass);
    cards::registerCardWindows();
    testsupport::checkFitsSmallScreen(windowClass);
}

QTEST_MAIN(TestCardWindows)
#include "tst_cardwindows.moc"
