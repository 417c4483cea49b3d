// The look-up of a transaction's outcome after its commit's answer was lost:
// the database is asked about that very transaction, and tells at once
// whether it committed; against a server that does not come back the look-up
// ends within its bound, connecting included, leaves the outcome unknown, and
// shows the user that the program waits while it runs. Time is the test's own
// clock: nothing here waits.

#include "core/db/query.h"
#include "core/db/transaction.h"
#include "core/db/waiting.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::TestContext;

namespace {

// Waits without waiting: a pause moves this clock on at once. Keeps what the
// user was shown.
class SteppedWaiting : public db::Waiting
{
public:
    void begin(const QString &status) override { m_shown << status; }
    void end() override { ++m_ended; }
    qint64 elapsedMs() const override { return m_now; }
    void pause(int ms) override { m_now += ms; }
    // Time that passes in a try (a connection that takes its whole timeout).
    void advance(qint64 ms) { m_now += ms; }
    QStringList shown() const { return m_shown; }
    int ended() const { return m_ended; }

private:
    qint64 m_now = 0;
    QStringList m_shown;
    int m_ended = 0;
};

enum class Down {
    TriesFailAtOnce,        // every try of the record meets a connection gone
    ConnectingTakesItsTime, // every connection takes its whole timeout, then is gone
    RefusesConnections,     // the server refuses every new connection
};

// The connect timeout the connection was last opened with, in milliseconds.
qint64 connectTimeoutMs(const db::Database &database)
{
    const QRegularExpression option(u"connect_timeout=(\\d+)"_s);
    const QRegularExpressionMatch m = option.match(database.handle().connectOptions());
    return m.hasMatch() ? m.captured(1).toLongLong() * 1000 : 0;
}

// Keeps the test's database from taking connections while it lives (PostgreSQL).
class ConnectionsRefused
{
public:
    explicit ConnectionsRefused(const db::ConnectionSettings &settings)
        : m_name(settings.database), m_server([&] {
              db::ConnectionSettings maintenance = settings;
              maintenance.database = u"postgres"_s;
              return maintenance;
          }())
    {
        m_ok = m_server.open();
        if (m_ok)
            allow(false);
    }
    ~ConnectionsRefused()
    {
        if (m_ok)
            allow(true);
    }
    bool ok() const { return m_ok; }

private:
    void allow(bool on)
    {
        db::Query q(m_server);
        q.setSql(u"alter database \"%1\" with allow_connections %2"_s.arg(m_name, on ? u"true"_s : u"false"_s));
        q.exec();
    }

    QString m_name;
    db::Database m_server;
    bool m_ok = false;
};

// The operation: one serial record.
db::Attempt<QString> writeSerial(const QString &serial)
{
    testsupport::ProgramDatabase::exec(u"insert into zdlshb (zdlsh) values ('%1')"_s.arg(serial));
    return {serial, true};
}

} // namespace

Q_DECLARE_METATYPE(Down)

class TestOutcomeLookup : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        m_waiting = std::make_shared<SteppedWaiting>();
        m_previous = db::installWaiting(m_waiting);
    }
    void cleanup()
    {
        db::installWaiting(m_previous);
        m_ctx.reset();
    }

    void serverThatStaysDown_data();
    void serverThatStaysDown();
    void toldAtOnce_data();
    void toldAtOnce();

private:
    std::unique_ptr<TestContext> m_ctx;
    std::shared_ptr<SteppedWaiting> m_waiting;
    std::shared_ptr<db::Waiting> m_previous;
};

void TestOutcomeLookup::serverThatStaysDown_data()
{
    QTest::addColumn<Down>("down");
    QTest::newRow("tries fail at once") << Down::TriesFailAtOnce;
    QTest::newRow("connecting takes its whole timeout") << Down::ConnectingTakesItsTime;
    QTest::newRow("connections refused") << Down::RefusesConnections;
}

void TestOutcomeLookup::serverThatStaysDown()
{
    QFETCH(Down, down);
    if (down != Down::TriesFailAtOnce && db().backend() != db::Backend::Postgres)
        QSKIP("a connection to a server");
    std::optional<ConnectionsRefused> refused;
    if (down == Down::RefusesConnections) {
        refused.emplace(db().settings());
        QVERIFY(refused->ok());
    }
    SteppedWaiting &waiting = *m_waiting;
    int tries = 0;  // the connection opened again, and the database about to be asked
    db::atEachLookupTry([&] {
        ++tries;
        if (down == Down::RefusesConnections)
            return;
        if (down == Down::ConnectingTakesItsTime)
            waiting.advance(connectTimeoutMs(db()));
        db().markConnectionLost();
        throw db::DbError(db::DbError::Kind::ConnectionLost, db::Database::connectionLostMessage(), u"select"_s,
                          u"server closed the connection unexpectedly"_s);
    });

    db().loseConnectionAtNextCommit(true);
    const db::TransactionEnd end = db::runTransaction(db(), u"L1"_s, writeSerial);

    QCOMPARE(end.ending, db::Ending::Unknown);
    QVERIFY(end.error);
    QCOMPARE(end.error->message(), db::Database::outcomeUnknownMessage());
    QVERIFY2(waiting.elapsedMs() <= db::OutcomeLookupMs, qPrintable(QString::number(waiting.elapsedMs())));
    if (down == Down::TriesFailAtOnce)
        QVERIFY2(tries >= 2, "a server restarting is looked for again");
    if (down == Down::RefusesConnections)
        QCOMPARE(tries, 0);
    QCOMPARE(waiting.shown(), QStringList{db::lookingForOutcomeMessage()});
    QCOMPARE(waiting.ended(), 1);

    // Once the server is back, the program goes on.
    refused.reset();
    QCOMPARE(count(u"select count(*) as expr1001 from zdlshb where zdlsh = 'L1'"_s), 1);
}

void TestOutcomeLookup::toldAtOnce_data()
{
    QTest::addColumn<bool>("serverCommits");
    QTest::newRow("committed") << true;
    QTest::newRow("not committed") << false;
}

// The database knows the transaction at the first try: no pause, the wait
// shown ends, and the answer is the transaction's own.
void TestOutcomeLookup::toldAtOnce()
{
    QFETCH(bool, serverCommits);
    SteppedWaiting &waiting = *m_waiting;
    db().loseConnectionAtNextCommit(serverCommits);
    const db::TransactionEnd end = db::runTransaction(db(), u"L2"_s, writeSerial);
    QCOMPARE(end.ending, serverCommits ? db::Ending::Committed : db::Ending::Failed);
    QCOMPARE(count(u"select count(*) as expr1001 from zdlshb where zdlsh = 'L2'"_s), serverCommits ? 1 : 0);
    QCOMPARE(waiting.elapsedMs(), 0);
    QCOMPARE(waiting.shown(), QStringList{db::lookingForOutcomeMessage()});
    QCOMPARE(waiting.ended(), 1);
}

QTEST_GUILESS_MAIN(TestOutcomeLookup)
#include "tst_outcomelookup.moc"
