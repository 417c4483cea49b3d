#pragma once
// The one text form of dates and times in the database, for both back ends.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

inline const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
inline const QString DateFormat = QStringLiteral("yyyy-MM-dd");

inline QString toDbText(const QDateTime &dt) { return dt.isValid() ? dt.toString(DateTimeFormat) : QString(); }
inline QString toDbText(const QDate &d) { return d.isValid() ? d.startOfDay().toString(DateTimeFormat) : QString(); }

// A time of day alone is stored in a date-time column on this day, the day
// that date-times count from in the data this system has always kept.
inline const QDate TimeOfDayDate = QDate(1899, 12, 30);
inline QString toDbText(const QTime &t)
{
    return t.isValid() ? QDateTime(TimeOfDayDate, QTime(t.hour(), t.minute(), t.second())).toString(DateTimeFormat) : QString();
}

// Reads what either driver returns for a date column.
QDateTime dateTimeFromDb(const QVariant &value);
// The stored form ("yyyy-MM-dd HH:mm:ss") of what either driver returns for a
// date column; empty for null. A text already in that form is taken as it
// is: a local date-time costs a look-up of the time zone, and grids show
// thousands of dates.
QString dbTextOf(const QVariant &value);
// Reads a date, a date with a time, or a time of day as people type them:
// "2026-3-5", "2026/03/05 9:05", "2026-03-05T09:05:00", "9:05:30". Seconds
// left out are 0; a time alone falls on TimeOfDayDate. Invalid for other text.
QDateTime dateTimeFromText(const QString &text);

} // namespace db
