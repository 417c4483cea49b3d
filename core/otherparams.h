#pragma once
// The small parameters of the restaurant that the other-parameters window
// maintains: the five name lists, the meal-period times, the bill header and
// the left margin of printed bills, the hour rule of private rooms, the
// manual-discount and table-cancel passwords (stored hashed, never read back),
// and the stock mode.
//
// Each command returns whether it saved and the message for the user. The
// single-row tables get their row when it is missing, so a save never reports
// success without storing the value.

#include "core/context.h"
#include "core/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTime;

namespace core {

class OtherParams
{
public:
    // A name list: one table with an identity and one unique name column.
    struct NameList {
        QString table;
        QString column;
        QString emptyOnSave;    // message when the box is empty on save
        QString emptyOnDelete;  // ... and on delete
        QString duplicate;      // message when the name is in the list already
    };
    // Table types, units, waiters' posts, waiters' departments, item sub-categories.
    static const QList<NameList> &nameLists();
    // The list kept in that table, or nullptr.
    static const NameList *nameList(const QString &table);

    struct Result {
        bool saved = false;
        QString message;  // empty: nothing to say
    };

    explicit OtherParams(db::Database &database);

    // The names in the order they were added.
    QStringList entries(const NameList &list);
    // Adds a name (blanks at both ends dropped) unless it is empty or listed.
    Result addEntry(const NameList &list, const QString &name);
    // Deletes the name once confirm said yes. A name not in the list deletes
    // nothing and says nothing.
    Result deleteEntry(const NameList &list, const QString &name, const Confirm &confirm);

    // The meal periods, in the order the window offers them.
    static const QStringList &mealPeriods();
    struct MealTimes {
        QString start;
        QString end;
    };
    MealTimes mealTimes(const QString &period);
    // Times as "H:MM" or "HH:MM"; stored as "HH:MM".
    Result saveMealTimes(const QString &period, const QString &start, const QString &end);
    // A time of day typed as hours and minutes, blanks ignored; false when it is none.
    static bool parseTime(const QString &text, QTime *time);

    struct BillHeader {
        QString companyName;
        QString secondLine;
    };
    BillHeader billHeader();
    // Writes the left margin (a whole number, or empty) into the settings file,
    // then the header rows.
    Result saveBillHeader(const QString &companyName, const QString &secondLine, const QString &leftMargin);

    struct HourRule {
        QString fullHourMinutes;  // more than this counts as an hour
        QString halfHourMinutes;  // fewer than this counts as half an hour
    };
    HourRule hourRule();
    // Whole numbers of minutes, 0 to 60.
    Result saveHourRule(const QString &fullHourMinutes, const QString &halfHourMinutes);
    // The refusals of the two numbers above.
    static const QString BadMinutes;
    static const QString BadMargin;

    // Gives an empty manual-discount password table its starting password.
    void ensureDiscountPassword();
    Result saveDiscountPassword(const QString &password);

    // Whether the checkout reduces the stock ("是"); otherwise only stock-out sheets do.
    bool stockReducedAtCheckout();
    // Stores the mode and makes it the program's StockMode at once.
    Result saveStockMode(bool reducedAtCheckout);

    // The table-cancel password lives in the settings file, hashed.
    static Result saveTableCancelPassword(const QString &password);

private:
    // Runs the update; when it changed no row, the insert. One transaction.
    void updateOrInsert(const QString &update, const QString &insert, const QHash<QString, QVariant> &params);

    db::Database &m_db;
};

} // namespace core
