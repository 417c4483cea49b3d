// Linked into every test program: the order in which transactions take
// their rows is checked, and a test that breaks it fails.

#include "tests/support/ordercheck.h"

#include <QtGlobal>

namespace {
void checkOrder()
{
    testsupport::checkTransactionOrder();
}
} // namespace

Q_CONSTRUCTOR_FUNCTION(checkOrder)
