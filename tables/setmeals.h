#pragma once
// Set meals: a named group of charge items, each with a quantity and a set
// price per unit (tcmlb, one row per set meal; tcszb, one row per item of a
// set meal). A set meal comes into being with its first line; lines are added
// and removed one at a time; deleting a set meal removes its lines with it.
// Every change runs in one transaction, so a refused or failed line leaves no
// set meal without lines behind.

#include "core/db/money.h"

#include <QString>

namespace db {
class Database;
class Query;
} // namespace db

namespace tables {

enum class SetMealOutcome {
    Done,
    NameEmpty,
    PriceEmpty,
    PriceInvalid,
    QuantityInvalid,
    NoItem,          // the item list is empty, or the item is gone
    DuplicateItem,   // the item is in this set meal already
    NoSuchLine,
    Failed,
};

class SetMeals
{
public:
    // operatorName: written to czy of every new line.
    SetMeals(db::Database &database, const QString &operatorName);

    // The set meals in creation order, and the lines of one set meal.
    void openList(db::Query &query);
    void openLines(db::Query &query, const QString &tcmc);

    // Adds the item with this iid to the set meal named (created when it is
    // new) at the typed set price and quantity (empty: 1).
    SetMealOutcome addLine(const QString &tcmc, qint64 itemIid, const QString &price, const QString &quantity);
    // One line, by its iid; the set meal stays even without lines.
    SetMealOutcome removeLine(qint64 lineIid);
    // The set meal and all its lines.
    SetMealOutcome deleteSetMeal(const QString &tcmc);

    static QString deleteSetMealQuestion(const QString &tcmc);
    static QString deleteLineQuestion(const QString &xmmc);
    static QString samePriceQuestion();
    static QString messageFor(SetMealOutcome outcome);

    // The database's text of the last failure answered (also in the log).
    const QString &lastError() const { return m_lastError; }

private:
    db::Database &m_db;
    QString m_operator;
    QString m_lastError;
};

} // namespace tables
