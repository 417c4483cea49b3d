#pragma once
// The one guard around a window's database work: a database error is shown
// through the prompt service and the work counts as failed.

#include "core/context.h"
#include "core/db/database.h"

namespace core {

template<typename Work>
bool guarded(Work work)
{
    try {
        work();
        return true;
    } catch (const db::DbError &e) {
        showPlain(e.message());
        return false;
    }
}

} // namespace core
