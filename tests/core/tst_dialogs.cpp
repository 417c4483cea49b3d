// The small shared dialogs: date picker, please-wait box and the password boxes.

#include "core/ui/brdateform.h"
#include "core/ui/dialogfm.h"
#include "core/ui/forminputbox.h"
#include "core/ui/formqxmm.h"
#include "core/globalsettings.h"
#include "platform/inifile/inifile.h"
#include "tests/support/modalhelper.h"
#include "core/passwordhash.h"
#include "tests/support/testcontext.h"
#include "core/ui/tsfm.h"
#include "core/ui/printednotice.h"
#include "platform/notice/notice.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using testsupport::TestContext;

// Each slot gets its own TestContext(false), made in init and dropped in cleanup. The fixed clock
// and the recorded prompt messages come from it.
class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_ctx = std::make_unique<TestContext>(false); }
    void cleanup() { m_ctx.reset(); }

    void datePickerOpensOnToday();
    void printedFileIsNamed();
    void datePickerSteps_data();
    void datePickerSteps();
    void datePickerDoubleClickConfirmsThatDay();
    void datePickerKeys_data();
    void datePickerKeys();
    void datePickerModalCallingPattern();

    void waitBoxShowsAndCloses();
    void waitBoxClosesOnEnterOnly();

    void inputBox_data();
    void inputBox();
    void inputBoxEnterMovesToConfirm();

    void cancelPassword_data();
    void cancelPassword();
    void emptyCancelPasswordInTheIniFile_data();
    void emptyCancelPasswordInTheIniFile();
    void cancelPasswordClearsEditWhenShownAgain();

    void noPasswordOnScreen_data();
    void noPasswordOnScreen();

    void numericBoxKeys_data();
    void numericBoxKeys();
    void numericBoxEnter_data();
    void numericBoxEnter();
    void numericBoxCancelKeepsText();

private:
    std::unique_ptr<TestContext> m_ctx;
};

// ---------------------------------------------------------------------------
// Date picker

void TestDialogs::datePickerOpensOnToday()
{
    // With the clock at 18:40 on 15 March 2024, the picker opens on that day. The labels nf, yf
    // and rq show 2024, 3 and 15, and SelectedDate drops the time to midnight.
    m_ctx->clock().set(QDateTime(QDate(2024, 3, 15), QTime(18, 40)));
    TBrDateForm form;
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("选择日期"));
    QCOMPARE(form.Calendar->firstDayOfWeek(), Qt::Sunday);
    QCOMPARE(form.findChild<QLabel *>("nf")->text(), QStringLiteral("2024"));
    QCOMPARE(form.findChild<QLabel *>("yf")->text(), QStringLiteral("3"));
    QCOMPARE(form.findChild<QLabel *>("rq")->text(), QStringLiteral("15"));
    QCOMPARE(form.SelectedDate(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    // Keyboard focus starts inside the calendar.
    QVERIFY(form.Calendar->isAncestorOf(form.focusWidget()));
}

void TestDialogs::datePickerSteps_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QDate>("expected");

    // Each row lists the buttons clicked, in order, from the start date. Stepping keeps the day
    // where it can and otherwise takes the month's last day: 29 February 2024 back a year gives 28
    // February 2023, and 31 March 2024 back a month gives 29 February, 2024 being a leap year.
    QTest::newRow("previous year") << QDate(2024, 3, 15) << QStringList{"prioryear"} << QDate(2023, 3, 15);
    QTest::newRow("next year") << QDate(2024, 3, 15) << QStringList{"nextyear"} << QDate(2025, 3, 15);
    QTest::newRow("previous month over new year") << QDate(2024, 1, 10) << QStringList{"PrevMonthBtn"}
                                                  << QDate(2023, 12, 10);
    QTest::newRow("next month over new year") << QDate(2024, 12, 15) << QStringList{"NextMonthBtn"}
                                              << QDate(2025, 1, 15);
    QTest::newRow("29 February into a common year") << QDate(2024, 2, 29) << QStringList{"prioryear"}
                                                    << QDate(2023, 2, 28);
    QTest::newRow("31 March back one month") << QDate(2024, 3, 31) << QStringList{"PrevMonthBtn"}
                                             << QDate(2024, 2, 29);
    QTest::newRow("year there and back") << QDate(2024, 3, 15) << QStringList{"nextyear", "prioryear"}
                                         << QDate(2024, 3, 15);
}

void TestDialogs::datePickerSteps()
{
    QFETCH(QDate, start);
    QFETCH(QStringList, buttons);
    QFETCH(QDate, expected);
    m_ctx->clock().set(start.startOfDay());
    TBrDateForm form;
    form.show();
    for (const QString &name : buttons) {
        auto *button = form.findChild<QToolButton *>(name);
        QVERIFY2(button, qPrintable(name));
        button->click();
    }
    // The selected date, the calendar page shown and the three labels must all agree with the
    // expected date.
    QCOMPARE(form.SelectedDate(), expected.startOfDay());
    QCOMPARE(form.Calendar->yearShown(), expected.year());
    QCOMPARE(form.Calendar->monthShown(), expected.month());
    QCOMPARE(form.nf->text(), QString::number(expected.year()));
    QCOMPARE(form.yf->text(), QString::number(expected.month()));
    QCOMPARE(form.rq->text(), QString::number(expected.day()));
}

// Scans the calendar's table model row by row and returns the first cell whose text is the day
// number, or an invalid index if none matches. Days of neighbouring months shown on the page can
// match too, so the result is only unambiguous for a number shown once.
static QModelIndex dayCell(QTableView *view, int day)
{
    QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            if (i.data().toString() == QString::number(day))
                return i;
        }
    }
    return {};
}

void TestDialogs::datePickerDoubleClickConfirmsThatDay()
{
    m_ctx->clock().set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    TBrDateForm form;
    form.show();
    auto *view = form.Calendar->findChild<QTableView *>();
    QVERIFY(view);
    const QModelIndex cell = dayCell(view, 20);  // the only 20 on the March 2024 page
    QVERIFY(cell.isValid());
    // Clicks are aimed at the centre of the cell's rectangle, in viewport coordinates.
    const QPoint at = view->visualRect(cell).center();
    // A double-click arrives as a click followed by the second press.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(form.isVisible());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The double-click accepts the picker, closes it and selects 20 March at midnight.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.SelectedDate(), QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
}

void TestDialogs::datePickerKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter confirms") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TestDialogs::datePickerKeys()
{
    QFETCH(int, key);
    QFETCH(int, result);
    TBrDateForm form;
    form.show();
    // A new dialog's result is already Rejected (0), so it is set to -1 first; otherwise the
    // Escape row would pass without the key doing anything.
    form.setResult(-1);
    auto *view = form.Calendar->findChild<QTableView *>();
    // The key goes to the calendar's table view, not to the form.
    QTest::keyClick(view, Qt::Key(key));
    QCOMPARE(form.result(), result);
    QVERIFY(!form.isVisible());
}

// The callers' pattern: exec(); on OK read the date; a cancelled picker leaves the caller's edit alone.
void TestDialogs::datePickerModalCallingPattern()
{
    m_ctx->clock().set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    TBrDateForm form;
    // The callback acts on the modal widget while exec runs: it moves one month on and presses OK,
    // so 15 March becomes 15 April.
    testsupport::ModalAnswer answer([](QWidget *w) {
        w->findChild<QToolButton *>("NextMonthBtn")->click();
        w->findChild<QPushButton *>("OKBtn")->click();
    });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QVERIFY(answer.wasAnswered());
    QCOMPARE(form.SelectedDate().toString("yyyy-MM-dd"), QStringLiteral("2024-04-15"));

    // The same form is opened again and cancelled; only the Rejected result is checked.
    testsupport::ModalAnswer cancel([](QWidget *w) { w->findChild<QPushButton *>("cancelBtn")->click(); });
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QVERIFY(cancel.wasAnswered());
}

// ---------------------------------------------------------------------------
// Please-wait box

void TestDialogs::waitBoxShowsAndCloses()
{
    Ttsfm box;
    QCOMPARE(box.windowTitle(), QStringLiteral("信息提示框"));
    // The box is not modal, so start returns while the box stays on screen.
    QVERIFY(!box.isModal());
    box.start(QStringLiteral("系统正在初始化数据库,请稍候..."));
    QVERIFY(box.isVisible());
    QCOMPARE(box.Label1->text(), QStringLiteral("系统正在初始化数据库,请稍候..."));
    QVERIFY(box.animationActive());
    QCOMPARE(box.Animate1->maximum(), 0);  // busy
    // finish hides the box and stops the animation.
    box.finish();
    QVERIFY(!box.isVisible());
    QVERIFY(!box.animationActive());
    QCOMPARE(box.Label1->text(), QStringLiteral("系统正在初始化数据库,请稍候..."));  // kept between uses
}

void TestDialogs::waitBoxClosesOnEnterOnly()
{
    Ttsfm box;
    box.start(QStringLiteral("正在办理您的卡,请稍等..."));
    // Escape leaves the box open; only Return closes it.
    QTest::keyClick(&box, Qt::Key_Escape);
    QVERIFY(box.isVisible());
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(!box.isVisible());
}

// ---------------------------------------------------------------------------
// Checkout password box

void TestDialogs::inputBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");  // empty: closed by the caption
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");

    // Confirming with text closes the box and returns the text. Confirming empty shows its message
    // and stays open with focus on Edit1. Leaving by BitBtn2 or by the caption returns empty text
    // even after typing.
    QTest::newRow("confirm typed text") << "a1b2" << "BitBtn1" << false << "a1b2" << "";
    QTest::newRow("confirm empty stays open") << "" << "BitBtn1" << true << "" << "密码不能为空！";
    QTest::newRow("back after typing") << "a1b2" << "BitBtn2" << false << "" << "";
    QTest::newRow("closed by the caption") << "a1b2" << "" << false << "" << "";
}

void TestDialogs::inputBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(bool, open);
    QFETCH(QString, result);
    QFETCH(QString, message);

    TForminputbox box;
    // Text put in before show is cleared when the box appears, and typedText starts empty.
    box.Edit1->setText(QStringLiteral("left over"));
    box.show();
    QCOMPARE(box.typedText(), QString());
    QCOMPARE(box.Edit1->text(), QString());
    QCOMPARE(box.Edit1->echoMode(), QLineEdit::Password);

    QTest::keyClicks(box.Edit1, typed);
    // An empty button name means the box is closed as if by its caption, through close().
    if (button.isEmpty())
        box.close();
    else
        box.findChild<QPushButton *>(button)->click();

    QCOMPARE(box.isVisible(), open);
    QCOMPARE(box.typedText(), result);
    // Rows without a message expect lastText to be empty, meaning no prompt was shown.
    QCOMPARE(m_ctx->prompt().lastText(), message);
    if (open)
        QCOMPARE(box.focusWidget(), static_cast<QWidget *>(box.Edit1));
}

void TestDialogs::inputBoxEnterMovesToConfirm()
{
    TForminputbox box;
    box.show();
    QTest::keyClicks(box.Edit1, QStringLiteral("9"));
    // Return in Edit1 only moves focus to BitBtn1. typedText stays empty until Return on that
    // button confirms.
    QTest::keyClick(box.Edit1, Qt::Key_Return);
    QVERIFY(box.isVisible());  // Enter does not confirm by itself
    QCOMPARE(box.focusWidget(), static_cast<QWidget *>(box.BitBtn1));
    QCOMPARE(box.typedText(), QString());
    QTest::keyClick(box.BitBtn1, Qt::Key_Return);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.typedText(), QStringLiteral("9"));
}

// ---------------------------------------------------------------------------
// Table-cancel password

void TestDialogs::cancelPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");  // a button's name, or "enter"
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("message");

    // The stored password is the hash of 8642. Only 8642 passes, whether by BitBtn1 or by Enter.
    // Typing the stored hash text itself is refused, so the stored text is not compared to the
    // input as it stands. BitBtn2 closes without a message, and passwordOk stays false even after
    // the right password.
    QTest::newRow("right password") << "8642" << "BitBtn1" << true << false << "";
    QTest::newRow("right password, Enter") << "8642" << "enter" << true << false << "";
    QTest::newRow("wrong password") << "8643" << "BitBtn1" << false << true << "取消密码不对！";
    QTest::newRow("old default") << "517" << "BitBtn1" << false << true << "取消密码不对！";
    QTest::newRow("empty") << "" << "BitBtn1" << false << true << "取消密码不对！";
    QTest::newRow("stored text typed back") << "<stored>" << "BitBtn1" << false << true << "取消密码不对！";
    QTest::newRow("cancel after the right password") << "8642" << "BitBtn2" << false << false << "";
}

void TestDialogs::cancelPassword()
{
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(bool, ok);
    QFETCH(bool, open);
    QFETCH(QString, message);

    GlobalSettings().TableCancelPassword = core::hashPassword(QStringLiteral("8642"));
    // The "<stored>" marker stands for the hash now held in the settings.
    if (typed == "<stored>")
        typed = GlobalSettings().TableCancelPassword;
    TFormqxmm box;
    QCOMPARE(box.windowTitle(), QStringLiteral("请输入密码"));
    box.show();
    box.Edit1->setText(typed);
    if (action == "enter")
        QTest::keyClick(box.Edit1, Qt::Key_Return);
    else
        box.findChild<QPushButton *>(action)->click();

    QCOMPARE(box.passwordOk(), ok);
    QCOMPARE(box.isVisible(), open);
    QCOMPARE(m_ctx->prompt().lastText(), message);
}

void TestDialogs::emptyCancelPasswordInTheIniFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty entry") << "" << true;
    QTest::newRow("any other entry") << "517" << false;
}

void TestDialogs::emptyCancelPasswordInTheIniFile()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    // An empty strqxmm value under Judge is saved to the ini file and reloaded, giving an empty
    // TableCancelPassword. Then only an empty entry passes and closes the box, while 517 is
    // refused and the box stays open.
    IniFile ini(m_ctx->iniFileName());
    QVERIFY(ini.load());
    ini.setValue(QStringLiteral("Judge"), QStringLiteral("strqxmm"), QString());
    QVERIFY(ini.save());
    GlobalSettings().LoadSettings();
    QCOMPARE(GlobalSettings().TableCancelPassword, QString());
    TFormqxmm box;
    box.show();
    box.Edit1->setText(typed);
    box.BitBtn1->click();
    QCOMPARE(box.passwordOk(), ok);
    QCOMPARE(box.isVisible(), !ok);
}

void TestDialogs::cancelPasswordClearsEditWhenShownAgain()
{
    TFormqxmm box;
    box.show();
    QTest::keyClicks(box.Edit1, QStringLiteral("123"));
    // Cancelling and showing again clears the typed text and puts focus back in Edit1.
    box.BitBtn2->click();
    box.show();
    QCOMPARE(box.Edit1->text(), QString());
    QCOMPARE(box.focusWidget(), static_cast<QWidget *>(box.Edit1));
}

// No dialog that asks for a password shows a stored or a default password.
void TestDialogs::noPasswordOnScreen_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("checkout password box") << "Forminputbox";
    QTest::newRow("table-cancel password") << "Formqxmm";
    QTest::newRow("numeric password box") << "Dialogfm";
}

void TestDialogs::noPasswordOnScreen()
{
    QFETCH(QString, dialog);
    // The stored value is the hash of 517. Neither the plain text nor the hash may appear in the
    // title, labels, button texts, edit texts or placeholders.
    GlobalSettings().TableCancelPassword = core::hashPassword(QStringLiteral("517"));
    const QString stored = GlobalSettings().TableCancelPassword;
    std::unique_ptr<QDialog> box;
    // Any name other than the first two builds the numeric box.
    if (dialog == "Forminputbox")
        box = std::make_unique<TForminputbox>();
    else if (dialog == "Formqxmm")
        box = std::make_unique<TFormqxmm>();
    else
        box = std::make_unique<TDialogfm>();
    box->show();

    QStringList shown{box->windowTitle()};
    for (auto *l : box->findChildren<QLabel *>())
        shown << l->text();
    for (auto *b : box->findChildren<QAbstractButton *>())
        shown << b->text();
    for (auto *e : box->findChildren<QLineEdit *>()) {
        shown << e->text() << e->placeholderText();
        // Every line edit in each dialog must hide its input.
        QCOMPARE(e->echoMode(), QLineEdit::Password);
    }
    for (const QString &text : shown) {
        QVERIFY2(!text.contains(QStringLiteral("517")), qPrintable(text));
        QVERIFY2(!text.contains(stored), qPrintable(text));
    }
}

// ---------------------------------------------------------------------------
// Numeric password box of the operators window

void TestDialogs::numericBoxKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    // keyClicks sends each character as a key press. Letters, signs and spaces are dropped and an
    // eighth digit is refused. \b arrives as Backspace, so "12\b3" leaves 1 after the backspace
    // and then 13.
    QTest::newRow("digits and point") << "12.5" << "12.5";
    QTest::newRow("letters and signs dropped") << "1a2B-3 +" << "123";
    QTest::newRow("at most seven") << "123456789" << "1234567";
    QTest::newRow("backspace passes") << "12\b3" << "13";
}

void TestDialogs::numericBoxKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    TDialogfm box;
    QCOMPARE(box.windowTitle(), QStringLiteral("对话输入框"));
    box.show();
    QTest::keyClicks(box.Edit1, keys);
    QCOMPARE(box.Edit1->text(), text);
    // Pasted text meets the same rule.
    box.Edit1->clear();
    // Inserting "x1" leaves the edit empty: the whole insert is refused, not just the letter.
    box.Edit1->insert(QStringLiteral("x1"));
    QCOMPARE(box.Edit1->text(), QString());
}

void TestDialogs::numericBoxEnter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("open");
    // Enter with text closes the box as accepted; on an empty edit the box stays open. Either way
    // the typed text remains in Edit1.
    QTest::newRow("Enter with a password confirms") << "42" << false;
    QTest::newRow("Enter on an empty edit does nothing") << "" << true;
}

void TestDialogs::numericBoxEnter()
{
    QFETCH(QString, typed);
    QFETCH(bool, open);
    TDialogfm box;
    box.show();
    QTest::keyClicks(box.Edit1, typed);
    QTest::keyClick(box.Edit1, Qt::Key_Return);
    QCOMPARE(box.isVisible(), open);
    QCOMPARE(box.Edit1->text(), typed);
    if (!open)
        QCOMPARE(box.result(), int(QDialog::Accepted));
}

// The operators window reads the text whichever button closed the box.
void TestDialogs::numericBoxCancelKeepsText()
{
    TDialogfm box;
    // The callback types 4321 and presses BitBtn2 while exec runs; the text must still be in Edit1
    // after exec returns.
    testsupport::ModalAnswer answer([](QWidget *w) {
        QTest::keyClicks(w->findChild<QLineEdit *>("Edit1"), QStringLiteral("4321"));
        w->findChild<QPushButton *>("BitBtn2")->click();
    });
    box.exec();
    QVERIFY(answer.wasAnswered());
    QCOMPARE(box.Edit1->text(), QStringLiteral("4321"));
}

// Returns the first visible widget named PrintedNotice, cast to Notice. It returns null if none is
// visible or the cast fails.
static Notice *printedNotice()
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("PrintedNotice") && w->isVisible())
            return qobject_cast<Notice *>(w);
    return nullptr;
}

void TestDialogs::printedFileIsNamed()
{
    // A plain print shows no notice; saving as PDF shows one whose text names the file.
    core::tellWherePrinted({report::PrintOutcome::Printed, QString()});
    QVERIFY(!printedNotice());
    const QString file = QStringLiteral("/home/cashier/Documents/充值凭证.pdf");
    core::tellWherePrinted({report::PrintOutcome::SavedAsPdf, file});
    Notice *notice = printedNotice();
    QVERIFY(notice);
    QVERIFY2(notice->text().contains(file), qPrintable(notice->text()));
    // The close timer is started with interval 0 so the notice closes on the next pass of the
    // event loop. QTRY_VERIFY keeps processing events until the notice is gone or the wait times
    // out.
    notice->closeTimer().setInterval(0);
    notice->closeTimer().start();
    QTRY_VERIFY(!printedNotice());
}

// QTEST_MAIN builds the application object and runs every slot of TestDialogs.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
