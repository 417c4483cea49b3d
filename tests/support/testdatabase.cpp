/*
 * Gives each test program a database with a freshly installed schema. TestDatabase picks SQLite or
 * PostgreSQL from the environment, and reset replaces the test database with a copy of a template
 * and reopens the given connection on it. A template is built once per key, a hash of everything
 * the installer writes, and shared between test processes by building it under a name of the
 * process's own and renaming it. On PostgreSQL each process creates its own test database and
 * drops it at the end through a separate server connection. testDatabase holds the single instance
 * and registers its cleanup.
 */
#include "tests/support/testdatabase.h"
#include "tests/support/lostanswer.h"
#include "core/dbsetup.h"
#include "core/passwordhash.h"
#include "core/db/query.h"
#include "core/schema/schema.h"
#include "core/db/schemainstaller.h"
#include "core/db/transaction.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <stdexcept>

namespace testsupport {

namespace {
// Raise it when the installer writes something the key below does not cover.
constexpr int TemplateRevision = 1;

} // namespace

db::ConnectionSettings TestDatabase::serverSettings()
{
    // Settings come from the environment with local defaults and connect to the postgres
    // maintenance database, from which test databases are created and dropped.
    db::ConnectionSettings s;
    s.backend = db::Backend::Postgres;
    s.host = qEnvironmentVariable("RESTAURANT_TEST_PGHOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariable("RESTAURANT_TEST_PGPORT", QStringLiteral("5432")).toInt();
    s.user = qEnvironmentVariable("RESTAURANT_TEST_PGUSER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("RESTAURANT_TEST_PGPASSWORD");
    s.database = QStringLiteral("postgres");
    return s;
}

namespace {

[[noreturn]] void fail(const QString &what)
{
    // Every setup failure in this file ends as a std::runtime_error carrying the message.
    throw std::runtime_error(what.toStdString());
}

void openOrFail(db::Database &database, const db::ConnectionSettings &settings)
{
    QString error;
    if (!database.open(settings, &error))
        fail(QStringLiteral("cannot open the test database: ") + error);
}

// What a template holds: the whole schema and the starting rows.
void install(const db::ConnectionSettings &settings)
{
    db::Database database(settings);
    openOrFail(database, settings);
    core::installServerSchema(database);
    database.close();
}

QString templateDirectory()
{
    // The folder comes from the environment, else from a build-time default when one is defined,
    // else from a folder under the system temp directory, and is created when missing.
    QString dir = qEnvironmentVariable("RESTAURANT_TEST_TEMPLATE_DIR");
#ifdef RESTAURANT_TEST_TEMPLATE_DEFAULT_DIR
    if (dir.isEmpty())
        dir = QStringLiteral(RESTAURANT_TEST_TEMPLATE_DEFAULT_DIR);
#endif
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("restaurant-test-templates"));
    if (!QDir().mkpath(dir))
        fail(QStringLiteral("cannot create the template folder ") + dir);
    return dir;
}
} // namespace

db::Backend TestDatabase::backendFromEnvironment()
{
    return db::ConnectionSettings::backendFromName(qEnvironmentVariable("RESTAURANT_TEST_BACKEND", QStringLiteral("sqlite")));
}

QString TestDatabase::backendLabel()
{
    return db::ConnectionSettings::backendName(backendFromEnvironment());
}

QString TestDatabase::templateKey(db::Backend backend)
{
    // Each part is followed by a newline so that neighbouring parts cannot run together: "ab" then
    // "c" hashes differently from "a" then "bc".
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto add = [&hash](const QString &text) {
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\n", 1));
    };
    add(QString::number(TemplateRevision));
    add(QString::number(schema::SchemaVersion));
    // The key covers the template revision, the schema version, the driver, every create statement
    // of the dialect, every starting row with each value's type and text, and the password hash
    // cost, so a change to any of them names a new template.
    const db::Dialect dialect(backend);
    add(dialect.driverName());
    for (const db::Table &table : schema::serverTables()) {
        for (const QString &statement : dialect.createTable(table))
            add(statement);
    }
    for (const db::SeedRow &row : schema::startingRows()) {
        add(row.table);
        for (const auto &[name, value] : row.values)
            add(name + u'=' + QString::fromLatin1(value.typeName()) + u':' + value.toString());
    }
    const core::PasswordHashCost cost = core::passwordHashCost();
    add(QStringLiteral("%1/%2").arg(cost.opsLimit).arg(cost.memLimit));
    // Only the first 24 hex digits, 96 bits of the SHA-256, name the template.
    return QString::fromLatin1(hash.result().toHex().left(24));
}

TestDatabase::TestDatabase()
{
    m_settings.backend = backendFromEnvironment();
    // SQLite needs only a file in this object's own temporary folder; nothing is created on a
    // server.
    if (m_settings.backend == db::Backend::Sqlite) {
        m_settings.sqliteFile = m_dir.filePath(QStringLiteral("test.db"));
        return;
    }
    m_settings = TestDatabase::serverSettings();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower();
    // The name joins the lower-cased program file name and the process ID (program orders_test
    // with process 4321 gives t_orders_test_4321), so test programs running at once on one server
    // each have their own database.
    m_settings.database = QStringLiteral("t_%1_%2").arg(program).arg(QCoreApplication::applicationPid());
}

TestDatabase::~TestDatabase()
{
    dropOwnDatabase();
}

void TestDatabase::dropOwnDatabase()
{
    // m_created is cleared before the drop, so the second of the post routine and the destructor
    // does not drop again; a failed drop is only logged.
    if (m_created) {
        m_created = false;
        try {
            runOnServer(QStringLiteral("drop database if exists %1 with (force)").arg(m_settings.database));
        } catch (const std::exception &e) {
            qWarning("%s", e.what());
        }
    }
    m_server.reset();
}

void TestDatabase::runOnServer(const QString &statement)
{
    // Qt removes every connection as the application ends; the last drop opens a new one.
    if (!m_server || !m_server->isOpen()) {
        m_server.reset();
        const db::ConnectionSettings settings = TestDatabase::serverSettings();
        auto server = std::make_unique<db::Database>(settings);
        QString error;
        if (!server->open(settings, &error))
            fail(QStringLiteral("cannot reach the test PostgreSQL server: ") + error);
        m_server = std::move(server);
    }
    QSqlQuery q(m_server->handle());
    if (!q.exec(statement))
        fail(statement + QStringLiteral(": ") + q.lastError().text());
}

QString TestDatabase::sqliteTemplate()
{
    // The path is worked out once per object and then kept in m_template.
    if (!m_template.isEmpty())
        return m_template;
    const QDir dir(templateDirectory());
    const QString path = dir.filePath(QStringLiteral("template-%1.db").arg(templateKey(db::Backend::Sqlite)));
    if (!QFile::exists(path)) {
        // Made under a name of this process's own, then renamed: a test
        // running beside this one never sees half a template. The rename
        // replaces a template another process stored meanwhile in one step
        // (QFile::rename refuses an existing name and, when it loses that
        // race, falls back to rewriting the other's file in place while
        // tests copy it).
        const QString building = path + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
        // A file left under this name by an earlier process with the same ID is removed first.
        QFile::remove(building);
        db::ConnectionSettings settings = m_settings;
        settings.sqliteFile = building;
        install(settings);
        if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0) {
            // The built copy is removed before failing, so no stray file stays in the template
            // folder.
            QFile::remove(building);
            fail(QStringLiteral("cannot store the template ") + path);
        }
    }
    m_template = path;
    return m_template;
}

QString TestDatabase::postgresTemplate()
{
    if (!m_template.isEmpty())
        return m_template;
    const QString name = QStringLiteral("tpl_") + templateKey(db::Backend::Postgres);
    // The select opens the server connection, which the version query below needs.
    runOnServer(QStringLiteral("select 1"));
    QSqlQuery version(m_server->handle());
    // server_version_num 150000 or higher is PostgreSQL 15 or later, the first with the file_copy
    // strategy: 160002 chooses it, and 140011 does not.
    m_fileCopyStrategy = version.exec(QStringLiteral("show server_version_num")) && version.next()
                         && version.value(0).toInt() >= 150000;
    QSqlQuery q(m_server->handle());
    q.prepare(QStringLiteral("select 1 from pg_database where datname = ?"));
    q.addBindValue(name);
    if (!q.exec())
        fail(q.lastError().text());
    // No row means that no template of this key exists on the server yet.
    if (!q.next()) {
        // Built under a name of this process's own and renamed when complete;
        // when another test process was quicker, its template is used.
        const QString building = name + QStringLiteral("_%1").arg(QCoreApplication::applicationPid());
        runOnServer(QStringLiteral("drop database if exists %1 with (force)").arg(building));
        runOnServer(QStringLiteral("create database %1").arg(building));
        db::ConnectionSettings settings = m_settings;
        settings.database = building;
        install(settings);
        try {
            runOnServer(QStringLiteral("alter database %1 rename to %2").arg(building, name));
        } catch (const std::exception &) {
            runOnServer(QStringLiteral("drop database if exists %1 with (force)").arg(building));
            QSqlQuery again(m_server->handle());
            again.prepare(QStringLiteral("select 1 from pg_database where datname = ?"));
            again.addBindValue(name);
            if (!again.exec() || !again.next())
                throw;
        }
    }
    m_template = name;
    return m_template;
}

void TestDatabase::wipe(db::Database &database)
{
    // On PostgreSQL, dropping and recreating the public schema removes everything in it at once;
    // SQLite uses the schema installer's dropAllTables.
    if (database.backend() == db::Backend::Postgres) {
        db::Query q(database);
        q.setSql(QStringLiteral("drop schema public cascade"));
        q.exec();
        q.setSql(QStringLiteral("create schema public"));
        q.exec();
    } else {
        db::SchemaInstaller(database).dropAllTables();
    }
}

void TestDatabase::reset(db::Database &database)
{
    // The connection is closed before its database is replaced, and it is reopened on the fresh
    // copy at the end.
    database.close();
    if (m_settings.backend == db::Backend::Sqlite) {
        const QString source = sqliteTemplate();
        const QString file = m_settings.sqliteFile;
        // A journal left beside the file would be replayed into the copy.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(file + QLatin1String(suffix));
        if (!QFile::copy(source, file))
            fail(QStringLiteral("cannot copy the template ") + source);
        // The copy gets read and write permission for its owner, whatever the template's
        // permissions were.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        const QString source = postgresTemplate();
        // "with (force)" ends any session still open on the old database, so the drop is not
        // refused because of it.
        runOnServer(QStringLiteral("drop database if exists %1 with (force)").arg(m_settings.database));
        // A file copy is quicker than the default strategy of PostgreSQL 15 (logging every page)
        // for a database this small.
        runOnServer(QStringLiteral("create database %1 template %2%3")
                        .arg(m_settings.database, source,
                             m_fileCopyStrategy ? QStringLiteral(" strategy file_copy") : QString()));
        // Marks a database that this object must drop when it is done with it.
        m_created = true;
    }
    openOrFail(database, m_settings);
}

TestDatabase &testDatabase()
{
    static TestDatabase instance;
    // The comma expression calls useSchemaTextWidths once, through a static initialiser, on the
    // first call of testDatabase.
    static const bool widthsUsed = (schema::useSchemaTextWidths(), true);
    Q_UNUSED(widthsUsed);
    // The connections must go while the application and its SQL drivers
    // still exist, before the static objects are destroyed.
    static const bool cleanupRegistered = [] {
        // The post routine is registered only when an application object exists; without one, only
        // the destructor drops the database.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { testDatabase().dropOwnDatabase(); });
        return true;
    }();
    Q_UNUSED(cleanupRegistered);
    return instance;
}

void lookUpFindsTheServerGone()
{
    // Installs a hook that throws a connection-lost DbError at each look-up try.
    db::atEachLookupTry([] {
        throw db::DbError(db::DbError::Kind::ConnectionLost, db::Database::connectionLostMessage(), QStringLiteral("select"),
                          QStringLiteral("server closed the connection unexpectedly (test)"));
    });
}

} // namespace testsupport
