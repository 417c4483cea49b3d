/*
 * Helpers that tests call to put rows in and read them back, each through a db::Query on the
 * connection passed in, with columns read by name. tableRows turns tables into sorted text
 * snapshots, wholeDatabase feeds it table names, and failEachStatement compares such snapshots
 * around runs in which one statement is made to fail. ProgramDatabase points the same helpers at
 * the connection dbhouse() holds.
 */
#include "tests/support/testrows.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/passwordhash.h"
#include "core/db/query.h"
#include "core/schema/schema.h"

#include <QtTest>

namespace testsupport {

qint64 scalar(db::Database &database, const QString &sql)
{
    db::Query q(database);
    q.setSql(sql);
    q.open();
    return q.integer(QStringLiteral("expr1001"));
}

// When several rows share the name, the row the query stands on after open() gives the iid.
qint64 itemIid(db::Database &database, const QString &name)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select iid from sfxmb where xmmc= :xmmc"));
    q.setParam(QStringLiteral("xmmc"), name);
    q.open();
    return q.integer(QStringLiteral("iid"));
}

void insertOperator(db::Database &database, const QString &code, const QString &name, const QString &password,
                    const QString &userId)
{
    db::Query q(database);
    q.setSql(QStringLiteral("insert into userk (dm, loginuser, pd, userid) values (:dm, :n, :pd, :id)"));
    q.setParam(QStringLiteral("dm"), code);
    q.setParam(QStringLiteral("n"), name);
    // Stored as the hash from core::hashPassword, at the lowered test cost, so storedPasswordHash
    // gives back a hash, not the password.
    q.setParam(QStringLiteral("pd"), core::hashPassword(password));
    q.setParam(QStringLiteral("id"), userId);
    q.exec();
}

QStringList operatorRows(db::Database &database)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select dm, loginuser, userid from userk order by dm"));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.text(QStringLiteral("dm")) + u'|' + q.text(QStringLiteral("loginuser")) + u'|'
                   + q.text(QStringLiteral("userid"));
    return out;
}

QString storedPasswordHash(db::Database &database, const QString &code)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select pd from userk where dm = :dm"));
    q.setParam(QStringLiteral("dm"), code);
    q.open();
    return q.text(QStringLiteral("pd"));
}

// Eight rows always, three more when openSides is set, an empty QString standing for an open side.
// Around a day d, "d 23:59:59" falls in the range d to d while "d+1 00:00:00" does not, so the end
// of a range must take in its whole last day.
void addDayRangeRows(const QDate &day, bool openSides)
{
    QTest::addColumn<QString>("stamped");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("found");
    const QString d = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString before = day.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString after = day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    QTest::newRow("during the last day") << d + QStringLiteral(" 18:30:00") << d << d << true;
    QTest::newRow("the last second of the day") << d + QStringLiteral(" 23:59:59") << d << d << true;
    QTest::newRow("midnight after it") << after + QStringLiteral(" 00:00:00") << d << d << false;
    QTest::newRow("the first second of the day") << d + QStringLiteral(" 00:00:00") << d << d << true;
    QTest::newRow("the last second before it") << before + QStringLiteral(" 23:59:59") << d << d << false;
    QTest::newRow("a day alone, on its day") << d << d << d << true;
    QTest::newRow("a day alone, not on the day before") << d << before << before << false;
    QTest::newRow("a day alone, not on the day after") << d << after << after << false;
    if (!openSides)
        return;
    QTest::newRow("up to the day, during it") << d + QStringLiteral(" 18:30:00") << QString() << d << true;
    QTest::newRow("from the day, a day alone") << d << d << QString() << true;
    QTest::newRow("from the day after") << d + QStringLiteral(" 23:59:59") << after << QString() << false;
}

void stampDates(db::Database &database, const QString &table, const QString &column, const QString &stamped)
{
    db::Query q(database);
    // Table and column are spliced into the text and only the value is bound; with no where clause
    // every row gets the same stamp.
    q.setSql(QStringLiteral("update %1 set %2= :stamped").arg(table, column));
    q.setParam(QStringLiteral("stamped"), stamped);
    q.exec();
}

void insertListRows(db::Database &database, const QString &table, const QString &column, const QStringList &values)
{
    db::Query q(database);
    for (const QString &value : values) {
        // One insert per value, run at once, so rows go in the order of values.
        q.setSql(QStringLiteral("insert into %1 (%2) values (:v)").arg(table, column));
        q.setParam(QStringLiteral("v"), value);
        q.exec();
    }
}

QStringList tableRows(db::Database &database, const QStringList &tables, const QStringList &ignored)
{
    QStringList all;
    db::Query q(database);
    for (const QString &table : tables) {
        q.setSql(QStringLiteral("select * from ") + table);
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) {
            QStringList values;
            for (const QString &f : q.fieldNames()) {
                // The test ignores case, so "X.ID" in ignored also leaves out column id of table
                // x.
                if (!ignored.contains(table + u'.' + f, Qt::CaseInsensitive))
                    values << db::Query::textOf(q.value(f));
            }
            rows << table + QStringLiteral(": ") + values.join(u'|');
        }
        // Sorting within each table makes a snapshot independent of the order the database returns
        // rows in, while the tables keep their given order, so two snapshots compare line by line.
        rows.sort();
        all << rows;
    }
    return all;
}

QStringList wholeDatabase(db::Database &database)
{
    return wholeDatabase(database, schema::serverTables());
}

QStringList wholeDatabase(db::Database &database, const QList<db::Table> &tables, const QStringList &ignored)
{
    QStringList names;
    for (const db::Table &table : tables)
        names << table.name;
    return tableRows(database, names, ignored);
}

namespace {

// The first line where two snapshots differ, for the failure message.
QString firstDifference(const QStringList &before, const QStringList &after)
{
    // Past the end of the shorter list "(none)" stands in: with three equal lines before and four
    // after, the fourth pair shows "(none)" against the new line.
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
        const QString b = before.value(i, QStringLiteral("(none)"));
        const QString a = after.value(i, QStringLiteral("(none)"));
        if (a != b)
            return QStringLiteral("before: %1\nafter:  %2").arg(b, a);
    }
    return QString();
}

} // namespace

StatementFaults failEachStatement(db::Database &database, const std::function<bool()> &operation,
                                  const std::function<QStringList()> &snapshot, int limit)
{
    StatementFaults result;
    // Taken once, before any injected failure, so every refused run is compared with the starting
    // state.
    const QStringList before = snapshot();
    for (int n = 1; n <= limit; ++n) {
        database.failStatementNumber(n);
        bool done = false;
        QString error;
        try {
            done = operation();
        } catch (const db::DbError &e) {
            error = e.message();
        }
        // Cleared before the checks so the transaction test and the snapshot queries run with no
        // statement failing.
        database.clearInjectedFailures();
        // An operation of three statements that is refused whenever one fails is refused on runs 1
        // to 3 and goes through on run 4: failures 3, wentThrough true.
        if (done) {
            result.wentThrough = true;
            return result;
        }
        ++result.failures;
        // Checked before the rows, so an open transaction is reported as such rather than as
        // changed rows.
        if (database.inTransaction()) {
            result.fault = QStringLiteral("statement %1 failing left a transaction open").arg(n);
            return result;
        }
        const QStringList after = snapshot();
        if (after != before) {
            result.fault = QStringLiteral("statement %1 failing left rows changed (%2)\n%3")
                               .arg(n).arg(error, firstDifference(before, after));
            return result;
        }
    }
    result.fault = QStringLiteral("the operation never went through in %1 runs").arg(limit);
    return result;
}

db::Database &ProgramDatabase::db()
{
    return dbhouse().adoacccon;
}

qint64 ProgramDatabase::count(const QString &sql)
{
    return scalar(db(), sql);
}

void ProgramDatabase::exec(const QString &sql)
{
    db::Query q(db());
    q.setSql(sql);
    q.exec();
}

} // namespace testsupport
