#include "core/db/backupengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QVersionNumber>

#include <sqlite3.h>
#include <csignal>
#include <functional>
#include <sys/prctl.h>
#include <unistd.h>

namespace db {

namespace {

// How often a step that finds the database locked by another connection is
// tried again, a tenth of a second apart.
constexpr int BusyRetries = 50;
// Pages a backup copies per step.
constexpr int BackupPagesPerStep = 64;

// Set by the schema installer in every database this system creates.
const char *const VersionTableCheck =
    "select count(*) from sqlite_master where type = 'table' and name = 'schema_version'";

QString sqliteMessage(sqlite3 *handle)
{
    return handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
}

// Copies every page of source's main database over destination's. Returns
// SQLITE_DONE on success. A backup goes in steps, so that a test can make one
// fail half-way (stepFails); a restore copies all pages in one step, so that
// readers see the old data or the new.
int copyDatabase(sqlite3 *destination, sqlite3 *source, int pagesPerStep = -1,
                 const std::function<bool()> &stepFails = {})
{
    sqlite3_backup *backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup)
        return sqlite3_errcode(destination);
    int rc = SQLITE_OK;
    int retries = 0;
    do {
        if (stepFails && stepFails()) {
            rc = SQLITE_IOERR;
            break;
        }
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++retries > BusyRetries)
                break;
            sqlite3_sleep(100);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    const int finish = sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? (finish == SQLITE_OK ? SQLITE_DONE : finish) : rc;
}

// Whether the file holds a database of this system.
bool holdsOurSchema(sqlite3 *handle, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, VersionTableCheck, -1, &statement, nullptr) != SQLITE_OK) {
        *error = sqliteMessage(handle);  // "file is not a database" and the like
        return false;
    }
    const int rc = sqlite3_step(statement);
    const bool found = rc == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        *error = sqliteMessage(handle);
    else if (!found)
        *error = QStringLiteral("所选文件不是本系统的数据备份");
    sqlite3_finalize(statement);
    return found;
}

// Whether every page of the file reads as sound; a damaged backup must not
// replace the live data.
bool passesIntegrityCheck(sqlite3 *handle, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, "pragma integrity_check", -1, &statement, nullptr) != SQLITE_OK) {
        *error = sqliteMessage(handle);
        return false;
    }
    QStringList problems;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        const QString line = QString::fromUtf8(text ? text : "");
        if (line != u"ok")
            problems << line;
    }
    if (rc != SQLITE_DONE)
        problems << sqliteMessage(handle);
    sqlite3_finalize(statement);
    if (problems.isEmpty())
        return true;
    *error = QStringLiteral("备份文件已损坏，不能用来还原：") + problems.mid(0, 3).join(QStringLiteral("; "));
    return false;
}

// Removes a database file that was not completed, with SQLite's files beside it.
void removeSqliteFiles(const QString &fileName)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(fileName + QLatin1String(suffix));
}

// Creates an empty file that only its owner may read and write, so that a
// backup is never readable by others, not even while it is being written.
void createPrivateFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw DbError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), f.errorString()), QStringLiteral("backup"));
}

} // namespace

void BackupEngine::endWithThisProgram(QProcess &process)
{
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        // The child gets SIGKILL when the program ends, however it ends; if the
        // program is gone already, the child ends at once.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
    });
}

static sqlite3 *liveHandle(const Database &database)
{
    const QSqlDatabase sql = database.handle();
    if (!sql.isValid() || !sql.isOpen())
        throw DbError(QStringLiteral("the database connection is not open"));
    const QVariant v = sql.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("the connection has no SQLite handle"));
    sqlite3 *handle = *static_cast<sqlite3 *const *>(v.constData());
    if (!handle)
        throw DbError(QStringLiteral("the connection has no SQLite handle"));
    return handle;
}

void BackupEngine::backup(const QString &fileName)
{
    if (QFileInfo::exists(fileName))
        throw DbError(QStringLiteral("%1 exists already").arg(QDir::toNativeSeparators(fileName)));
    createPrivateFile(fileName);
    if (m_db.backend() == Backend::Postgres) {
        // pg_dump writes into the file created above and keeps its rights.
        try {
            runPostgresTool(QStringLiteral("pg_dump"),
                            {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                             QStringLiteral("--file=") + QFileInfo(fileName).absoluteFilePath()});
        } catch (const DbError &) {
            QFile::remove(fileName);
            throw;
        }
        return;
    }
    sqliteBackup(fileName);
}

void BackupEngine::restore(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        throw DbError(QStringLiteral("%1 does not exist").arg(QDir::toNativeSeparators(fileName)));
    if (m_db.backend() == Backend::Postgres) {
        // The database name as a connection string, quoted, so that no text in
        // it is read as another setting.
        m_db.close();
        QString name = m_db.settings().database;
        name.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        runPostgresTool(QStringLiteral("pg_restore"),
                        {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                         QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--no-password"),
                         QStringLiteral("--dbname=dbname='%1'").arg(name), QFileInfo(fileName).absoluteFilePath()});
        return;
    }
    sqliteRestore(fileName);
}

void BackupEngine::sqliteBackup(const QString &fileName)
{
    sqlite3 *source = liveHandle(m_db);
    sqlite3 *target = nullptr;
    QString error;
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        error = sqliteMessage(target);
    } else if (copyDatabase(target, source, BackupPagesPerStep,
                            [this, steps = 0]() mutable {
                                // Tests make the second step fail, with pages written already.
                                return ++steps > 1 && m_db.isInjectedFailure(QStringLiteral("sqlite backup step"));
                            })
               != SQLITE_DONE) {
        error = sqliteMessage(target);
        if (error.isEmpty() || error == u"not an error")
            error = sqliteMessage(source);
    } else {
        // A rollback journal, so that the copy is one self-contained file.
        sqlite3_exec(target, "pragma journal_mode = delete", nullptr, nullptr, nullptr);
    }
    sqlite3_close(target);
    if (!error.isEmpty()) {
        removeSqliteFiles(fileName);
        throw DbError(error, QStringLiteral("backup"));
    }
}

void BackupEngine::sqliteRestore(const QString &fileName)
{
    sqlite3 *live = liveHandle(m_db);
    if (m_db.inTransaction())
        throw DbError(QStringLiteral("a transaction is open"), QStringLiteral("restore"));
    sqlite3 *source = nullptr;
    QString error;
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = sqliteMessage(source);
    } else if (holdsOurSchema(source, &error) && passesIntegrityCheck(source, &error)) {
        if (copyDatabase(live, source) != SQLITE_DONE)
            error = sqliteMessage(live);
    }
    sqlite3_close(source);
    if (!error.isEmpty())
        throw DbError(error, QStringLiteral("restore"));
}

QString BackupEngine::postgresTool(const QString &program)
{
    // Debian keeps each major version's programs in its own folder; the newest
    // one reads the dumps of every older server.
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    for (const QString &version : std::as_const(names)) {
        const QString path = versions.filePath(version + QStringLiteral("/bin/") + program);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QStandardPaths::findExecutable(program);
}

QProcessEnvironment BackupEngine::postgresEnvironment(const ConnectionSettings &s)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), s.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(s.port));
    env.insert(QStringLiteral("PGUSER"), s.user);
    env.insert(QStringLiteral("PGDATABASE"), s.database);
    env.remove(QStringLiteral("PGPASSWORD"));
    if (!s.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    // A workstation in the middle of a transaction must not make a restore
    // wait for ever: it gives up and rolls back instead.
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=30000"));
    return env;
}

QString BackupEngine::toolFailureMessage(const QString &program)
{
    if (program == u"pg_restore")
        return QStringLiteral("备份文件不能还原：文件已损坏、不是本系统的备份，或数据库服务器拒绝了还原；现有数据没有改变。");
    return QStringLiteral("备份没有完成：数据库服务器拒绝了备份或不能连接，请检查服务器后重试。");
}

void BackupEngine::runPostgresTool(const QString &program, const QStringList &arguments)
{
    const QString path = postgresTool(program);
    if (path.isEmpty())
        throw DbError(QStringLiteral("找不到程序 %1，请安装 PostgreSQL 客户端程序").arg(program), program);
    QProcess process;
    endWithThisProgram(process);
    process.setProgram(path);
    process.setArguments(arguments);
    process.setProcessEnvironment(postgresEnvironment(m_db.settings()));
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        throw DbError(QStringLiteral("%1: %2").arg(program, process.errorString()), program);
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QString output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (output.isEmpty())
            output = process.exitStatus() == QProcess::NormalExit
                         ? QStringLiteral("exit code %1").arg(process.exitCode())
                         : process.errorString();
        // The user is told what failed in the program's words; the tool's
        // own text goes to the log with the error.
        // The tools start their own lines with their name already.
        if (!output.startsWith(program + QLatin1Char(':')))
            output = QStringLiteral("%1: %2").arg(program, output);
        throw DbError(DbError::Kind::Failure, toolFailureMessage(program), program, output);
    }
}

} // namespace db
