#pragma once
// Moving a party: to a free table (change table), or its lines onto another
// occupied table (merge tables). Each move is one transaction that takes both
// tables' turns and rows in table-number order (core/db/transaction.h) before
// it reads them: a checkout, an opening or another move of either table waits
// for it, or it for them. The table rows are then written through the table
// state machine, which checks that the source is still occupied and the target
// still free (change) or occupied under the serial read (merge), and then the
// lines. A second workstation that got there first, a table at the cashier's
// desk or a failed statement leave both tables exactly as they were.

#include <QString>
#include <functional>

namespace db {
class Database;
}

namespace tables {

enum class TransferOutcome {
    Changed,           // lines moved with the party
    ChangedWithoutLines,
    Merged,
    NothingChosen,
    SameTable,
    LockedForCheckout,
    ChangedMeanwhile,  // a table is no longer in the state the move needs
    Failed,
};

class TableTransfer
{
public:
    explicit TableTransfer(db::Database &database);

    // fjhs are table numbers; targetName is the target's fjmc as listed.
    TransferOutcome change(const QString &sourceFjh, const QString &targetFjh, const QString &targetName);
    TransferOutcome merge(const QString &sourceFjh, const QString &targetFjh, const QString &targetName);

    // merge: true for the merge window's failure text.
    static QString messageFor(TransferOutcome outcome, bool merge = false);

    // The database's text of the last failure answered (also in the log).
    const QString &lastError() const { return m_lastError; }

private:
    // Checks the choice, then runs the move in one transaction under the checkout lock.
    TransferOutcome run(const QString &sourceFjh, const QString &targetFjh,
                        const std::function<TransferOutcome()> &work);

    db::Database &m_db;
    QString m_lastError;
};

} // namespace tables
