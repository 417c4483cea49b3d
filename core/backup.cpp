/*
 * Backs up and restores the database through db::BackupEngine. After either run, the connection is
 * closed and reopened with the settings it had. Each run returns an Outcome holding a status, the
 * text to show and whether the reconnection worked. Checks that refuse a run return before onStart
 * is called and before any engine work. Restore also requires the operator code to be admin and
 * the Confirm callback to answer yes.
 */
#include "core/backup.h"
#include "core/log.h"
#include "core/db/backupengine.h"
#include "core/dbsetup.h"
#include "core/context.h"
#include "core/globalsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

using namespace Qt::StringLiterals;

namespace core {

namespace {
// Compared for exact equality with the operator code; nothing else may restore.
const QString SuperUserCode = QStringLiteral("admin");
const QString MissingPath = QStringLiteral("文件路径不存在！");

QString withDetail(const QString &message, const QString &detail)
{
    // The detail goes on its own line, for example "备份失败！" followed by a newline and the engine's
    // message.
    return detail.isEmpty() ? message : message + u'\n' + detail;
}

// A relative folder lies in the program's folder.
QString absoluteFolder(const QString &folder)
{
    const QString dir = folder.trimmed();
    // The folder is trimmed first, then a relative one is resolved against the program's folder:
    // "bak" becomes the application directory plus /bak. An absolute folder is returned unchanged.
    return QDir::isRelativePath(dir) ? QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(dir) : dir;
}
} // namespace

BackupRestore::BackupRestore(db::Database &database, const QString &operatorCode, Confirm confirm)
    : m_db(database), m_operatorCode(operatorCode), m_confirm(std::move(confirm))
{
}

QString BackupRestore::backupFileName(const QString &folder, const QString &databaseName)
{
    // The backup file is named after the trimmed database name, with no extension added.
    return QDir(absoluteFolder(folder)).filePath(databaseName.trimmed());
}

bool BackupRestore::mayRestore(const QString &operatorCode)
{
    return operatorCode == SuperUserCode;
}

BackupRestore::Outcome BackupRestore::backup(const QString &folder, const QString &databaseName)
{
    if (folder.trimmed().isEmpty())
        return {Status::Refused, QStringLiteral("请先选择好备份路径！")};
    if (!QFileInfo(absoluteFolder(folder)).isDir())
        return {Status::Refused, QStringLiteral("你选择的目录不在存，请先创建它！")};
    if (databaseName.trimmed().isEmpty())
        return {Status::Refused, MissingPath};
    const QString target = backupFileName(folder, databaseName);

    // The backup is written beside the old one and takes its name only when
    // complete, so a failed backup never costs the previous one.
    const QString partial = target + QStringLiteral(".part");
    // Removes any partial file left by an earlier failed run before writing a new one.
    QFile::remove(partial);
    if (onStart)
        onStart();
    Outcome outcome{Status::Done, QStringLiteral("备份成功！")};
    try {
        db::BackupEngine(m_db).backup(partial);
        std::error_code ec;
        // std::filesystem::rename replaces an existing target, so the old backup is swapped out
        // only at this step.
        std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(target).toStdString(), ec);
        if (ec)
            throw db::DbError(QString::fromLocal8Bit(ec.message().c_str()));
    } catch (const db::DbError &e) {
        db::logCaught(lcAdmin, u"the backup"_s, e);
        QFile::remove(partial);
        outcome = {Status::Failed, withDetail(QStringLiteral("备份失败！"), e.message())};
    }
    // The reconnection runs on both the success and the failure path, and its result is reported
    // separately from the status.
    outcome.reconnected = reconnect();
    return outcome;
}

BackupRestore::Outcome BackupRestore::restore(const QString &fileName)
{
    if (!mayRestore(m_operatorCode))
        return {Status::Refused, QStringLiteral("您没有此操作权限")};
    const QString file = fileName.trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return {Status::Refused, MissingPath};
    if (!m_confirm(QStringLiteral("数据恢复时将覆盖现有数据，您确定要恢复吗？")))
        return {Status::Refused, QString()};

    if (onStart)
        onStart();
    Outcome outcome{Status::Done, QStringLiteral("还原数据库成功！")};
    try {
        // A restore reads the chosen file directly, with no staging copy.
        db::BackupEngine(m_db).restore(file);
    } catch (const db::DbError &e) {
        db::logCaught(lcAdmin, u"the restore"_s, e);
        outcome = {Status::Failed, withDetail(QStringLiteral("还原数据库失败！"), e.message())};
    }
    outcome.reconnected = reconnect();
    return outcome;
}

bool BackupRestore::reconnect(QString *error)
{
    // The settings are copied before the connection is closed, so the same connection can be
    // opened again.
    const db::ConnectionSettings settings = m_db.settings();
    m_db.close();
    QString message;
    const bool ok = core::connectAndPrepare(m_db, settings, &message);
    if (error)
        *error = message;
    return ok;
}

} // namespace core
