#include "core/db/transaction.h"
#include "core/db/dblog.h"
#include "core/db/query.h"
#include "core/db/transactionorder.h"
#include "core/db/waiting.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>
#include <utility>

namespace db {

namespace {

// A server restarting takes a moment: the database is asked again, this far
// apart, while OutcomeLookupMs allow another try.
constexpr int LookupPauseMs = 500;
// The shortest wait for a connection that PostgreSQL's client allows: a
// try needs at least this much of the look-up's time left.
constexpr int ShortestConnectMs = 2000;
// While the old session still holds its transaction, it is looked at again
// this far apart; once it has held it this long after the look-up began, it
// is ended, and its end waited for at most TerminateWaitMs.
constexpr int SessionPauseMs = 100;
constexpr int SessionPatienceMs = 1000;
constexpr int TerminateWaitMs = 1000;
// Marks older than this are deleted by the first write of a connection.
constexpr int MarkKeptDays = 1;

thread_local qint64 deadlocksMet = 0;
thread_local std::function<void()> g_beforeNextLookup;
thread_local std::function<void()> g_atEachLookupTry;

TransactionEnd failed(const DbError &error)
{
    TransactionEnd end;
    end.ending = Ending::Failed;
    end.error = error;
    return end;
}

// What names one attempt's transaction after its commit's answer was lost.
struct CommitMark {
    QString xid;         // PostgreSQL: the transaction's id
    qint64 pid = 0;      // PostgreSQL: the server process of the session that sent the commit,
    QString started;     // and its start, as process ids are used again
    QString token;       // SQLite: the token of its mark row
};

// SQLite: whether this write is the connection's first since it was opened,
// which deletes the old marks.
bool firstWriteSinceOpen(const Database &database)
{
    thread_local QHash<const Database *, quint64> prunedAtOpen;
    quint64 &pruned = prunedAtOpen[&database];
    return std::exchange(pruned, database.openCount()) != database.openCount();
}

// Inside the attempt's transaction, just before its commit.
CommitMark markTransaction(Database &database)
{
    CommitMark mark;
    Query q(database);
    if (database.backend() == Backend::Postgres) {
        q.setSql(QStringLiteral("select pg_current_xact_id()::text as xid, pid, backend_start::text as started"
                                " from pg_stat_activity where pid = pg_backend_pid()"));
        q.open();
        mark.xid = q.text(QStringLiteral("xid"));
        mark.pid = q.integer(QStringLiteral("pid"));
        mark.started = q.text(QStringLiteral("started"));
        return mark;
    }
    if (firstWriteSinceOpen(database)) {
        q.setSql(QStringLiteral("delete from swbjb where xrsj < :xrsj"));
        q.setDateTime(QStringLiteral("xrsj"), QDateTime::currentDateTime().addDays(-MarkKeptDays));
        q.exec();
    }
    mark.token = QUuid::createUuid().toString(QUuid::Id128);
    q.setSql(QStringLiteral("insert into swbjb (bj, xrsj) values (:bj, :xrsj)"));
    q.setParam(QStringLiteral("bj"), mark.token);
    q.setDateTime(QStringLiteral("xrsj"), QDateTime::currentDateTime());
    q.exec();
    return mark;
}

enum class Verdict { Committed, NotCommitted, Undecided };

// PostgreSQL: what the server says of the transaction's id. While it is in
// progress its session still holds it; a session that lingers is ended.
Verdict askServer(Database &database, const CommitMark &mark, qint64 waitedMs)
{
    Query q(database);
    q.setSql(QStringLiteral("select pg_xact_status(cast(:xid as xid8)) as status"));
    q.setParam(QStringLiteral("xid"), mark.xid);
    q.open();
    const QString status = q.text(QStringLiteral("status"));
    if (status == u"committed")
        return Verdict::Committed;
    if (status == u"aborted")
        return Verdict::NotCommitted;
    if (status != u"in progress")
        return Verdict::Undecided;  // an id the server no longer knows: cannot tell
    if (waitedMs >= SessionPatienceMs) {
        q.setSql(QStringLiteral("select pg_terminate_backend(pid, :wait) as ended from pg_stat_activity"
                                " where pid = :pid and backend_start::text = :started"));
        q.setParam(QStringLiteral("wait"), TerminateWaitMs);
        q.setParam(QStringLiteral("pid"), mark.pid);
        q.setParam(QStringLiteral("started"), mark.started);
        q.open();
        qCWarning(lcDatabase).noquote() << "the session whose commit's answer was lost still held its transaction;"
                                        << "it was ended";
    }
    return Verdict::Undecided;
}

// SQLite: the file has been opened again; the mark is there or not.
Verdict lookForMark(Database &database, const CommitMark &mark)
{
    Query q(database);
    q.setSql(QStringLiteral("select count(*) as expr1001 from swbjb where bj = :bj"));
    q.setParam(QStringLiteral("bj"), mark.token);
    q.open();
    return q.integer(QStringLiteral("expr1001")) > 0 ? Verdict::Committed : Verdict::NotCommitted;
}

TransactionEnd ended(Verdict verdict, const DbError &lost)
{
    TransactionEnd end;
    if (verdict == Verdict::Committed) {
        qCWarning(lcDatabase).noquote() << "the answer to a commit was lost; the transaction committed:"
                                        << lost.databaseText();
        end.ending = Ending::Committed;
    } else {
        end.ending = Ending::Failed;
        end.error = DbError(DbError::Kind::ConnectionLost, Database::connectionLostMessage(), lost.statement(),
                            lost.databaseText());
    }
    return end;
}

// After a commit whose answer was lost: opens the connection again and asks
// the database whether the transaction of the mark committed.
TransactionEnd lookUpOutcome(Database &database, const DbError &lost, const CommitMark &mark)
{
    if (const auto otherDesk = std::exchange(g_beforeNextLookup, {}))
        otherDesk();
    const auto eachTry = std::exchange(g_atEachLookupTry, {});
    TransactionEnd unknown;
    unknown.ending = Ending::Unknown;
    unknown.error = lost;
    Waiting &waiting = db::waiting();
    const WaitShown shown(waiting, lookingForOutcomeMessage());
    const qint64 start = waiting.elapsedMs();
    const auto waited = [&] { return waiting.elapsedMs() - start; };
    const auto left = [&] { return OutcomeLookupMs - waited(); };
    const bool postgres = database.backend() == Backend::Postgres;
    // SQLite decides on the file as it opens anew; PostgreSQL in a new session.
    database.markConnectionLost();
    for (;;) {
        int pause = LookupPauseMs;
        try {
            // Opening the connection may take no longer than the look-up has left.
            const ConnectWithin within(int(left() / 1000));
            database.reconnectIfLost();
            if (eachTry)
                eachTry();
            const Verdict verdict = postgres ? askServer(database, mark, waited()) : lookForMark(database, mark);
            if (verdict != Verdict::Undecided)
                return ended(verdict, lost);
            pause = SessionPauseMs;
        } catch (const DbError &e) {
            logFailedStatement(e);
        }
        if (left() < pause + (postgres && database.connectionLost() ? ShortestConnectMs : 0))
            return unknown;
        waiting.pause(pause);
    }
}

} // namespace

namespace detail {

TransactionEnd runAttempts(Database &database, const std::function<bool()> &attempt)
{
    if (database.inTransaction()) {
        TransactionGuard guard(database);
        if (!attempt())
            return TransactionEnd{Ending::Refused, std::nullopt};
        guard.commit();
        return TransactionEnd{Ending::Committed, std::nullopt};
    }
    for (int retries = 0;; ++retries) {
        CommitMark mark;
        try {
            TransactionGuard guard(database);
            if (!attempt())
                return TransactionEnd{Ending::Refused, std::nullopt};
            mark = markTransaction(database);
            guard.commit();
            return TransactionEnd{Ending::Committed, std::nullopt};
        } catch (const DbError &e) {
            if (e.isDeadlock())
                ++deadlocksMet;
            if (e.isDeadlock() && retries < DeadlockRetries) {
                logFailedStatement(e);
                continue;
            }
            if (e.isOutcomeUnknown())
                return lookUpOutcome(database, e, mark);
            return failed(e);
        }
    }
}

} // namespace detail

void deadlockAtNextCommit(Database &database)
{
    database.failStatementsContaining(QString::fromLatin1(detail::DeadlockAtCommit));
}

qint64 deadlocksOnThisThread()
{
    return deadlocksMet;
}

QString lookingForOutcomeMessage()
{
    return QStringLiteral("与数据库服务器的连接已断开，正在查询本次操作是否已保存，请稍候……");
}

void beforeNextLookup(std::function<void()> otherDesk)
{
    g_beforeNextLookup = std::move(otherDesk);
}

void atEachLookupTry(std::function<void()> eachTry)
{
    g_atEachLookupTry = std::move(eachTry);
}

QString failureMessage(const DbError &error, const QString &ownText)
{
    return error.isOfTheConnection() ? error.message() : ownText;
}

QString failureMessage(const TransactionEnd &end, const QString &ownText)
{
    return end.error ? failureMessage(*end.error, ownText) : ownText;
}

void throwIfOfTheConnection(const TransactionEnd &end)
{
    if (end.error && end.error->isOfTheConnection())
        throw *end.error;
}

void lockRows(Database &database, const QString &table, const QString &orderColumn, const QString &condition,
              const QVariantHash &params)
{
    // Noted on SQLite too, where the rows are held with the file: the order
    // is the same on both back ends.
    noteRowsTaken(database, rankOfTable(table), table.toLower());
    if (database.backend() != Backend::Postgres)
        return;
    Query q(database);
    q.setSql(QStringLiteral("select 1 from %1 where %2 order by %3 for update").arg(table, condition, orderColumn));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
}

} // namespace db
