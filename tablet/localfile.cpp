#include "tablet/localfile.h"
#include "core/db/transactionorder.h"
#include "core/db/database.h"
#include "core/log.h"
#include "core/schema/schema.h"
#include "core/db/query.h"
#include "core/db/schemainstaller.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUuid>

namespace tablet {

QString localFilePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("dat/tesvo.db"));
}

db::ConnectionSettings localFileSettings(const QString &path)
{
    db::ConnectionSettings s;
    s.backend = db::Backend::Sqlite;
    s.sqliteFile = path;
    return s;
}

bool openLocalFile(db::Database &local, const QString &path)
{
    // SQLite would make an empty file where none is: look first.
    if (!QFileInfo(path).isFile())
        return false;
    if (!local.open(localFileSettings(path))) {
        local.close();
        return false;
    }
    // Only this program writes the file: no other connection waits for its rows.
    db::leaveOutOfOrderCheck(path);
    // Only a file that carries its layout version is upgraded: any other is
    // not one of ours and is refused below as it is.
    try {
        db::SchemaInstaller installer(local);
        if (installer.isInstalled())
            installer.upgrade(schema::tabletTables(), schema::SchemaVersion);
    } catch (const db::DbError &e) {
        // The tablet says only that its file is unusable: the reason goes to the log.
        db::logCaught(lcTablet, QStringLiteral("upgrading the tablet's local file %1").arg(path), e);
        local.close();
        return false;
    }
    const QStringList present = local.handle().tables();
    for (const db::Table &t : schema::tabletTables()) {
        if (!present.contains(t.name, Qt::CaseInsensitive)) {
            local.close();
            return false;
        }
    }
    return true;
}

QString tabletIdentity(db::Database &local)
{
    db::Query q(local);
    q.setSql(QStringLiteral("select pbbs from pbbsb"));
    q.open();
    if (!q.isEmpty() && !q.text(QStringLiteral("pbbs")).isEmpty())
        return q.text(QStringLiteral("pbbs"));
    const QString identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
    db::TransactionGuard guard(local);
    q.setSql(QStringLiteral("delete from pbbsb"));
    q.exec();
    q.setSql(QStringLiteral("insert into pbbsb(pbbs) values(:pbbs)"));
    q.setParam(QStringLiteral("pbbs"), identity);
    q.exec();
    guard.commit();
    return identity;
}

bool createLocalFile(const QString &path)
{
    if (QFileInfo::exists(path))
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw db::DbError(QStringLiteral("cannot create the folder of %1").arg(path));
    db::Database local(localFileSettings(path));
    QString error;
    if (!local.open(&error))
        throw db::DbError(error);
    db::SchemaInstaller(local).createTables(schema::tabletTables(), schema::SchemaVersion);
    return true;
}

} // namespace tablet
