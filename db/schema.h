#pragma once
// The database layout as data: every table is described once here and the
// statements for SQLite and PostgreSQL are generated from the description.

#include "tabledef.h"

namespace db {

// Tables of the shared database, grouped by the area that owns their rows.
QList<Table> coreTables();       // operators, rights, log, parameters
QList<Table> tableAndItemTables();  // dining tables, order lines, items, set meals, waiters, reservations
QList<Table> cardTables();       // member cards, recharges, points
QList<Table> checkoutTables();   // settled bills, credit, sign-bill units
QList<Table> stockTables();      // stock sheets and their histories
QList<Table> legacyTables();     // old tables that only the initialisation still empties

// The columns of an open order line (ftxhmxlsb), in their order; the checkout
// work table and the tablet's local order lines copy them.
QList<Column> orderLineColumns();

// Every table of the shared database.
QList<Table> serverTables();
// The layout of one table of the shared database, by name (case aside);
// throws std::invalid_argument for a name that is not one.
const Table &serverTable(const QString &name);
// The width of a text column of the shared database (0: unbounded or unknown).
int textWidth(const QString &table, const QString &column);
// The tablet's local data file.
QList<Table> tabletTables();

// Rows a new database starts with. The built-in operator's password column is
// left out: core's database preparation stores the hash of its initial password.
QList<SeedRow> startingRows();

constexpr int SchemaVersion = 1;

} // namespace db
