#include "core/db/forwardquery.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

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
    auto cursor = std::make_unique<QSqlQuery>(m_db->handle());
    // Forward only: SQLite steps through the rows as they are asked for, and
    // PostgreSQL sends them one at a time instead of the whole result at once.
    statement.run(*cursor, m_sql);
    const QSqlRecord record = cursor->record();
    for (int i = 0; i < record.count(); ++i) {
        m_fields << record.fieldName(i);
        m_fieldIndex.insert(record.fieldName(i).toLower(), i);
    }
    m_cursor = std::move(cursor);
}

bool ForwardQuery::next()
{
    if (!m_cursor)
        return false;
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
        throw DbError(error.text(), m_sql);
    return false;
}

void ForwardQuery::close()
{
    m_cursor.reset();
    m_onRow = false;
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
    return m_cursor->value(column);
}

QString ForwardQuery::text(const QString &field) const { return Query::textOf(value(field)); }
Money ForwardQuery::money(const QString &field) const { return Query::moneyOf(value(field)); }
double ForwardQuery::real(const QString &field) const { return Query::realOf(value(field)); }
qint64 ForwardQuery::integer(const QString &field) const { return Query::integerOf(value(field)); }
bool ForwardQuery::boolean(const QString &field) const { return Query::booleanOf(value(field)); }
QDateTime ForwardQuery::dateTime(const QString &field) const { return dateTimeFromDb(value(field)); }

} // namespace db
