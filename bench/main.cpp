// The benchmark command: runs every registered path beside the bare SQL (or
// the bare program) it needs, each on a fresh database of its own, and
// prints for each the medians and spreads of both sides, their ratio, the
// path's goal, the statements it issued and the peak memory.
//
//   ledrova-benchmark [--repeat N] [--only TEXT] [--year small|month|full]
//                     [--year-from FILE|NAME] [--chart FILE.png] [--smoke]
//                     [--backend postgres --host H --port P --user U]
//
// A path that needs the year works on a copy of a year generated at the
// start (or of the one --year-from names, made by ledrova-generate). The
// PostgreSQL password is taken from RESTAURANT_DB_PASSWORD; the databases
// the command makes on the server are dropped at the end. Exit status 1 when
// a path misses its goal (never with --smoke, the short form the test suite
// runs to keep the command working).

#include "bench/benchmark.h"
#include "bench/chart.h"
#include "core/context.h"
#include "bench/databases.h"
#include "core/dbsetup.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

struct Spread {
    double median = 0;
    double iqr = 0;
};

double percentile(const QList<double> &sorted, double p)
{
    if (sorted.isEmpty())
        return 0;
    const double at = p * double(sorted.size() - 1);
    const int low = int(at);
    const int high = qMin(low + 1, int(sorted.size() - 1));
    return sorted[low] + (sorted[high] - sorted[low]) * (at - low);
}

Spread spread(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return {percentile(values, 0.5), percentile(values, 0.75) - percentile(values, 0.25)};
}

// The peak resident memory of this process since the last reset, in kB.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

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

struct Result {
    QString name;
    Spread path, bare;
    double ratio = 0;
    double goal = 0;
    double queries = 0;
    double pathMb = 0, bareMb = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    // The chart draws text, and the start-up path shows windows: without a
    // screen both happen off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the program's paths beside the bare SQL they need."));
    parser.addHelpOption();
    const QCommandLineOption repeat(QStringLiteral("repeat"), QStringLiteral("Timed runs of each side."),
                                    QStringLiteral("n"), QStringLiteral("11"));
    const QCommandLineOption only(QStringLiteral("only"), QStringLiteral("Only paths whose name has this text."),
                                  QStringLiteral("text"));
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("The generated year: small, month or full."),
                                  QStringLiteral("size"), QStringLiteral("full"));
    const QCommandLineOption yearFrom(QStringLiteral("year-from"),
                                      QStringLiteral("A year made by ledrova-generate (SQLite file or PostgreSQL "
                                                     "database; --year names its size)."),
                                      QStringLiteral("file or name"));
    const QCommandLineOption chart(QStringLiteral("chart"), QStringLiteral("Draw the ratios into this PNG file."),
                                   QStringLiteral("file"));
    const QCommandLineOption smoke(QStringLiteral("smoke"),
                                   QStringLiteral("The short form: every path once, little work, no goal checked."));
    parser.addOptions({repeat, only, year, yearFrom, chart, smoke});
    const bench::ConnectionOptions connection;
    connection.addTo(parser);
    parser.process(app);

    const bool isSmoke = parser.isSet(smoke);
    const int runs = qMax(1, parser.value(repeat).toInt());
    const QString yearName = parser.value(year);
    if (yearName != QLatin1String("small") && yearName != QLatin1String("month") && yearName != QLatin1String("full")) {
        std::fprintf(stderr, "--year is small, month or full\n");
        return 2;
    }
    const bench::YearSize size = yearName == QLatin1String("small")   ? bench::YearSize::small()
                                 : yearName == QLatin1String("month") ? bench::YearSize::month()
                                                                      : bench::YearSize::full();

    core::Context context;  // the clock and the variables the paths read
    QTemporaryDir dir;
    const db::ConnectionSettings server = connection.settings(parser);
    const bool postgres = server.backend == db::Backend::Postgres;
    if (postgres && parser.isSet(yearFrom) && !bench::isPlainName(parser.value(yearFrom))) {
        std::fprintf(stderr, "--year-from names a database of letters, digits and underscores\n");
        return 2;
    }
    bench::DatabaseCopies copies(server, dir.path(),
                                 QStringLiteral("ledrova_bench_%1_").arg(QCoreApplication::applicationPid()));

    QList<Result> results;
    int status = 0;
    try {
        std::optional<db::ConnectionSettings> emptyTemplate, yearTemplate;
        auto emptyDatabase = [&] {
            if (!emptyTemplate) {
                emptyTemplate = copies.create(QStringLiteral("empty"));
                db::Database database(*emptyTemplate);
                QString error;
                if (!database.open(&error))
                    throw std::runtime_error(error.toStdString());
                core::installServerSchema(database);
            }
            return *emptyTemplate;
        };
        auto yearDatabase = [&] {
            if (yearTemplate)
                return *yearTemplate;
            if (parser.isSet(yearFrom)) {
                yearTemplate = copies.existing(parser.value(yearFrom));
                return *yearTemplate;
            }
            yearTemplate = copies.copyOf(emptyDatabase(), QStringLiteral("year"));
            db::Database database(*yearTemplate);
            QString error;
            if (!database.open(&error))
                throw std::runtime_error(error.toStdString());
            QElapsedTimer clock;
            clock.start();
            bench::generateYear(database, size, 1, QDate::currentDate().addDays(-1),
                                [&](const QString &stage, qint64 done, qint64 total) {
                                    std::fprintf(stderr, "\rgenerating the %s year: %-12s %6lld / %-6lld %6.1f s",
                                                 qPrintable(yearName), qPrintable(stage), static_cast<long long>(done),
                                                 static_cast<long long>(total), clock.elapsed() / 1000.0);
                                    std::fflush(stderr);
                                });
            std::fprintf(stderr, "\n");
            return *yearTemplate;
        };

        std::printf("%s, %s year, %d runs of each side%s\n\n", postgres ? "PostgreSQL" : "SQLite", qPrintable(yearName),
                    runs, isSmoke ? " (smoke)" : "");
        std::printf("| path | path ms | bare ms | ratio | goal | queries | peak MB path / bare |\n");
        std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
        std::fflush(stdout);
        int index = 0;
        for (const bench::Path &path : bench::paths()) {
            ++index;
            if (parser.isSet(only) && !path.name.contains(parser.value(only)))
                continue;
            const db::ConnectionSettings source = path.needs == bench::Needs::Year ? yearDatabase() : emptyDatabase();
            const db::ConnectionSettings settings = copies.copyOf(source, QStringLiteral("path%1").arg(index));
            Result r;
            r.name = path.name;
            r.goal = path.goal;
            {
                db::Database database(settings);
                QString error;
                if (!database.open(&error))
                    throw std::runtime_error(error.toStdString());
                const QString work = QDir(dir.path()).filePath(QStringLiteral("work%1").arg(index));
                QDir().mkpath(work);
                bench::Fixture fixture{database, size, QCoreApplication::applicationDirPath(), work, isSmoke};
                path.prepare(fixture);
                path.run(fixture);  // warm the caches of both sides
                path.runBare(fixture);
                QList<double> pathMs, bareMs;
                qint64 pathPeak = 0, barePeak = 0;
                const qint64 statementsBefore = database.statementsRun();
                QElapsedTimer t;
                for (int i = 0; i < runs; ++i) {
                    resetPeakMemory();
                    fixture.childPeakKb = -1;
                    t.start();
                    path.run(fixture);
                    pathMs << t.nsecsElapsed() / 1e6;
                    pathPeak = qMax(pathPeak, fixture.childPeakKb >= 0 ? fixture.childPeakKb : peakMemoryKb());
                    const qint64 statementsAfter = database.statementsRun();
                    resetPeakMemory();
                    fixture.childPeakKb = -1;
                    t.start();
                    path.runBare(fixture);
                    bareMs << t.nsecsElapsed() / 1e6;
                    barePeak = qMax(barePeak, fixture.childPeakKb >= 0 ? fixture.childPeakKb : peakMemoryKb());
                    // The bare side runs no query object; only the path's count.
                    if (i == runs - 1)
                        r.queries = double(statementsAfter - statementsBefore) / runs;
                }
                r.path = spread(pathMs);
                r.bare = spread(bareMs);
                r.ratio = r.bare.median > 0 ? r.path.median / r.bare.median : 0;
                r.pathMb = pathPeak / 1024.0;
                r.bareMb = barePeak / 1024.0;
            }
            const bool over = r.goal > 0 && r.ratio > r.goal;
            std::printf("| %s | %.2f ± %.2f | %.2f ± %.2f | %.2f | %s | %.0f | %.0f / %.0f |%s\n", qPrintable(r.name),
                        r.path.median, r.path.iqr, r.bare.median, r.bare.iqr, r.ratio,
                        r.goal > 0 ? qPrintable(QStringLiteral("%1").arg(r.goal, 0, 'f', 1)) : "-", r.queries,
                        r.pathMb, r.bareMb, over ? " OVER" : "");
            std::fflush(stdout);
            if (over && !isSmoke)
                status = 1;
            results << r;
        }
        std::printf("\nbare sides:\n");
        for (const bench::Path &path : bench::paths()) {
            if (!parser.isSet(only) || path.name.contains(parser.value(only)))
                std::printf("  %s: %s\n", qPrintable(path.name), qPrintable(path.bare));
        }
        if (parser.isSet(chart)) {
            QList<bench::ChartBar> bars;
            for (const Result &r : std::as_const(results))
                bars << bench::ChartBar{r.name, r.ratio, r.goal};
            const QString title = QStringLiteral("Path time / bare time, %1, %2 year (median of %3 runs)")
                                      .arg(postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"), yearName)
                                      .arg(runs);
            if (!bench::drawRatioChart(bars, title, parser.value(chart)))
                throw std::runtime_error("cannot write the chart " + parser.value(chart).toStdString());
        }
        copies.dropAll();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 2;
    }
    return status;
}
