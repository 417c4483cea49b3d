#pragma once
// Prepares the restaurant's database: its tables, its starting rows and the
// built-in operator "admin" with the hash of his initial password.

#include "database.h"
#include "tabledef.h"

namespace core {

// The initial password of the built-in operator "admin"; the README tells it
// and asks for it to be changed at once.
inline const QString InitialAdminPassword = QStringLiteral("1");

// The starting rows, the built-in operator's with the hash of this password.
QList<db::SeedRow> startingRowsWithAdmin(const QString &adminPassword);
// Creates every table of the shared database with its starting rows and
// version row, in one transaction.
void installServerSchema(db::Database &database, const QString &adminPassword = InitialAdminPassword);

// Opens the connection. An SQLite file that holds no tables yet is given the
// schema and the starting rows first, so a new installation starts at once;
// a PostgreSQL server is prepared by the setup command instead.
bool connectAndPrepare(db::Database &database, const db::ConnectionSettings &settings, QString *error);

} // namespace core
