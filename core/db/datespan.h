#pragma once
// The stretch of time a search by dates takes in, and its condition in a
// statement: one end of a day for every date search.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace db {

class Query;

// From `from` up to, not including, `before`, so that every moment of the
// last day counts, a part of a second included. An invalid bound leaves its
// side open.
struct DateSpan {
    QDateTime from;
    QDateTime before;

    // The days first to last whole: from the start of the first day up to
    // the start of the day after the last.
    static DateSpan days(const QDate &first, const QDate &last);
    // From `from` to `last` as typed: a last day typed alone takes in the
    // whole day, one typed with a time of day its whole second.
    static DateSpan typed(const QDateTime &from, const QDateTime &last, bool lastIsDayAlone);
};

// The text a bound of a span is compared in: a midnight as the day alone.
// On SQLite dates are texts, and a date stored as the day alone
// ('2024-03-06', as other programs write it) sorts before the day's
// "00:00:00"; against the day alone it counts on its day.
QString spanBoundText(const QDateTime &bound);

// Adds to the statement the condition that a date column lies in the span:
// " and column>= :name0" and " and column< :name1", each where the span has
// that bound, with their values.
void addDateSpan(Query &q, const QString &column, const DateSpan &span, const QString &name = QStringLiteral("rq"));

} // namespace db
