#pragma once
#include <QString>

namespace db {

enum class Backend { Sqlite, Postgres };

// Where the database lives. Built from the ini file by the programs and from the
// environment by the tests.
struct ConnectionSettings {
    Backend backend = Backend::Sqlite;
    QString sqliteFile;           // SQLite: path of the database file
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database = QStringLiteral("tovcat");
    QString user = QStringLiteral("sa");
    QString password;
    // SQLite: how long a statement or a begin waits while another connection
    // holds the file's write lock, before it fails as busy.
    int sqliteBusyTimeoutMs = 5000;
    // PostgreSQL: how long a statement waits for a row or lock that another
    // session holds (lock_timeout), before it fails as busy; 0 waits forever.
    int lockTimeoutMs = 5000;
    // PostgreSQL: a transaction left waiting this long for its program's next
    // statement (a program stopped, a tablet whose network dropped) is ended by
    // the server, which rolls it back and frees what it held (the register's
    // turn, tables' rows) for the other workstations; 0 never.
    int idleInTransactionTimeoutMs = 10000;
    // PostgreSQL: TCP keepalives on both ends of the connection, so that a peer
    // gone without a word is noticed within idle + interval x count seconds
    // rather than the system's hours.
    int keepaliveIdleSeconds = 10;
    int keepaliveIntervalSeconds = 5;
    int keepaliveCount = 3;
    // PostgreSQL: the name the server lists the session under (pg_stat_activity);
    // empty leaves the driver's.
    QString applicationName;

    static QString backendName(Backend b) { return b == Backend::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"); }
    static Backend backendFromName(const QString &name)
    {
        const QString n = name.trimmed().toLower();
        return (n == u"postgres" || n == u"postgresql" || n == u"pg") ? Backend::Postgres : Backend::Sqlite;
    }
};

} // namespace db
