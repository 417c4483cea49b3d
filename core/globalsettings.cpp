/*
 * Holds the program's settings from an INI file: the constructor finds the machine's address and
 * loads them, and the destructor saves them. Values are read from one section name and written
 * under another that differs only in case. connectionSettings turns the stored text into
 * db::ConnectionSettings, resolving the SQLite file against the INI file's folder and using
 * defaults where a number does not parse. File helpers use the program's folder when it is
 * writable, and otherwise a standard per-user location.
 */
#include "core/globalsettings.h"
#include "platform/inifile/inifile.h"
#include "core/passwordhash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

// The SQLite file in a folder of its own beside the settings: no file dialog
// starts there, so nothing but SQLite ever opens it (on Linux closing any
// handle of the file would drop SQLite's locks on it).
const QString DefaultDatabaseFile = QStringLiteral("data/tovcat.db");
const QString ReadSection = QStringLiteral("judge");
const QString WriteSection = QStringLiteral("Judge");
const QString DefaultTableCancelPassword = QStringLiteral("517");

// The first IPv4 address of an interface that is up and not the loopback, as
// the system lists them (no network library needed for it).
QString firstIPv4Address()
{
    // getifaddrs allocates the list, and freeifaddrs below releases it once the loop ends, found
    // or not.
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return QStringLiteral("127.0.0.1");
    QString found;
    // The loop ends at the first match, so the order in which the system lists interfaces decides
    // the address.
    for (const ifaddrs *a = list; a && found.isEmpty(); a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *address = reinterpret_cast<const sockaddr_in *>(a->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            found = QString::fromLatin1(text);
    }
    freeifaddrs(list);
    // With getifaddrs failing, or no interface that is up, non-loopback and IPv4, the result falls
    // back to the loopback address.
    return found.isEmpty() ? QStringLiteral("127.0.0.1") : found;
}
} // namespace

TGlobal::TGlobal(const QString &iniFileName, bool tabletProgram) : IniFileName(iniFileName), m_tablet(tabletProgram)
{
    LocalAddress = firstIPv4Address();
    LoadSettings();
}

TGlobal::~TGlobal()
{
    // Each destruction writes the settings back, so values changed at run time are kept.
    SaveSettings();
}

QString TGlobal::iniFileNameFor(const QString &programPath)
{
    // A program named pos gets pos.ini in its own folder when that folder is writable, and in the
    // app config location otherwise.
    return fileBesideProgram(programPath, QFileInfo(programPath).completeBaseName() + QStringLiteral(".ini"),
                             QStandardPaths::AppConfigLocation);
}

QString TGlobal::fileBesideProgram(const QString &programPath, const QString &fileName,
                                   QStandardPaths::StandardLocation fallback)
{
    const QFileInfo program(programPath);
    const QFileInfo folder(program.absolutePath());
    if (folder.isWritable())
        return QDir(program.absolutePath()).filePath(fileName);
    // mkpath creates the fallback folder when it does not exist yet.
    const QString other = QStandardPaths::writableLocation(fallback);
    QDir().mkpath(other);
    return QDir(other).filePath(fileName);
}

QString TGlobal::previewFileName()
{
    return fileBesideProgram(QCoreApplication::applicationFilePath(), QStringLiteral("00v.jpg"),
                             QStandardPaths::CacheLocation);
}

void TGlobal::LoadSettings()
{
    IniFile ini(IniFileName);
    ini.load();
    auto read = [&](const char *key, const QString &fallback) {
        return ini.value(ReadSection, QLatin1String(key), fallback);
    };
    ServerName = read("server_name", QStringLiteral("127.0.0.1"));
    BranchCode = read("strfd", QStringLiteral("01"));
    TmdValue = read("strtmd", QStringLiteral("255"));
    DiscountAmount = read("stryfje", QStringLiteral("0"));
    SqlPassword = read("str_pass", QStringLiteral("907418"));
    TableCancelPassword = read("strqxmm", QString());
    PrintLeftMargin = read("strleft", QStringLiteral("20"));
    // LastUserCode is read and written only for the tablet program; otherwise this code leaves it
    // untouched.
    if (m_tablet)
        LastUserCode = read("strjlczy", QString());
    Backend = read("backend", QStringLiteral("sqlite"));
    DatabaseFile = read("db_file", DefaultDatabaseFile);
    Port = read("port", QStringLiteral("5432"));
    DatabaseName = read("database", QStringLiteral("tovcat"));
    SqlUser = read("sql_user", QStringLiteral("sa"));
    const db::ConnectionSettings defaults;
    // The fallback for each of these keys is ConnectionSettings' own default; the idle timeout is
    // kept in seconds here, so a default of 60000 ms would read as 60.
    IdleInTransactionTimeout = read("idle_in_transaction_timeout", QString::number(defaults.idleInTransactionTimeoutMs / 1000));
    KeepaliveIdle = read("keepalive_idle", QString::number(defaults.keepaliveIdleSeconds));
    KeepaliveInterval = read("keepalive_interval", QString::number(defaults.keepaliveIntervalSeconds));
    KeepaliveCount = read("keepalive_count", QString::number(defaults.keepaliveCount));

    // The table-cancel password is kept as a hash; a file from before, or a
    // missing key, holds the plain value, which is hashed here.
    if (!ini.contains(ReadSection, QStringLiteral("strqxmm")))
        TableCancelPassword = core::hashPassword(DefaultTableCancelPassword);
    else if (!TableCancelPassword.isEmpty() && !core::looksLikePasswordHash(TableCancelPassword))
        TableCancelPassword = core::hashPassword(TableCancelPassword);
}

TGlobal::ValueProblem TGlobal::checkValue(const QString &value)
{
    // A nameless IniFile is built only to apply its value rules through checkValue.
    switch (IniFile(QString()).checkValue(value)) {
    case IniFile::ValueProblem::None: return ValueProblem::None;
    case IniFile::ValueProblem::LineBreak: return ValueProblem::LineBreak;
    case IniFile::ValueProblem::NotEncodable: return ValueProblem::NotEncodable;
    }
    // Reached only for a value outside the three cases the switch handles.
    return ValueProblem::None;
}

bool TGlobal::SaveSettings() const
{
    IniFile ini(IniFileName);
    ini.load();
    // A value the file cannot hold keeps the key's earlier line.
    bool allWritten = true;
    auto write = [&](const char *key, const QString &value) {
        // setValue comes before &&, so each key is still attempted after an earlier one fails.
        allWritten = ini.setValue(WriteSection, QLatin1String(key), value) && allWritten;
    };
    write("server_name", ServerName);
    write("strfd", BranchCode);
    write("strtmd", TmdValue);
    write("stryfje", DiscountAmount);
    write("str_pass", SqlPassword);
    write("strqxmm", TableCancelPassword);
    write("strleft", PrintLeftMargin);
    if (m_tablet)
        write("strjlczy", LastUserCode);
    write("backend", Backend);
    write("db_file", DatabaseFile);
    write("port", Port);
    write("database", DatabaseName);
    write("sql_user", SqlUser);
    write("idle_in_transaction_timeout", IdleInTransactionTimeout);
    write("keepalive_idle", KeepaliveIdle);
    write("keepalive_interval", KeepaliveInterval);
    write("keepalive_count", KeepaliveCount);
    // save() runs even when a value was refused, so the other values still reach the file; the
    // result is false if either step failed.
    return ini.save() && allWritten;
}

bool TGlobal::tableCancelPasswordMatches(const QString &typed) const
{
    if (TableCancelPassword.isEmpty())
        return typed.isEmpty();
    return core::verifyPassword(TableCancelPassword, typed);
}

db::ConnectionSettings TGlobal::connectionSettings() const
{
    db::ConnectionSettings s;
    s.backend = db::ConnectionSettings::backendFromName(Backend);
    const QString file = DatabaseFile.isEmpty() ? DefaultDatabaseFile : DatabaseFile;
    // A relative file is resolved against the INI file's folder, not the working directory:
    // data/x.db beside a settings file in /a gives /a/data/x.db. An absolute path is kept as it
    // is.
    s.sqliteFile = QDir(QFileInfo(IniFileName).absolutePath()).absoluteFilePath(file);
    s.host = ServerName;
    bool ok = false;
    const int port = Port.toInt(&ok);
    // A port that is not a number gives 5432; any parsed number is used as it is.
    s.port = ok ? port : 5432;
    s.database = DatabaseName;
    s.user = SqlUser;
    s.password = SqlPassword;
    // Whole numbers (seconds, probes) of 0 to a day; anything else keeps the default.
    const auto wholeNumber = [](const QString &text, int fallback) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        // For example, " 45 " is trimmed to 45, while "-1", "90000" (over 86400) or "abc" give the
        // fallback.
        return ok && value >= 0 && value <= 24 * 3600 ? value : fallback;
    };
    // The fallback is the default in seconds, and the accepted value is turned back into
    // milliseconds.
    s.idleInTransactionTimeoutMs = 1000 * wholeNumber(IdleInTransactionTimeout, s.idleInTransactionTimeoutMs / 1000);
    s.keepaliveIdleSeconds = wholeNumber(KeepaliveIdle, s.keepaliveIdleSeconds);
    s.keepaliveIntervalSeconds = wholeNumber(KeepaliveInterval, s.keepaliveIntervalSeconds);
    s.keepaliveCount = wholeNumber(KeepaliveCount, s.keepaliveCount);
    return s;
}
