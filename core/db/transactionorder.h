#pragma once
// The order of core/db/transaction.h as ranks a program can check: each kind
// of row a transaction takes has the rank of its place in the order, and a
// transaction that takes a kind of row of a lower rank after one of a higher
// rank breaks the order (a row of a kind it took before is held already and
// breaks nothing).
//
// The database connection notes the rank of every turn it takes and of every
// statement that locks rows (update, delete, select ... for update, and
// lockRows, which notes its table on SQLite too). The check is off in the
// programs, and then nothing is noted; tests switch it on
// (OrderCheck::enable) and fail the test that breaks the order.

#include <QString>
#include <QStringList>
#include <functional>

namespace db {

class Database;

enum class RowRank {
    None = 0,         // not in the order: reads, rows inserted anew, tables the order leaves out
    DeskTurn = 1,     // the cashier's desk turn
    TableTurns,       // the turns of tables
    NumberRegisters,  // bill serials, voucher and stock bill numbers
    TableRows,        // ftb
    OrderLines,       // the tables' open lines, the desk's work lines
    Bill,             // header, settled lines, serial record, commission
    MemberCards,      // cards and what belongs to them
    Stock,            // cpkcb
};

// The kinds of turns (Database::takeTurns) that have a place in the order.
namespace turns {
inline constexpr int Desk = 0x53594731;            // "SYG1"
inline constexpr int Table = 0x46544231;           // "FTB1"
inline constexpr int NumberRegister = 0x4e524731;  // "NRG1"
} // namespace turns

RowRank rankOfTurn(int kind);
// The rank of the rows of a table, None for a table the order leaves out.
RowRank rankOfTable(const QString &table);
// The table whose rows the statement locks: the table of an update or a
// delete, or of a select ... for update; empty for any other statement.
QString tableLockedBy(const QString &statement);
QString rankName(RowRank rank);

// The rows one transaction has taken, in the order it took them.
class TakenRows
{
public:
    // Notes rows of the kind (what: the table or turn); answers the break of
    // the order it makes, empty when none.
    QString take(RowRank rank, const QString &what);
    void clear();

private:
    RowRank m_highest = RowRank::None;
    QString m_highestWhat;
    QStringList m_taken;  // what was taken, each once
};

// While the order is checked: the connection's transaction begins (it has
// taken nothing yet), takes rows of a kind (what: their table or turn), or
// runs a statement that may lock rows. A break is reported to OrderCheck.
void transactionBegins(const Database &database);
void noteRowsTaken(const Database &database, RowRank rank, const QString &what);
void noteStatement(const Database &database, const QString &statement);

// A file only one program writes (the tablet's local file): no other
// connection waits for its rows, so the order does not apply to it and is
// not checked on any connection to it.
void leaveOutOfOrderCheck(const QString &sqliteFile);

// For tests: checks the order on every connection.
class OrderCheck
{
public:
    // Calls onBreak with a description of each break of the order; an
    // empty function switches the check off.
    static void enable(std::function<void(const QString &)> onBreak);
    static bool enabled();
    static void report(const QString &breakOfOrder);
};

} // namespace db
