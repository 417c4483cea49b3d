#pragma once
// Rows copied from one database into a table of another, driven by one list
// of columns: the read's select list and the insert's column list are made
// from it, and every value is bound as its column's kind. The download copies
// the menu, the tables and the waiters with it, the upload a table's lines.
//
//     RowCopier copier(local, u"fwydjb"_s, {CopiedColumn::literal(u"xh"_s, u"1"_s),
//                                           {u"ygxm"_s}, {u"nl"_s, db::ColumnType::Integer}});
//     db::Query read(server);
//     read.setSql(copier.selectSql(u"fwydjb"_s) + u" order by ygxm"_s);
//     db::ForwardQuery rows(server);
//     rows.open(read);
//     copier.copy(rows);
//
// Kinds: an empty source value goes as an empty text, 0, false or no date; a
// date the source keeps in the database's text form goes as it is, any other
// is converted. The insert is prepared once and run per row.

#include "core/db/tabledef.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {
class Database;
class ForwardQuery;
class Query;
} // namespace db

namespace tablet {

struct CopiedColumn {
    QString name;  // the target's column
    db::ColumnType type = db::ColumnType::Text;
    QString from;  // the source's column; empty: the same name
    QString sql;   // a literal written into every row instead: the source is not read
    std::function<QVariant(const QVariant &)> convert;  // applied to the read value, when set

    static CopiedColumn literal(const QString &name, const QString &sqlLiteral);
    QString source() const { return from.isEmpty() ? name : from; }
    bool isRead() const { return sql.isEmpty(); }
};

class RowCopier
{
public:
    RowCopier(db::Database &target, const QString &table, QList<CopiedColumn> columns);

    // "select <source columns> from <table>" for the read of the source.
    QString selectSql(const QString &sourceTable) const;
    // Binds this value for the column in every row instead of reading it.
    void setFixed(const QString &name, const QVariant &value);

    // Copies every row of the read; answers the number copied.
    int copy(db::ForwardQuery &rows);
    // Copies the rows already read; progress(done, total) after each.
    int copy(const db::Query &rows, const std::function<void(int, int)> &progress = {});
    // Copies the rows at these positions of the read, in this order.
    int copy(const db::Query &rows, const QList<int> &positions, const std::function<void(int, int)> &progress = {});

private:
    QString insertSql() const;
    void bind(db::Query &insert, const std::function<QVariant(int)> &valueOf);

    db::Database &m_target;
    QString m_table;
    QList<CopiedColumn> m_columns;
    QHash<QString, QVariant> m_fixed;
};

} // namespace tablet
