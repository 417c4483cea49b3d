/*
 * Describes a table as it stood at a schema version, keeping columns by sinceVersion and indexes
 * by existsIn, and looks up columns by name ignoring case.
 */
#include "core/db/tabledef.h"

namespace db {

const Column *Table::column(const QString &columnName) const
{
    for (const Column &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

Table Table::atVersion(int version) const
{
    Table t = *this;
    t.columns.clear();
    for (const Column &c : columns) {
        if (c.sinceVersion <= version)
            t.columns << c;
    }
    t.indexes.clear();
    for (const Index &ix : indexes) {
        if (ix.existsIn(version))
            t.indexes << ix;
    }
    // Example: with codePointOrderSince 3 this is false at versions 1 and 2 and true from 3.
    t.codePointOrder = version >= codePointOrderSince;
    return t;
}

QList<Table> tablesAtVersion(const QList<Table> &tables, int version)
{
    QList<Table> out;
    for (const Table &t : tables) {
        if (t.sinceVersion <= version)
            out << t.atVersion(version);
    }
    return out;
}

} // namespace db
