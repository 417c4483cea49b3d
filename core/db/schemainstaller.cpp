/*
 * Creates and upgrades a database schema through Query statements, each job inside a
 * TransactionGuard. install() and each upgrade step first take the schema lock, then check the
 * stored state again, so a program that waited finds the work done and changes nothing. The
 * version table is both the marker of an installed schema and the record of steps: isInstalled()
 * looks for its name, installedVersion() reads its highest row, and writeVersionRow() adds one row
 * per version reached. upgrade() runs one version per transaction, so a failure leaves the
 * database at the last version committed.
 */
#include "core/db/schemainstaller.h"
#include "core/db/query.h"

#include <QSqlQuery>

namespace db {

static const QString VersionTable = QStringLiteral("schema_version");
// Keys of the lock that makes two programs install or upgrade one at a time.
constexpr int SchemaLockClass = 0x53434831;  // "SCH1"

bool SchemaInstaller::isInstalled()
{
    Query q(m_db);
    q.setSql(m_db.dialect().listTablesSql());
    q.open();
    for (; !q.eof(); q.next()) {
        // Column 0 is read by position, so the column name of the listing statement does not
        // matter; the match ignores case.
        if (q.valueAt(q.position(), 0).toString().compare(VersionTable, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int SchemaInstaller::installedVersion()
{
    // Checked first because reading from a missing version table would fail; a database with
    // nothing installed answers 0.
    if (!isInstalled())
        return 0;
    Query q(m_db);
    // The alias gives the aggregate a known field name for integer() to find.
    q.setSql(QStringLiteral("select max(version) as expr1001 from ") + VersionTable);
    q.open();
    return int(q.integer(QStringLiteral("expr1001")));
}

void SchemaInstaller::lockSchema()
{
    // install() and every upgradeStep() take this same pair of keys, so programs doing either take
    // turns.
    m_db.takeTurns(SchemaLockClass, 0);
}

void SchemaInstaller::writeVersionRow(int version)
{
    Query q(m_db);
    q.setSql(QStringLiteral("insert into %1 (version, installed) values (:v, :at)").arg(VersionTable));
    q.setParam(QStringLiteral("v"), version);
    q.setDateTime(QStringLiteral("at"), QDateTime::currentDateTime());
    q.exec();
}

void SchemaInstaller::createTables(const QList<Table> &tables, int version)
{
    TransactionGuard tx(m_db);
    Query q(m_db);
    // Only tables present at the version are created, each with its columns and indexes of that
    // version; later versions are left to upgrade().
    for (const Table &t : tablesAtVersion(tables, version)) {
        for (const QString &statement : m_db.dialect().createTable(t)) {
            q.setSql(statement);
            q.exec();
        }
    }
    // Created after the other tables, in the same transaction, so once committed the version table
    // is never there without them.
    q.setSql(QStringLiteral("create table %1 (version integer not null, installed text)").arg(VersionTable));
    q.exec();
    writeVersionRow(version);
    tx.commit();
}

// Converts a seed value to what its column stores: money text such as "12.50" becomes its count of
// ten-thousandths, 125000, and booleans become bool. Null values, and values whose column is
// unknown, pass through unchanged.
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
        // The match is exact and the last matching table wins; with none, every value is bound
        // unconverted.
        const Table *table = nullptr;
        for (const Table &t : tables) {
            if (t.name == row.table)
                table = &t;
        }
        QStringList names, markers;
        // Clearing drops the previous row's parameters, which matters because a bound name that
        // the statement lacks makes the statement throw.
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

bool SchemaInstaller::install(const QList<Table> &tables, const QList<SeedRow> &rows, int version)
{
    TransactionGuard tx(m_db);
    lockSchema();
    // Checked again after taking the lock: a program that waited finds the version table and
    // commits without changing anything.
    if (isInstalled()) {
        tx.commit();
        return false;
    }
    createTables(tables, version);
    // The tables as they stood at the version, so seedValue only sees the columns that exist then.
    insertRows(rows, tablesAtVersion(tables, version));
    tx.commit();
    return true;
}

QString SchemaInstaller::tooNewMessage(int storedVersion, int programVersion)
{
    return QStringLiteral("数据库的结构版本（第%1版）比本程序（第%2版）新，本程序不能使用它，请换用新版程序。")
        .arg(storedVersion)
        .arg(programVersion);
}

int SchemaInstaller::upgrade(const QList<Table> &tables, int targetVersion, const UpgradeStatements &statements)
{
    const int stored = installedVersion();
    if (stored > targetVersion)
        throw SchemaError(tooNewMessage(stored, targetVersion));
    int steps = 0;
    // Example: stored version 3 and target 5 run steps 4 and 5; a step that another program
    // already ran adds 0 to the count.
    for (int version = stored + 1; version <= targetVersion; ++version)
        steps += upgradeStep(tables, version, statements) ? 1 : 0;
    return steps;
}

bool SchemaInstaller::upgradeStep(const QList<Table> &tables, int version, const UpgradeStatements &statements)
{
    TransactionGuard tx(m_db);
    lockSchema();
    // Another program may have run this step while this one waited for the lock.
    if (installedVersion() >= version) {
        tx.commit();
        return false;
    }
    const Dialect &dialect = m_db.dialect();
    Query q(m_db);
    const auto run = [&q](const QString &statement) {
        q.setSql(statement);
        q.exec();
    };
    for (const Table &t : tables) {
        if (t.sinceVersion > version)
            continue;
        // A table new in this version is created whole as it stood then, so its columns and
        // indexes need no separate adding.
        if (t.sinceVersion == version) {
            for (const QString &statement : dialect.createTable(t.atVersion(version)))
                run(statement);
            continue;
        }
        // Taken at this version so that addColumnSql gets the columns and text order of this
        // version.
        const Table asStood = t.atVersion(version);
        for (const Column &c : asStood.columns) {
            if (c.sinceVersion == version)
                run(dialect.addColumnSql(asStood, c));
        }
        // Drops run before creations within each table, so an index redefined in this version can
        // be dropped and added anew.
        for (const Index &ix : t.indexes) {
            if (ix.droppedInVersion == version)
                run(dialect.dropIndexSql(t, ix));
        }
        for (const Index &ix : t.indexes) {
            // existsIn leaves out an index that is added and dropped in the same version:
            // droppedInVersion equal to version is not greater than it.
            if (ix.sinceVersion == version && ix.existsIn(version)) {
                // Stored rows are checked first, so a refusal names the duplicate rows in a
                // SchemaError instead of failing inside the index creation.
                if (ix.unique)
                    refuseDuplicates(t, ix, version);
                run(dialect.createIndexSql(t, ix));
            }
        }
    }
    // The caller's statements run after this version's schema changes, in the same transaction as
    // the version row.
    if (statements) {
        for (const QString &statement : statements(version))
            run(statement);
    }
    writeVersionRow(version);
    tx.commit();
    return true;
}

void SchemaInstaller::refuseDuplicates(const Table &table, const Index &index, int version)
{
    // The stored rows whose key the new unique index would refuse, a few of them.
    const QString key = Dialect::indexKey(index);
    // Rows with a null in any key column are left out, since a unique index lets nulls repeat on
    // both back ends.
    QStringList present;
    for (const QString &c : index.columns)
        present << c + QStringLiteral(" is not null");
    Query q(m_db);
    // The inner query keeps the keys that occur more than once; the outer one lists at most 10 of
    // their rows, ordered so that the duplicates sit together.
    q.setSql(QStringLiteral("select %1 from %2 where (%3) in (select %3 from %2 where %4 group by %3 having count(*) > 1)"
                            " order by %3, %1 limit 10")
                 .arg(index.columns.join(u','), table.name, key, present.join(QStringLiteral(" and "))));
    q.open();
    if (q.isEmpty())
        return;
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        QStringList values;
        for (const QString &c : index.columns)
            values << q.text(c);
        rows << values.join(u',');
    }
    // Thrown inside upgradeStep's transaction, before writeVersionRow, so the step does not
    // commit; the error carries the query text.
    throw SchemaError(QStringLiteral("数据库不能升级到第%1版：表 %2 的 %3 须各不相同%4，下列记录重复：%5。"
                                     "请先修改或删除重复的记录，再启动程序。")
                          .arg(version)
                          .arg(table.name, index.columns.join(u','),
                               index.upperCase ? QStringLiteral("（不分大小写）") : QString(),
                               rows.join(QStringLiteral("、"))),
                      q.sql());
}

// The listing is loaded whole by open() before any drop runs; tables are dropped in the order the
// listing gives.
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
