#include "schemainstaller.h"
#include "query.h"

#include <QSqlQuery>

namespace db {

static const QString VersionTable = QStringLiteral("schema_version");

bool SchemaInstaller::isInstalled()
{
    Query q(m_db);
    q.setSql(m_db.dialect().listTablesSql());
    q.open();
    for (; !q.eof(); q.next()) {
        if (q.valueAt(q.position(), 0).toString().compare(VersionTable, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int SchemaInstaller::installedVersion()
{
    if (!isInstalled())
        return 0;
    Query q(m_db);
    q.setSql(QStringLiteral("select max(version) as expr1001 from ") + VersionTable);
    q.open();
    return int(q.integer(QStringLiteral("expr1001")));
}

void SchemaInstaller::createTables(const QList<Table> &tables, int version)
{
    TransactionGuard tx(m_db);
    Query q(m_db);
    for (const Table &t : tables) {
        for (const QString &statement : m_db.dialect().createTable(t)) {
            q.setSql(statement);
            q.exec();
        }
    }
    q.setSql(QStringLiteral("create table %1 (version integer not null, installed text)").arg(VersionTable));
    q.exec();
    q.setSql(QStringLiteral("insert into %1 (version, installed) values (:v, :at)").arg(VersionTable));
    q.setParam(QStringLiteral("v"), version);
    q.setDateTime(QStringLiteral("at"), QDateTime::currentDateTime());
    q.exec();
    tx.commit();
}

static QVariant seedValue(const Column *column, const QVariant &value)
{
    if (!column || value.isNull())
        return value;
    switch (column->type) {
    case ColumnType::Money:
        return Money::fromText(value.toString()).units();
    case ColumnType::Boolean:
        return value.toBool();
    default:
        return value;
    }
}

void SchemaInstaller::insertRows(const QList<SeedRow> &rows, const QList<Table> &tables)
{
    TransactionGuard tx(m_db);
    Query q(m_db);
    for (const SeedRow &row : rows) {
        const Table *table = nullptr;
        for (const Table &t : tables) {
            if (t.name == row.table)
                table = &t;
        }
        QStringList names, markers;
        q.clear();
        for (const auto &[name, value] : row.values) {
            names << name;
            markers << u':' + name;
            q.setParam(name, seedValue(table ? table->column(name) : nullptr, value));
        }
        q.addSql(QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(row.table, names.join(u','), markers.join(u',')));
        q.exec();
    }
    tx.commit();
}

void SchemaInstaller::install(const QList<Table> &tables, const QList<SeedRow> &rows, int version)
{
    TransactionGuard tx(m_db);
    createTables(tables, version);
    insertRows(rows, tables);
    tx.commit();
}

void SchemaInstaller::dropAllTables()
{
    Query list(m_db);
    list.setSql(m_db.dialect().listTablesSql());
    list.open();
    Query drop(m_db);
    for (list.first(); !list.eof(); list.next()) {
        drop.setSql(m_db.dialect().dropTableSql(list.valueAt(list.position(), 0).toString()));
        drop.exec();
    }
}

} // namespace db
