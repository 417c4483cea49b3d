/*
 * Copies rows into one target table from a list of CopiedColumn. The same list yields the source's
 * select list and the target's insert; literal columns go into the SQL and read columns are bound
 * per row. setFixed values replace what would be read. Each copy overload maps every column to a
 * field index in its source once, then runs one prepared insert per row through bind and
 * bindValue.
 */
#include "tablet/rowcopier.h"
#include "core/db/database.h"
#include "core/db/dbtime.h"
#include "core/db/forwardquery.h"
#include "core/db/query.h"

#include <QHash>
#include <numeric>

using namespace Qt::StringLiterals;

namespace tablet {

namespace {

// Binds one value as its column's kind.
void bindValue(db::Query &insert, const CopiedColumn &c, const QVariant &read)
{
    // The column's convert, when set, runs before the kind decides how the value is bound.
    const QVariant v = c.convert ? c.convert(read) : read;
    switch (c.type) {
    case db::ColumnType::Money:
        insert.setMoney(c.name, db::Query::moneyOf(v));
        break;
    case db::ColumnType::Real:
        insert.setParam(c.name, db::Query::realOf(v));
        break;
    case db::ColumnType::Integer:
    case db::ColumnType::BigInt:
    case db::ColumnType::Identity:
        insert.setParam(c.name, db::Query::integerOf(v));
        break;
    case db::ColumnType::Boolean:
        insert.setBool(c.name, db::Query::booleanOf(v));
        break;
    // A non-null string exactly as long as db::DateTimeFormat is bound untouched. Any other value,
    // including a null or a shorter date text, goes through dateTimeFromDb.
    case db::ColumnType::DateTime:
        // A date kept in the database's text form goes as it is; anything
        // else is converted.
        if (!v.isNull() && v.metaType().id() == QMetaType::QString && v.toString().size() == db::DateTimeFormat.size())
            insert.setParam(c.name, v);
        else
            insert.setDateTime(c.name, db::dateTimeFromDb(v));
        break;
    case db::ColumnType::Blob:
        insert.setParam(c.name, v);
        break;
    case db::ColumnType::Text:
    case db::ColumnType::Memo:
        insert.setParam(c.name, db::Query::textOf(v));
        break;
    }
}

} // namespace

CopiedColumn CopiedColumn::literal(const QString &name, const QString &sqlLiteral)
{
    CopiedColumn c;
    c.name = name;
    // A non-empty sql makes isRead() false, so the column is never selected or bound.
    c.sql = sqlLiteral;
    return c;
}

RowCopier::RowCopier(db::Database &target, const QString &table, QList<CopiedColumn> columns)
    : m_target(target), m_table(table), m_columns(std::move(columns))
{
}

QString RowCopier::selectSql(const QString &sourceTable) const
{
    QStringList read;
    for (const CopiedColumn &c : m_columns) {
        // Literal and fixed columns are left out of the select, since their values do not come
        // from the source.
        if (c.isRead() && !m_fixed.contains(c.name))
            read << c.source();
    }
    return u"select %1 from %2"_s.arg(read.join(u','), sourceTable);
}

void RowCopier::setFixed(const QString &name, const QVariant &value)
{
    m_fixed.insert(name, value);
}

QString RowCopier::insertSql() const
{
    QStringList names, values;
    for (const CopiedColumn &c : m_columns) {
        names << c.name;
        // Read columns get a :name placeholder and literal ones their SQL text. For columns xh
        // (literal 1) and ygxm on fwydjb this gives "insert into fwydjb(xh,ygxm) values(1,:ygxm)".
        values << (c.isRead() ? u':' + c.name : c.sql);
    }
    return u"insert into %1(%2) values(%3)"_s.arg(m_table, names.join(u','), values.join(u','));
}

void RowCopier::bind(db::Query &insert, const std::function<QVariant(int)> &valueOf)
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const CopiedColumn &c = m_columns.at(i);
        if (!c.isRead())
            continue;
        // A fixed value wins over the source; valueOf gets the column's index in m_columns, not a
        // field index.
        const auto fixed = m_fixed.constFind(c.name);
        bindValue(insert, c, fixed != m_fixed.cend() ? *fixed : valueOf(i));
    }
}

int RowCopier::copy(db::ForwardQuery &rows)
{
    // Field index in the read per column; it stays -1 for literal and fixed columns, which bind
    // never reads from the row.
    QList<int> at(m_columns.size(), -1);
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).isRead() && !m_fixed.contains(m_columns.at(i).name))
            at[i] = rows.fieldIndex(m_columns.at(i).source());
    }
    db::Query insert(m_target);
    // One prepared insert is run for every row.
    insert.setReusePrepared(true);
    insert.setSql(insertSql());
    int copied = 0;
    while (rows.next()) {
        bind(insert, [&](int i) { return rows.value(at.at(i)); });
        insert.exec();
        ++copied;
    }
    return copied;
}

int RowCopier::copy(const db::Query &rows, const std::function<void(int, int)> &progress)
{
    // Positions 0..n-1, so every row is copied in the read's order.
    QList<int> all(rows.recordCount());
    std::iota(all.begin(), all.end(), 0);
    return copy(rows, all, progress);
}

int RowCopier::copy(const db::Query &rows, const QList<int> &positions, const std::function<void(int, int)> &progress)
{
    // The source's columns by name, case aside.
    QHash<QString, int> byName;
    const QStringList fields = rows.fieldNames();
    for (int f = 0; f < fields.size(); ++f)
        byName.insert(fields.at(f).toLower(), f);
    QList<int> at(m_columns.size(), -1);
    for (int i = 0; i < m_columns.size(); ++i)
        at[i] = byName.value(m_columns.at(i).source().toLower(), -1);

    db::Query insert(m_target);
    insert.setReusePrepared(true);
    insert.setSql(insertSql());
    const int total = int(positions.size());
    for (int done = 0; done < total; ++done) {
        const int row = positions.at(done);
        // A column the source lacks is bound as a null QVariant rather than failing the row.
        bind(insert, [&](int i) { return at.at(i) < 0 ? QVariant() : rows.valueAt(row, at.at(i)); });
        insert.exec();
        if (progress)
            progress(done + 1, total);
    }
    // The count of positions, each of which was inserted.
    return total;
}

} // namespace tablet
