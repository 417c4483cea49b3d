#pragma once
// The upload of one table from the tablet to the shared database, in three
// phases: what the tablet holds is read, the server takes it in one
// transaction, and only after the server has committed are the tablet's
// lines stamped and its carried deletions forgotten, in one local
// transaction. Nothing on the tablet changes before the server's outcome is
// known: a failed or unknown end leaves the tablet as it was, and the retry
// is the same upload again.
//
// Every tablet line has an identity that never repeats: the tablet's own
// (a random UUID kept in its file) and the line's iid there. The server keeps
// it on the line wherever the desk moves the dish (change, merge, the
// checkout's work and settled lines, a reopened bill) and registers every
// identity it takes (pbscb, with the quantity the tablet sent last). The
// upload works by those identities alone:
//  - a line the server has taken is the same dish and is never inserted
//    again, whether it is open, settled or was taken off at the desk; while it
//    is open and the desk has not changed it, its quantity follows the tablet;
//  - a line the server has not taken is inserted;
//  - a dish is taken off the server only when the waiter deleted it in the
//    ordering window (TabletOrders keeps the deletion until an upload has
//    carried it). A line merely absent from the tablet (a meal ended, a table
//    re-opened, every order cleared) stays on the server.
//
// Where the desk has moved the party (a change or a merge), the new dishes
// follow it: they go to the table that holds the party's lines, under its
// serial, and movedTo() names it for the waiter. Otherwise the upload draws a
// new bill serial, copies the tablet's table row onto the server's and stamps
// every line of the table with the serial and the party's guests (the
// tablet's when the upload opens the party, else the server's, which a merge
// or the desk may have changed).
//
// Refused, with nothing written: the party's table gathered at the cashier's
// desk; a table the server does not have; one whose state changed under the
// upload (TableStateRefused, error() tells); AlreadySettled, where every
// dish the tablet sent for the table is on no open line any more (settled,
// or taken off at the desk): the waiter ends the meal.
//
//     tablet::TableUpload upload(server, local, userId, today);
//     const auto outcome = upload.upload(fjh, [&](int done, int total) { bar->setValue(done); });
//     show(tablet::TableUpload::messageFor(outcome, fjh, upload.error(), upload.movedTo()));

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
    Uploaded,           // movedTo() names the table the desk moved the party to, if it did
    Withdrawn,          // no dish left on the tablet: the dishes the waiter deleted are off the server
    NothingToUpload,    // no dish on the tablet and none to take off: nothing written
    LockedForCheckout,
    AlreadySettled,
    NoSuchTable,        // the tablet or the server has no table with the number
    TableStateRefused,  // the server's table is in a state the upload cannot move from; error() tells
    Failed,             // a statement failed, or the server's outcome is unknown; error() tells
};

class TableUpload
{
public:
    // userId: the operator's id in the serial; day: the serial's date.
    TableUpload(db::Database &server, db::Database &local, const QString &userId, const QDate &day);

    // progress(done, total) after each line sent.
    UploadOutcome upload(const QString &fjh, const std::function<void(int, int)> &progress = {});

    QString serial() const { return m_serial; }   // the serial the lines went up under
    QString movedTo() const { return m_movedTo; }  // the party's table on the server, when not the tablet's
    int linesSent() const { return m_lines; }
    QString error() const { return m_error; }
    // The last upload failed with its commit's answer lost: the server may
    // hold the table's lines or not.
    bool outcomeUnknown() const { return m_outcomeUnknown; }

    // For the soak: called after the server has committed an upload, with
    // the serial its lines went up under and the table the desk moved the
    // party to (empty when it did not), before the tablet stamps them (the
    // soak's tablet kills itself there). The program sets none.
    using BeforeStamping = std::function<void(const QString &serial, const QString &movedTo)>;
    void setBeforeStamping(BeforeStamping hook) { m_beforeStamping = std::move(hook); }

    static QString question(const QString &fjh);  // "您确定要上传 ...的点餐数据吗？"
    static QString messageFor(UploadOutcome outcome, const QString &fjh, const QString &error = QString(),
                              const QString &movedTo = QString());

private:
    // What the tablet holds of the table.
    struct TabletTable {
        QString fjh;
        QString identity;      // the tablet's
        db::Query row;         // its ftb row
        db::Query lines;       // its lines, by iid
        QList<qint64> deleted; // lines the waiter deleted, not yet carried
        QList<qint64> deletions;  // the iids of their scjlb rows
        explicit TabletTable(db::Database &local) : row(local), lines(local) {}
    };
    // A tablet line (or deletion) the server has taken.
    struct Taken {
        QString openOn;      // the table whose open line it is; empty: not open
        double sent = 0;     // the quantity of it the server has taken
    };
    using TakenLines = QHash<qint64, Taken>;

    // What one attempt on the server did.
    struct Sent {
        UploadOutcome outcome = UploadOutcome::Failed;
        QString serial;   // the lines' serial, when they went up
        QString movedTo;  // the party's table, when the desk moved it
        QString error;    // TableStateRefused: why
        int lines = 0;
        QList<qint64> carried;  // scjlb rows done with
    };

    bool readTablet(TabletTable &table);
    UploadOutcome sendToServer(TabletTable &table, const std::function<void(int, int)> &progress);
    Sent writeToServer(TabletTable &table, const std::function<void(int, int)> &progress);
    void stampTablet(const QString &fjh, const Sent &sent);

    TakenLines lookUp(const TabletTable &table);
    static QString partyTable(const TabletTable &table, const TakenLines &taken, bool *over);
    static QList<qint64> carriedDeletions(const TabletTable &table, const TakenLines &taken, const QString &target);
    int takeOffDeleted(const TabletTable &table, const TakenLines &taken, const QString &target);
    qint64 partyGuests(const TabletTable &table, const TakenLines &taken);
    tables::MoveOutcome copyTableRow(const TabletTable &table, const QString &serial, qint64 guests);
    int sendLines(TabletTable &table, const TakenLines &taken, const db::Query &party, const QString &serial,
                  const std::function<void(int, int)> &progress);

    db::Database &m_server;
    db::Database &m_local;
    QString m_userId;
    QDate m_day;
    QString m_serial;
    QString m_movedTo;
    BeforeStamping m_beforeStamping;
    int m_lines = 0;
    QString m_error;
    bool m_outcomeUnknown = false;
};

} // namespace tablet
