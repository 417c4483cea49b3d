#include "core/db/transaction.h"
#include "core/db/dblog.h"
#include "core/db/query.h"
#include "core/db/transactionorder.h"

#include <QThread>

namespace db {

namespace {

// A server restarting takes a moment: the record is looked for this many
// times, this far apart, before the outcome is left unknown.
constexpr int LandedLookups = 6;
constexpr int LandedLookupPauseMs = 500;

thread_local qint64 deadlocksMet = 0;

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
    TransactionEnd end;
    end.answerLost = true;
    end.ending = Ending::Unknown;
    end.error = lost;
    if (!landed)
        return end;
    for (int lookup = 0; lookup < LandedLookups; ++lookup) {
        if (lookup > 0)
            QThread::msleep(LandedLookupPauseMs);
        try {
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
    }
    return end;
}

} // namespace

namespace detail {

TransactionEnd runAttempts(Database &database, const std::function<bool()> &attempt,
                           const std::function<bool(Query &)> &landed)
{
    if (database.inTransaction()) {
        TransactionGuard guard(database);
        if (!attempt())
            return TransactionEnd{Ending::Refused, std::nullopt, false};
        guard.commit();
        return TransactionEnd{Ending::Committed, std::nullopt, false};
    }
    for (int retries = 0;; ++retries) {
        try {
            TransactionGuard guard(database);
            if (!attempt())
                return TransactionEnd{Ending::Refused, std::nullopt, false};
            guard.commit();
            return TransactionEnd{Ending::Committed, std::nullopt, false};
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
