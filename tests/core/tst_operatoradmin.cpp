// The operators' logic without its window: saving a new or changed operator,
// deleting one, and the password change.

#include "core/dbhouse.h"
#include "core/operators.h"
#include "core/passwordhash.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QtTest>

using core::OperatorAdmin;
using core::OperatorDelete;
using core::OperatorFields;
using core::OperatorSave;
using core::PasswordChange;
using testsupport::TestContext;
using namespace Qt::StringLiterals;

using OptionalText = std::optional<QString>;
// These declarations let the QTest data columns carry an optional password and the core field,
// result and enum types. An absent optional stands for a cancelled password box, while an empty
// string stands for a blank entry.
Q_DECLARE_METATYPE(OptionalText)
Q_DECLARE_METATYPE(OperatorFields)
Q_DECLARE_METATYPE(OperatorSave)
Q_DECLARE_METATYPE(OperatorDelete)
Q_DECLARE_METATYPE(PasswordChange)

class TestOperatorAdmin : public QObject
{
    Q_OBJECT
private slots:
    // Each data row gets a fresh context plus one ordinary operator, 007 named 小王 with id 101 and
    // password 123. The expected listings show it sitting beside the admin|admin|001 row.
    void init();
    // Dropping the context keeps rows written by one data row from reaching the next.
    void cleanup() { m_ctx.reset(); }

    void saveNew_data();
    void saveNew();
    void saveChanged_data();
    void saveChanged();
    void remove_data();
    void remove();
    void changePassword_data();
    void changePassword();

private:
    // Every operator as "code|name|id", ordered by code.
    QStringList operators();
    // Returns the stored hash, which the tests check through core::verifyPassword rather than by
    // comparing text.
    QString storedHash(const QString &code);
    // Looks a code up in the admin's own loaded table rather than the database, so it reflects
    // what the admin object holds.
    int rowOf(OperatorAdmin &admin, const QString &code);
    std::unique_ptr<TestContext> m_ctx;
};

void TestOperatorAdmin::init()
{
    m_ctx = std::make_unique<TestContext>();
    testsupport::insertOperator(dbhouse().adoacccon, QStringLiteral("007"), QStringLiteral("小王"), QStringLiteral("123"),
                                QStringLiteral("101"));
}

QStringList TestOperatorAdmin::operators()
{
    return testsupport::operatorRows(dbhouse().adoacccon);
}

QString TestOperatorAdmin::storedHash(const QString &code)
{
    return testsupport::storedPasswordHash(dbhouse().adoacccon, code);
}

int TestOperatorAdmin::rowOf(OperatorAdmin &admin, const QString &code)
{
    const db::TableObject &t = admin.table();
    for (int r = 0; r < t.rowCount(); ++r) {
        // The dm value is trimmed before comparing, so padded stored codes still match.
        if (db::Query::textOf(t.valueAt(r, QStringLiteral("dm"))).trimmed() == code)
            return r;
    }
    // A code missing from the table yields -1.
    return -1;
}

void TestOperatorAdmin::saveNew_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<OptionalText>("password");
    QTest::addColumn<OperatorSave>("result");
    QTest::addColumn<bool>("stillPending");

    // All rows share the password "0456" unless they test the password itself.
    const OptionalText pw = QStringLiteral("0456");
    // Code " 008 " is listed as 008 afterwards, so the code is trimmed before it is stored.
    QTest::newRow("saved") << " 008 " << "小李" << "102" << pw << OperatorSave::Saved << false;
    // A code of only blanks counts as empty after trimming. stillPending being true means the
    // appended row stays open for correction.
    QTest::newRow("empty code") << " " << "小李" << "102" << pw << OperatorSave::EmptyCode << true;
    QTest::newRow("empty name") << "008" << "" << "102" << pw << OperatorSave::EmptyName << true;
    QTest::newRow("empty id") << "008" << "小李" << "" << pw << OperatorSave::EmptyId << true;
    // Id "12" fails on length, while three-character ids such as "102" pass.
    QTest::newRow("id of two digits") << "008" << "小李" << "12" << pw << OperatorSave::IdLength << true;
    // Id 101 already belongs to operator 007.
    QTest::newRow("id taken") << "008" << "小李" << "101" << pw << OperatorSave::DuplicateId << true;
    // Unlike the field errors above, a duplicate code leaves nothing pending.
    QTest::newRow("code taken") << "007" << "小李" << "102" << pw << OperatorSave::DuplicateCode << false;
    // "ADMIN" collides with "admin", so codes are compared without regard to case.
    QTest::newRow("super user in capitals") << "ADMIN" << "小李" << "102" << pw << OperatorSave::DuplicateCode << false;
    // For a new operator, a cancelled box and an empty password both give PasswordMissing.
    QTest::newRow("password box cancelled") << "008" << "小李" << "102" << OptionalText() << OperatorSave::PasswordMissing
                                            << true;
    QTest::newRow("password empty") << "008" << "小李" << "102" << OptionalText(QString()) << OperatorSave::PasswordMissing
                                    << true;
    QTest::newRow("password not a whole number") << "008" << "小李" << "102" << OptionalText(QStringLiteral("1.5"))
                                                 << OperatorSave::PasswordNotNumeric << true;
}

void TestOperatorAdmin::saveNew()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, userId);
    QFETCH(OptionalText, password);
    QFETCH(OperatorSave, result);
    QFETCH(bool, stillPending);
    // The table is opened before append, and the listing is snapshotted so a failed save can be
    // shown to change nothing.
    OperatorAdmin admin(dbhouse());
    admin.open();
    const QStringList before = operators();
    admin.append();
    QCOMPARE(admin.save({code, name, userId}, password), result);
    QCOMPARE(admin.isPending(), stillPending);
    if (result != OperatorSave::Saved) {
        QCOMPARE(operators(), before);
        // Every failing result must map to some message text.
        QVERIFY(!OperatorAdmin::messageFor(result).isEmpty());
        return;
    }
    // Sorted by code, 008 falls between 007 and admin.
    QCOMPARE(operators(), (QStringList{QStringLiteral("007|小王|101"), QStringLiteral("008|小李|102"),
                                       QStringLiteral("admin|admin|001")}));
    const QString hash = storedHash(QStringLiteral("008"));
    // The stored value is a hash, not the typed password, yet it still verifies against it.
    QVERIFY(hash != *password);
    QVERIFY(core::verifyPassword(hash, *password));
    // The saved row also shows up in the admin's table, not only in the database.
    QVERIFY(rowOf(admin, QStringLiteral("008")) >= 0);
}

void TestOperatorAdmin::saveChanged_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<OperatorFields>("fields");
    QTest::addColumn<OptionalText>("password");
    QTest::addColumn<OperatorSave>("result");
    QTest::addColumn<QString>("validPassword");  // of the row afterwards

    // With no password given, the old one, 123, stays valid.
    QTest::newRow("name changed, password kept") << "007" << OperatorFields{u"007"_s, u"王五"_s, u"101"_s} << OptionalText()
                                                 << OperatorSave::Saved << "123";
    // Unlike a new operator, an empty password on an existing one keeps the old password instead
    // of failing.
    QTest::newRow("empty password keeps it") << "007" << OperatorFields{u"007"_s, u"王五"_s, u"101"_s} << OptionalText(QString())
                                             << OperatorSave::Saved << "123";
    QTest::newRow("new password") << "007" << OperatorFields{u"007"_s, u"王五"_s, u"101"_s} << OptionalText(QStringLiteral("789"))
                                  << OperatorSave::Saved << "789";
    QTest::newRow("code changed") << "007" << OperatorFields{u"009"_s, u"小王"_s, u"101"_s} << OptionalText() << OperatorSave::Saved
                                  << "123";
    // Id 001 belongs to the super user, so reusing it is a duplicate.
    QTest::newRow("id of the super user") << "007" << OperatorFields{u"007"_s, u"小王"_s, u"001"_s} << OptionalText()
                                          << OperatorSave::DuplicateId << "123";
    // "Admin" in mixed case still collides with the super user's code.
    QTest::newRow("code of the super user") << "007" << OperatorFields{u"Admin"_s, u"小王"_s, u"101"_s} << OptionalText()
                                            << OperatorSave::DuplicateCode << "123";
    // The super user's row cannot be saved at all, and its password "1" stays unchanged.
    QTest::newRow("super user's row") << "admin" << OperatorFields{u"admin"_s, u"管理员"_s, u"001"_s} << OptionalText()
                                      << OperatorSave::SuperUser << "1";
}

void TestOperatorAdmin::saveChanged()
{
    QFETCH(QString, row);
    QFETCH(OperatorFields, fields);
    QFETCH(OptionalText, password);
    QFETCH(OperatorSave, result);
    QFETCH(QString, validPassword);
    OperatorAdmin admin(dbhouse());
    admin.open();
    const QStringList before = operators();
    admin.beginEdit(rowOf(admin, row));
    QCOMPARE(admin.save(fields, password), result);
    // After a successful save the hash lives under the new code, such as 009. After a failure it
    // stays under the original code.
    const QString code = result == OperatorSave::Saved ? fields.code : row;
    if (result == OperatorSave::Saved) {
        QVERIFY(!admin.isPending());
        QVERIFY(operators().contains(fields.code + u'|' + fields.name + u'|' + fields.userId));
        // An edit replaces the row in place: the new triple appears and the count is unchanged.
        QCOMPARE(operators().size(), before.size());
    } else {
        QCOMPARE(operators(), before);
    }
    // validPassword shows whether the password was kept or replaced.
    QVERIFY(core::verifyPassword(storedHash(code), validPassword));
}

void TestOperatorAdmin::remove_data()
{
    QTest::addColumn<QString>("code");  // empty: a new operator is pending
    QTest::addColumn<OperatorDelete>("result");
    QTest::addColumn<int>("remaining");

    // Deleting 007 leaves only the admin row.
    QTest::newRow("operator") << "007" << OperatorDelete::Deleted << 1;
    QTest::newRow("super user") << "admin" << OperatorDelete::SuperUser << 2;
    // Dropping a pending row removes no stored operator, so both rows remain.
    QTest::newRow("pending new operator") << "" << OperatorDelete::NewRowDropped << 2;
}

void TestOperatorAdmin::remove()
{
    QFETCH(QString, code);
    QFETCH(OperatorDelete, result);
    QFETCH(int, remaining);
    // Grants stay with the code, for an operator added later under it.
    db::Query q(dbhouse().adoacccon);
    // The grant is written before the table is opened.
    q.setSql(QStringLiteral("insert into yhqxb (loginuser, funcename, funccname) values ('007', 'N1', '甲')"));
    q.exec();
    OperatorAdmin admin(dbhouse());
    admin.open();
    // Even in the pending case, remove gets 007's row index. The result NewRowDropped shows that a
    // pending new row takes precedence over the row passed in.
    int row = rowOf(admin, QStringLiteral("007"));
    if (code.isEmpty())
        admin.append();
    else
        row = rowOf(admin, code);
    QCOMPARE(admin.remove(row), result);
    // Whatever the outcome, nothing is left pending.
    QVERIFY(!admin.isPending());
    QCOMPARE(operators().size(), remaining);
    // The loaded table and the database must agree on the count.
    QCOMPARE(admin.table().rowCount(), remaining);
    // The grant for 007 survives in all three cases, including the deletion.
    QCOMPARE(testsupport::scalar(dbhouse().adoacccon, QStringLiteral("select count(*) as expr1001 from yhqxb where loginuser = '007'")), 1);

    // The last operator stays.
    if (result == OperatorDelete::Deleted) {
        // checkDelete takes no row, so with only admin left it answers LastOperator.
        QCOMPARE(admin.checkDelete(), OperatorDelete::LastOperator);
        QCOMPARE(OperatorAdmin::messageFor(OperatorDelete::LastOperator), QStringLiteral("系统至少要有一条用户登录记录!"));
    }
}

void TestOperatorAdmin::changePassword_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<PasswordChange>("result");
    QTest::addColumn<QString>("validPassword");

    // The leading blank in " 007" is accepted, so the code is trimmed here too.
    QTest::newRow("changed") << " 007" << "123" << "456" << PasswordChange::Changed << "456";
    QTest::newRow("wrong old password") << "007" << "124" << "456" << PasswordChange::WrongOldPassword << "123";
    QTest::newRow("new not a whole number") << "007" << "123" << "4a" << PasswordChange::NotNumeric << "123";
    // An unknown code reports WrongOldPassword rather than a separate result.
    QTest::newRow("no such operator") << "008" << "123" << "456" << PasswordChange::WrongOldPassword << "123";
}

void TestOperatorAdmin::changePassword()
{
    QFETCH(QString, code);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(PasswordChange, result);
    QFETCH(QString, validPassword);
    OperatorAdmin admin(dbhouse());
    // open() is never called, so a password change does not need the table loaded.
    QCOMPARE(admin.changePassword(code, oldPassword, newPassword), result);
    // The check always reads 007's hash; for the 008 row this confirms that 007's password was
    // left alone.
    QVERIFY(core::verifyPassword(storedHash(QStringLiteral("007")), validPassword));
    QVERIFY(!OperatorAdmin::messageFor(result).isEmpty());
}

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestOperatorAdmin)
#include "tst_operatoradmin.moc"
