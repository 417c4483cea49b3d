#pragma once
// The one place that knows how SQLite and PostgreSQL differ.

#include "connectionsettings.h"
#include <QSqlError>
#include <QStringList>

namespace db {
struct Table;
struct Column;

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

private:
    Backend m_backend;
};

} // namespace db
