#pragma once
// The workstation at the cashier's desk.
//
// The desk's work tables (candidates, prepared tables, work lines) carry no
// workstation of their own: one database serves one checkout at a time. This
// lock makes that so. A desk that opens takes it (a row in syglsdb) when no
// other desk holds it; while another holds it, the desk shows the work list
// but cannot gather, remove or settle tables, and tells the cashier which
// workstation is at checkout. The holder gives the lock back when its window
// closes (release). A desk whose program ended without closing keeps the row;
// an operator who confirms takes the lock over (takeOver).
//
// Every change of the work tables calls claimInTransaction() inside its own
// transaction, which also makes it wait for a takeover under way. A desk that
// finds no holder there takes the lock again (after a checkout that gave it
// back, or a release by a closed window elsewhere).

#include <QDateTime>
#include <QString>

namespace db {
class Database;
}

namespace checkout {

struct DeskHolder {
    QString workstation;   // zdm
    QString operatorName;  // czy
    QDateTime since;       // sdsj
    QString token;         // sdbs
    bool isEmpty() const { return token.isEmpty(); }
};

enum class LockOutcome {
    Held,           // this desk holds the lock now
    HeldElsewhere,  // another desk holds it (holder() names it)
    Changed,        // a takeover found another holder than the one the operator saw
};

class CheckoutLock
{
public:
    // A new opening of the desk at this workstation, by this operator.
    CheckoutLock(db::Database &database, const QString &workstation, const QString &operatorName);

    const QString &token() const { return m_token; }

    // Takes the lock when no desk holds it (or this one does). Database
    // failures throw db::DbError.
    LockOutcome acquire(const QDateTime &now);
    // Takes the lock from the holder the operator was shown and confirmed.
    LockOutcome takeOver(const DeskHolder &seen, const QDateTime &now);
    // Gives the lock back when this desk holds it.
    void release();
    // The desk that holds the lock now; empty when none does.
    DeskHolder holder();
    // Inside the caller's transaction: whether this desk holds the lock,
    // taking it when no desk does. Waits for a takeover under way and keeps
    // the lock where it is until the transaction ends.
    bool claimInTransaction(const QDateTime &now);
    // Inside the caller's transaction: gives the lock back when this desk holds it.
    void releaseInTransaction();

    // The question before a takeover, naming the holder.
    static QString takeOverQuestion(const DeskHolder &holder);
    // What a desk without the lock is told when it tries to change the work list.
    static QString heldElsewhereMessage(const DeskHolder &holder);

private:
    void takeTurn();
    DeskHolder readHolder();
    void write(const QDateTime &now, bool replace);

    db::Database &m_db;
    QString m_workstation;
    QString m_operator;
    QString m_token;
};

} // namespace checkout
