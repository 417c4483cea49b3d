// Logging in: attempts, messages, the operator log, rights on the menu and
// toolbar, how windows open and close, and the end of the program.

#include "core/commandtable.h"
#include "core/dbhouse.h"
#include "core/ui/formmain.h"
#include "core/globalsettings.h"
#include "core/login.h"
#include "core/ui/loginfm.h"
#include "tests/support/modalhelper.h"
#include "core/passwordhash.h"
#include "core/dbsetup.h"
#include "core/schema/schema.h"
#include "core/db/schemainstaller.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"
#include "core/ui/tsfm.h"
#include "core/ui/windowregistry.h"
#include "core/ui/widgetservices.h"
#include "core/db/transaction.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

using testsupport::TestContext;

class TestLogin : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void threeFailuresEndTheProgram();
    void twoFailuresThenSuccessLogsIn();
    void refusals_data();
    void refusals();
    void failedConnectionEndsTheProgram();
    void newerDatabaseIsRefusedWithItsReason();
    void oneLogRowPerAttemptUnderTheTypedCode();
    void tabletCodeIsTypedOverTheRememberedOne();
    void manualDiscountPasswordIsSeededHashed();
    void grantedItemsOnly_data();
    void grantedItemsOnly();
    void menuOpenedAfterLoginShowsTheGrantedItems();
    void toolbarRefusesWithoutRight();
    void closeRules();
    void exitRowOnlyAfterLogin();
    void pleaseWaitBoxClosesAtThePasswordTest();
    void lowerCostHashIsUpgradedAtLogin_data();
    void lowerCostHashIsUpgradedAtLogin();
    void databaseErrorEndsOnlyTheAttempt_data();
    void databaseErrorEndsOnlyTheAttempt();
    void serverTheIniFileCannotHoldIsRefused();
    void oddCodesLeaveTheDialogUsable_data();
    void oddCodesLeaveTheDialogUsable();
    void lookUpAfterALostAnswerShowsTheWait();

private:
    void addOperator(const QString &code, const QString &name, const QString &password, const QStringList &grants);
    // Types into the login window and clicks the login button.
    void attempt(Tloginfm &dialog, const QString &code, const QString &password);
    QStringList logNames();
    std::unique_ptr<TestContext> m_ctx;
    // Taken when the test object is built; cleanup() puts it back after a test has raised the
    // cost.
    const core::PasswordHashCost m_testCost = core::passwordHashCost();
};

// A placeholder window whose object name is the class name it was registered under.
class DummyWindow : public QWidget
{
public:
    explicit DummyWindow(const QString &name) { setObjectName(name); }
};

void TestLogin::initTestCase()
{
    // Stand-in windows for the commands these tests open.
    for (const QString &cls : {QStringLiteral("TFormftgl"), QStringLiteral("TFormftydcx"), QStringLiteral("TFormtcsz"),
                               QStringLiteral("TFormftszr"), QStringLiteral("TFormftyd"), QStringLiteral("TFormsygl")})
        core::WindowRegistry::instance().registerWindow(cls, [cls] { return new DummyWindow(cls); });
}

void TestLogin::init()
{
    m_ctx = std::make_unique<TestContext>();
    // Closed so that each test's login has to open the program's connection itself.
    dbhouse().adoacccon.close();  // the login opens it
}

void TestLogin::cleanup()
{
    core::setPasswordHashCostForTests(m_testCost);
    core::WindowRegistry::instance().reset();
    m_ctx.reset();
}

void TestLogin::addOperator(const QString &code, const QString &name, const QString &password, const QStringList &grants)
{
    // A separate connection from the test settings, so operators can be added while the program's
    // own connection is closed.
    db::Database db(testsupport::testDatabase().settings());
    QVERIFY(db.open());
    testsupport::insertOperator(db, code, name, password, code);
    db::Query q(db);
    for (const QString &g : grants) {
        // One grant row per name, under the operator's code.
        q.setSql(QStringLiteral("insert into yhqxb (loginuser, funcename) values (:dm, :f)"));
        q.setParam(QStringLiteral("dm"), code);
        q.setParam(QStringLiteral("f"), g);
        q.exec();
    }
}

void TestLogin::attempt(Tloginfm &dialog, const QString &code, const QString &password)
{
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(testsupport::testDatabase().settings().host);
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(code);
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(password);
    dialog.findChild<QPushButton *>(QStringLiteral("spSkinButton3"))->click();
}

QStringList TestLogin::logNames()
{
    db::Query q(dbhouse().adoacccon);
    q.setSql(QStringLiteral("select yhmc, sbsj from yhczrz order by yhid"));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.text(QStringLiteral("yhmc")) + u'|' + q.text(QStringLiteral("sbsj")).left(5);
    return out;
}

void TestLogin::threeFailuresEndTheProgram()
{
    TFormmain main;
    main.show();
    // Timer1Timer opens the login dialog modally; this callback fills it while it is shown.
    testsupport::ModalAnswer answer([this](QWidget *w) {
        auto *dialog = qobject_cast<Tloginfm *>(w);
        QVERIFY(dialog);
        for (int i = 0; i < 3; ++i)
            attempt(*dialog, QStringLiteral("admin"), QStringLiteral("9"));
    });
    // Three wrong passwords end the program: the terminator fires and the main window hides.
    main.Timer1Timer();
    QVERIFY(answer.wasAnswered());
    QVERIFY(!vars().LoginOk);
    QVERIFY(m_ctx->terminator().terminated());
    QVERIFY(!main.isVisible());
    QCOMPARE(m_ctx->prompt().texts(), QStringList(3, QStringLiteral("口令错误!,请核对后重新输入！")));
}

void TestLogin::twoFailuresThenSuccessLogsIn()
{
    TFormmain main;
    main.show();
    testsupport::ModalAnswer answer([this](QWidget *w) {
        auto *dialog = qobject_cast<Tloginfm *>(w);
        // A wrong password and then an unknown code: two failures, each with its own message,
        // leave the dialog open for the third attempt.
        attempt(*dialog, QStringLiteral("admin"), QStringLiteral("2"));
        attempt(*dialog, QStringLiteral("nobody"), QStringLiteral("1"));
        QVERIFY(dialog->isVisible());
        attempt(*dialog, QStringLiteral("admin"), core::InitialAdminPassword);
    });
    main.Timer1Timer();
    QVERIFY(answer.wasAnswered());
    QVERIFY(vars().LoginOk);
    QVERIFY(!m_ctx->terminator().terminated());
    QVERIFY(main.isVisible());
    QCOMPARE(vars().CurrentOperator, QStringLiteral("admin"));
    QCOMPARE(vars().CurrentUserCode, QStringLiteral("admin"));
    QCOMPARE(main.findChild<QLabel *>(QStringLiteral("sb1_panel1"))->text(), QStringLiteral("admin"));
    QCOMPARE(main.findChild<QLabel *>(QStringLiteral("sb1_panel3"))->text(), QStringLiteral("2026-03-15"));
    QCOMPARE(m_ctx->prompt().texts(),
             (QStringList{QStringLiteral("口令错误!,请核对后重新输入！"), QStringLiteral("用户或密码输入不对！")}));
    // The server typed is kept in the settings file.
    QCOMPARE(TGlobal(GlobalSettings().IniFileName).ServerName, testsupport::testDatabase().settings().host);
}

void TestLogin::refusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("counted");
    QTest::addColumn<int>("logRows");
    // Non-numeric passwords are refused before anything is counted or logged.
    QTest::newRow("letters") << "admin" << "abc" << "密码必须为数字值！" << "提示" << 0 << 0;
    QTest::newRow("decimal") << "admin" << "1.5" << "密码必须为数字值！" << "提示" << 0 << 0;
    // An empty code or an empty password gets a message with an empty title and is not counted.
    QTest::newRow("empty password") << "admin" << "" << "请输和用户名和密码" << "" << 0 << 0;
    QTest::newRow("empty code") << "" << "1" << "请输和用户名和密码" << "" << 0 << 0;
    // The trailing blank makes the code match no operator, so the attempt is counted and logged.
    QTest::newRow("code with trailing blank") << "admin " << "1" << "用户或密码输入不对！" << "" << 1 << 1;
}

void TestLogin::refusals()
{
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(int, counted);
    QFETCH(int, logRows);
    Tloginfm dialog(nullptr);
    dialog.show();
    attempt(dialog, code, password);
    QCOMPARE(m_ctx->prompt().lastText(), message);
    QCOMPARE(m_ctx->prompt().requests().last().title, title);
    QCOMPARE(dialog.service().failedAttempts(), counted);
    QVERIFY(dialog.isVisible());
    QVERIFY(!vars().LoginOk);
    // Refusals that come before connecting leave the connection closed, and then there is no log
    // to check.
    if (dbhouse().adoacccon.isOpen())
        QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from yhczrz")), logRows);
}

void TestLogin::failedConnectionEndsTheProgram()
{
    // Nothing answers on this port, so connecting fails, which ends the program with the message
    // below.
    GlobalSettings().Backend = QStringLiteral("postgres");
    GlobalSettings().Port = QStringLiteral("1");
    Tloginfm dialog(nullptr);
    dialog.show();
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(QStringLiteral("127.0.0.1"));
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("admin"));
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("1"));
    dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("sql数据库连接不对！"));
    QVERIFY(m_ctx->terminator().terminated());
    QVERIFY(!dialog.isVisible());
}

void TestLogin::newerDatabaseIsRefusedWithItsReason()
{
    {
        db::Database db(testsupport::testDatabase().settings());
        QVERIFY(db.open());
        db::Query q(db);
        // Records a schema version one higher than the program's.
        q.setSql(QStringLiteral("insert into schema_version (version, installed) values (:v, '')"));
        q.setParam(QStringLiteral("v"), schema::SchemaVersion + 1);
        q.exec();
    }
    Tloginfm dialog(nullptr);
    dialog.show();
    attempt(dialog, QStringLiteral("admin"), core::InitialAdminPassword);
    QCOMPARE(m_ctx->prompt().lastText(), db::SchemaInstaller::tooNewMessage(schema::SchemaVersion + 1, schema::SchemaVersion));
    // The connection is closed again after the refusal.
    QVERIFY(!dbhouse().adoacccon.isOpen());
}

void TestLogin::oneLogRowPerAttemptUnderTheTypedCode()
{
    addOperator(QStringLiteral("007"), QStringLiteral("小王"), QStringLiteral("123"), {});
    Tloginfm dialog(nullptr);
    dialog.show();
    // A wrong password and an unknown code are both logged under the typed code; the non-numeric
    // password is not logged; the successful attempt is logged under the operator's name, 小王.
    attempt(dialog, QStringLiteral("007"), QStringLiteral("999"));
    attempt(dialog, QStringLiteral("ghost"), QStringLiteral("1"));
    attempt(dialog, QStringLiteral("007"), QStringLiteral("x"));  // refused before counting
    attempt(dialog, QStringLiteral("007"), QStringLiteral("123"));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(logNames(), (QStringList{QStringLiteral("007|登录时间："), QStringLiteral("ghost|登录时间："),
                                      QStringLiteral("小王|登录时间：")}));
    QCOMPARE(vars().CurrentUserId, QStringLiteral("007"));
    QCOMPARE(vars().LoginUserName, QStringLiteral("小王"));
}

// The tablet offers the code used last; when the focus arrives the code is
// selected, so the waiter typing it again replaces it instead of appending.
void TestLogin::tabletCodeIsTypedOverTheRememberedOne()
{
    GlobalSettings().LastUserCode = QStringLiteral("admin");
    Tloginfm dialog(nullptr, true);
    dialog.show();
    auto *code = dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    QCOMPARE(code->text(), QStringLiteral("admin"));
    dialog.Timer1Timer();
    // Typing the same code again gives "admin" only because the remembered code was selected;
    // otherwise it would become "adminadmin".
    QTest::keyClicks(code, QStringLiteral("admin"));
    QCOMPARE(code->text(), QStringLiteral("admin"));
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(testsupport::testDatabase().settings().host);
    // A wrong password, so the result is visible only as the log row under the typed code.
    dialog.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("999"));
    dialog.findChild<QPushButton *>(QStringLiteral("spSkinButton3"))->click();
    QCOMPARE(logNames(), QStringList{QStringLiteral("admin|登录时间：")});
}

void TestLogin::manualDiscountPasswordIsSeededHashed()
{
    Tloginfm dialog(nullptr);
    dialog.show();
    // After these two failed attempts, test3 holds exactly one row, whose ygbh is a hash that
    // verifyPassword accepts for "517".
    attempt(dialog, QStringLiteral("admin"), QStringLiteral("5"));
    attempt(dialog, QStringLiteral("admin"), QStringLiteral("6"));
    db::Query q(dbhouse().adoacccon);
    q.setSql(QStringLiteral("select ygbh from test3"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QVERIFY(core::verifyPassword(q.text(QStringLiteral("ygbh")), QStringLiteral("517")));
}

void TestLogin::grantedItemsOnly_data()
{
    QTest::addColumn<QStringList>("grants");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    // Without grant rows the menu stays as it was before rights were applied: some items are
    // enabled, others disabled.
    QTest::newRow("no rows: state before rights")
        << QStringList{} << QStringList{"s_ftyd", "s_ydcx", "N9"} << QStringList{"s_ctsz", "s_ktgl", "s_qtcy"};
    QTest::newRow("exactly the granted items")
        << QStringList{"m_jcsjgl", "s_ctsz", "s_ktgl"} << QStringList{"s_ctsz", "s_ktgl", "N9"}
        << QStringList{"s_ftyd", "s_ydcx", "s_qtcy", "s_tcsz"};
}

void TestLogin::grantedItemsOnly()
{
    QFETCH(QStringList, grants);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    addOperator(QStringLiteral("007"), QStringLiteral("小王"), QStringLiteral("123"), grants);
    // 008 holds s_qtcy; its failed attempt must not pass that right on to 007.
    addOperator(QStringLiteral("008"), QStringLiteral("小李"), QStringLiteral("456"), {QStringLiteral("s_qtcy")});
    TFormmain main;
    main.show();
    testsupport::ModalAnswer answer([this](QWidget *w) {
        auto *dialog = qobject_cast<Tloginfm *>(w);
        // A failed attempt of another operator grants nothing.
        attempt(*dialog, QStringLiteral("008"), QStringLiteral("0"));
        attempt(*dialog, QStringLiteral("007"), QStringLiteral("123"));
    });
    main.Timer1Timer();
    QVERIFY(vars().LoginOk);
    for (const QString &name : enabled)
        QVERIFY2(main.menuAction(name)->isEnabled(), qPrintable(name));
    for (const QString &name : disabled)
        QVERIFY2(!main.menuAction(name)->isEnabled(), qPrintable(name));
}

// The menus' items are made when a menu first opens: one opened only after
// the login shows the operator's rights, and the help key works before any
// menu was opened.
void TestLogin::menuOpenedAfterLoginShowsTheGrantedItems()
{
    addOperator(QStringLiteral("007"), QStringLiteral("小王"), QStringLiteral("123"),
                {QStringLiteral("m_jcsjgl"), QStringLiteral("s_ctsz")});
    TFormmain main;
    main.show();
    // The help action exists before login, with F1 as its shortcut.
    auto *help = main.findChild<QAction *>(QStringLiteral("N9"));
    QVERIFY(help);
    QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
    testsupport::ModalAnswer answer([this](QWidget *w) {
        attempt(*qobject_cast<Tloginfm *>(w), QStringLiteral("007"), QStringLiteral("123"));
    });
    main.Timer1Timer();
    QVERIFY(vars().LoginOk);

    auto *menu = main.menuBar()->findChild<QMenu *>(QStringLiteral("m_jcsjgl"));
    QVERIFY(menu);
    // Opening the menu makes its items; they are collected and the menu is closed.
    menu->popup(main.mapToGlobal(QPoint(0, 0)));
    QHash<QString, QAction *> items;
    for (QAction *a : menu->actions())
        items.insert(a->objectName(), a);
    menu->close();
    QVERIFY(items.contains(QStringLiteral("s_ctsz")) && items.contains(QStringLiteral("s_tcsz")));
    QVERIFY(items.value(QStringLiteral("s_ctsz"))->isEnabled());
    // s_tcsz is in the same menu but was not granted, so it is disabled.
    QVERIFY(!items.value(QStringLiteral("s_tcsz"))->isEnabled());
}

void TestLogin::toolbarRefusesWithoutRight()
{
    addOperator(QStringLiteral("007"), QStringLiteral("小王"), QStringLiteral("123"), {QStringLiteral("s_qtcy")});
    Tloginfm dialog(nullptr);
    dialog.show();
    // The login sets the current operator; the main window built afterwards takes its rights
    // through applyRights().
    attempt(dialog, QStringLiteral("007"), QStringLiteral("123"));
    TFormmain main;
    main.applyRights();
    main.findChild<QToolButton *>(QStringLiteral("spSkinSpeedButton1"))->click();
    QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("您没有此操作权限"));
    // The first toolbar button is refused and its window does not open.
    QVERIFY(!core::WindowRegistry::instance().isOpen(QStringLiteral("TFormftgl")));
    // A disabled command refuses even when triggered directly.
    main.runCommand(QStringLiteral("s_ctsz"));
    QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("您没有此操作权限"));
    // The second button's window opens for this operator.
    main.findChild<QToolButton *>(QStringLiteral("spSkinSpeedButton2"))->click();
    QVERIFY(core::WindowRegistry::instance().isOpen(QStringLiteral("TFormsygl")));
}

void TestLogin::closeRules()
{
    addOperator(QStringLiteral("007"), QStringLiteral("小王"), QStringLiteral("123"),
                {QStringLiteral("s_ktgl"), QStringLiteral("s_ydcx"), QStringLiteral("s_tcsz"), QStringLiteral("s_ftyd")});
    Tloginfm dialog(nullptr);
    dialog.show();
    attempt(dialog, QStringLiteral("007"), QStringLiteral("123"));
    TFormmain main;
    main.applyRights();
    core::WindowRegistry &reg = core::WindowRegistry::instance();
    main.runCommand(QStringLiteral("s_ktgl"));
    // openWindow returns the instance already open for that class.
    QWidget *map = reg.openWindow(QStringLiteral("TFormftgl"));
    QVERIFY(map);
    main.runCommand(QStringLiteral("s_ktgl"));  // the map survives its own command
    QCOMPARE(reg.openWindow(QStringLiteral("TFormftgl")), map);
    main.runCommand(QStringLiteral("s_ftyd"));
    QVERIFY(!reg.isOpen(QStringLiteral("TFormftgl")));  // "all" closes the map too
    main.runCommand(QStringLiteral("s_ktgl"));
    map = reg.openWindow(QStringLiteral("TFormftgl"));
    main.runCommand(QStringLiteral("s_ydcx"));
    QCOMPARE(reg.openWindow(QStringLiteral("TFormftgl")), map);  // "map" keeps it
    QVERIFY(reg.isOpen(QStringLiteral("TFormftydcx")));
    QWidget *query = reg.openWindow(QStringLiteral("TFormftydcx"));
    main.runCommand(QStringLiteral("s_ydcx"));  // a fresh instance of an open window
    QVERIFY(reg.openWindow(QStringLiteral("TFormftydcx")) != nullptr);
    // Runs the event loop and the posted deletions, so the instance replaced by the command is
    // gone before the comparison.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(reg.openWindow(QStringLiteral("TFormftydcx")) != query);
    // s_tcsz closes both the map and the query, and opens its own window.
    main.runCommand(QStringLiteral("s_tcsz"));
    QVERIFY(!reg.isOpen(QStringLiteral("TFormftgl")));
    QVERIFY(!reg.isOpen(QStringLiteral("TFormftydcx")));
    QVERIFY(reg.isOpen(QStringLiteral("TFormtcsz")));
}

void TestLogin::exitRowOnlyAfterLogin()
{
    {
        TFormmain main;
        main.show();
        testsupport::ModalAnswer answer([this](QWidget *w) {
            auto *dialog = qobject_cast<Tloginfm *>(w);
            for (int i = 0; i < 3; ++i)
                attempt(*dialog, QStringLiteral("admin"), QStringLiteral("7"));
        });
        main.Timer1Timer();
    }
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from yhczrz where sbsj like '退出%'")), 0);
    TFormmain main;
    main.show();
    testsupport::ModalAnswer answer([this](QWidget *w) {
        attempt(*qobject_cast<Tloginfm *>(w), QStringLiteral("admin"), core::InitialAdminPassword);
    });
    main.Timer1Timer();
    // Closing after a successful login writes exactly one exit row, under admin.
    main.close();
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from yhczrz where sbsj like '退出%' and yhmc = 'admin'")), 1);
}

void TestLogin::pleaseWaitBoxClosesAtThePasswordTest()
{
    Ttsfm wait;
    // Registers the wait box under "tsfm" so the login can find it.
    core::WindowRegistry::instance().keepForm(QStringLiteral("tsfm"), &wait);
    Tloginfm dialog(nullptr);
    dialog.show();
    wait.start(QStringLiteral("请稍候"));
    // "abc" is refused before the password test, so the box stays open; "9" reaches the test, and
    // the box closes even though the password is wrong.
    attempt(dialog, QStringLiteral("admin"), QStringLiteral("abc"));  // refused before the test
    QVERIFY(wait.isVisible());
    attempt(dialog, QStringLiteral("admin"), QStringLiteral("9"));
    QVERIFY(!wait.isVisible());
}

void TestLogin::lowerCostHashIsUpgradedAtLogin_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("upgraded");

    QTest::newRow("right password") << QStringLiteral("123") << true;
    QTest::newRow("wrong password") << QStringLiteral("124") << false;
}

void TestLogin::lowerCostHashIsUpgradedAtLogin()
{
    QFETCH(QString, typed);
    QFETCH(bool, upgraded);

    // Stored at the cost the tests hash with; the program now asks for more.
    addOperator(QStringLiteral("007"), QStringLiteral("小王"), QStringLiteral("123"), {});
    // Raising the cost makes the hash stored at the old cost count as one that needs rehashing.
    core::setPasswordHashCostForTests({m_testCost.opsLimit + 1, m_testCost.memLimit * 2});
    auto storedHash = [] {
        db::Database db(testsupport::testDatabase().settings());
        db.open();
        db::Query q(db);
        q.setSql(QStringLiteral("select pd from userk where dm='007'"));
        q.open();
        return q.text(QStringLiteral("pd"));
    };
    const QString before = storedHash();
    QVERIFY(core::passwordNeedsRehash(before));

    // The service is used directly, without the dialog.
    core::LoginService service;
    const core::LoginOutcome outcome = service.attempt(testsupport::testDatabase().settings().host,
                                                       QStringLiteral("007"), typed);
    QCOMPARE(outcome, upgraded ? core::LoginOutcome::Success : core::LoginOutcome::WrongPassword);

    const QString after = storedHash();
    // Only a correct password rewrites the hash at the new cost; either way the stored hash still
    // verifies "123".
    QCOMPARE(after != before, upgraded);
    QCOMPARE(core::passwordNeedsRehash(after), !upgraded);
    QVERIFY(core::verifyPassword(after, QStringLiteral("123")));
}

void TestLogin::databaseErrorEndsOnlyTheAttempt_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("counted");
    // Of these failures, only the one in the log insert counts as a failed attempt.
    QTest::newRow("stock mode") << "from ckglb" << false;
    QTest::newRow("operator lookup") << "from userk where dm" << false;
    QTest::newRow("operator log") << "insert into yhczrz" << true;
}

void TestLogin::databaseErrorEndsOnlyTheAttempt()
{
    QFETCH(QString, failing);
    QFETCH(bool, counted);
    Tloginfm dialog(nullptr);
    dialog.show();
    dbhouse().adoacccon.failStatementsContaining(failing);
    attempt(dialog, QStringLiteral("admin"), QStringLiteral("9"));
    dbhouse().adoacccon.clearInjectedFailures();
    // The database error text is shown and the program goes on.
    QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("injected failure"));
    QVERIFY(dialog.isVisible());
    QVERIFY(!m_ctx->terminator().terminated());
    QCOMPARE(dialog.service().failedAttempts(), counted ? 1 : 0);
    // The same dialog then logs in, so the error ended only that attempt.
    attempt(dialog, QStringLiteral("admin"), core::InitialAdminPassword);
    QVERIFY(vars().LoginOk);
    QVERIFY(!dialog.isVisible());
}

void TestLogin::serverTheIniFileCannotHoldIsRefused()
{
    const QString before = GlobalSettings().ServerName;
    Tloginfm dialog(nullptr);
    dialog.show();
    // Two server names the settings file cannot take are each refused, before connecting, counting
    // or saving.
    for (const QString &server : {QStringLiteral("127.0.0.1\nstrqxmm="), QStringLiteral("服务器€")}) {
        dialog.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(server);
        dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("admin"));
        dialog.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(core::InitialAdminPassword);
        dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("服务器名/IP不能含有换行，也不能含有参数文件无法保存的字符！"));
        QVERIFY(dialog.isVisible());
        QVERIFY(!dbhouse().adoacccon.isOpen());
        QCOMPARE(dialog.service().failedAttempts(), 0);
        // The stored server name is unchanged.
        QCOMPARE(GlobalSettings().ServerName, before);
    }
    attempt(dialog, QStringLiteral("admin"), core::InitialAdminPassword);
    QVERIFY(vars().LoginOk);
}

void TestLogin::oddCodesLeaveTheDialogUsable_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("logged");
    // 51 characters, of which the first 50 are expected in the log.
    const QString longCode = QStringLiteral("x").repeated(49) + QStringLiteral("yz");
    QTest::newRow("longer than the column") << longCode << longCode.left(50);
    // With a NUL in the code nothing is checked in the log, only that a message appeared and the
    // dialog still works.
    QTest::newRow("NUL character") << QStringLiteral("ad") + QChar(0) + QStringLiteral("min") << QString();
}

void TestLogin::oddCodesLeaveTheDialogUsable()
{
    QFETCH(QString, code);
    QFETCH(QString, logged);
    Tloginfm dialog(nullptr);
    dialog.show();
    attempt(dialog, code, QStringLiteral("1"));
    QVERIFY(dialog.isVisible());
    QVERIFY(!m_ctx->terminator().terminated());
    QVERIFY(!m_ctx->prompt().lastText().isEmpty());
    if (!logged.isEmpty())
        QCOMPARE(logNames(), QStringList(logged + QStringLiteral("|登录时间：")));
    attempt(dialog, QStringLiteral("admin"), core::InitialAdminPassword);
    QVERIFY(vars().LoginOk);
}

// While the program looks up the outcome of a commit whose answer was lost,
// the main window shows a wait cursor and says what it waits for; after, the
// status line and the cursor are as before.
void TestLogin::lookUpAfterALostAnswerShowsTheWait()
{
    QVERIFY(db().open());
    // installWaiting returns the handler it replaces; the scope guard puts that handler back even
    // when a check below leaves the function early.
    const std::shared_ptr<db::Waiting> previous = db::installWaiting(std::make_shared<core::WaitCursorAndStatus>());
    const auto restore = qScopeGuard([&] { db::installWaiting(previous); });
    TFormmain main;
    main.show();
    QWidget *operatorPanel = main.findChild<QLabel *>(QStringLiteral("sb1_panel0"));
    QVERIFY(operatorPanel && operatorPanel->isVisible());
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QString status;
    // The answer to the next commit is lost, so runTransaction has to look up whether the commit
    // happened.
    db().loseConnectionAtNextCommit(true);
    // Records the cursor and the status text at each lookup try, while the wait is showing.
    db::atEachLookupTry([&] {
        cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        status = main.statusBar()->currentMessage();
    });
    const db::TransactionEnd end = db::runTransaction(db(), QStringLiteral("W1"), [](const QString &serial) {
        exec(QStringLiteral("insert into zdlshb (zdlsh) values ('%1')").arg(serial));
        // The attempt's result; per the checks below, the transaction ends as committed despite
        // the lost answer.
        return db::Attempt<bool>{true, true};
    });
    QCOMPARE(end.ending, db::Ending::Committed);
    QCOMPARE(cursor, Qt::WaitCursor);
    QCOMPARE(status, db::lookingForOutcomeMessage());
    // Afterwards the override cursor is gone, the status message is empty, and the operator panel
    // is still visible.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(main.statusBar()->currentMessage().isEmpty());
    QVERIFY(operatorPanel->isVisible());
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
