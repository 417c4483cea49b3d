#include "tests/support/workstations.h"
#include "tests/support/testdatabase.h"

#include <stdexcept>
#include <thread>
#include <vector>

namespace testsupport {

QStringList atWorkstations(int count, const std::function<void(db::Database &, int)> &work)
{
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

} // namespace testsupport
