#pragma once
// Copies the whole database into a file and back, the one place that knows
// how each back end does it:
// - SQLite: SQLite's online backup, page by page, through the connection's
//   own handle; a restore first checks the whole backup file and then
//   replaces the live database in one step, so readers see the old data or
//   the new, never a mixture.
// - PostgreSQL: the distribution's pg_dump and pg_restore, run with an
//   argument list (no shell) and the connection's settings in the child's
//   environment; the password never appears on a command line. A restore runs
//   as one transaction: a failure leaves the database as it was.
// Backup files are readable by their owner only; a child program ends with
// this program. Failures throw DbError with the back end's own text.

#include "core/db/database.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace db {

class BackupEngine
{
public:
    explicit BackupEngine(Database &database) : m_db(database) {}

    // Writes a copy of the open database into fileName. The file must not exist.
    void backup(const QString &fileName);
    // Replaces the contents of the database with the backup in fileName.
    // SQLite restores through the open connection. For PostgreSQL the
    // connection is closed first, so that no session of ours holds the
    // tables; the caller opens it again either way.
    void restore(const QString &fileName);

    // Full path of a PostgreSQL client program: the newest version under
    // /usr/lib/postgresql, else the one on PATH; empty when there is none.
    static QString postgresTool(const QString &program);
    // Makes the process's child end when this program ends, also when it is killed.
    static void endWithThisProgram(QProcess &process);
    // The environment that gives the client programs these settings.
    static QProcessEnvironment postgresEnvironment(const ConnectionSettings &settings);

private:
    void sqliteBackup(const QString &fileName);
    void sqliteRestore(const QString &fileName);
    void runPostgresTool(const QString &program, const QStringList &arguments);
    // What the user is shown when the tool fails (its own text goes to the log).
    static QString toolFailureMessage(const QString &program);

    Database &m_db;
};

} // namespace db
