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
// The last second of a day, for "up to and including this day" bounds.
inline QString endOfDayDbText(const QDate &d) { return d.isValid() ? QDateTime(d, QTime(23, 59, 59)).toString(DateTimeFormat) : QString(); }

// Reads what either driver returns for a date column.
QDateTime dateTimeFromDb(const QVariant &value);

} // namespace db
