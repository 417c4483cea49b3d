/*
 * Opens the database and, for SQLite only, installs the server schema when it is missing,
 * reporting any failure through error and returning false.
 */
#include "connect.h"
#include "schemainstaller.h"

namespace db {

bool connectAndPrepare(Database &database, const ConnectionSettings &settings, QString *error)
{
    if (!database.open(settings, error))
        return false;
    if (settings.backend != Backend::Sqlite)
        return true;
    try {
        SchemaInstaller installer(database);
        if (!installer.isInstalled())
            installer.installServerSchema(InitialAdminPassword);
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        // A failed install closes the connection again, so a false return never leaves the
        // database open.
        database.close();
        return false;
    }
}

} // namespace db
