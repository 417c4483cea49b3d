#pragma once
// A restaurant year for the benchmark: dining tables, items with pictures,
// waiters, member cards with recharges and points, sign-bill units, settled
// bills over the days before lastDay with lunch and dinner peaks, and monthly
// stock-in sheets, written into an installed, otherwise empty database.
//
// How the rows are made:
// - the dining tables through the table setup's batch generation, the
//   stock-in sheets through the stock sheet (lines added, the sheet posted);
// - everything else as set-based rows (bulkinsert.h), exactly the rows the
//   checkout posting writes for a bill that was opened, ordered and settled:
//   the bill serial drawn at the opening in the serial register, the settled
//   lines as the posting leaves them (like lines merged into one per item, a
//   return folded into its item's line, a gift at amount 0, stamped with
//   cashier, method and time, re-rated by the card or sign-bill unit), the
//   header with its category totals, waiter commission, card vouchers,
//   points and balances, the stock reduced by the sales (stock mode on).
//   Recharges and the stored-value issue are written as the recharge and
//   issue write them, with voucher numbers in the register's format. A
//   stored-value card whose balance would not pay its bill is recharged
//   right before it.
// Every bill is a one-table bill (its reallsh is the table's serial).
//
// The same size, seed and last day give the same rows (apart from the one
// salted hash of the cards' default password).

#include <QDate>
#include <QString>
#include <functional>

namespace db {
class Database;
}

namespace bench {

struct YearSize {
    int tableTypes = 10;
    int tables = 2000;      // spread evenly over the types
    int categories = 30;    // small categories, under the three big ones
    int items = 1000;
    int waiters = 200;
    int cards = 10000;
    int signUnits = 20;
    int bills = 300000;
    int linesPerBill = 10;  // on average; bills have 4 to 16 lines
    int days = 365;

    static YearSize full();
    // The full year's master data with the bills of 31 days.
    static YearSize month();
    // A few seconds' worth, for the test suite.
    static YearSize small();
};

struct YearSummary {
    int tables = 0;
    int items = 0;
    int cards = 0;
    qint64 bills = 0;
    qint64 lines = 0;
    qint64 recharges = 0;
    qint64 commissions = 0;
    qint64 cardBills = 0;
    int stockSheets = 0;
    QDate firstDay;
    QDate lastDay;
};

// stage: what is being written; done of total steps of that stage.
using Progress = std::function<void(const QString &stage, qint64 done, qint64 total)>;

// Fills the database, which has the schema and the starting rows and nothing
// else. Throws db::DbError (or std::runtime_error) when a step fails; a day's
// bills are written in one transaction, so a failure leaves whole days.
YearSummary generateYear(db::Database &database, const YearSize &size, quint32 seed, const QDate &lastDay,
                         const Progress &progress = {});

// The operator that the generated year's rows name: userk's admin.
struct YearOperator {
    QString name;    // loginuser
    QString userId;  // three-character id in every serial
};
YearOperator yearOperator(db::Database &database);

} // namespace bench
