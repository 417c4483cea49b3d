#pragma once
// The order in which transactions take their rows (core/db/transaction.h),
// checked in every test program: a transaction that takes a kind of row of a
// lower rank after one of a higher rank fails the test that runs it.

#include <QStringList>

namespace testsupport {

// Switches the check on (every test program does at start). A break found
// on the test's own thread fails the test at once; one found on another
// thread (a second desk) is kept for failBreaksFromOtherThreads().
void checkTransactionOrder();
// Fails the running test with each break found on another thread since the
// last call (TestContext calls it when it ends).
void failBreaksFromOtherThreads();

} // namespace testsupport
