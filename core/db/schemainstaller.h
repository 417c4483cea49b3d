#pragma once
// Gives an empty database its tables, its version row and its starting rows,
// and brings a database of an older schema version up to the program's.
// What the tables and rows are is the caller's business.

#include "core/db/database.h"
#include "core/db/tabledef.h"

#include <functional>

namespace db {

// The database's schema cannot be used by this program: it is newer, or an
// upgrade step was refused. The message is meant for the person at the
// screen, in Chinese.
class SchemaError : public DbError
{
public:
    using DbError::DbError;
};

class SchemaInstaller
{
public:
    explicit SchemaInstaller(Database &database) : m_db(database) {}

    // Whether the database already holds the version table.
    bool isInstalled();
    // The highest version row; 0 when nothing is installed.
    int installedVersion();
    // Creates every table of the list as it stood at the version (its
    // columns and indexes of that version) and the version row, in one
    // transaction.
    void createTables(const QList<Table> &tables, int version);
    // Inserts rows; each value is converted as its column's type expects.
    void insertRows(const QList<SeedRow> &rows, const QList<Table> &tables);
    // Both, in one transaction: a failure leaves no table behind. Two
    // programs installing at once take turns; the second finds the work done,
    // does nothing and answers false.
    bool install(const QList<Table> &tables, const QList<SeedRow> &rows, int version);

    // Statements an upgrade to a version runs after that version's tables,
    // columns and indexes are added (data moved or filled in).
    using UpgradeStatements = std::function<QStringList(int version)>;
    // Brings an installed database to the target version, one version per
    // transaction with its version row: the tables, columns and indexes of
    // that version are added, the indexes it dropped are dropped, then its
    // statements run. A unique index that stored rows would break stops the
    // step with a SchemaError naming them, as does a database newer than the
    // target; the database stays at the last version reached. Two programs
    // upgrading at once take turns. Answers the number of steps this call ran.
    int upgrade(const QList<Table> &tables, int targetVersion, const UpgradeStatements &statements = {});

    // Drops every table (tests and the setup command's --recreate only).
    void dropAllTables();

    static QString tooNewMessage(int storedVersion, int programVersion);

private:
    void lockSchema();
    void writeVersionRow(int version);
    bool upgradeStep(const QList<Table> &tables, int version, const UpgradeStatements &statements);
    void refuseDuplicates(const Table &table, const Index &index, int version);

    Database &m_db;
};

} // namespace db
