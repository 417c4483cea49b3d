#pragma once
// Reopening a settled bill: the bill goes back to open orders on its tables,
// and everything its checkout wrote is undone, in one transaction.
//
// What is undone is read from the stored bill (its header, its settled
// lines, the points rows that carry its number), never from what a window
// shows. In this order, inside the transaction:
//
//   turns      the turns of the bill's tables and their rows are taken, in
//              table-number order (the order of core/db/transaction.h)
//   claim      the header is deleted on the condition that it is still there
//              and not a credit bill paid since (checked by rows affected):
//              of two desks reopening one bill, the second finds nothing and
//              writes nothing
//   tables     every table of the bill moves free -> occupied through the
//              table states (a conditional update checked by rows affected),
//              with the party of its own lines: serial, manual number,
//              waiter, guests, opening time (a table without a line of its
//              own: the bill's first line, under the bill's number). A table
//              that is not free now, or that the cashier's desk has
//              gathered, refuses the reopening
//   lines      the settled lines go back into the open lines, without their
//              discount (rate 10, the amount before discount, the unit price
//              after discount back to the price where a rate made it so)
//   commission the bill's commission rows are deleted. The record of the
//              table serials the bill settled (jzlshb) stays: the lines are
//              back without the mark of the tablet that sent them, so a
//              tablet still holding that party must not send its dishes a
//              second time; it ends the meal and a new party uploads as usual
//   card       a stored-value card gets the amount the bill charged back, by
//              a relative update; the points of the bill's points rows not
//              reversed yet are taken off the card and the rows are marked
//              reversed, so a bill settled again and reopened again reverses
//              only its new points. The card is the one that holds the
//              bill's card now: a card reissued after the bill is followed to
//              its new number through the reissue log; a card refunded since
//              (or gone) refuses the reopening when there is money or points
//              to move. The bill's card voucher is deleted.
//   stock      in stock mode the quantities of stock-tracked items come back
//   settled    the settled lines are deleted
//
// A refusal or a failed statement leaves the bill exactly as it was. The line
// stamping is not undone: the open lines keep the settled bill number, method,
// time and cashier until the next checkout stamps them again.
//
//     checkout::BillReopening reopening(database, checkout::ReopenDesk::fromContext());
//     const auto result = reopening.reopen(billNo);
//     if (result.outcome != checkout::ReopenOutcome::Reopened)
//         core::showPlain(checkout::BillReopening::messageFor(result));

#include "core/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Database;
class Query;
}

namespace checkout {

// The workstation the reopening runs at.
struct ReopenDesk {
    QDateTime now;          // when the points rows are marked reversed
    bool stockMode = true;  // StockMode "是" at this moment: the stock comes back

    static ReopenDesk fromContext();
};

enum class ReopenOutcome {
    Reopened,
    NoBill,         // no such bill (reopened or deleted meanwhile)
    CreditSettled,  // a credit or sign-bill bill paid since: its settlement is not undone here
    TableNotFree,   // a table of the bill is occupied, reserved, gathered at the desk or gone
    CardGone,       // the card that paid was refunded or no longer exists
    Failed,         // a statement failed; rolled back
    OutcomeUnknown, // the connection was lost at the commit and the header could not be looked for
};

struct ReopenResult {
    ReopenOutcome outcome = ReopenOutcome::Failed;
    QString table;          // TableNotFree: the table named in the message
    QStringList tables;     // Reopened: the tables occupied again
    QString card;           // the card that got money or points back
    Money refunded;         // back onto a stored-value card
    double points = 0;      // taken off the card
    QString error;          // the database's text of a failure, for the log
    QString connectionMessage;  // a failure of the connection: shown instead of the outcome's text
};

// What the reopen window shows of a bill it found.
struct SettledBillSummary {
    QString billNo;        // reallsh
    QString firstTable;    // fjh of the first settled line by iid
    Money net;             // sum of the lines' zkhje less the header's Sgsryhje
    QString method;        // jzfs
    Money otherDiscount;   // Sgsryhje
    QString card;          // khkh: card number or sign-bill unit code
    Money vouchers;        // zjje
    Money invoice;         // fpje
    Money balance;         // ye of that card now (0 when there is none)
};

enum class SearchOutcome { Found, EmptyBillNo, BadDate, NotFound };

class BillReopening
{
public:
    BillReopening(db::Database &database, ReopenDesk desk);

    ReopenResult reopen(const QString &billNo);

    // The search of the window: the settled lines of the bill number typed
    // (exactly), within the dates when given ("yyyy-MM-dd"; empty: no bound).
    SearchOutcome find(const QString &billNo, const QString &from, const QString &to,
                       SettledBillSummary *summary) const;
    // The statement and its parameters for the grid of the bill's lines:
    // those of the bill within the dates given (none: no bound), whole days.
    static void linesStatement(db::Query &q, const QString &billNo, std::optional<QDate> from,
                               std::optional<QDate> to);

    static QString question(const QString &billNo);
    static QString messageFor(const ReopenResult &result);
    static QString messageFor(SearchOutcome outcome);

    // "yyyy-MM-dd" as the date edits hold it; nullopt when it is no date.
    static std::optional<QDate> parseDate(const QString &text);

private:
    struct Bill;
    ReopenOutcome write(Bill &bill, ReopenResult &result);
    bool readHeader(Bill &bill, ReopenResult &result);
    void takeTables(const Bill &bill);
    bool claim(Bill &bill, ReopenResult &result);
    // Whether the header is there and marked paid (a settlement that won the race).
    bool paidSince(qint64 headerIid);
    void readLines(Bill &bill);
    bool occupyTables(Bill &bill, ReopenResult &result);
    void restoreLines(Bill &bill);
    void removeCommission(const Bill &bill);
    void restoreStock(const Bill &bill);
    bool reverseCard(const Bill &bill, ReopenResult &result);
    std::optional<QString> cardHoldingBill(const Bill &bill);
    void deleteSettledLines(const Bill &bill);

    db::Database &m_db;
    ReopenDesk m_desk;
};

} // namespace checkout
