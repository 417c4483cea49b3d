#pragma once
// How a table is described: typed columns, key and indexes. The dialect
// generates each back end's statements from these descriptions; the tables
// themselves are described by the program that owns them.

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

// A starting row. Values are written as the column type expects: money as
// decimal text ("0.00"), dates as "yyyy-MM-dd HH:mm:ss", booleans as bool.
struct SeedRow {
    QString table;
    QList<QPair<QString, QVariant>> values;
};
} // namespace db
