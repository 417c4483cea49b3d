// The other-parameters window and its logic: the five name lists, meal-period
// times, bill header and left margin, hour rule, stock mode and the two
// passwords, which are stored hashed and never shown.

#include "core/dbhouse.h"
#include "core/globalsettings.h"
#include "core/otherparams.h"
#include "core/passwordhash.h"
#include "core/ui/numberedit.h"
#include "core/ui/qtcs.h"
#include "tests/support/modalhelper.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using core::OtherParams;
using testsupport::TestContext;

// Drives the other-parameters window TFormqtcs and the OtherParams logic behind it against the
// program database. Each slot builds its own window, so widget state set in one test never reaches
// the next.
class TestOtherParams : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // Gives each test function its own TestContext. The checks below read its prompt() record of
    // messages and its iniFileName() settings file.
    void init();
    // Destroys the context after every test function, before the next init() makes a new one.
    void cleanup();

    void nameLists_data();
    void nameLists();
    void mealTimes_data();
    void mealTimes();
    void mealPeriodChoiceShowsItsTimes();
    void billHeader_data();
    void billHeader();
    void hourRule_data();
    void hourRule();
    void typedBeyondTheFieldLength_data();
    void typedBeyondTheFieldLength();
    void stockMode_data();
    void stockMode();
    void singleRowsAreCreatedWhenMissing_data();
    void singleRowsAreCreatedWhenMissing();
    void discountPasswordSeededHashedAndNeverShown();
    void discountPasswordSavedHashed();
    void tableCancelPasswordSavedHashed();

private:
    // Returns the first column of every row the select yields, as text and in query order. Stored
    // values can then be compared as one string list.
    QStringList column(const QString &sql);
    // Clicks the push button with the given object name inside the window.
    void click(QWidget &window, const QString &button);
    std::unique_ptr<TestContext> m_ctx;
};

void TestOtherParams::init()
{
    m_ctx = std::make_unique<TestContext>();
}

void TestOtherParams::cleanup()
{
    m_ctx.reset();
}

QStringList TestOtherParams::column(const QString &sql)
{
    db::Query q(dbhouse().adoacccon);
    q.setSql(sql);
    q.open();
    QStringList out;
    // Reads column 0 at the current position until eof. A select with no rows gives an empty list.
    for (; !q.eof(); q.next())
        out << db::Query::textOf(q.valueAt(q.position(), 0));
    return out;
}

void TestOtherParams::click(QWidget &window, const QString &button)
{
    auto *b = window.findChild<QPushButton *>(button);
    // QVERIFY2 returns only from this helper. The calling test keeps running, but it is already
    // marked failed, and the button's name is shown in the failure text.
    QVERIFY2(b, qPrintable(button));
    b->click();
}

// One row per name list. Each row gives the list's table, its combo box and its save and delete
// buttons by object name, then the three messages expected. For departments the message for an
// empty box differs between save and delete. Posts and departments share one generic duplicate
// message.
void TestOtherParams::nameLists_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("emptyOnSave");
    QTest::addColumn<QString>("emptyOnDelete");
    QTest::addColumn<QString>("duplicate");
    QTest::newRow("table types") << "ftlxb" << "cb1" << "saveFtlx" << "deleteFtlx" << "餐台类型不能为空！"
                                 << "餐台类型不能为空！" << "餐台类型重复！";
    QTest::newRow("units") << "dwb" << "cb2" << "saveDw" << "deleteDw" << "数量单位不能为空！" << "数量单位不能为空！"
                           << "数量单位重复！";
    QTest::newRow("posts") << "gwmcb" << "cb3" << "saveGw" << "deleteGw" << "岗位不能为空！" << "岗位不能为空！"
                           << "记录重复！";
    QTest::newRow("departments") << "bmmcb" << "cb4" << "saveBm" << "deleteBm" << "部门不能为空！"
                                 << "部门名称不能为空！" << "记录重复！";
    QTest::newRow("sub-categories") << "xlb" << "cb7" << "saveXl" << "deleteXl" << "小类不能为空！" << "小类不能为空！"
                                    << "小类重复！";
}

void TestOtherParams::nameLists()
{
    QFETCH(QString, table);
    QFETCH(QString, box);
    QFETCH(QString, save);
    QFETCH(QString, remove);
    QFETCH(QString, emptyOnSave);
    QFETCH(QString, emptyOnDelete);
    QFETCH(QString, duplicate);
    // nameList() supplies the column the names are stored in. A null result means the table is not
    // one of the lists.
    const OtherParams::NameList *list = OtherParams::nameList(table);
    QVERIFY(list);
    // Ordering by iid makes the comparison check that names are stored in the order they were
    // saved.
    const QString names = QStringLiteral("select %1 from %2 order by iid").arg(list->column, table);

    TFormqtcs window;
    auto *combo = window.findChild<QComboBox *>(box);
    QVERIFY(combo);
    auto &prompt = m_ctx->prompt();

    // Added in the order typed; blanks at the ends do not count.
    for (const QString &typed : {QStringLiteral(" 甲'类 "), QStringLiteral("乙类"), QStringLiteral("丙%类")}) {
        combo->setEditText(typed);
        click(window, save);
        QCOMPARE(prompt.lastText(), QStringLiteral("数据保存成功！"));
        // A successful save clears the edit text, ready for the next name.
        QCOMPARE(combo->currentText(), QString());
    }
    const QStringList added{QStringLiteral("甲'类"), QStringLiteral("乙类"), QStringLiteral("丙%类")};
    QCOMPARE(column(names), added);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    QCOMPARE(shown, added);

    // A duplicate is refused; so is an empty box.
    combo->setEditText(QStringLiteral("乙类 "));
    click(window, save);
    QCOMPARE(prompt.lastText(), duplicate);
    // A box holding only blanks counts as empty after trimming.
    combo->setEditText(QStringLiteral("  "));
    click(window, save);
    QCOMPARE(prompt.lastText(), emptyOnSave);
    QCOMPARE(column(names), added);

    // Delete: empty refused, No keeps, Yes deletes exactly that name; a name
    // that is not listed deletes nothing.
    combo->setEditText(QString());
    click(window, remove);
    QCOMPARE(prompt.lastText(), emptyOnDelete);
    combo->setEditText(QStringLiteral("乙类"));
    // answerNext() queues the reply to the confirmation that delete asks for. No must leave the
    // list as it was.
    prompt.answerNext(core::No);
    click(window, remove);
    QCOMPARE(prompt.requests().last().title, QStringLiteral("询问"));
    QCOMPARE(prompt.lastText(), QStringLiteral("您确定要删除此条记录吗？"));
    QCOMPARE(column(names), added);
    // Two Yes answers are queued, one per delete. "丙_类" would match "丙%类" if compared as a LIKE
    // pattern, yet that row survives, so the delete matches names exactly.
    prompt.answerNext(core::Yes);
    click(window, remove);
    prompt.answerNext(core::Yes);
    combo->setEditText(QStringLiteral("丙_类"));
    click(window, remove);
    QCOMPARE(column(names), (QStringList{QStringLiteral("甲'类"), QStringLiteral("丙%类")}));
    // The combo's items are reloaded after a delete, not only the table.
    QCOMPARE(combo->count(), 2);

    // The other lists are untouched.
    for (const OtherParams::NameList &other : OtherParams::nameLists()) {
        if (other.table != table)
            QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from %1").arg(other.table)), 0);
    }
}

// The "stored" column is "start|end" as read back after the save. Refused rows expect 16:00|21:00,
// the times 晚餐 already holds when the test starts. "9:30" must be stored as "09:30", and blanks
// the input mask leaves at either end are dropped.
void TestOtherParams::mealTimes_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::newRow("saved, hour padded") << "中午餐" << "9:30" << "13:05" << "餐次保存成功！" << "09:30|13:05";
    QTest::newRow("blanks of the mask") << "晚餐" << " 17:00" << "21:00 " << "餐次保存成功！" << "17:00|21:00";
    QTest::newRow("last minute of the day") << "夜宵" << "21:00" << "23:59" << "餐次保存成功！" << "21:00|23:59";
    QTest::newRow("hour above 23") << "晚餐" << "24:00" << "21:00" << "时间格式不对！" << "16:00|21:00";
    QTest::newRow("minute above 59") << "晚餐" << "17:00" << "21:60" << "时间格式不对！" << "16:00|21:00";
    QTest::newRow("blank end") << "晚餐" << "17:00" << ":" << "时间格式不对！" << "16:00|21:00";
    QTest::newRow("no period") << "" << "17:00" << "21:00" << "餐次不能为空！" << "";
}

void TestOtherParams::mealTimes()
{
    QFETCH(QString, period);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    TFormqtcs window;
    // An empty period gives index -1, which leaves the combo with no selection.
    window.cb5->setCurrentIndex(OtherParams::mealPeriods().indexOf(period));
    window.esj1->setText(start);
    window.esj2->setText(end);
    // What the masked boxes hand over must reach the check as typed.
    OtherParams params(dbhouse().adoacccon);
    QCOMPARE(params.saveMealTimes(period, start, end).message, message);
    // With no period there is nothing to read back, so the stored times are checked only when a
    // period was given.
    if (!period.isEmpty()) {
        const OtherParams::MealTimes t = params.mealTimes(period);
        QCOMPARE(t.start + u'|' + t.end, stored);
    }
    // The window's button gives the same answer.
    click(window, QStringLiteral("saveCc"));
    QCOMPARE(m_ctx->prompt().lastText(), message);
}

// Choosing a period loads its stored times into both boxes. Saving changes only that period: 中午餐
// keeps its 10:00 start.
void TestOtherParams::mealPeriodChoiceShowsItsTimes()
{
    TFormqtcs window;
    QCOMPARE(window.esj1->text(), QStringLiteral(":"));  // empty until a period is chosen
    window.cb5->setCurrentIndex(OtherParams::mealPeriods().indexOf(QStringLiteral("晚餐")));
    QCOMPARE(window.esj1->text(), QStringLiteral("16:00"));
    QCOMPARE(window.esj2->text(), QStringLiteral("21:00"));
    window.esj1->setText(QStringLiteral("16:30"));
    click(window, QStringLiteral("saveCc"));
    QCOMPARE(column(QStringLiteral("select kssj from ccb where cc = '晚餐'")), QStringList{QStringLiteral("16:30")});
    QCOMPARE(column(QStringLiteral("select kssj from ccb where cc = '中午餐'")), QStringList{QStringLiteral("10:00")});
}

// saved tells whether the row's company, second line and margin must be stored. Otherwise the
// defaults 本店名称|欢迎光临 and margin 20 must remain. An empty margin is accepted and stored as empty.
void TestOtherParams::billHeader_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("secondLine");
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved") << "新店" << "欢迎再来" << "35" << "数据保存成功！" << true;
    QTest::newRow("empty margin is saved too") << "新店" << "欢迎再来" << "" << "数据保存成功！" << true;
    QTest::newRow("no company") << "" << "欢迎再来" << "35" << "信息录入不全！" << false;
    QTest::newRow("no second line") << "新店" << "" << "35" << "信息录入不全！" << false;
    QTest::newRow("margin not a number") << "新店" << "欢迎再来" << "3a" << "打印左边距必须是整数！" << false;
}

void TestOtherParams::billHeader()
{
    QFETCH(QString, company);
    QFETCH(QString, secondLine);
    QFETCH(QString, margin);
    QFETCH(QString, message);
    QFETCH(bool, saved);
    TFormqtcs window;
    // The window opens showing the stored header and margin.
    QCOMPARE(window.Edit1->text(), QStringLiteral("本店名称"));
    QCOMPARE(window.Edit7->shownText(), QStringLiteral("20"));
    window.Edit1->setText(company);
    window.Edit2->setText(secondLine);
    window.Edit7->setText(margin);
    click(window, QStringLiteral("savePrint"));
    QCOMPARE(m_ctx->prompt().lastText(), message);
    // The header table must hold exactly one row, with both lines joined by '|'.
    const QStringList row = column(QStringLiteral("select gsmc || '|' || dz from dycsb"));
    QCOMPARE(row, QStringList{saved ? company + u'|' + secondLine : QStringLiteral("本店名称|欢迎光临")});
    // The margin is in the settings file.
    QCOMPARE(TGlobal(m_ctx->iniFileName()).PrintLeftMargin, saved ? margin : QStringLiteral("20"));
}

// Refused rows must leave the preset 45|30 unchanged. The accepted range 0 to 60 includes both
// ends, and the blanks around " 20 " are trimmed before the check.
void TestOtherParams::hourRule_data()
{
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("half");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    const QString refused = QStringLiteral("分钟数必须是0到60之间的整数！");
    QTest::newRow("minutes") << "40" << " 20 " << "数据保存成功！" << "40|20";
    QTest::newRow("bounds") << "60" << "0" << "数据保存成功！" << "60|0";
    QTest::newRow("letters") << "abc" << "20" << refused << "45|30";
    QTest::newRow("Chinese numeral") << "40" << "二十" << refused << "45|30";
    QTest::newRow("empty") << "" << "20" << refused << "45|30";
    QTest::newRow("above an hour") << "61" << "20" << refused << "45|30";
    QTest::newRow("negative") << "40" << "-5" << refused << "45|30";
}

void TestOtherParams::hourRule()
{
    QFETCH(QString, full);
    QFETCH(QString, half);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    TFormqtcs window;
    // The window opens showing the stored preset minutes.
    QCOMPARE(window.Edit3->shownText(), QStringLiteral("45"));
    QCOMPARE(window.Edit4->shownText(), QStringLiteral("30"));
    // Pasted text passes the key filter; the save checks it.
    window.Edit3->setText(full);
    window.Edit4->setText(half);
    click(window, QStringLiteral("saveHours"));
    QCOMPARE(m_ctx->prompt().lastText(), message);
    QCOMPARE(column(QStringLiteral("select dy45 || '|' || xy30 from xsb")), QStringList{stored});
    // Letters typed are dropped.
    window.Edit3->clear();
    // Typed keys go through the edit's key filter, so the letter in "4a5" never appears.
    QTest::keyClicks(window.Edit3, QStringLiteral("4a5"));
    QCOMPARE(window.Edit3->shownText(), QStringLiteral("45"));
}

// Pasted rows expect the refusal twice, once at the paste and once at the save. A typed "12345"
// shows as "1234", the field's length, which the "margin that fits" row shows is accepted. Its
// save is still refused, and the margin stays 20.
void TestOtherParams::typedBeyondTheFieldLength_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("pasted");  // else typed over the whole text
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("stored");
    const QString saved = QStringLiteral("数据保存成功！");
    const QString badMargin = QStringLiteral("打印左边距必须是整数！");
    const QString badMinutes = QStringLiteral("分钟数必须是0到60之间的整数！");
    // A paste is refused at once, and leaves the field refused: the save
    // does not take the text the paste was meant to replace.
    QTest::newRow("margin typed") << "Edit7" << false << "12345" << "1234" << QStringList{badMargin} << "20";
    QTest::newRow("margin pasted") << "Edit7" << true << "12345" << "20" << QStringList{badMargin, badMargin} << "20";
    QTest::newRow("margin that fits") << "Edit7" << false << "1234" << "1234" << QStringList{saved} << "1234";
    QTest::newRow("hour rule pasted") << "Edit3" << true << "12345678901" << "45" << QStringList{badMinutes, badMinutes} << "45|30";
}

// A margin or a minute count longer than its field is refused, never cut to
// what fits: "12345" is no margin of 1234.
void TestOtherParams::typedBeyondTheFieldLength()
{
    QFETCH(QString, field);
    QFETCH(bool, pasted);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QStringList, messages);
    QFETCH(QString, stored);
    TFormqtcs window;
    // The window is shown so that setFocus() and the key events reach the edit.
    window.show();
    auto *edit = window.findChild<NumberEdit *>(field);
    QVERIFY(edit);
    edit->setFocus();
    // Ctrl+A selects the whole text, so the typing or paste replaces it rather than adding to it.
    testsupport::pressCtrl(edit, Qt::Key_A);
    if (pasted)
        testsupport::pasteByKey(edit, text);
    else
        QTest::keyClicks(edit, text);
    // Lets pending events be handled before the shown text is read.
    QCoreApplication::processEvents();
    QCOMPARE(edit->shownText(), shown);
    click(window, field == u"Edit7" ? QStringLiteral("savePrint") : QStringLiteral("saveHours"));
    // texts() is compared as a whole, so the number of refusals counts as well as their wording.
    QCOMPARE(m_ctx->prompt().texts(), messages);
    if (field == u"Edit7")
        QCOMPARE(TGlobal(m_ctx->iniFileName()).PrintLeftMargin, stored);
    else
        QCOMPARE(column(QStringLiteral("select dy45 || '|' || xy30 from xsb")), QStringList{stored});
}

// before is the stock mode stored and held in vars() when the window opens. atCheckout chooses
// rb1, the 是 option, over rb2.
void TestOtherParams::stockMode_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("atCheckout");
    QTest::addColumn<QString>("after");
    QTest::newRow("to stock-out sheets") << "是" << false << "否";
    QTest::newRow("to checkout") << "否" << true << "是";
}

void TestOtherParams::stockMode()
{
    QFETCH(QString, before);
    QFETCH(bool, atCheckout);
    QFETCH(QString, after);
    // The mode is set both in the ckglb table and in vars().StockMode. The window's radio buttons
    // are checked against the 是 value, so both must start from the same value.
    db::Query q(dbhouse().adoacccon);
    q.setSql(QStringLiteral("update ckglb set bz = :bz"));
    q.setParam(QStringLiteral("bz"), before);
    q.exec();
    vars().StockMode = before;
    TFormqtcs window;
    // Exactly one of the two radio buttons is checked, rb1 when the mode is 是.
    QCOMPARE(window.rb1->isChecked(), before == u"是");
    QCOMPARE(window.rb2->isChecked(), before != u"是");
    (atCheckout ? window.rb1 : window.rb2)->setChecked(true);
    click(window, QStringLiteral("saveStockMode"));
    QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("设置成功！"));
    QCOMPARE(column(QStringLiteral("select bz from ckglb")), QStringList{after});
    QCOMPARE(vars().StockMode, after);  // at once, without a new login
}

// Each row names a table that OtherParams keeps as a single row, and the select that reads it
// back.
void TestOtherParams::singleRowsAreCreatedWhenMissing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("stored");
    QTest::newRow("bill header") << "dycsb" << "select gsmc || '|' || dz from dycsb";
    QTest::newRow("hour rule") << "xsb" << "select dy45 || '|' || xy30 from xsb";
    QTest::newRow("stock mode") << "ckglb" << "select bz from ckglb";
    QTest::newRow("meal period") << "ccb" << "select cc || '|' || kssj || '|' || jssj from ccb";
}

void TestOtherParams::singleRowsAreCreatedWhenMissing()
{
    QFETCH(QString, table);
    QFETCH(QString, stored);
    // The table is emptied first, so the save must create its row rather than update one.
    exec(QStringLiteral("delete from ") + table);
    OtherParams params(dbhouse().adoacccon);
    QString expected;
    OtherParams::Result r;
    if (table == u"dycsb") {
        r = params.saveBillHeader(QStringLiteral("店"), QStringLiteral("行"), QStringLiteral("10"));
        expected = QStringLiteral("店|行");
    } else if (table == u"xsb") {
        r = params.saveHourRule(QStringLiteral("50"), QStringLiteral("20"));
        expected = QStringLiteral("50|20");
    } else if (table == u"ckglb") {
        r = params.saveStockMode(false);
        expected = QStringLiteral("否");
    } else {
        r = params.saveMealTimes(QStringLiteral("夜宵"), QStringLiteral("22:00"), QStringLiteral("23:30"));
        expected = QStringLiteral("夜宵|22:00|23:30");
    }
    QVERIFY(r.saved);
    QCOMPARE(column(stored), QStringList{expected});
    // Saving again changes the one row, adds none.
    if (table == u"xsb") {
        params.saveHourRule(QStringLiteral("55"), QStringLiteral("25"));
        QCOMPARE(column(stored), QStringList{QStringLiteral("55|25")});
    }
}

// Opening the window on an empty test3 must seed one row whose hash accepts 517. The password box
// starts empty and masked. The block destroys that window before the table is read.
void TestOtherParams::discountPasswordSeededHashedAndNeverShown()
{
    exec(QStringLiteral("delete from test3"));
    {
        TFormqtcs window;
        QCOMPARE(window.Edit5->text(), QString());
        QCOMPARE(window.Edit5->echoMode(), QLineEdit::Password);
    }
    const QStringList stored = column(QStringLiteral("select ygbh from test3"));
    QCOMPARE(stored.size(), 1);
    QVERIFY(core::looksLikePasswordHash(stored.first()));
    QVERIFY(core::verifyPassword(stored.first(), QStringLiteral("517")));
    // Opening again seeds nothing more.
    TFormqtcs again;
    QCOMPARE(column(QStringLiteral("select ygbh from test3")), stored);
    QCOMPARE(again.Edit5->text(), QString());
}

// An empty box is refused. A saved password clears the box and is stored as a hash: the clear text
// is not in the column, the new password verifies and 517 no longer does.
void TestOtherParams::discountPasswordSavedHashed()
{
    TFormqtcs window;
    click(window, QStringLiteral("saveDiscountPassword"));
    QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("密码不能为空！"));
    window.Edit5->setText(QStringLiteral("8866"));
    click(window, QStringLiteral("saveDiscountPassword"));
    QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("密码设置成功！"));
    QCOMPARE(window.Edit5->text(), QString());
    const QStringList stored = column(QStringLiteral("select ygbh from test3"));
    QCOMPARE(stored.size(), 1);
    QVERIFY(stored.first() != QStringLiteral("8866"));
    QVERIFY(core::verifyPassword(stored.first(), QStringLiteral("8866")));
    QVERIFY(!core::verifyPassword(stored.first(), QStringLiteral("517")));
}

// The table-cancel password lives in the settings file, read through GlobalSettings.
void TestOtherParams::tableCancelPasswordSavedHashed()
{
    TFormqtcs window;
    QCOMPARE(window.Edit6->text(), QString());
    QCOMPARE(window.Edit6->echoMode(), QLineEdit::Password);
    const QString before = GlobalSettings().TableCancelPassword;
    click(window, QStringLiteral("saveCancelPassword"));
    QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("密码不能为空！"));
    // A refused empty save leaves the setting unchanged.
    QCOMPARE(GlobalSettings().TableCancelPassword, before);
    // The message count is taken here, because a successful save must add no message at all.
    const int messages = int(m_ctx->prompt().requests().size());
    window.Edit6->setText(QStringLiteral("4321"));
    click(window, QStringLiteral("saveCancelPassword"));
    QCOMPARE(int(m_ctx->prompt().requests().size()), messages);  // saved without a message
    QVERIFY(core::verifyPassword(GlobalSettings().TableCancelPassword, QStringLiteral("4321")));
    QFile ini(m_ctx->iniFileName());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    // The file must not hold the clear text right after an '='.
    QVERIFY(!text.contains(QStringLiteral("=4321")));
    // Reading the file again through TGlobal must give the same hash.
    QVERIFY(core::verifyPassword(TGlobal(m_ctx->iniFileName()).TableCancelPassword, QStringLiteral("4321")));
}

// QTEST_MAIN creates a full application object, which the widget tests need.
QTEST_MAIN(TestOtherParams)
#include "tst_otherparams.moc"
