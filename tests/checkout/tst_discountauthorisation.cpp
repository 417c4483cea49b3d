// The manual discount authorisation: the operator's password against its
// hash, the amount as money against his limit, the setting written to the
// ini file only when authorised; its refusals as a table.

#include "checkout/discountauthorisation.h"
#include "core/db/query.h"
#include "core/dbhouse.h"
#include "core/globalsettings.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using checkout::DiscountAuthorisation;
using checkout::DiscountOutcome;
using testsupport::TestContext;

// Registering DiscountOutcome as a metatype lets the data table carry it as a column and QFETCH
// read it back.
Q_DECLARE_METATYPE(checkout::DiscountOutcome)

class TestDiscountAuthorisation : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    // The context is dropped after every row, so the next row's init builds a new one.
    void cleanup() { m_ctx.reset(); }

    void authorisation_data();
    void authorisation();

private:
    // The amount the ini file holds now.
    QString stored() const
    {
        // This reads the ini file afresh rather than the in-memory settings, so a row sees what
        // authorisation actually wrote to the file.
        TGlobal settings(m_ctx->iniFileName());
        settings.LoadSettings();
        return settings.DiscountAmount;
    }

    // The context is made in init and reset in cleanup. stored() dereferences it, so it is only
    // valid between the two.
    std::unique_ptr<TestContext> m_ctx;
};

void TestDiscountAuthorisation::init()
{
    m_ctx = std::make_unique<TestContext>();
    // The third argument is the password the rows later enter: 123 for 007 and 456 for 008.
    testsupport::insertOperator(db(), u"007"_s, u"小王"_s, u"123"_s, u"007"_s);
    testsupport::insertOperator(db(), u"008"_s, u"小李"_s, u"456"_s, u"008"_s);
    db::Query q(db());
    // Only 007 gets a limit in yfjejx. 008 keeps what insertOperator gave it, which the "no limit
    // counts as 0" row expects to read as 0.
    q.setSql(u"update userk set yfjejx = :limit where dm = '007'"_s);
    // The limit is bound as money, not text, so the column receives 50 as an amount.
    q.setMoney(u"limit"_s, Money::fromText(u"50"_s));
    q.exec();
    // Every row starts with "0" saved to the ini file, so a refused row must leave "0" both in
    // memory and in the file.
    GlobalSettings().DiscountAmount = u"0"_s;
    QVERIFY(GlobalSettings().SaveSettings());
}

void TestDiscountAuthorisation::authorisation_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("confirmed");  // the answer to the question
    QTest::addColumn<DiscountOutcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");

    // One message covers an unknown code, a wrong password and an empty code alike.
    const QString wrong = u"用户编号或密码不对！"_s;
    QTest::newRow("no such operator") << u"099"_s << u"123"_s << u"5"_s << true << DiscountOutcome::WrongOperator
                                      << wrong << u"0"_s;
    QTest::newRow("wrong password") << u"007"_s << u"124"_s << u"5"_s << true << DiscountOutcome::WrongOperator
                                    << wrong << u"0"_s;
    QTest::newRow("empty code") << QString() << QString() << u"5"_s << true << DiscountOutcome::WrongOperator << wrong
                                << u"0"_s;
    QTest::newRow("no amount") << u"007"_s << u"123"_s << QString() << true << DiscountOutcome::NoAmount
                               << u"请输入优惠金额！"_s << u"0"_s;
    // Zero, written as "0" or "0.00", counts as no amount rather than a bad one.
    QTest::newRow("amount 0") << u"007"_s << u"123"_s << u"0"_s << true << DiscountOutcome::NoAmount
                              << u"请输入优惠金额！"_s << u"0"_s;
    QTest::newRow("amount 0.00") << u"007"_s << u"123"_s << u"0.00"_s << true << DiscountOutcome::NoAmount
                                 << u"请输入优惠金额！"_s << u"0"_s;
    // A malformed number and a negative one both give BadAmount, with the same message.
    QTest::newRow("no number") << u"007"_s << u"123"_s << u"5.5.1"_s << true << DiscountOutcome::BadAmount
                               << u"优惠金额格式输入不对！"_s << u"0"_s;
    QTest::newRow("below 0") << u"007"_s << u"123"_s << u"-5"_s << true << DiscountOutcome::BadAmount
                             << u"优惠金额格式输入不对！"_s << u"0"_s;
    // 50.01 is one cent over 007's limit of 50, and the message carries that limit.
    QTest::newRow("above the limit") << u"007"_s << u"123"_s << u"50.01"_s << true << DiscountOutcome::OverLimit
                                     << u"此操作员优惠金额最大不允许超过50元"_s << u"0"_s;
    // Compared as money, not as text: "9" is below 50 although "9" > "50".
    QTest::newRow("below the limit") << u"007"_s << u"123"_s << u"9"_s << true << DiscountOutcome::Authorised
                                     << u"优惠金额设置成功！"_s << u"9"_s;
    // The limit itself is accepted. The ini file keeps the text as typed, "50.00", not a
    // reformatted amount.
    QTest::newRow("the limit itself") << u"007"_s << u"123"_s << u"50.00"_s << true << DiscountOutcome::Authorised
                                      << u"优惠金额设置成功！"_s << u"50.00"_s;
    // 008 has no limit set, so even 1 is over it and the message shows 0.
    QTest::newRow("no limit counts as 0") << u"008"_s << u"456"_s << u"1"_s << true << DiscountOutcome::OverLimit
                                          << u"此操作员优惠金额最大不允许超过0元"_s << u"0"_s;
    // Answering No leaves check's Ready as the result: authorise is not called, no message is
    // expected and "0" stays stored.
    QTest::newRow("No to the question") << u"007"_s << u"123"_s << u"9"_s << false << DiscountOutcome::Ready
                                        << QString() << u"0"_s;
}

void TestDiscountAuthorisation::authorisation()
{
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, amount);
    QFETCH(bool, confirmed);
    QFETCH(DiscountOutcome, outcome);
    QFETCH(QString, message);
    QFETCH(QString, stored);

    DiscountAuthorisation auth(db(), GlobalSettings());
    // check alone produces every refusal. authorise is reached only from Ready and only when the
    // row confirms, which is what the stored column tests.
    DiscountOutcome result = auth.check(code, password, amount);
    if (result == DiscountOutcome::Ready && confirmed)
        result = auth.authorise();
    QCOMPARE(result, outcome);
    QCOMPARE(auth.messageFor(result), message);
    // this-> is required because QFETCH declared a local named stored that hides the member
    // function.
    QCOMPARE(this->stored(), stored);
    // The value is checked in memory as well as on disk, so writing only one of the two fails the
    // row.
    QCOMPARE(GlobalSettings().DiscountAmount, stored);
}

QTEST_MAIN(TestDiscountAuthorisation)
#include "tst_discountauthorisation.moc"
