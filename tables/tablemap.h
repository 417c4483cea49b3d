#pragma once
// What the table map shows and does, without its widgets: the reload (meal
// periods, today's reservations that fall due, the tables of one type), the
// search by table number, a table's details for the pop-up, the contact of a
// reservation, and the cancel of an opened table.
//
// A reload costs the same few statements whatever the number of tables: the
// meal periods, today's reservations, one update that marks the reserved
// tables (one per 500 tables marked at once), and the tables themselves.

#include "core/db/money.h"
#include "tables/tablestate.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

namespace db {
class Database;
}

namespace tables {

// One thumbnail of the map.
struct MapTable {
    QString fjh;
    QString ftlx;
    QString fjzt;  // as stored
    // "A01 大厅": the trimmed number, a blank, the trimmed type.
    QString caption() const { return fjh.trimmed() + u' ' + ftlx.trimmed(); }
};

} // namespace tables
// Moved in memory as a block when the list grows (three implicitly shared strings).
Q_DECLARE_TYPEINFO(tables::MapTable, Q_RELOCATABLE_TYPE);
namespace tables {

// A meal period of ccb, from its start up to (not including) its end. A
// period that is not stored, or whose end is not after its start, holds no time.
struct MealPeriod {
    QString name;
    QTime start{0, 0, 0};
    QTime end{0, 0, 0};
    bool contains(const QTime &t) const { return start < end && start <= t && t < end; }
};

// The pop-up's facts about one table.
struct TableDetails {
    QString fjh;
    QString fjzt;
    int xhrs = 0;
    int edrs = 0;
    QString zdlsh;
    QString sgdh;
    QDateTime djsj;      // invalid when not stored
    Money consumption;   // sum of the amounts after discount of the open lines
};

struct PopupText {
    QString title;
    QString body;  // lines separated by CR LF
};

enum class CancelOutcome {
    Allowed,              // the checks before the question passed
    Cancelled,
    PreparedForCheckout,
    AlreadyFree,
    ChangedMeanwhile,
    NoSuchTable,
};

class TableMap
{
public:
    // The type item that shows every table.
    static const QString AllTypes;  // "所有"
    // The meal periods a reservation can fall into, in the order they are tried.
    static const QStringList PeriodNames;  // 中午餐, 晚餐, 夜宵

    explicit TableMap(db::Database &database);

    // The type list of the filter: "所有" then every type of ftlxb.
    QStringList typeChoices();

    // Marks the free tables whose reservation of today falls due now, then
    // reads the tables of the type ("所有" or empty: all), in creation order.
    QList<MapTable> reload(const QString &type);
    // The table with exactly this number (none or one); marks nothing.
    QList<MapTable> search(const QString &fjh);

    // Which tables the reservations of `now`'s day mark now: a reservation
    // belongs to the first period that holds its time, and marks its table
    // while that period holds `now`. Exposed for the tests of the rule.
    QStringList dueReservations(const QDateTime &now);
    QList<MealPeriod> mealPeriods();

    // nullopt when there is no such table.
    std::optional<TableDetails> details(const QString &fjh);
    // The pop-up for a table; `now` stands in for an empty opening time.
    static PopupText popupText(const TableDetails &details, const QDateTime &now);

    // The state of the table now (the map rereads before it acts).
    std::optional<TableState> stateOf(const QString &fjh);
    // Contact and remark of the table's first reservation, for the question
    // asked before a reserved table is opened.
    QString reservationQuestion(const QString &fjh);
    // Sum of the amounts of the table's open lines (the order entry's total).
    Money linesTotal(const QString &fjh);

    // Cancelling an opened table: the check made before the question (the
    // table is not being checked out), then the cancel itself, which checks
    // again and, in one transaction, deletes the open lines, frees the table
    // and deletes its reservations of today. The party columns stay.
    CancelOutcome checkCancel(const QString &fjh);
    CancelOutcome cancelOpened(const QString &fjh);

    static QString messageFor(CancelOutcome outcome);

private:
    QList<MapTable> readTables(const QString &where, const QString &param, const QString &value);

    db::Database &m_db;
};

} // namespace tables
