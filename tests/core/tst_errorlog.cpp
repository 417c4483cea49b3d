// Database errors leave a line in the log: the caught error is written under
// its area's category with the work it interrupted, its kind (a busy database
// or a deadlock named as such) and the database's text, and the logic class
// keeps the text in its answer.

#include "core/db/database.h"
#include "core/db/dblog.h"
#include "core/dbhouse.h"
#include "core/log.h"
#include "stock_reports/stocktaking.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::TestContext;

namespace {

struct LogLine {
    QtMsgType type;
    QString category;
    QString text;
};

QList<LogLine> g_lines;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_lines.append({type, QString::fromLatin1(context.category), text});
}

// Collects what is logged while it lives.
class LogCapture
{
public:
    LogCapture() { g_lines.clear(); m_previous = qInstallMessageHandler(capture); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    const QList<LogLine> &lines() const { return g_lines; }

private:
    QtMessageHandler m_previous;
};

} // namespace

class TestErrorLog : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_ctx = std::make_unique<TestContext>(); }
    void cleanup() { m_ctx.reset(); }

    void caughtErrorNamesItsKind_data();
    void caughtErrorNamesItsKind();
    void failedStatementIsDetail();
    void logicClassKeepsTheTextAndLogsIt();
    void busyDatabaseLeavesALine();

private:
    std::unique_ptr<TestContext> m_ctx;
};

void TestErrorLog::caughtErrorNamesItsKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("named");
    QTest::newRow("busy") << int(db::DbError::Kind::Busy) << "busy";
    QTest::newRow("deadlock") << int(db::DbError::Kind::Deadlock) << "deadlock";
    QTest::newRow("outcome unknown") << int(db::DbError::Kind::OutcomeUnknown) << "outcome unknown";
    QTest::newRow("duplicate") << int(db::DbError::Kind::UniqueViolation) << "duplicate key";
    QTest::newRow("changed row") << int(db::DbError::Kind::RowNotFound) << "row changed or deleted";
    QTest::newRow("anything else") << int(db::DbError::Kind::Failure) << "failure";
}

void TestErrorLog::caughtErrorNamesItsKind()
{
    QFETCH(int, kind);
    QFETCH(QString, named);
    const db::DbError error(db::DbError::Kind(kind), u"refused"_s, u"update cpkcb set kcsl= :k"_s,
                            u"deadlock detected"_s);
    LogCapture log;
    const QString kept = db::logCaught(lcPosting, u"posting a stock sheet"_s, error);
    QCOMPARE(kept, u"deadlock detected"_s);
    QCOMPARE(log.lines().size(), 1);
    const LogLine &line = log.lines().first();
    QCOMPARE(line.type, QtWarningMsg);
    QCOMPARE(line.category, u"restaurant.posting"_s);
    for (const QString &part : {u"posting a stock sheet"_s, named, u"deadlock detected"_s, u"update cpkcb set kcsl= :k"_s})
        QVERIFY2(line.text.contains(part), qPrintable(line.text));
}

// A failed statement writes a debug line under restaurant.db, shown only when turned on.
void TestErrorLog::failedStatementIsDetail()
{
    QLoggingCategory::setFilterRules(u"restaurant.db.debug=true"_s);
    LogCapture log;
    db::Query q(dbhouse().adoacccon);
    q.setSql(u"select no_such_column from cpkcb"_s);
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.open());
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(log.lines().size(), 1);
    QCOMPARE(log.lines().first().type, QtDebugMsg);
    QCOMPARE(log.lines().first().category, u"restaurant.db"_s);
    QVERIFY(log.lines().first().text.contains(u"select no_such_column from cpkcb"_s));
}

void TestErrorLog::logicClassKeepsTheTextAndLogsIt()
{
    db::Database &database = dbhouse().adoacccon;
    database.failStatementsContaining(u"cppdb"_s);
    LogCapture log;
    stock::Stocktaking taking(database);
    QCOMPARE(taking.complete(), stock::TakingOutcome::SaveFailed);
    database.clearInjectedFailures();
    QCOMPARE(taking.lastError(), u"injected failure"_s);
    QCOMPARE(log.lines().size(), 1);
    QCOMPARE(log.lines().first().category, u"restaurant.posting"_s);
    QVERIFY(log.lines().first().text.contains(u"completing the stocktaking"_s));
}

// SQLite: a second workstation that cannot get the file in time. (PostgreSQL's
// lock timeout gives the same kind; the dialect's classification is covered by
// the database layer's tests.)
void TestErrorLog::busyDatabaseLeavesALine()
{
    if (testsupport::TestDatabase::backendFromEnvironment() != db::Backend::Sqlite)
        QSKIP("PostgreSQL writers of different rows do not wait for each other");
    db::ConnectionSettings impatient = testsupport::testDatabase().settings();
    impatient.sqliteBusyTimeoutMs = 0;
    db::Database other(impatient);
    QVERIFY(other.open());
    db::TransactionGuard holding(dbhouse().adoacccon);
    LogCapture log;
    stock::Stocktaking taking(other);
    // A busy file concerns the connection: it goes to the window's guard, which shows it.
    bool busy = false;
    try {
        taking.complete();
    } catch (const db::DbError &e) {
        busy = e.isBusy();
    }
    QVERIFY(busy);
    QVERIFY(!taking.lastError().isEmpty());
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().text.contains(u"busy"_s), qPrintable(log.lines().first().text));
}

QTEST_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
