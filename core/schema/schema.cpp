/*
 * Assembles every area's table descriptions into one list built once, and stamps each table with
 * the code-point order version. Name lookups for a table's layout and a text column's width read
 * that list. A width lookup built from it, with the tablet tables added, is handed to the database
 * layer.
 */
#include "core/schema/schema.h"
#include "core/db/boundtext.h"

#include <stdexcept>

namespace schema {

QList<Table> serverTables()
{
    // Built once; every table object of the data module looks its layout up here.
    static const QList<Table> all = [] {
        QList<Table> tables;
        tables += coreTables();
        tables += tableAndItemTables();
        tables += cardTables();
        tables += checkoutTables();
        tables += stockTables();
        tables += legacyTables();
        for (Table &t : tables)
            t.codePointOrderSince = CodePointOrderVersion;
        return tables;
    }();
    return all;
}

const Table &serverTable(const QString &name)
{
    // A static copy keeps the returned reference valid after the call, since serverTables returns
    // its list by value.
    static const QList<Table> all = serverTables();
    for (const Table &t : all) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    }
    throw std::invalid_argument("unknown table " + name.toStdString());
}

int textWidth(const QString &table, const QString &column)
{
    // The first table with the name decides: a missing or non-text column gives 0 without
    // searching further.
    for (const Table &t : serverTables()) {
        if (t.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        const Column *c = t.column(column);
        return c && c->type == ColumnType::Text ? c->length : 0;
    }
    return 0;
}

void useSchemaTextWidths()
{
    // Built once: a statement's widths are looked up when it first runs.
    db::setTextWidthLookup([](const QString &table, const QString &column) {
        // Keys are "table.column" in lower case; when a tablet table repeats a server name, insert
        // keeps the tablet's width.
        static const QHash<QString, int> widths = [] {
            QHash<QString, int> all;
            for (const Table &t : serverTables() + tabletTables()) {
                for (const Column &c : t.columns) {
                    // Only bounded text columns are stored, and value() gives 0 for any other key,
                    // as textWidth does.
                    if (c.type == ColumnType::Text && c.length > 0)
                        all.insert(t.name.toLower() + u'.' + c.name.toLower(), c.length);
                }
            }
            return all;
        }();
        return widths.value(table.toLower() + u'.' + column.toLower());
    });
}

} // namespace schema
