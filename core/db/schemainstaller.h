#pragma once
// Gives an empty database its tables, its version row and its starting rows.
// What the tables and rows are is the caller's business.

#include "database.h"
#include "tabledef.h"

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
    void createTables(const QList<Table> &tables, int version);
    // Inserts rows; each value is converted as its column's type expects.
    void insertRows(const QList<SeedRow> &rows, const QList<Table> &tables);
    // Both, in one transaction: a failure leaves no table behind.
    void install(const QList<Table> &tables, const QList<SeedRow> &rows, int version);
    // Drops every table (tests and the setup command's --recreate only).
    void dropAllTables();

private:
    Database &m_db;
};

} // namespace db
