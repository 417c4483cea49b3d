// The database layer on the back end the environment chooses: exact money,
// dates, identities, and transactions that leave nothing behind.

#include "core/db/datespan.h"
#include "core/dbhouse.h"
#include "core/db/numberregister.h"
#include "core/db/query.h"
#include "core/db/forwardquery.h"
#include "core/db/boundtext.h"
#include "core/db/roundedreal.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"
#include "core/db/readerror.h"
#include "tests/support/sessionend.h"

#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <thread>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::TestContext;

Q_DECLARE_METATYPE(db::DateSpan)

class TestDatabaseLayer : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init() { m_ctx = std::make_unique<TestContext>(); }
    void cleanup() { m_ctx.reset(); }

    void moneyRoundTrip_data();
    void moneyRoundTrip();
    void aggregatesOverNoRowsReadZero();
    void moneySumIsExact();
    void moneyBeyondRangeRefusedAlike();
    void roundedRealAlike_data();
    void roundedRealAlike();
    void dateSpanTakesItsDays_data();
    void dateSpanTakesItsDays();
    void identityNeverRepeats();
    void reusedStatementBindsEachRun();
    void failedStatementRollsBackTheTransaction();
    void nestedGuardRollsBackTheOuterTransaction();
    void namedParametersRepeatAndSkipLiterals();
    void mismatchedParametersFailLoudly_data();
    void mismatchedParametersFailLoudly();
    void rowsStayReadableWhileTableChanges();
    void oneFieldOfEveryRow();
    void writerHoldsTheDatabaseFromItsBegin();
    void twoWritersWaitForEachOther();
    void textSortsByCodePoint();
    void typedTextRefusedAlike_data();
    void typedTextRefusedAlike();
    void writtenColumnsOfEachForm_data();
    void writtenColumnsOfEachForm();

    void terminatedConnectionIsRefusedThenReopened();
    void sessionEndedUnderAKeptStatementRecovers();
    void stoppedSessionIsEndedAndToldNothingWasSaved();
    void idleThroughARestart_data();
    void idleThroughARestart();
    void failedCommitIsLoggedOnce();
    void failureAtCommitIsClassifiedAsAtAStatement();

private:
    std::unique_ptr<TestContext> m_ctx;
};

void TestDatabaseLayer::moneyRoundTrip_data()
{
    QTest::addColumn<QString>("amount");
    for (const char *a : {"0", "0.0001", "1.015", "10.125", "-42.5", "-0.0001", "92233720368.5477", "123456789.9999"})
        QTest::newRow(a) << QString::fromLatin1(a);
}

void TestDatabaseLayer::moneyRoundTrip()
{
    QFETCH(QString, amount);
    const Money m = Money::fromText(amount);
    db::Query q(db());
    q.setSql(QStringLiteral("insert into qddwb (dwbh, dwmc, zkd) values (:bh, :mc, :zkd)"));
    q.setParam(QStringLiteral("bh"), QStringLiteral("01"));
    q.setParam(QStringLiteral("mc"), QStringLiteral("unit"));
    q.setParam(QStringLiteral("zkd"), 10.0);
    q.exec();
    // A money column of a real table: the settled bill's amount.
    q.setSql(QStringLiteral("insert into zdlshb (zdlsh) values (:z)"));
    q.setParam(QStringLiteral("z"), QStringLiteral("X1"));
    q.exec();
    q.setSql(QStringLiteral("insert into cpkcb (xmmc, dj, kcsl, kcje) values (:x, :dj, :sl, :je)"));
    q.setParam(QStringLiteral("x"), QStringLiteral("item"));
    q.setMoney(QStringLiteral("dj"), m);
    q.setParam(QStringLiteral("sl"), 1.5);
    q.setMoney(QStringLiteral("je"), m);
    QCOMPARE(q.exec(), 1);
    q.setSql(QStringLiteral("select dj, kcje, kcsl from cpkcb where xmmc= :x"));
    q.setParam(QStringLiteral("x"), QStringLiteral("item"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.money(QStringLiteral("dj")), m);
    QCOMPARE(q.money(QStringLiteral("KCJE")), m);  // field names ignore case
    QCOMPARE(q.real(QStringLiteral("kcsl")), 1.5);
}

void TestDatabaseLayer::aggregatesOverNoRowsReadZero()
{
    db::Query q(db());
    q.setSql(QStringLiteral("select sum(kcje) as expr1001, max(iid) as m, count(*) as c from cpkcb where xmmc= :x"));
    q.setParam(QStringLiteral("x"), QStringLiteral("nothing"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QVERIFY(q.isNull(QStringLiteral("expr1001")));
    QCOMPARE(q.money(QStringLiteral("expr1001")), Money());
    QCOMPARE(q.integer(QStringLiteral("m")), 0);
    QCOMPARE(q.integer(QStringLiteral("c")), 0);
}

void TestDatabaseLayer::moneySumIsExact()
{
    db::Query q(db());
    const QStringList amounts = {QStringLiteral("0.1"), QStringLiteral("0.2"), QStringLiteral("1.015"),
                                 QStringLiteral("-0.0001"), QStringLiteral("90000000000")};
    int i = 0;
    for (const QString &a : amounts) {
        q.setSql(QStringLiteral("insert into cpkcb (xmmc, kcje) values (:x, :je)"));
        q.setParam(QStringLiteral("x"), QStringLiteral("item%1").arg(i++));
        q.setMoney(QStringLiteral("je"), Money::fromText(a));
        q.exec();
    }
    q.setSql(QStringLiteral("select sum(kcje) as expr1001 from cpkcb"));
    q.open();
    QCOMPARE(q.money(QStringLiteral("expr1001")).toPlainString(), QStringLiteral("90000000001.3149"));
}

// A sum beyond the range of an amount (about 922 trillion) is refused with
// the same message on both back ends, never read back wrapped around:
// SQLite's sum overflows, PostgreSQL's is a numeric that Money cannot hold.
void TestDatabaseLayer::moneyBeyondRangeRefusedAlike()
{
    db::Query q(db());
    for (const QString &item : {QStringLiteral("a"), QStringLiteral("b")}) {
        q.setSql(QStringLiteral("insert into cpkcb (xmmc, kcje) values (:x, :je)"));
        q.setParam(QStringLiteral("x"), item);
        q.setMoney(QStringLiteral("je"), Money::fromText(QStringLiteral("500000000000000")));
        q.exec();
    }
    QString refused;
    Money read;
    try {
        q.setSql(QStringLiteral("select sum(kcje) as expr1001 from cpkcb"));
        q.open();
        read = q.money(QStringLiteral("expr1001"));
    } catch (const db::DbError &e) {
        QCOMPARE(e.kind(), db::DbError::Kind::BadValue);
        refused = e.message();
    }
    QCOMPARE(read, Money());
    QCOMPARE(refused, db::outOfRangeMessage());
    // One of them alone reads as it was written.
    q.setSql(QStringLiteral("select sum(kcje) as expr1001 from cpkcb where xmmc = 'a'"));
    q.open();
    QCOMPARE(q.money(QStringLiteral("expr1001")), Money::fromText(QStringLiteral("500000000000000")));
}

void TestDatabaseLayer::roundedRealAlike_data()
{
    QTest::addColumn<QList<double>>("terms");  // added up in the database, one statement each
    QTest::addColumn<double>("rounded");       // to four decimals
    QTest::newRow("4.1 + 8.2") << QList<double>{4.1, 8.2} << 12.3;
    QTest::newRow("0.1 + 0.2") << QList<double>{0.1, 0.2} << 0.3;
    QTest::newRow("0.3 - 0.1 - 0.2") << QList<double>{0.3, -0.1, -0.2} << 0.0;
    QTest::newRow("negative") << QList<double>{-4.1, -8.2} << -12.3;
    QTest::newRow("five decimals") << QList<double>{1.23456} << 1.2346;
    // A five in the fifth place and nothing after it rounds half to even, as
    // money does and as the windows show points.
    QTest::newRow("half, to the even below") << QList<double>{1.00005} << 1.0;
    QTest::newRow("half, to the even above") << QList<double>{1.00015} << 1.0002;
    QTest::newRow("half, negative") << QList<double>{-1.00005} << -1.0;
    QTest::newRow("half, reached by a sum") << QList<double>{1.00004, 0.00001} << 1.0;
    QTest::newRow("half of the last place") << QList<double>{0.00005} << 0.0;
    QTest::newRow("above half") << QList<double>{1.000051} << 1.0001;
}

// A double rounded in SQL is the nearest double of the rounded decimal on
// both back ends, so that values rounded there compare alike.
void TestDatabaseLayer::roundedRealAlike()
{
    QFETCH(QList<double>, terms);
    QFETCH(double, rounded);
    db::Query q(db());
    q.setSql(u"insert into cpkcb (xmmc, kcsl) values ('x', :k)"_s);
    q.setParam(u"k"_s, terms.first());
    q.exec();
    for (const double term : terms.mid(1)) {
        q.setSql(u"update cpkcb set kcsl = kcsl + :k"_s);
        q.setParam(u"k"_s, term);
        q.exec();
    }
    q.setSql(u"select "_s + db::roundedReal(db().dialect(), u"kcsl"_s, 4) + u" as expr1001 from cpkcb"_s);
    q.open();
    // The doubles in full (QCOMPARE of doubles is fuzzy); + 0.0: a zero
    // counts alike whatever its sign.
    QCOMPARE(QString::number(q.real(u"expr1001"_s) + 0.0, 'g', 17), QString::number(rounded, 'g', 17));
}

void TestDatabaseLayer::dateSpanTakesItsDays_data()
{
    QTest::addColumn<db::DateSpan>("span");
    QTest::addColumn<QStringList>("found");  // of the stamps below, in their order
    const QDate day(2026, 5, 1);
    QTest::newRow("one day") << db::DateSpan::days(day, day)
                             << QStringList{u"2026-05-01"_s, u"2026-05-01 00:00:00"_s, u"2026-05-01 12:30:05"_s,
                                            u"2026-05-01 23:59:59"_s, u"2026-05-01 23:59:59.4"_s};
    QTest::newRow("from the day on") << db::DateSpan::days(day, {})
                                     << QStringList{u"2026-05-01"_s, u"2026-05-01 00:00:00"_s, u"2026-05-01 12:30:05"_s,
                                                    u"2026-05-01 23:59:59"_s, u"2026-05-01 23:59:59.4"_s,
                                                    u"2026-05-02"_s, u"2026-05-02 00:00:00"_s};
    QTest::newRow("up to the day before") << db::DateSpan::days({}, day.addDays(-1))
                                          << QStringList{u"2026-04-30"_s, u"2026-04-30 23:59:59"_s};
    QTest::newRow("up to a time typed, its whole second")
        << db::DateSpan::typed(day.startOfDay(), QDateTime(day, QTime(12, 30, 5)), false)
        << QStringList{u"2026-05-01"_s, u"2026-05-01 00:00:00"_s, u"2026-05-01 12:30:05"_s};
    QTest::newRow("up to a day typed alone, the whole day")
        << db::DateSpan::typed(QDateTime(day, QTime(12, 0)), day.startOfDay(), true)
        << QStringList{u"2026-05-01 12:30:05"_s, u"2026-05-01 23:59:59"_s, u"2026-05-01 23:59:59.4"_s};
}

// A span takes in its days whole, whatever form a date is stored in: with a
// time, with a part of a second (one PostgreSQL keeps within its second), or
// as the day alone, as other programs write it.
void TestDatabaseLayer::dateSpanTakesItsDays()
{
    QFETCH(db::DateSpan, span);
    QFETCH(QStringList, found);
    const QStringList stamps = {u"2026-04-30"_s,          u"2026-04-30 23:59:59"_s,   u"2026-05-01"_s,
                                u"2026-05-01 00:00:00"_s, u"2026-05-01 12:30:05"_s,   u"2026-05-01 23:59:59"_s,
                                u"2026-05-01 23:59:59.4"_s, u"2026-05-02"_s,          u"2026-05-02 00:00:00"_s};
    db::Query q(db());
    for (const QString &stamp : stamps) {
        q.setSql(u"insert into yhczrz (yhmc, drq) values (:stamp, :drq)"_s);
        q.setParam(u"stamp"_s, stamp);
        q.setParam(u"drq"_s, stamp);
        q.exec();
    }
    q.setSql(u"select yhmc from yhczrz where 1=1"_s);
    db::addDateSpan(q, u"drq"_s, span);
    q.addSql(u" order by yhid"_s);
    q.open();
    QCOMPARE(q.texts(u"yhmc"_s), found);
}

void TestDatabaseLayer::identityNeverRepeats()
{
    db::Query q(db());
    auto insert = [&] {
        q.setSql(QStringLiteral("insert into zbjzfjb (fjh, fjmc) values (:h, :m)"));
        q.setParam(QStringLiteral("h"), QStringLiteral("01"));
        q.setParam(QStringLiteral("m"), QStringLiteral("01 大厅"));
        return q.insertReturningId();
    };
    const qint64 first = insert();
    const qint64 second = insert();
    QVERIFY(second > first);
    q.setSql(QStringLiteral("delete from zbjzfjb "));
    QCOMPARE(q.exec(), 2);
    QVERIFY(insert() > second);
}

void TestDatabaseLayer::reusedStatementBindsEachRun()
{
    // A loop over one kept statement: each run takes its own values, a new
    // text is prepared anew, and a failure is still a failure.
    db::Query q(db());
    q.setReusePrepared(true);
    QList<qint64> ids;
    for (int i = 1; i <= 3; ++i) {
        q.setSql(QStringLiteral("insert into zbjzfjb (fjh, fjmc) values (:h, :m)"));
        q.setParam(QStringLiteral("h"), QString::number(i));
        q.setParam(QStringLiteral("m"), QStringLiteral("桌%1").arg(i));
        ids << q.insertReturningId();
    }
    QVERIFY(ids[0] < ids[1] && ids[1] < ids[2]);
    q.setSql(QStringLiteral("update zbjzfjb set fjmc= :m where fjh= :h"));
    q.setParam(QStringLiteral("m"), QStringLiteral("改"));
    q.setParam(QStringLiteral("h"), QStringLiteral("2"));
    QCOMPARE(q.exec(), 1);
    q.setParam(QStringLiteral("h"), QStringLiteral("9"));
    QCOMPARE(q.exec(), 0);
    q.setSql(QStringLiteral("update zbjzfjb set fjmc= :m where fjh= :h"));
    q.setParam(QStringLiteral("m"), QStringLiteral("改"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.exec());  // :h left unbound
    db::Query read(db());
    read.setSql(QStringLiteral("select fjh, fjmc from zbjzfjb order by iid"));
    read.open();
    QCOMPARE(read.recordCount(), 3);
    QCOMPARE(read.valueAt(1, QStringLiteral("fjmc")).toString(), QStringLiteral("改"));
    QCOMPARE(read.valueAt(2, QStringLiteral("fjmc")).toString(), QStringLiteral("桌3"));
    db().failStatementsContaining(QStringLiteral("update zbjzfjb"));
    q.setParam(QStringLiteral("h"), QStringLiteral("1"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.exec());
    db().clearInjectedFailures();
}

void TestDatabaseLayer::failedStatementRollsBackTheTransaction()
{
    db().failStatementsContaining(QStringLiteral("insert into dycsb"));
    db::Query q(db());
    auto countOf = [&](const QString &table) {
        return testsupport::scalar(db(), QStringLiteral("select count(*) as expr1001 from ") + table);
    };
    const qint64 zdlshBefore = countOf(QStringLiteral("zdlshb"));
    const qint64 dycsbBefore = countOf(QStringLiteral("dycsb"));
    bool threw = false;
    try {
        db::TransactionGuard tx(db());
        q.setSql(QStringLiteral("insert into zdlshb (zdlsh) values ('A1')"));
        q.exec();
        q.setSql(QStringLiteral("insert into dycsb (gsmc, dz) values ('x', 'y')"));
        q.exec();
        q.setSql(QStringLiteral("update ckglb set bz= :bz"));
        q.setParam(QStringLiteral("bz"), QStringLiteral("否"));
        q.exec();
        tx.commit();
    } catch (const db::DbError &) {
        threw = true;
    }
    QVERIFY(threw);
    db().clearInjectedFailures();
    QCOMPARE(countOf(QStringLiteral("zdlshb")), zdlshBefore);
    QCOMPARE(countOf(QStringLiteral("dycsb")), dycsbBefore);
    q.setSql(QStringLiteral("select bz from ckglb"));
    q.open();
    QCOMPARE(q.text(QStringLiteral("bz")), QStringLiteral("是"));
    QVERIFY(!db().inTransaction());
}

void TestDatabaseLayer::nestedGuardRollsBackTheOuterTransaction()
{
    db::Query q(db());
    bool threw = false;
    try {
        db::TransactionGuard outer(db());
        q.setSql(QStringLiteral("insert into zdlshb (zdlsh) values ('B1')"));
        q.exec();
        {
            db::TransactionGuard inner(db());
            // left without commit: rolls back everything
        }
        outer.commit();
    } catch (const db::DbError &) {
        threw = true;
    }
    QVERIFY(threw);
    q.setSql(QStringLiteral("select count(*) as expr1001 from zdlshb where zdlsh= 'B1'"));
    q.open();
    QCOMPARE(q.integer(QStringLiteral("expr1001")), 0);
}

void TestDatabaseLayer::namedParametersRepeatAndSkipLiterals()
{
    db::Query q(db());
    q.setSql(QStringLiteral("insert into dycsb (gsmc, dz) values (:name, 'at 12:30 :name')"));
    q.setParam(QStringLiteral("NAME"), QStringLiteral("店"));
    q.exec();
    q.setSql(QStringLiteral("select count(*) as expr1001 from dycsb where gsmc= :name or dz= :name"));
    q.setParam(QStringLiteral("name"), QStringLiteral("店"));
    q.open();
    QCOMPARE(q.integer(QStringLiteral("expr1001")), 1);
    q.setSql(QStringLiteral("select dz from dycsb where gsmc= :name"));
    q.setParam(QStringLiteral("name"), QStringLiteral("店"));
    q.open();
    QCOMPARE(q.text(QStringLiteral("dz")), QStringLiteral("at 12:30 :name"));
}

void TestDatabaseLayer::mismatchedParametersFailLoudly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("bound");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<bool>("keptPrepared");  // run twice through the kept statement
    const QString update = QStringLiteral("update dycsb set gsmc= :gsmc, dz= :dz where gsmc= :old");
    const QString repeated = QStringLiteral("update dycsb set gsmc= :n where gsmc= :n");
    for (const bool kept : {false, true}) {
        const char *const how = kept ? " (kept prepared)" : "";
        const auto row = [how](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QLatin1String(name) + QLatin1String(how))); };
        row("every marker bound") << update << QStringList{"gsmc", "DZ", "old"} << true << kept;
        row("marker repeated, bound once") << repeated << QStringList{"n"} << true << kept;
        // As many names as markers, one of them no marker's.
        row("marker repeated, extra name") << repeated << QStringList{"n", "bz"} << false << kept;
        row("marker left unbound") << update << QStringList{"gsmc", "old"} << false << kept;
        row("misspelt name") << update << QStringList{"gsmc", "dz", "olds"} << false << kept;
        row("extra name") << update << QStringList{"gsmc", "dz", "old", "bz"} << false << kept;
        row("name bound, no markers") << QStringLiteral("update dycsb set dz= 'x'") << QStringList{"dz"} << false << kept;
        row("marker only inside a literal") << QStringLiteral("update dycsb set dz= ':dz'") << QStringList{"dz"} << false << kept;
    }
}

void TestDatabaseLayer::mismatchedParametersFailLoudly()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, bound);
    QFETCH(bool, runs);
    QFETCH(bool, keptPrepared);
    db::Query q(db());
    q.setReusePrepared(keptPrepared);
    q.setSql(sql);
    for (const QString &name : bound)
        q.setParam(name, QStringLiteral("after"));
    if (runs) {
        q.exec();
        if (keptPrepared)
            q.exec();
    } else {
        try {
            q.exec();
            QFAIL("the statement ran");
        } catch (const db::DbError &e) {
            QVERIFY2(e.message().startsWith(u"parameter :"), qPrintable(e.message()));
        }
        // Nothing was written: no NULL and no half-bound update reached the row.
        QCOMPARE(testsupport::scalar(db(), QStringLiteral("select count(*) as expr1001 from dycsb where gsmc is null or dz= 'after' or gsmc= 'after'")), 0);
    }
    // A query that returns rows is checked the same way.
    q.setSql(QStringLiteral("select count(*) as expr1001 from dycsb where dz= :dz"));
    if (!runs) {
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.open());
        q.setParam(QStringLiteral("dz"), QString());
        q.setParam(QStringLiteral("gsmc"), QString());
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.open());
    }
}

void TestDatabaseLayer::rowsStayReadableWhileTableChanges()
{
    db::Query list(db()), change(db());
    list.setSql(QStringLiteral("select * from ccb order by cc"));
    list.open();
    const int rows = list.recordCount();
    QVERIFY(rows > 0);
    change.setSql(QStringLiteral("delete from ccb "));
    change.exec();
    int seen = 0;
    for (list.first(); !list.eof(); list.next())
        seen += list.text(QStringLiteral("cc")).isEmpty() ? 0 : 1;
    QCOMPARE(seen, rows);
}

void TestDatabaseLayer::oneFieldOfEveryRow()
{
    db::Query q(db());
    q.setSql(QStringLiteral("select iid, fjmc from ftydb order by iid"));
    q.open();
    QCOMPARE(q.texts(QStringLiteral("fjmc")), QStringList());
    QCOMPARE(q.integers(QStringLiteral("iid")), QList<qint64>());

    QList<qint64> iids;
    for (const QVariant &name : {QVariant(QStringLiteral("甲")), QVariant(), QVariant(QStringLiteral("丙"))}) {
        q.setSql(QStringLiteral("insert into ftydb (fjmc) values (:m)"));
        q.setParam(QStringLiteral("m"), name);
        iids << q.insertReturningId();
    }
    q.setSql(QStringLiteral("select iid, fjmc from ftydb order by iid"));
    q.open();
    q.next();
    // Every row in order, a null as text() reads it, the field named in any case.
    QCOMPARE(q.texts(QStringLiteral("FJMC")), (QStringList{QStringLiteral("甲"), QString(), QStringLiteral("丙")}));
    QCOMPARE(q.integers(QStringLiteral("iid")), iids);
    // The current row stays.
    QCOMPARE(q.position(), 1);
    QCOMPARE(q.integer(QStringLiteral("iid")), iids.at(1));
    QVERIFY_THROWS_EXCEPTION(db::DbError, q.texts(QStringLiteral("fjh1")));
}

void TestDatabaseLayer::writerHoldsTheDatabaseFromItsBegin()
{
    // B gives up at once instead of waiting: what it meets shows.
    db::ConnectionSettings impatient = testsupport::testDatabase().settings();
    impatient.sqliteBusyTimeoutMs = 0;
    db::Database other(impatient);
    QVERIFY(other.open());
    db::Query a(db());
    db::Query b(other);
    auto insert = [](db::Query &q, const QString &serial) {
        q.setSql(QStringLiteral("insert into zdlshb (zdlsh) values (:s)"));
        q.setParam(QStringLiteral("s"), serial);
        q.exec();
    };

    db::TransactionGuard first(db());
    QCOMPARE(testsupport::scalar(db(), QStringLiteral("select count(*) as expr1001 from zdlshb")), 0);
    if (db().backend() == db::Backend::Sqlite) {
        // The first transaction holds the file from its begin, before it has
        // written anything: a second writer is stopped at its own begin, where
        // it can wait or try again, not halfway through its work.
        try {
            db::TransactionGuard second(other);
            QFAIL("a second write transaction began");
        } catch (const db::DbError &e) {
            QVERIFY2(e.isBusy(), qPrintable(e.message()));
        }
        QVERIFY(!other.inTransaction());
    } else {
        // PostgreSQL's writers of different rows do not wait for each other.
        db::TransactionGuard second(other);
        insert(b, QStringLiteral("B"));
        second.commit();
    }
    insert(a, QStringLiteral("A"));
    first.commit();
    if (db().backend() == db::Backend::Sqlite) {
        db::TransactionGuard second(other);
        insert(b, QStringLiteral("B"));
        second.commit();
    }
    QCOMPARE(testsupport::scalar(db(), QStringLiteral("select count(*) as expr1001 from zdlshb")), 2);
}

void TestDatabaseLayer::twoWritersWaitForEachOther()
{
    // A reads, then writes; B writes meanwhile from another connection. On
    // SQLite a transaction that began as a reader could no longer write once
    // B had committed ("database is locked"); as a writer from its begin, A
    // goes through and B waits for it.
    db::TransactionGuard first(db());
    QCOMPARE(testsupport::scalar(db(), QStringLiteral("select count(*) as expr1001 from zdlshb")), 0);
    QString failure;
    std::thread workstation([&failure] {
        try {
            db::Database other(testsupport::testDatabase().settings());
            QString error;
            if (!other.open(&error))
                throw db::DbError(error);
            db::TransactionGuard tx(other);
            db::Query q(other);
            q.setSql(QStringLiteral("insert into zdlshb (zdlsh) values ('B')"));
            q.exec();
            tx.commit();
        } catch (const db::DbError &e) {
            failure = e.message();
        }
    });
    QString own;
    try {
        db::Query q(db());
        q.setSql(QStringLiteral("insert into zdlshb (zdlsh) values ('A')"));
        q.exec();
        first.commit();
    } catch (const db::DbError &e) {
        own = e.message();
    }
    workstation.join();
    QVERIFY2(own.isEmpty(), qPrintable(own));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(testsupport::scalar(db(), QStringLiteral("select count(*) as expr1001 from zdlshb")), 2);
}

// On both back ends, whatever the server's locale (the test cluster's is
// Chinese): "the first line in order" is the same everywhere.
void TestDatabaseLayer::textSortsByCodePoint()
{
    QStringList texts{QStringLiteral("中"), QStringLiteral("b"), QStringLiteral("啊"), QStringLiteral("B"),
                      QStringLiteral("a"), QStringLiteral("阿"), QStringLiteral("10"), QStringLiteral("9")};
    db::Query q(db());
    q.setSql(QStringLiteral("insert into tdyyb(nr,bz) values(:nr,'T')"));
    for (const QString &t : texts) {
        q.setParam(QStringLiteral("nr"), t);
        q.exec();
    }
    q.setSql(QStringLiteral("select nr from tdyyb order by nr"));
    q.open();
    const QStringList sorted = q.texts(QStringLiteral("nr"));
    texts.sort();  // by UTF-16 code unit: code point order for these
    QCOMPARE(sorted, texts);
    q.setSql(QStringLiteral("select min(nr) as expr1001 from tdyyb"));
    q.open();
    QCOMPARE(q.text(QStringLiteral("expr1001")), QStringLiteral("10"));
}

void TestDatabaseLayer::typedTextRefusedAlike_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("text");     // bound as :t
    QTest::addColumn<QString>("message");  // empty: accepted
    const QString nul = QStringLiteral("青菜") + QChar(u'\0') + QStringLiteral("汤");
    const QString hundred(100, QChar(u'汤'));
    const QString tooLong = db::tooLongMessage(QStringLiteral("nr"), 100);
    QTest::newRow("NUL in a search") << QStringLiteral("select * from tdyyb where nr like :t") << nul << db::nulMessage();
    QTest::newRow("NUL in an insert") << QStringLiteral("insert into tdyyb(nr,bz) values(:t,'T')") << nul << db::nulMessage();
    QTest::newRow("too long in an insert") << QStringLiteral("insert into tdyyb(nr,bz) values(:t,'T')") << hundred + u'汤'
                                           << tooLong;
    QTest::newRow("full width inserted") << QStringLiteral("insert into tdyyb(nr,bz) values(:t,'T')") << hundred
                                         << QString();
    QTest::newRow("too long in an update")
        << QStringLiteral("update tdyyb set bz='Z', nr= :t where nr='x'") << hundred + u'汤' << tooLong;
    // A character outside the basic plane is two UTF-16 units but one character.
    const QString hundredWide = QString::fromUcs4(std::u32string(100, U'\U00020000').data(), 100);
    QTest::newRow("full width of wide characters") << QStringLiteral("insert into tdyyb(nr,bz) values(:t,'T')")
                                                   << hundredWide << QString();
    QTest::newRow("wide characters too long") << QStringLiteral("insert into tdyyb(nr,bz) values(:t,'T')")
                                              << hundredWide + QString::fromUcs4(U"\U00020000", 1) << tooLong;
    QTest::newRow("too long in a search is no write")
        << QStringLiteral("select * from tdyyb where nr= :t") << hundred + u'汤' << QString();
}

// Text that one back end would store and the other refuse is refused on
// both with the same message, and nothing is written.
void TestDatabaseLayer::typedTextRefusedAlike()
{
    QFETCH(QString, statement);
    QFETCH(QString, text);
    QFETCH(QString, message);
    db::Query q(db());
    q.setSql(statement);
    q.setParam(QStringLiteral("t"), text);
    QString refused;
    try {
        if (statement.startsWith(u"select"))
            q.open();
        else
            q.exec();
    } catch (const db::DbError &e) {
        refused = e.message();
    }
    QCOMPARE(refused, message);
    q.setSql(QStringLiteral("select count(*) as expr1001 from tdyyb"));
    q.open();
    QCOMPARE(q.integer(QStringLiteral("expr1001")), message.isEmpty() && statement.startsWith(u"insert") ? 1 : 0);
}

void TestDatabaseLayer::writtenColumnsOfEachForm_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("written");  // "parameter=column", sorted
    QTest::newRow("values") << QStringLiteral("insert into tdyyb(nr,bz) values(:t,'T')") << QStringLiteral("tdyyb")
                            << QStringList{QStringLiteral("t=nr")};
    QTest::newRow("rows of values, quotes holding a comma and a parenthesis")
        << QStringLiteral("insert into t(a, b, c) values (:a, 'x,(y', :c), (:a2, :b2, :c2) on conflict do nothing")
        << QStringLiteral("t")
        << QStringList{QStringLiteral("a2=a"), QStringLiteral("a=a"), QStringLiteral("b2=b"), QStringLiteral("c2=c"),
                       QStringLiteral("c=c")};
    QTest::newRow("a value that is no plain parameter")
        << QStringLiteral("insert into t(a, b) values (coalesce(:x, 1), :b) returning iid") << QStringLiteral("t")
        << QStringList{QStringLiteral("b=b")};
    QTest::newRow("select with a from of its own inside")
        << QStringLiteral("insert into t(a, b, c) select :a, (select max(x) from u), :c from v where w = 'from'")
        << QStringLiteral("t") << QStringList{QStringLiteral("a=a"), QStringLiteral("c=c")};
    QTest::newRow("keyword inside a name")
        << QStringLiteral("insert into t(a, b) select :a, :b_from from v") << QStringLiteral("t")
        << QStringList{QStringLiteral("a=a"), QStringLiteral("b_from=b")};
    QTest::newRow("update, quoted comma")
        << QStringLiteral("update t set a= :a, b= 'x, y', c= :c where d = :d") << QStringLiteral("t")
        << QStringList{QStringLiteral("a=a"), QStringLiteral("c=c")};
    QTest::newRow("update, keyword quoted")
        << QStringLiteral("update t set a= 'where', b= :b where c = :c") << QStringLiteral("t")
        << QStringList{QStringLiteral("b=b")};
    QTest::newRow("update, subquery before returning")
        << QStringLiteral("update t set a= :a, b= (select max(x) from u where y = :y) returning iid")
        << QStringLiteral("t") << QStringList{QStringLiteral("a=a")};
    QTest::newRow("update from") << QStringLiteral("UPDATE t SET a= :A FROM u WHERE u.k = t.k") << QStringLiteral("t")
                                 << QStringList{QStringLiteral("a=a")};
    QTest::newRow("select") << QStringLiteral("select * from t where a= :a") << QString() << QStringList();
}

// The column each bound text is measured against, in every form of insert
// and update the program writes.
void TestDatabaseLayer::writtenColumnsOfEachForm()
{
    QFETCH(QString, statement);
    QFETCH(QString, table);
    QFETCH(QStringList, written);
    QString writtenTable;
    const QHash<QString, QString> columns = db::writtenColumns(statement, &writtenTable);
    QStringList pairs;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        pairs << it.key() + u'=' + it.value();
    pairs.sort();
    QCOMPARE(pairs, written);
    QCOMPARE(writtenTable, table);
}

namespace {

qint64 billSerials(db::Database &database)
{
    return testsupport::scalar(database, QStringLiteral("select count(*) as expr1001 from zdlshb"));
}

qint64 serverProcess(db::Database &database)
{
    return testsupport::scalar(database, QStringLiteral("select pg_backend_pid() as expr1001"));
}

// An administrator's connection beside the program's, opened before the
// program's session is ended from it: the serials it counted then, and the
// server process of the program's session.
struct SessionEnder {
    explicit SessionEnder(db::Database &program)
        : admin(program.settings()), opened(admin.open()), serialsBefore(opened ? billSerials(admin) : 0),
          pid(serverProcess(program))
    {
    }
    // Ends a server process as an administrator would; true when it did.
    bool end(qint64 process)
    {
        db::Query kill(admin);
        kill.setSql(QStringLiteral("select pg_terminate_backend(:pid) as expr1001"));
        kill.setParam(QStringLiteral("pid"), process);
        kill.open();
        return kill.value(QStringLiteral("expr1001")).toBool();
    }

    db::Database admin;
    const bool opened;
    const qint64 serialsBefore;
    const qint64 pid;
};

} // namespace

// PostgreSQL: the server ends the connection in the middle of a transaction
// (an administrator's pg_terminate_backend from another connection). The
// statement is refused with a text that says so, nothing of the transaction
// stays, and the next transaction opens the connection again.
void TestDatabaseLayer::terminatedConnectionIsRefusedThenReopened()
{
    if (db().backend() != db::Backend::Postgres)
        QSKIP("a connection to a server");
    SessionEnder session(db());
    QVERIFY(session.opened);

    db::DbError::Kind kind = db::DbError::Kind::Failure;
    QString message;
    try {
        db::TransactionGuard tx(db());
        db::Query q(db());
        q.setSql(QStringLiteral("insert into zdlshb (zdlsh) values ('T1')"));
        q.exec();
        QVERIFY(session.end(session.pid));
        q.setSql(QStringLiteral("insert into zdlshb (zdlsh) values ('T2')"));
        q.exec();
        tx.commit();
    } catch (const db::DbError &e) {
        kind = e.kind();
        message = e.message();
    }
    QCOMPARE(kind, db::DbError::Kind::ConnectionLost);
    QCOMPARE(message, db::Database::connectionLostMessage());
    QVERIFY(!db().inTransaction());
    QCOMPARE(billSerials(session.admin), session.serialsBefore);

    // The next transaction reconnects and goes through.
    {
        db::TransactionGuard tx(db());
        db::Query q(db());
        q.setSql(QStringLiteral("insert into zdlshb (zdlsh) values ('T3')"));
        q.exec();
        tx.commit();
    }
    QVERIFY(!db().connectionLost());
    QCOMPARE(billSerials(session.admin), session.serialsBefore + 1);
    QVERIFY(serverProcess(db()) != session.pid);

    // When the connection cannot be opened again, the refusal says that the
    // server cannot be reached; once it can, the program goes on.
    const QString name = db().settings().database;
    db::ConnectionSettings maintenance = db().settings();
    maintenance.database = QStringLiteral("postgres");
    db::Database server(maintenance);
    QVERIFY(server.open());
    db::Query alter(server);
    alter.setSql(QStringLiteral("alter database \"%1\" with allow_connections false").arg(name));
    alter.exec();
    session.end(serverProcess(db()));
    for (int attempt = 0; attempt < 2; ++attempt) {
        kind = db::DbError::Kind::Failure;
        try {
            billSerials(db());
        } catch (const db::DbError &e) {
            kind = e.kind();
            message = e.message();
        }
        QCOMPARE(kind, db::DbError::Kind::ConnectionLost);
    }
    QCOMPARE(message, QStringLiteral("无法连接数据库服务器，请检查服务器和网络后重试！"));
    alter.setSql(QStringLiteral("alter database \"%1\" with allow_connections true").arg(name));
    alter.exec();
    QCOMPARE(billSerials(db()), session.serialsBefore + 1);
}

// PostgreSQL: a workstation stopped inside its transaction (a program
// suspended, a network dropped) while it holds a register's turn. The server
// ends its session after the idle timeout, so another workstation's draw from
// the same register goes on; the stopped one, going on, is told at its commit
// that nothing was saved, and its next transaction opens a new connection.
void TestDatabaseLayer::stoppedSessionIsEndedAndToldNothingWasSaved()
{
    if (db().backend() != db::Backend::Postgres)
        QSKIP("a connection to a server");
    const db::NumberRegister serials{QStringLiteral("zdlshb"), QStringLiteral("zdlsh"), 5};
    const QString prefix = QStringLiteral("XH260315009");
    db::ConnectionSettings settings = testsupport::testDatabase().settings();
    settings.idleInTransactionTimeoutMs = 300;
    db::Database stopped(settings);
    QVERIFY(stopped.open());
    const qint64 stoppedProcess = serverProcess(stopped);
    // The other workstation would wait this long for the turn, far past the timeout.
    db::ConnectionSettings patient = testsupport::testDatabase().settings();
    patient.lockTimeoutMs = 10000;
    db::Database other(patient);
    QVERIFY(other.open());

    auto tx = std::make_unique<db::TransactionGuard>(stopped);
    const QString drawn = db::drawNumber(stopped, serials, prefix);
    QString next;
    try {
        db::TransactionGuard otherTx(other);
        next = db::drawNumber(other, serials, prefix);
        otherTx.commit();
    } catch (const db::DbError &e) {
        QFAIL(qPrintable(QStringLiteral("the other workstation's draw: ") + e.message()));
    }
    // The stopped session's draw was rolled back with it: the number is free again.
    QCOMPARE(next, drawn);

    db::DbError::Kind kind = db::DbError::Kind::Failure;
    QString message;
    try {
        tx->commit();
    } catch (const db::DbError &e) {
        kind = e.kind();
        message = e.message();
    }
    QCOMPARE(kind, db::DbError::Kind::ConnectionLost);
    QCOMPARE(message, db::Database::sessionEndedMessage());
    QVERIFY(!stopped.inTransaction());
    tx.reset();

    db::TransactionGuard again(stopped);
    QCOMPARE(db::drawNumber(stopped, serials, prefix), prefix + QStringLiteral("00002"));
    again.commit();
    QVERIFY(serverProcess(stopped) != stoppedProcess);
    QCOMPARE(billSerials(other), 2);
}

// PostgreSQL: the first thing to meet a session the server ended is the
// freeing of a statement kept prepared (a query set to another statement
// inside a transaction). The driver then closes itself and fails every later
// statement with an empty error: that is a lost connection like any other,
// refused with its message, and the next transaction opens the connection
// again, also for a statement that was kept prepared on the old one.
void TestDatabaseLayer::sessionEndedUnderAKeptStatementRecovers()
{
    if (db().backend() != db::Backend::Postgres)
        QSKIP("a connection to a server");
    SessionEnder session(db());
    QVERIFY(session.opened);
    auto insert = [](db::Query &q, const QString &serial) {
        q.setSql(QStringLiteral("insert into zdlshb (zdlsh) values (:s)"));
        q.setParam(QStringLiteral("s"), serial);
        q.exec();
    };

    db::Query kept(db());
    kept.setReusePrepared(true);
    QList<db::DbError::Kind> kinds;
    QStringList messages;
    try {
        db::TransactionGuard tx(db());
        insert(kept, QStringLiteral("T1"));
        QVERIFY(session.end(session.pid));
        kept.setSql(QStringLiteral("update zdlshb set zdlsh = :s where zdlsh = 'none'"));
        kept.setParam(QStringLiteral("s"), QStringLiteral("T2"));
        try {
            kept.exec();
        } catch (const db::DbError &e) {
            kinds << e.kind();
            messages << e.message();
        }
        tx.commit();
    } catch (const db::DbError &e) {
        kinds << e.kind();
        messages << e.message();
    }
    QVERIFY(!kinds.isEmpty());
    for (int i = 0; i < kinds.size(); ++i) {
        QCOMPARE(kinds.at(i), db::DbError::Kind::ConnectionLost);
        QCOMPARE(messages.at(i), db::Database::connectionLostMessage());
    }
    QVERIFY(db().connectionLost());
    QVERIFY(!db().inTransaction());
    QCOMPARE(billSerials(session.admin), session.serialsBefore);

    // The next transaction opens the connection again, and the statement kept
    // prepared on the old one is prepared again on the new.
    {
        db::TransactionGuard tx(db());
        insert(kept, QStringLiteral("T3"));
        insert(kept, QStringLiteral("T4"));
        tx.commit();
    }
    QVERIFY(!db().connectionLost());
    QCOMPARE(billSerials(session.admin), session.serialsBefore + 2);
    QVERIFY(serverProcess(db()) != session.pid);
}

void TestDatabaseLayer::idleThroughARestart_data()
{
    QTest::addColumn<QString>("first");
    QTest::newRow("rows kept") << u"rows kept"_s;
    QTest::newRow("rows read forward") << u"rows read forward"_s;
    QTest::newRow("transaction") << u"transaction"_s;
}

// PostgreSQL: the program's session ended while the program sat idle, as in
// a restart of the server. A first read tells that the connection was lost,
// not that something was not saved, and the next read gives the rows. A
// transaction, which had sent nothing yet, begins on a connection opened
// again and goes through.
void TestDatabaseLayer::idleThroughARestart()
{
    QFETCH(QString, first);
    if (db().backend() != db::Backend::Postgres)
        QSKIP("a connection to a server");
    const auto read = [&](bool forward) -> QStringList {
        db::Query q(db());
        q.setSql(u"select zdlsh from zdlshb where zdlsh like 'R%' order by zdlsh"_s);
        QStringList serials;
        if (forward) {
            db::ForwardQuery rows(db());
            for (rows.open(q); rows.next();)
                serials << rows.value(0).toString();
        } else {
            for (q.open(); !q.eof(); q.next())
                serials << q.text(u"zdlsh"_s);
        }
        return serials;
    };
    exec(u"insert into zdlshb (zdlsh) values ('R1')"_s);
    QVERIFY(testsupport::endServerSession(db()));

    if (first == u"transaction") {
        db::TransactionGuard tx(db());
        exec(u"insert into zdlshb (zdlsh) values ('R2')"_s);
        tx.commit();
        QCOMPARE(read(false), (QStringList{u"R1"_s, u"R2"_s}));
        return;
    }
    const bool forward = first == u"rows read forward";
    std::optional<db::DbError> lost;
    try {
        read(forward);
    } catch (const db::DbError &e) {
        lost = e;
    }
    QVERIFY(lost);
    QCOMPARE(lost->kind(), db::DbError::Kind::ConnectionLost);
    QCOMPARE(lost->message(), db::readConnectionLostMessage());
    QCOMPARE(read(forward), QStringList{u"R1"_s});
}

namespace {

// The lines written to the log while it is installed.
class LogLines
{
public:
    LogLines() : m_previous(qInstallMessageHandler(&LogLines::keep)) { lines().clear(); }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    static QStringList &lines()
    {
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        lines() << QString::fromUtf8(context.category) + u": "_s + text;
    }
    QtMessageHandler m_previous;
};

// While it lives, this process writes no byte to any file: the limit of a
// file's size is 0, and a write fails (EFBIG; the signal that would end the
// process is ignored). Unlike a file's immutable flag, which needs root and
// which tmpfs does not apply to a descriptor opened before it was set, it
// holds on every file system.
class NoFileWrites
{
public:
    NoFileWrites()
        : m_previousSignal(std::signal(SIGXFSZ, SIG_IGN)), m_limited(::getrlimit(RLIMIT_FSIZE, &m_previous) == 0)
    {
        rlimit none = m_previous;
        none.rlim_cur = 0;
        m_limited = m_limited && ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~NoFileWrites()
    {
        if (m_limited)
            ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousSignal);
    }
    NoFileWrites(const NoFileWrites &) = delete;
    NoFileWrites &operator=(const NoFileWrites &) = delete;

    // Whether a write through this descriptor, opened before, really fails.
    bool refuses(int fd) const { return m_limited && ::write(fd, "x", 1) < 0; }

private:
    void (*m_previousSignal)(int);
    rlimit m_previous{};
    bool m_limited;
};

} // namespace

// SQLite: a commit that cannot write the file fails, and SQLite has rolled
// the transaction back by then: the failure is logged once, as the commit's,
// and not again as a failed rollback.
void TestDatabaseLayer::failedCommitIsLoggedOnce()
{
    if (db().backend() != db::Backend::Sqlite)
        QSKIP("a file that cannot be written: SQLite");
    const QByteArray probe = QFile::encodeName(m_ctx->tempPath(u"probe"_s));
    const int probeFd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(probeFd >= 0);
    const auto closeProbe = qScopeGuard([probeFd] { ::close(probeFd); });
    QLoggingCategory::setFilterRules(u"restaurant.db.debug=true"_s);
    const auto plainLog = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    std::optional<db::DbError> failure;
    bool refused = false;
    QStringList logged;
    {
        db::TransactionGuard tx(db());
        db::Query q(db());
        q.setSql(u"insert into zdlshb (zdlsh) values ('C1')"_s);
        q.exec();
        LogLines log;
        NoFileWrites noWrites;
        refused = noWrites.refuses(probeFd);
        if (refused) {
            try {
                tx.commit();
            } catch (const db::DbError &e) {
                failure = e;
            }
        }
        logged = LogLines::lines();
    }
    QVERIFY2(refused, "a write to a file opened before still went through");
    QVERIFY(failure);
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.first().contains(u"commit"_s), qPrintable(logged.first()));
    QVERIFY(!db().inTransaction());
    QCOMPARE(count(u"select count(*) as expr1001 from zdlshb where zdlsh = 'C1'"_s), 0);
}

// PostgreSQL checks a deferred unique index at the commit: the commit's
// failure is told as a statement's would be (one classifier for both).
void TestDatabaseLayer::failureAtCommitIsClassifiedAsAtAStatement()
{
    if (db().backend() != db::Backend::Postgres)
        QSKIP("SQLite checks a unique index at each statement: nothing waits for the commit");
    exec(u"create temporary table deferred_numbers (n integer unique deferrable initially deferred)"_s);
    db::DbError::Kind kind = db::DbError::Kind::Failure;
    QString message;
    try {
        db::TransactionGuard tx(db());
        exec(u"insert into deferred_numbers (n) values (1)"_s);
        exec(u"insert into deferred_numbers (n) values (1)"_s);
        tx.commit();
    } catch (const db::DbError &e) {
        kind = e.kind();
        message = e.message();
    }
    QCOMPARE(kind, db::DbError::Kind::UniqueViolation);
    QCOMPARE(message, u"数据重复，已有相同的记录，不能保存！"_s);
    QVERIFY(!db().inTransaction());
    QCOMPARE(count(u"select count(*) as expr1001 from deferred_numbers"_s), 0);
}

QTEST_GUILESS_MAIN(TestDatabaseLayer)
#include "tst_database.moc"
