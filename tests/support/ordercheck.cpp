/*
 * Turns breaks of the transaction order reported by db::OrderCheck into test failures. A break
 * seen on the application's thread fails the running test at once. One seen on another thread
 * waits in pending until failBreaksFromOtherThreads, called on the test thread, fails it.
 */
#include "tests/support/ordercheck.h"
#include "core/db/transactionorder.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include <mutex>

namespace testsupport {

namespace {

std::mutex pendingMutex;
QStringList pending;  // under pendingMutex

bool onTestThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void fail(const QString &breakOfOrder)
{
    const QByteArray message = ("transaction order broken: " + breakOfOrder).toUtf8();
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

} // namespace

void checkTransactionOrder()
{
    db::OrderCheck::enable([](const QString &breakOfOrder) {
        qWarning().noquote() << "transaction order broken:" << breakOfOrder;
        if (onTestThread()) {
            fail(breakOfOrder);
            return;
        }
        const std::lock_guard lock(pendingMutex);
        pending << breakOfOrder;
    });
}

void failBreaksFromOtherThreads()
{
    QStringList found;
    {
        const std::lock_guard lock(pendingMutex);
        // Swapping under the lock empties pending, so each break fails only once, and the failures
        // are raised without holding the mutex.
        found.swap(pending);
    }
    for (const QString &breakOfOrder : std::as_const(found))
        fail(breakOfOrder);
}

} // namespace testsupport
