#include "dbsetup.h"
#include "passwordhash.h"
#include "schema.h"
#include "schemainstaller.h"

namespace core {

namespace {
const QString OperatorTable = QStringLiteral("userk");
const QString PasswordColumn = QStringLiteral("pd");
} // namespace

QList<db::SeedRow> startingRowsWithAdmin(const QString &adminPassword)
{
    QList<db::SeedRow> rows = db::startingRows();
    for (db::SeedRow &row : rows) {
        if (row.table == OperatorTable)
            row.values.append({PasswordColumn, hashPassword(adminPassword)});
    }
    return rows;
}

void installServerSchema(db::Database &database, const QString &adminPassword)
{
    db::SchemaInstaller(database).install(db::serverTables(), startingRowsWithAdmin(adminPassword), db::SchemaVersion);
}

bool connectAndPrepare(db::Database &database, const db::ConnectionSettings &settings, QString *error)
{
    if (!database.open(settings, error))
        return false;
    if (settings.backend != db::Backend::Sqlite)
        return true;
    try {
        if (!db::SchemaInstaller(database).isInstalled())
            installServerSchema(database);
        return true;
    } catch (const db::DbError &e) {
        if (error)
            *error = e.message();
        database.close();
        return false;
    }
}

} // namespace core
