// The schema as generated for the back end in use: every table is created,
// unique indexes hold, and the starting rows are there; installing is all or
// nothing, and older databases are upgraded to a layout equal to a new one.

#include "core/dbhouse.h"
#include "core/passwordhash.h"
#include "core/db/dialect.h"
#include "core/db/query.h"
#include "core/schema/schema.h"
#include "core/dbsetup.h"
#include "core/db/schemainstaller.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"

#include <QSet>
#include <QtTest>

using testsupport::TestContext;
using namespace Qt::StringLiterals;

class TestSchema : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init() { m_ctx = std::make_unique<TestContext>(); }
    void cleanup() { m_ctx.reset(); }

    // Runs without touching a database: it checks the schema description itself, so a slip in the
    // table list fails here before any back end is involved.
    void layoutIsConsistent();
    void everyTableExists();
    void startingRows();
    void uniqueKeysRefuseSecondRow_data();
    void uniqueKeysRefuseSecondRow();
    void tabletSchemaInstalls();
    void failedStartingRowsLeaveNothingInstalled();
    void upgradedDatabaseMatchesNewOne_data();
    void upgradedDatabaseMatchesNewOne();
    void upgradeKeepsTheRows();
    void upgradeRecordsSettledSerials();
    void upgradeRoundsStoredPoints();
    void upgradeRefusesDuplicates_data();
    void upgradeRefusesDuplicates();
    void newerDatabaseIsRefused();

private:
    // Every table's columns and every index as the database itself describes them.
    QStringList catalog();
    // The statements that create the layout of a version on this back end.
    QStringList layoutStatements(int version);
    void installVersion(int version);
    std::unique_ptr<TestContext> m_ctx;
};

// Table names must be unique, and column names unique within a table. Every index column must name
// a column of its table, and each index must start no earlier than its table and no later than the
// current SchemaVersion.
void TestSchema::layoutIsConsistent()
{
    QSet<QString> names;
    for (const db::Table &t : schema::serverTables()) {
        QVERIFY2(!names.contains(t.name), qPrintable(t.name));
        names.insert(t.name);
        QSet<QString> columns;
        for (const db::Column &c : t.columns) {
            // Column names are compared in lower case, so "Ygxm" and "ygxm" count as one name and
            // fail the check.
            QVERIFY2(!columns.contains(c.name.toLower()), qPrintable(t.name + u'.' + c.name));
            columns.insert(c.name.toLower());
        }
        for (const db::Index &ix : t.indexes) {
            for (const QString &c : ix.columns)
                QVERIFY2(columns.contains(c.toLower()), qPrintable(t.name + u'.' + c));
            // An index's sinceVersion lies between its table's sinceVersion and the current
            // version. A droppedInVersion of 0 means the index is never dropped; otherwise it must
            // come after the index appears and no later than the current version.
            QVERIFY2(ix.sinceVersion >= t.sinceVersion && ix.sinceVersion <= schema::SchemaVersion, qPrintable(t.name));
            QVERIFY2(ix.droppedInVersion == 0 || (ix.droppedInVersion > ix.sinceVersion
                                                  && ix.droppedInVersion <= schema::SchemaVersion),
                     qPrintable(t.name));
        }
        // An upgrade appends a column: the description keeps the columns of
        // later versions after the earlier ones, so that both orders agree.
        int since = t.sinceVersion;
        // Each column's sinceVersion must be no lower than the column before it, starting from the
        // table's own. With a table since 1, columns since 1, 1, 3, 5 pass, but 1, 3, 2 fails at
        // the third column.
        for (const db::Column &c : t.columns) {
            QVERIFY2(c.sinceVersion >= since && c.sinceVersion <= schema::SchemaVersion, qPrintable(t.name + u'.' + c.name));
            since = c.sinceVersion;
        }
    }
    // The checkout copies open lines column for column.
    QCOMPARE(schema::orderLineColumns().size() > 20, true);
}

void TestSchema::everyTableExists()
{
    db::Query q(db());
    for (const db::Table &t : schema::serverTables()) {
        // A count(*) select returns one row even on an empty table, so a single row proves the
        // table exists; a missing table makes open() throw instead.
        q.setSql(QStringLiteral("select count(*) as expr1001 from ") + t.name);
        q.open();  // throws when the table is missing
        QVERIFY(q.recordCount() == 1);
    }
    // The installer must report the database as installed at the current SchemaVersion, not an
    // older one.
    db::SchemaInstaller installer(db());
    QVERIFY(installer.isInstalled());
    QCOMPARE(installer.installedVersion(), schema::SchemaVersion);
}

void TestSchema::startingRows()
{
    db::Query q(db());
    // The admin row exists once, and its pd column holds a hash rather than the plain password.
    // The hash must accept the initial password, reject another one ("2"), and have the shape of a
    // password hash.
    q.setSql(QStringLiteral("select * from userk where dm= :dm"));
    q.setParam(QStringLiteral("dm"), QStringLiteral("admin"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    const QString stored = q.text(QStringLiteral("pd"));
    QVERIFY(core::verifyPassword(stored, core::InitialAdminPassword));
    QVERIFY(!core::verifyPassword(stored, QStringLiteral("2")));
    QVERIFY(core::looksLikePasswordHash(stored));

    // Exact counts for the small starting tables; only lower bounds for the command tables scd and
    // fcd, whose size grows with the program.
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from ccb")), 3);
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from xsb")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from ckglb")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from dycsb")), 1);
    QVERIFY(count(QStringLiteral("select count(*) as expr1001 from scd")) > 50);
    QVERIFY(count(QStringLiteral("select count(*) as expr1001 from fcd")) > 3);
    // The super user holds a grant for every command.
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from yhqxb where loginuser= 'admin'")),
             count(QStringLiteral("select count(*) as expr1001 from scd"))
                 + count(QStringLiteral("select count(*) as expr1001 from fcd")));
}

void TestSchema::uniqueKeysRefuseSecondRow_data()
{
    // Each row is an insert that repeats one unique key. When the insert has a :v placeholder,
    // every other column gets a fresh value per run, so only the keyed column collides.
    QTest::addColumn<QString>("insert");
    QTest::newRow("table number") << "insert into ftb (fjh, fjmc, fjzt) values ('01', :v, '空闲')";
    QTest::newRow("table name") << "insert into ftb (fjh, fjmc, fjzt) values (:v, '01 大厅', '空闲')";
    QTest::newRow("item name") << "insert into sfxmb (xmmc, dl, xl, dw) values ('宫保鸡丁', :v, 'x', 'y')";
    QTest::newRow("bill serial") << "insert into zdlshb (zdlsh) values ('XH2605010010001')";
    QTest::newRow("operator code") << "insert into userk (dm, loginuser) values ('admin', :v)";
    // The 'AdMin' row shows the operator code is unique regardless of case: it must clash with the
    // starting 'admin' row.
    QTest::newRow("operator code in other case") << "insert into userk (dm, loginuser) values ('AdMin', :v)";
    QTest::newRow("sign-bill unit") << "insert into qddwb (dwbh, dwmc) values (:v, '市政府')";
    QTest::newRow("sign-bill unit code") << "insert into qddwb (dwbh, dwmc) values ('D01', :v)";
    QTest::newRow("card number") << "insert into fkb (khkh, khmc) values ('8001', :v)";
    QTest::newRow("waiter") << "insert into fwydjb (Ygxm, bmmc) values ('小王', :v)";
    QTest::newRow("stock row") << "insert into cpkcb (xmmc, dw) values ('可乐', :v)";
}

void TestSchema::uniqueKeysRefuseSecondRow()
{
    QFETCH(QString, insert);
    db::Query q(db());
    int attempt = 0;
    auto run = [&] {
        q.setSql(insert);
        // Each run binds the next value, "v1" then "v2", so the two inserts differ in every column
        // but the key under test.
        if (insert.contains(u":v"))
            q.setParam(QStringLiteral("v"), QStringLiteral("v%1").arg(++attempt));
        q.exec();
    };
    // Operator-code rows skip the first insert because the starting admin row already holds that
    // code. Any other key needs one row stored before the second one can clash.
    if (!insert.contains(u"'admin'", Qt::CaseInsensitive))
        run();
    try {
        run();
        QFAIL("the second row was accepted");
    } catch (const db::DbError &e) {
        // Any error other than a unique violation fails the row, so a NOT NULL or type error
        // cannot pass for a working index.
        QVERIFY2(e.isUniqueViolation(), qPrintable(e.message()));
    }
}

void TestSchema::tabletSchemaInstalls()
{
    // The SQLite file lives in a temporary directory that is removed when the test ends. Every
    // tablet table is created at the current version and must then exist and be empty.
    QTemporaryDir dir;
    db::ConnectionSettings s;
    s.sqliteFile = dir.filePath(QStringLiteral("tesvo.db"));
    db::Database local(s);
    QVERIFY(local.open());
    db::SchemaInstaller(local).createTables(schema::tabletTables(), schema::SchemaVersion);
    db::Query q(local);
    for (const db::Table &t : schema::tabletTables()) {
        q.setSql(QStringLiteral("select count(*) as expr1001 from ") + t.name);
        q.open();
        QCOMPARE(q.integer(QStringLiteral("expr1001")), 0);
    }
}

// Builds an ordered text image of the layout: one line per column with '|' between the fields the
// catalog gives, then each index's definition. Two databases with the same layout yield equal
// lists.
QStringList TestSchema::catalog()
{
    QStringList out;
    db::Query q(db());
    // On PostgreSQL, columns come from information_schema (including collation_name) and indexes
    // from pg_indexes, both limited to the current schema.
    if (db().backend() == db::Backend::Postgres) {
        q.setSql(QStringLiteral("select table_name, column_name, data_type, character_maximum_length, is_nullable,"
                                " column_default, is_identity, collation_name from information_schema.columns"
                                " where table_schema = current_schema() order by table_name, ordinal_position"));
        q.open();
        for (; !q.eof(); q.next()) {
            QStringList parts;
            for (const QString &f : q.fieldNames())
                parts << q.text(f);
            out << parts.join(u'|');
        }
        q.setSql(QStringLiteral("select indexdef from pg_indexes where schemaname = current_schema() order by indexname"));
        q.open();
        out << q.texts(QStringLiteral("indexdef"));
        return out;
    }
    db::Query tables(db());
    // SQLite's own sqlite_* tables are left out so that only the program's tables are compared.
    tables.setSql(QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite_%' order by name"));
    tables.open();
    for (; !tables.eof(); tables.next()) {
        const QString table = tables.text(QStringLiteral("name"));
        q.setSql(QStringLiteral("select * from pragma_table_info('%1') order by cid").arg(table));
        q.open();
        for (; !q.eof(); q.next()) {
            out << QStringList{table, q.text(QStringLiteral("name")), q.text(QStringLiteral("type")),
                               q.text(QStringLiteral("notnull")), q.text(QStringLiteral("dflt_value")),
                               q.text(QStringLiteral("pk"))}
                       .join(u'|');
        }
    }
    // Indexes SQLite creates automatically for constraints have a null sql and are skipped; the
    // constraint already shows in the column lines.
    q.setSql(QStringLiteral("select sql from sqlite_master where type = 'index' and sql is not null order by name"));
    q.open();
    out << q.texts(QStringLiteral("sql"));
    return out;
}

// Builds the create statements the dialect produces for the tables as they stood at that version.
// Two versions differ on this back end exactly when these lists differ.
QStringList TestSchema::layoutStatements(int version)
{
    QStringList out;
    for (const db::Table &t : db::tablesAtVersion(schema::serverTables(), version))
        out << db().dialect().createTable(t);
    return out;
}

// An empty database given the layout and the starting rows of an older version.
void TestSchema::installVersion(int version)
{
    // The database is wiped first, so the older version's tables and starting rows land in an
    // empty database.
    testsupport::testDatabase().wipe(db());
    db::SchemaInstaller installer(db());
    QVERIFY(installer.install(schema::serverTables(), core::startingRowsWithAdmin(core::InitialAdminPassword), version));
    QCOMPARE(installer.installedVersion(), version);
}

void TestSchema::failedStartingRowsLeaveNothingInstalled()
{
    testsupport::testDatabase().wipe(db());
    // The rows go in after the tables: the last starting rows fail.
    db().failStatementsContaining(QStringLiteral("insert into yhqxb"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, core::installServerSchema(db()));
    db().clearInjectedFailures();
    // After the throw no transaction stays open, the installer finds nothing installed, and the
    // back end lists no tables: the whole install was undone.
    QVERIFY(!db().inTransaction());
    db::SchemaInstaller installer(db());
    QVERIFY(!installer.isInstalled());
    db::Query q(db());
    q.setSql(db().dialect().listTablesSql());
    q.open();
    QCOMPARE(q.recordCount(), 0);
    // Tried again, it installs everything.
    QVERIFY(core::installServerSchema(db()));
    QCOMPARE(installer.installedVersion(), schema::SchemaVersion);
    QCOMPARE(testsupport::scalar(db(), QStringLiteral("select count(*) as expr1001 from userk where dm= 'admin'")), 1);
    // A second install finds it done and changes nothing.
    QVERIFY(!core::installServerSchema(db()));
    QCOMPARE(testsupport::scalar(db(), QStringLiteral("select count(*) as expr1001 from userk")), 1);
}

void TestSchema::upgradedDatabaseMatchesNewOne_data()
{
    QTest::addColumn<int>("from");
    // Adds one row per older version, 1 up to SchemaVersion - 1; with a SchemaVersion of 6 that
    // gives rows from 1 to 5.
    for (int v = 1; v < schema::SchemaVersion; ++v)
        QTest::addRow("from version %d", v) << v;
}

void TestSchema::upgradedDatabaseMatchesNewOne()
{
    QFETCH(int, from);
    // The catalog is read from the current-version database before installVersion wipes it, so it
    // serves as the reference layout.
    const QStringList fresh = catalog();
    installVersion(from);
    // The older database differs wherever its layout does on this back end
    // (text order changes nothing on SQLite, which sorts by code point already).
    QCOMPARE(catalog() != fresh, layoutStatements(from) != layoutStatements(schema::SchemaVersion));
    // The upgrade returns the number of steps it ran. From version 3 to a SchemaVersion of 6 it
    // runs three; a second call finds nothing to do and returns 0.
    QCOMPARE(core::upgradeServerSchema(db()), schema::SchemaVersion - from);
    QCOMPARE(catalog(), fresh);
    QCOMPARE(db::SchemaInstaller(db()).installedVersion(), schema::SchemaVersion);
    QCOMPARE(core::upgradeServerSchema(db()), 0);
    // One version row per step, after the first.
    QCOMPARE(testsupport::scalar(db(), QStringLiteral("select count(*) as expr1001 from schema_version")),
             schema::SchemaVersion - from + 1);
}

void TestSchema::upgradeKeepsTheRows()
{
    installVersion(1);
    exec(QStringLiteral("insert into userk (dm, loginuser, userid) values ('op5', '小五', '005')"));
    exec(QStringLiteral("insert into qddwb (dwbh, dwmc) values ('01', '市政府')"));
    // Programs open an older database through the same preparation as a new one.
    db().close();
    QString error;
    // refused starts true, so the check below proves connectAndPrepare set it to false itself.
    bool refused = true;
    QVERIFY2(core::connectAndPrepare(db(), testsupport::testDatabase().settings(), &error, &refused), qPrintable(error));
    QVERIFY(!refused);
    QCOMPARE(db::SchemaInstaller(db()).installedVersion(), schema::SchemaVersion);
    QCOMPARE(testsupport::scalar(db(), QStringLiteral("select count(*) as expr1001 from userk where dm= 'op5'")), 1);
    QCOMPARE(testsupport::scalar(db(), QStringLiteral("select count(*) as expr1001 from qddwb")), 1);
    // The new unique indexes hold.
    for (const QString &sql : {QStringLiteral("insert into userk (dm, loginuser, userid) values ('OP5', 'x', '006')"),
                               QStringLiteral("insert into qddwb (dwbh, dwmc) values ('02', '市政府')"),
                               QStringLiteral("insert into qddwb (dwbh, dwmc) values ('01', '市医院')")}) {
        try {
            exec(sql);
            QFAIL(qPrintable(sql + QStringLiteral(" was accepted")));
        } catch (const db::DbError &e) {
            QVERIFY2(e.isUniqueViolation(), qPrintable(e.message()));
        }
    }
}

// The bills settled before the record of their serials existed: the serials
// their lines and headers name are recorded, once each.
void TestSchema::upgradeRecordsSettledSerials()
{
    installVersion(4);
    // Lines for A01 name XH1 twice under XH9, B02 names XH2 under XH9, and C03 has an empty zdlsh.
    // The headers name A01/XH1 again and D04/XH4.
    exec(u"insert into ftxhmxb (fjh, zdlsh, reallsh, xmmc) values ('A01', 'XH1', 'XH9', '鱼'), ('A01', 'XH1', 'XH9', '汤'),"
        " ('B02', 'XH2', 'XH9', '茶'), ('C03', '', 'XH8', '茶')"_s);
    exec(u"insert into ftxhhzb (fjh, zdlsh, reallsh) values ('A01', 'XH1', 'XH9'), ('D04', 'XH4', 'XH4')"_s);
    QCOMPARE(core::upgradeServerSchema(db()), schema::SchemaVersion - 4);
    db::Query q(db());
    q.setSql(u"select reallsh, fjh, zdlsh from jzlshb order by reallsh, fjh"_s);
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << q.text(u"reallsh"_s) + u'|' + q.text(u"fjh"_s) + u'|' + q.text(u"zdlsh"_s);
    // A01's two lines and its header fold into one XH9|A01|XH1 row, B02 adds XH9|B02|XH2, and
    // D04's header adds XH4|D04|XH4. The C03 line, whose zdlsh is empty, adds no row.
    QCOMPARE(rows, (QStringList{u"XH4|D04|XH4"_s, u"XH9|A01|XH1"_s, u"XH9|B02|XH2"_s}));
}

// Card points written before they were rounded when stored: rounded once,
// half to even, to the four decimals the windows show.
void TestSchema::upgradeRoundsStoredPoints()
{
    installVersion(schema::PointsHalfEvenVersion - 1);
    const QList<double> stored = {1.00005, 1.00015, -1.00005, 4.1 + 8.2, 3.25};
    // Half to even at four decimals: 1.00015 becomes 1.0002 and 1.00005 becomes 1.0 (the even
    // digit is kept). The sum 4.1 + 8.2 is not exactly 12.3 as a double and rounds to 12.3, while
    // 3.25 stays as it is.
    const QList<double> rounded = {1.0, 1.0002, -1.0, 12.3, 3.25};
    db::Query q(db());
    for (int i = 0; i < stored.size(); ++i) {
        q.setSql(u"insert into fkb (khkh, kdhzjf) values (:khkh, :p)"_s);
        q.setParam(u"khkh"_s, u"P%1"_s.arg(i));
        q.setParam(u"p"_s, stored.at(i));
        q.exec();
    }
    exec(u"insert into fkb (khkh, kdhzjf) values ('Q', null)"_s);
    core::upgradeServerSchema(db());
    q.setSql(u"select khkh, kdhzjf from fkb order by khkh"_s);
    q.open();
    QStringList expected, found;
    for (int i = 0; i < rounded.size(); ++i)
        expected << u"P%1="_s.arg(i) + QString::number(rounded.at(i), 'g', 17);
    expected << u"Q="_s;
    for (; !q.eof(); q.next())
        found << q.text(u"khkh"_s) + u'=' + (q.isNull(u"kdhzjf"_s) ? QString() : QString::number(q.real(u"kdhzjf"_s), 'g', 17));
    QCOMPARE(found, expected);
}

void TestSchema::upgradeRefusesDuplicates_data()
{
    // Each row gives the version whose step must refuse, the duplicates its message must name, and
    // a statement that mends the rows.
    QTest::addColumn<int>("version");  // the step that refuses
    QTest::addColumn<QStringList>("inserts");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QString>("fix");
    QTest::newRow("operator codes differing in case") << 2
        << QStringList{u"insert into userk (dm, loginuser, userid) values ('op5', 'a', '005')"_s,
                       u"insert into userk (dm, loginuser, userid) values ('OP5', 'b', '006')"_s}
        << QStringList{u"OP5"_s, u"op5"_s} << u"delete from userk where dm= 'OP5'"_s;
    QTest::newRow("unit names") << 2
        << QStringList{u"insert into qddwb (dwbh, dwmc) values ('01', '市政府')"_s,
                       u"insert into qddwb (dwbh, dwmc) values ('02', '市政府')"_s}
        << QStringList{u"市政府、市政府"_s} << u"update qddwb set dwmc= '市医院' where dwbh= '02'"_s;
    QTest::newRow("unit codes") << schema::UnitCodesUniqueVersion
        << QStringList{u"insert into qddwb (dwbh, dwmc) values ('D01', '市政府')"_s,
                       u"insert into qddwb (dwbh, dwmc) values ('D01', '市医院')"_s}
        << QStringList{u"D01、D01"_s} << u"update qddwb set dwbh= 'D02' where dwmc= '市医院'"_s;
}

void TestSchema::upgradeRefusesDuplicates()
{
    QFETCH(int, version);
    QFETCH(QStringList, inserts);
    QFETCH(QStringList, named);
    QFETCH(QString, fix);
    // The database is installed one version below the refusing step, then the duplicates are
    // stored in it.
    installVersion(version - 1);
    for (const QString &sql : inserts)
        exec(sql);
    const QStringList before = catalog();
    try {
        core::upgradeServerSchema(db());
        QFAIL("the upgrade went through");
    } catch (const db::SchemaError &e) {
        for (const QString &n : named)
            QVERIFY2(e.message().contains(n), qPrintable(e.message()));
        // The message must name each duplicate and begin with the fixed prefix that carries the
        // refused step's version number.
        QVERIFY2(e.message().startsWith(u"数据库不能升级到第%1版"_s.arg(version)), qPrintable(e.message()));
    }
    // Nothing of the step stayed: no index, no version row.
    QVERIFY(!db().inTransaction());
    // The catalog is unchanged and the version is still the one before the step: the failed step
    // left no index and no version row behind.
    QCOMPARE(catalog(), before);
    QCOMPARE(db::SchemaInstaller(db()).installedVersion(), version - 1);
    // Once the rows are mended, it goes through.
    exec(fix);
    // Once the rows are mended, every step runs. From version - 1 up to SchemaVersion that makes
    // SchemaVersion - version + 1 steps; with version 2 and a SchemaVersion of 6, that is five.
    QCOMPARE(core::upgradeServerSchema(db()), schema::SchemaVersion - version + 1);
}

void TestSchema::newerDatabaseIsRefused()
{
    // A version row one above the program's makes the database look written by a newer program.
    exec(QStringLiteral("insert into schema_version (version, installed) values (%1, '')").arg(schema::SchemaVersion + 1));
    const QString expected = db::SchemaInstaller::tooNewMessage(schema::SchemaVersion + 1, schema::SchemaVersion);
    QVERIFY(expected.contains(QString::number(schema::SchemaVersion + 1)));
    QVERIFY_THROWS_EXCEPTION(db::SchemaError, core::upgradeServerSchema(db()));

    db::Database other(testsupport::testDatabase().settings());
    QString error;
    // refused starts false, so the check below proves connectAndPrepare set it to true. The second
    // connection must also be left closed, with the error equal to tooNewMessage.
    bool refused = false;
    QVERIFY(!core::connectAndPrepare(other, testsupport::testDatabase().settings(), &error, &refused));
    QVERIFY(refused);
    QCOMPARE(error, expected);
    QVERIFY(!other.isOpen());
    // The newer version row is still read back, so neither the upgrade nor the refused connection
    // lowered it.
    QCOMPARE(db::SchemaInstaller(db()).installedVersion(), schema::SchemaVersion + 1);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
