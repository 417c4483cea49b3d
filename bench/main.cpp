// The benchmark command: runs every registered path beside the bare SQL it
// needs on a fresh database and prints the ratio of their times.
//
//   ledrova-benchmark [--repeat N] [--only TEXT]
//                     [--backend postgres --host H --port P --user U]
// The PostgreSQL password is taken from RESTAURANT_DB_PASSWORD. A database of
// the benchmark's own is created on the server and dropped afterwards.
// Exit status 1 when a path is slower than its limit.

#include "benchmark.h"
#include "context.h"
#include "dbsetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

double median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

void onServer(const db::ConnectionSettings &server, const QString &statement)
{
    db::ConnectionSettings maintenance = server;
    maintenance.database = QStringLiteral("postgres");
    db::Database database(maintenance);
    QString error;
    if (!database.open(&error))
        throw std::runtime_error(error.toStdString());
    QSqlQuery q(database.handle());
    if (!q.exec(statement))
        throw std::runtime_error(statement.toStdString());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the program's paths beside the bare SQL they need."));
    parser.addHelpOption();
    const QCommandLineOption repeat(QStringLiteral("repeat"), QStringLiteral("Timed runs of each side."),
                                    QStringLiteral("n"), QStringLiteral("31"));
    const QCommandLineOption only(QStringLiteral("only"), QStringLiteral("Only paths whose name has this text."),
                                  QStringLiteral("text"));
    const QCommandLineOption backend(QStringLiteral("backend"), QStringLiteral("sqlite or postgres."),
                                     QStringLiteral("name"), QStringLiteral("sqlite"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("PostgreSQL host."), QStringLiteral("host"),
                                  QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("PostgreSQL port."), QStringLiteral("port"),
                                  QStringLiteral("5432"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("PostgreSQL user."), QStringLiteral("user"),
                                  QStringLiteral("postgres"));
    parser.addOptions({repeat, only, backend, host, port, user});
    parser.process(app);
    const int runs = qMax(1, parser.value(repeat).toInt());

    core::Context context;  // the clock the paths read
    QTemporaryDir dir;
    db::ConnectionSettings settings;
    const bool postgres = parser.value(backend) == QLatin1String("postgres");
    if (postgres) {
        settings.backend = db::Backend::Postgres;
        settings.host = parser.value(host);
        settings.port = parser.value(port).toInt();
        settings.user = parser.value(user);
        settings.password = qEnvironmentVariable("RESTAURANT_DB_PASSWORD");
        settings.database = QStringLiteral("ledrova_bench_%1").arg(QCoreApplication::applicationPid());
    } else {
        settings.backend = db::Backend::Sqlite;
        settings.sqliteFile = dir.filePath(QStringLiteral("bench.db"));
    }

    int status = 0;
    try {
        if (postgres)
            onServer(settings, QStringLiteral("create database %1").arg(settings.database));
        {
            db::Database database(settings);
            QString error;
            if (!database.open(&error))
                throw std::runtime_error(error.toStdString());
            core::installServerSchema(database);
            std::printf("%-40s %12s %12s %8s %6s\n", "path", "program ms", "bare SQL ms", "ratio", "limit");
            for (const bench::Path &path : bench::paths()) {
                if (parser.isSet(only) && !path.name.contains(parser.value(only)))
                    continue;
                path.prepare(database);
                path.run(database);  // warm the caches of both sides
                path.runBare(database);
                QList<qint64> program, bare;
                QElapsedTimer t;
                for (int i = 0; i < runs; ++i) {
                    t.start();
                    path.run(database);
                    program << t.nsecsElapsed();
                    t.start();
                    path.runBare(database);
                    bare << t.nsecsElapsed();
                }
                const double p = median(program) / 1e6;
                const double b = median(bare) / 1e6;
                const double ratio = b > 0 ? p / b : 0;
                const bool over = ratio > path.limit;
                std::printf("%-40s %12.3f %12.3f %8.2f %6.2f%s\n", qPrintable(path.name), p, b, ratio, path.limit,
                            over ? "  OVER" : "");
                std::printf("    bare: %s\n", qPrintable(path.bare));
                if (over)
                    status = 1;
            }
        }
        if (postgres)
            onServer(settings, QStringLiteral("drop database if exists %1 with (force)").arg(settings.database));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 2;
    }
    return status;
}
