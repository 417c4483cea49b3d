/*
 * Buffers the rows of one table as bindable values and writes them as multi-row inserts with
 * positional markers. add() converts each value, and once a full batch waits it prepares the
 * full-batch statement the first time and runs it; flush() writes whatever remains through a
 * statement sized for just those rows. write() binds from the front of the buffer, then drops what
 * it wrote, so the buffer holds only unwritten rows.
 */
#include "bench/bulkinsert.h"
#include "core/db/dbtime.h"
#include "core/db/money.h"

#include <QSqlError>

namespace bench {

QVariant bindable(const QVariant &value)
{
    // Invalid dates and date-times become a null text value so that they bind as NULL; money
    // becomes its count of units, and other types pass unchanged.
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(db::toDbText(value.toDate())) : QVariant(QMetaType::fromType<QString>());
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? QVariant(db::toDbText(value.toDateTime()))
                                            : QVariant(QMetaType::fromType<QString>());
    case QMetaType::QTime:
        return db::toDbText(value.toTime());
    default:
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>().units();
        return value;
    }
}

BulkInsert::BulkInsert(db::Database &database, const QString &table, const QStringList &columns)
    : m_db(database), m_table(table), m_columns(columns),
      m_rowsPerStatement(qMax(1, MaxMarkers / int(qMax<qsizetype>(1, columns.size()))))
{
    m_pending.reserve(m_rowsPerStatement * columns.size());
}

BulkInsert::~BulkInsert() = default;

QString BulkInsert::statementFor(int rows) const
{
    QString row = QStringLiteral("(");
    for (int c = 0; c < m_columns.size(); ++c)
        row += c ? QStringLiteral(",?") : QStringLiteral("?");
    row += u')';
    QString sql = QStringLiteral("insert into %1(%2) values").arg(m_table, m_columns.join(u','));
    sql.reserve(sql.size() + rows * (row.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql += u',';
        sql += row;
    }
    return sql;
}

void BulkInsert::write(QSqlQuery &q, int rows)
{
    const int count = rows * int(m_columns.size());
    for (int i = 0; i < count; ++i)
        q.bindValue(i, m_pending.at(i));
    if (!q.exec())
        throw db::DbError(q.lastError().text(), QStringLiteral("insert into %1 (%2 rows)").arg(m_table).arg(rows));
    m_pending.remove(0, count);
}

void BulkInsert::add(const QVariantList &values)
{
    // A row of the wrong width is refused before anything is buffered, so the buffer stays whole
    // rows.
    if (values.size() != m_columns.size())
        throw db::DbError(QStringLiteral("%1 values for %2 columns of %3").arg(values.size()).arg(m_columns.size()).arg(m_table));
    for (const QVariant &v : values)
        m_pending.append(bindable(v));
    // Each add appends exactly one row, so the buffer reaches the batch size exactly and never
    // passes it.
    if (m_pending.size() < m_rowsPerStatement * m_columns.size())
        return;
    if (!m_full) {
        m_full = std::make_unique<QSqlQuery>(m_db.handle());
        if (!m_full->prepare(statementFor(m_rowsPerStatement)))
            throw db::DbError(m_full->lastError().text(), QStringLiteral("insert into %1").arg(m_table));
    }
    write(*m_full, m_rowsPerStatement);
}

void BulkInsert::flush()
{
    // With nothing waiting, flush does nothing; otherwise the remainder statement is prepared anew
    // on each call.
    const int rows = int(m_pending.size() / qMax<qsizetype>(1, m_columns.size()));
    if (rows == 0)
        return;
    QSqlQuery q(m_db.handle());
    if (!q.prepare(statementFor(rows)))
        throw db::DbError(q.lastError().text(), QStringLiteral("insert into %1").arg(m_table));
    write(q, rows);
}

} // namespace bench
