#include "schema.h"

namespace db {

const Column *Table::column(const QString &columnName) const
{
    for (const Column &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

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
        return tables;
    }();
    return all;
}

} // namespace db
