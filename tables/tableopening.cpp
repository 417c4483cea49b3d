/*
 * Opens a table for a new party: proposeSerial offers the next bill serial without storing it, and
 * open checks the guest count and the move locally. Inside db::runTransaction, open then takes the
 * table's turn, draws the serial and moves the table to occupied with the party's columns. For a
 * reserved table it also deletes the table's reservations of today. Outcomes other than Opened
 * return without being committed, and messageFor turns each outcome into the dialog's text.
 */
#include "tables/tableopening.h"
#include "core/context.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "core/preparedtables.h"
#include "core/routines.h"

namespace tables {

TableOpening::TableOpening(db::Database &database, const QString &userId) : m_db(database), m_userId(userId) {}

QString TableOpening::prefix() const
{
    // Built on each call from core::today(), so a session that runs past midnight proposes and
    // draws under the new day's prefix.
    return core::billSerialPrefix(core::today(), m_userId);
}

QString TableOpening::proposeSerial()
{
    db::Query q(m_db);
    return core::nextBillSerial(q, prefix());
}

QStringList TableOpening::waiterNames()
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select ygxm from fwydjb order by iid"));
    q.open();
    return q.texts(QStringLiteral("ygxm"));
}

OpeningResult TableOpening::open(const OpeningInput &input)
{
    OpeningResult result;
    // Blank means 0 guests; " 3 " gives 3, while "3.5" or "three" returns GuestsNotInteger before
    // the database is touched.
    const QString guestsText = input.guests.trimmed().isEmpty() ? QStringLiteral("0") : input.guests.trimmed();
    bool isInteger = false;
    const int guests = guestsText.toInt(&isInteger);
    if (!isInteger) {
        result.outcome = OpeningOutcome::GuestsNotInteger;
        return result;
    }
    // This first check uses the state the map read; move is given the same read state inside the
    // transaction.
    const TableMove move = input.readState == TableState::Reserved ? TableMove::OpenReserved : TableMove::Open;
    if (!moveAllowed(move, input.readState)) {
        result.outcome = OpeningOutcome::NotAllowed;
        return result;
    }

    const QString fjh = tableNumberOf(input.caption);
    // The table's turn, the serial, then the table's row (core/db/transaction.h):
    // a move of the table between tables waits for the opening, or the opening
    // for it. Run again after a deadlock. A failure throws; so does a commit
    // whose answer was lost, unless the table is found opened under the serial.
    const auto end = db::runTransaction(
        m_db, input,
        [this, &fjh, move, guests](const OpeningInput &in) -> db::Attempt<OpeningResult> {
            // A fresh result per attempt, so a repeated attempt does not keep the serial of one
            // that failed.
            OpeningResult opened;
            core::takeTableTurn(m_db, fjh);
            // One reading of the clock serves rq, djsj and the reservation date, so all three
            // agree.
            const QDateTime now = core::now();
            opened.serial = core::drawBillSerial(m_db, prefix(), in.proposedSerial);
            RowValues party;
            party.integer(QStringLiteral("xhrs"), guests)
                .text(QStringLiteral("sgdh"), in.manualNumber)
                .text(QStringLiteral("zdlsh"), opened.serial)
                .text(QStringLiteral("fwy"), in.waiter)
                .date(QStringLiteral("rq"), now.date())
                .dateTime(QStringLiteral("djsj"), now);
            switch (TableStates(m_db).move(fjh, move, in.readState, party)) {
            case MoveOutcome::Moved: break;
            // Only the Moved path goes on; each other outcome returns with false and its own
            // outcome, and only Opened returns true.
            case MoveOutcome::ChangedMeanwhile: opened.outcome = OpeningOutcome::ChangedMeanwhile; return {opened, false};
            case MoveOutcome::NoSuchTable: opened.outcome = OpeningOutcome::NoSuchTable; return {opened, false};
            case MoveOutcome::NotAllowed: opened.outcome = OpeningOutcome::NotAllowed; return {opened, false};
            }
            if (move == TableMove::OpenReserved) {
                // The reserving party has come: today's reservations of the table are used.
                db::Query q(m_db);
                q.setSql(QStringLiteral("delete from ftydb where fjh= :fjh and drq= :drq "));
                q.setParam(QStringLiteral("fjh"), fjh);
                q.setDate(QStringLiteral("drq"), now.date());
                q.exec();
            }
            opened.outcome = OpeningOutcome::Opened;
            return {opened, true};
        });
    // An error is rethrown; a refused opening comes back as a result with its outcome, not as an
    // exception.
    if (end.error)
        throw *end.error;
    return end.result;
}

QString TableOpening::messageFor(OpeningOutcome outcome)
{
    switch (outcome) {
    case OpeningOutcome::Opened: return QString();
    case OpeningOutcome::GuestsNotInteger: return QStringLiteral("消费人数格式不对，应为整数！");
    case OpeningOutcome::NotAllowed: return QStringLiteral("此餐台已占用！");
    case OpeningOutcome::ChangedMeanwhile: return TableStates::messageFor(MoveOutcome::ChangedMeanwhile);
    case OpeningOutcome::NoSuchTable: return TableStates::messageFor(MoveOutcome::NoSuchTable);
    }
    return QString();
}

} // namespace tables
