#pragma once
// The master data of the dining tables (ftb): a new table, changing one,
// deleting one, copying the last one into the new-table dialog, generating a
// range of numbered tables, and emptying the list. A table whose open order
// lines are still waiting for the checkout is neither deleted nor renamed,
// and the list is not emptied while any table is occupied.

#include "tables/tablestate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Database;
}

namespace tables {

// The fields of the new-table and modify dialogs, as typed.
struct TableFields {
    QString number;    // fjh
    QString name;      // the name after the number; fjmc is number + " " + name
    QString state;     // 空闲, 占用, 预订
    QString type;      // ftlx
    QString seats;     // edrs; empty counts as 4
    QString roomFee;   // "是" or "否": sfjf
    QString fee;       // bxfy per hour; empty counts as 0
};

enum class SetupOutcome {
    Saved,
    EmptyNumber,
    EmptyName,
    EmptyState,
    EmptyType,
    EmptyRoomFee,
    SeatsNotInteger,
    FeeNotNumber,
    DuplicateNumber,
    DuplicateName,
    HasOpenLines,      // deleting or renaming a table with open lines
    AtCheckoutDesk,    // the table is gathered at the cashier's desk
    SomeOccupied,      // emptying the list while a table is occupied
    ChangedMeanwhile,  // the state changed since the dialog read it
    NoSuchTable,
    Deleted,
    Cleared,
};

// The batch generator's fields.
struct BatchInput {
    QString letter;  // empty, or one capital letter
    QString from;
    QString to;
    QString type;
};

enum class BatchOutcome {
    Generated,
    Incomplete,
    NotInteger,
    FromAfterTo,
    LetterNumberTooLong,
    TooMany,
};

struct BatchResult {
    BatchOutcome outcome = BatchOutcome::Incomplete;
    QStringList existing;       // numbers of the range that exist already: skipped
    QStringList repeatedNames;  // names another table has already: skipped
    int generated = 0;
};

class TableSetup
{
public:
    static const QStringList States;  // 空闲, 占用, 预订
    // The letters offered before a generated number: A to Z without L.
    static QStringList batchLetters();
    // The most tables one batch makes.
    static constexpr int MaxBatch = 9999;

    explicit TableSetup(db::Database &database);

    // Every type of ftlxb, in the order they were added.
    QStringList types();

    // The first check that fails, in the dialog's order; Saved when none.
    static SetupOutcome check(const TableFields &fields);

    // A new table: the fields are checked, the number and the name must be
    // new. Seats, fee and the two minute values get their defaults; xh is 1.
    SetupOutcome add(const TableFields &fields);
    // Changes the table with fields.number. readState: the state the dialog
    // was filled with; the table's state moves from it to fields.state.
    SetupOutcome modify(const TableFields &fields, const QString &readState);
    // The fields of one table, and of the one added last.
    std::optional<TableFields> fieldsOf(const QString &fjh);
    std::optional<TableFields> lastTable();

    // Deletes a table (by number, or by iid with the rest renumbered 1..n in
    // creation order, as the grid editor does).
    SetupOutcome remove(const QString &fjh);
    SetupOutcome removeAndRenumber(qint64 iid);
    // Deletes every table.
    SetupOutcome clearAll();

    // The numbers a batch makes, or the reason it makes none.
    static BatchResult batchNumbers(const BatchInput &input, QStringList *numbers);
    // Generates the tables of the range in one transaction, skipping the
    // numbers that exist and the numbers whose name another table has; the
    // result lists what was skipped.
    BatchResult generate(const BatchInput &input);

    static QString messageFor(SetupOutcome outcome);
    static QString messageFor(const BatchResult &result);

private:
    bool hasOpenLines(const QString &fjh);

    db::Database &m_db;
};

// Sets xh of every row of a table to 1..n in iid order, with one statement.
// The table name is the program's own.
void renumberByIid(db::Database &database, const QString &table);

} // namespace tables
