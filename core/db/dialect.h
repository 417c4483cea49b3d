#pragma once
// The one place that knows how SQLite and PostgreSQL differ.

#include "core/db/connectionsettings.h"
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

    // CREATE TABLE and CREATE INDEX statements of one table, with every
    // column and index the description holds (Table::atVersion picks a version's).
    QStringList createTable(const Table &table) const;
    // codePointOrder: text sorts by code point (Table::codePointOrder).
    QString columnType(const Column &column, bool codePointOrder = true) const;
    // The pieces an upgrade adds or drops.
    QString addColumnSql(const Table &table, const Column &column) const;
    QString createIndexSql(const Table &table, const Index &index) const;
    QString dropIndexSql(const Table &table, const Index &index) const;
    // The columns of an index as the statement names them (upper(dm) for an
    // index regardless of case), comma-separated.
    static QString indexKey(const Index &index);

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
    // Whether the statement waited for another connection's lock longer than
    // it may (SQLite's busy and locked codes, PostgreSQL's lock timeout).
    bool isBusy(const QSqlError &error) const;
    // Whether PostgreSQL ended the transaction to break a deadlock or because
    // it could not be serialised: nothing of it was committed, and the whole
    // transaction may run again.
    bool isDeadlock(const QSqlError &error) const;
    // The server ended the connection, or it cannot be reached (PostgreSQL).
    // A driver that closed itself gives no error at all: Database::isLostConnection.
    bool isConnectionLost(const QSqlError &error) const;
    // Of those: the server ended the session because its transaction stood
    // idle longer than idle_in_transaction_session_timeout (PostgreSQL). It
    // rolled the transaction back: nothing of it was committed.
    bool isIdleSessionEnded(const QSqlError &error) const;
    // A number left its type's range: SQLite's integer overflow of a sum,
    // PostgreSQL's numeric value out of range.
    bool isOutOfRange(const QSqlError &error) const;
    // A statement with two integer parameters (positional) that holds a lock
    // on that pair of keys until the transaction ends (Database::takeTurns).
    // Empty on SQLite, whose transactions hold the whole file from their begin.
    QString transactionLockSql() const;
    // Statements that take the next value of a table's identity column for a
    // row written elsewhere, so that no later row of the table is given it;
    // the last statement returns the value as expr1001. The table and column
    // are the program's own names.
    QStringList reserveIdentitySql(const QString &table, const QString &column) const;
    // Statements that give a table's text columns code point order (an
    // upgrade of a database made before its columns declared it); none on SQLite.
    QStringList codePointOrderSql(const Table &table) const;
    // "a = b" that holds also when both are null.
    QString nullSafeEquals(const QString &left, const QString &right) const;

    // The name the generated statements give an index.
    static QString indexName(const Table &table, const Index &index);

private:
    QString columnDefinition(const Table &table, const Column &column, bool inPrimaryKeyOfItsOwn) const;

    Backend m_backend;
};

} // namespace db
