#pragma once
// One operation's transaction, run to an end the user can be told.
//
//     struct Recharged { Outcome outcome; QString voucher; };
//     const auto end = db::runTransaction(database, request,
//         [&database](const Request &in) -> db::Attempt<Recharged> {
//             Recharged done;                 // every attempt starts from nothing
//             done.voucher = ...;
//             return {done, done.outcome == Outcome::Recharged};  // false: a refusal, rolled back
//         },
//         [](db::Query &q, const Recharged &done) { return voucherExists(q, done.voucher); });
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
// failure is reported. A commit whose answer the connection lost may have been
// carried out by the server: the connection is opened again and the caller's
// check looks for the operation's own record (a voucher number, a row's iid, a
// bill number drawn inside the transaction), again and again while the server
// restarts, for OutcomeLookupMs in all, while the user is shown the wait
// (core/db/waiting.h). Without a check, or when the server cannot be reached,
// the outcome stays unknown and the window says so
// (Database::outcomeUnknownMessage()) and reads its data again.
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
#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace db {

class Query;

inline constexpr int DeadlockRetries = 3;
// The look-up for a record after a commit's answer was lost takes at most
// this long in all, connecting included; then the outcome stays unknown.
inline constexpr int OutcomeLookupMs = 5000;

enum class Ending {
    Committed,  // committed; or its commit's answer was lost and its record is there
    Refused,    // the work answered false: rolled back, nothing written
    Failed,     // a statement or the commit failed, nothing was saved (error says why)
    Unknown,    // the commit's answer was lost and no record can tell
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
TransactionEnd runAttempts(Database &database, const std::function<bool()> &attempt,
                           const std::function<bool(Query &)> &landed);

// Whether a check was given: nullptr and an empty std::function are none.
template <typename Landed>
bool given(const Landed &landed)
{
    if constexpr (std::is_same_v<Landed, std::nullptr_t>)
        return false;
    else if constexpr (requires { typename Landed::result_type; static_cast<bool>(landed); })
        return static_cast<bool>(landed);
    else
        return true;
}

} // namespace detail

// Runs work(input), returning an Attempt<Result>, in one transaction as
// described above; landed(Query &, const Result &), when given, tells after a
// commit whose answer was lost whether the operation's own record is in the
// database (read through the query, on the connection opened again). Errors
// other than DbError leave the work (the transaction rolled back) to the
// caller. Inside an open transaction the work runs once and its errors go to
// the caller: only the outermost transaction can run again or look for its
// record.
template <typename Input, typename Work, typename Landed = std::nullptr_t>
auto runTransaction(Database &database, const Input &input, const Work &work, const Landed &landed = nullptr)
{
    using Result = decltype(std::invoke(work, input).result);
    std::optional<Attempt<Result>> last;
    const auto attempt = [&] {
        last.reset();
        last.emplace(std::invoke(work, input));
        return last->commit;
    };
    std::function<bool(Query &)> check;
    if constexpr (!std::is_same_v<Landed, std::nullptr_t>) {
        if (detail::given(landed))
            check = [&](Query &q) { return last && std::invoke(landed, q, std::as_const(last->result)); };
    }
    TransactionResult<Result> end;
    static_cast<TransactionEnd &>(end) = detail::runAttempts(database, attempt, check);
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

// The status line while the record of a commit whose answer was lost is
// looked for.
QString lookingForOutcomeMessage();

// For tests: what another desk does while the connection is down, run once
// before the next look-up for a record after a lost answer (a commit that
// never reached the server, and a look-alike record made meanwhile).
void beforeNextLookup(std::function<void()> otherDesk);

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
