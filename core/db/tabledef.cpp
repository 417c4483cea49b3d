#include "tabledef.h"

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
    return t;
}

QString Index::name(const QString &table) const
{
    QString suffix = unique ? QStringLiteral("uk") : QStringLiteral("ix");
    if (upperCase)
        suffix.prepend(QStringLiteral("upper_"));
    return QStringLiteral("%1_%2_%3").arg(table, columns.join(u'_'), suffix).toLower();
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
