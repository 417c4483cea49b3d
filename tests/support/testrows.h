#pragma once
// Small reads and writes that many tests need to set up or check rows.

#include "core/db/database.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// The value of the column expr1001 in the first row of a statement such as
// "select count(*) as expr1001 from ...".
qint64 scalar(db::Database &database, const QString &sql);

// Adds an operator with the hash of the password.
void insertOperator(db::Database &database, const QString &code, const QString &name, const QString &password,
                    const QString &userId);

// Every operator as "code|name|id", ordered by code.
QStringList operatorRows(db::Database &database);
// The stored password hash of the operator with this code.
QString storedPasswordHash(db::Database &database, const QString &code);

// Every row of the tables as text ("table: v1|v2|..."), sorted per table:
// compare before and after an operation that must leave them as they were.
QStringList tableRows(db::Database &database, const QStringList &tables);

// Adds rows of a one-column list table (xlb, dwb, dlb, ...) in the given order.
void insertListRows(db::Database &database, const QString &table, const QString &column, const QStringList &values);

} // namespace testsupport
