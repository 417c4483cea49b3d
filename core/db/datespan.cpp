/*
 * Builds the half-open stretches of time that date searches use, and writes them into a statement
 * as at most two parameterised conditions. Each bound is bound as text in the stored form, or as
 * the day alone when it falls at midnight.
 */
#include "core/db/datespan.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"

namespace db {

DateSpan DateSpan::days(const QDate &first, const QDate &last)
{
    // Example: days 2024-03-05 to 2024-03-06 gives from 2024-03-05 00:00 up to 2024-03-07 00:00;
    // an invalid date leaves that side open.
    return {first.isValid() ? first.startOfDay() : QDateTime(),
            last.isValid() ? last.addDays(1).startOfDay() : QDateTime()};
}

DateSpan DateSpan::typed(const QDateTime &from, const QDateTime &last, bool lastIsDayAlone)
{
    if (!last.isValid())
        return {from, {}};
    // A last typed as 10:15:30 gives before 10:15:31, so any fraction of that second still
    // matches.
    return {from, lastIsDayAlone ? last.date().addDays(1).startOfDay() : last.addSecs(1)};
}

QString spanBoundText(const QDateTime &bound)
{
    return bound.time() == QTime(0, 0) ? bound.date().toString(DateFormat) : toDbText(bound);
}

void addDateSpan(Query &q, const QString &column, const DateSpan &span, const QString &name)
{
    if (span.from.isValid()) {
        q.addSql(QStringLiteral(" and ") + column + QStringLiteral(">= :") + name + u'0');
        q.setParam(name + u'0', spanBoundText(span.from));
    }
    if (span.before.isValid()) {
        q.addSql(QStringLiteral(" and ") + column + QStringLiteral("< :") + name + u'1');
        q.setParam(name + u'1', spanBoundText(span.before));
    }
}

} // namespace db
