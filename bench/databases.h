#pragma once
// Databases of the benchmark commands: the connection options they share, and
// fresh databases made as copies of a prepared one (a copied file on SQLite,
// CREATE DATABASE ... TEMPLATE on PostgreSQL).

#include "core/db/connectionsettings.h"

#include <QCommandLineOption>
#include <QStringList>

class QCommandLineParser;

namespace bench {

// --backend sqlite|postgres, --host, --port, --user; the PostgreSQL password
// comes from RESTAURANT_DB_PASSWORD.
struct ConnectionOptions {
    QCommandLineOption backend{QStringLiteral("backend"), QStringLiteral("sqlite or postgres."), QStringLiteral("name"),
                               QStringLiteral("sqlite")};
    QCommandLineOption host{QStringLiteral("host"), QStringLiteral("PostgreSQL host."), QStringLiteral("host"),
                            QStringLiteral("127.0.0.1")};
    QCommandLineOption port{QStringLiteral("port"), QStringLiteral("PostgreSQL port."), QStringLiteral("port"),
                            QStringLiteral("5432")};
    QCommandLineOption user{QStringLiteral("user"), QStringLiteral("PostgreSQL user."), QStringLiteral("user"),
                            QStringLiteral("postgres")};

    void addTo(QCommandLineParser &parser) const;
    // The server's settings (no database named yet), or SQLite.
    db::ConnectionSettings settings(const QCommandLineParser &parser) const;
};

// A database name the commands put into statements: letters, digits, underscores.
bool isPlainName(const QString &name);
// Runs a statement on the server's maintenance database; throws on failure.
void runOnServer(const db::ConnectionSettings &server, const QString &statement);
bool serverHasDatabase(const db::ConnectionSettings &server, const QString &name);

class DatabaseCopies
{
public:
    // SQLite files go into folder; PostgreSQL databases are named with prefix.
    DatabaseCopies(const db::ConnectionSettings &server, const QString &folder, const QString &prefix);
    ~DatabaseCopies();

    // A new, empty database (no tables), dropped with the others at the end.
    db::ConnectionSettings create(const QString &label);
    // A copy of a database no connection is open on.
    db::ConnectionSettings copyOf(const db::ConnectionSettings &source, const QString &label);
    // An existing database under its own name (not dropped at the end).
    db::ConnectionSettings existing(const QString &fileOrName) const;
    // Drops one database made here: a copy of the year is as large as the year.
    void drop(const db::ConnectionSettings &copy);
    // Drops the databases made here (PostgreSQL; the files go with their folder).
    void dropAll();
    // Leaves the databases made here on the server, for a look afterwards.
    void keepAll() { m_created.clear(); }

private:
    db::ConnectionSettings named(const QString &label) const;

    db::ConnectionSettings m_server;
    QString m_folder;
    QString m_prefix;
    QStringList m_created;
};

} // namespace bench
