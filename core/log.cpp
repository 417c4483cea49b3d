/*
 * Copies Qt's log messages into a file. startLogFile opens the file and installs writeToFile as
 * the message handler. writeToFile appends one line per message, holding a mutex, and then passes
 * the message on to the handler that was installed before it. The five categories defined here
 * report warnings and worse unless Qt's rules turn on more.
 */
#include "core/log.h"
#include "core/globalsettings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcPosting, "restaurant.posting", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOrders, "restaurant.orders", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTablet, "restaurant.tablet", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAdmin, "restaurant.admin", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWindows, "restaurant.windows", QtWarningMsg)

namespace core {

namespace {

// Owned here. It is replaced and written only while g_logFile's mutex is held, since messages can
// come from any thread.
QFile *g_logFile = nullptr;
QMutex g_logMutex;
// Also marks that writeToFile is installed. A second startLogFile call only swaps the file.
QtMessageHandler g_previousHandler = nullptr;

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "";
}

void writeToFile(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // The lock is released before the previous handler runs, so standard-error output is not
        // serialised by this mutex. Each line is flushed at once.
        QMutexLocker lock(&g_logMutex);
        if (g_logFile) {
            const QString line = QStringLiteral("%1 %2 %3: %4\n")
                                     .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                          QString::fromLatin1(levelName(type)),
                                          QString::fromLatin1(context.category ? context.category : "default"), message);
            g_logFile->write(line.toUtf8());
            g_logFile->flush();
        }
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

QString startLogFile(const QString &programPath)
{
    const QString fileName = TGlobal::fileBesideProgram(
        programPath, QFileInfo(programPath).completeBaseName() + QStringLiteral(".log"),
        QStandardPaths::AppLocalDataLocation);
    auto file = std::make_unique<QFile>(fileName);
    // On failure the earlier file and handler, if any, stay in place, and the empty name tells the
    // caller.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return QString();
    {
        QMutexLocker lock(&g_logMutex);
        // Deleting the old QFile closes it before the new one takes over.
        delete g_logFile;
        g_logFile = file.release();
    }
    if (!g_previousHandler)
        g_previousHandler = qInstallMessageHandler(writeToFile);
    return fileName;
}

} // namespace core
