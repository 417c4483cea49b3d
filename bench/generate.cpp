// The year generator: fills a new database with a restaurant year.
//
//   ledrova-generate --sqlite FILE [--small | --month] [--seed N] [--last-day yyyy-MM-dd]
//   ledrova-generate --backend postgres --host H --port P --user U --database NAME [...]
//
// The SQLite file must not exist yet. On PostgreSQL the database is created
// when it does not exist and must hold no tables when it does; the password
// is taken from RESTAURANT_DB_PASSWORD. The schema and starting rows are
// installed first. Progress goes to the standard error.

#include "core/context.h"
#include "bench/databases.h"
#include "core/db/database.h"
#include "core/dbsetup.h"
#include "core/db/query.h"
#include "bench/yeargenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>


int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills a new database with a generated restaurant year."));
    parser.addHelpOption();
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("New SQLite file."), QStringLiteral("file"));
    // Without --database on PostgreSQL, the year goes into this default name.
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("PostgreSQL database."),
                                      QStringLiteral("name"), QStringLiteral("ledrova_year"));
    const QCommandLineOption small(QStringLiteral("small"), QStringLiteral("A small year (for the test suite)."));
    const QCommandLineOption month(QStringLiteral("month"), QStringLiteral("The full master data, 31 days of bills."));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("n"),
                                  QStringLiteral("1"));
    const QCommandLineOption lastDay(QStringLiteral("last-day"), QStringLiteral("Last day of bills (default yesterday)."),
                                     QStringLiteral("yyyy-MM-dd"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("No progress."));
    parser.addOptions({sqlite, database, small, month, seed, lastDay, quiet});
    const bench::ConnectionOptions connection;
    connection.addTo(parser);
    // process exits at once on --help or on an unknown option.
    parser.process(app);

    core::Context context;
    db::ConnectionSettings settings = connection.settings(parser);
    const bool postgres = settings.backend == db::Backend::Postgres;
    if (postgres) {
        // Replaces the postgres name settings() put there. The name is later spliced into a create
        // statement, hence the check. Usage errors return 2; failures while generating return 1.
        settings.database = parser.value(database);
        if (!bench::isPlainName(settings.database)) {
            std::fprintf(stderr, "the database name may hold letters, digits and underscores only\n");
            return 2;
        }
    } else {
        if (!parser.isSet(sqlite)) {
            std::fprintf(stderr, "name the SQLite file with --sqlite FILE, or use --backend postgres\n");
            return 2;
        }
        settings.sqliteFile = parser.value(sqlite);
        // An existing file is refused rather than added to.
        if (QFileInfo::exists(settings.sqliteFile)) {
            std::fprintf(stderr, "%s exists already; the year goes into a new file\n", qPrintable(settings.sqliteFile));
            return 2;
        }
    }
    // --small wins when both it and --month are set; with neither, the full year is made.
    const bench::YearSize size = parser.isSet(small) ? bench::YearSize::small()
                                 : parser.isSet(month) ? bench::YearSize::month()
                                                       : bench::YearSize::full();
    QDate last = QDate::currentDate().addDays(-1);
    if (parser.isSet(lastDay)) {
        // A value not in the yyyy-MM-dd form, such as one with slashes, gives an invalid date and
        // exit code 2.
        last = QDate::fromString(parser.value(lastDay), QStringLiteral("yyyy-MM-dd"));
        if (!last.isValid()) {
            std::fprintf(stderr, "--last-day wants yyyy-MM-dd\n");
            return 2;
        }
    }
    const bool showProgress = !parser.isSet(quiet);

    QElapsedTimer clock;
    // Started before the database is created and opened, so the elapsed times include setup.
    clock.start();
    try {
        // Both calls connect to the server's postgres database, not to settings.database, so they
        // work before it exists.
        if (postgres && !bench::serverHasDatabase(settings, settings.database))
            bench::runOnServer(settings, QStringLiteral("create database %1").arg(settings.database));
        db::Database db(settings);
        QString error;
        if (!db.open(&error))
            throw std::runtime_error(error.toStdString());
        // Any existing table makes the run fail, so the year only ever goes into an empty
        // database.
        if (!db.handle().tables().isEmpty())
            throw std::runtime_error("the database holds tables already; the year goes into an empty one");
        // The schema and starting rows go in before generateYear writes anything.
        core::installServerSchema(db);
        QString lastStage;
        const bench::YearSummary summary = bench::generateYear(
            db, size, parser.value(seed).toUInt(), last, [&](const QString &stage, qint64 done, qint64 total) {
                if (!showProgress)
                    return;
                std::fprintf(stderr, "\r%-12s %7lld / %-7lld %7.1f s", qPrintable(stage), static_cast<long long>(done),
                             static_cast<long long>(total), clock.elapsed() / 1000.0);
                if (done == total)
                    std::fprintf(stderr, "\n");
                std::fflush(stderr);
            });
        // The summary goes to standard output, apart from the progress on standard error.
        std::printf("%s to %s: %d tables, %d items, %d cards, %lld bills with %lld lines (%lld by card), "
                    "%lld recharges, %lld commission rows, %d stock-in sheets in %.1f s\n",
                    qPrintable(summary.firstDay.toString(Qt::ISODate)), qPrintable(summary.lastDay.toString(Qt::ISODate)),
                    summary.tables, summary.items, summary.cards, static_cast<long long>(summary.bills),
                    static_cast<long long>(summary.lines), static_cast<long long>(summary.cardBills),
                    static_cast<long long>(summary.recharges), static_cast<long long>(summary.commissions),
                    summary.stockSheets, clock.elapsed() / 1000.0);
    } catch (const std::exception &e) {
        // The leading newline ends any progress line left unfinished.
        std::fprintf(stderr, "\ngenerating the year failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
