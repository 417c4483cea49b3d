#pragma once
// Small pieces every posting of a bill shares: amounts read from typed text,
// and the values list that lets one statement write amounts computed here
// for many lines.

#include "core/db/money.h"

#include <QString>
#include <QStringList>

namespace checkout {

// Lines per statement where a step writes values computed here.
inline constexpr int LinesPerStatement = 200;

// An amount typed into a field; empty text reads as 0 when allowed. False
// when the text is no number (or empty where that is not allowed).
bool readAmount(const QString &text, Money *amount, bool emptyIsZero);

// Amounts computed here for many lines, written by one statement that joins
// the line's iid with a list of values: "(values (cast(:i0 as bigint),
// cast(:z0 as bigint)), ...) as v", read as v.column1 (the iid), v.column2...
// (both back ends name the columns of a values list so). The casts give
// PostgreSQL the types of the parameters.
QString valuesByLine(qsizetype lines, const QStringList &amountPrefixes);

} // namespace checkout
