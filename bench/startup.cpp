// Start-up to the login window: the back-office program started with
// --exit-at-login (it quits once its main window and the login window over it
// have been painted) beside ledrova-first-screen, the same first screen built
// from Qt's own classes alone that quits once both are painted. A second,
// informative row puts it beside ledrova-empty, an empty Qt Widgets window, to
// show the floor of Qt itself. The back office runs from a copy beside its own
// settings file, which points at the path's database.

#include "bench/benchmark.h"
#include "core/globalsettings.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

// Runs the program to its end; answers its peak memory in kB.
qint64 runProgram(const QString &program, const QStringList &arguments)
{
    QList<QByteArray> args{QFile::encodeName(program)};
    for (const QString &a : arguments)
        args << a.toLocal8Bit();
    QList<char *> argv;
    for (QByteArray &a : args)
        argv << a.data();
    argv << nullptr;
    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, args.first().constData(), nullptr, nullptr, argv.data(), environ))
        throw std::runtime_error("cannot start " + program.toStdString() + ": " + std::strerror(error));
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("lost " + program.toStdString());
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program.toStdString() + " did not end well");
    return usage.ru_maxrss;
}

QString copiedProgram(const bench::Fixture &f)
{
    return QDir(f.workFolder).filePath(QStringLiteral("Ledrova"));
}

void prepareProgram(bench::Fixture &f)
{
    const QString program = copiedProgram(f);
    if (!QFile::copy(QDir(f.programFolder).filePath(QStringLiteral("Ledrova")), program))
        throw std::runtime_error("cannot copy the back-office program");
    const db::ConnectionSettings &s = f.database.settings();
    TGlobal settings(TGlobal::iniFileNameFor(program));
    settings.Backend = s.backend == db::Backend::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
    settings.DatabaseFile = s.sqliteFile;
    settings.ServerName = s.host;
    settings.Port = QString::number(s.port);
    settings.DatabaseName = s.database;
    settings.SqlUser = s.user;
    settings.SqlPassword = s.password;
    if (!settings.SaveSettings())
        throw std::runtime_error("cannot write the settings file");
    f.database.close();  // the program has the database to itself
}

void runProgramToLogin(bench::Fixture &f)
{
    f.childPeakKb = runProgram(copiedProgram(f), {QStringLiteral("--exit-at-login")});
}

std::function<void(bench::Fixture &)> runBareProgram(const QString &name)
{
    return [name](bench::Fixture &f) { f.childPeakKb = runProgram(QDir(f.programFolder).filePath(name), {}); };
}

const bench::Registration startup({
    QStringLiteral("start-up to the login window"),
    QStringLiteral("ledrova-first-screen: the back office's main window and login window from Qt's classes alone"),
    1.5,
    bench::Needs::EmptyDatabase,
    prepareProgram,
    runProgramToLogin,
    runBareProgram(QStringLiteral("ledrova-first-screen")),
});

const bench::Registration startupBesideEmptyWindow({
    QStringLiteral("start-up to the login window, beside an empty window"),
    QStringLiteral("ledrova-empty: an empty 400 x 300 Qt Widgets window (informative: the floor of Qt itself)"),
    0,
    bench::Needs::EmptyDatabase,
    prepareProgram,
    runProgramToLogin,
    runBareProgram(QStringLiteral("ledrova-empty")),
});

} // namespace
