#pragma once
// Prepares the restaurant's database: its tables, its starting rows and the
// built-in operator "admin" with the hash of his initial password.

#include "core/db/database.h"
#include "core/db/tabledef.h"

namespace core {

// The initial password of the built-in operator "admin"; the README tells it
// and asks for it to be changed at once.
inline const QString InitialAdminPassword = QStringLiteral("1");

// The starting rows, the built-in operator's with the hash of this password.
QList<db::SeedRow> startingRowsWithAdmin(const QString &adminPassword);
// Creates every table of the shared database with its starting rows and
// version row, in one transaction. False when another program installed it
// meanwhile (nothing done).
bool installServerSchema(db::Database &database, const QString &adminPassword = InitialAdminPassword);
// Brings an installed shared database to the program's schema version
// (core/schema/schema.h); answers the number of steps run. Throws
// db::SchemaError with the message for the screen when the database is newer
// than the program or an upgrade step is refused.
int upgradeServerSchema(db::Database &database);

// Opens the connection and makes sure the database fits the program. An
// SQLite file that holds no tables yet is given the schema and the starting
// rows first, so a new installation starts at once (a PostgreSQL server is
// prepared by the setup command instead); a database of an older schema
// version is upgraded. A database newer than the program, or one whose
// upgrade is refused, is closed again with the reason in *error, a message for
// the person at the screen; *schemaRefused then tells the caller to show it
// in place of its own connection message.
bool connectAndPrepare(db::Database &database, const db::ConnectionSettings &settings, QString *error,
                       bool *schemaRefused = nullptr);

} // namespace core
