// The benchmark command: runs every registered path beside the bare SQL (or
// the bare program) it needs, each on a fresh database of its own, and
// prints for each the medians and spreads of both sides, their ratio with
// its interval, the path's goal, the rounds run, the statements it issued,
// the peak memory and the load average of the machine (bench/measure.h).
//
//   ledrova-benchmark [--repeat N] [--most N] [--budget S] [--precision P]
//                     [--only TEXT] [--year small|month|full]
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
#include "bench/measure.h"
#include "core/dbsetup.h"

#include <QCommandLineParser>
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// One row of the printed table and one bar of the chart; `goal` of 0 means the path has none, and
// `name` may gain the path's counted size in parentheses once it has been measured.
struct Result {
    QString name;
    double goal = 0;
    bench::Measurement m;
    QString load;  // when the path's rounds ended
};

// Goals of 0 or below print as "-"; others print with one decimal, so 1.5 gives "1.5".
QString goalText(double goal)
{
    return goal > 0 ? QString::number(goal, 'f', 1) : QStringLiteral("-");
}

// Writes one Markdown row in the column order of the header printed before the loop: path and bare
// medians each with their interquartile range, the ratio with its half width, the goal, the
// rounds, the mean statements per run, and both peak memories. Only the first field of the load
// (the 1-minute average) is kept, and " OVER" is appended after the closing bar when the goal was
// missed.
void printRow(const Result &r, bool over)
{
    const bench::Measurement &m = r.m;
    std::printf("| %s | %.2f ± %.2f | %.2f ± %.2f | %.2f ± %.2f | %s | %d | %.0f | %.0f / %.0f | %s |%s\n",
                qPrintable(r.name), m.path.median, m.path.iqr(), m.bare.median, m.bare.iqr(), m.ratio, m.halfWidth,
                qPrintable(goalText(r.goal)), m.rounds, m.statements, m.pathMb, m.bareMb,
                qPrintable(r.load.section(u' ', 0, 0)), over ? " OVER" : "");
    // Flushed so each row appears as soon as its path ends, while later paths still run.
    std::fflush(stdout);
}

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
    const QCommandLineOption repeat(QStringLiteral("repeat"), QStringLiteral("Timed rounds of each path at least."),
                                    QStringLiteral("n"), QStringLiteral("11"));
    const QCommandLineOption most(QStringLiteral("most"), QStringLiteral("Timed rounds of each path at most."),
                                  QStringLiteral("n"), QStringLiteral("1001"));
    const QCommandLineOption budget(QStringLiteral("budget"),
                                    QStringLiteral("Seconds of rounds a path may take beyond the least number."),
                                    QStringLiteral("s"), QStringLiteral("30"));
    const QCommandLineOption precision(QStringLiteral("precision"),
                                       QStringLiteral("Rounds are added until the ratio's 95 % interval is within "
                                                      "this share of it."),
                                       QStringLiteral("share"), QStringLiteral("0.02"));
    const QCommandLineOption only(QStringLiteral("only"), QStringLiteral("Only paths whose name has this text (may be given again)."),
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
    parser.addOptions({repeat, most, budget, precision, only, year, yearFrom, chart, smoke});
    const bench::ConnectionOptions connection;
    connection.addTo(parser);
    parser.process(app);

    // Smoke forces exactly one timed round per path below and keeps a missed goal from setting the
    // exit status.
    const bool isSmoke = parser.isSet(smoke);
    const QStringList chosen = parser.values(only);
    // With no --only every path runs; otherwise a path runs when its name contains any of the
    // given texts, so `--only posting --only "large read"` picks both groups.
    auto isChosen = [&chosen](const bench::Path &path) {
        return chosen.isEmpty() || std::any_of(chosen.cbegin(), chosen.cend(),
                                               [&path](const QString &text) { return path.name.contains(text); });
    };
    bench::Rounds rounds;
    // Each bound is clamped: least is at least 1 and most never below least, so `--repeat 20
    // --most 5` runs 20 to 20 rounds.
    rounds.least = isSmoke ? 1 : qMax(1, parser.value(repeat).toInt());
    rounds.most = isSmoke ? 1 : qMax(rounds.least, parser.value(most).toInt());
    // Unparsable text reads as 0 here: a budget of 0 stops each path as soon as its least rounds
    // are done, and a precision of 0 is met only by a zero half width.
    rounds.budgetS = parser.value(budget).toDouble();
    rounds.precision = parser.value(precision).toDouble();
    const QString yearName = parser.value(year);
    // An unknown size exits with 2 before any database is created.
    if (yearName != QLatin1String("small") && yearName != QLatin1String("month") && yearName != QLatin1String("full")) {
        std::fprintf(stderr, "--year is small, month or full\n");
        return 2;
    }
    const bench::YearSize size = yearName == QLatin1String("small")   ? bench::YearSize::small()
                                 : yearName == QLatin1String("month") ? bench::YearSize::month()
                                                                      : bench::YearSize::full();

    // Kept alive for the whole run, since every path's code reads it.
    core::Context context;  // the clock and the variables the paths read
    QTemporaryDir dir;
    const db::ConnectionSettings server = connection.settings(parser);
    const bool postgres = server.backend == db::Backend::Postgres;
    // On PostgreSQL the --year-from value is a database name, rejected unless plain before it is
    // used.
    if (postgres && parser.isSet(yearFrom) && !bench::isPlainName(parser.value(yearFrom))) {
        std::fprintf(stderr, "--year-from names a database of letters, digits and underscores\n");
        return 2;
    }
    // The prefix carries the process id, so the databases two runs create on one server carry
    // distinct names; everything made through `copies` goes under it.
    bench::DatabaseCopies copies(server, dir.path(),
                                 QStringLiteral("ledrova_bench_%1_").arg(QCoreApplication::applicationPid()));

    QList<Result> results;
    int status = 0;
    try {
        // Both templates are made lazily and once: the empty schema only when a chosen path needs
        // it, the year only when a chosen path needs the year.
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
        // Order of choice: a template already made is reused; --year-from is taken as it stands
        // with nothing generated; otherwise the year is generated into a copy of the empty
        // template, ending yesterday.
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
            // Ends the progress line once generation is done.
            std::fprintf(stderr, "\n");
            return *yearTemplate;
        };

        // The start time and load are kept for the chart caption as well as this header.
        const QString started = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        const QString loadAtStart = bench::loadAverage();
        std::printf("%s, %s year, %s, load average %s (1, 5, 15 min); rounds %d to %d, %g s each beyond the "
                    "least%s\n\n",
                    postgres ? "PostgreSQL" : "SQLite", qPrintable(yearName), qPrintable(started),
                    qPrintable(loadAtStart), rounds.least, rounds.most, rounds.budgetS, isSmoke ? " (smoke)" : "");
        std::printf("| path | path ms | bare ms | ratio ± 95%% | goal | rounds | queries | peak MB path / bare | load |\n");
        std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        std::fflush(stdout);
        // Counts every registered path, skipped ones included, so a path's copy and work directory
        // names follow its place among all paths whatever --only picks.
        int index = 0;
        for (const bench::Path &path : bench::paths()) {
            ++index;
            if (!isChosen(path))
                continue;
            // Each path works on a fresh copy of its template, so one path's writes never reach
            // the next, and the template itself stays untouched.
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
                // Each path gets its own work directory under the temporary one, beside the
                // program's directory for anything it runs.
                bench::Fixture fixture{database, size, QCoreApplication::applicationDirPath(), work, isSmoke};
                r.m = bench::measure(path, fixture, rounds);
                // The path's prepare step may set the counted size, which then becomes part of the
                // printed and charted name.
                if (!fixture.counted.isEmpty())
                    r.name += QStringLiteral(" (%1)").arg(fixture.counted);
            }
            copies.drop(settings);
            r.load = bench::loadAverage();
            // A missed goal needs a positive goal and a ratio strictly above it: 1.62 against 1.5
            // is over, exactly 1.5 is not.
            const bool over = r.goal > 0 && r.m.ratio > r.goal;
            printRow(r, over);
            // The status only records the miss; later paths still run and print.
            if (over && !isSmoke)
                status = 1;
            results << r;
        }
        const QString loadAtEnd = bench::loadAverage();
        std::printf("\nload average at the end: %s\n", qPrintable(loadAtEnd));
        // The bare side of each chosen path is described after the table, in registration order.
        std::printf("\nbare sides:\n");
        for (const bench::Path &path : bench::paths()) {
            if (isChosen(path))
                std::printf("  %s: %s\n", qPrintable(path.name), qPrintable(path.bare));
        }
        if (parser.isSet(chart)) {
            QList<bench::ChartBar> bars;
            for (const Result &r : std::as_const(results))
                bars << bench::ChartBar{r.name, r.m.ratio, r.goal, r.m.roundRatios.q1, r.m.roundRatios.q3};
            const QString title = QStringLiteral("Path time / bare time, %1, %2 year")
                                      .arg(postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"), yearName);
            const QString caption = QStringLiteral("%1; load average %2 at the start, %3 at the end; %4 to %5 rounds")
                                        .arg(started, loadAtStart, loadAtEnd)
                                        .arg(rounds.least)
                                        .arg(rounds.most);
            // A chart that cannot be written ends the run like any other error, with status 2.
            if (!bench::drawRatioChart(bars, title, caption, parser.value(chart)))
                throw std::runtime_error("cannot write the chart " + parser.value(chart).toStdString());
        }
        copies.dropAll();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 2;
    }
    return status;
}
