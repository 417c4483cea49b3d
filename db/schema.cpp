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
    QList<Table> all;
    all += coreTables();
    all += tableAndItemTables();
    all += cardTables();
    all += checkoutTables();
    all += stockTables();
    all += legacyTables();
    return all;
}

} // namespace db
