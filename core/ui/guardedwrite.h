#pragma once
// The guard around a window's write whose outcome may be unknown: as
// core::guarded, and when the answer to the write's commit was lost and
// nothing could tell whether it was saved, the window reads what it shows
// again, so that what may have been saved is on screen before the user tries
// again.
//
//     if (!core::guardedWrite([&] { result = recharge.recharge(request, desk); }, [&] { showCardAgain(); }))
//         return;

#include "core/ui/dbguard.h"

namespace core {

template<typename Work, typename ReadAgain>
bool guardedWrite(Work work, ReadAgain readAgain)
{
    try {
        work();
        return true;
    } catch (const db::DbError &e) {
        showDatabaseError(e);
        if (e.isOutcomeUnknown())
            guarded(readAgain);
        return false;
    }
}

} // namespace core
