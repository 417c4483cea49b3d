#pragma once
// The stock-in and stock-out sheets: lines are added to the open sheet of this
// workstation, posted as one bill (copied to the posted table, the stock
// quantities changed, the open lines removed), and posted bills are voided
// whole or lose single lines, each reversing its stock effect exactly once.

#include "core/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace db {
class Database;
}

namespace stock {

enum class SheetKind { In, Out };

enum class SheetOutcome {
    Ok,
    QuantityEmptyOrZero, // the quantity text is empty or "0"
    QuantityZero,        // a number that is zero, such as "0.0"
    NotANumber,          // quantity or price is not a number
    TooLarge,            // quantity x price beyond what can be stored
    StockTooLarge,       // the item's stock or its value would leave the range
    NoItem,              // no stock row of that name
    EmptySheet,          // nothing of this workstation to post
    SaveFailed,          // the posting was rolled back
};

enum class PostedOutcome {
    Ok,
    BillAlreadyVoid, // no valid line of the bill is left in the database
    LineAlreadyVoid, // the line is void or gone in the database
    Failed,      // rolled back
};

// What the window holds when a line is added.
// Whether a stock quantity, and its value at the price, stay within the range
// of amounts (the stock query shows and exports that value).
bool stockInRange(Money price, double quantity);
// The refusal of a quantity or count that would take them beyond it.
QString stockTooLargeMessage();

struct SheetLineInput
{
    QString itemName;     // xmmc of the chosen stock row
    QString quantityText; // the quantity edit
    QString priceText;    // the price edit; empty counts as 0
    QString operatorName; // the operator edit
    QDate date;           // the date edit
    QString billNo;       // the bill-number edit
};

class StockSheet
{
public:
    // workstation names the desk whose lines this sheet adds, posts and removes.
    StockSheet(db::Database &database, SheetKind kind, const QString &workstation);

    static QString messageFor(SheetOutcome outcome, SheetKind kind);

    // "RK" or "CK", the day as yymmdd and the operator's id.
    static QString billPrefix(SheetKind kind, const QDate &day, const QString &userId);
    // The number the next bill of the prefix would get; reads only.
    QString proposedBillNo(const QDate &day, const QString &userId);

    // Adds a line; refused (StockTooLarge) when the item's stock would leave
    // the range with this sheet's open lines of the item and this one posted.
    SheetOutcome addLine(const SheetLineInput &input);
    // Ok, or StockTooLarge when the item's stock, or its value at the stock
    // price, would leave the range once the open lines of the item on this
    // sheet (every desk's; line replacedLine left out, a line whose quantity
    // is being changed) and `quantity` more are posted. NoItem without a stock row.
    SheetOutcome checkStock(const QString &itemName, double quantity, qint64 replacedLine = 0) const;
    // Removes one open line of this workstation; the stock is not touched.
    bool removeLine(qint64 iid);

    // Posts every open line of this workstation as one bill in one
    // transaction. The bill number is drawn through the shared register (the
    // proposal when still free); the lines get it, are copied to the posted
    // table, change kcsl by their quantities and leave the open sheet. On any
    // failure everything stays as it was and SaveFailed comes back.
    SheetOutcome post(const QDate &day, const QString &userId, const QString &proposedBillNo = QString(),
                      QString *billNo = nullptr);

    const QString &openTable() const;
    const QString &postedTable() const;

    // The condition that picks this workstation's open lines (parameter
    // :zdm, the workstation), with the columns qualified by alias when one is
    // given. Lines entered before the sheets knew their workstation have
    // none: every desk shows, posts and removes them.
    static QString ownLines(const QString &alias = QString());

    // The database's text of the last failure answered (also in the log).
    const QString &lastError() const { return m_lastError; }

private:
    db::Database &m_db;
    SheetKind m_kind;
    QString m_workstation;
    QString m_lastError;
};

// Voids and deletes of posted lines.
class StockHistory
{
public:
    StockHistory(db::Database &database, SheetKind kind) : m_db(database), m_kind(kind) {}

    static QString messageFor(PostedOutcome outcome, SheetKind kind);

    // Marks every valid line of the bill void and takes their stock effect
    // back. Only lines this call marks are reversed: a second void, here or at
    // another desk, finds none and changes nothing.
    PostedOutcome voidBill(const QString &billNo);
    // Removes one valid line and takes its stock effect back, once.
    PostedOutcome deleteLine(qint64 iid);

    // The database's text of the last failure answered (also in the log).
    const QString &lastError() const { return m_lastError; }

private:
    db::Database &m_db;
    SheetKind m_kind;
    QString m_lastError;
};

} // namespace stock
