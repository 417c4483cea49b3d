// The check of the order in which transactions take their rows: a kind of
// row of a lower rank taken after one of a higher rank is a break, a kind
// taken before is held already, and each transaction starts afresh.

#include "core/db/database.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "core/db/transactionorder.h"
#include "tests/support/ordercheck.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestTransactionOrder : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void breaks_data();
    void breaks();
    void eachTransactionStartsAfresh();
    void fileOfOneProgram_data();
    void fileOfOneProgram();

private:
    // Runs each step in the open transaction: "update <table>" (a delete of
    // no row, which names the table as an update does), "lock <table>"
    // (lockRows) or "turn <kind>".
    void runSteps(const QStringList &steps);

    std::unique_ptr<testsupport::TestContext> m_ctx;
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
        const QString what = step.section(u' ', 1);
        if (kind == u"update")
            exec(u"delete from %1 where 1 = 0"_s.arg(what));
        else if (kind == u"lock")
            db::lockRows(db(), what, u"1"_s, u"1 = 0"_s);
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
    QTest::newRow("the whole order") << QStringList{u"turn desk"_s, u"turn table"_s, u"turn register"_s,
                                                    u"update ftb"_s, u"update ftxhmxlsb"_s, u"update ftxhhzb"_s,
                                                    u"update fkb"_s, u"update cpkcb"_s}
                                     << QString();
    QTest::newRow("card after stock") << QStringList{u"update cpkcb"_s, u"update fkb"_s}
                                      << u"fkb (7 member cards) taken after cpkcb (8 stock)"_s;
    QTest::newRow("register after card") << QStringList{u"update fkb"_s, u"turn register"_s}
                                         << u"turn 4e524731 (3 number registers) taken after fkb (7 member cards)"_s;
    QTest::newRow("open lines after stock") << QStringList{u"update ftjzmxlsb"_s, u"update cpkcb"_s,
                                                           u"update ftxhmxlsb"_s}
                                            << u"ftxhmxlsb (5 order lines) taken after cpkcb (8 stock)"_s;
    QTest::newRow("rows locked up front, written later")
        << QStringList{u"lock ftb"_s, u"update fkb"_s, u"update ftb"_s} << QString();
    QTest::newRow("locked late") << QStringList{u"update fkb"_s, u"lock ftb"_s}
                                 << u"ftb (4 the tables' rows) taken after fkb (7 member cards)"_s;
    QTest::newRow("a table outside the order") << QStringList{u"update cpkcb"_s, u"update zbjzfjb"_s} << QString();
}

// On either back end: SQLite notes what PostgreSQL would lock.
void TestTransactionOrder::breaks()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, firstBreak);
    db::TransactionGuard tx(db());
    runSteps(steps);
    tx.commit();
    QCOMPARE(m_breaks.value(0), firstBreak);
}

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
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    db::ConnectionSettings settings;
    settings.backend = db::Backend::Sqlite;
    settings.sqliteFile = dir.filePath(u"own.db"_s);
    if (!shared)
        db::leaveOutOfOrderCheck(settings.sqliteFile);
    db::Database file(settings);
    QVERIFY(file.open());
    for (const QString &table : {u"ftb"_s, u"ftxhmxlsb"_s}) {
        db::Query create(file);
        create.setSql(u"create table %1 (fjh varchar(10))"_s.arg(table));
        create.exec();
    }
    {
        db::TransactionGuard tx(file);
        for (const QString &table : {u"ftxhmxlsb"_s, u"ftb"_s}) {
            db::Query write(file);
            write.setSql(u"delete from %1 where 1 = 0"_s.arg(table));
            write.exec();
        }
        tx.commit();
    }
    QCOMPARE(!m_breaks.isEmpty(), broken);
}

QTEST_GUILESS_MAIN(TestTransactionOrder)
#include "tst_transactionorder.moc"
