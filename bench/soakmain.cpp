// ledrova-soak: a busy evening on one database, on SQLite or on a PostgreSQL
// server on this machine. Two back-office sessions and three tablets run as
// processes of this program; a share of the rounds kills one of them (SIGKILL)
// at a random moment of its round and starts it again, a worker that crashes
// is counted and started again. Optionally the server restarts (fast mode) or
// the SQLite file is unwritable for a while at random moments. Bounded by
// rounds and by time: at the deadline the workers finish their round, and
// those still running after a grace are killed. At the end the audit prints
// what was lost, doubled or off, the database errors by kind and the workers
// that made no progress with the server there (the exit code is 1 when any of
// them is not 0 or a worker crashed). On PostgreSQL one tablet can be stopped
// (SIGSTOP) inside its transaction for a while, as a tablet whose network
// dropped: the others must go on, and the figures say how they did.

#include "bench/databases.h"
#include "bench/soak.h"

#include "core/context.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "core/dbsetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>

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
    QCommandLineOption cutShare{
        QStringLiteral("cut-share"),
        QStringLiteral("Share of a tablet's uploads after whose server commit the tablet is killed (SIGKILL), before it "
                       "stamps its lines; it is started again (default 0.02)."),
        QStringLiteral("share"), QStringLiteral("0.02")};
    QCommandLineOption seed{QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."), QStringLiteral("n"),
                            QStringLiteral("1")};
    QCommandLineOption restartShare{
        QStringLiteral("restart-share"),
        QStringLiteral("PostgreSQL: share of the rounds after which the server restarts in fast mode (default 0). "
                       "The server's log goes to server.log beside its data folder."),
        QStringLiteral("share"), QStringLiteral("0")};
    QCommandLineOption unwritableShare{
        QStringLiteral("unwritable-share"),
        QStringLiteral("SQLite: share of the rounds after which the database file is unwritable for a while (default 0)."),
        QStringLiteral("share"), QStringLiteral("0")};
    QCommandLineOption unwritableMs{QStringLiteral("unwritable-ms"),
                                    QStringLiteral("How long the file stays unwritable (default 2000)."),
                                    QStringLiteral("ms"), QStringLiteral("2000")};
    QCommandLineOption stallSeconds{
        QStringLiteral("stall-seconds"),
        QStringLiteral("A worker without a round that went through this long with the server there is stuck (default 15)."),
        QStringLiteral("s"), QStringLiteral("15")};
    QCommandLineOption graceSeconds{
        QStringLiteral("grace-seconds"),
        QStringLiteral("How long the workers have after the time limit to finish their round before they are killed (default 5)."),
        QStringLiteral("s"), QStringLiteral("5")};
    QCommandLineOption freezeSeconds{
        QStringLiteral("freeze-seconds"),
        QStringLiteral("PostgreSQL: a fifth into the time limit, tablet 1 is stopped (SIGSTOP) at a moment its session "
                       "is inside a transaction and holds a turn or a number register, for this long; then it goes on "
                       "(default 0: no stop)."),
        QStringLiteral("s"), QStringLiteral("0")};
    QCommandLineOption auditOnly{QStringLiteral("audit"),
                                 QStringLiteral("Audit a kept soak's folder again (its database: the SQLite file there, or --database on PostgreSQL)."),
                                 QStringLiteral("folder")};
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
        for (const auto *o : {&rounds, &seconds, &killShare, &cutShare, &restartShare, &unwritableShare, &unwritableMs, &stallSeconds,
                              &graceSeconds, &freezeSeconds, &seed, &auditOnly, &keep, &worker, &index, &database, &journal, &folder,
                              &deadline})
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
    int crashes = 0;
    bool finished = false;     // ended of itself, or killed after the deadline
    qint64 startedMs = 0;      // this process's start, and the rounds done then
    int roundsAtStart = 0;
    int generation = 0;        // which process a pending kill meant

    QString name() const { return QStringLiteral("%1 %2").arg(kind).arg(index); }
};

// Sets or clears the file's immutable flag: no process, root included, writes
// to it then, through a descriptor it holds open or a new one.
bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Whether the immutable flag stops a write through a descriptor opened before
// it was set, as the workers hold the database open: on some file systems
// (tmpfs) the flag can be set and writes still go through. Tried on a file of
// its own in the folder.
bool immutableStopsOpenWriters(const QString &folder)
{
    const QString probe = QDir(folder).filePath(QStringLiteral("unwritable-probe"));
    const int fd = ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool refused = false;
    if (setImmutable(probe, true)) {
        refused = ::write(fd, "x", 1) < 0;
        setImmutable(probe, false);
    }
    ::close(fd);
    QFile::remove(probe);
    return refused;
}

// The outages the soak causes: the PostgreSQL server restarted in fast mode,
// or the SQLite file and its write-ahead log made unwritable for a while.
class Outages
{
public:
    Outages(const db::ConnectionSettings &settings, const QString &record, int unwritableMs)
        : m_settings(settings), m_record(record), m_unwritableMs(unwritableMs)
    {
    }
    ~Outages() { endUnwritable(); }

    // Finds what a restart needs (the server's data folder, its programs and
    // owner) or tries the file's flag; false with the reason when it cannot.
    bool prepare(db::Database &database, QString *why)
    {
        if (m_settings.backend == db::Backend::Sqlite) {
            m_files = QStringList{m_settings.sqliteFile, m_settings.sqliteFile + QStringLiteral("-wal")};
            if (immutableStopsOpenWriters(QFileInfo(m_settings.sqliteFile).absolutePath()))
                return true;
            *why = QStringLiteral("this user or file system cannot make %1 unwritable to the workers that hold it open").arg(m_settings.sqliteFile);
            return false;
        }
        db::Query q(database);
        q.setSql(QStringLiteral("select current_setting('data_directory') as d, current_setting('server_version_num') as v"));
        q.open();
        m_dataDir = q.text(QStringLiteral("d"));
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_ctl").arg(q.text(QStringLiteral("v")).toInt() / 10000);
        m_pgCtl = QFileInfo::exists(bin) ? bin : QStringLiteral("pg_ctl");
        m_owner = QFileInfo(m_dataDir).owner();
        if (QFileInfo(m_dataDir).isDir())
            return true;
        *why = QStringLiteral("the server's data folder %1 is not on this machine").arg(m_dataDir);
        return false;
    }

    // Restarts the server and waits for it; false with the reason when it did not come back.
    bool restartServer(QString *why)
    {
        QStringList args{QStringLiteral("restart"), QStringLiteral("-D"), m_dataDir, QStringLiteral("-m"),
                         QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                         QStringLiteral("-l"), QFileInfo(m_dataDir).dir().filePath(QStringLiteral("server.log"))};
        QString program = m_pgCtl;
        if (::geteuid() == 0) {  // the server's programs refuse root
            args = QStringList{QStringLiteral("-u"), m_owner, QStringLiteral("--"), m_pgCtl} + args;
            program = QStringLiteral("runuser");
        }
        soak::recordOutage(m_record, "down");
        QProcess ctl;
        ctl.setProcessChannelMode(QProcess::MergedChannels);
        ctl.start(program, args);
        const bool ok = ctl.waitForFinished(90000) && ctl.exitStatus() == QProcess::NormalExit && ctl.exitCode() == 0;
        if (!ok) {
            *why = QString::fromLocal8Bit(ctl.readAll()).trimmed();
            return false;
        }
        soak::recordOutage(m_record, "up");
        ++m_count;
        return true;
    }

    void beginUnwritable(qint64 nowMs)
    {
        if (m_writableAgainMs != 0)
            return;
        soak::recordOutage(m_record, "down");
        for (const QString &file : std::as_const(m_files))
            setImmutable(file, true);
        m_writableAgainMs = nowMs + m_unwritableMs;
        ++m_count;
    }
    // Ends an unwritable stretch that is due (or any, with force).
    void endUnwritable(qint64 nowMs = std::numeric_limits<qint64>::max())
    {
        if (m_writableAgainMs == 0 || nowMs < m_writableAgainMs)
            return;
        for (const QString &file : std::as_const(m_files))
            setImmutable(file, false);
        m_writableAgainMs = 0;
        soak::recordOutage(m_record, "up");
    }

    int count() const { return m_count; }

private:
    db::ConnectionSettings m_settings;
    QString m_record;
    int m_unwritableMs;
    QStringList m_files;
    QString m_dataDir, m_pgCtl, m_owner;
    qint64 m_writableAgainMs = 0;
    int m_count = 0;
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
        m_outageShare = p.value(m_server.backend == db::Backend::Postgres ? o.restartShare : o.unwritableShare).toDouble();
        m_stallMs = 1000LL * p.value(o.stallSeconds).toInt();
        m_graceMs = 1000LL * p.value(o.graceSeconds).toInt();
        m_freezeMs = 1000LL * p.value(o.freezeSeconds).toInt();
        m_freezeAtMs = QDateTime::currentMSecsSinceEpoch() + 200LL * p.value(o.seconds).toInt();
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
        m_outageRecord = QDir(m_dir.path()).filePath(QStringLiteral("outages"));
        m_outages = std::make_unique<Outages>(m_settings, m_outageRecord, m_p.value(m_o.unwritableMs).toInt());
        {
            db::Database database(m_settings);
            QString error;
            if (!database.open(&error) || !core::installServerSchema(database))
                return fail(QStringLiteral("cannot prepare the database: ") + error);
            soak::seed(database);
            if (m_outageShare > 0 && !m_outages->prepare(database, &error))
                return fail(QStringLiteral("no outages: ") + error);
        }
        if (m_freezeMs > 0) {
            if (m_settings.backend != db::Backend::Postgres)
                return fail(QStringLiteral("--freeze-seconds: a stopped session is ended by the PostgreSQL server only"));
            m_watch = std::make_unique<db::Database>(m_settings);
            QString error;
            if (!m_watch->open(&error))
                return fail(QStringLiteral("cannot watch the sessions: ") + error);
        }
        m_startedMs = nowMs();
        startWorkers();
        supervise();
        m_endedMs = nowMs();
        m_outages->endUnwritable();
        thaw();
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
        w.roundsAtStart = soak::roundsDone(w.journal);
        w.startedMs = QDateTime::currentMSecsSinceEpoch();
        ++w.generation;
        const int left = w.rounds - w.roundsAtStart;
        w.process = std::make_unique<QProcess>();
        w.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("--worker"), w.kind, QStringLiteral("--index"), QString::number(w.index),
                         QStringLiteral("--rounds"), QString::number(qMax(0, left)), QStringLiteral("--seed"),
                         QString::number(m_random.generate()), QStringLiteral("--database"), m_name,
                         QStringLiteral("--journal"), w.journal, QStringLiteral("--folder"), m_dir.path(),
                         QStringLiteral("--deadline"), QString::number(m_deadline), QStringLiteral("--backend"),
                         m_p.value(m_o.connection.backend), QStringLiteral("--cut-share"), m_p.value(m_o.cutShare)};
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

    static qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

    // Polls the workers; at each round finished, by the kill share, kills one
    // of them at a random moment of its next round and starts it again with
    // the rounds it has left, and by the outage share restarts the server or
    // makes the file unwritable. A worker that ended otherwise than of itself
    // is counted and started again. The workers stop at the deadline after
    // their round; one still running (stopped, or waiting) a grace later is
    // killed.
    void supervise()
    {
        int seen = 0;
        for (;;) {
            bool running = false;
            for (Worker &w : m_workers) {
                if (w.process->state() == QProcess::NotRunning && !w.finished)
                    ended(w);
                running = running || w.process->state() != QProcess::NotRunning;
            }
            if (!running)
                break;
            if (nowMs() >= m_deadline + m_graceMs) {
                killLeftAtDeadline();
                break;
            }
            const int done = roundsDone();
            for (; seen < done && nowMs() < m_deadline; ++seen) {
                if (m_random.generateDouble() < m_killShare)
                    planKill();
                if (m_random.generateDouble() < m_outageShare)
                    outage();
            }
            killDue();
            m_outages->endUnwritable(nowMs());
            freezeStep();
            // QProcess learns that a child ended through the event loop.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
    }

    void killLeftAtDeadline()
    {
        for (Worker &w : m_workers) {
            if (w.process->state() == QProcess::NotRunning)
                continue;
            w.process->kill();
            w.process->waitForFinished();
            soak::recordEnd(w.journal);
            w.finished = true;
            ++m_killedAtDeadline;
            std::fprintf(stderr, "%s still running %lld s after the time limit: killed\n", qPrintable(w.name()),
                         m_graceMs / 1000);
        }
    }

    // A worker's process has ended without the soak's kill: done when it
    // finished its rounds; a crash or a failure otherwise, started again.
    void ended(Worker &w)
    {
        // A tablet that killed itself after a commit, as asked: a kill.
        const bool cut = soak::endedByCut(w.journal);
        soak::recordEnd(w.journal);
        if (w.process->exitStatus() == QProcess::NormalExit && w.process->exitCode() == 0) {
            w.finished = true;
            return;
        }
        if (cut && w.process->exitStatus() == QProcess::CrashExit) {
            ++m_cuts;
            ++w.restarts;
            if (nowMs() < m_deadline)
                start(w);
            else
                w.finished = true;
            return;
        }
        ++m_crashes;
        ++w.crashes;
        std::fprintf(stderr, "%s %s (code %d); %s\n", qPrintable(w.name()),
                     w.process->exitStatus() == QProcess::CrashExit ? "crashed" : "failed", w.process->exitCode(),
                     nowMs() < m_deadline ? "started again" : "past the deadline");
        if (nowMs() < m_deadline)
            start(w);
        else
            w.finished = true;
    }

    // The kill falls on a random moment of the worker's round, as long as
    // its rounds have taken so far.
    void planKill()
    {
        QList<Worker *> alive;
        for (Worker &w : m_workers) {
            if (w.process->state() == QProcess::Running && !isFrozen(w))
                alive << &w;
        }
        if (alive.isEmpty())
            return;
        Worker *w = alive.at(int(m_random.bounded(quint32(alive.size()))));
        const int rounds = soak::roundsDone(w->journal) - w->roundsAtStart;
        const qint64 roundMs = rounds > 0 ? qMax<qint64>(1, (nowMs() - w->startedMs) / rounds) : 200;
        m_kills.push_back({w, w->generation, nowMs() + qint64(m_random.bounded(quint32(roundMs)))});
    }

    void killDue()
    {
        const qint64 now = nowMs();
        for (auto it = m_kills.begin(); it != m_kills.end();) {
            if (it->dueMs > now) {
                ++it;
                continue;
            }
            Worker &w = *it->worker;
            if (w.generation == it->generation && w.process->state() == QProcess::Running && !isFrozen(w)) {
                w.process->kill();
                w.process->waitForFinished();
                soak::recordEnd(w.journal);
                ++m_killed;
                ++w.restarts;
                if (now < m_deadline)
                    start(w);
                else
                    w.finished = true;
            }
            it = m_kills.erase(it);
        }
    }

    void outage()
    {
        if (m_settings.backend == db::Backend::Sqlite) {
            m_outages->beginUnwritable(nowMs());
            return;
        }
        QString why;
        if (!m_outages->restartServer(&why)) {
            std::fprintf(stderr, "the server did not restart: %s\n", qPrintable(why));
            m_outageShare = 0;
            ++m_crashes;
        }
    }

    bool isFrozen(const Worker &w) const { return m_frozen.worker == &w && m_frozen.thawedMs == 0; }

    // The frozen stretch: once its time has come, tablet 1 is stopped and
    // let go on at once until a stop finds its session inside a transaction
    // that holds a turn or a register; stopped so, it stays stopped for the
    // time asked, and then goes on.
    void freezeStep()
    {
        if (m_freezeMs <= 0 || m_frozen.thawedMs != 0)
            return;
        const qint64 now = nowMs();
        if (m_frozen.worker) {
            if (now - m_frozen.fromMs >= m_freezeMs || now >= m_deadline)
                thaw();
            return;
        }
        if (now < m_freezeAtMs || now >= m_deadline)
            return;
        Worker &w = m_workers.at(soak::Offices);  // tablet 1
        if (w.process->state() != QProcess::Running)
            return;
        const pid_t pid = pid_t(w.process->processId());
        ::kill(pid, SIGSTOP);
        if (holdsATurn(w)) {
            m_frozen.worker = &w;
            m_frozen.fromMs = now;
            std::fprintf(stderr, "%s stopped inside its transaction\n", qPrintable(w.name()));
            return;
        }
        ::kill(pid, SIGCONT);
    }

    // Whether the worker's session is inside a transaction that holds an
    // advisory lock (a table's turn, a number register's).
    bool holdsATurn(const Worker &w)
    {
        try {
            db::Query q(*m_watch);
            q.setSql(QStringLiteral("select count(*) as expr1001 from pg_stat_activity a where a.application_name = :name "
                                    "and a.xact_start is not null and exists (select 1 from pg_locks l "
                                    "where l.pid = a.pid and l.locktype = 'advisory' and l.granted)"));
            q.setParam(QStringLiteral("name"), soak::sessionName(w.kind, w.index));
            q.open();
            return q.integer(QStringLiteral("expr1001")) > 0;
        } catch (const db::DbError &e) {
            std::fprintf(stderr, "cannot watch the sessions: %s\n", qPrintable(e.message()));
            return false;
        }
    }

    // The stopped worker goes on; its journal says so, and its progress is
    // counted from here.
    void thaw()
    {
        if (!m_frozen.worker || m_frozen.thawedMs != 0)
            return;
        m_frozen.thawedMs = nowMs();
        soak::recordOutage(m_frozen.worker->journal, "thawed");
        ::kill(pid_t(m_frozen.worker->process->processId()), SIGCONT);
    }

    // Clean rounds (no error since the round before) of the workers other
    // than the frozen one, finished from `from` to `to`, and the longest
    // stretch in between without one.
    std::pair<int, qint64> othersProgress(qint64 from, qint64 to) const
    {
        QList<qint64> clean;
        for (const Worker &w : m_workers) {
            if (&w == m_frozen.worker)
                continue;
            QFile f(w.journal);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            bool failedSince = false;
            for (const QByteArray &line : f.readAll().split('\n')) {
                const qint64 ms = line.split('|').value(1).toLongLong();
                if (line.startsWith("error|"))
                    failedSince = true;
                if (!line.startsWith("round|"))
                    continue;
                if (!failedSince && ms >= from && ms <= to)
                    clean << ms;
                failedSince = false;
            }
        }
        std::sort(clean.begin(), clean.end());
        qint64 longest = 0, last = from;
        for (const qint64 ms : std::as_const(clean)) {
            longest = qMax(longest, ms - last);
            last = ms;
        }
        return {int(clean.size()), qMax(longest, to - last)};
    }

    void reportFreeze() const
    {
        if (m_freezeMs <= 0)
            return;
        if (!m_frozen.worker) {
            std::printf("frozen: no stop found tablet 1 inside a transaction that holds a turn\n");
            return;
        }
        const qint64 from = m_frozen.fromMs, to = m_frozen.thawedMs;
        const auto [during, longest] = othersProgress(from, to);
        const int all = othersProgress(m_startedMs, m_endedMs).first;
        const double restSeconds = double((m_endedMs - m_startedMs) - (to - from)) / 1000.0;
        std::printf("frozen: %s stopped inside its transaction for %.1f s; the other workers finished %d clean rounds "
                    "meanwhile (%.0f a second; %.0f a second in the rest of the run); the longest stretch without one "
                    "while it was stopped: %.1f s\n",
                    qPrintable(m_frozen.worker->name()), double(to - from) / 1000.0, during,
                    during / (double(to - from) / 1000.0), restSeconds > 0 ? (all - during) / restSeconds : 0.0,
                    double(longest) / 1000.0);
    }

    int report()
    {
        db::Database database(m_settings);
        if (!database.open())
            return fail(QStringLiteral("cannot open the database for the audit"));
        QStringList journals;
        for (const Worker &w : m_workers)
            journals << w.journal;
        const soak::Audit a = soak::audit(database, {journals, m_outageRecord, m_stallMs});
        std::printf("back end: %s\n", m_settings.backend == db::Backend::Sqlite ? "SQLite" : "PostgreSQL");
        std::printf("rounds run: %d of %d; workers killed and restarted: %d; tablets killed between the server's "
                    "commit and their stamping: %d; workers that crashed or failed: %d; "
                    "%s: %d; workers killed %lld s after the time limit: %d\n", roundsDone(), m_rounds, m_killed,
                    m_cuts, m_crashes,
                    m_settings.backend == db::Backend::Sqlite ? "times the file was unwritable" : "server restarts",
                    m_outages->count(), m_graceMs / 1000, m_killedAtDeadline);
        std::printf("line changes confirmed: %d, refused: %d, failed (nothing written): %d, "
                    "not confirmed (cut off by a kill or a lost connection): %d\n",
                    a.linesEntered, a.refused, a.failed, a.uncertain);
        std::printf("database errors the workers met: %d; failed statements: deadlocks %d, serialization failures %d, "
                    "lock timeouts %d, busy %d, connection lost %d, other %d\n",
                    a.databaseErrors, a.deadlocks, a.serializationFailures, a.lockTimeouts, a.busy, a.connectionsLost,
                    a.otherFailures);
        std::printf("quantity audited: %g; bills: %d; numbers checked: %d; card money moved: %s\n", a.quantityAudited,
                    a.bills, a.serials, qPrintable(a.moneyAudited.toPlainString()));
        reportFreeze();
        for (const QString &f : a.findings)
            std::printf("  %s\n", qPrintable(f));
        std::printf("lost: %d, doubled: %d, off: %d, stuck: %d\n", a.lost, a.doubled, a.off, a.stuck);
        std::fflush(stdout);
        return a.clean() && m_crashes == 0 ? 0 : 1;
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
    double m_outageShare = 0;
    qint64 m_stallMs = 0;
    qint64 m_graceMs = 0;
    QString m_outageRecord;
    std::unique_ptr<Outages> m_outages;
    std::vector<Worker> m_workers;
    struct PlannedKill {
        Worker *worker;
        int generation;
        qint64 dueMs;
    };
    std::vector<PlannedKill> m_kills;
    qint64 m_startedMs = 0, m_endedMs = 0;
    qint64 m_freezeMs = 0;
    qint64 m_freezeAtMs = 0;
    std::unique_ptr<db::Database> m_watch;  // sees the workers' sessions
    struct Frozen {
        Worker *worker = nullptr;
        qint64 fromMs = 0;
        qint64 thawedMs = 0;
    } m_frozen;
    int m_killed = 0;
    int m_cuts = 0;
    int m_killedAtDeadline = 0;
    int m_crashes = 0;
};

// The audit of a kept soak, run again on its folder.
int auditAgain(const QCommandLineParser &p, const Options &o)
{
    const QDir folder(p.value(o.auditOnly));
    db::ConnectionSettings settings = o.connection.settings(p);
    const QString name = p.isSet(o.database) ? p.value(o.database) : folder.filePath(QStringLiteral("evening.db"));
    db::Database database(named(settings, name));
    QString error;
    if (!database.open(&error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(name), qPrintable(error));
        return 2;
    }
    soak::AuditPlan plan;
    for (int i = 0; i < soak::Offices + soak::Tablets; ++i)
        plan.journals << folder.filePath(QStringLiteral("journal-%1").arg(i));
    plan.outages = folder.filePath(QStringLiteral("outages"));
    const soak::Audit a = soak::audit(database, plan);
    for (const QString &f : a.findings)
        std::printf("  %s\n", qPrintable(f));
    std::printf("lost: %d, doubled: %d, off: %d, stuck: %d\n", a.lost, a.doubled, a.off, a.stuck);
    return a.clean() ? 0 : 1;
}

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
    if (parser.isSet(options.auditOnly))
        return auditAgain(parser, options);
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
    plan.cutShare = parser.value(options.cutShare).toDouble();
    plan.settings = named(options.connection.settings(parser), parser.value(options.database));
    plan.settings.applicationName = soak::sessionName(plan.kind, plan.index);
    try {
        return soak::runWorker(plan);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "worker %s %d: %s\n", qPrintable(plan.kind), plan.index, e.what());
        return 3;
    }
}
