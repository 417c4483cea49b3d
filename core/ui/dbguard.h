#pragma once
// The one guard around a window's database work: a database error is written
// to the log and shown through the prompt service, and the work counts as
// failed. Windows show database errors through it (or, where the work has
// already ended, through showDatabaseError) and catch nothing themselves.
//
//     if (!core::guarded([&] { outcome = tables::TableSetup(db).add(fields()); }))
//         return;

#include "core/context.h"
#include "core/db/database.h"
#include "core/log.h"

namespace core {

// Logs the error under the windows' category and shows its text in a plain
// message box, as the program shows every database error.
inline void showDatabaseError(const db::DbError &error)
{
    db::logCaught(lcWindows, QStringLiteral("a window's database work"), error);
    showPlain(error.message());
}

template<typename Work>
bool guarded(Work work)
{
    try {
        work();
        return true;
    } catch (const db::DbError &e) {
        showDatabaseError(e);
        return false;
    }
}

} // namespace core
