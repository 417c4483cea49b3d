#pragma once
#include "database.h"

namespace db {

// Opens the connection. An SQLite file that holds no tables yet is given the
// schema and the starting rows first, so a new installation starts at once;
// a PostgreSQL server is prepared by the setup command instead.
bool connectAndPrepare(Database &database, const ConnectionSettings &settings, QString *error);

} // namespace db
