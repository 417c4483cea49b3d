// The operators window: new and modified operators, their checks, deleting,
// the super user, the password box on save and the password change; and the
// two password dialogs the operators window and the card windows share.

#include "core/dbhouse.h"
#include "core/ui/dialogfm.h"
#include "core/login.h"
#include "tests/support/modalhelper.h"
#include "core/ui/mmlr1_fm.h"
#include "core/ui/mmlr99_fm.h"
#include "core/operators.h"
#include "core/passwordhash.h"
#include "core/dbsetup.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "tests/support/testdatabase.h"
#include "core/ui/userfm.h"
#include "core/ui/corewindows.h"
#include "core/ui/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using testsupport::TestContext;

namespace {

using testsupport::ModalAnswer;
using testsupport::type;

// Answers the numeric password box of the save: types the text and presses
// "确定", or "取消" when accept is false.
ModalAnswer *passwordBox(std::unique_ptr<ModalAnswer> &holder, const QString &text, bool accept = true)
{
    // The answer object lives in the caller's holder, so it outlasts this call; calling again with
    // the same holder replaces the earlier answer, which passwordBoxOfNewOperator does before its
    // second save.
    holder = std::make_unique<ModalAnswer>([text, accept](QWidget *w) {
        auto *box = qobject_cast<TDialogfm *>(w);
        // QVERIFY here records the failure and returns only from the lambda, so a dialog of
        // another type is left unanswered rather than filled.
        QVERIFY(box);
        box->Edit1->setText(text);
        (accept ? box->BitBtn1 : box->BitBtn2)->click();
    });
    return holder.get();
}

} // namespace

// Every slot expects the operator table to hold only the super user row admin|admin|001 at its
// start, as lastOperatorIsNotDeleted and saveWithNothingPendingChangesNothing show, and adds any
// other operators it needs itself.
class TestOperators : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newOperatorIsSavedHashedAndLogsIn();
    void saveRefusals_data();
    void saveRefusals();
    void passwordBoxOfNewOperator_data();
    void passwordBoxOfNewOperator();
    void modifiedOperatorKeepsPasswordUnlessGiven_data();
    void modifiedOperatorKeepsPasswordUnlessGiven();
    void saveWithNothingPendingChangesNothing();
    void superUserCannotBeModifiedOrDeleted();
    void deleteOperator_data();
    void deleteOperator();
    void lastOperatorIsNotDeleted();
    void deleteDropsAPendingNewOperator();
    void passwordChange_data();
    void passwordChange();
    void windowsOpenAndClose_data();
    void windowsOpenAndClose();

    // The last three slots drive the two password dialogs on their own, outside the operators
    // window.
    void passwordDialogs_data();
    void passwordDialogs();
    void dialogKeys();
    void closedDialogsGiveNoPassword();

private:
    // Takes the id before the password, while testsupport::insertOperator takes the password
    // before the id; the body reorders them.
    void addOperator(const QString &code, const QString &name, const QString &id, const QString &password);
    // Each row comes back as code|name|id. The expected lists put numeric codes before admin, so
    // every comparison depends on the order operatorRows returns.
    QStringList operators();
    // Returns what is stored for the code's password; tests compare it before and after a save to
    // prove it did not change.
    QString storedHash(const QString &code);
    void clickRow(Tuserfm &w, const QString &code);
    core::LoginOutcome login(const QString &code, const QString &password);
    // Created fresh in init and released in cleanup, so no prompt record or preset answer carries
    // over between test rows.
    std::unique_ptr<TestContext> m_ctx;
};

void TestOperators::init()
{
    m_ctx = std::make_unique<TestContext>();
}

void TestOperators::cleanup()
{
    m_ctx.reset();
}

void TestOperators::addOperator(const QString &code, const QString &name, const QString &id, const QString &password)
{
    testsupport::insertOperator(dbhouse().adoacccon, code, name, password, id);
}

QStringList TestOperators::operators()
{
    return testsupport::operatorRows(dbhouse().adoacccon);
}

QString TestOperators::storedHash(const QString &code)
{
    return testsupport::storedPasswordHash(dbhouse().adoacccon, code);
}

void TestOperators::clickRow(Tuserfm &w, const QString &code)
{
    // Finds the code in column 0 of the grid's model and clicks the centre of that cell with the
    // mouse. The super user test shows that a click sets vars().SelectedUserCode, which a change
    // of row made in other ways does not do.
    QAbstractItemModel *model = w.DBGrid1->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r, 0);
        if (index.data().toString() == code) {
            QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, w.DBGrid1->visualRect(index).center());
            // Checks that the click really moved the window's current row to the matched one.
            QCOMPARE(w.currentRow(), r);
            return;
        }
    }
    // QFAIL in a helper returns only from the helper; the calling test is already marked failed
    // but keeps running.
    QFAIL(qPrintable(QStringLiteral("no row %1 in the grid").arg(code)));
}

core::LoginOutcome TestOperators::login(const QString &code, const QString &password)
{
    // A fresh LoginService each time; on Success it sets vars().CurrentUserId and
    // vars().CurrentOperator, which the first test reads.
    core::LoginService service;
    return service.attempt(testsupport::testDatabase().settings().host, code, password);
}

// ---------------------------------------------------------------------------
// Operators window

void TestOperators::newOperatorIsSavedHashedAndLogsIn()
{
    Tuserfm w;
    w.show();
    // The window opens on the super user's row with the name box read-only.
    QCOMPARE(w.DBEdit1->text(), QStringLiteral("admin"));
    QVERIFY(w.DBEdit2->isReadOnly());
    // The click on spSkinButton1 empties the code box, starting a new row.
    w.spSkinButton1->click();
    QVERIFY(w.DBEdit1->text().isEmpty());
    type(w.DBEdit1, QStringLiteral("007"));
    // Each box below is typed into directly, so the test does not depend on where this Enter moves
    // the focus.
    QTest::keyClick(w.DBEdit1, Qt::Key_Return);
    type(w.DBEdit2, QStringLiteral("小王"));
    type(w.DBEdit3, QStringLiteral("1a01"));  // the letter is refused by the id box
    // The letter is dropped and the three digits remain, which meets the three-character id rule
    // checked in saveRefusals.
    QCOMPARE(w.DBEdit3->text(), QStringLiteral("101"));
    std::unique_ptr<ModalAnswer> box;
    // The answer is installed before the key press because the password box is modal and opens
    // inside that press.
    passwordBox(box, QStringLiteral("1234567"));
    QTest::keyClick(w.DBEdit3, Qt::Key_Return);  // Enter in the id box saves
    QVERIFY(box->wasAnswered());
    QCOMPARE(m_ctx->prompt().texts(), QStringList());

    QCOMPARE(operators(), (QStringList{QStringLiteral("007|小王|101"), QStringLiteral("admin|admin|001")}));
    const QString hash = storedHash(QStringLiteral("007"));
    // The stored value is not the plain password, yet verifyPassword accepts it.
    QVERIFY(hash != QStringLiteral("1234567"));
    QVERIFY(core::verifyPassword(hash, QStringLiteral("1234567")));
    // Back in the browse state on the first row.
    QVERIFY(w.DBEdit1->isReadOnly());
    QVERIFY(w.DBEdit2->isReadOnly());
    QCOMPARE(w.DBEdit1->text(), QStringLiteral("007"));

    // The stored row logs in with the typed seven-digit password.
    QCOMPARE(login(QStringLiteral("007"), QStringLiteral("1234567")), core::LoginOutcome::Success);
    QCOMPARE(vars().CurrentUserId, QStringLiteral("101"));
    QCOMPARE(vars().CurrentOperator, QStringLiteral("小王"));
}

void TestOperators::saveRefusals_data()
{
    QTest::addColumn<QString>("modify");  // code of the row modified; empty: a new operator
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The duplicate-code rows expect the pending row to be dropped (stillPending false) and do not
    // check focus; every other refusal keeps the row pending with focus on the box at fault.
    QTest::addColumn<bool>("stillPending");

    QTest::newRow("empty code") << "" << "" << "小李" << "102" << "请输入用户代号!" << "DBEdit1" << true;
    // Spaces alone count as an empty code.
    QTest::newRow("blank code") << "" << "   " << "小李" << "102" << "请输入用户代号!" << "DBEdit1" << true;
    QTest::newRow("empty name") << "" << "009" << "" << "102" << "请输入用户姓名!" << "DBEdit2" << true;
    QTest::newRow("empty id") << "" << "009" << "小李" << "" << "请输入用户ID号!" << "DBEdit3" << true;
    // Both two and four characters are refused: the id must be exactly three.
    QTest::newRow("id of two") << "" << "009" << "小李" << "10" << "输入用户ID号长度应为3位!" << "DBEdit3" << true;
    QTest::newRow("id of four") << "" << "009" << "小李" << "1020" << "输入用户ID号长度应为3位!" << "DBEdit3" << true;
    // 001 is the super user's id.
    QTest::newRow("id of another, new") << "" << "009" << "小李" << "001" << "用户ID不能重复！" << "DBEdit3" << true;
    // Operator 008 is given 007's id while being modified.
    QTest::newRow("id of another, modified") << "008" << "008" << "小张" << "007" << "用户ID不能重复！" << "DBEdit3"
                                             << true;
    QTest::newRow("code taken") << "" << "008" << "小李" << "102" << "用户重复，请重新输入!" << "" << false;
    // The code check ignores case, so ADMIN clashes with admin.
    QTest::newRow("code of the super user in capitals") << "" << "ADMIN" << "小李" << "102" << "用户重复，请重新输入!"
                                                        << "" << false;
    QTest::newRow("code taken, modified") << "008" << "007" << "小张" << "008" << "用户重复，请重新输入!" << ""
                                          << false;
}

void TestOperators::saveRefusals()
{
    QFETCH(QString, modify);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(bool, stillPending);
    // Both operators have ids equal to their codes, so 007 and 008 serve both as a taken code and
    // as a taken id.
    addOperator(QStringLiteral("007"), QStringLiteral("小王"), QStringLiteral("007"), QStringLiteral("1"));
    addOperator(QStringLiteral("008"), QStringLiteral("小张"), QStringLiteral("008"), QStringLiteral("1"));
    const QStringList before = operators();
    Tuserfm w;
    w.show();
    // The window is made active before typing because the end of the test checks which box holds
    // focus.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    if (modify.isEmpty()) {
        w.spSkinButton1->click();
    } else {
        clickRow(w, modify);
        w.spSkinButton2->click();
        // Each box is emptied with select-all and Backspace so the typed values replace the row's
        // values instead of being appended to them.
        for (QLineEdit *e : {w.DBEdit1, w.DBEdit2, w.DBEdit3}) {
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Backspace);
        }
    }
    type(w.DBEdit1, code);
    type(w.DBEdit2, name);
    type(w.DBEdit3, id);
    // This answer only rejects; it exists to tell whether the password box opened at all.
    ModalAnswer box([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    w.spSkinButton5->click();
    QVERIFY(!box.wasAnswered());  // refused before the password is asked
    QCOMPARE(m_ctx->prompt().texts(), QStringList{message});
    QCOMPARE(m_ctx->prompt().requests().last().title, QStringLiteral("提示"));
    if (!focus.isEmpty())
        QCOMPARE(w.focusWidget()->objectName(), focus);
    QCOMPARE(w.operators().isPending(), stillPending);
    // A refused save leaves the table exactly as it was.
    QCOMPARE(operators(), before);
}

void TestOperators::passwordBoxOfNewOperator_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    // A cancelled box, an empty confirmed box and a non-whole number such as 1.5 are each refused
    // with a message.
    QTest::newRow("cancelled") << false << "123" << "请输入密码!";
    QTest::newRow("confirmed empty") << true << "" << "请输入密码!";
    QTest::newRow("not a whole number") << true << "1.5" << "密码必须为数字值！";
}

// A new operator is not stored without a password the login accepts; the row
// stays pending, and the next save with a password stores it.
void TestOperators::passwordBoxOfNewOperator()
{
    QFETCH(bool, accept);
    QFETCH(QString, password);
    QFETCH(QString, message);
    Tuserfm w;
    w.show();
    w.spSkinButton1->click();
    type(w.DBEdit1, QStringLiteral("009"));
    type(w.DBEdit2, QStringLiteral("小李"));
    type(w.DBEdit3, QStringLiteral("109"));
    std::unique_ptr<ModalAnswer> box;
    // The answer fills the box with the row's text and confirms or cancels it.
    passwordBox(box, password, accept);
    w.spSkinButton5->click();
    QVERIFY(box->wasAnswered());
    QCOMPARE(m_ctx->prompt().texts(), QStringList{message});
    QCOMPARE(operators(), QStringList{QStringLiteral("admin|admin|001")});
    // The new row is still being appended, so a second save can store it.
    QVERIFY(w.operators().isAppending());

    // This replaces the first answer in the holder. The leading zero of 0123 is kept, since the
    // login below succeeds with that exact text.
    passwordBox(box, QStringLiteral("0123"));
    w.spSkinButton5->click();
    // Only the first save's message is recorded; the second save shows none.
    QCOMPARE(m_ctx->prompt().texts().size(), 1);
    QCOMPARE(operators(), (QStringList{QStringLiteral("009|小李|109"), QStringLiteral("admin|admin|001")}));
    QCOMPARE(login(QStringLiteral("009"), QStringLiteral("0123")), core::LoginOutcome::Success);
}

void TestOperators::modifiedOperatorKeepsPasswordUnlessGiven_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("validPassword");

    // A cancelled box keeps the old password 123 even though 999 was typed, an empty confirmed box
    // keeps it too, and only 456 replaces it.
    QTest::newRow("box cancelled") << false << "999" << "123";
    QTest::newRow("box confirmed empty") << true << "" << "123";
    QTest::newRow("new password") << true << "456" << "456";
}

void TestOperators::modifiedOperatorKeepsPasswordUnlessGiven()
{
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    QFETCH(QString, validPassword);
    addOperator(QStringLiteral("007"), QStringLiteral("小王"), QStringLiteral("007"), QStringLiteral("123"));
    Tuserfm w;
    w.show();
    clickRow(w, QStringLiteral("007"));
    w.spSkinButton2->click();
    QVERIFY(!w.DBEdit2->isReadOnly());
    // No text is selected, so the typed character is appended to the existing name, giving the 小王甲
    // expected below.
    type(w.DBEdit2, QStringLiteral("甲"));
    // Selected first so that 017 replaces 007 instead of being appended to it.
    w.DBEdit3->selectAll();
    type(w.DBEdit3, QStringLiteral("017"));
    std::unique_ptr<ModalAnswer> box;
    passwordBox(box, typed, accept);
    w.spSkinButton5->click();
    QVERIFY(box->wasAnswered());
    // Unlike a new operator, a cancelled or empty box is not refused here.
    QCOMPARE(m_ctx->prompt().texts(), QStringList());
    QCOMPARE(operators(), (QStringList{QStringLiteral("007|小王甲|017"), QStringLiteral("admin|admin|001")}));
    QVERIFY(core::verifyPassword(storedHash(QStringLiteral("007")), validPassword));
    QCOMPARE(login(QStringLiteral("007"), validPassword), core::LoginOutcome::Success);
}

void TestOperators::saveWithNothingPendingChangesNothing()
{
    const QString adminHash = storedHash(QStringLiteral("admin"));
    Tuserfm w;
    w.show();
    std::unique_ptr<ModalAnswer> box;
    passwordBox(box, QStringLiteral("555"));
    // With no row pending, the save still opens the password box, then shows the duplicate-code
    // message; neither the rows nor the super user's hash change.
    w.spSkinButton5->click();
    QVERIFY(box->wasAnswered());
    QCOMPARE(m_ctx->prompt().texts(), QStringList{QStringLiteral("用户重复，请重新输入!")});
    QCOMPARE(storedHash(QStringLiteral("admin")), adminHash);
    QCOMPARE(operators(), QStringList{QStringLiteral("admin|admin|001")});
}

void TestOperators::superUserCannotBeModifiedOrDeleted()
{
    // A non-numeric code, used at the end to show the code box becoming writable again.
    addOperator(QStringLiteral("zhang"), QStringLiteral("小张"), QStringLiteral("007"), QStringLiteral("123"));
    const QStringList before = operators();
    const QString adminHash = storedHash(QStringLiteral("admin"));
    Tuserfm w;
    w.show();
    const QString refused = QStringLiteral("超级用户不能修改！");

    // The id box is writable on every row, but the super user's row is not saved.
    QCOMPARE(w.DBEdit1->text(), QStringLiteral("admin"));
    // The code box is read-only on the super user's row.
    QVERIFY(w.DBEdit1->isReadOnly());
    w.DBEdit3->selectAll();
    type(w.DBEdit3, QStringLiteral("999"));
    // Typing in the id box alone makes the row pending.
    QVERIFY(w.operators().isPending());
    ModalAnswer box([](QWidget *d) { qobject_cast<QDialog *>(d)->reject(); });
    w.spSkinButton5->click();
    // The refusal comes before the password box is asked for.
    QVERIFY(!box.wasAnswered());
    QCOMPARE(m_ctx->prompt().lastText(), refused);
    // The refused row is no longer pending, and its id box shows the stored 001 again.
    QVERIFY(!w.operators().isPending());
    QCOMPARE(w.DBEdit3->text(), QStringLiteral("001"));

    // After a click on its row, modify and delete refuse.
    clickRow(w, QStringLiteral("admin"));
    // The click stores the code in capitals.
    QCOMPARE(vars().SelectedUserCode, QStringLiteral("ADMIN"));
    w.spSkinButton2->click();
    QCOMPARE(m_ctx->prompt().lastText(), refused);
    QVERIFY(w.DBEdit1->isReadOnly());
    QVERIFY(w.DBEdit2->isReadOnly());
    // spSkinButton3 is refused the same way on this row.
    w.spSkinButton3->click();
    QCOMPARE(m_ctx->prompt().lastText(), refused);
    // Three refusals so far: the save, spSkinButton2 and spSkinButton3.
    QCOMPARE(m_ctx->prompt().texts().size(), 3);

    // Without the click, the delete asks first and then refuses.
    w.spSkinButton1->click();
    // After spSkinButton1 and then spSkinButton4, the current row is back on admin but
    // SelectedUserCode is cleared, so the refusal no longer comes first.
    w.spSkinButton4->click();
    QVERIFY(vars().SelectedUserCode.isEmpty());
    QCOMPARE(w.DBEdit1->text(), QStringLiteral("admin"));
    // Yes is preset for the question that now comes before the refusal.
    m_ctx->prompt().answerNext(core::Yes);
    w.spSkinButton3->click();
    // mid(3) skips the three earlier refusals; the question comes first and the super user refusal
    // second.
    QCOMPARE(m_ctx->prompt().texts().mid(3),
             (QStringList{QStringLiteral("您确定要删除该记录吗？!"), QStringLiteral("超级用户，不能删除!")}));

    QCOMPARE(operators(), before);
    QCOMPARE(storedHash(QStringLiteral("admin")), adminHash);

    // Another row makes the code box writable again.
    clickRow(w, QStringLiteral("zhang"));
    // The code box is writable on this row even though it was read-only on admin's row.
    QVERIFY(!w.DBEdit1->isReadOnly());
}

void TestOperators::deleteOperator_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("yes") << int(core::Yes) << QStringList{QStringLiteral("008|小张|008"), QStringLiteral("admin|admin|001")};
    QTest::newRow("no") << int(core::No)
                        << QStringList{QStringLiteral("007|小王|007"), QStringLiteral("008|小张|008"),
                                       QStringLiteral("admin|admin|001")};
}

void TestOperators::deleteOperator()
{
    QFETCH(int, answer);
    QFETCH(QStringList, remaining);
    addOperator(QStringLiteral("007"), QStringLiteral("小王"), QStringLiteral("007"), QStringLiteral("1"));
    addOperator(QStringLiteral("008"), QStringLiteral("小张"), QStringLiteral("008"), QStringLiteral("1"));
    // A grant row for 007 is added so the test can show that deleting the operator leaves it.
    db::Query q(dbhouse().adoacccon);
    q.setSql(QStringLiteral("insert into yhqxb (loginuser, funcename, funccname) values ('007', 's_ctsz', '餐台设置')"));
    q.exec();
    Tuserfm w;
    w.show();
    clickRow(w, QStringLiteral("007"));
    // The preset reply answers the delete question, which must offer Yes and No.
    m_ctx->prompt().answerNext(answer);
    w.spSkinButton3->click();
    QCOMPARE(m_ctx->prompt().texts(), QStringList{QStringLiteral("您确定要删除该记录吗？!")});
    QCOMPARE(m_ctx->prompt().requests().first().title, QStringLiteral("提示"));
    QCOMPARE(m_ctx->prompt().requests().first().buttons, core::Yes | core::No);
    QCOMPARE(operators(), remaining);
    // The grid reloads to the same number of rows as the table.
    QCOMPARE(w.DBGrid1->model()->rowCount(), int(remaining.size()));
    // The operator's grants stay.
    q.setSql(QStringLiteral("select count(*) as expr1001 from yhqxb where loginuser = '007'"));
    q.open();
    QCOMPARE(q.integer(QStringLiteral("expr1001")), 1);
}

void TestOperators::lastOperatorIsNotDeleted()
{
    Tuserfm w;
    w.show();
    // With only the super user left, the refusal is the only message: no question is asked first.
    w.spSkinButton3->click();
    QCOMPARE(m_ctx->prompt().texts(), QStringList{QStringLiteral("系统至少要有一条用户登录记录!")});
    QCOMPARE(operators(), QStringList{QStringLiteral("admin|admin|001")});
}

void TestOperators::passwordChange_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("oldPassword");  // empty: the dialog is closed with its close box
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<bool>("viaMenu");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("validPassword");

    QTest::newRow("right old password") << "007" << "123" << "4567" << false << QStringList{"密码成功更改！"} << "4567";
    QTest::newRow("from the context menu") << "007" << "123" << "89" << true << QStringList{"密码成功更改！"} << "89";
    // The super user starts with core::InitialAdminPassword.
    QTest::newRow("the super user's") << "admin" << core::InitialAdminPassword << "2468" << false
                                      << QStringList{"密码成功更改！"} << "2468";
    QTest::newRow("wrong old password") << "007" << "321" << "4567" << false << QStringList{"原密码输入不对！"}
                                        << "123";
    QTest::newRow("new one not a whole number") << "007" << "123" << "45.6" << false
                                                << QStringList{"密码必须为数字值！"} << "123";
    // With no confirmation nothing is shown and the old password 123 still logs in.
    QTest::newRow("closed without confirming") << "007" << "" << "" << false << QStringList{} << "123";
}

void TestOperators::passwordChange()
{
    QFETCH(QString, code);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(bool, viaMenu);
    QFETCH(QStringList, messages);
    QFETCH(QString, validPassword);
    addOperator(QStringLiteral("007"), QStringLiteral("小王"), QStringLiteral("007"), QStringLiteral("123"));
    Tuserfm w;
    w.show();
    // The clicked row decides whose password is changed.
    clickRow(w, code);
    // The answer captures the row's data by reference and types the new password twice, into the
    // new and confirmation boxes.
    ModalAnswer dialog([&](QWidget *d) {
        auto *box = qobject_cast<Tmmlr1_fm *>(d);
        QVERIFY(box);
        // An empty old password stands for closing the dialog by its close box instead of pressing
        // BitBtn1.
        if (oldPassword.isEmpty()) {
            box->close();
            return;
        }
        box->Edit1->setText(oldPassword);
        box->Edit2->setText(newPassword);
        box->Edit3->setText(newPassword);
        box->BitBtn1->click();
    });
    // Both routes are expected to open the same Tmmlr1_fm dialog.
    if (viaMenu)
        w.N1->trigger();
    else
        w.spSkinButton6->click();
    QVERIFY(dialog.wasAnswered());
    QCOMPARE(m_ctx->prompt().texts(), messages);
    // validPassword is the new password after a successful change and 123 otherwise.
    QCOMPARE(login(code, validPassword), core::LoginOutcome::Success);
}

void TestOperators::deleteDropsAPendingNewOperator()
{
    addOperator(QStringLiteral("007"), QStringLiteral("小王"), QStringLiteral("007"), QStringLiteral("1"));
    const QStringList before = operators();
    Tuserfm w;
    w.show();
    clickRow(w, QStringLiteral("007"));
    // A new row is started while 007 is highlighted, and a code is typed into it.
    w.spSkinButton1->click();
    type(w.DBEdit1, QStringLiteral("009"));
    // Yes is preset in case the delete asks a question.
    m_ctx->prompt().answerNext(core::Yes);
    w.spSkinButton3->click();
    // The delete drops the pending new row only: the table keeps 007, and the grid and code box
    // return to it.
    QCOMPARE(operators(), before);
    QCOMPARE(w.DBGrid1->model()->rowCount(), int(before.size()));
    QCOMPARE(w.DBEdit1->text(), QStringLiteral("007"));
    // The highlighted operator can still be deleted afterwards.
    m_ctx->prompt().answerNext(core::Yes);
    // The second delete removes 007 itself.
    w.spSkinButton3->click();
    QCOMPARE(operators(), QStringList{QStringLiteral("admin|admin|001")});
}

void TestOperators::windowsOpenAndClose_data()
{
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("closeButton");
    QTest::addColumn<QString>("caption");
    QTest::newRow("operators") << "Tuserfm" << "spSkinButton7" << "用户管理";
    QTest::newRow("rights") << "Tyhsqglfm" << "BitBtn1" << "用户授权管理";
    QTest::newRow("other parameters") << "TFormqtcs" << "closeButton" << "其它参数设置";
    QTest::newRow("operator log") << "TFormrzcx" << "closeButton" << "操作员日志查询";
    QTest::newRow("initialisation") << "TFormcsh" << "closeButton" << "系统初始化";
    QTest::newRow("backup") << "TFormxtbf" << "spSkinButton3" << "数据备份与恢复";
}

// The main menu's commands open the windows as MDI children; their own
// close buttons close the child with its frame.
void TestOperators::windowsOpenAndClose()
{
    QFETCH(QString, windowClass);
    QFETCH(QString, closeButton);
    QFETCH(QString, caption);
    // The windows must be registered before registry.open can find them by class name.
    core::registerCoreWindows();
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    QMdiArea area;
    area.show();
    // Opens the window as a child of the MDI area.
    QWidget *window = registry.open(windowClass, &area);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(area.subWindowList().size(), 1);
    window->findChild<QPushButton *>(closeButton)->click();
    // Runs pending deleteLater deletions so the closed child is really gone before the counts
    // below are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!registry.isOpen(windowClass));
    QCOMPARE(area.subWindowList().size(), 0);
    QCOMPARE(m_ctx->prompt().texts(), QStringList());
    // The registry is a singleton that outlives this row, so it is reset for the next one.
    registry.reset();
}

// ---------------------------------------------------------------------------
// Password dialogs

// Both password dialogs: old, new and confirmation (Tmmlr1_fm), and new and
// confirmation (Tmmlr99_fm), confirmed by their button or by Enter.
void TestOperators::passwordDialogs_data()
{
    QTest::addColumn<bool>("withOld");  // Tmmlr1_fm; else Tmmlr99_fm
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("confirmText");
    QTest::addColumn<bool>("enterKey");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");

    // Each old/new case runs twice, once with the button and once with Enter in the confirmation
    // box.
    for (const bool enter : {false, true}) {
        const char *how = enter ? "Enter" : "button";
        // The expected title differs between cases, and for the two-field dialog also between
        // button and Enter; the titles are checked exactly as given.
        QTest::addRow("old/new: %s: old empty", how) << true << "" << "1" << "1" << enter << "请重输新密码！" << "系统" << "Edit1";
        QTest::addRow("old/new: %s: new empty", how) << true << "1" << "" << "1" << enter << "请输入新确认密码！" << "系统" << "Edit2";
        QTest::addRow("old/new: %s: confirmation empty", how) << true << "1" << "2" << "" << enter << "请重输确认密码！"
                                                             << "IC工资卡系统" << "Edit3";
        QTest::addRow("old/new: %s: no match", how) << true << "1" << "2" << "3" << enter << "新密码与确认密码不相符,请重输！"
                                                   << "IC工资卡系统" << "Edit3";
        // An empty message marks a case the dialog accepts.
        QTest::addRow("old/new: %s: accepted", how) << true << "1" << "22" << "22" << enter << "" << "" << "";
    }
    QTest::newRow("new: button: new empty") << false << "" << "" << "1" << false << "请输入新确认密码！" << "系统" << "Edit2";
    QTest::newRow("new: Enter: new empty") << false << "" << "" << "1" << true << "请输入新确认密码！" << "IC卡系统" << "Edit2";
    QTest::newRow("new: button: confirmation empty") << false << "" << "1" << "" << false << "请重输确认密码！" << "卡系统" << "Edit3";
    QTest::newRow("new: Enter: confirmation empty") << false << "" << "1" << "" << true << "请重输确认密码！" << "IC工资卡系统"
                                                    << "Edit3";
    QTest::newRow("new: button: no match") << false << "" << "12" << "12a" << false << "新密码与确认密码不相符,请重输！"
                                           << "卡系统" << "Edit3";
    QTest::newRow("new: Enter: no match") << false << "" << "12" << "13" << true << "新密码与确认密码不相符,请重输！"
                                          << "IC工资卡系统" << "Edit3";
    QTest::newRow("new: button: accepted") << false << "" << "123456" << "123456" << false << "" << "" << "";
    // setText bypasses the key filters, so 1.5 reaches the checks, and the dialog accepts it: it
    // does not itself require a whole number.
    QTest::newRow("new: Enter: accepted") << false << "" << "1.5" << "1.5" << true << "" << "" << "";
}

void TestOperators::passwordDialogs()
{
    QFETCH(bool, withOld);
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, confirmText);
    QFETCH(bool, enterKey);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, focus);
    // Held as a QDialog so that both dialog types go through the same checks.
    std::unique_ptr<QDialog> dialog;
    if (withOld)
        dialog = std::make_unique<Tmmlr1_fm>();
    else
        dialog = std::make_unique<Tmmlr99_fm>();
    // What the dialog gives its caller: the old password when it asks for one, and the new one.
    const auto given = [&] {
        if (auto *three = qobject_cast<Tmmlr1_fm *>(dialog.get()))
            return QStringList{three->oldPassword(), three->newPassword()};
        // static_cast is used because the qobject_cast above has already ruled out Tmmlr1_fm.
        return QStringList{static_cast<Tmmlr99_fm *>(dialog.get())->newPassword()};
    };
    dialog->show();
    const auto edit = [&](const char *name) {
        auto *e = dialog->findChild<QLineEdit *>(QLatin1String(name));
        Q_ASSERT(e);
        return e;
    };
    // The first box takes focus on opening: Edit1 for the three-field dialog, Edit2 for the
    // two-field one.
    QCOMPARE(dialog->focusWidget(), edit(withOld ? "Edit1" : "Edit2"));
    if (withOld)
        edit("Edit1")->setText(oldText);
    edit("Edit2")->setText(newText);
    edit("Edit3")->setText(confirmText);
    if (enterKey)
        QTest::keyClick(edit("Edit3"), Qt::Key_Return);
    else
        dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    if (message.isEmpty()) {
        QCOMPARE(m_ctx->prompt().texts(), QStringList());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());
        // On acceptance the new password given is the confirmation text, which equals the new text
        // in every accepted row.
        const QStringList expected = withOld ? QStringList{oldText, confirmText} : QStringList{confirmText};
        QCOMPARE(given(), expected);
        return;
    }
    QCOMPARE(m_ctx->prompt().texts(), QStringList{message});
    QCOMPARE(m_ctx->prompt().requests().last().title, title);
    QCOMPARE(m_ctx->prompt().requests().last().icon, core::PromptIcon::Information);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->focusWidget()->objectName(), focus);
    // A refusal keeps the dialog open and gives empty passwords.
    const QStringList nothing = withOld ? QStringList{QString(), QString()} : QStringList{QString()};
    QCOMPARE(given(), nothing);
}

void TestOperators::dialogKeys()
{
    // Old/new/confirm: every field takes digits and the point, up to 7.
    Tmmlr1_fm three;
    three.show();
    three.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&three));
    // Letters are dropped and the digits stop at seven, so 1a2b3456789 becomes 1234567.
    QTest::keyClicks(three.Edit1, QStringLiteral("1a2b3456789"));
    QCOMPARE(three.Edit1->text(), QStringLiteral("1234567"));
    QCOMPARE(three.Edit1->echoMode(), QLineEdit::Password);
    // Enter moves on only from a filled field.
    three.Edit2->setFocus();
    // Enter in the empty Edit2 leaves the focus there.
    QTest::keyClick(three.Edit2, Qt::Key_Return);
    QCOMPARE(three.focusWidget(), three.Edit2);
    // x9. becomes 9.: the letter is refused and the point is kept.
    QTest::keyClicks(three.Edit2, QStringLiteral("x9."));
    QCOMPARE(three.Edit2->text(), QStringLiteral("9."));
    QTest::keyClick(three.Edit2, Qt::Key_Return);
    QCOMPARE(three.focusWidget(), three.Edit3);
    QTest::keyClicks(three.Edit3, QStringLiteral("9q."));
    QCOMPARE(three.Edit3->text(), QStringLiteral("9."));
    // Enter in the filled confirmation box, which matches the new password, accepts the dialog.
    QTest::keyClick(three.Edit3, Qt::Key_Return);
    QCOMPARE(three.result(), int(QDialog::Accepted));
    QCOMPARE(three.oldPassword(), QStringLiteral("1234567"));
    QCOMPARE(three.newPassword(), QStringLiteral("9."));

    // New/confirm: letters cannot be typed into the new password, but can into
    // the confirmation; both take at most 6.
    Tmmlr99_fm two;
    two.show();
    two.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&two));
    QTest::keyClicks(two.Edit2, QStringLiteral("1a2345678"));
    // 1a2345678 loses its letter and stops at six characters: 123456.
    QCOMPARE(two.Edit2->text(), QStringLiteral("123456"));
    QTest::keyClick(two.Edit2, Qt::Key_Return);
    QCOMPARE(two.focusWidget(), two.Edit3);
    QTest::keyClicks(two.Edit3, QStringLiteral("12ab567"));
    // 12ab567 keeps its letters and stops at six characters: 12ab56.
    QCOMPARE(two.Edit3->text(), QStringLiteral("12ab56"));
    // Enter was pressed only in Edit2, which moved the focus, so the dialog stays open.
    QVERIFY(two.isVisible());
}

void TestOperators::closedDialogsGiveNoPassword()
{
    // Both dialogs are filled with values that would pass and then closed; a closed dialog is
    // Rejected and gives empty passwords anyway.
    Tmmlr1_fm three;
    three.show();
    three.Edit1->setText(QStringLiteral("1"));
    three.Edit2->setText(QStringLiteral("2"));
    three.Edit3->setText(QStringLiteral("2"));
    three.close();
    Tmmlr99_fm two;
    two.show();
    two.Edit2->setText(QStringLiteral("3"));
    two.Edit3->setText(QStringLiteral("3"));
    two.close();
    QCOMPARE(three.result(), int(QDialog::Rejected));
    QCOMPARE(two.result(), int(QDialog::Rejected));
    QCOMPARE(three.oldPassword(), QString());
    QCOMPARE(three.newPassword(), QString());
    QCOMPARE(two.newPassword(), QString());
}

QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
