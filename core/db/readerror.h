#pragma once
// A read that found the connection to the server gone.

#include "core/db/database.h"

class QSqlError;

namespace db {

// The text shown for a lost connection at a read outside a transaction:
// nothing was being saved, and the next read opens the connection again.
QString readConnectionLostMessage();

// Database::errorFor a statement that only reads: outside a transaction a
// lost connection is told as readConnectionLostMessage(), not as something
// left unsaved.
DbError readErrorFor(const Database &database, const QSqlError &error, const QString &statement);

} // namespace db
