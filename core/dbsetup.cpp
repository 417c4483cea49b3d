/*
 * Prepares the shared database through the schema installer. The starting rows get the admin
 * password's hash, and install and upgrade pass the program's table list and schema version.
 * connectAndPrepare opens the connection, then installs, upgrades or closes it depending on what
 * it finds.
 */
#include "core/dbsetup.h"
#include "core/log.h"
#include "core/passwordhash.h"
#include "core/schema/schema.h"
#include "core/db/schemainstaller.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {
const QString OperatorTable = QStringLiteral("userk");
const QString PasswordColumn = QStringLiteral("pd");
} // namespace

QList<db::SeedRow> startingRowsWithAdmin(const QString &adminPassword)
{
    QList<db::SeedRow> rows = schema::startingRows();
    // Every seed row of the operator table gets the hashed password appended, not just the first
    // such row.
    for (db::SeedRow &row : rows) {
        if (row.table == OperatorTable)
            row.values.append({PasswordColumn, hashPassword(adminPassword)});
    }
    return rows;
}

bool installServerSchema(db::Database &database, const QString &adminPassword)
{
    return db::SchemaInstaller(database).install(schema::serverTables(), startingRowsWithAdmin(adminPassword),
                                                 schema::SchemaVersion);
}

int upgradeServerSchema(db::Database &database)
{
    // The callback gives the installer a version's upgrade statements in the open connection's own
    // dialect.
    return db::SchemaInstaller(database).upgrade(schema::serverTables(), schema::SchemaVersion, [&database](int version) {
        return schema::upgradeStatements(version, database.dialect());
    });
}

bool connectAndPrepare(db::Database &database, const db::ConnectionSettings &settings, QString *error,
                       bool *schemaRefused)
{
    if (schemaRefused)
        *schemaRefused = false;
    if (!database.open(settings, error))
        return false;
    try {
        if (!db::SchemaInstaller(database).isInstalled()) {
            // Only an SQLite file is given the schema here; a PostgreSQL database without it is
            // left as it is, and true is still returned.
            if (settings.backend == db::Backend::Sqlite)
                installServerSchema(database);
            return true;
        }
        upgradeServerSchema(database);
        return true;
    } catch (const db::SchemaError &e) {
        // A schema refusal is not logged, unlike the database errors below, and it sets
        // *schemaRefused so the caller shows this message.
        if (error)
            *error = e.message();
        if (schemaRefused)
            *schemaRefused = true;
        database.close();
        return false;
    } catch (const db::DbError &e) {
        db::logCaught(lcAdmin, u"preparing the database"_s, e);
        if (error)
            *error = e.message();
        database.close();
        return false;
    }
}

} // namespace core
