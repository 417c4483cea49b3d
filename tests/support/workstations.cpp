/*
 * Runs work on many connections at once and reads PostgreSQL's view of sessions and locks for
 * tests of concurrent access. atWorkstations starts one thread per workstation, each opening its
 * own connection from testDatabase().settings(), and collects errors. The other helpers read
 * pg_backend_pid, pg_stat_activity and pg_blocking_pids.
 */
#include "tests/support/workstations.h"
#include "tests/support/sessionend.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"

#include <QDeadlineTimer>
#include <QThread>

#include <stdexcept>
#include <thread>
#include <vector>

namespace testsupport {

QStringList atWorkstations(int count, const std::function<void(db::Database &, int)> &work)
{
    // Sized before any thread starts and written only at index n by thread n, so the threads need
    // no lock; the captures by reference hold because every thread is joined before return.
    std::vector<QString> failures(count);
    std::vector<std::thread> threads;
    for (int n = 0; n < count; ++n) {
        threads.emplace_back([&work, &failures, n] {
            try {
                db::Database connection(testDatabase().settings());
                QString error;
                if (!connection.open(&error)) {
                    failures[n] = error;
                    return;
                }
                work(connection, n);
            } catch (const db::DbError &e) {
                failures[n] = e.message();
            } catch (const std::exception &e) {
                failures[n] = QString::fromUtf8(e.what());
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    QStringList out;
    for (int n = 0; n < count; ++n) {
        if (!failures[n].isEmpty())
            out << QStringLiteral("workstation %1: %2").arg(n).arg(failures[n]);
    }
    return out;
}

qint64 serverProcess(db::Database &connection)
{
    return scalar(connection, QStringLiteral("select pg_backend_pid() as expr1001"));
}

bool endServerSession(db::Database &connection)
{
    const qint64 process = serverProcess(connection);
    db::Database admin(connection.settings());
    // A second connection with the same settings ends the session; exactly one true result from
    // pg_terminate_backend is required.
    if (!admin.open()
        || scalar(admin, QStringLiteral("select count(*) as expr1001 from (select pg_terminate_backend(%1) as ended) t "
                                     "where ended").arg(process)) != 1)
        return false;
    // The session ends when its process has taken the signal.
    const QString alive = QStringLiteral("select count(*) as expr1001 from pg_stat_activity where pid = %1").arg(process);
    // Polled every 10 ms for up to 20 seconds, since the process may still be listed just after
    // the signal.
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(10)) {
        if (scalar(admin, alive) == 0)
            return true;
    }
    return false;
}

bool waitUntilBlocked(db::Database &watch, qint64 waiter, qint64 holder, int timeoutMs)
{
    // Counts only holder among the processes blocking waiter, so a block by any other session
    // gives 0.
    const QString sql = QStringLiteral("select count(*) as expr1001 from unnest(pg_blocking_pids(%1)) as b(pid) "
                                       "where b.pid = %2").arg(waiter).arg(holder);
    for (QDeadlineTimer deadline(timeoutMs); !deadline.hasExpired(); QThread::msleep(10)) {
        if (scalar(watch, sql) > 0)
            return true;
    }
    return false;
}

} // namespace testsupport
