// Rights administration: granting groups, functions and everything without
// doubled rows, revoking, the super user's refusals, the operator lookup,
// that opening the window writes nothing, and that a grant counts from the
// operator's next login.

#include "core/commandtable.h"
#include "core/dbhouse.h"
#include "core/login.h"
#include "core/passwordhash.h"
#include "core/rightsadmin.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "tests/support/testdatabase.h"
#include "tests/support/workstations.h"
#include "core/ui/yhsqglfm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <thread>

using testsupport::TestContext;

// Qt Test runs each private slot as a test function, and runs any slot ending in _data first to
// supply its rows; init and cleanup wrap every test function and every data row. The private
// members are helpers that read or plant rows in yhqxb directly, so the tests can check what
// RightsAdmin and the window wrote without going through them.
class TestRightsAdmin : public QObject
{
    Q_OBJECT
private slots:
    // Gives every test and every data row a new TestContext, then adds operator 007 with password
    // 123, which the login test uses, and operator 008 with the default password.
    void init();
    // Destroys the context after each test so the next init starts from a fresh one.
    void cleanup();

    void grantGroupHoldsEachRowOnce();
    void grantFunctionBringsItsGroup();
    void grantAllGivesTheWholeListOnce_data();
    void grantAllGivesTheWholeListOnce();
    void grantWithoutChoiceWritesNothing_data();
    void grantWithoutChoiceWritesNothing();
    void failedGrantLeavesRowsAsTheyWere();
    void workstationsGrantingAtOnce();
    void revokeRefusals_data();
    void revokeRefusals();
    void revokeOneAndAll();
    void grantCountsFromNextLogin_data();
    void grantCountsFromNextLogin();
    void operatorNameByPrefix_data();
    void operatorNameByPrefix();

    void openingTheWindowWritesNothing();
    void typedCodeShowsNameAndGrants();
    void windowGrantsAndRevokes();
    void windowRefusals();
    void longCodesAreGrantedWhole_data();
    void longCodesAreGrantedWhole();

private:
    // The fifth argument passed on is the last three characters of the code, for example "007" for
    // 007 and "101" for cashier101.
    void addOperator(const QString &code, const QString &name, const QString &password = QStringLiteral("1"));
    // Writes a grant row straight into yhqxb with the placeholder caption 旧, bypassing
    // RightsAdmin, so a test can plant rows, including names unknown to the catalogue, and see
    // what a grant leaves of them.
    void addGrant(const QString &code, const QString &funcename);
    // Rows of one operator as sorted "funcename|funccname".
    QStringList grantsOf(const QString &code);
    // Every group and every function of the catalogue, as grantsOf lists them.
    QStringList catalogue();
    // Each row becomes its fields in column order joined by '|', and the list is sorted so that
    // comparisons ignore row order; the tests compare whole tables before and after an action with
    // it.
    QStringList table(const QString &sql);
    // The rows of every operator but this one, as sorted "loginuser|funcename".
    QStringList rowsOfOthers(const QString &code);
    // Focus changes, which the window's buttons and labels follow, only happen in an active
    // window, so the window tests call this before any click or key press.
    void activate(QWidget &w);
    void doubleClick(QListWidget *list, int row);
    // Owned here so that cleanup's reset destroys the context before init builds the next one.
    std::unique_ptr<TestContext> m_ctx;
};

void TestRightsAdmin::init()
{
    m_ctx = std::make_unique<TestContext>();
    addOperator(QStringLiteral("007"), QStringLiteral("小王"), QStringLiteral("123"));
    addOperator(QStringLiteral("008"), QStringLiteral("小张"));
}

void TestRightsAdmin::cleanup()
{
    m_ctx.reset();
}

void TestRightsAdmin::addOperator(const QString &code, const QString &name, const QString &password)
{
    // The caller's code is passed through untrimmed, so a code with blanks is stored as given.
    testsupport::insertOperator(dbhouse().adoacccon, code, name, password, code.right(3));
}

void TestRightsAdmin::addGrant(const QString &code, const QString &funcename)
{
    db::Query q(dbhouse().adoacccon);
    q.setSql(QStringLiteral("insert into yhqxb (loginuser, funcename, funccname) values (:u, :f, :c)"));
    q.setParam(QStringLiteral("u"), code);
    q.setParam(QStringLiteral("f"), funcename);
    q.setParam(QStringLiteral("c"), QStringLiteral("旧"));
    q.exec();
}

QStringList TestRightsAdmin::table(const QString &sql)
{
    db::Query q(dbhouse().adoacccon);
    q.setSql(sql);
    q.open();
    QStringList out;
    // Reads every row until eof; with no rows the result is an empty list.
    for (; !q.eof(); q.next()) {
        QStringList fields;
        for (const QString &f : q.fieldNames())
            fields << q.text(f);
        out << fields.join(u'|');
    }
    // Sorting makes the result independent of the order in which the database returns rows.
    out.sort();
    return out;
}

QStringList TestRightsAdmin::grantsOf(const QString &code)
{
    db::Query q(dbhouse().adoacccon);
    // Matches loginuser exactly, so " 010 " and "010" are different operators here.
    q.setSql(QStringLiteral("select funcename, funccname from yhqxb where loginuser = :u"));
    q.setParam(QStringLiteral("u"), code);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.text(QStringLiteral("funcename")) + u'|' + q.text(QStringLiteral("funccname"));
    out.sort();
    return out;
}

QStringList TestRightsAdmin::rowsOfOthers(const QString &code)
{
    db::Query q(dbhouse().adoacccon);
    // Everything except the given operator's rows; a test snapshots these before a grant to prove
    // the grant touched no one else.
    q.setSql(QStringLiteral("select loginuser, funcename from yhqxb where loginuser <> :u"));
    q.setParam(QStringLiteral("u"), code);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.text(QStringLiteral("loginuser")) + u'|' + q.text(QStringLiteral("funcename"));
    out.sort();
    return out;
}

QStringList TestRightsAdmin::catalogue()
{
    // Group rows come from fcd and function rows from scd, both as "ename|cname", which is the
    // shape grantsOf returns; a full grant is expected to equal this list.
    QStringList out = table(QStringLiteral("select ownerename, ownercname from fcd"));
    out << table(QStringLiteral("select funcename, funccname from scd"));
    out.sort();
    return out;
}

void TestRightsAdmin::activate(QWidget &w)
{
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// A person's double-click: the list takes the focus, then the item is double-clicked.
void TestRightsAdmin::doubleClick(QListWidget *list, int row)
{
    // The centre of the item's rectangle, in viewport coordinates, since QListWidget receives its
    // mouse events on the viewport.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // The single click first makes the item current and gives the list the focus, which the window
    // uses to decide which list a button acts on.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// ---------------------------------------------------------------------------
// Logic

void TestRightsAdmin::grantGroupHoldsEachRowOnce()
{
    core::RightsAdmin rights(dbhouse());
    const QStringList expected{QStringLiteral("m_ftydgl|餐台预订管理"), QStringLiteral("s_ftyd|餐台预定"),
                               QStringLiteral("s_ydcx|预定查询")};
    // A planted row for a member function of the group with the old caption; the expected list has
    // s_ydcx once with its catalogue caption, so the grant must not leave a second or stale row.
    addGrant(QStringLiteral("007"), QStringLiteral("s_ydcx"));
    QCOMPARE(rights.grantGroup(QStringLiteral("007"), QStringLiteral("m_ftydgl")), core::RightsResult::Done);
    QCOMPARE(grantsOf(QStringLiteral("007")), expected);
    // The same grant with the code padded by blanks must land on 007 and still produce exactly
    // three rows, so the code is expected to be trimmed.
    QCOMPARE(rights.grantGroup(QStringLiteral(" 007 "), QStringLiteral("m_ftydgl")), core::RightsResult::Done);
    QCOMPARE(grantsOf(QStringLiteral("007")), expected);
    QCOMPARE(grantsOf(QStringLiteral("008")), QStringList());
    // openGrants reports the same three rows: the group m_ftydgl and its two functions.
    QCOMPARE(rights.openGrants(QStringLiteral("007")).size(), 3);
}

void TestRightsAdmin::grantFunctionBringsItsGroup()
{
    core::RightsAdmin rights(dbhouse());
    // Granting s_ctsz twice must still leave one row for the function and one for its group
    // m_jcsjgl.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(rights.grantFunction(QStringLiteral("007"), QStringLiteral("s_ctsz")), core::RightsResult::Done);
    QCOMPARE(grantsOf(QStringLiteral("007")),
             (QStringList{QStringLiteral("m_jcsjgl|基础数据管理"), QStringLiteral("s_ctsz|餐台设置")}));
    // s_ydcx belongs to another group, so m_ftydgl is added as well while the earlier two rows
    // stay.
    QCOMPARE(rights.grantFunction(QStringLiteral("007"), QStringLiteral("s_ydcx")), core::RightsResult::Done);
    QCOMPARE(grantsOf(QStringLiteral("007")),
             (QStringList{QStringLiteral("m_ftydgl|餐台预订管理"), QStringLiteral("m_jcsjgl|基础数据管理"),
                          QStringLiteral("s_ctsz|餐台设置"), QStringLiteral("s_ydcx|预定查询")}));
}

void TestRightsAdmin::grantAllGivesTheWholeListOnce_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("operator with some grants") << "007";
    QTest::newRow("the super user") << "admin";
    // Every row also sets up K with a grant, so for code K the test grants to an operator that
    // already holds rows.
    QTest::newRow("the former placeholder code") << "K";
}

void TestRightsAdmin::grantAllGivesTheWholeListOnce()
{
    QFETCH(QString, code);
    addOperator(QStringLiteral("K"), QStringLiteral("老K"));
    addGrant(QStringLiteral("K"), QStringLiteral("s_cprk"));
    addGrant(QStringLiteral("007"), QStringLiteral("s_ctsz"));
    // no_such_command is not in the catalogue, so the comparison with catalogue below means
    // grantAll must drop this row for 007 as well as fill in everything else.
    addGrant(QStringLiteral("007"), QStringLiteral("no_such_command"));
    // Taken before the grant so the last check shows no other operator's rows changed.
    const QStringList others = rowsOfOthers(code);
    core::RightsAdmin rights(dbhouse());
    QCOMPARE(rights.grantAll(code), core::RightsResult::Done);
    QCOMPARE(grantsOf(code), catalogue());
    QCOMPARE(rowsOfOthers(code), others);
}

void TestRightsAdmin::grantWithoutChoiceWritesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    // Blank or whitespace codes, an empty key and keys missing from the catalogue must all be
    // answered the same way.
    QTest::newRow("group, no code") << "group" << "  " << "m_ftydgl";
    QTest::newRow("group, no group") << "group" << "007" << "";
    QTest::newRow("group, unknown group") << "group" << "007" << "m_nothing";
    QTest::newRow("function, no code") << "function" << "" << "s_ctsz";
    QTest::newRow("function, unknown function") << "function" << "007" << "s_nothing";
    QTest::newRow("all, no code") << "all" << " " << "";
}

void TestRightsAdmin::grantWithoutChoiceWritesNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, code);
    QFETCH(QString, key);
    const QStringList before = table(QStringLiteral("select * from yhqxb"));
    core::RightsAdmin rights(dbhouse());
    // Picks the call by the command column; any command other than group or function goes to
    // grantAll.
    const core::RightsResult result = command == u"group" ? rights.grantGroup(code, key)
                                      : command == u"function" ? rights.grantFunction(code, key)
                                                               : rights.grantAll(code);
    QCOMPARE(result, core::RightsResult::NothingChosen);
    // The result is also mapped to the text the window shows for it.
    QCOMPARE(core::RightsAdmin::messageFor(result), QStringLiteral("没有选择权限等级，操作无效!"));
    // The whole table, not only one operator's rows, must be unchanged.
    QCOMPARE(table(QStringLiteral("select * from yhqxb")), before);
}

void TestRightsAdmin::failedGrantLeavesRowsAsTheyWere()
{
    core::RightsAdmin rights(dbhouse());
    // The first grant succeeds and gives the baseline the failed attempts are compared against.
    QCOMPARE(rights.grantGroup(QStringLiteral("007"), QStringLiteral("m_kcgl")), core::RightsResult::Done);
    const QStringList before = grantsOf(QStringLiteral("007"));
    // The match text is a fragment of the SQL RightsAdmin issues when reading a group's functions;
    // if that SQL changes, the injected failure no longer hits and the expected exception is not
    // thrown.
    dbhouse().adoacccon.failStatementsContaining(QStringLiteral("from scd where ownerename"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, rights.grantGroup(QStringLiteral("007"), QStringLiteral("m_kcgl")));
    // Cleared so the check and the next step run without the injected failure.
    dbhouse().adoacccon.clearInjectedFailures();
    // Equal rows after an exception mean a grant that fails part way must leave no partial change.
    QCOMPARE(grantsOf(QStringLiteral("007")), before);
    // This fragment targets a statement of the grant-all path, so the same rule is checked for
    // grantAll.
    dbhouse().adoacccon.failStatementsContaining(QStringLiteral("select :t0, funcename"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, rights.grantAll(QStringLiteral("007")));
    dbhouse().adoacccon.clearInjectedFailures();
    QCOMPARE(grantsOf(QStringLiteral("007")), before);
}

void TestRightsAdmin::workstationsGrantingAtOnce()
{
    // Eight workstations grant to one operator at the same moment, each with
    // its own connection: no grant fails (on PostgreSQL a row another one had
    // just inserted used to break the unique key), and each row is held once.
    const QStringList failures = testsupport::atWorkstations(8, [](db::Database &connection, int n) {
        // Each workstation builds its own Tdbhouse from its connection's settings, so its
        // RightsAdmin writes through that connection and not through the shared dbhouse().
        Tdbhouse dm(connection.settings());
        QString error;
        // A connection that cannot open ends this workstation with the error text.
        if (!dm.adoacccon.open(&error))
            throw db::DbError(error);
        core::RightsAdmin rights(dm);
        for (int i = 0; i < 6; ++i) {
            // (n + i) % 3 rotates the calls: workstation 0 runs all, group, function, all, group,
            // function, while workstation 1 starts with group, so different grants overlap at
            // every step.
            switch ((n + i) % 3) {
            case 0: rights.grantAll(QStringLiteral("007")); break;
            case 1: rights.grantGroup(QStringLiteral("007"), QStringLiteral("m_ftydgl")); break;
            default: rights.grantFunction(QStringLiteral("007"), QStringLiteral("s_ydcx")); break;
            }
        }
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // Since grantAll runs on every workstation, the end state must be the whole catalogue once,
    // whatever order the grants finished in.
    QCOMPARE(grantsOf(QStringLiteral("007")), catalogue());
    QCOMPARE(grantsOf(QStringLiteral("008")), QStringList());
}

void TestRightsAdmin::revokeRefusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("refused");
    // Refused exactly for admin, ADMIN and admin padded with blanks; the mixed-case Admin counts
    // as an ordinary code.
    QTest::newRow("admin") << "admin" << true;
    QTest::newRow("ADMIN") << "ADMIN" << true;
    QTest::newRow("admin with blanks") << " admin " << true;
    QTest::newRow("Admin is another code") << "Admin" << false;
}

void TestRightsAdmin::revokeRefusals()
{
    QFETCH(QString, code);
    QFETCH(bool, refused);
    // Rows planted for Admin and ADMIN give the ordinary code something to revoke and show that a
    // refused ADMIN keeps its row.
    addGrant(QStringLiteral("Admin"), QStringLiteral("s_ctsz"));
    addGrant(QStringLiteral("ADMIN"), QStringLiteral("s_ctsz"));
    const QStringList before = table(QStringLiteral("select * from yhqxb"));
    core::RightsAdmin rights(dbhouse());
    // Both calls run in every row before any check, so a refusal must hold for the single revoke
    // and for revoke-all.
    const core::RightsResult one = rights.revoke(code, QStringLiteral("s_ctsz"));
    const core::RightsResult all = rights.revokeAll(code);
    if (refused) {
        QCOMPARE(one, core::RightsResult::SuperUser);
        QCOMPARE(all, core::RightsResult::SuperUser);
        QCOMPARE(core::RightsAdmin::messageFor(one), QStringLiteral("超级用户不能修改!"));
        QCOMPARE(table(QStringLiteral("select * from yhqxb")), before);
    } else {
        QCOMPARE(one, core::RightsResult::Done);
        QCOMPARE(all, core::RightsResult::AllRevoked);
        QCOMPARE(grantsOf(code), QStringList());
        // The super user is expected to hold the whole catalogue already, and revoking Admin must
        // leave those rows alone.
        QCOMPARE(grantsOf(QStringLiteral("admin")), catalogue());
    }
}

void TestRightsAdmin::revokeOneAndAll()
{
    core::RightsAdmin rights(dbhouse());
    rights.grantGroup(QStringLiteral("007"), QStringLiteral("m_ftydgl"));
    rights.grantGroup(QStringLiteral("008"), QStringLiteral("m_ftydgl"));
    // Revoking one function removes only that row; the group row m_ftydgl and the other function
    // s_ydcx stay.
    QCOMPARE(rights.revoke(QStringLiteral("007"), QStringLiteral("s_ftyd")), core::RightsResult::Done);
    QCOMPARE(grantsOf(QStringLiteral("007")),
             (QStringList{QStringLiteral("m_ftydgl|餐台预订管理"), QStringLiteral("s_ydcx|预定查询")}));
    QCOMPARE(rights.revokeAll(QStringLiteral("007")), core::RightsResult::AllRevoked);
    QCOMPARE(core::RightsAdmin::messageFor(core::RightsResult::AllRevoked), QStringLiteral("用户权限删除成功！"));
    QCOMPARE(grantsOf(QStringLiteral("007")), QStringList());
    // Revoke-all for 007 leaves 008's three rows of the same group untouched.
    QCOMPARE(grantsOf(QStringLiteral("008")).size(), 3);
}

void TestRightsAdmin::grantCountsFromNextLogin_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("allowed");
    QTest::addColumn<QStringList>("notAllowed");
    QTest::newRow("function") << "function" << QStringList{"s_ctsz"} << QStringList{"s_sfxmsz", "s_ftyd", "s_czygl"};
    // Granting the group m_jcsjgl allows its functions, such as s_ctsz, s_sfxmsz and s_qtcs, but
    // nothing from other groups.
    QTest::newRow("group") << "group" << QStringList{"s_ctsz", "s_sfxmsz", "s_qtcs"} << QStringList{"s_ftyd", "s_sqgl"};
    QTest::newRow("all") << "all" << QStringList{"s_ctsz", "s_ftyd", "s_sqgl", "s_czygl"} << QStringList{};
}

void TestRightsAdmin::grantCountsFromNextLogin()
{
    QFETCH(QString, command);
    QFETCH(QStringList, allowed);
    QFETCH(QStringList, notAllowed);
    // The login service is given the host of the test database as its server.
    const QString server = testsupport::testDatabase().settings().host;
    core::LoginService first;
    QCOMPARE(first.attempt(server, QStringLiteral("007"), QStringLiteral("123")), core::LoginOutcome::Success);
    // 007 starts without grants, so its first login yields an empty granted list and s_ctsz is not
    // allowed.
    QCOMPARE(vars().GrantedCommands, QStringList());
    QVERIFY(!core::commandAllowed(QStringLiteral("s_ctsz"), vars().GrantedCommands));

    core::RightsAdmin rights(dbhouse());
    if (command == u"function")
        rights.grantFunction(QStringLiteral("007"), QStringLiteral("s_ctsz"));
    else if (command == u"group")
        rights.grantGroup(QStringLiteral("007"), QStringLiteral("m_jcsjgl"));
    else
        rights.grantAll(QStringLiteral("007"));
    // Not before the next login.
    QVERIFY(!core::commandAllowed(QStringLiteral("s_ctsz"), vars().GrantedCommands));

    core::LoginService second;
    // A fresh login reads the grants again; each allowed name must pass and each listed other name
    // must fail, with the name printed on failure.
    QCOMPARE(second.attempt(server, QStringLiteral("007"), QStringLiteral("123")), core::LoginOutcome::Success);
    for (const QString &name : allowed)
        QVERIFY2(core::commandAllowed(name, vars().GrantedCommands), qPrintable(name));
    for (const QString &name : notAllowed)
        QVERIFY2(!core::commandAllowed(name, vars().GrantedCommands), qPrintable(name));

    // Revoked, it is gone at the login after.
    rights.revoke(QStringLiteral("007"), QStringLiteral("s_ctsz"));
    core::LoginService third;
    QCOMPARE(third.attempt(server, QStringLiteral("007"), QStringLiteral("123")), core::LoginOutcome::Success);
    // s_ctsz is checked absent even in the all row, where every other grant stays.
    QVERIFY(!core::commandAllowed(QStringLiteral("s_ctsz"), vars().GrantedCommands));
}

void TestRightsAdmin::operatorNameByPrefix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    // 00 is a prefix of both 007 and 008; the expected name is 007's, 小王.
    QTest::newRow("first of two") << "00" << "小王";
    QTest::newRow("whole code") << "008" << "小张";
    // Matching ignores case, so AD finds admin, whose name is expected to be admin as well.
    QTest::newRow("case aside") << "AD" << "admin";
    // % and _ are matched as plain characters, not as SQL LIKE wildcards, so % and 0_8 find
    // nobody, while 9% finds the code 9%1.
    QTest::newRow("percent is a character") << "%" << "";
    QTest::newRow("underscore is a character") << "0_8" << "";
    QTest::newRow("code with a percent") << "9%" << "百分";
    QTest::newRow("escape character") << "9!" << "";
    // No match gives an empty name.
    QTest::newRow("nobody") << "x" << "";
}

void TestRightsAdmin::operatorNameByPrefix()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    // 9%1 is a literal code holding a percent sign; no arg() is applied to it.
    addOperator(QStringLiteral("9%1"), QStringLiteral("百分"));
    core::RightsAdmin rights(dbhouse());
    QCOMPARE(rights.operatorNameByPrefix(typed), name);
    // All four codes are expected in ascending character order, the one added here included.
    QCOMPARE(rights.operatorCodes(),
             (QStringList{QStringLiteral("007"), QStringLiteral("008"), QStringLiteral("9%1"), QStringLiteral("admin")}));
}

// ---------------------------------------------------------------------------
// Window

void TestRightsAdmin::openingTheWindowWritesNothing()
{
    // A code stored with blanks and its grants, as an older database may hold them.
    db::Query q(dbhouse().adoacccon);
    // The code is stored with blanks around it, and a grant row for it is planted under the same
    // padded code.
    q.setSql(QStringLiteral("insert into userk (dm, loginuser, pd, userid) values (' 010 ', '旧', '*', '010')"));
    q.exec();
    addGrant(QStringLiteral(" 010 "), QStringLiteral("s_ctsz"));
    const QStringList users = table(QStringLiteral("select * from userk"));
    const QStringList grants = table(QStringLiteral("select * from yhqxb"));
    Tyhsqglfm w;
    activate(w);
    QCOMPARE(table(QStringLiteral("select * from userk")), users);
    QCOMPARE(table(QStringLiteral("select * from yhqxb")), grants);
    // Four codes: the two from init, admin and the padded one inserted here.
    QCOMPARE(w.ComboBox1->count(), 4);
    QVERIFY(w.ComboBox1->currentText().isEmpty());
    QCOMPARE(w.Look2->count(), 0);
    // One entry per group row in fcd.
    QCOMPARE(w.Look1->count(), int(table(QStringLiteral("select * from fcd")).size()));
    QCOMPARE(w.look3->count(), 8);  // the functions of the first group
    // No operator is chosen yet, so the grant, grant-all, revoke and revoke-all buttons all start
    // disabled.
    for (QPushButton *b : {w.SB1, w.sb2, w.SB3, w.SB4})
        QVERIFY(!b->isEnabled());
    // Opening the window must raise no prompt.
    QCOMPARE(m_ctx->prompt().texts(), QStringList());
}

void TestRightsAdmin::typedCodeShowsNameAndGrants()
{
    core::RightsAdmin(dbhouse()).grantFunction(QStringLiteral("007"), QStringLiteral("s_ctsz"));
    Tyhsqglfm w;
    activate(w);
    // The prefix 00 already shows 小王's name, but the granted list stays empty because grants are
    // read for the exact text.
    QTest::keyClicks(w.ComboBox1, QStringLiteral("00"));
    QCOMPARE(w.Edit1->text(), QStringLiteral("小王"));
    QCOMPARE(w.Look2->count(), 0);  // the rows of the exact text typed
    // With the full code 007, the granted list shows the function and its group by their Chinese
    // captions.
    QTest::keyClicks(w.ComboBox1, QStringLiteral("7"));
    QCOMPARE(w.Edit1->text(), QStringLiteral("小王"));
    QStringList shown;
    for (int i = 0; i < w.Look2->count(); ++i)
        shown << w.Look2->item(i)->text();
    shown.sort();
    QCOMPARE(shown, (QStringList{QStringLiteral("基础数据管理"), QStringLiteral("餐台设置")}));
    // Choosing 008 from the list switches the name and shows its empty grants.
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QStringLiteral("008")));
    QCOMPARE(w.Edit1->text(), QStringLiteral("小张"));
    QCOMPARE(w.Look2->count(), 0);
}

void TestRightsAdmin::windowGrantsAndRevokes()
{
    Tyhsqglfm w;
    activate(w);
    QTest::keyClicks(w.ComboBox1, QStringLiteral("007"));

    // A group by double-click; the list takes the focus and its label turns red.
    const int group = w.Look1->row(w.Look1->findItems(QStringLiteral("餐台预订管理"), Qt::MatchExactly).value(0));
    // A double-click on a group grants it at once: the group row and its two functions make three
    // rows.
    doubleClick(w.Look1, group);
    // While the group list has the focus, grant is enabled and revoke is not.
    QVERIFY(w.SB1->isEnabled());
    QVERIFY(!w.SB3->isEnabled());
    QVERIFY(w.Label3->styleSheet().contains(QStringLiteral("#d00000")));
    QCOMPARE(grantsOf(QStringLiteral("007")).size(), 3);
    QCOMPARE(w.Look2->count(), 3);

    // A function of another group by the grant button, with the function list active.
    const int other = w.Look1->row(w.Look1->findItems(QStringLiteral("基础数据管理"), Qt::MatchExactly).value(0));
    // A single click on another group only selects it and fills the function list with its eight
    // functions.
    QTest::mouseClick(w.Look1->viewport(), Qt::LeftButton, {}, w.Look1->visualItemRect(w.Look1->item(other)).center());
    QCOMPARE(w.look3->count(), 8);
    const int function = 1;
    QTest::mouseClick(w.look3->viewport(), Qt::LeftButton, {}, w.look3->visualItemRect(w.look3->item(function)).center());
    // The item's user data holds the function's English name, which is what yhqxb stores.
    const QString chosen = w.look3->item(function)->data(Qt::UserRole).toString();
    w.SB1->click();
    QVERIFY(grantsOf(QStringLiteral("007")).join(u',').contains(chosen));
    // Two new rows, the function and its group, give five.
    QCOMPARE(w.Look2->count(), 5);  // the function and its group
    // A second grant of the same function must add nothing.
    w.SB1->click();
    QCOMPARE(w.Look2->count(), 5);

    // The granted list: the grant button does nothing, the revoke button revokes.
    QTest::mouseClick(w.Look2->viewport(), Qt::LeftButton, {}, w.Look2->visualItemRect(w.Look2->item(0)).center());
    // With the granted list focused, grant is disabled and revoke is enabled, and the red marking
    // moves from the group list label to this list's label.
    QVERIFY(!w.SB1->isEnabled());
    QVERIFY(w.SB3->isEnabled());
    QVERIFY(w.Label5->styleSheet().contains(QStringLiteral("#d00000")));
    QVERIFY(!w.Label3->styleSheet().contains(QStringLiteral("#d00000")));
    // Revoke removes the current row of the granted list, leaving four.
    w.SB3->click();
    QCOMPARE(grantsOf(QStringLiteral("007")).size(), 4);
    QCOMPARE(w.Look2->count(), 4);
    // A double-click in the granted list revokes as well.
    doubleClick(w.Look2, 0);
    QCOMPARE(grantsOf(QStringLiteral("007")).size(), 3);

    // Everything, then nothing; grant-all works from the group list.
    w.sb2->click();
    QCOMPARE(grantsOf(QStringLiteral("007")).size(), 3);
    // After a click in the group list, grant-all gives the whole catalogue once.
    QTest::mouseClick(w.Look1->viewport(), Qt::LeftButton, {}, w.Look1->visualItemRect(w.Look1->item(0)).center());
    w.sb2->click();
    QCOMPARE(grantsOf(QStringLiteral("007")), catalogue());
    QCOMPARE(w.Look2->count(), int(catalogue().size()));
    w.SB4->click();  // disabled while the group list is active
    QCOMPARE(grantsOf(QStringLiteral("007")).size(), int(catalogue().size()));
    // With the granted list focused again, revoke-all clears every row and shows its success
    // prompt once.
    QTest::mouseClick(w.Look2->viewport(), Qt::LeftButton, {}, w.Look2->visualItemRect(w.Look2->item(0)).center());
    w.SB4->click();
    QCOMPARE(m_ctx->prompt().texts(), QStringList{QStringLiteral("用户权限删除成功！")});
    QCOMPARE(grantsOf(QStringLiteral("007")), QStringList());
    QCOMPARE(w.Look2->count(), 0);
}

void TestRightsAdmin::windowRefusals()
{
    const QStringList before = table(QStringLiteral("select * from yhqxb"));
    Tyhsqglfm w;
    activate(w);

    // Without an operator code a double-click grants nothing.
    doubleClick(w.Look1, 0);
    doubleClick(w.look3, 0);
    QCOMPARE(m_ctx->prompt().texts(), QStringList(2, QStringLiteral("没有选择权限等级，操作无效!")));
    // The last prompt is critical, with the title 提示.
    QCOMPARE(m_ctx->prompt().requests().last().icon, core::PromptIcon::Critical);
    QCOMPARE(m_ctx->prompt().requests().last().title, QStringLiteral("提示"));
    // Cleared so the next count holds only the super user's refusals.
    m_ctx->prompt().clear();

    // The super user's rights are not revoked, neither by button nor by double-click.
    QTest::keyClicks(w.ComboBox1, QStringLiteral("admin"));
    // Typing admin shows the super user's full catalogue of grants.
    QCOMPARE(w.Look2->count(), int(catalogue().size()));
    QTest::mouseClick(w.Look2->viewport(), Qt::LeftButton, {}, w.Look2->visualItemRect(w.Look2->item(0)).center());
    // Revoke, revoke-all and the double-click are each refused with their own prompt: three in
    // all.
    w.SB3->click();
    w.SB4->click();
    doubleClick(w.Look2, 0);
    QCOMPARE(m_ctx->prompt().texts(), QStringList(3, QStringLiteral("超级用户不能修改!")));
    // Nothing in yhqxb changed and the granted list still shows everything.
    QCOMPARE(table(QStringLiteral("select * from yhqxb")), before);
    QCOMPARE(w.Look2->count(), int(catalogue().size()));
}

void TestRightsAdmin::longCodesAreGrantedWhole_data()
{
    QTest::addColumn<bool>("picked");
    // The same long code is chosen from the list in one row and typed in the other.
    QTest::newRow("picked from the list") << true;
    QTest::newRow("typed") << false;
}

void TestRightsAdmin::longCodesAreGrantedWhole()
{
    QFETCH(bool, picked);
    const QString code = QStringLiteral("cashier101");
    addOperator(code, QStringLiteral("收银一"));
    // cashier1 is a prefix of cashier101, so a grant must go to the whole code and not to the
    // shorter one.
    addOperator(QStringLiteral("cashier1"), QStringLiteral("收银零"));
    Tyhsqglfm w;
    activate(w);
    if (picked)
        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(code));
    else
        QTest::keyClicks(w.ComboBox1, code);
    // The combo box must hold the full ten-character code and show its owner's name.
    QCOMPARE(w.ComboBox1->currentText(), code);
    QCOMPARE(w.Edit1->text(), QStringLiteral("收银一"));
    QTest::mouseClick(w.Look1->viewport(), Qt::LeftButton, {}, w.Look1->visualItemRect(w.Look1->item(0)).center());
    w.sb2->click();
    QCOMPARE(grantsOf(code), catalogue());
    // The whole catalogue goes to cashier101 and nothing to cashier1.
    QCOMPARE(grantsOf(QStringLiteral("cashier1")), QStringList());
}

// Builds the application object the widget tests need and runs every slot of the class.
QTEST_MAIN(TestRightsAdmin)
#include "tst_rightsadmin.moc"
