/*
 * Turns how long a table has been open into a time fee. elapsedMinutes counts whole minutes,
 * chargedHours turns them into hours using the two thresholds, and roomFee multiplies the hourly
 * rate by those hours. thresholdMinutes reads one threshold setting.
 */
#include "checkout/roomfee.h"

namespace checkout {

qint64 elapsedMinutes(const QDateTime &from, const QDateTime &to)
{
    // Dropping the milliseconds makes 10:00:00.900 to 10:01:00.100 count as 60 seconds (one
    // minute) rather than 59.
    const QDateTime a = from.addMSecs(-from.time().msec());
    const QDateTime b = to.addMSecs(-to.time().msec());
    return a.secsTo(b) / 60;  // C++ division truncates toward zero
}

double chargedHours(qint64 minutes, int fullHourMinutes, int halfHourMinutes)
{
    qint64 h = minutes / 60;
    const qint64 r = minutes % 60;
    double hours = 0;
    // Worked with A=40 and B=10: M=170 leaves R=50 and gives 3 hours; M=150 leaves R=30 and gives
    // 2.5.
    if (r > fullHourMinutes) {
        h += 1;
        hours = double(h);
    }
    if (r < halfHourMinutes)
        hours = double(h) + 0.5;
    if (r >= halfHourMinutes && r <= fullHourMinutes)
        hours = double(h) + 0.5;
    return hours;
}

RoomFee roomFee(const QDateTime &opened, const QDateTime &now, Money hourlyRate, int fullHourMinutes,
                int halfHourMinutes)
{
    RoomFee fee;
    fee.minutes = elapsedMinutes(opened, now);
    fee.hours = chargedHours(fee.minutes, fullHourMinutes, halfHourMinutes);
    fee.fee = hourlyRate.times(fee.hours);
    return fee;
}

std::optional<int> thresholdMinutes(const QString &setting)
{
    bool ok = false;
    const int value = setting.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace checkout
