#pragma once
// The master data download: copies the menu (items and their pictures), the
// dining tables, the waiters, the table types and the sub-categories from the
// shared database into the tablet's local file.
//
// The whole copy is one transaction on the local file: a failure anywhere
// (a lost connection, a statement refused) leaves the old menu in place, not
// an empty or half-filled one. The server is only read. Each table is copied
// by one RowCopier from its list of columns (the insert prepared once and run
// per row); each picture is decoded once and stored re-encoded as JPEG at its
// own size. The tablet's order lines and identity are not touched.

#include "tablet/rowcopier.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace db {
class Database;
}

namespace tablet {

class MasterDownload
{
public:
    MasterDownload(db::Database &server, db::Database &local);

    // Runs the copy; progress receives 20 after the items, 60 after the
    // pictures, 80 after the tables and 100 at the end. Throws db::DbError
    // when it fails (the local file is then as it was).
    void run(const std::function<void(int)> &progress = {});

    // A stored picture as the tablet keeps it: decoded, whatever its format,
    // and encoded as JPEG at the same size; a picture that cannot be decoded
    // becomes a blank one.
    static QByteArray toLocalPicture(const QByteArray &stored);

    static QString confirmQuestion();   // "您确定要更新数据吗"
    static QString successMessage();    // "数据更新成功！"
    static QString notConnectedMessage();  // "后台数据库连接不成功！"

private:
    // One local table of the download: its columns and the server's order.
    struct Copy {
        QString table;
        QString orderBy;
        QList<CopiedColumn> columns;
    };
    static Copy items();
    static Copy pictures();
    static Copy diningTables();
    static Copy waiters();
    static Copy list(const QString &table, const QString &column);
    void copy(const Copy &c);

    db::Database &m_server;
    db::Database &m_local;
};

} // namespace tablet
