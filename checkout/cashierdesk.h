#pragma once
// The cashier's desk: gathering the tables to settle on one bill.
//
// Three work tables outlive the window: the candidates dxjzfjb (occupied
// tables not gathered yet, rebuilt when the desk opens), the prepared tables
// zbjzfjb and the work lines ftjzmxlsb (copies of the prepared tables' open
// lines, with a private room's time fee line). Adding a table and removing
// one are each one transaction: the table's row, its copied lines, its fee
// line and the renumbering commit together or not at all. Every change first
// claims the desk's lock (checkoutlock.h) and the table's turn
// (core/preparedtables.h) inside its transaction.
//
// The work lines keep the iid of their open line. The fee line takes the next
// value of the open lines' own identity, reserved for it, so that no open line
// written later can arrive at the desk with the same iid: the per-line updates
// of the checkout are keyed by iid.

#include "core/db/money.h"

#include <QDateTime>
#include <QString>

namespace db {
class Database;
}

namespace checkout {

class CheckoutLock;

enum class DeskOutcome {
    Done,
    NothingChosen,   // an empty list, or a row that is gone
    NoTableNumber,   // "请输入餐台号！"
    NotACandidate,   // "没有找到此餐台的消费记录！"
    HeldElsewhere,   // another workstation is at the desk
    Failed,          // "数据操作失败，请核对一下数据，再进行操作！"
};

// What the desk takes from the program: the operator written to the fee line
// and the two thresholds of the room fee as the settings hold them.
struct DeskSettings {
    QString operatorName;
    QString fullHourMinutes;  // A, from xsb.dy45
    QString halfHourMinutes;  // B, from xsb.xy30
};

struct PreparedTable {
    QString fjh;
    QString fjmc;
};

class CashierDesk
{
public:
    CashierDesk(db::Database &database, CheckoutLock &lock, const DeskSettings &settings);

    // Rebuilds the candidate list from the occupied tables that are not
    // prepared. Only the desk that holds the lock rebuilds it.
    DeskOutcome rebuildCandidates(const QDateTime &now);
    // Gathers a candidate: its row, its open lines, its room fee, and numbers
    // every work line 1..n by table number and iid.
    DeskOutcome addCandidate(const QString &fjh, const QDateTime &now);
    // The same for a table number typed by the cashier. A read of the
    // candidates that meets a lost or busy connection throws its error.
    DeskOutcome addByNumber(const QString &typed, const QDateTime &now);
    // Puts a prepared table back among the candidates and drops its work
    // lines; the other lines keep their numbers.
    DeskOutcome removePrepared(const QString &fjh, const QDateTime &now);

    // Sum of xsje over the work lines (0 when there are none).
    Money total();
    int workLineCount();
    // The first prepared table by iid: it names the bill. Empty when none.
    PreparedTable firstPrepared();

    // The statements of the desk's three lists.
    static QString candidatesSql();   // by iid
    static QString preparedSql();     // by iid
    static QString workLinesSql();    // by iid
    static QString workLinesByTableSql();  // by table number, then iid

    static QString messageFor(DeskOutcome outcome);
    // The text of the last failure, for the log.
    QString lastError() const { return m_lastError; }

private:
    // A change of one table in one transaction. A failure or an unknown
    // outcome of the connection is thrown (db::throwIfOfTheConnection).
    using Work = DeskOutcome (CashierDesk::*)(const QString &fjh, const QDateTime &now);
    DeskOutcome run(const QString &fjh, const QDateTime &now, Work work);
    DeskOutcome gather(const QString &fjh, const QDateTime &now);
    DeskOutcome putBack(const QString &fjh, const QDateTime &now);
    void addRoomFee(const QString &fjh, const QString &fjmc, const QDateTime &now);
    void renumber();

    db::Database &m_db;
    CheckoutLock &m_lock;
    DeskSettings m_settings;
    QString m_lastError;
};

// The columns of the line record, in their order, comma-separated: the open
// lines, the work lines, the settled lines and the credit work lines share
// them, and lines move between those tables naming them.
QString lineColumnList();

} // namespace checkout
