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

// PostgreSQL: the server process of the connection's session.
qint64 serverProcess(db::Database &connection);

// PostgreSQL: waits, reading through watch, until the session of the server
// process waiter waits for a lock that the session of holder holds. True
// when it saw that within the time: a race test that needs the wait asserts
// it (a lock some other session waits for says nothing about these two).
bool waitUntilBlocked(db::Database &watch, qint64 waiter, qint64 holder, int timeoutMs = 20000);

} // namespace testsupport
