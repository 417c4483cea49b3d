// Numbers drawn from a register on a table other than the bill serials': the
// recharge vouchers (czpzb, keyed by a four-digit voucher number), as the
// card windows will draw them.

#include "core/dbhouse.h"
#include "core/db/numberregister.h"
#include "core/db/query.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"

#include <QtTest>

using testsupport::TestContext;
using namespace Qt::StringLiterals;

class TestNumberRegister : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init() { m_ctx = std::make_unique<TestContext>(); }
    void cleanup() { m_ctx.reset(); }

    void nextNumber_data();
    void nextNumber();
    void drawTakesTheNumberWithItsTransaction();
    void drawsOfAnotherPrefixDoNotWait();

private:
    void storeVouchers(const QStringList &numbers);
    QStringList vouchers();
    std::unique_ptr<TestContext> m_ctx;
};

namespace {
const db::NumberRegister Vouchers{u"czpzb"_s, u"czpzh"_s, 4};
const QString Prefix = u"CZ260315009"_s;
} // namespace

void TestNumberRegister::storeVouchers(const QStringList &numbers)
{
    db::Query q(db());
    for (const QString &n : numbers) {
        q.setSql(u"insert into czpzb (czpzh) values (:n)"_s);
        q.setParam(u"n"_s, n);
        q.exec();
    }
}

QStringList TestNumberRegister::vouchers()
{
    db::Query q(db());
    q.setSql(u"select czpzh from czpzb order by czpzh"_s);
    q.open();
    return q.texts(u"czpzh"_s);
}

void TestNumberRegister::nextNumber_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");  // empty: refused
    QTest::newRow("none yet") << QStringList{} << Prefix + u"0001"_s;
    QTest::newRow("after the highest of the prefix")
        << QStringList{Prefix + u"0041"_s, Prefix + u"0007"_s, u"CZ2603150100099"_s, u"CZ2603140090500"_s}
        << Prefix + u"0042"_s;
    QTest::newRow("used up") << QStringList{Prefix + u"9999"_s} << QString();
    QTest::newRow("no digits after the prefix") << QStringList{Prefix + u"00x1"_s} << QString();
}

void TestNumberRegister::nextNumber()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    storeVouchers(stored);
    db::Query q(db());
    if (expected.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::nextNumber(q, Vouchers, Prefix));
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::drawNumber(db(), Vouchers, Prefix));
    } else {
        QCOMPARE(db::nextNumber(q, Vouchers, Prefix), expected);
        QCOMPARE(db::drawNumber(db(), Vouchers, Prefix), expected);
    }
    QCOMPARE(vouchers().size(), stored.size() + (expected.isEmpty() ? 0 : 1));
}

void TestNumberRegister::drawTakesTheNumberWithItsTransaction()
{
    {
        // The voucher row is drawn bare and filled in the same transaction.
        db::TransactionGuard tx(db());
        const QString number = db::drawNumber(db(), Vouchers, Prefix);
        QCOMPARE(number, Prefix + u"0001"_s);
        db::Query q(db());
        q.setSql(u"update czpzb set khkh= :khkh, jsr= :jsr where czpzh= :n"_s);
        q.setParam(u"khkh"_s, u"8001"_s);
        q.setParam(u"jsr"_s, u"小王"_s);
        q.setParam(u"n"_s, number);
        QCOMPARE(q.exec(), 1);
        tx.commit();
    }
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from czpzb where khkh= '8001' and fkbz= '否'"_s), 1);
    {
        // Rolled back with its transaction, a number is free again.
        db::TransactionGuard tx(db());
        QCOMPARE(db::drawNumber(db(), Vouchers, Prefix), Prefix + u"0002"_s);
    }
    QCOMPARE(db::drawNumber(db(), Vouchers, Prefix), Prefix + u"0002"_s);
    // A proposal still free is kept; a taken one gives the next free number.
    QCOMPARE(db::drawNumber(db(), Vouchers, Prefix, Prefix + u"0005"_s), Prefix + u"0005"_s);
    QCOMPARE(db::drawNumber(db(), Vouchers, Prefix, Prefix + u"0002"_s), Prefix + u"0006"_s);
    // The caller may insert the whole row itself.
    db::Query full(db());
    const auto storeRow = [&full](const QString &number) {
        full.setSql(u"insert into czpzb (czpzh, khkh) values (:n, '8002') on conflict do nothing"_s);
        full.setParam(u"n"_s, number);
        return full.exec() == 1;
    };
    QCOMPARE(db::drawNumber(db(), Vouchers, Prefix, storeRow, Prefix + u"0006"_s), Prefix + u"0007"_s);
    QCOMPARE(vouchers(), (QStringList{Prefix + u"0001"_s, Prefix + u"0002"_s, Prefix + u"0005"_s, Prefix + u"0006"_s,
                                      Prefix + u"0007"_s}));
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from czpzb where khkh= '8002'"_s), 1);
}

// PostgreSQL: a workstation holds its draw's turn until its transaction ends
// (stopped there, say). Another operator's draw from the same register cannot
// give the same number and goes on; the same prefix waits its turn.
void TestNumberRegister::drawsOfAnotherPrefixDoNotWait()
{
    if (db().backend() != db::Backend::Postgres)
        QSKIP("SQLite holds the whole file from a transaction's begin: draws never overlap");
    db::TransactionGuard holding(db());
    QCOMPARE(db::drawNumber(db(), Vouchers, Prefix), Prefix + u"0001"_s);

    db::ConnectionSettings settings = testsupport::testDatabase().settings();
    settings.lockTimeoutMs = 1000;
    db::Database other(settings);
    QVERIFY(other.open());
    const auto drawIn = [&other](const QString &prefix) {
        db::TransactionGuard tx(other);
        const QString number = db::drawNumber(other, Vouchers, prefix);
        tx.commit();
        return number;
    };
    const QString otherPrefix = u"CZ260315010"_s;
    try {
        QCOMPARE(drawIn(otherPrefix), otherPrefix + u"0001"_s);
    } catch (const db::DbError &e) {
        QFAIL(qPrintable(u"another prefix: "_s + e.message()));
    }
    bool waited = false;
    try {
        drawIn(Prefix);
    } catch (const db::DbError &e) {
        waited = e.isBusy();
    }
    QVERIFY2(waited, "a draw of the held prefix did not wait for its turn");
    holding.commit();
    QCOMPARE(vouchers(), (QStringList{Prefix + u"0001"_s, otherPrefix + u"0001"_s}));
}

QTEST_GUILESS_MAIN(TestNumberRegister)
#include "tst_numberregister.moc"
