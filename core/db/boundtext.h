#pragma once
// Typed text is checked where statements are bound, so that both back ends
// answer alike: PostgreSQL refuses a NUL character with a raw protocol error
// and a text longer than its column, while SQLite stores both. Here, before a
// statement runs, a text value holding a NUL character is refused with
// nulMessage(), and a text longer than the column an insert or update writes
// it to with tooLongMessage(); both throw DbError (BadValue, ValueTooLong).
//
// The widths come from the program's schema description, handed over once at
// start-up (schema::useSchemaTextWidths() in core/schema/schema.h); without
// it only the NUL check runs. A parameter is matched with its column where the
// statement writes it plainly, in every form of insert and update the program
// uses: "insert into t(a,b) values(:a,:b)" (several rows of values, and
// anything after them: "on conflict do nothing", "returning iid"), "insert
// into t(a,b) select :a, x from ...", and "update t set a= :a, b= :b where ...".

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

// The width of a text column (0: unbounded or unknown).
using TextWidthLookup = int (*)(const QString &table, const QString &column);
void setTextWidthLookup(TextWidthLookup lookup);

// The column each parameter of an insert or update is written to, by
// parameter name (lower case); `table` receives the table written. Empty for
// any other statement.
QHash<QString, QString> writtenColumns(const QString &statement, QString *table);

// Throws DbError when a bound text cannot be stored the same on both back
// ends; values come in the order of the statement's markers (names).
void checkBoundTexts(const QString &statement, const QStringList &names, const QVariantList &values);

QString nulMessage();
QString tooLongMessage(const QString &column, int width);

} // namespace db
