#pragma once
// A sign-bill unit as every list and posting finds it: the lists show each
// unit as its code, a blank and its name (by iid); the code is the text of
// an item before its first blank; a unit is found by its code, which is
// unique.

#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Database;
}

namespace checkout {

QStringList signBillUnitItems(db::Database &database);
QString signBillUnitCode(const QString &item);
// The rate of the unit with that code (10 for a unit saved without one);
// nullopt when no unit has the code.
std::optional<double> signBillUnitRate(db::Database &database, const QString &code);

} // namespace checkout
