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

    static QString backendName(Backend b) { return b == Backend::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"); }
    static Backend backendFromName(const QString &name)
    {
        const QString n = name.trimmed().toLower();
        return (n == u"postgres" || n == u"postgresql" || n == u"pg") ? Backend::Postgres : Backend::Sqlite;
    }
};

} // namespace db
