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
    case 5:
        // The serials of the bills settled before: those their lines and
        // headers still name.
        return {QStringLiteral("insert into jzlshb(reallsh,fjh,zdlsh)"
                               " select reallsh, fjh, zdlsh from ftxhmxb where zdlsh <> '' and reallsh <> ''"
                               " union select reallsh, fjh, zdlsh from ftxhhzb where zdlsh <> '' and reallsh <> ''")};
    default:
        return {};
    }
}

} // namespace db
