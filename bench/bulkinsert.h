#pragma once
// Fast inserts of many generated rows into one table: several rows per
// statement (at most MaxMarkers parameter markers in one statement, which
// every SQLite build accepts), one prepared statement reused for every full
// batch. The caller holds the transaction; rows wait in memory until a batch
// is full or flush() is called.
//
// Values are bound as the query object binds them: money as its count of
// ten-thousandths (pass Money), dates and times as the database's text
// (pass QDate or QDateTime), booleans as bool.

#include "core/db/database.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace bench {

class BulkInsert
{
public:
    static constexpr int MaxMarkers = 900;

    BulkInsert(db::Database &database, const QString &table, const QStringList &columns);
    ~BulkInsert();
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    // One row, its values in the order of the columns.
    void add(const QVariantList &values);
    // Writes the rows still waiting. Throws db::DbError when a statement fails.
    void flush();

private:
    QString statementFor(int rows) const;
    void write(QSqlQuery &q, int rows);

    db::Database &m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement = 1;
    QVariantList m_pending;  // values of the waiting rows, row after row
    std::unique_ptr<QSqlQuery> m_full;  // the statement of a full batch, prepared once
};

// A value as the query object binds it (money, dates, times).
QVariant bindable(const QVariant &value);

} // namespace bench
