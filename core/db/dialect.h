#pragma once
// The one place that knows how SQLite and PostgreSQL differ.

#include "connectionsettings.h"
#include <QSqlError>
#include <QStringList>

namespace db {
struct Table;
struct Column;
struct Index;

class Dialect
{
public:
    explicit Dialect(Backend backend) : m_backend(backend) {}
    Backend backend() const { return m_backend; }
    QString driverName() const;

    // CREATE TABLE and CREATE INDEX statements of one table.
    QStringList createTable(const Table &table) const;
    QString columnType(const Column &column) const;

    // Statement listing the names of the user tables of the open database.
    QString listTablesSql() const;
    QString dropTableSql(const QString &table) const;

    // Whether an error is a violation of a unique index or primary key.
    bool isUniqueViolation(const QSqlError &error) const;
    // Whether an error is a text longer than its column (only PostgreSQL checks).
    bool isValueTooLong(const QSqlError &error) const;
    // The columns of the unique index or key of the table that the database's
    // text of a unique violation names; empty when it names none of them.
    QStringList violatedColumns(const QString &databaseText, const Table &table) const;
    // "a = b" that holds also when both are null.
    QString nullSafeEquals(const QString &left, const QString &right) const;

    // The name the generated statements give an index.
    static QString indexName(const Table &table, const Index &index);

private:
    Backend m_backend;
};

} // namespace db
