// The last guard around event handlers: an exception a handler let through
// is told to the user and the program goes on.

#include "core/ui/guardedapplication.h"
#include "tests/support/testcontext.h"

#include <QPushButton>
#include <QtTest>
#include <stdexcept>

using testsupport::TestContext;

class TestGuardedApplication : public QObject
{
    Q_OBJECT
private slots:
    void escapedExceptionIsToldAndSurvived_data();
    void escapedExceptionIsToldAndSurvived();
};

void TestGuardedApplication::escapedExceptionIsToldAndSurvived_data()
{
    QTest::addColumn<bool>("overflow");
    QTest::newRow("amount out of range") << true;
    QTest::newRow("anything else") << false;
}

// The slot throws on every click; the application object built in main() is expected to catch each
// exception at the event loop, tell the user, and carry on.
void TestGuardedApplication::escapedExceptionIsToldAndSurvived()
{
    QFETCH(bool, overflow);
    TestContext ctx(false);
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        if (overflow)
            throw std::overflow_error("amount of money out of range");
        throw std::runtime_error("boom");
    });
    button.show();
    // Two clicks: the second one runs only if the loop survived the first exception.
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);  // still running, still answering
    // One message per escaped exception.
    QCOMPARE(ctx.prompt().texts().size(), 2);
    if (overflow)
        QCOMPARE(ctx.prompt().lastText(), QStringLiteral("数量或金额太大，超出了允许的范围，操作没有完成！"));
    else
        QVERIFY(ctx.prompt().lastText().contains(QStringLiteral("boom")));
}

int main(int argc, char *argv[])
{
    // A custom main, instead of QTEST_MAIN, so that the running application is the guarded one and
    // catches what handlers throw.
    core::GuardedApplication app(argc, argv);
    TestGuardedApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guardedapplication.moc"
