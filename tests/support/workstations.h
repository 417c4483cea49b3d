#pragma once
// Several workstations working on the test database at the same time, each
// on a connection of its own, for the tests of what two desks must never
// both get (serial numbers, card balances).

#include "core/db/database.h"

#include <QStringList>
#include <functional>

namespace testsupport {

// Runs work(connection, n) for n = 0 .. count - 1, each in a thread of its
// own on a connection of its own, and waits for all of them. Returns what
// went wrong: a connection that would not open, or the text of a db::DbError
// or other exception a workstation threw. Empty when every one went through.
QStringList atWorkstations(int count, const std::function<void(db::Database &connection, int n)> &work);

} // namespace testsupport
