#include "core/db/database.h"
#include "core/db/transaction.h"
#include "core/db/transactionorder.h"
#include "core/db/dblog.h"
#include "core/db/waiting.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace db {

static QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("restaurant-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The database file is readable by its owner only, like the settings file:
// a new file is created so, an existing one is made so. SQLite gives its
// journal files the rights of the database file.
static void keepPrivate(const QString &fileName)
{
    if (fileName.isEmpty() || fileName.startsWith(u':') || fileName.startsWith(QLatin1String("file:")))
        return;
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(fileName);
    if (!file.exists()) {
        // The database lives in a folder of its own (data/ by default).
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly);
        return;
    }
    // Group and other lose their rights; the owner keeps his and gains none
    // (a file made read-only stays so).
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions now = file.permissions();
    if (now & others)
        file.setPermissions(now & owner);
}

// libpq's options: how long to try to reach the server, and the client's
// side of the keepalives (a server gone without a word is noticed).
static QString postgresConnectOptions(const ConnectionSettings &s)
{
    QStringList options{QStringLiteral("connect_timeout=%1").arg(connectTimeoutS())};
    if (s.keepaliveIdleSeconds > 0) {
        options << QStringLiteral("keepalives=1") << QStringLiteral("keepalives_idle=%1").arg(s.keepaliveIdleSeconds)
                << QStringLiteral("keepalives_interval=%1").arg(qMax(1, s.keepaliveIntervalSeconds))
                << QStringLiteral("keepalives_count=%1").arg(qMax(1, s.keepaliveCount));
    }
    // A name of letters, digits, blanks, '-' and '_' only: it is quoted into the options.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9 _-]+$"));
    if (plainName.match(s.applicationName).hasMatch())
        options << QStringLiteral("application_name='%1'").arg(s.applicationName);
    return options.join(u';');
}

Database::Database(const ConnectionSettings &settings)
    : m_settings(settings), m_dialect(settings.backend), m_connectionName(nextConnectionName())
{
}

Database::~Database()
{
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool Database::open(const ConnectionSettings &settings, QString *error)
{
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_settings = settings;
    m_dialect = Dialect(settings.backend);
    m_depth = 0;
    m_rollbackOnly = false;

    QSqlDatabase sql = QSqlDatabase::addDatabase(m_dialect.driverName(), m_connectionName);
    if (settings.backend == Backend::Postgres) {
        sql.setHostName(settings.host);
        sql.setPort(settings.port);
        sql.setDatabaseName(settings.database);
        sql.setUserName(settings.user);
        sql.setPassword(settings.password);
        sql.setConnectOptions(postgresConnectOptions(settings));
    } else {
        keepPrivate(settings.sqliteFile);
        sql.setDatabaseName(settings.sqliteFile);
        // Another program on the same file may hold the write lock for a moment.
        sql.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(settings.sqliteBusyTimeoutMs));
    }
    if (!sql.open()) {
        if (error)
            *error = sql.lastError().text();
        return false;
    }
    m_openedHere = true;
    ++m_opens;
    applySessionSettings();
    return true;
}

void Database::applySessionSettings()
{
    QSqlQuery q(handle());
    if (m_settings.backend == Backend::Postgres) {
        q.exec(QStringLiteral("set client_min_messages to warning"));
        // A session that waits for another's lock gives up as SQLite's busy
        // timeout does, instead of waiting as long as that session is stopped.
        q.exec(QStringLiteral("set lock_timeout = %1").arg(qMax(0, m_settings.lockTimeoutMs)));
        // A session stopped inside its transaction does not hold what it has
        // taken for longer: the server ends it, rolls back and frees its locks.
        q.exec(QStringLiteral("set idle_in_transaction_session_timeout = %1")
                   .arg(qMax(0, m_settings.idleInTransactionTimeoutMs)));
        // The server's side of the keepalives: a workstation gone without a
        // word (a dropped network) is noticed and its session ended.
        if (m_settings.keepaliveIdleSeconds > 0) {
            q.exec(QStringLiteral("set tcp_keepalives_idle = %1").arg(m_settings.keepaliveIdleSeconds));
            q.exec(QStringLiteral("set tcp_keepalives_interval = %1").arg(qMax(1, m_settings.keepaliveIntervalSeconds)));
            q.exec(QStringLiteral("set tcp_keepalives_count = %1").arg(qMax(1, m_settings.keepaliveCount)));
        }
    } else {
        q.exec(QStringLiteral("pragma journal_mode = wal"));
        q.exec(QStringLiteral("pragma synchronous = normal"));
    }
}

std::unique_ptr<Database> SpareConnection::take()
{
    return std::move(m_kept);
}

void SpareConnection::giveBack(std::unique_ptr<Database> connection)
{
    if (!m_closed && !m_kept && connection && connection->isOpen())
        m_kept = std::move(connection);
}

void SpareConnection::close()
{
    m_closed = true;
    m_kept.reset();
}

void Database::close()
{
    // A spare opened on these settings goes with them; a reader out with it
    // closes it when done.
    m_spare->close();
    m_spare = std::make_shared<SpareConnection>();
    QSqlDatabase sql = handle();
    if (sql.isValid() && sql.isOpen())
        sql.close();
    m_openedHere = false;
    m_depth = 0;
    m_rollbackOnly = false;
}

bool Database::isOpen() const
{
    const QSqlDatabase sql = handle();
    return sql.isValid() && sql.isOpen();
}

namespace {
// Begins the outermost transaction on the connection.
void sendBegin(const Database &database)
{
    QSqlDatabase sql = database.handle();
    if (database.backend() == Backend::Sqlite) {
        // Qt's own begin is a deferred one; commit and rollback are the same.
        QSqlQuery q(sql);
        if (!q.exec(QStringLiteral("begin immediate")))
            throw database.errorFor(q.lastError(), QStringLiteral("begin immediate"));
    } else if (!sql.transaction()) {
        throw database.errorFor(sql.lastError(), QStringLiteral("begin"));
    }
}
} // namespace

void Database::begin()
{
    if (m_depth == 0) {
        transactionBegins(*this);
        reconnectIfLost();
        try {
            sendBegin(*this);
        } catch (const DbError &e) {
            // The connection was found gone before anything of the transaction
            // reached the server (a restart while the program sat idle): it
            // is opened again and the transaction begins there.
            if (!e.isConnectionLost())
                throw;
            reconnectIfLost();
            sendBegin(*this);
        }
        m_rollbackOnly = false;
    }
    ++m_depth;
}

void Database::commit()
{
    if (m_depth == 0)
        throw DbError(QStringLiteral("commit without a transaction"));
    if (--m_depth > 0)
        return;
    if (m_rollbackOnly) {
        rollbackNow();
        m_rollbackOnly = false;
        throw DbError(QStringLiteral("the transaction was rolled back by an inner step"));
    }
    // For tests, the failure fragment "commit" makes the outermost commit fail
    // and the transaction roll back, as when the program stops before its
    // commit reaches the database (the numbered failure does not count commits).
    if (m_failFragments.contains(QStringLiteral("commit"), Qt::CaseInsensitive)) {
        rollbackNow();
        throw DbError(QStringLiteral("injected failure"), QStringLiteral("commit"));
    }
    if (m_failFragments.removeOne(QString::fromLatin1(detail::DeadlockAtCommit))) {
        rollbackNow();
        throw DbError(DbError::Kind::Deadlock, busyMessage(), QStringLiteral("commit"),
                      QStringLiteral("deadlock answered at the commit (test)"));
    }
    if (m_connectionLost) {
        // A statement of this transaction found the connection gone: the
        // server has rolled the transaction back, and there is nothing to send.
        const DbError lost(DbError::Kind::ConnectionLost, connectionLostMessage(), QStringLiteral("commit"),
                           QStringLiteral("the connection was lost during the transaction"));
        logFailedStatement(lost);
        throw lost;
    }
    QSqlDatabase sql = handle();
    if (m_loseAtCommit && !m_serverCommits) {
        rollbackNow();
    } else if (!sql.commit()) {
        const DbError error = errorFor(sql.lastError(), QStringLiteral("commit"), true);
        rollbackNow(false);
        throw error;
    }
    if (m_loseAtCommit) {
        m_loseAtCommit = false;
        close();
        markConnectionLost();
        const DbError lost(DbError::Kind::OutcomeUnknown, outcomeUnknownMessage(), QStringLiteral("commit"),
                           QStringLiteral("the connection was lost at the commit (test)"));
        logFailedStatement(lost);
        throw lost;
    }
}

void Database::rollback()
{
    if (m_depth == 0)
        return;
    if (--m_depth > 0) {
        m_rollbackOnly = true;
        return;
    }
    m_rollbackOnly = false;
    rollbackNow();
}

void Database::rollbackNow(bool logFailure)
{
    // A connection found gone has no transaction left on the server.
    if (m_connectionLost)
        return;
    QSqlDatabase sql = handle();
    if (!sql.rollback() && logFailure)
        logCaught(lcDatabase, QStringLiteral("rolling back a transaction"), errorFor(sql.lastError(), QStringLiteral("rollback")));
}

void Database::savepoint(const QString &name)
{
    if (m_depth == 0)
        throw DbError(QStringLiteral("savepoint outside a transaction"), name);
    const QString sql = QStringLiteral("savepoint ") + name;
    QSqlQuery q(handle());
    if (!q.exec(sql))
        throw errorFor(q.lastError(), sql);
}

void Database::rollbackToSavepoint(const QString &name)
{
    const QString sql = QStringLiteral("rollback to savepoint ") + name;
    QSqlQuery q(handle());
    if (!q.exec(sql))
        throw errorFor(q.lastError(), sql);
    releaseSavepoint(name);
}

void Database::releaseSavepoint(const QString &name)
{
    const QString sql = QStringLiteral("release savepoint ") + name;
    QSqlQuery q(handle());
    if (!q.exec(sql))
        throw errorFor(q.lastError(), sql);
}

void Database::takeTurns(int kind, int key)
{
    noteRowsTaken(*this, rankOfTurn(kind), QStringLiteral("turn %1").arg(kind, 0, 16));
    const QString sql = m_dialect.transactionLockSql();
    if (sql.isEmpty())
        return;
    if (m_depth == 0)
        throw DbError(QStringLiteral("takeTurns outside a transaction"), sql);
    QSqlQuery q(handle());
    q.prepare(sql);
    q.addBindValue(kind);
    q.addBindValue(key);
    if (!q.exec())
        throw errorFor(q.lastError(), sql);
}

int Database::turnKey(const QString &text)
{
    quint32 h = 2166136261u;  // FNV-1a
    for (const char c : text.toUtf8()) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return int(h);
}

bool Database::isLostConnection(const QSqlError &error) const
{
    return m_dialect.isConnectionLost(error) || (m_openedHere && !isOpen());
}

QString lostConnectionText(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("the database driver is no longer open") : text;
}

DbError Database::errorFor(const QSqlError &error, const QString &statement, bool mayHaveCommitted) const
{
    const auto classified = [&]() -> DbError {
        if (isLostConnection(error)) {
            markConnectionLost();
            // The server ended the session because its transaction stood
            // idle too long: it rolled the transaction back, a commit included.
            if (m_dialect.isIdleSessionEnded(error))
                return DbError(DbError::Kind::ConnectionLost, sessionEndedMessage(), statement, lostConnectionText(error));
            return mayHaveCommitted
                       ? DbError(DbError::Kind::OutcomeUnknown, outcomeUnknownMessage(), statement, lostConnectionText(error))
                       : DbError(DbError::Kind::ConnectionLost, connectionLostMessage(), statement, lostConnectionText(error));
        }
        const QString text = error.text();
        if (m_dialect.isDeadlock(error))
            return DbError(DbError::Kind::Deadlock, busyMessage(), statement, text);
        if (m_dialect.isBusy(error))
            return DbError(DbError::Kind::Busy, busyMessage(), statement, text);
        if (m_dialect.isOutOfRange(error))
            return DbError(DbError::Kind::BadValue, outOfRangeMessage(), statement, text);
        if (m_dialect.isUniqueViolation(error))
            return DbError(DbError::Kind::UniqueViolation, QStringLiteral("数据重复，已有相同的记录，不能保存！"), statement, text);
        if (m_dialect.isValueTooLong(error))
            return DbError(DbError::Kind::ValueTooLong, QStringLiteral("输入的内容太长，超出了字段的长度，不能保存！"),
                           statement, text);
        return DbError(text, statement);
    };
    const DbError result = classified();
    logFailedStatement(result);
    return result;
}

QString Database::connectionLostMessage()
{
    return QStringLiteral("与数据库服务器的连接已断开，本次操作没有保存，请重试！");
}

QString Database::sessionEndedMessage()
{
    return QStringLiteral("操作中途停顿太久，服务器已结束了这次连接，本次操作没有保存，请重试！");
}

QString Database::outcomeUnknownMessage()
{
    return QStringLiteral("与数据库服务器的连接已断开，结果未知，请先查询再操作！");
}

QString Database::busyMessage()
{
    return QStringLiteral("其他工作站正在使用这些数据，请稍后再试！");
}

void Database::reconnectIfLost()
{
    if (!m_connectionLost || m_depth > 0)
        return;
    QString error;
    if (!open(m_settings, &error)) {
        const DbError gone(DbError::Kind::ConnectionLost,
                           QStringLiteral("无法连接数据库服务器，请检查服务器和网络后重试！"), QString(), error);
        logFailedStatement(gone);
        throw gone;
    }
    m_connectionLost = false;
}

bool Database::isInjectedFailure(const QString &sql) const
{
    if (m_failAt > 0 && ++m_statementsSeen == m_failAt)
        return true;
    for (const QString &fragment : m_failFragments) {
        if (sql.contains(fragment, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace db
