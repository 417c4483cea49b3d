#pragma once
// The operator log query: the login and exit rows of yhczrz between two
// days, and the clearing of the whole log.

#include "core/context.h"
#include "core/db/database.h"

#include <QDate>
#include <QString>

namespace db {
class Query;
}

namespace core {

class OperatorLog
{
public:
    explicit OperatorLog(db::Database &database) : m_db(database) {}

    // A day typed as "yyyy-MM-dd" (single-digit months and days allowed);
    // an invalid date when the text is none.
    static QDate parseDate(const QString &text);

    // Opens the query on the rows dated from the first day to the last, both
    // included, in the order they were written. Returns the number of rows.
    int query(db::Query &rzcx, const QDate &from, const QDate &to);

    // Empties the log for the operator with this code after confirm said yes;
    // the super user only, since the log is the record of who used the
    // program. Returns the message for the user (empty when the question was
    // answered No) and whether it was emptied.
    bool clear(const QString &operatorCode, const Confirm &confirm, QString *message);

private:
    db::Database &m_db;
};

} // namespace core
