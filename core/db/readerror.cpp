/*
 * Asks the database for a read's error and, when a lost connection happened outside a transaction,
 * replaces its message with readConnectionLostMessage().
 */
#include "core/db/readerror.h"

namespace db {

QString readConnectionLostMessage()
{
    return QStringLiteral("与数据库服务器的连接已断开，没有读到数据，请重试！");
}

DbError readErrorFor(const Database &database, const QSqlError &error, const QString &statement)
{
    const DbError result = database.errorFor(error, statement);
    if (!result.isConnectionLost() || database.inTransaction())
        return result;
    return DbError(DbError::Kind::ConnectionLost, readConnectionLostMessage(), statement, result.databaseText());
}

} // namespace db
