#pragma once
// One connection to the shared database, with its dialect and transactions.

#include "core/db/connectionsettings.h"
#include "core/db/dialect.h"

#include <QSqlDatabase>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace db {

class Database;

// A second connection to the same database, kept open between the readers
// that work beside the program's connection (a grid's snapshot), so that the
// next one does not open it again (on PostgreSQL: log in again). It belongs to
// the program's connection and is closed with it: one given back after that is
// closed at once.
class SpareConnection
{
public:
    // The kept connection, or null when none is kept.
    std::unique_ptr<Database> take();
    // Keeps a connection that holds no transaction and no open reader.
    void giveBack(std::unique_ptr<Database> connection);
    void close();

private:
    std::unique_ptr<Database> m_kept;
    bool m_closed = false;
};

// A statement or transaction that failed. message() is what the user is shown:
// the database's own text, or a Chinese text where the failure is one a person
// can act on (a duplicate, a text too long, a value that is not a number, a
// busy database, a lost connection); databaseText() keeps the database's own
// text for those.
class DbError : public std::runtime_error
{
public:
    enum class Kind {
        Failure,          // anything else
        UniqueViolation,  // a unique index or primary key already holds the value
        ValueTooLong,     // a text longer than its column
        BadValue,         // a value that its column's type cannot hold
        RowNotFound,      // an update found its row deleted or changed by someone else
        Busy,             // another connection held the database or a row longer than the
                          // wait allowed (SQLite's busy timeout, PostgreSQL's lock timeout)
        Deadlock,         // PostgreSQL ended the transaction to break a deadlock or a
                          // serialisation conflict: nothing was committed, it may run again
        ConnectionLost,   // the server ended the connection or cannot be reached; the server
                          // rolled back what the transaction had written
        OutcomeUnknown,   // the connection was lost at the commit, or at a write outside a
                          // transaction: the server may have committed it or not
    };

    DbError(const QString &message, const QString &statement = QString(), bool uniqueViolation = false)
        : DbError(uniqueViolation ? Kind::UniqueViolation : Kind::Failure, message, statement) {}
    DbError(Kind kind, const QString &message, const QString &statement = QString(),
            const QString &databaseText = QString())
        : std::runtime_error((databaseText.isEmpty() ? message : databaseText).toStdString()),
          m_message(message), m_statement(statement), m_databaseText(databaseText.isEmpty() ? message : databaseText),
          m_kind(kind) {}
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    QString databaseText() const { return m_databaseText; }
    Kind kind() const { return m_kind; }
    bool isUniqueViolation() const { return m_kind == Kind::UniqueViolation; }
    bool isBusy() const { return m_kind == Kind::Busy; }
    bool isDeadlock() const { return m_kind == Kind::Deadlock; }
    bool isConnectionLost() const { return m_kind == Kind::ConnectionLost; }
    bool isOutcomeUnknown() const { return m_kind == Kind::OutcomeUnknown; }
    // A failure that says nothing about the data the user typed (a busy
    // database, a lost connection): a window shows message() instead of its
    // own failure text, and keeps what was typed.
    bool isOfTheConnection() const
    {
        return m_kind == Kind::Busy || m_kind == Kind::Deadlock || m_kind == Kind::ConnectionLost
               || m_kind == Kind::OutcomeUnknown;
    }

private:
    QString m_message;
    QString m_statement;
    QString m_databaseText;
    Kind m_kind;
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
    // rollback anywhere inside makes the whole transaction roll back. On SQLite
    // the outermost begin takes the write lock at once (BEGIN IMMEDIATE): a
    // second program on the same file waits at its begin, up to the busy
    // timeout, instead of failing halfway when its reads turn into a write.
    // A commit that loses the connection throws OutcomeUnknown: the server
    // may have committed (db::runTransaction looks for the operation's record).
    // The order in which transactions take their rows: core/db/transaction.h.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // Inside a transaction: a named point that a later step can undo to
    // without ending the transaction (rollbackToSavepoint also forgets the
    // point); releaseSavepoint keeps what was done since and forgets it.
    // Names are the program's own identifiers, never typed text.
    void savepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);
    void releaseSavepoint(const QString &name);

    // Inside a transaction: makes connections that do the same piece of work
    // take turns. Holds a lock on the pair (kind, key) until the transaction
    // ends, so a second connection taking the same pair waits here. On SQLite
    // a transaction holds the whole file from its begin, and this does nothing.
    void takeTurns(int kind, int key);
    // A key for takeTurns from a text, the same in every program.
    static int turnKey(const QString &text);

    // For tests: every statement whose text contains the fragment fails as if
    // the database had refused it.
    void failStatementsContaining(const QString &fragment) { m_failFragments << fragment; }
    // For tests: the n-th statement run from now on (1 = the next one) fails
    // as if the database had refused it; a loop over n reaches every
    // statement of an operation without naming them.
    void failStatementNumber(int n) { m_failAt = n; m_statementsSeen = 0; }
    void clearInjectedFailures()
    {
        m_failFragments.clear();
        m_failAt = 0;
        m_statementsSeen = 0;
        m_loseAtCommit = false;
    }
    // For tests: the connection is lost at the next outermost commit, as when
    // the network drops it, and the commit throws OutcomeUnknown. The server
    // has committed the transaction when serverCommits (the answer was lost),
    // otherwise rolled it back (the commit never reached it).
    void loseConnectionAtNextCommit(bool serverCommits)
    {
        m_loseAtCommit = true;
        m_serverCommits = serverCommits;
    }
    bool isInjectedFailure(const QString &sql) const;

    // Statements run through the query objects on this connection, counted
    // for the benchmark's "queries issued".
    void countStatement() { ++m_statements; }
    qint64 statementsRun() const { return m_statements; }

    // The spare connection of this one, for a reader beside it (FetchModel).
    // Every open() and close() starts a new one and closes the old.
    std::shared_ptr<SpareConnection> spareConnection() const { return m_spare; }

    // The one classifier of database errors: the error a failed statement,
    // begin, commit, savepoint or lock throws (and writes to the debug log).
    // mayHaveCommitted: the statement was a commit, or a write outside a
    // transaction, so a lost connection leaves its outcome unknown.
    DbError errorFor(const QSqlError &error, const QString &statement, bool mayHaveCommitted = false) const;

    // A statement found the connection to the server gone (the server ended
    // it or the network dropped it). The next statement or transaction begun
    // outside a transaction opens the connection again first; if the server
    // cannot be reached, it fails with a ConnectionLost error saying so.
    void markConnectionLost() const { m_connectionLost = true; }
    bool connectionLost() const { return m_connectionLost; }
    void reconnectIfLost();
    // Whether a failed statement found the connection gone: the server's or
    // the network's error, or a driver that is no longer open although it was
    // opened here and not closed since (the driver closes itself when freeing
    // a statement meets a session the server has ended, and then fails every
    // statement with an empty error).
    bool isLostConnection(const QSqlError &error) const;
    // Counts the opens of this connection: a statement prepared on an
    // earlier one must be prepared again.
    quint64 openCount() const { return m_opens; }
    // The text shown for a lost connection.
    static QString connectionLostMessage();
    // The text shown when the server ended a session whose transaction stood
    // idle too long (idleInTransactionTimeoutMs): nothing of it was saved.
    static QString sessionEndedMessage();
    // The text shown when an operation's outcome cannot be told.
    static QString outcomeUnknownMessage();
    // The text shown when another connection held the data too long.
    static QString busyMessage();

private:
    void applySessionSettings();
    // Rolls the database's transaction back; a failure is logged, not thrown
    // (the server or a lost connection has ended the transaction anyway).
    // After a failed commit nothing is logged: the commit's error is reported.
    void rollbackNow(bool logFailure = true);

    ConnectionSettings m_settings;
    Dialect m_dialect;
    QString m_connectionName;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    QStringList m_failFragments;
    int m_failAt = 0;
    mutable int m_statementsSeen = 0;
    mutable bool m_connectionLost = false;
    bool m_loseAtCommit = false;
    bool m_serverCommits = false;
    bool m_openedHere = false;  // open() succeeded and close() has not run since
    quint64 m_opens = 0;
    qint64 m_statements = 0;
    std::shared_ptr<SpareConnection> m_spare = std::make_shared<SpareConnection>();
};

// What a number too large for its type is refused with, read or computed.
QString outOfRangeMessage();

// The database's text of an error that found the connection gone, for the
// log; an empty one (a driver that closed itself) says so.
QString lostConnectionText(const QSqlError &error);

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
