#include "core/db/transaction.h"
#include "core/db/dblog.h"
#include "core/db/query.h"
#include "core/db/transactionorder.h"
#include "core/db/waiting.h"

#include <utility>

namespace db {

namespace {

// A server restarting takes a moment: the record is looked for again, this
// far apart, while OutcomeLookupMs allow another try.
constexpr int LookupPauseMs = 500;
// The shortest wait for a connection that PostgreSQL's client allows: a
// try needs at least this much of the look-up's time left.
constexpr int ShortestConnectMs = 2000;

thread_local qint64 deadlocksMet = 0;
thread_local std::function<void()> g_beforeNextLookup;

TransactionEnd failed(const DbError &error)
{
    TransactionEnd end;
    end.ending = Ending::Failed;
    end.error = error;
    return end;
}

// After a commit whose answer was lost: opens the connection again and asks
// whether the operation's record is there.
TransactionEnd lookForRecord(Database &database, const DbError &lost, const std::function<bool(Query &)> &landed)
{
    if (const auto otherDesk = std::exchange(g_beforeNextLookup, {}))
        otherDesk();
    TransactionEnd end;
    end.ending = Ending::Unknown;
    end.error = lost;
    if (!landed)
        return end;
    Waiting &waiting = db::waiting();
    const WaitShown shown(waiting, lookingForOutcomeMessage());
    const qint64 start = waiting.elapsedMs();
    const auto left = [&] { return OutcomeLookupMs - (waiting.elapsedMs() - start); };
    for (;;) {
        try {
            // Opening the connection may take no longer than the look-up has left.
            const ConnectWithin within(int(left() / 1000));
            database.reconnectIfLost();
            Query q(database);
            if (landed(q)) {
                qCWarning(lcDatabase).noquote() << "the answer to a commit was lost; its record is there:"
                                                << lost.databaseText();
                end.ending = Ending::Committed;
                end.error.reset();
            } else {
                end.ending = Ending::Failed;
                end.error = DbError(DbError::Kind::ConnectionLost, Database::connectionLostMessage(),
                                    lost.statement(), lost.databaseText());
            }
            return end;
        } catch (const DbError &e) {
            logFailedStatement(e);
        }
        if (left() < LookupPauseMs + ShortestConnectMs)
            return end;
        waiting.pause(LookupPauseMs);
    }
}

} // namespace

namespace detail {

TransactionEnd runAttempts(Database &database, const std::function<bool()> &attempt,
                           const std::function<bool(Query &)> &landed)
{
    if (database.inTransaction()) {
        TransactionGuard guard(database);
        if (!attempt())
            return TransactionEnd{Ending::Refused, std::nullopt};
        guard.commit();
        return TransactionEnd{Ending::Committed, std::nullopt};
    }
    for (int retries = 0;; ++retries) {
        try {
            TransactionGuard guard(database);
            if (!attempt())
                return TransactionEnd{Ending::Refused, std::nullopt};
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
                return lookForRecord(database, e, landed);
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
