#pragma once
// The tablet's local data file: "dat/tesvo.db" in the program's folder, an
// SQLite file with copies of the menu, the tables and the waiters and the
// tablet's own open order lines. The program opens it and never creates it;
// the setup makes it once, with the local tables.

#include "core/db/connectionsettings.h"

#include <QString>

namespace db {
class Database;
}

namespace tablet {

// "dat/tesvo.db" under the folder.
QString localFilePath(const QString &programFolder);
db::ConnectionSettings localFileSettings(const QString &path);

// Opens the file on the connection and brings a file of an older layout up
// to the program's (the tables and columns later versions added). False (and
// the connection closed) when the file is missing, cannot be opened, is of a
// newer layout or lacks one of the local tables: nothing is created then.
bool openLocalFile(db::Database &local, const QString &path);

// The tablet's identity, made (a random UUID) and kept in the file the first
// time it is asked for. The server stores it with every line the tablet
// uploads.
QString tabletIdentity(db::Database &local);

// For the setup: gives a missing file (and its folder) the local tables.
// Answers false when the file was there already; throws db::DbError when it
// cannot be made.
bool createLocalFile(const QString &path);

} // namespace tablet
