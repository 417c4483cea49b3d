// Linked into every test program: passwords are hashed at the lowest cost
// libsodium allows (one pass over 8 KiB), as the suite hashes often. The
// programs keep their cost.

#include "core/passwordhash.h"

#include <QtGlobal>

namespace {
void lowerPasswordHashCost()
{
    core::setPasswordHashCostForTests({1, 8 * 1024});
}
} // namespace

Q_CONSTRUCTOR_FUNCTION(lowerPasswordHashCost)
