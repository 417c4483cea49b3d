#pragma once
// A window after one of its writes ended with its outcome unknown
// (db::Database::outcomeUnknownMessage()): what it shows was read before that
// write, which the server may have saved or not. Until a read of the database
// succeeds the window does not write from it: what was typed for the write is
// cleared, and a press of the write's button reads first and refuses that
// press, so that the user sees what is stored before writing again. The read
// shows the wait as the look-up for the outcome does (db::waiting()) and
// opens its connection within the same bound (db::OutcomeLookupMs).
//
//     core::StaleUntilRead m_stale{[this] { readCardAgain(); },   // throws db::DbError
//                                  [this] { Edit7->clear(); }};
//
//     void TFormczpzb::BitBtn2Click()
//     {
//         if (!m_stale.readBeforeWrite())
//             return;
//         if (!m_stale.write([&] { result = m_recharge.recharge(request, desk); }))
//             return;
//         ...
//
// A write whose result says the outcome is unknown (rather than throwing)
// tells it with outcomeUnknown() once the window has shown its message.

#include "core/ui/dbguard.h"

#include <functional>

namespace core {

class StaleUntilRead
{
public:
    // read: reads what the window shows from the database again; a DbError
    // it throws leaves the window stale. clearTyped: clears what was typed
    // for the write (nothing when empty).
    explicit StaleUntilRead(std::function<void()> read, std::function<void()> clearTyped = {});

    bool isStale() const { return m_stale; }

    // A write ended with its outcome unknown and the window has said so:
    // clears what was typed and reads at once; the window stays stale when
    // that read fails, and says so.
    void outcomeUnknown();

    // Before a write: true when the window has read since its last unknown
    // outcome. Otherwise reads now and refuses this press, saying what to do.
    bool readBeforeWrite();

    // The window has read what it shows by itself (a lookup the user asked for).
    void readDone() { m_stale = false; }

    // As core::guarded, for the write: a database error is shown, and an
    // unknown outcome then handled as outcomeUnknown(). False when it failed.
    template <typename Work>
    bool write(Work work)
    {
        try {
            work();
            return true;
        } catch (const db::DbError &e) {
            showDatabaseError(e);
            if (e.isOutcomeUnknown())
                outcomeUnknown();
            return false;
        }
    }

    // The status line while the window reads again.
    static QString readingMessage();
    // A press refused after the read: the window shows what is stored now.
    static QString readAgainMessage();
    // The read failed: what the window shows may be out of date.
    static QString readFirstMessage();

private:
    bool readNow();

    std::function<void()> m_read;
    std::function<void()> m_clearTyped;
    bool m_stale = false;
};

} // namespace core
