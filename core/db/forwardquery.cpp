#include "core/db/forwardquery.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"
#include "core/db/readerror.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace db {

ForwardQuery::ForwardQuery(Database &database) : m_db(&database) {}

ForwardQuery::~ForwardQuery()
{
    close();
}

void ForwardQuery::open(Query &statement)
{
    close();
    m_fields.clear();
    m_fieldIndex.clear();
    m_rowsRead = 0;
    m_sql = statement.sql();
    m_db->reconnectIfLost();
    auto cursor = std::make_unique<QSqlQuery>(m_db->handle());
    // Forward only: SQLite steps through the rows as they are asked for, and
    // PostgreSQL sends them one at a time instead of the whole result at once.
    statement.run(*cursor, m_sql, false);
    const QSqlRecord record = cursor->record();
    for (int i = 0; i < record.count(); ++i) {
        m_fields << record.fieldName(i);
        m_fieldIndex.insert(record.fieldName(i).toLower(), i);
    }
    m_stmt = nullptr;
    const QSql::NumericalPrecisionPolicy precision = cursor->numericalPrecisionPolicy();
    if (m_db->backend() == Backend::Sqlite
        && (precision == QSql::HighPrecision || precision == QSql::LowPrecisionDouble)) {
        // Reals come as doubles, as sqliteValue gives them.
        const QVariant handle = cursor->result()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
            m_stmt = *static_cast<sqlite3_stmt *const *>(handle.constData());
    }
    m_cursor = std::move(cursor);
}

namespace {
// A column of the statement's current row as the SQLite driver gives it.
QVariant sqliteValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    default:
        return ForwardQuery::sqliteText(stmt, column).toString();
    }
}
} // namespace

QStringView ForwardQuery::sqliteText(sqlite3_stmt *row, int column)
{
    // The text first: its size is the size of the text in the form asked for.
    const auto *text = static_cast<const QChar *>(sqlite3_column_text16(row, column));
    return QStringView(text, sqlite3_column_bytes16(row, column) / qsizetype(sizeof(QChar)));
}

bool ForwardQuery::stepSqlite()
{
    // The driver stepped to the first row when the statement ran and gave it
    // from its copy; each row after it is one step here, with no copy of its
    // values.
    const int result = sqlite3_step(m_stmt);
    if (result == SQLITE_ROW) {
        ++m_rowsRead;
        return true;
    }
    const QString error = result == SQLITE_DONE
        ? QString()
        : QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    close();
    if (result != SQLITE_DONE)
        throw DbError(error.isEmpty() ? QStringLiteral("Unable to fetch row") : error, m_sql);
    return false;
}

bool ForwardQuery::next()
{
    if (!m_cursor)
        return false;
    if (m_stmt && m_onRow)
        return stepSqlite();
    if (m_cursor->next()) {
        ++m_rowsRead;
        m_onRow = true;
        return true;
    }
    // The end of the rows, or a read that failed: both end the reading, and a
    // failure must not pass for the end.
    const QSqlError error = m_cursor->lastError();
    close();
    if (error.type() != QSqlError::NoError)
        throw readErrorFor(*m_db, error, m_sql);
    return false;
}

void ForwardQuery::close()
{
    m_cursor.reset();
    m_onRow = false;
    m_stmt = nullptr;
}

int ForwardQuery::fieldIndex(const QString &field) const
{
    const auto it = m_fieldIndex.constFind(field.toLower());
    if (it == m_fieldIndex.cend())
        throw DbError(QStringLiteral("no field %1 in the result").arg(field), m_sql);
    return *it;
}

QVariant ForwardQuery::value(int column) const
{
    if (!m_cursor || !m_onRow)
        throw DbError(QStringLiteral("no current row"), m_sql);
    if (m_stmt) {
        if (column < 0 || column >= m_fields.size())
            return {};
        return sqliteValue(m_stmt, column);
    }
    return m_cursor->value(column);
}

QString ForwardQuery::text(const QString &field) const { return Query::textOf(value(field)); }
Money ForwardQuery::money(const QString &field) const { return Query::moneyOf(value(field)); }
double ForwardQuery::real(const QString &field) const { return Query::realOf(value(field)); }
qint64 ForwardQuery::integer(const QString &field) const { return Query::integerOf(value(field)); }
bool ForwardQuery::boolean(const QString &field) const { return Query::booleanOf(value(field)); }
QDateTime ForwardQuery::dateTime(const QString &field) const { return dateTimeFromDb(value(field)); }

} // namespace db
