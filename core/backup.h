#pragma once
// Backup of the shared database into a file and its restore, for the backup
// window. Only the super user may restore, and is asked first. After either
// the program's connection is opened again with the settings it had, so
// that a failure leaves the program working on the data it had.

#include "core/context.h"
#include "core/db/database.h"

#include <QString>
#include <functional>

namespace core {

class BackupRestore
{
public:
    enum class Status {
        Done,     // the file was written, or the data replaced
        Refused,  // nothing was tried (input, right or the question said no)
        Failed,   // tried and failed; the data and an earlier backup are as they were
    };

    struct Outcome {
        Status status = Status::Refused;
        QString message;          // for the user; empty when there is nothing to say
        bool reconnected = true;  // false: the connection could not be opened again
    };

    // operatorCode: the logged-in operator's; confirm puts the restore's
    // question to him.
    BackupRestore(db::Database &database, const QString &operatorCode, Confirm confirm);

    // Called once the input is accepted, right before the work starts (the
    // window shows its wait box).
    std::function<void()> onStart;

    // The backup file of a database in a folder.
    static QString backupFileName(const QString &folder, const QString &databaseName);
    // Whether the operator with this code may restore: the super user only.
    static bool mayRestore(const QString &operatorCode);

    // Writes the backup into folder/databaseName. A relative folder is taken
    // from the program's folder. An earlier file of that name is replaced only
    // once the new backup is complete.
    Outcome backup(const QString &folder, const QString &databaseName);
    // Replaces the data with the backup in fileName, after asking.
    Outcome restore(const QString &fileName);

    // Opens the connection again with the settings it had.
    bool reconnect(QString *error = nullptr);

private:
    db::Database &m_db;
    QString m_operatorCode;
    Confirm m_confirm;
};

} // namespace core
