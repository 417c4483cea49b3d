#pragma once
// One connection to the shared database, with its dialect and transactions.

#include "connectionsettings.h"
#include "dialect.h"

#include <QSqlDatabase>
#include <QStringList>
#include <stdexcept>

namespace db {

// A statement or transaction that failed. Carries the database's own text.
class DbError : public std::runtime_error
{
public:
    DbError(const QString &message, const QString &statement = QString(), bool uniqueViolation = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement),
          m_uniqueViolation(uniqueViolation) {}
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    bool isUniqueViolation() const { return m_uniqueViolation; }

private:
    QString m_message;
    QString m_statement;
    bool m_uniqueViolation;
};

class Database
{
public:
    explicit Database(const ConnectionSettings &settings);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Closes a connection that is open and opens it with these settings.
    bool open(const ConnectionSettings &settings, QString *error = nullptr);
    bool open(QString *error = nullptr) { return open(m_settings, error); }
    void close();
    bool isOpen() const;

    const ConnectionSettings &settings() const { return m_settings; }
    Backend backend() const { return m_settings.backend; }
    const Dialect &dialect() const { return m_dialect; }
    QSqlDatabase handle() const;

    // Transactions nest: only the outermost guard talks to the database, and a
    // rollback anywhere inside makes the whole transaction roll back.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // For tests: every statement whose text contains the fragment fails as if
    // the database had refused it.
    void failStatementsContaining(const QString &fragment) { m_failFragments << fragment; }
    void clearInjectedFailures() { m_failFragments.clear(); }
    bool isInjectedFailure(const QString &sql) const;

private:
    void applySessionSettings();

    ConnectionSettings m_settings;
    Dialect m_dialect;
    QString m_connectionName;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    QStringList m_failFragments;
};

// Begins a transaction; leaving the scope without commit() rolls it back.
class TransactionGuard
{
public:
    explicit TransactionGuard(Database &db) : m_db(db) { m_db.begin(); }
    ~TransactionGuard()
    {
        if (!m_done) {
            try { m_db.rollback(); } catch (...) {}
        }
    }
    void commit() { m_done = true; m_db.commit(); }
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace db
