/*
 * Reads and clears the operator log table yhczrz. parseDate turns a typed day into a date. query
 * fills a query owned by the caller with the rows in the span, ordered by yhid, and returns their
 * count. clear deletes every row, and only for the super user's code and after the confirm
 * callback says yes.
 */
#include "core/operatorlog.h"
#include "core/db/datespan.h"
#include "core/context.h"
#include "core/db/query.h"

namespace core {

QDate OperatorLog::parseDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    return d;
}

int OperatorLog::query(db::Query &rzcx, const QDate &from, const QDate &to)
{
    rzcx.setSql(QStringLiteral("select * from yhczrz where 1=1"));
    db::addDateSpan(rzcx, QStringLiteral("drq"), db::DateSpan::days(from, to));
    rzcx.addSql(QStringLiteral(" order by yhid"));
    rzcx.open();
    return rzcx.recordCount();
}

bool OperatorLog::clear(const QString &operatorCode, const Confirm &confirm, QString *message)
{
    message->clear();
    // An exact, case-sensitive comparison of the code as passed, so "ADMIN" or "admin " is refused
    // here.
    if (operatorCode != QStringLiteral("admin")) {
        *message = QStringLiteral("您没有此操作权限");
        return false;
    }
    // Answering No returns false with the message still empty.
    if (!confirm(QStringLiteral("您确定要清空数据吗？")))
        return false;
    db::Query q(m_db);
    q.setSql(QStringLiteral("delete from yhczrz "));
    q.exec();
    return true;
}

} // namespace core
