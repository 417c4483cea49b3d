// The schema as generated for the back end in use: every table is created,
// unique indexes hold, and the starting rows are there.

#include "dbhouse.h"
#include "passwordhash.h"
#include "query.h"
#include "schema.h"
#include "dbsetup.h"
#include "schemainstaller.h"
#include "testcontext.h"
#include "testrows.h"

#include <QSet>
#include <QtTest>

using testsupport::TestContext;

class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_ctx = std::make_unique<TestContext>(); }
    void cleanup() { m_ctx.reset(); }

    void layoutIsConsistent();
    void everyTableExists();
    void startingRows();
    void uniqueKeysRefuseSecondRow_data();
    void uniqueKeysRefuseSecondRow();
    void tabletSchemaInstalls();

private:
    db::Database &db() { return dbhouse().adoacccon; }
    std::unique_ptr<TestContext> m_ctx;
};

void TestSchema::layoutIsConsistent()
{
    QSet<QString> names;
    for (const db::Table &t : db::serverTables()) {
        QVERIFY2(!names.contains(t.name), qPrintable(t.name));
        names.insert(t.name);
        QSet<QString> columns;
        for (const db::Column &c : t.columns) {
            QVERIFY2(!columns.contains(c.name.toLower()), qPrintable(t.name + u'.' + c.name));
            columns.insert(c.name.toLower());
        }
        for (const db::Index &ix : t.indexes) {
            for (const QString &c : ix.columns)
                QVERIFY2(columns.contains(c.toLower()), qPrintable(t.name + u'.' + c));
        }
    }
    // The checkout copies open lines column for column.
    QCOMPARE(db::orderLineColumns().size() > 20, true);
}

void TestSchema::everyTableExists()
{
    db::Query q(db());
    for (const db::Table &t : db::serverTables()) {
        q.setSql(QStringLiteral("select count(*) as expr1001 from ") + t.name);
        q.open();  // throws when the table is missing
        QVERIFY(q.recordCount() == 1);
    }
    db::SchemaInstaller installer(db());
    QVERIFY(installer.isInstalled());
    QCOMPARE(installer.installedVersion(), db::SchemaVersion);
}

void TestSchema::startingRows()
{
    db::Query q(db());
    q.setSql(QStringLiteral("select * from userk where dm= :dm"));
    q.setParam(QStringLiteral("dm"), QStringLiteral("admin"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    const QString stored = q.text(QStringLiteral("pd"));
    QVERIFY(core::verifyPassword(stored, core::InitialAdminPassword));
    QVERIFY(!core::verifyPassword(stored, QStringLiteral("2")));
    QVERIFY(core::looksLikePasswordHash(stored));

    auto count = [&](const QString &sql) { return testsupport::scalar(db(), sql); };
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
    QTest::addColumn<QString>("insert");
    QTest::newRow("table number") << "insert into ftb (fjh, fjmc, fjzt) values ('01', :v, '空闲')";
    QTest::newRow("table name") << "insert into ftb (fjh, fjmc, fjzt) values (:v, '01 大厅', '空闲')";
    QTest::newRow("item name") << "insert into sfxmb (xmmc, dl, xl, dw) values ('宫保鸡丁', :v, 'x', 'y')";
    QTest::newRow("bill serial") << "insert into zdlshb (zdlsh) values ('XH2605010010001')";
    QTest::newRow("operator code") << "insert into userk (dm, loginuser) values ('admin', :v)";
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
        if (insert.contains(u":v"))
            q.setParam(QStringLiteral("v"), QStringLiteral("v%1").arg(++attempt));
        q.exec();
    };
    if (!insert.contains(u"'admin'"))
        run();
    try {
        run();
        QFAIL("the second row was accepted");
    } catch (const db::DbError &e) {
        QVERIFY2(e.isUniqueViolation(), qPrintable(e.message()));
    }
}

void TestSchema::tabletSchemaInstalls()
{
    QTemporaryDir dir;
    db::ConnectionSettings s;
    s.sqliteFile = dir.filePath(QStringLiteral("tesvo.db"));
    db::Database local(s);
    QVERIFY(local.open());
    db::SchemaInstaller(local).createTables(db::tabletTables(), db::SchemaVersion);
    db::Query q(local);
    for (const db::Table &t : db::tabletTables()) {
        q.setSql(QStringLiteral("select count(*) as expr1001 from ") + t.name);
        q.open();
        QCOMPARE(q.integer(QStringLiteral("expr1001")), 0);
    }
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
