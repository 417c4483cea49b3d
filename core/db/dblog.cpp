/*
 * Writes the two kinds of database log line. A caller that catches a DbError writes a warning
 * under its own category. A failed statement writes a debug line under lcDatabase where its error
 * is made. Both lines name the error's kind, the database's text and the statement.
 */
#include "core/db/dblog.h"
#include "core/db/database.h"

// Lines below warning level stay off under this category unless a logging rule turns them on.
Q_LOGGING_CATEGORY(lcDatabase, "restaurant.db", QtWarningMsg)

namespace db {

namespace {

// A short English name for each kind of error; Failure leaves the switch and ends at "failure".
const char *kindName(DbError::Kind kind)
{
    switch (kind) {
    case DbError::Kind::UniqueViolation: return "duplicate key";
    case DbError::Kind::ValueTooLong: return "value too long";
    case DbError::Kind::BadValue: return "bad value";
    case DbError::Kind::RowNotFound: return "row changed or deleted";
    case DbError::Kind::Busy: return "busy";
    case DbError::Kind::Deadlock: return "deadlock";
    case DbError::Kind::ConnectionLost: return "connection lost";
    case DbError::Kind::OutcomeUnknown: return "connection lost at commit, outcome unknown";
    case DbError::Kind::Failure: break;
    }
    return "failure";
}

} // namespace

QString logCaught(LogCategory category, const QString &work, const DbError &error)
{
    qCWarning(category).noquote() << work << "failed," << kindName(error.kind()) << ":" << error.databaseText()
                                  << "| statement:" << error.statement();
    // The database's own text, not the message shown to the user, goes back to the caller's
    // outcome.
    return error.databaseText();
}

void logFailedStatement(const DbError &error)
{
    qCDebug(lcDatabase).noquote() << kindName(error.kind()) << ":" << error.databaseText()
                                  << "| statement:" << error.statement();
}

} // namespace db
