// Statements that move data during an upgrade, by the version they lead to.
// The tables, columns and indexes a version adds or drops come from the
// table descriptions; only what they cannot say goes here.

#include "core/schema/schema.h"
#include "core/db/dialect.h"
#include "core/db/roundedreal.h"

namespace schema {

QStringList upgradeStatements(int version, const db::Dialect &dialect)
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
    case CodePointOrderVersion: {
        // Text columns sort by code point on PostgreSQL too.
        QStringList statements;
        for (const Table &t : tablesAtVersion(serverTables(), version))
            statements << dialect.codePointOrderSql(t);
        return statements;
    }
    case PointsHalfEvenVersion:
        // Points written before they were rounded when stored.
        return {QStringLiteral("update fkb set kdhzjf=") + db::roundedReal(dialect, QStringLiteral("kdhzjf"), PointsDecimals)
                + QStringLiteral(" where kdhzjf is not null")};
    case TabletLineIdentityVersion:
        // The tablet lines open on the server were taken by it.
        return {QStringLiteral("insert into pbscb(pbbs,pbhh,sl) select pbbs, pbhh, max(sl) from ftxhmxlsb"
                               " where pbbs <> '' and pbhh is not null group by pbbs, pbhh")};
    default:
        return {};
    }
}

} // namespace schema
