#pragma once
// Gives an empty database the tables, the version row and the starting rows.

#include "database.h"
#include "schema.h"

namespace db {

class SchemaInstaller
{
public:
    explicit SchemaInstaller(Database &database) : m_db(database) {}

    // Whether the database already holds the version table.
    bool isInstalled();
    int installedVersion();
    // Creates every table of the list and the version row, in one transaction
    // where the back end allows it.
    void createTables(const QList<Table> &tables);
    // Inserts the starting rows; the built-in operator gets the hash of its
    // initial password.
    void insertStartingRows(const QList<SeedRow> &rows, const QList<Table> &tables,
                            const QString &initialAdminPassword);
    // Both, for a new shared database.
    void installServerSchema(const QString &initialAdminPassword);
    // Drops every table (tests and the setup command's --recreate only).
    void dropAllTables();

private:
    Database &m_db;
};

// The initial password of the built-in operator "admin"; the README tells it
// and asks for it to be changed at once.
inline const QString InitialAdminPassword = QStringLiteral("1");

} // namespace db
