// ledrova-soak: a busy evening on one database, on SQLite or on a PostgreSQL
// server on this machine. Two back-office sessions and three tablets run as
// processes of this program; a share of the rounds kills one of them (SIGKILL)
// at a random moment and starts it again. Bounded by rounds and by time; at
// the end the audit prints what was lost, doubled or off (the exit code is 1
// when any of them is not 0).

#include "bench/databases.h"
#include "bench/soak.h"

#include "core/context.h"
#include "core/db/database.h"
#include "core/dbsetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>

namespace {

struct Options {
    bench::ConnectionOptions connection;
    QCommandLineOption rounds{QStringLiteral("rounds"), QStringLiteral("Rounds in all (default 100)."),
                              QStringLiteral("n"), QStringLiteral("100")};
    QCommandLineOption seconds{QStringLiteral("seconds"), QStringLiteral("Time limit (default 300)."),
                               QStringLiteral("s"), QStringLiteral("300")};
    QCommandLineOption killShare{QStringLiteral("kill-share"),
                                 QStringLiteral("Share of the rounds that kill a worker (default 0.05)."),
                                 QStringLiteral("share"), QStringLiteral("0.05")};
    QCommandLineOption seed{QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."), QStringLiteral("n"),
                            QStringLiteral("1")};
    QCommandLineOption keep{QStringLiteral("keep"),
                            QStringLiteral("Keep the working folder (journals, tablets' files, the SQLite database) for a look after the audit.")};
    // Worker mode, started by the soak itself.
    QCommandLineOption worker{QStringLiteral("worker"), QStringLiteral("(internal) office or tablet."),
                              QStringLiteral("kind")};
    QCommandLineOption index{QStringLiteral("index"), QStringLiteral("(internal)"), QStringLiteral("n"), QStringLiteral("1")};
    QCommandLineOption database{QStringLiteral("database"), QStringLiteral("(internal) file or database name."),
                                QStringLiteral("name")};
    QCommandLineOption journal{QStringLiteral("journal"), QStringLiteral("(internal)"), QStringLiteral("file")};
    QCommandLineOption folder{QStringLiteral("folder"), QStringLiteral("(internal)"), QStringLiteral("dir")};
    QCommandLineOption deadline{QStringLiteral("deadline"), QStringLiteral("(internal)"), QStringLiteral("ms")};

    void addTo(QCommandLineParser &p) const
    {
        connection.addTo(p);
        for (const auto *o : {&rounds, &seconds, &killShare, &seed, &keep, &worker, &index, &database, &journal, &folder, &deadline})
            p.addOption(*o);
    }
};

db::ConnectionSettings named(db::ConnectionSettings settings, const QString &name)
{
    if (settings.backend == db::Backend::Sqlite)
        settings.sqliteFile = name;
    else
        settings.database = name;
    return settings;
}

struct Worker {
    QString kind;
    int index;
    QString journal;
    int rounds;
    std::unique_ptr<QProcess> process;
    int restarts = 0;
    bool failed = false;
};

class Evening
{
public:
    Evening(const QCommandLineParser &p, const Options &o) : m_p(p), m_o(o)
    {
        m_server = o.connection.settings(p);
        m_rounds = p.value(o.rounds).toInt();
        m_deadline = QDateTime::currentMSecsSinceEpoch() + 1000LL * p.value(o.seconds).toInt();
        m_killShare = p.value(o.killShare).toDouble();
        m_random.seed(p.value(o.seed).toUInt());
    }

    int run()
    {
        if (!m_dir.isValid())
            return fail(QStringLiteral("no temporary folder"));
        // The workers and the server stay on this machine.
        static const QStringList loopback{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("::1")};
        if (m_server.backend == db::Backend::Postgres && !loopback.contains(m_server.host))
            return fail(QStringLiteral("the soak runs against a server on this machine only (--host 127.0.0.1)"));
        bench::DatabaseCopies copies(m_server, m_dir.path(),
                                     QStringLiteral("soak%1_").arg(QCoreApplication::applicationPid()));
        m_settings = copies.create(QStringLiteral("evening"));
        m_name = m_settings.backend == db::Backend::Sqlite ? m_settings.sqliteFile : m_settings.database;
        {
            db::Database database(m_settings);
            QString error;
            if (!database.open(&error) || !core::installServerSchema(database))
                return fail(QStringLiteral("cannot prepare the database: ") + error);
            soak::seed(database);
        }
        startWorkers();
        supervise();
        int status = report();
        if (m_p.isSet(m_o.keep)) {
            m_dir.setAutoRemove(false);
            copies.keepAll();
            std::printf("kept: %s (database %s)\n", qPrintable(m_dir.path()), qPrintable(m_name));
        }
        copies.dropAll();
        return status;
    }

private:
    int fail(const QString &text)
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return 2;
    }

    void startWorkers()
    {
        const int workers = soak::Offices + soak::Tablets;
        for (int i = 0; i < workers; ++i) {
            const bool office = i < soak::Offices;
            Worker w{office ? QStringLiteral("office") : QStringLiteral("tablet"), office ? i + 1 : i - soak::Offices + 1,
                     QDir(m_dir.path()).filePath(QStringLiteral("journal-%1").arg(i)),
                     m_rounds / workers + (i < m_rounds % workers ? 1 : 0), nullptr};
            m_workers.push_back(std::move(w));
        }
        for (Worker &w : m_workers)
            start(w);
    }

    void start(Worker &w)
    {
        const int left = w.rounds - soak::roundsDone(w.journal);
        w.process = std::make_unique<QProcess>();
        w.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("--worker"), w.kind, QStringLiteral("--index"), QString::number(w.index),
                         QStringLiteral("--rounds"), QString::number(qMax(0, left)), QStringLiteral("--seed"),
                         QString::number(m_random.generate()), QStringLiteral("--database"), m_name,
                         QStringLiteral("--journal"), w.journal, QStringLiteral("--folder"), m_dir.path(),
                         QStringLiteral("--deadline"), QString::number(m_deadline), QStringLiteral("--backend"),
                         m_p.value(m_o.connection.backend)};
        for (const auto *o : {&m_o.connection.host, &m_o.connection.port, &m_o.connection.user})
            args << QStringLiteral("--") + o->names().constFirst() << m_p.value(*o);
        w.process->start(QCoreApplication::applicationFilePath(), args);
        w.process->waitForStarted();
    }

    int roundsDone() const
    {
        int done = 0;
        for (const Worker &w : m_workers)
            done += soak::roundsDone(w.journal);
        return done;
    }

    // Polls the workers; at each round finished, by the kill share, kills one
    // of them a moment later and starts it again with the rounds it has left.
    void supervise()
    {
        int seen = 0;
        for (;;) {
            bool running = false;
            for (Worker &w : m_workers) {
                if (w.process->state() != QProcess::NotRunning)
                    running = true;
                else if (!w.failed && w.process->exitStatus() == QProcess::NormalExit && w.process->exitCode() != 0) {
                    w.failed = true;
                    ++m_crashes;
                }
            }
            if (!running)
                break;
            const int done = roundsDone();
            for (; seen < done; ++seen) {
                if (m_random.generateDouble() < m_killShare)
                    killOne();
            }
            // QProcess learns that a child ended through the event loop.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
    }

    void killOne()
    {
        QList<Worker *> alive;
        for (Worker &w : m_workers) {
            if (w.process->state() == QProcess::Running)
                alive << &w;
        }
        if (alive.isEmpty())
            return;
        Worker &w = *alive.at(int(m_random.bounded(quint32(alive.size()))));
        QThread::msleep(m_random.bounded(40u));
        w.process->kill();
        w.process->waitForFinished();
        ++m_kills;
        ++w.restarts;
        if (QDateTime::currentMSecsSinceEpoch() < m_deadline)
            start(w);
    }

    int report()
    {
        db::Database database(m_settings);
        if (!database.open())
            return fail(QStringLiteral("cannot open the database for the audit"));
        QStringList journals;
        for (const Worker &w : m_workers)
            journals << w.journal;
        const soak::Audit a = soak::audit(database, journals);
        std::printf("back end: %s\n", m_settings.backend == db::Backend::Sqlite ? "SQLite" : "PostgreSQL");
        std::printf("rounds run: %d of %d; workers killed and restarted: %d; workers that failed: %d\n", roundsDone(),
                    m_rounds, m_kills, m_crashes);
        std::printf("line changes confirmed: %d, not confirmed (refused or cut off by a kill): %d\n", a.linesEntered,
                    a.uncertain);
        std::printf("quantity audited: %g; bills: %d; numbers checked: %d; card money moved: %s\n", a.quantityAudited,
                    a.bills, a.serials, qPrintable(a.moneyAudited.toPlainString()));
        for (const QString &f : a.findings)
            std::printf("  %s\n", qPrintable(f));
        std::printf("lost: %d, doubled: %d, off: %d\n", a.lost, a.doubled, a.off);
        std::fflush(stdout);
        return a.lost == 0 && a.doubled == 0 && a.off == 0 && m_crashes == 0 ? 0 : 1;
    }

    const QCommandLineParser &m_p;
    const Options &m_o;
    db::ConnectionSettings m_server;
    db::ConnectionSettings m_settings;
    QString m_name;
    QTemporaryDir m_dir;
    int m_rounds = 0;
    qint64 m_deadline = 0;
    double m_killShare = 0;
    QRandomGenerator m_random;
    std::vector<Worker> m_workers;
    int m_kills = 0;
    int m_crashes = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A busy evening on one database, then an audit."));
    parser.addHelpOption();
    Options options;
    options.addTo(parser);
    parser.process(app);
    if (!parser.isSet(options.worker))
        return Evening(parser, options).run();

    soak::WorkerPlan plan;
    plan.kind = parser.value(options.worker);
    plan.index = parser.value(options.index).toInt();
    plan.rounds = parser.value(options.rounds).toInt();
    plan.seed = parser.value(options.seed).toUInt();
    plan.deadlineMs = parser.value(options.deadline).toLongLong();
    plan.journal = parser.value(options.journal);
    plan.folder = parser.value(options.folder);
    plan.settings = named(options.connection.settings(parser), parser.value(options.database));
    try {
        return soak::runWorker(plan);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "worker %s %d: %s\n", qPrintable(plan.kind), plan.index, e.what());
        return 3;
    }
}
