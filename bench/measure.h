#pragma once
// How the benchmark times a path beside its bare side.
//
// Both sides run in rounds; in every other round the bare side runs first,
// so that neither side always finds the caches as the other left them. The
// number of rounds follows from the spread: after the least number asked
// for, rounds are added until the ratio is known well enough (the 95 %
// interval of the median of the rounds' ratios within the precision asked
// for), or the path's time budget or the most rounds are spent. Peak memory
// is taken from one further run of each side on its own, after the heap has
// given back what earlier work freed.

#include "bench/benchmark.h"

#include <QList>
#include <QString>

namespace bench {

struct Spread {
    double median = 0;
    double q1 = 0, q3 = 0;
    double iqr() const { return q3 - q1; }
};

Spread spreadOf(QList<double> values);

struct Rounds {
    int least = 11;           // rounds at least
    int most = 1001;          // rounds at most
    double budgetS = 30;      // seconds of rounds at most, once `least` are run
    double precision = 0.02;  // wanted half width of the ratio's 95 % interval, relative
};

struct Measurement {
    Spread path, bare;
    Spread roundRatios;   // path / bare of each round
    double ratio = 0;     // median path time / median bare time
    double halfWidth = 0; // estimated half width of the ratio's 95 % interval
    int rounds = 0;
    double statements = 0;  // issued by one run of the path
    double pathMb = 0, bareMb = 0;
};

// Runs the path's prepare, a warm-up of each side, the memory runs and the
// timed rounds.
Measurement measure(const Path &path, Fixture &fixture, const Rounds &rounds);

// The machine's load average over 1, 5 and 15 minutes, as /proc/loadavg has it.
QString loadAverage();

} // namespace bench
