#pragma once
// Opening a dining table for a new party: the bill serial is drawn and
// recorded in zdlshb, and the table becomes occupied with the party's guests,
// waiter, manual bill number and opening date and time, all in one
// transaction. When another workstation opened or changed the table first,
// nothing is written and no serial is used up. Opening a reserved table also
// deletes that table's reservations of today, in the same transaction.

#include "tables/tablestate.h"

#include <QString>

namespace db {
class Database;
}

namespace tables {

// What the open-table dialog gathers.
struct OpeningInput {
    QString caption;          // the map's caption: table number, blank, table type
    TableState readState = TableState::Free;  // the state the map read: free, or reserved after confirmation
    QString guests;           // empty counts as 0
    QString manualNumber;     // Sgdh, may be empty
    QString waiter;           // a listed name, a typed one, or empty
    QString proposedSerial;   // the serial the dialog showed
};

enum class OpeningOutcome {
    Opened,
    GuestsNotInteger,
    NotAllowed,        // the table is occupied: there is nothing to open
    ChangedMeanwhile,
    NoSuchTable,
};

struct OpeningResult {
    OpeningOutcome outcome = OpeningOutcome::NotAllowed;
    QString serial;  // the serial written, when opened (the proposed one unless another desk took it)
};

class TableOpening
{
public:
    // userId: the operator's three-character id, part of the serial.
    TableOpening(db::Database &database, const QString &userId);

    // The serial the dialog shows: the next one of today and this operator.
    // Stores nothing.
    QString proposeSerial();
    // Every waiter's name, in register order.
    QStringList waiterNames();

    OpeningResult open(const OpeningInput &input);

    static QString messageFor(OpeningOutcome outcome);

private:
    QString prefix() const;

    db::Database &m_db;
    QString m_userId;
};

} // namespace tables
