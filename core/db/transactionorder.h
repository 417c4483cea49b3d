#pragma once
// The order of core/db/transaction.h as ranks a program can check: each kind
// of row a transaction takes has the rank of its place in the order, and a
// transaction that takes a kind of row of a lower rank after one of a higher
// rank breaks the order (a row of a kind it took before is held already and
// breaks nothing).
//
// Within the kinds the order takes in key order (the turns of tables and the
// tables' rows by table number, cards by card number, stock by item name), a
// row of a lower key taken after one of a higher key breaks the order too. The
// keys are known where a statement names its rows by key (key = :k, or
// key in (:a, :b)) and where core::takeTableTurn takes a table's turn. Rows
// chosen by another condition (lockRows, which takes them in key order, or an
// update over a subquery) are of unknown keys: the transaction's later rows
// of that kind are not checked against each other.
//
// The database connection notes the rank of every turn it takes and of every
// statement that locks rows (update, delete, select ... for update, and
// lockRows, which notes its table on SQLite too). The check is off in the
// programs, and then nothing is noted; tests switch it on
// (OrderCheck::enable) and fail the test that breaks the order.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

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
// The name of a kind of turn as its rows are noted.
QString turnName(int kind);

// The column whose order the rows of the table are taken in (ftb's table
// number, fkb's card number, cpkcb's item name); empty for any other table.
QString keyColumnOf(const QString &table);
// The keys of the rows a statement names in its own where clause by the key
// column, compared with markers (key = :k, key in (:a, :b)); boundValue gives
// a marker's value. None when the statement chooses its rows otherwise.
std::optional<QStringList> keysNamedBy(const QString &statement, const QString &keyColumn,
                                       const std::function<QVariant(const QString &marker)> &boundValue);

// The rows one transaction has taken, in the order it took them.
class TakenRows
{
public:
    // Notes rows of the kind (what: the table or turn); answers the break of
    // the order it makes, empty when none. keys: the keys of the rows where
    // known; without them, rows of a table with a key column are of unknown
    // keys, and a turn's keys are told by a note of their own.
    QString take(RowRank rank, const QString &what, const std::optional<QStringList> &keys = std::nullopt);
    void clear();

private:
    QString takeKeys(RowRank rank, const QString &what, const QStringList &keys);

    // The keys taken of a kind that is taken in key order.
    struct KindKeys
    {
        QStringList held;
        QString highest;
        bool unknown = false;  // rows of unknown keys were taken: no check
    };

    RowRank m_highest = RowRank::None;
    QString m_highestWhat;
    QStringList m_taken;  // what was taken, each once
    std::array<KindKeys, size_t(RowRank::Stock) + 1> m_keys;
};

// While the order is checked: the connection's transaction begins (it has
// taken nothing yet), takes rows of a kind (what: their table or turn), or
// runs a statement that may lock rows. A break is reported to OrderCheck.
void transactionBegins(const Database &database);
void noteRowsTaken(const Database &database, RowRank rank, const QString &what,
                   const std::optional<QStringList> &keys = std::nullopt);
void noteStatement(const Database &database, const QString &statement,
                   const std::function<QVariant(const QString &marker)> &boundValue);
// The turn of the table with this number (core::takeTableTurn): the
// connection knows a turn by a key that keeps no table-number order.
void noteTableTurn(const Database &database, const QString &fjh);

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
