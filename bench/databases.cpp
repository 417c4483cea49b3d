/*
 * Creates, copies and drops the benchmark's databases on SQLite or PostgreSQL. ConnectionOptions
 * turns command-line values into connection settings. The free functions each open a new
 * connection to the server's postgres database and run one statement. DatabaseCopies names each
 * database from a label: a file in its folder, or prefix plus label on the server. It drops any
 * leftover of that name before making it and records each server database it makes. It drops those
 * on drop, dropAll or destruction, unless keepAll emptied the list first.
 */
#include "bench/databases.h"
#include "core/db/database.h"
#include "core/db/query.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <memory>
#include <stdexcept>

namespace bench {

void ConnectionOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({backend, host, port, user});
}

db::ConnectionSettings ConnectionOptions::settings(const QCommandLineParser &parser) const
{
    db::ConnectionSettings s;
    // Any backend value other than exactly postgres yields SQLite, with the other fields left at
    // their defaults.
    if (parser.value(backend) != QLatin1String("postgres")) {
        s.backend = db::Backend::Sqlite;
        return s;
    }
    s.backend = db::Backend::Postgres;
    s.host = parser.value(host);
    s.port = parser.value(port).toInt();
    s.user = parser.value(user);
    s.password = qEnvironmentVariable("RESTAURANT_DB_PASSWORD");
    s.database = QStringLiteral("postgres");
    return s;
}

bool isPlainName(const QString &name)
{
    // A letter or underscore, then at most 62 letters, digits or underscores: 63 characters in
    // all. "ledrova_year" matches; "2x" and "a-b" do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return plain.match(name).hasMatch();
}

namespace {
// The server's maintenance database, opened.
std::unique_ptr<db::Database> maintenance(const db::ConnectionSettings &server)
{
    // Copied so the connection always goes to the postgres database, whatever database the
    // caller's settings name.
    db::ConnectionSettings settings = server;
    settings.database = QStringLiteral("postgres");
    auto database = std::make_unique<db::Database>(settings);
    QString error;
    if (!database->open(&error))
        throw std::runtime_error(error.toStdString());
    return database;
}
} // namespace

void runOnServer(const db::ConnectionSettings &server, const QString &statement)
{
    // The connection lives only for this call and closes when the pointer goes out of scope.
    const auto database = maintenance(server);
    QSqlQuery q(database->handle());
    // The thrown message is the failed statement's text.
    if (!q.exec(statement))
        throw std::runtime_error(statement.toStdString());
}

bool serverHasDatabase(const db::ConnectionSettings &server, const QString &name)
{
    const auto database = maintenance(server);
    db::Query q(*database);
    // The name is bound as a parameter, not spliced into the text.
    q.setSql(QStringLiteral("select count(*) as expr1001 from pg_database where datname= :name"));
    q.setParam(QStringLiteral("name"), name);
    q.open();
    return q.integer(QStringLiteral("expr1001")) > 0;
}

namespace {
void dropOnServer(const db::ConnectionSettings &server, const QString &database)
{
    // "if exists" lets a missing database pass; "with (force)" ends other sessions on it first.
    runOnServer(server, QStringLiteral("drop database if exists %1 with (force)").arg(database));
}

// A SQLite file with its write-ahead log and shared-memory index.
void removeSqliteFiles(const QString &file)
{
    // The empty suffix stands for the file itself; removal results are ignored, so missing files
    // pass.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
}

// A database is copied from its template only while no other session is on it. The server's
// automatic vacuum visits a freshly written year for a while: its workers are waited for, then
// ended (they start again later); a person's session on the template is never ended.
void copyOnServer(const db::ConnectionSettings &server, const QString &source, const QString &copy)
{
    const QString create = QStringLiteral("create database %1 template %2").arg(copy, source);
    const QString endVacuum = QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where "
                                             "datname='%1' and backend_type='autovacuum worker'")
                                  .arg(source);
    // Attempts 1 and 2 only wait a second; before attempts 4 and 5, vacuum workers are ended too.
    // A fifth failure rethrows, so there are at most five tries with about four seconds of
    // waiting.
    for (int attempt = 1;; ++attempt) {
        try {
            runOnServer(server, create);
            return;
        } catch (const std::runtime_error &) {
            if (attempt == 5)
                throw;
        }
        if (attempt >= 3)
            runOnServer(server, endVacuum);
        QThread::sleep(1);
    }
}
} // namespace

DatabaseCopies::DatabaseCopies(const db::ConnectionSettings &server, const QString &folder, const QString &prefix)
    : m_server(server), m_folder(folder), m_prefix(prefix)
{
}

DatabaseCopies::~DatabaseCopies()
{
    // Exceptions are swallowed because one leaving a destructor would end the program.
    try {
        dropAll();
    } catch (...) {
    }
}

db::ConnectionSettings DatabaseCopies::named(const QString &label) const
{
    db::ConnectionSettings s = m_server;
    if (s.backend == db::Backend::Sqlite)
        s.sqliteFile = QDir(m_folder).filePath(label + QStringLiteral(".db"));
    else
        s.database = m_prefix + label;
    return s;
}

db::ConnectionSettings DatabaseCopies::create(const QString &label)
{
    const db::ConnectionSettings s = named(label);
    if (s.backend == db::Backend::Postgres) {
        if (!isPlainName(s.database))
            throw std::runtime_error("not a plain database name: " + s.database.toStdString());
        // A leftover of the same name is dropped first, so a rerun with the same label starts
        // empty.
        dropOnServer(m_server, s.database);
        runOnServer(m_server, QStringLiteral("create database %1").arg(s.database));
        // Recorded only after the create succeeded; a throw leaves the name out of the list.
        m_created << s.database;
    } else {
        QFile::remove(s.sqliteFile);
    }
    return s;
}

db::ConnectionSettings DatabaseCopies::copyOf(const db::ConnectionSettings &source, const QString &label)
{
    const db::ConnectionSettings s = named(label);
    if (s.backend == db::Backend::Postgres) {
        // Both names are spliced into statement text, so both must pass the check.
        if (!isPlainName(s.database) || !isPlainName(source.database))
            throw std::runtime_error("not a plain database name");
        dropOnServer(m_server, s.database);
        copyOnServer(m_server, source.database, s.database);
        m_created << s.database;
    } else {
        removeSqliteFiles(s.sqliteFile);
        // The old copy is removed first because QFile::copy does not overwrite an existing file.
        if (!QFile::copy(source.sqliteFile, s.sqliteFile))
            throw std::runtime_error("cannot copy " + source.sqliteFile.toStdString());
        // The copy gets owner read and write whatever the source's permissions were.
        QFile::setPermissions(s.sqliteFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return s;
}

db::ConnectionSettings DatabaseCopies::existing(const QString &fileOrName) const
{
    db::ConnectionSettings s = m_server;
    if (s.backend == db::Backend::Sqlite)
        s.sqliteFile = QDir::current().absoluteFilePath(fileOrName);
    else
        s.database = fileOrName;
    return s;
}

void DatabaseCopies::drop(const db::ConnectionSettings &copy)
{
    // Server databases are dropped only when listed in m_created, so those from existing() are
    // never dropped.
    if (copy.backend == db::Backend::Sqlite)
        removeSqliteFiles(copy.sqliteFile);
    else if (m_created.removeOne(copy.database))
        dropOnServer(m_server, copy.database);
}

void DatabaseCopies::dropAll()
{
    // Drops in reverse order of creation; if one throws, the loop stops and the names not yet
    // taken stay listed.
    while (!m_created.isEmpty())
        dropOnServer(m_server, m_created.takeLast());
}

} // namespace bench
