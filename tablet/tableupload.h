#pragma once
// The upload of one table from the tablet to the shared database, in three
// phases: what the tablet holds is read, the server takes it in one
// transaction, and only after the server has committed are the tablet's lines
// stamped, in one local transaction. The tablet's table row and its lines'
// bill number take the new serial just before the server's commit, and the
// lines' serial the one the server holds them under until then, so that the
// tablet always knows every serial the server may hold. When the server saved
// nothing (its commit failed, or the connection went before the commit
// reached it), the tablet takes that note back: the serial returns to the
// register and another table may draw it. After a commit whose outcome cannot
// be told, the note stays.
//
// On the server: a new bill serial is drawn (zdlshb, through the number
// register), the server's row of the table takes the tablet's state and party
// details with that serial, the lines this tablet sent for the table before
// are replaced by the tablet's lines, and every line of the table is stamped
// with the serial and the party's guests. The guests are the tablet's when
// the upload opens the party on the server; a later upload of the same party
// keeps the server's count, which a merge or the desk may have changed. The server knows the tablet's lines by the tablet's
// identity stored with each of them (ftxhmxlsb.pbbs, with the line's number
// on the tablet in pbhh), not by anything the tablet remembers: a table
// re-opened on the tablet, or an upload whose local stamping failed after
// the server's commit, is replaced all the same, and a retry leaves every
// line on the server once. Lines entered at the desk stay, and so do lines
// of the tablet's other open tables that the desk merged into this one.
//
// A table with no dish left on the tablet takes back what this tablet sent
// for it (Withdrawn) and draws no serial; when the tablet never sent it
// anything, nothing is written at all (NothingToUpload).
//
// Refused, with nothing written on the server: a table the cashier's desk
// has taken for checkout (its lines would be deleted unbilled); a table the
// server does not have; one whose state changed under the upload
// (TableStateRefused, with the table's message in error()); a table whose
// sent lines the desk has moved to another table by a change or a merge
// (MovedAway, error() names the table: sent again they would stand on two
// tables); and AlreadySettled, where the lines cannot come back without
// being billed twice: a bill of this table has settled its serial or a serial
// one of its lines was sent under (jzlshb; also after the bill was reopened,
// since the reopened lines no longer carry the tablet's identity), or the
// lines the server held are on none of its tables any more (settled on
// whichever table the desk moved them to, or cancelled there). The local
// upload flag then reads "已结帐", and the waiter ends the meal on the tablet.
//
//     tablet::TableUpload upload(server, local, userId, today);
//     const auto outcome = upload.upload(fjh, [&](int done, int total) { bar->setValue(done); });
//     show(tablet::TableUpload::messageFor(outcome, fjh, upload.error()));

#include "core/db/query.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace db {
class Database;
}
namespace tables {
enum class MoveOutcome;
}

namespace tablet {

enum class UploadOutcome {
    Uploaded,
    Withdrawn,          // no dish left on the tablet: the lines it sent before are gone
    NothingToUpload,    // no dish on the tablet and none sent from it: nothing written
    LockedForCheckout,
    AlreadySettled,
    MovedAway,          // the desk moved the lines this tablet sent to another table; error() names it
    NoSuchTable,        // the tablet or the server has no table with the number
    TableStateRefused,  // the server's table is in a state the upload cannot move from; error() tells
    Failed,             // a statement failed; error() tells
};

class TableUpload
{
public:
    // userId: the operator's id in the serial; day: the serial's date.
    TableUpload(db::Database &server, db::Database &local, const QString &userId, const QDate &day);

    // progress(done, total) after each line sent.
    UploadOutcome upload(const QString &fjh, const std::function<void(int, int)> &progress = {});

    QString serial() const { return m_serial; }   // the serial drawn by the last upload
    int linesSent() const { return m_lines; }
    QString error() const { return m_error; }
    // The last upload failed with its commit's answer lost: the server may
    // hold the table's lines or not.
    bool outcomeUnknown() const { return m_outcomeUnknown; }

    static QString question(const QString &fjh);  // "您确定要上传 ...的点餐数据吗？"
    static QString messageFor(UploadOutcome outcome, const QString &fjh, const QString &error = QString());

private:
    // What the tablet holds of the table.
    struct TabletTable {
        QString fjh;
        QString identity;  // the tablet's
        db::Query row;     // its ftb row
        db::Query lines;   // its lines, by iid
        QList<qint64> otherTablesLines;  // iids of the tablet's lines of its other tables
        explicit TabletTable(db::Database &local) : row(local), lines(local) {}
    };
    // Where the server holds the lines the tablet has of the table.
    struct SentLines {
        QString elsewhere;                     // another table that holds some of them
        bool gone = false;                     // the server held some and holds none of them now
        QHash<QString, QList<qint64>> held;    // at this table: serial -> the tablet's iids
    };

    // What one attempt on the server did.
    struct Sent {
        UploadOutcome outcome = UploadOutcome::Failed;
        QString serial;  // drawn, when the lines went up
        QString error;   // MovedAway and TableStateRefused: why
        int lines = 0;
    };

    bool readTablet(TabletTable &table);
    UploadOutcome sendToServer(TabletTable &table, const std::function<void(int, int)> &progress);
    Sent writeToServer(TabletTable &table, const std::function<void(int, int)> &progress);
    void stampTablet(const QString &fjh, UploadOutcome outcome);

    bool alreadySettled(TabletTable &table);
    SentLines findSentLines(TabletTable &table);
    void noteSerialOnTablet(const QString &fjh, const QString &serial, const QHash<QString, QList<qint64>> &held);
    void takeBackNote(TabletTable &table);
    int withdrawSent(const TabletTable &table);
    qint64 partyGuests(const TabletTable &table);
    tables::MoveOutcome copyTableRow(const TabletTable &table, const QString &serial, qint64 guests);
    int sendLines(TabletTable &table, const QString &serial, const std::function<void(int, int)> &progress);

    db::Database &m_server;
    db::Database &m_local;
    QString m_userId;
    QDate m_day;
    QString m_serial;
    int m_lines = 0;
    QString m_error;
    bool m_outcomeUnknown = false;
    bool m_noted = false;  // this upload's serial is noted on the tablet
};

} // namespace tablet
