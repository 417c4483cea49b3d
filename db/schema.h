#pragma once
// The database layout as data: every table is described once here and the
// statements for SQLite and PostgreSQL are generated from the description.

#include <QList>
#include <QPair>
#include <QVariant>
#include <QString>
#include <QStringList>

namespace db {

enum class ColumnType {
    Identity,  // iid: never reused, even after the table is emptied
    Text,      // length = maximum characters (0 = unbounded)
    Memo,      // long free text
    Money,     // 64-bit count of ten-thousandths
    Real,      // quantities, rates, discounts
    Integer,
    BigInt,
    Boolean,
    DateTime,
    Blob,      // pictures
};

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 0;
    QString defaultValue;  // SQL literal, empty = none
    bool notNull = false;

    static Column identity(const QString &n) { return {n, ColumnType::Identity}; }
    static Column text(const QString &n, int len) { return {n, ColumnType::Text, len}; }
    static Column memo(const QString &n) { return {n, ColumnType::Memo}; }
    static Column money(const QString &n) { return {n, ColumnType::Money}; }
    static Column real(const QString &n) { return {n, ColumnType::Real}; }
    static Column integer(const QString &n) { return {n, ColumnType::Integer}; }
    static Column bigint(const QString &n) { return {n, ColumnType::BigInt}; }
    static Column boolean(const QString &n) { return {n, ColumnType::Boolean}; }
    static Column dateTime(const QString &n) { return {n, ColumnType::DateTime}; }
    static Column blob(const QString &n) { return {n, ColumnType::Blob}; }

    Column withDefault(const QString &sqlLiteral) const { Column c = *this; c.defaultValue = sqlLiteral; return c; }
    Column required() const { Column c = *this; c.notNull = true; return c; }
};

struct Index {
    QStringList columns;
    bool unique = false;
    static Index on(const QStringList &cols) { return {cols, false}; }
    static Index uniqueOn(const QStringList &cols) { return {cols, true}; }
};

struct Table {
    QString name;
    QList<Column> columns;
    QStringList primaryKey;  // empty: the identity column if there is one
    QList<Index> indexes;

    const Column *column(const QString &name) const;
};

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
// The tablet's local data file.
QList<Table> tabletTables();

// A starting row. Values are written as the column type expects: money as
// decimal text ("0.00"), dates as "yyyy-MM-dd HH:mm:ss", booleans as bool.
struct SeedRow {
    QString table;
    QList<QPair<QString, QVariant>> values;
};
// Rows a new database starts with. The built-in operator's password column is
// left out: the installer stores the hash of its initial password.
QList<SeedRow> startingRows();

constexpr int SchemaVersion = 1;

} // namespace db
