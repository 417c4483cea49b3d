#pragma once
// The program's settings: the keys of the ini file beside the program, plus
// the two room-fee thresholds that the login loads from the database.

#include "core/db/connectionsettings.h"
#include <QStandardPaths>
#include <QString>

class TGlobal
{
public:
    // The settings of the program at programPath (its ini file is the program's
    // path without extension plus ".ini"). The tablet program keeps one key more.
    explicit TGlobal(const QString &iniFileName, bool tabletProgram = false);
    ~TGlobal();
    TGlobal(const TGlobal &) = delete;
    TGlobal &operator=(const TGlobal &) = delete;

    // Where the ini file of a program lies: beside the program, or in the
    // user's configuration folder when the program's folder is not writable.
    static QString iniFileNameFor(const QString &programPath);
    // The same rule for any file the program keeps for itself: beside the
    // program, or in the user's folder of that kind when the program's folder
    // is not writable.
    static QString fileBesideProgram(const QString &programPath, const QString &fileName,
                                     QStandardPaths::StandardLocation fallback);
    // "00v.jpg", the preview file of an item's picture, beside the running
    // program or in the user's cache folder.
    static QString previewFileName();

    void LoadSettings();
    // False when the file could not be written, or a value was kept out of it
    // (checkValue); the other keys are written all the same.
    bool SaveSettings() const;

    // Whether a value can be written into the ini file as it is: one line, in
    // the file's code page (GB2312). Callers refuse typed values that cannot.
    enum class ValueProblem { None, LineBreak, NotEncodable };
    static ValueProblem checkValue(const QString &value);

    // Whether the typed text is the table-cancel password. An empty password
    // (an ini file may hold one) is matched by an empty entry.
    bool tableCancelPasswordMatches(const QString &typed) const;

    // The connection these settings describe.
    db::ConnectionSettings connectionSettings() const;

    QString IniFileName;
    QString ServerName;
    QString BranchCode;
    QString TmdValue;
    QString DiscountAmount;
    QString SqlPassword;
    QString TableCancelPassword;  // stored hashed
    QString PrintLeftMargin;
    QString FullHourMinutes;
    QString HalfHourMinutes;
    QString LastUserCode;  // tablet program only
    QString LocalAddress;

    // Connection keys of this system beyond the original seven.
    QString Backend;       // "sqlite" or "postgres"
    QString DatabaseFile;  // SQLite file, relative to the ini file's folder
    QString Port;
    QString DatabaseName;
    QString SqlUser;
    // PostgreSQL, in seconds: a transaction idle this long is ended by the
    // server (0 never); the TCP keepalives (idle, interval, probes).
    QString IdleInTransactionTimeout;
    QString KeepaliveIdle;
    QString KeepaliveInterval;
    QString KeepaliveCount;

private:
    bool m_tablet;
};
