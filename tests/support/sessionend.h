#pragma once
// A server session ended under the program, as a restart of the server ends
// every session.

#include "core/db/database.h"

namespace testsupport {

// PostgreSQL: ends the server session of the connection from an
// administrator's connection beside it and waits until it has ended; the
// connection learns it at its next statement. True when it did.
bool endServerSession(db::Database &connection);

} // namespace testsupport
