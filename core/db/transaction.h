#pragma once
// One operation's transaction, run to an end the user can be told.
//
//     QString voucher;
//     const db::TransactionEnd end = db::runTransaction(database, [&] {
//         voucher = ...;        // every attempt starts from nothing
//         return true;          // false: a refusal, rolled back
//     }, [&](db::Query &q) { return voucherExists(q, voucher); });
//     switch (end.ending) { ... }
//
// A deadlock or serialisation failure ends the transaction with nothing
// committed: the work runs again, up to DeadlockRetries more times, before the
// failure is reported. A commit whose answer the connection lost may have been
// carried out by the server: the connection is opened again and the caller's
// check looks for the operation's own record (a voucher number, a row's iid, a
// bill number drawn inside the transaction). Without a check, or when the
// server cannot be reached, the outcome stays unknown and the window says so
// (Database::outcomeUnknownMessage()) and reads its data again.
//
// The order in which transactions take their rows
// ------------------------------------------------
// Two transactions that take the same rows in opposite orders wait for each
// other until PostgreSQL ends one of them. Every transaction that writes more
// than one of these takes them in this order (leaving out what it does not
// touch), locking a row up front with lockRows() where its first write comes
// later in the work:
//
//   1. the cashier's desk turn (checkout::CheckoutLock)
//   2. the turns of tables (core::takeTableTurn), several in table-number order
//   3. number registers (drawNumber: bill serials, voucher and stock bill numbers)
//   4. the tables' rows (ftb), in table-number order
//   5. order lines: the open lines of tables, the desk's work lines
//   6. the bill: its header (ftxhhzb), settled lines, serial record, commission
//   7. member cards (fkb) and what belongs to them (vouchers, points rows)
//   8. stock (cpkcb), in item-name order
//
// Rows a transaction inserts anew (a bill's header, a voucher) are nobody
// else's to wait for and take no place in the order. SQLite holds the whole
// file from a transaction's begin, so the order costs nothing there and
// lockRows does nothing.

#include "core/db/database.h"

#include <QVariantHash>
#include <functional>
#include <optional>

namespace db {

class Query;

inline constexpr int DeadlockRetries = 3;

enum class Ending {
    Committed,  // committed; or its commit's answer was lost and its record is there
    Refused,    // the work answered false: rolled back, nothing written
    Failed,     // a statement or the commit failed, nothing was saved (error says why)
    Unknown,    // the commit's answer was lost and no record can tell
};

struct TransactionEnd {
    Ending ending = Ending::Failed;
    std::optional<DbError> error;  // Failed and Unknown
    bool answerLost = false;       // the commit's answer was lost (Committed or Failed by the check)
};

// The work: true to commit what it wrote, false to roll it back.
using TransactionWork = std::function<bool()>;
// After a commit whose answer was lost: whether the operation's own record is
// in the database, read through the query (on the connection opened again).
using LandedCheck = std::function<bool(Query &)>;

// Runs the work in one transaction as described above. Errors other than
// DbError leave the work (the transaction rolled back) to the caller. Inside
// an open transaction the work runs once and its errors go to the caller: only
// the outermost transaction can run again or look for its record.
TransactionEnd runTransaction(Database &database, const TransactionWork &work, const LandedCheck &landed = {});

// The text a window shows for a failed or unknown end: the database error's
// message where it concerns the connection (busy, lost, unknown), otherwise
// the window's own text for a failure.
QString failureMessage(const TransactionEnd &end, const QString &ownText);
QString failureMessage(const DbError &error, const QString &ownText);

// A failed or unknown end whose error concerns the connection (busy, lost,
// unknown) is thrown, for the window's guard to show (core::guarded); the
// window keeps what was typed. Other ends return.
void throwIfOfTheConnection(const TransactionEnd &end);

// Inside a transaction on PostgreSQL: locks the rows of the table that the
// condition (a where clause with :name markers bound from params) selects, in
// the order of orderColumn, for a transaction whose first write of them
// comes later than the order above allows. Does nothing on SQLite.
void lockRows(Database &database, const QString &table, const QString &orderColumn, const QString &condition,
              const QVariantHash &params = {});

} // namespace db
