#pragma once
// The time fee of a private room (a table charged by time, ftb.sfjf), as the
// cashier's desk adds it to the work lines.
//
// The whole minutes M from the table's opening to now (both to the second,
// truncated toward zero, so an opening in the future gives a negative M) are
// split into hours H = M div 60 and a remainder R = M mod 60 (both truncated
// toward zero). With A the full-hour threshold and B the half-hour one:
// a remainder above A counts one hour more; then a remainder below B, or from
// B up to A, counts half an hour more. With the usual A > B that is: R over A
// gives H + 1, anything else H + 0.5; with A < B a remainder between them
// gives H + 1.5. The fee is the hourly rate times the hours; a fee that is not
// above 0 adds no line.

#include "core/db/money.h"

#include <QDateTime>
#include <optional>

namespace checkout {

struct RoomFee {
    qint64 minutes = 0;  // M
    double hours = 0;
    Money fee;
};

// Whole minutes between two moments, truncated toward zero.
qint64 elapsedMinutes(const QDateTime &from, const QDateTime &to);
// The hours charged for M minutes with the thresholds A (full hour) and B (half hour).
double chargedHours(qint64 minutes, int fullHourMinutes, int halfHourMinutes);
RoomFee roomFee(const QDateTime &opened, const QDateTime &now, Money hourlyRate, int fullHourMinutes,
                int halfHourMinutes);

// A threshold setting as a whole number; nullopt for any other text.
std::optional<int> thresholdMinutes(const QString &setting);

} // namespace checkout
