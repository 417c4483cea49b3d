// Stocktaking: the sheet built from the stock rows (of one category or all),
// completion setting each counted quantity as the stock and keeping the count
// with its difference, a failure at any statement leaving everything as it
// was, and the history list and worksheet.

#include "core/dbhouse.h"
#include "core/db/query.h"
#include "tests/stock_reports/stockfixture.h"
#include "stock_reports/stocktaking.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using stock::Stocktaking;
using stock::TakingOutcome;
using stocktest::Day;

Q_DECLARE_METATYPE(TakingOutcome)

using Counts = QMap<QString, double>;
// The alias is needed because the comma inside QMap<QString, double> would split the macro's
// argument; it lets QFETCH carry name-to-quantity maps as a data column.
Q_DECLARE_METATYPE(Counts)

class TestStocktaking : public QObject
{
    Q_OBJECT
private slots:
    // Each test function gets a fresh fixture, so stock changes, stored sheets and history from
    // one test never reach the next.
    void init() { m_fx = std::make_unique<stocktest::StockFixture>(); }
    void cleanup() { m_fx.reset(); }

    void completionPostsTheCounts_data();
    void completionPostsTheCounts();
    void failedCompletionLeavesEverything();
    void buildReplacesTheStoredSheet();
    void historyConditions_data();
    void historyConditions();
    void exportTakesTheWholeHistory();

private:
    // Sets the counted quantity Pdsl of the stored sheet line for one item; the exec result must
    // be 1, so the item must already be on a sheet built beforehand.
    void count(const QString &name, double counted);
    qint64 rows(const QString &sql) { return m_fx->count(sql); }
    std::unique_ptr<stocktest::StockFixture> m_fx;
};

void TestStocktaking::count(const QString &name, double counted)
{
    db::Query q(m_fx->db());
    q.setSql(u"update cppdb set Pdsl= :p where Xmmc= :x"_s);
    q.setParam(u"p"_s, counted);
    q.setParam(u"x"_s, name);
    QCOMPARE(q.exec(), 1);
}

void TestStocktaking::completionPostsTheCounts_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<Counts>("counted");
    QTest::addColumn<Counts>("after");

    // Book quantities: 可乐 10, 啤酒 2 (酒水), 花生 0 (小吃).
    QTest::newRow("all, a loss, a gain, one unchanged")
        << u"所有类别"_s << Counts{{u"可乐"_s, 7}, {u"花生"_s, 5}}
        << Counts{{u"可乐"_s, 7}, {u"啤酒"_s, 2}, {u"花生"_s, 5}};
    // With 酒水 only 可乐 and 啤酒 are on the sheet, so 花生's expected 0 means 100 after the later +100
    // update; 可乐 takes a fractional count and 啤酒 is counted down to 0.
    QTest::newRow("one category leaves the others") << u"酒水"_s << Counts{{u"可乐"_s, 12.5}, {u"啤酒"_s, 0}}
                                                    << Counts{{u"可乐"_s, 12.5}, {u"啤酒"_s, 0}, {u"花生"_s, 0}};
    // Nothing typed: the only 小吃 line, 花生, keeps Pdsl=Kcsl=0 from the build, so it completes at 0,
    // while the off-sheet 可乐 and 啤酒 end at 110 and 102.
    QTest::newRow("nothing counted") << u"小吃"_s << Counts{} << Counts{{u"可乐"_s, 10}, {u"啤酒"_s, 2}, {u"花生"_s, 0}};
}

void TestStocktaking::completionPostsTheCounts()
{
    QFETCH(QString, category);
    QFETCH(Counts, counted);
    QFETCH(Counts, after);
    Stocktaking taking(m_fx->db());
    QVERIFY(!taking.hasOpenSheet());
    taking.build(category, u"kqm"_s, Day);
    QVERIFY(taking.hasOpenSheet());
    const qint64 lines = rows(u"select count(*) as expr1001 from cppdb"_s);
    // There are three items in all: 可乐 and 啤酒 under 酒水, and 花生 under 小吃.
    QCOMPARE(lines, category == u"所有类别"_s ? 3 : category == u"酒水"_s ? 2 : 1);
    // Each line starts counted as its book quantity, with the item's details.
    QCOMPARE(rows(u"select count(*) as expr1001 from cppdb where Pdsl=Kcsl and Czy='kqm' "
                  "and Pdrq='2026-03-15 00:00:00' and Dw='瓶'"_s),
             lines);
    // Only the named items are edited; every other line keeps its count equal to its book
    // quantity.
    for (auto it = counted.cbegin(); it != counted.cend(); ++it)
        count(it.key(), it.value());
    // Stock moved since the build does not matter: the count is the stock.
    db::Query q(m_fx->db());
    // Every stock row is raised after the build, so completion must write the count itself rather
    // than add a difference; rows not on the sheet keep the +100.
    q.setSql(u"update cpkcb set kcsl=kcsl+100"_s);
    q.exec();

    QCOMPARE(taking.complete(), TakingOutcome::Ok);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // An item is on the sheet when exactly one of its lines was moved into cppdbbak.
        const bool onSheet = rows(u"select count(*) as expr1001 from cppdbbak where Xmmc='%1'"_s.arg(it.key())) == 1;
        QCOMPARE(m_fx->kcsl(it.key()), onSheet ? it.value() : it.value() + 100);
    }
    // Completion moves every line out of cppdb into cppdbbak, which leaves no open sheet.
    QCOMPARE(rows(u"select count(*) as expr1001 from cppdb"_s), 0);
    QCOMPARE(rows(u"select count(*) as expr1001 from cppdbbak"_s), lines);
    QVERIFY(!taking.hasOpenSheet());

    // The history shows each difference, an unchanged one as 0.
    db::Query &pdcx = dbhouse().dataset(u"pdcx"_s);
    QCOMPARE(Stocktaking::openHistory(pdcx, category, QString()), lines);
    for (int row = 0; row < pdcx.recordCount(); ++row) {
        const QString name = pdcx.valueAt(row, u"Xmmc"_s).toString();
        // The difference is counted minus book; an uncounted item defaults to its book quantity,
        // giving 0, so 可乐 counted at 7 shows 7 - 10 = -3.
        const double book = name == u"可乐"_s ? 10 : name == u"啤酒"_s ? 2 : 0;
        QCOMPARE(pdcx.valueAt(row, u"yksl"_s).toDouble(), counted.value(name, book) - book);
    }
    // The sheet is now empty, so a second completion posts nothing.
    QCOMPARE(taking.complete(), TakingOutcome::EmptySheet);
}

void TestStocktaking::failedCompletionLeavesEverything()
{
    Stocktaking taking(m_fx->db());
    taking.build(u"所有类别"_s, u"kqm"_s, Day);
    count(u"可乐"_s, 7);
    count(u"花生"_s, 4);
    // Each fragment makes the matching statement fail in turn. After each failure there must be no
    // open transaction, the stock must be unchanged, both counts must stay on the sheet and
    // nothing may be added to cppdbbak.
    for (const QString &failing : {u"select max(iid)"_s, u"insert into cppdbbak"_s, u"update cpkcb"_s,
                                   u"delete from cppdb"_s}) {
        m_fx->db().failStatementsContaining(failing);
        QCOMPARE(taking.complete(), TakingOutcome::SaveFailed);
        m_fx->db().clearInjectedFailures();
        QVERIFY2(!m_fx->db().inTransaction(), qPrintable(failing));
        QCOMPARE(m_fx->kcsl(u"可乐"_s), 10.0);
        QCOMPARE(m_fx->kcsl(u"花生"_s), 0.0);
        // 可乐 at 7 against 10 and 花生 at 4 against 0 are the two lines whose count differs from the
        // book.
        QCOMPARE(rows(u"select count(*) as expr1001 from cppdb where Pdsl<>Kcsl"_s), 2);
        QCOMPARE(rows(u"select count(*) as expr1001 from cppdbbak"_s), 0);
    }
    QCOMPARE(Stocktaking::messageFor(TakingOutcome::SaveFailed), u"数据保存失败！"_s);
    // Once the failures are cleared, the same sheet completes, so a failed attempt leaves it
    // usable.
    QCOMPARE(taking.complete(), TakingOutcome::Ok);
    QCOMPARE(m_fx->kcsl(u"可乐"_s), 7.0);
    QCOMPARE(m_fx->kcsl(u"花生"_s), 4.0);
}

void TestStocktaking::buildReplacesTheStoredSheet()
{
    Stocktaking taking(m_fx->db());
    taking.build(u"所有类别"_s, u"kqm"_s, Day);
    count(u"可乐"_s, 7);
    // A failing build leaves the stored sheet as it was.
    m_fx->db().failStatementsContaining(u"insert into cppdb"_s);
    // A failing build raises db::DbError instead of returning an outcome, and the earlier three
    // lines, with 可乐 at 7, stay stored.
    QVERIFY_THROWS_EXCEPTION(db::DbError, taking.build(u"酒水"_s, u"abc"_s, Day));
    m_fx->db().clearInjectedFailures();
    QCOMPARE(rows(u"select count(*) as expr1001 from cppdb"_s), 3);
    QCOMPARE(rows(u"select count(*) as expr1001 from cppdb where Pdsl=7"_s), 1);

    // A successful build replaces the whole stored sheet, here with 花生's single line under the new
    // operator.
    taking.build(u"小吃"_s, u"abc"_s, Day.addDays(1));
    QCOMPARE(rows(u"select count(*) as expr1001 from cppdb"_s), 1);
    QCOMPARE(rows(u"select count(*) as expr1001 from cppdb where Xmmc='花生' and Czy='abc'"_s), 1);
    QCOMPARE(Stocktaking::ReplaceQuestion, u"上次盘点还没有保存，你确定要清除上次的盘点数据吗？"_s);
}

void TestStocktaking::historyConditions_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QStringList>("names");

    // After the test's two completions the history holds 花生, 可乐 and 啤酒 from the first and 可乐 from
    // the second, in this order.
    QTest::newRow("all") << u"所有类别"_s << QString() << QStringList{u"花生"_s, u"可乐"_s, u"啤酒"_s, u"可乐"_s};
    QTest::newRow("category") << u"小吃"_s << QString() << QStringList{u"花生"_s};
    // The pinyin filter is a prefix that ignores case, so "k" finds both 可乐 lines.
    QTest::newRow("pinyin prefix, any case") << u"所有类别"_s << u"k"_s << QStringList{u"可乐"_s, u"可乐"_s};
    QTest::newRow("category and pinyin") << u"酒水"_s << u"P"_s << QStringList{u"啤酒"_s};
    // "%" finds nothing, so it is matched as a character, not as a pattern.
    QTest::newRow("wildcards are literal") << u"所有类别"_s << u"%"_s << QStringList{};
    QTest::newRow("none") << u"小吃"_s << u"KL"_s << QStringList{};
}

void TestStocktaking::historyConditions()
{
    QFETCH(QString, category);
    QFETCH(QString, pinyin);
    QFETCH(QStringList, names);
    Stocktaking taking(m_fx->db());
    taking.build(u"所有类别"_s, u"kqm"_s, Day);
    QCOMPARE(taking.complete(), TakingOutcome::Ok);
    // The second 酒水 sheet loses its 啤酒 line before completing, so only 可乐 is posted again.
    taking.build(u"酒水"_s, u"kqm"_s, Day);
    db::Query q(m_fx->db());
    q.setSql(u"delete from cppdb where Xmmc='啤酒'"_s);
    q.exec();
    QCOMPARE(taking.complete(), TakingOutcome::Ok);

    db::Query &pdcx = dbhouse().dataset(u"pdcx"_s);
    QCOMPARE(Stocktaking::openHistory(pdcx, category, pinyin), names.size());
    QStringList found;
    for (int row = 0; row < pdcx.recordCount(); ++row)
        found << pdcx.valueAt(row, u"Xmmc"_s).toString();
    QCOMPARE(found, names);
    if (names.isEmpty())
        QCOMPARE(Stocktaking::messageFor(TakingOutcome::NothingFound), u"没有找到您需要的数据！"_s);
}

void TestStocktaking::exportTakesTheWholeHistory()
{
    Stocktaking taking(m_fx->db());
    // With no history the export still yields its header row alone.
    QCOMPARE(taking.exportRows().size(), 1);
    QCOMPARE(Stocktaking::messageFor(TakingOutcome::NothingToExport), u"没有您需要导出的数据！"_s);
    taking.build(u"所有类别"_s, u"kqm"_s, Day);
    count(u"可乐"_s, 7);
    count(u"花生"_s, 2.5);
    QCOMPARE(taking.complete(), TakingOutcome::Ok);
    // This local list hides the rows helper for the rest of the method.
    const TRowDatas rows = taking.exportRows();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], (TColDatas{u"产品类别"_s, u"项目名称"_s, u"单位"_s, u"库存数量"_s, u"盘点数量"_s, u"盈亏数量"_s,
                                 u"日期"_s}));
    // 花生 has a book quantity of 0 and a count of 2.5, so the difference is 2.5; numbers carry no
    // trailing zeros and dates show the day only.
    QCOMPARE(rows[1], (TColDatas{u"小吃"_s, u"花生"_s, u"瓶"_s, u"0"_s, u"2.5"_s, u"2.5"_s, u"2026-03-15"_s}));
    // 可乐 has a book quantity of 10 and a count of 7, giving -3. The rows come ordered by category,
    // 小吃 before 酒水.
    QCOMPARE(rows[2], (TColDatas{u"酒水"_s, u"可乐"_s, u"瓶"_s, u"10"_s, u"7"_s, u"-3"_s, u"2026-03-15"_s}));
    QCOMPARE(rows[3], (TColDatas{u"酒水"_s, u"啤酒"_s, u"瓶"_s, u"2"_s, u"2"_s, u"0"_s, u"2026-03-15"_s}));
}

// Generates main, which creates the application and runs each private slot with init and cleanup
// around it.
QTEST_MAIN(TestStocktaking)
#include "tst_stocktaking.moc"
