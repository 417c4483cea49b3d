#pragma once
// The program's log: a category per area, and the file the programs write it
// to.
//
// Warnings and worse of every category are written; a category's detail is
// turned on by Qt's rules, for example
//     QT_LOGGING_RULES="restaurant.*.debug=true" build/bin/Ledrova
// Database errors are written where they are caught (db::logCaught), under
// the area that caught them; every failed statement also writes a debug line
// under "restaurant.db" (core/db/dblog.h).

#include "core/db/dblog.h"

#include <QLoggingCategory>

// Postings: the checkout, card money, stock sheets and stocktaking.
Q_DECLARE_LOGGING_CATEGORY(lcPosting)
// The order of a table, table moves, reservations, table setup, items and set meals.
Q_DECLARE_LOGGING_CATEGORY(lcOrders)
// The tablet's download, ordering and upload.
Q_DECLARE_LOGGING_CATEGORY(lcTablet)
// Login, operators, rights, parameters, initialisation, backup.
Q_DECLARE_LOGGING_CATEGORY(lcAdmin)
// Database errors the windows' guard shows.
Q_DECLARE_LOGGING_CATEGORY(lcWindows)

namespace core {

// Writes every message from here on to the log file beside the program
// ("Ledrova.log" beside build/bin/Ledrova; where that folder is not writable,
// in the user's data folder), each line with its time, level and category,
// and to the standard error output as before. Returns the file's name.
QString startLogFile(const QString &programPath);

} // namespace core
