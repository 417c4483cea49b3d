// Password hashing: what is stored, and which typed passwords it accepts.

#include "core/dbhouse.h"
#include "core/passwordhash.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Runs without an application object, because only the hashing functions are called.
class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void verify_data();
    void verify();
    void hashesOfOnePasswordDiffer();
    void storedValuesThatAreNoHash_data();
    void storedValuesThatAreNoHash();
    void costOfNewHashesAndRehash();
};

// Verification needs an exact match: a prefix, an added blank or one other character is refused.
// An empty password hashes like any other and accepts only an empty entry.
void TestPasswordHash::verify_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("right digits") << u"1234567"_s << u"1234567"_s << true;
    QTest::newRow("wrong digits") << u"1234567"_s << u"1234568"_s << false;
    QTest::newRow("prefix of the password") << u"1234567"_s << u"123456"_s << false;
    QTest::newRow("password with a blank added") << u"1234567"_s << u"1234567 "_s << false;
    QTest::newRow("empty typed") << u"1"_s << QString() << false;
    QTest::newRow("Chinese password") << u"密码8"_s << u"密码8"_s << true;
    QTest::newRow("Chinese password, other character") << u"密码8"_s << u"密玛8"_s << false;
    QTest::newRow("empty password set, empty typed") << QString() << QString() << true;
    QTest::newRow("empty password set, something typed") << QString() << u"0"_s << false;
}

void TestPasswordHash::verify()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    // Every row hashes its password afresh. The result must look like a hash even for an empty
    // password.
    const QString stored = core::hashPassword(password);
    QVERIFY(core::looksLikePasswordHash(stored));
    QCOMPARE(core::verifyPassword(stored, typed), accepted);
}

// Hashing is not deterministic: two hashes of "1" differ. Each must still verify, so verification
// reads what it needs from the stored string itself.
void TestPasswordHash::hashesOfOnePasswordDiffer()
{
    const QString first = core::hashPassword(u"1"_s);
    const QString second = core::hashPassword(u"1"_s);
    QVERIFY(first != second);
    QVERIFY(core::verifyPassword(first, u"1"_s));
    QVERIFY(core::verifyPassword(second, u"1"_s));
}

// Stored values that are not a whole hash never verify, whatever is typed. This holds even when
// they equal the typed text, as with the empty-password placeholder. A real hash cut to its first
// 40 characters is refused too.
void TestPasswordHash::storedValuesThatAreNoHash_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");

    // A password column that holds the typed text itself must not let it in.
    QTest::newRow("clear text equal to the typed one") << u"123"_s << u"123"_s;
    QTest::newRow("empty column, empty typed") << QString() << QString();
    QTest::newRow("placeholder of an empty password")
        << Tdbhouse::EmptyPasswordPlaceholder << Tdbhouse::EmptyPasswordPlaceholder;
    QTest::newRow("placeholder, empty typed") << Tdbhouse::EmptyPasswordPlaceholder << QString();
    QTest::newRow("hash cut short") << core::hashPassword(u"5"_s).left(40) << u"5"_s;
}

void TestPasswordHash::storedValuesThatAreNoHash()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QVERIFY(!core::verifyPassword(stored, typed));
}

// The hash cost is a setting shared by the whole process. Every switch to the production cost is
// undone before the test ends, so later hashes in the suite stay cheap.
void TestPasswordHash::costOfNewHashesAndRehash()
{
    // The suite hashes at its lower cost; the programs at libsodium's interactive one.
    const core::PasswordHashCost testCost = core::passwordHashCost();
    QVERIFY(testCost.memLimit < core::productionPasswordHashCost().memLimit);
    const QString cheap = core::hashPassword(u"1"_s);

    core::setPasswordHashCostForTests(core::productionPasswordHashCost());
    const QString production = core::hashPassword(u"1"_s);
    core::setPasswordHashCostForTests(testCost);
    // 64 MiB and two passes, written into the hash itself.
    QVERIFY2(production.contains(u"$m=65536,t=2,p=1$"_s), qPrintable(production));
    QVERIFY(core::verifyPassword(production, u"1"_s));

    // passwordNeedsRehash() compares a hash's cost with the current one in both directions. Under
    // the test cost the production hash is flagged; once the cost is switched to production, the
    // cheap hash is flagged instead.
    QVERIFY(!core::passwordNeedsRehash(cheap));
    QVERIFY(core::passwordNeedsRehash(production));
    core::setPasswordHashCostForTests(core::productionPasswordHashCost());
    QVERIFY(core::passwordNeedsRehash(cheap));
    QVERIFY(!core::passwordNeedsRehash(production));
    QVERIFY(!core::passwordNeedsRehash(u"123"_s));  // no hash: nothing to upgrade
    // Restores the suite's cost set at the start.
    core::setPasswordHashCostForTests(testCost);
}

QTEST_APPLESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
