#pragma once
// The state of a dining table (ftb.fjzt) and the one place that changes it.
//
// A table is free ("空闲"), occupied ("占用") or reserved ("预订"). Every
// operation that changes the state of a table is a TableMove, and every window
// that changes a state goes through TableStates: the table map, the open-table
// dialog, table setup and the reservations here, and the order entry, change
// and merge of tables, the checkout, the reopening of a bill and the tablet's
// upload. Nothing else writes fjzt (the initialisation of the whole database
// in core resets every table to free with one statement of its own).
//
// The transitions, from the state the caller read to the state written:
//
//   move               from               to      who
//   Open               空闲               占用    open-table dialog (map)
//   OpenReserved       预订               占用    open-table dialog, the reserving party came
//   MarkReserved       空闲               预订    map reload, a reservation of today falls due
//   CancelReservation  预订               空闲    reservation query, cancelling a reservation
//   CancelOpened       占用, 预订         空闲    map, "开台取消"
//   Checkout           占用               空闲    checkout of the table's bill
//   Reopen             空闲               占用    reopening a settled bill
//   ChangeAway         占用               空闲    change table: the table left
//   ChangeInto         空闲               占用    change table: the table taken
//   MergeAway          占用               空闲    merge: the table merged into another
//   TabletUpload       any                占用    tablet upload
//   Setup              any                chosen  table setup's dialogs
//
// How a move is written: one statement
//
//     update ftb set fjzt= :to [, the caller's columns] where fjh= :fjh and fjzt= :expected
//
// run inside a transaction (the caller's when one is open, so that a move
// and the caller's other statements commit together; its own otherwise).
// The caller passes the state it last read; when another workstation or a
// tablet has changed the row since, the statement touches no row and the move
// answers ChangedMeanwhile without writing anything. The window then shows
// messageFor(ChangedMeanwhile) and reloads what it shows. A caller that opened
// its own transaction rolls it back on any answer but Moved.
//
// Usage, opening a table together with the serial drawn for it:
//
//     db::TransactionGuard guard(database);
//     const QString serial = core::drawBillSerial(database, prefix);
//     tables::TableStates states(database);
//     const auto outcome = states.move(fjh, tables::TableMove::Open, tables::TableState::Free,
//                                      tables::RowValues().text("Zdlsh", serial).integer("xhrs", 4));
//     if (outcome != tables::MoveOutcome::Moved)
//         return outcome;  // the guard rolls the serial back
//     guard.commit();

#include "core/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace db {
class Database;
class Query;
} // namespace db

namespace tables {

enum class TableState { Free, Occupied, Reserved };

// "空闲", "占用", "预订".
QString stateText(TableState state);
// The state a stored text names, compared exactly; nullopt for any other text.
std::optional<TableState> stateFromText(const QString &text);

enum class TableMove {
    Open,
    OpenReserved,
    MarkReserved,
    CancelReservation,
    CancelOpened,
    Checkout,
    Reopen,
    ChangeAway,
    ChangeInto,
    MergeAway,
    TabletUpload,
    Setup,
};

// The transition table as data.
struct Transition {
    TableMove move;
    QList<TableState> from;          // every state when the move starts anywhere
    std::optional<TableState> to;    // nullopt: the caller chooses (Setup)
};
const QList<Transition> &transitions();

// The state a move ends in when it starts from `from`; nullopt when the move
// may not start there. `chosen` is the target of Setup and ignored otherwise.
std::optional<TableState> targetOf(TableMove move, TableState from,
                                   std::optional<TableState> chosen = std::nullopt);
bool moveAllowed(TableMove move, TableState from);

// More columns of ftb written by the same statement as the state (the party
// at the table, the details of table setup). Column names are the program's
// own, never typed text; values are bound through the query's typed setters.
class RowValues
{
public:
    RowValues &text(const QString &column, const QString &value);
    RowValues &integer(const QString &column, qint64 value);
    RowValues &money(const QString &column, Money value);
    RowValues &boolean(const QString &column, bool value);
    RowValues &date(const QString &column, const QDate &value);         // no time part
    RowValues &dateTime(const QString &column, const QDateTime &value);

    bool isEmpty() const { return m_entries.isEmpty(); }
    QStringList columns() const;
    // ", col1= :v_col1, col2= :v_col2" and the bindings of those parameters.
    QString assignments() const;
    void bind(db::Query &query) const;

private:
    struct Entry {
        QString column;
        std::function<void(db::Query &, const QString &param)> bind;
    };
    RowValues &add(const QString &column, std::function<void(db::Query &, const QString &)> bind);
    QList<Entry> m_entries;
};

enum class MoveOutcome {
    Moved,
    NotAllowed,        // the move cannot start from the state the caller read
    ChangedMeanwhile,  // the row no longer has the state the caller read
    NoSuchTable,
};

class TableStates
{
public:
    explicit TableStates(db::Database &database);

    // Moves one table from the state the caller read. `values` are written by
    // the same statement. Setup needs `chosen`, the state picked in its dialog.
    MoveOutcome move(const QString &fjh, TableMove move, TableState expected, const RowValues &values = {},
                     std::optional<TableState> chosen = std::nullopt);

    // Moves, of the tables named, those that are in `expected` now; the others
    // stay as they are and are not an error (the map marks only free tables as
    // reserved). A fixed number of statements whatever the number of tables.
    // Returns how many tables moved.
    int moveAll(const QStringList &fjhs, TableMove move, TableState expected);

    // The state stored for a table now; nullopt when there is no such table
    // or its text is none of the three.
    std::optional<TableState> stateOf(const QString &fjh);

    static QString messageFor(MoveOutcome outcome);

private:
    db::Database &m_db;
};

// The table number in a map caption or a table name: the trimmed text up to
// its first blank, the whole text when it has none ("A01 大厅" gives "A01").
QString tableNumberOf(const QString &captionOrName);

} // namespace tables
