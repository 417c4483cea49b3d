#include "bench/measure.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <malloc.h>

namespace bench {

namespace {

double percentile(const QList<double> &sorted, double p)
{
    if (sorted.isEmpty())
        return 0;
    const double at = p * double(sorted.size() - 1);
    const int low = int(at);
    const int high = qMin(low + 1, int(sorted.size() - 1));
    return sorted[low] + (sorted[high] - sorted[low]) * (at - low);
}

// The peak resident memory of this process since the last reset, in kB.
qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Gives freed heap back to the system, then sets the peak to what is
// resident now: what an earlier path freed but the heap kept would
// otherwise count as the next path's.
void resetPeakMemory()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        clear.write("5");
}

qint64 statementsOf(const Fixture &f)
{
    qint64 n = f.database.statementsRun();
    for (const db::Database *d : f.alsoCounted)
        n += d->statementsRun();
    return n;
}

void ready(const Path &path, Fixture &f)
{
    if (path.beforeEach)
        path.beforeEach(f);
}

double peakMbOfOneRun(const Path &path, const std::function<void(Fixture &)> &side, Fixture &f)
{
    ready(path, f);
    resetPeakMemory();
    f.childPeakKb = -1;
    side(f);
    return double(f.childPeakKb >= 0 ? f.childPeakKb : peakMemoryKb()) / 1024.0;
}

// Half width of the 95 % interval of a median, from the interquartile range
// (a normal spread's standard deviation is IQR / 1.349; the median's standard
// error is 1.2533 standard deviations over the root of the count).
double medianHalfWidth(const Spread &s, int count)
{
    return 1.96 * 1.2533 * (s.iqr() / 1.349) / std::sqrt(double(qMax(1, count)));
}

} // namespace

Spread spreadOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return {percentile(values, 0.5), percentile(values, 0.25), percentile(values, 0.75)};
}

Measurement measure(const Path &path, Fixture &f, const Rounds &rounds)
{
    path.prepare(f);
    // Warm the caches of both sides.
    ready(path, f);
    path.run(f);
    ready(path, f);
    path.runBare(f);

    Measurement m;
    m.pathMb = peakMbOfOneRun(path, path.run, f);
    m.bareMb = peakMbOfOneRun(path, path.runBare, f);

    QList<double> pathMs, bareMs, ratios;
    qint64 statements = 0;
    QElapsedTimer spent;
    spent.start();
    QElapsedTimer t;
    auto timePath = [&] {
        ready(path, f);
        const qint64 before = statementsOf(f);
        t.start();
        path.run(f);
        pathMs << t.nsecsElapsed() / 1e6;
        statements += statementsOf(f) - before;
    };
    auto timeBare = [&] {
        ready(path, f);
        t.start();
        path.runBare(f);
        bareMs << t.nsecsElapsed() / 1e6;
    };
    for (int i = 0; i < rounds.most; ++i) {
        if (i % 2 == 0) {
            timePath();
            timeBare();
        } else {
            timeBare();
            timePath();
        }
        ratios << (bareMs.last() > 0 ? pathMs.last() / bareMs.last() : 0);
        if (i + 1 < rounds.least)
            continue;
        m.roundRatios = spreadOf(ratios);
        const bool known = medianHalfWidth(m.roundRatios, int(ratios.size()))
                           <= rounds.precision * m.roundRatios.median;
        if (known || spent.elapsed() / 1000.0 >= rounds.budgetS)
            break;
    }
    m.rounds = int(ratios.size());
    m.path = spreadOf(pathMs);
    m.bare = spreadOf(bareMs);
    m.roundRatios = spreadOf(ratios);
    m.ratio = m.bare.median > 0 ? m.path.median / m.bare.median : 0;
    m.halfWidth = medianHalfWidth(m.roundRatios, m.rounds);
    m.statements = double(statements) / m.rounds;
    return m;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> fields = file.readAll().split(' ');
    return QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(fields.value(0)), QString::fromLatin1(fields.value(1)),
                                          QString::fromLatin1(fields.value(2)));
}

} // namespace bench
