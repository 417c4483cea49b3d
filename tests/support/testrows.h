#pragma once
// Small reads and writes that many tests need to set up or check rows.

#include "core/db/database.h"
#include "core/db/tabledef.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace testsupport {

// The value of the column expr1001 in the first row of a statement such as
// "select count(*) as expr1001 from ...".
qint64 scalar(db::Database &database, const QString &sql);

// The iid of the charge item with this name.
qint64 itemIid(db::Database &database, const QString &name);

// Adds an operator with the hash of the password.
void insertOperator(db::Database &database, const QString &code, const QString &name, const QString &password,
                    const QString &userId);

// Every operator as "code|name|id", ordered by code.
QStringList operatorRows(db::Database &database);
// The stored password hash of the operator with this code.
QString storedPasswordHash(db::Database &database, const QString &code);

// Every row of the tables as text ("table: v1|v2|..."), sorted per table:
// compare before and after an operation that must leave them as they were.
// Columns named in ignored ("table.column", any case) are left out.
QStringList tableRows(db::Database &database, const QStringList &tables, const QStringList &ignored = {});

// Every row of every table of the shared database (or of the tables given, such
// as a tablet's local file), as tableRows writes them.
QStringList wholeDatabase(db::Database &database);
QStringList wholeDatabase(db::Database &database, const QList<db::Table> &tables, const QStringList &ignored = {});

// What failEachStatement found.
struct StatementFaults {
    int failures = 0;         // runs refused with a statement failing
    bool wentThrough = false; // the run with no statement left to fail succeeded
    QString fault;            // the first run that broke a rule; empty when none did
};

// Runs the operation once per statement of it, the n-th statement on the
// connection failing (n = 1, 2, ...), until a run goes through. A run counts
// as refused when the operation returns false or throws db::DbError; a
// refused run must end outside any transaction with snapshot() as it was
// before the first run. Stops at the first fault or after `limit` runs.
StatementFaults failEachStatement(db::Database &database, const std::function<bool()> &operation,
                                  const std::function<QStringList()> &snapshot, int limit = 200);

// Rows of a search by a range of days for a test's _data(): the columns
// "stamped" (the text a row's date column is set to), "from" and "to" (the
// range as typed, empty for an open side) and "found" (whether the search
// finds the row), around `day`. A range takes in its days whole, and a date
// stored as the day alone (as other programs write it) counts on its day.
void addDayRangeRows(const QDate &day, bool openSides = true);
// Sets a date column of every row of a table to a text, as the rows above do.
void stampDates(db::Database &database, const QString &table, const QString &column, const QString &stamped);

// Adds rows of a one-column list table (xlb, dwb, dlb, ...) in the given order.
void insertListRows(db::Database &database, const QString &table, const QString &column, const QStringList &values);

// The program's own connection, for a test class to read and write through:
// `class TestX : public QObject, public testsupport::ProgramDatabase`.
struct ProgramDatabase {
    // The connection of the program's data module.
    static db::Database &db();
    // scalar() on that connection.
    static qint64 count(const QString &sql);
    // Runs a statement that returns no rows on that connection.
    static void exec(const QString &sql);
};

} // namespace testsupport
