#pragma once
// One operation's transaction, run to an end the user can be told.
//
//     struct Recharged { Outcome outcome; QString voucher; };
//     const auto end = db::runTransaction(database, request,
//         [&database](const Request &in) -> db::Attempt<Recharged> {
//             Recharged done;                 // every attempt starts from nothing
//             done.voucher = ...;
//             return {done, done.outcome == Outcome::Recharged};  // false: a refusal, rolled back
//         });
//     switch (end.ending) { ... end.result ... }
//
// The work is a function of its input: it builds everything it writes or
// answers inside, from the input, and returns it. It may run more than once,
// so it changes nothing outside the database (no member, no captured
// variable; it is called as a const function object, so a mutable lambda
// does not compile) and shows nothing; the caller acts on end.result once the
// transaction has ended. The input is handed to every attempt unchanged.
//
// A deadlock or serialisation failure ends the transaction with nothing
// committed: the work runs again, up to DeadlockRetries more times, before the
// failure is reported.
//
// A commit whose answer the connection lost may have been carried out by the
// server. Each attempt's transaction carries an identity of its own, taken
// just before its commit: on PostgreSQL the transaction's id, on SQLite a
// mark row with a token drawn for it (swbjb). After a lost answer the
// connection is opened again and the database is asked about that identity
// alone, never about records that look like the operation's:
//   - PostgreSQL: pg_xact_status of the id. While the old session still
//     holds the transaction (a commit under way: a slow disk, a deferred
//     trigger) it is waited for, and ended with pg_terminate_backend when it
//     lingers; "committed" or "aborted" then stays so for good.
//   - SQLite: the file is opened again (a hot journal is rolled back on
//     open), then the mark is looked for.
// Again and again while the server restarts, for OutcomeLookupMs in all,
// while the user is shown the wait (core/db/waiting.h). When no answer comes
// in that time the outcome stays unknown and the window says so
// (Database::outcomeUnknownMessage()). A "saved" answer keeps the result of
// the attempt that committed (its bill number, its voucher).
//
// Tests make every operation run twice with deadlockAtNextCommit().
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
//   7. member cards (fkb), in card-number order, and what belongs to them
//      (vouchers, points rows)
//   8. stock (cpkcb), in item-name order
//
// Rows a transaction inserts anew (a bill's header, a voucher) are nobody
// else's to wait for and take no place in the order. SQLite holds the whole
// file from a transaction's begin, so the order costs nothing there and
// lockRows locks nothing.
//
// The order is checked, not only written: each kind of row has its rank
// (core/db/transactionorder.h), every connection notes the ranks its
// transaction takes, and the keys where its statements name them, and in the
// tests a transaction that takes a lower rank after a higher one, or a lower
// key of a kind taken in key order after a higher one, fails the test that
// runs it, on either back end.

#include "core/db/database.h"

#include <QVariantHash>
#include <functional>
#include <optional>
#include <utility>

namespace db {

class Query;

inline constexpr int DeadlockRetries = 3;
// The look-up for a record after a commit's answer was lost takes at most
// this long in all, connecting included; then the outcome stays unknown.
inline constexpr int OutcomeLookupMs = 5000;

enum class Ending {
    Committed,  // committed; or its commit's answer was lost and the database says it committed
    Refused,    // the work answered false: rolled back, nothing written
    Failed,     // a statement or the commit failed, nothing was saved (error says why)
    Unknown,    // the commit's answer was lost and the database could not be asked in time
};

struct TransactionEnd {
    Ending ending = Ending::Failed;
    std::optional<DbError> error;  // Failed and Unknown
};

// What one attempt of the work answers: what it made, and whether what it
// wrote is committed (false: a refusal, rolled back).
template <typename Result>
struct Attempt {
    Result result;
    bool commit = false;
};

// How the transaction ended, with the result of the attempt that ended it:
// the one committed or refused, or the one whose commit failed. A default
// Result when the last attempt ended in an error before it answered.
template <typename Result>
struct TransactionResult : TransactionEnd {
    Result result{};
};

namespace detail {

// The failure fragment (Database::failStatementsContaining) that makes the
// next outermost commit answer as a deadlock; it matches no statement.
inline constexpr char DeadlockAtCommit[] = "(deadlock at the next commit)";

// The attempts and the look-up after a lost answer, for runTransaction.
TransactionEnd runAttempts(Database &database, const std::function<bool()> &attempt);

} // namespace detail

// Runs work(input), returning an Attempt<Result>, in one transaction as
// described above. Errors other than DbError leave the work (the transaction
// rolled back) to the caller. Inside an open transaction the work runs once
// and its errors go to the caller: only the outermost transaction can run
// again or ask after its commit.
template <typename Input, typename Work>
auto runTransaction(Database &database, const Input &input, const Work &work)
{
    using Result = decltype(std::invoke(work, input).result);
    std::optional<Attempt<Result>> last;
    const auto attempt = [&] {
        last.reset();
        last.emplace(std::invoke(work, input));
        return last->commit;
    };
    TransactionResult<Result> end;
    static_cast<TransactionEnd &>(end) = detail::runAttempts(database, attempt);
    if (last)
        end.result = std::move(last->result);
    return end;
}

// For tests: the next outermost commit on the connection is answered as a
// deadlock, as when PostgreSQL ends the transaction to break one: everything
// it wrote is rolled back and runTransaction runs the work again.
// Database::clearInjectedFailures() takes it back.
void deadlockAtNextCommit(Database &database);
// The deadlocks that transactions run through runTransaction on this thread
// have met (the server's and the one above), each answered by a retry or
// reported.
qint64 deadlocksOnThisThread();

// The status line while the outcome of a commit whose answer was lost is
// looked up.
QString lookingForOutcomeMessage();

// For tests: what another desk does while the connection is down, run once
// before the next look-up after a lost answer (a look-alike of the operation
// written meanwhile).
void beforeNextLookup(std::function<void()> otherDesk);
// For tests: run at every try of the next look-up on this thread, once the
// connection is open again and before the database is asked (a server that
// stays down throws from here); the look-up forgets it when it ends.
void atEachLookupTry(std::function<void()> eachTry);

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
