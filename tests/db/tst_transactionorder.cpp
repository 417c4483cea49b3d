// The check of the order in which transactions take their rows: a kind of
// row of a lower rank taken after one of a higher rank is a break, and so is
// a lower key of a kind taken in key order after a higher one; what was taken
// before is held already, and each transaction starts afresh.

#include "core/db/database.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "core/db/transactionorder.h"
#include "core/preparedtables.h"
#include "tests/support/ordercheck.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each row opens a transaction, runs steps that take rows or turns in a given order, and commits.
// It then compares the first break the order check reported with the expected text.
class TestTransactionOrder : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void breaks_data();
    void breaks();
    void keysNamed_data();
    void keysNamed();
    void eachTransactionStartsAfresh();
    void fileOfOneProgram_data();
    void fileOfOneProgram();

private:
    // Runs each step in the open transaction: "update <table> [<key>...]" (a
    // delete of no row, which names the table as an update does, and its rows
    // by key where keys are given), "lock <table>" (lockRows), "turn <kind>"
    // or "turn table <number>" (core::takeTableTurn).
    void runSteps(const QStringList &steps);

    std::unique_ptr<testsupport::TestContext> m_ctx;
    // Breaks reported by the order check during the current row; cleared in init, so each row
    // starts with none.
    QStringList m_breaks;
};

void TestTransactionOrder::init()
{
    m_ctx = std::make_unique<testsupport::TestContext>();
    m_breaks.clear();
    // Breaks are collected here instead of failing the test.
    db::OrderCheck::enable([this](const QString &breakOfOrder) { m_breaks << breakOfOrder; });
}

void TestTransactionOrder::cleanup()
{
    testsupport::checkTransactionOrder();
    m_ctx.reset();
}

void TestTransactionOrder::runSteps(const QStringList &steps)
{
    for (const QString &step : steps) {
        const QString kind = step.section(u' ', 0, 0);
        const QString what = step.section(u' ', 1, 1);
        // Everything after the second word is a key list; for example, "update ftb 3 1" gives kind
        // update, table ftb and keys 3 and 1.
        const QStringList keys = step.section(u' ', 2).split(u' ', Qt::SkipEmptyParts);
        if (kind == u"update" && !keys.isEmpty()) {
            QStringList markers;
            // One marker per key, :k0, :k1 and so on, so each key is bound separately.
            for (qsizetype i = 0; i < keys.size(); ++i)
                markers << u":k%1"_s.arg(i);
            db::Query q(db());
            // The "1 = 0" condition matches no row, so nothing is deleted. The statement still
            // names its keys through the in-list on the table's key column.
            q.setSql(u"delete from %1 where %2 in (%3) and 1 = 0"_s.arg(what, db::keyColumnOf(what), markers.join(u',')));
            for (qsizetype i = 0; i < keys.size(); ++i)
                q.setParam(u"k%1"_s.arg(i), keys.at(i));
            q.exec();
        } else if (kind == u"update")
            exec(u"delete from %1 where 1 = 0"_s.arg(what));
        else if (kind == u"lock")
            db::lockRows(db(), what, u"1"_s, u"1 = 0"_s);
        else if (kind == u"turn" && !keys.isEmpty())
            core::takeTableTurn(db(), keys.first());
        else if (kind == u"turn")
            db().takeTurns(what == u"desk" ? db::turns::Desk : what == u"table" ? db::turns::Table
                                                                                : db::turns::NumberRegister,
                           1);
    }
}

void TestTransactionOrder::breaks_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("firstBreak");  // empty: none
    // Turns of desk, table and register come first, then the tables in their rank order, and no
    // break results.
    QTest::newRow("the whole order") << QStringList{u"turn desk"_s, u"turn table"_s, u"turn register"_s,
                                                    u"update ftb"_s, u"update ftxhmxlsb"_s, u"update ftxhhzb"_s,
                                                    u"update fkb"_s, u"update cpkcb"_s}
                                     << QString();
    // cpkcb ranks 8 and fkb ranks 7, so taking fkb after cpkcb is a break.
    QTest::newRow("card after stock") << QStringList{u"update cpkcb"_s, u"update fkb"_s}
                                      << u"fkb (7 member cards) taken after cpkcb (8 stock)"_s;
    QTest::newRow("register after card") << QStringList{u"update fkb"_s, u"turn register"_s}
                                         << u"turn 4e524731 (3 number registers) taken after fkb (7 member cards)"_s;
    // Only the first break is compared; ftjzmxlsb before cpkcb passes, and the break is ftxhmxlsb
    // after cpkcb.
    QTest::newRow("open lines after stock") << QStringList{u"update ftjzmxlsb"_s, u"update cpkcb"_s,
                                                           u"update ftxhmxlsb"_s}
                                            << u"ftxhmxlsb (5 order lines) taken after cpkcb (8 stock)"_s;
    // ftb locked before fkb is already held, so updating it after fkb is no break.
    QTest::newRow("rows locked up front, written later")
        << QStringList{u"lock ftb"_s, u"update fkb"_s, u"update ftb"_s} << QString();
    // Locking after a higher rank counts like any other taking of ftb.
    QTest::newRow("locked late") << QStringList{u"update fkb"_s, u"lock ftb"_s}
                                 << u"ftb (4 the tables' rows) taken after fkb (7 member cards)"_s;
    // zbjzfjb has no rank, so it never breaks the order, whatever follows.
    QTest::newRow("a table outside the order") << QStringList{u"update cpkcb"_s, u"update zbjzfjb"_s} << QString();

    // Within a kind taken in key order.
    QTest::newRow("tables in number order, one held")
        << QStringList{u"turn table 1"_s, u"turn table 2"_s, u"update ftb 1"_s, u"update ftb 2"_s, u"update ftb 1"_s}
        << QString();
    QTest::newRow("table turns out of number order")
        << QStringList{u"turn table 2"_s, u"turn table 1"_s}
        << u"turn 46544231 \"1\" (2 the turns of tables) taken after turn 46544231 \"2\""_s;
    QTest::newRow("table rows out of number order")
        << QStringList{u"update ftb 2"_s, u"update ftb 1"_s}
        << u"ftb \"1\" (4 the tables' rows) taken after ftb \"2\""_s;
    // A statement naming 3 and 1 takes up to 3, so a later 2 is a break reported against 3.
    QTest::newRow("a key between two of one statement")
        << QStringList{u"update ftb 3 1"_s, u"update ftb 2"_s}
        << u"ftb \"2\" (4 the tables' rows) taken after ftb \"3\""_s;
    // 8001 after 9001 within fkb is a break.
    QTest::newRow("cards out of number order")
        << QStringList{u"update fkb 9001"_s, u"update fkb 8001"_s}
        << u"fkb \"8001\" (7 member cards) taken after fkb \"9001\""_s;
    // Code-point order, as the text columns sort: 米 (U+7C73) before 红 (U+7EA2).
    QTest::newRow("stock out of name order")
        << QStringList{u"update cpkcb 红烧肉"_s, u"update cpkcb 米饭"_s}
        << u"cpkcb \"米饭\" (8 stock) taken after cpkcb \"红烧肉\""_s;
    // Code-point order again, 米饭 before 红烧肉, so no break.
    QTest::newRow("stock in name order") << QStringList{u"update cpkcb 米饭"_s, u"update cpkcb 红烧肉"_s} << QString();
    // Key order is checked only within a kind, so lower keys in later, higher-ranked kinds are
    // fine.
    QTest::newRow("a lower key of another kind")
        << QStringList{u"update ftb 2"_s, u"update fkb 1"_s, u"update cpkcb 0"_s} << QString();
    // Locking ftb without keys up front covers every later key of ftb in any order.
    QTest::newRow("rows of unknown keys locked up front")
        << QStringList{u"lock ftb"_s, u"update ftb 2"_s, u"update ftb 1"_s} << QString();
}

void TestTransactionOrder::keysNamed_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QStringList>("keys");  // {"none"}: not named by key
    const QStringList none{u"none"_s};
    // The resolver upper-cases marker names, so :k is expected as "K".
    QTest::newRow("by its key") << u"update ftb set fjzt= :s where fjh= :k"_s << u"fjh"_s << QStringList{u"K"_s};
    // An extra and-condition does not hide the key list, and both markers are named.
    QTest::newRow("by a list, beside another condition")
        << u"update ftb set fjzt= :s where fjzt= :e and fjh in (:a, :b)"_s << u"fjh"_s << QStringList{u"A"_s, u"B"_s};
    // A select for update names its keys just like an update.
    QTest::newRow("locked for update") << u"select 1 from ftb where fjh in (:a,:b) order by fjh for update"_s << u"fjh"_s
                                       << QStringList{u"A"_s, u"B"_s};
    // Only the where clause's khkh=:o names the row; :n in the set part and in the subquery is not
    // counted.
    QTest::newRow("the key written is not the row's")
        << u"update fkb set khkh=:n, mm=:m where khkh=:o and exists (select 1 from fkb x where x.khkh= :n)"_s << u"khkh"_s
        << QStringList{u"O"_s};
    // A key column qualified by its table name is still recognised.
    QTest::newRow("qualified by its table") << u"update cpkcb set kcsl= kcsl + 1 where cpkcb.xmmc = :k"_s << u"xmmc"_s
                                            << QStringList{u"K"_s};
    // Keys reached only through a subquery do not count, so the statement names no rows by key.
    QTest::newRow("by a subquery")
        << u"update cpkcb set kcsl= kcsl - (select sum(w.sl) from ftjzmxlsb w where w.xmmc = :k) "
           "where xmmc in (select w.xmmc from ftjzmxlsb w where w.xmmc = :k)"_s
        << u"xmmc"_s << none;
    QTest::newRow("every row") << u"update ftb set fjzt= :s"_s << u"fjh"_s << none;
    // An or lets the statement reach rows beyond the key, so it names none.
    QTest::newRow("one condition or another") << u"update ftb set fjzt= :s where fjh= :k or fjzt= :e"_s << u"fjh"_s
                                              << none;
    // Text inside quotes is not parsed as a condition.
    QTest::newRow("the key in quoted text") << u"delete from ftb where fjzt= 'where fjh= :k'"_s << u"fjh"_s << none;
    // xfjh only ends with the key column's name and is not taken as it.
    QTest::newRow("another column ending in the key's name") << u"update ftb set fjzt= :s where xfjh= :k"_s << u"fjh"_s
                                                             << none;
}

// The rows a statement names by key, the value of each marker being its name
// upper-cased.
void TestTransactionOrder::keysNamed()
{
    QFETCH(QString, statement);
    QFETCH(QString, keyColumn);
    QFETCH(QStringList, keys);
    // The callback supplies the value bound to each marker name.
    const auto named = db::keysNamedBy(statement, keyColumn, [](const QString &marker) { return marker.toUpper(); });
    // No keys named is mapped to {"none"} for the comparison.
    QCOMPARE(named.value_or(QStringList{u"none"_s}), keys);
}

// On either back end: SQLite notes what PostgreSQL would lock.
void TestTransactionOrder::breaks()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, firstBreak);
    // Breaks are reported while the transaction runs; committing first and comparing after covers
    // breaks found at any step.
    db::TransactionGuard tx(db());
    runSteps(steps);
    tx.commit();
    // value(0) is empty when no break was reported, matching an empty expectation.
    QCOMPARE(m_breaks.value(0), firstBreak);
}

// The pair cpkcb then fkb breaks within one transaction, yet passes here because each transaction
// starts with nothing taken.
void TestTransactionOrder::eachTransactionStartsAfresh()
{
    for (const QString &step : {u"update cpkcb"_s, u"update fkb"_s}) {
        db::TransactionGuard tx(db());
        runSteps({step});
        tx.commit();
    }
    QCOMPARE(m_breaks, QStringList());
}

void TestTransactionOrder::fileOfOneProgram_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("broken");
    QTest::newRow("shared by programs") << true << true;
    QTest::newRow("written by one program") << false << false;
}

// A file only one program writes (the tablet's local file) has no second
// connection waiting for its rows: the order is not checked on it.
void TestTransactionOrder::fileOfOneProgram()
{
    QFETCH(bool, shared);
    QFETCH(bool, broken);
    // A fresh SQLite file in a temporary directory, removed when the test ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    db::ConnectionSettings settings;
    settings.backend = db::Backend::Sqlite;
    settings.sqliteFile = dir.filePath(u"own.db"_s);
    if (!shared)
        db::leaveOutOfOrderCheck(settings.sqliteFile);
    db::Database file(settings);
    QVERIFY(file.open());
    // Two bare tables with just fjh, enough for the deletes below.
    for (const QString &table : {u"ftb"_s, u"ftxhmxlsb"_s}) {
        db::Query create(file);
        create.setSql(u"create table %1 (fjh varchar(10))"_s.arg(table));
        create.exec();
    }
    {
        db::TransactionGuard tx(file);
        // ftxhmxlsb ranks above ftb, so taking ftb after it is a break, reported only when the
        // file is shared.
        for (const QString &table : {u"ftxhmxlsb"_s, u"ftb"_s}) {
            db::Query write(file);
            write.setSql(u"delete from %1 where 1 = 0"_s.arg(table));
            write.exec();
        }
        tx.commit();
    }
    // A shared file must have reported a break, and a file left out must have reported none.
    QCOMPARE(!m_breaks.isEmpty(), broken);
}

QTEST_GUILESS_MAIN(TestTransactionOrder)
#include "tst_transactionorder.moc"
