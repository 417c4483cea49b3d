// Set meals: the first line makes the set meal, the same item once per set
// meal, refusals that write nothing, a failed line that leaves no empty set
// meal behind, removing one line and deleting a whole set meal.

#include "core/dbhouse.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"
#include "tables/setmeals.h"
#include "tests/tables/tablerows.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tables;
using testsupport::TestContext;

// Exercises SetMeals for operator kqm, and registers SetMealOutcome as a QTest data column.
// addLine writes a tcmlb row for the set meal on its first line and a tcszb row for each line;
// openLines and openList read them back, and removeLine and deleteSetMeal take them away. init
// fixes the clock at 2026-03-15 10:30 and adds two items whose ids are passed to addLine. Failures
// injected by statement text check that a failed add or delete leaves no partial change.
Q_DECLARE_METATYPE(tables::SetMealOutcome)

class TestSetMeals : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        m_ctx->clock().set(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
        m_fish = tablerows::addItem(db(), u"红烧鱼"_s, u"HSY"_s, u"热菜"_s, u"30"_s);
        m_soup = tablerows::addItem(db(), u"汉水汤"_s, u"HST"_s, u"汤类"_s, u"12"_s, u"吧台"_s);
    }
    void cleanup() { m_ctx.reset(); }

    void firstLineMakesTheSetMeal();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void failedLineLeavesNoSetMeal();
    void removeLineAndDeleteSetMeal();

private:
    // Each call builds a new object, so all that later checks see comes from the database.
    SetMeals setMeals() { return SetMeals(db(), u"kqm"_s); }
    // Renders each line of a set meal as item/quantity/price with two decimals, for example
    // 红烧鱼/1/25.00, in the order openLines returns.
    QStringList linesOf(const QString &tcmc)
    {
        db::Query q(db());
        SetMeals(db(), u"kqm"_s).openLines(q, tcmc);
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << q.text(u"xmmc"_s) + u'/' + QString::number(q.real(u"sl"_s)) + u'/' + q.money(u"yfhdj"_s).toString(2);
        return r;
    }
    // Lists set meals as pyjsmtc:tcmc, for example SRC:双人餐.
    QStringList setMealNames()
    {
        db::Query q(db());
        SetMeals(db(), u"kqm"_s).openList(q);
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << q.text(u"pyjsmtc"_s) + u':' + q.text(u"tcmc"_s);
        return r;
    }
    std::unique_ptr<TestContext> m_ctx;
    // Ids returned by addItem; m_fish + 1000 serves as an id no item has.
    qint64 m_fish = 0;
    qint64 m_soup = 0;
};

void TestSetMeals::firstLineMakesTheSetMeal()
{
    SetMeals sm = setMeals();
    // The name is trimmed and an empty quantity counts as 1, as linesOf later shows with
    // 红烧鱼/1/25.00.
    QCOMPARE(sm.addLine(u" 双人餐 "_s, m_fish, u"25"_s, u""_s), SetMealOutcome::Done);
    QCOMPARE(setMealNames(), QStringList{u"SRC:双人餐"_s});
    // 10.5 with quantity 2 reads back as 汉水汤/2/10.50.
    QCOMPARE(sm.addLine(u"双人餐"_s, m_soup, u"10.5"_s, u"2"_s), SetMealOutcome::Done);
    QCOMPARE(setMealNames(), QStringList{u"SRC:双人餐"_s});  // later lines add no second row
    QCOMPARE(linesOf(u"双人餐"_s), (QStringList{u"红烧鱼/1/25.00"_s, u"汉水汤/2/10.50"_s}));

    // The item's columns come from the item record.
    db::Query q(db());
    q.setSql(u"select * from tcszb where xmmc= :x"_s);
    q.setParam(u"x"_s, u"汉水汤"_s);
    q.open();
    QCOMPARE(q.text(u"pyjsmtc"_s), u"SRC"_s);
    QCOMPARE(q.text(u"pyjsm"_s), u"HST"_s);
    QCOMPARE(q.text(u"dw"_s), u"份"_s);
    QCOMPARE(q.text(u"dl"_s), u"吧台"_s);
    QCOMPARE(q.text(u"xl"_s), u"汤类"_s);
    QCOMPARE(q.text(u"czy"_s), u"kqm"_s);
    // djrq takes the clock's date at midnight, dropping its 10:30.
    QCOMPARE(q.dateTime(u"djrq"_s), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));

    // The same item once per set meal, but in any number of set meals.
    QCOMPARE(sm.addLine(u"双人餐"_s, m_fish, u"20"_s, u"1"_s), SetMealOutcome::DuplicateItem);
    QCOMPARE(SetMeals::messageFor(SetMealOutcome::DuplicateItem), u"同一套餐名称中存在相同的项目名称"_s);
    QCOMPARE(sm.addLine(u"商务餐"_s, m_fish, u"28"_s, u"1"_s), SetMealOutcome::Done);
    QCOMPARE(setMealNames(), (QStringList{u"SRC:双人餐"_s, u"SWC:商务餐"_s}));
    QCOMPARE(linesOf(u"双人餐"_s).size(), 2);
}

void TestSetMeals::refusalsWriteNothing_data()
{
    // knownItem false passes an id with no item. The no-name row holds only spaces, so the name is
    // trimmed before the empty check. Each row must be refused before any write.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("knownItem");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<SetMealOutcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << u"  "_s << true << u"25"_s << u"1"_s << SetMealOutcome::NameEmpty
                             << u"请输入套餐名称！"_s;
    QTest::newRow("no price") << u"双人餐"_s << true << u""_s << u"1"_s << SetMealOutcome::PriceEmpty
                              << u"请输入套餐单价！"_s;
    QTest::newRow("two points in the price") << u"双人餐"_s << true << u"2.5.0"_s << u"1"_s
                                             << SetMealOutcome::PriceInvalid << u"套餐单价格式不对，应为数字！"_s;
    // A quantity that does not convert no longer leaves a set meal without lines.
    QTest::newRow("two points in the quantity") << u"双人餐"_s << true << u"25"_s << u"1..2"_s
                                                << SetMealOutcome::QuantityInvalid << u"数量格式不对，应为数字！"_s;
    QTest::newRow("no item") << u"双人餐"_s << false << u"25"_s << u"1"_s << SetMealOutcome::NoItem
                             << u"没有项目要设置！"_s;
}

void TestSetMeals::refusalsWriteNothing()
{
    QFETCH(QString, name);
    QFETCH(bool, knownItem);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(SetMealOutcome, outcome);
    QFETCH(QString, message);
    QCOMPARE(setMeals().addLine(name, knownItem ? m_fish : m_fish + 1000, price, quantity), outcome);
    QCOMPARE(SetMeals::messageFor(outcome), message);
    // Neither table may have gained a row.
    QCOMPARE(tablerows::count(db(), u"tcmlb"_s), 0);
    QCOMPARE(tablerows::count(db(), u"tcszb"_s), 0);
}

void TestSetMeals::failedLineLeavesNoSetMeal()
{
    // Fails the line insert; the tcmlb row the same addLine would make must not remain either.
    db().failStatementsContaining(u"insert into tcszb"_s);
    QCOMPARE(setMeals().addLine(u"双人餐"_s, m_fish, u"25"_s, u"1"_s), SetMealOutcome::Failed);
    db().clearInjectedFailures();
    QCOMPARE(tablerows::count(db(), u"tcmlb"_s), 0);
    // With failures cleared the same input succeeds, so the failed call left nothing behind to
    // block it.
    QCOMPARE(setMeals().addLine(u"双人餐"_s, m_fish, u"25"_s, u"1"_s), SetMealOutcome::Done);
    // Deleting a set meal is one change: a failure keeps its lines and its row.
    db().failStatementsContaining(u"delete from tcmlb"_s);
    QCOMPARE(setMeals().deleteSetMeal(u"双人餐"_s), SetMealOutcome::Failed);
    db().clearInjectedFailures();
    QCOMPARE(linesOf(u"双人餐"_s).size(), 1);
    QCOMPARE(tablerows::count(db(), u"tcmlb"_s), 1);
}

void TestSetMeals::removeLineAndDeleteSetMeal()
{
    SetMeals sm = setMeals();
    QCOMPARE(sm.addLine(u"双人餐"_s, m_fish, u"25"_s, u"1"_s), SetMealOutcome::Done);
    QCOMPARE(sm.addLine(u"双人餐"_s, m_soup, u"10"_s, u"1"_s), SetMealOutcome::Done);
    QCOMPARE(sm.addLine(u"商务餐"_s, m_fish, u"28"_s, u"1"_s), SetMealOutcome::Done);
    db::Query q(db());
    sm.openLines(q, u"双人餐"_s);
    // openLines leaves the query on its first row, the fish line added first.
    const qint64 fishLine = q.integer(u"iid"_s);
    QCOMPARE(SetMeals::deleteLineQuestion(u"红烧鱼"_s), u"您确定要删除项目名称为：红烧鱼的记录吗？"_s);
    QCOMPARE(sm.removeLine(fishLine), SetMealOutcome::Done);
    QCOMPARE(linesOf(u"双人餐"_s), QStringList{u"汉水汤/1/10.00"_s});
    QCOMPARE(linesOf(u"商务餐"_s), QStringList{u"红烧鱼/1/28.00"_s});  // the same item elsewhere stays
    // The iid no longer exists, so a second removal reports NoSuchLine.
    QCOMPARE(sm.removeLine(fishLine), SetMealOutcome::NoSuchLine);

    QCOMPARE(SetMeals::deleteSetMealQuestion(u"双人餐"_s), u"您确定要删除套餐为：双人餐的记录吗？"_s);
    // Removes the remaining line and the tcmlb row of 双人餐 only; 商务餐's line for the same item
    // stays.
    QCOMPARE(sm.deleteSetMeal(u"双人餐"_s), SetMealOutcome::Done);
    QCOMPARE(setMealNames(), QStringList{u"SWC:商务餐"_s});
    QCOMPARE(linesOf(u"双人餐"_s), QStringList{});
    QCOMPARE(linesOf(u"商务餐"_s).size(), 1);
    // The last line removed: the set meal stays in the list.
    sm.openLines(q, u"商务餐"_s);
    QCOMPARE(sm.removeLine(q.integer(u"iid"_s)), SetMealOutcome::Done);
    QCOMPARE(setMealNames(), QStringList{u"SWC:商务餐"_s});
}

// Builds a main that runs every private slot with init and cleanup around each.
QTEST_MAIN(TestSetMeals)
#include "tst_setmeals.moc"
