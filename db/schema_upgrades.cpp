// Statements that move data during an upgrade, by the version they lead to.
// The tables, columns and indexes a version adds or drops come from the
// table descriptions; only what they cannot say goes here.

#include "db/schema.h"

namespace db {

QStringList upgradeStatements(int version)
{
    switch (version) {
    case 2:
        // Only indexes: the operator code regardless of case, the unit name.
        return {};
    default:
        return {};
    }
}

} // namespace db
