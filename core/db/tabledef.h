#pragma once
// How a table is described: typed columns, key and indexes. The dialect
// generates each back end's statements from these descriptions; the tables
// themselves are described by the program that owns them.
//
// Every table, column and index carries the schema version that added it (1
// for the first layout), and an index the version that dropped it, so that
// the installer can both create a new database as the description stands and
// upgrade an older one a version at a time (schemainstaller.h).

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
    int sinceVersion = 1;  // schema version that added the column

    static Column identity(const QString &n) { return {n, ColumnType::Identity}; }
    static Column text(const QString &n, int len) { return {n, ColumnType::Text, len}; }
    static Column money(const QString &n) { return {n, ColumnType::Money}; }
    static Column real(const QString &n) { return {n, ColumnType::Real}; }
    static Column integer(const QString &n) { return {n, ColumnType::Integer}; }
    static Column bigint(const QString &n) { return {n, ColumnType::BigInt}; }
    static Column boolean(const QString &n) { return {n, ColumnType::Boolean}; }
    static Column dateTime(const QString &n) { return {n, ColumnType::DateTime}; }
    static Column blob(const QString &n) { return {n, ColumnType::Blob}; }

    Column withDefault(const QString &sqlLiteral) const { Column c = *this; c.defaultValue = sqlLiteral; return c; }
    Column required() const { Column c = *this; c.notNull = true; return c; }
    // Added by an upgrade to this version: goes after the columns of earlier versions.
    Column since(int version) const { Column c = *this; c.sinceVersion = version; return c; }
};

struct Index {
    QStringList columns;
    bool unique = false;
    bool upperCase = false;    // on the upper-cased texts: unique regardless of case
    int sinceVersion = 1;
    int droppedInVersion = 0;  // 0: still there

    static Index on(const QStringList &cols) { return {cols, false}; }
    static Index uniqueOn(const QStringList &cols) { return {cols, true}; }
    // Unique on upper(column): "op5" and "OP5" cannot both be stored.
    static Index uniqueUpperOn(const QStringList &cols) { return {cols, true, true}; }
    Index since(int version) const { Index i = *this; i.sinceVersion = version; return i; }
    Index droppedIn(int version) const { Index i = *this; i.droppedInVersion = version; return i; }
    bool existsIn(int version) const
    {
        return sinceVersion <= version && (droppedInVersion == 0 || droppedInVersion > version);
    }
};

struct Table {
    QString name;
    QList<Column> columns;
    QStringList primaryKey;  // empty: the identity column if there is one
    QList<Index> indexes;
    int sinceVersion = 1;  // schema version that added the table
    // The schema version from which its text columns sort by code point on
    // PostgreSQL (collate "C"; SQLite always does), and whether they do in
    // this description (false only for a table as it stood before that).
    int codePointOrderSince = 1;
    bool codePointOrder = true;

    const Column *column(const QString &name) const;
    // The table as it stood at a schema version: its columns and indexes of
    // that version, its text order of that version.
    Table atVersion(int version) const;
};

// The tables of a list as they stood at a version (the tables added later left out).
QList<Table> tablesAtVersion(const QList<Table> &tables, int version);

// A starting row. Values are written as the column type expects: money as
// decimal text ("0.00"), dates as "yyyy-MM-dd HH:mm:ss", booleans as bool.
struct SeedRow {
    QString table;
    QList<QPair<QString, QVariant>> values;
};
} // namespace db
