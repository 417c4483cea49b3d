#include "testdatabase.h"
#include "query.h"
#include "dbsetup.h"
#include "schemainstaller.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace testsupport {

namespace {
db::ConnectionSettings maintenanceSettings()
{
    db::ConnectionSettings s;
    s.backend = db::Backend::Postgres;
    s.host = qEnvironmentVariable("RESTAURANT_TEST_PGHOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariable("RESTAURANT_TEST_PGPORT", QStringLiteral("5432")).toInt();
    s.user = qEnvironmentVariable("RESTAURANT_TEST_PGUSER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("RESTAURANT_TEST_PGPASSWORD");
    s.database = QStringLiteral("postgres");
    return s;
}

void runOnServer(const QString &statement)
{
    db::Database admin(maintenanceSettings());
    QString error;
    if (!admin.open(&error))
        throw std::runtime_error(("cannot reach the test PostgreSQL server: " + error).toStdString());
    QSqlQuery q(admin.handle());
    if (!q.exec(statement))
        throw std::runtime_error((statement + ": " + q.lastError().text()).toStdString());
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

TestDatabase::TestDatabase()
{
    m_settings.backend = backendFromEnvironment();
    if (m_settings.backend == db::Backend::Sqlite) {
        m_settings.sqliteFile = m_dir.filePath(QStringLiteral("test.db"));
        return;
    }
    m_settings = maintenanceSettings();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower();
    m_settings.database = QStringLiteral("t_%1_%2").arg(program).arg(QCoreApplication::applicationPid());
    runOnServer(QStringLiteral("drop database if exists %1").arg(m_settings.database));
    runOnServer(QStringLiteral("create database %1").arg(m_settings.database));
    m_created = true;
}

TestDatabase::~TestDatabase()
{
    if (!m_created)
        return;
    try {
        runOnServer(QStringLiteral("drop database if exists %1 with (force)").arg(m_settings.database));
    } catch (...) {
    }
}

void TestDatabase::wipe(db::Database &database)
{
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
    wipe(database);
    core::installServerSchema(database);
}

TestDatabase &testDatabase()
{
    static TestDatabase instance;
    return instance;
}

} // namespace testsupport
