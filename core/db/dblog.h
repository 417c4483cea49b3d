#pragma once
// The log of database trouble.
//
// Every statement that fails writes a debug line under "restaurant.db" with
// the statement and the database's text (off unless turned on, for example
// QT_LOGGING_RULES="restaurant.db.debug=true"). Every place that catches a
// database error writes a warning under its area's category with the work it
// was doing, so a busy database or a deadlock PostgreSQL broke leaves a line
// in the log even when the window shows only the refusal.
//
//     } catch (const db::DbError &e) {
//         result.outcome = RefundOutcome::Failed;
//         result.error = db::logCaught(lcPosting, u"card refund"_s, e);
//     }

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace db {

class DbError;

// A category as Q_DECLARE_LOGGING_CATEGORY declares it.
using LogCategory = const QLoggingCategory &(*)();

// Writes the caught error as a warning under the category, and returns the
// database's text of it for the outcome the caller keeps.
QString logCaught(LogCategory category, const QString &work, const DbError &error);

// The debug line of a statement that failed (written where the error is made).
void logFailedStatement(const DbError &error);

} // namespace db
