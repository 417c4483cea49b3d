/*
 * Provides the plain wait (nothing shown, the steady clock, a thread sleep between tries) and the
 * process-wide slot that holds the installed wait. Also keeps the per-thread connect timeout,
 * which ConnectWithin lowers for a scope and puts back when it ends.
 */
#include "core/db/waiting.h"

#include <QThread>
#include <algorithm>
#include <chrono>

namespace db {

namespace {
constexpr int DefaultConnectTimeoutS = 5;
// Per thread: a look-up's cap leaves the connections of other threads alone.
thread_local int g_connectTimeoutS = DefaultConnectTimeoutS;

std::shared_ptr<Waiting> &installed()
{
    // A function-local static, so the plain wait exists on first use whatever the order of static
    // initialisation.
    static std::shared_ptr<Waiting> current = std::make_shared<Waiting>();
    return current;
}
} // namespace

void Waiting::begin(const QString &) {}

void Waiting::end() {}

qint64 Waiting::elapsedMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Waiting::pause(int ms)
{
    QThread::msleep(ms);
}

Waiting &waiting()
{
    return *installed();
}

std::shared_ptr<Waiting> installWaiting(std::shared_ptr<Waiting> waiting)
{
    std::shared_ptr<Waiting> previous = std::move(installed());
    installed() = waiting ? std::move(waiting) : std::make_shared<Waiting>();
    return previous;
}

int connectTimeoutS()
{
    return g_connectTimeoutS;
}

ConnectWithin::ConnectWithin(int seconds) : m_previous(g_connectTimeoutS)
{
    // Only ever lowers the cap: under the default 5, ConnectWithin(2) gives 2, ConnectWithin(10)
    // stays at 5, and ConnectWithin(0) becomes 1.
    g_connectTimeoutS = std::clamp(seconds, 1, m_previous);
}

ConnectWithin::~ConnectWithin()
{
    g_connectTimeoutS = m_previous;
}

} // namespace db
