#pragma once
// Reservations of dining tables (ftydb): taking one, the query of a date
// range, and cancelling one, which frees its table when that table is still
// shown as reserved and no other reservation of it is due. The table map marks a free table reserved when one of
// its reservations of today falls due (TableMap).

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Database;
class Query;
} // namespace db

namespace tables {

// The reservation form's fields as typed.
struct ReservationInput {
    QString tableName;  // ftb.fjmc as chosen: number, blank, name
    QString guests;     // empty counts as 0
    QString date;       // "yyyy-MM-dd"
    QString time;       // "HH:mm"
    QString period;     // 中午餐, 晚餐, 夜宵
    QString contact;
    QString remark;
    QString operatorName;
};

enum class ReservationOutcome {
    Taken,
    NoTable,
    NoPeriod,
    Duplicate,         // the table is reserved for that meal period of that date already
    GuestsNotInteger,
    BadDate,
    BadTime,
};

enum class QueryOutcome { Found, EmptyDate, BadDate, NothingFound };

enum class ReservationCancel { Cancelled, Failed };

class Reservations
{
public:
    static const QStringList Periods;  // 中午餐, 晚餐, 夜宵

    explicit Reservations(db::Database &database);

    // Every table's name, in creation order (the form) or number order (the query).
    QStringList tableNames(bool byNumber = false);

    // Checks the fields, refuses a second reservation of the table for the
    // same meal period of the same date, and writes the row; the check and
    // the write are one transaction.
    ReservationOutcome take(const ReservationInput &input);

    // Opens `result` on the reservations from `from` to `to` (both days
    // included), optionally of one table name exactly, ordered by table
    // number and reserved time.
    QueryOutcome query(db::Query &result, const QString &from, const QString &to, const QString &tableName);

    // Deletes the reservation and, in the same transaction, frees its table
    // when the table is reserved and none of its other reservations is due
    // now (the rule the table map marks it by); an occupied or free table
    // stays as it is.
    ReservationCancel cancel(qint64 iid, const QString &fjh);

    static QString messageFor(ReservationOutcome outcome);
    static QString messageFor(QueryOutcome outcome);
    static QString messageFor(ReservationCancel outcome);
    // "您确定要取消餐台号为：A01餐次为：晚餐 的房间预定吗？"
    static QString cancelQuestion(const QString &fjh, const QString &period);

    // "yyyy-MM-dd" to a date; invalid when the text is not a date.
    static QDate dateOf(const QString &text);

    // The database's text of the last failure answered (also in the log).
    const QString &lastError() const { return m_lastError; }

private:
    db::Database &m_db;
    QString m_lastError;
};

} // namespace tables
