#pragma once
// The database layout as data: every table is described once here and the
// statements for SQLite and PostgreSQL are generated from the description.
//
// Changing the layout: every table, column and index carries the schema
// version that added it, and an index the version that dropped it. To add a
// column, append it to its table with `.since(N)` and raise SchemaVersion to
// N, e.g.
//     Column::text("xyz", 50).since(3),
// A new database is created as the description stands; a database of an
// older version is upgraded one version at a time, each step in one
// transaction with its version row: the tables, columns and indexes of that
// version are added, the indexes it dropped are dropped, and the statements
// of upgradeStatements(N) (schema_upgrades.cpp) move data where a step needs
// it. Before a unique index is added, rows that would break it stop the
// upgrade with a message naming them. tst_schema upgrades a database of every
// earlier version and compares it with a new one.

#include "core/db/tabledef.h"

namespace db {
class Dialect;
}

namespace schema {

// The description's vocabulary is the database layer's.
using db::Column;
using db::ColumnType;
using db::Index;
using db::SeedRow;
using db::Table;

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
// A tablet line's identity on the server: the tablet's identity (pbbs) and the
// line's number on that tablet (pbhh), added at the version given.
QList<Column> lineIdentityColumns(int since);
// What a copy between the server's line tables names: the order line's
// columns and its tablet line identity.
QList<Column> copiedLineColumns();

// Every table of the shared database.
QList<Table> serverTables();
// The layout of one table of the shared database, by name (case aside);
// throws std::invalid_argument for a name that is not one.
const Table &serverTable(const QString &name);
// The width of a text column of the shared database (0: unbounded or unknown).
int textWidth(const QString &table, const QString &column);
// Hands the widths of the text columns to the check where statements are
// bound (core/db/boundtext.h). Every program calls it once at start-up.
void useSchemaTextWidths();
// The tablet's local data file.
QList<Table> tabletTables();

// Rows a new database starts with. The built-in operator's password column is
// left out: core's database preparation stores the hash of its initial password.
QList<SeedRow> startingRows();

// The version of the layout described here. Version 2: operator codes unique
// regardless of case, sign-bill unit names unique. Version 3: the workstation
// at the cashier's desk (syglsdb). Version 4: the points rows of a reopened
// bill are marked reversed (xfjfhzb.cxsj). Version 5: the tablet's line
// identity on the open lines, the serials each settled bill took (jzlshb),
// the tablet's own identity in its local file (pbbsb). Version 6: sign-bill
// unit codes unique. Version 7: text columns sort by code point on PostgreSQL
// (collate "C"), whatever the server's locale. Version 8: card points
// rounded half to even to the decimals they are kept at, once; the time of a
// points exchange (jfdhmxb.dhsj) and of a card refund (tkb.tksj). Version 9:
// the marks write transactions leave on SQLite (swbjb). Version 10: the tablet
// line's identity on the work, settled and credit lines, the register of the
// tablet lines the server took (pbscb), the deletions a tablet has still to
// send (its local scjlb).
constexpr int SchemaVersion = 10;
constexpr int TabletLineIdentityVersion = 10;
constexpr int UnitCodesUniqueVersion = 6;
constexpr int CodePointOrderVersion = 7;
constexpr int PointsHalfEvenVersion = 8;
constexpr int CommitMarksVersion = 9;

// The decimals card points (fkb.kdhzjf) are kept at.
constexpr int PointsDecimals = 4;

// Statements an upgrade to this version runs after its tables, columns and
// indexes are added (data moved or filled in, columns retyped) for the back
// end of the dialect. Most versions need none.
QStringList upgradeStatements(int version, const db::Dialect &dialect);

} // namespace schema
