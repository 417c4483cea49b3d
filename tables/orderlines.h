#pragma once
// The open order of one table: adding, deleting, returning and gifting lines,
// set meals, the party's details and the kitchen marking.
//
// Every change runs in one transaction and first looks, inside it, whether the
// table still takes orders (core::lineWriteAllowed): the cashier's desk has
// not taken it for checkout (else LockedForCheckout), it is occupied or
// reserved and still carries the serial the window opened with (else
// NotTakingOrders). Then nothing is written. A database failure rolls
// everything back and answers Failed; an amount beyond Money's range answers
// TooLarge. Amounts are computed in Money.
//
// Returns and gifts never make an item's paid quantity on the table negative:
// a return takes more than 0 and at most what the line has left of the item,
// a gifted line cannot be returned, a return line cannot be gifted, and a line
// whose units were returned in part cannot be gifted or deleted while the
// return would then refund more than was paid.

#include "core/db/money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace db {
class Database;
class Query;
} // namespace db

namespace tables {

enum class OrderOutcome {
    Done,
    LockedForCheckout,
    NoSuchTable,        // the table is not occupied (any more)
    NotTakingOrders,    // settled, freed or opened again under another serial since the window opened
    NoSuchItem,
    NoSuchLine,
    QuantityInvalid,    // not a number of 0 or more
    TooLarge,           // a quantity or amount beyond what can be stored
    ReturnQuantityEmpty,
    ReturnQuantityInvalid,  // a returned quantity that is not a number
    ReturnQuantityOutOfRange,
    AlreadyReturned,    // the line is a return or a gift: it cannot be returned
    AlreadyGifted,
    GiftOfReturn,
    ItemPartlyReturned, // the change would refund more than was paid
    NoSetMeal,
    GuestsNotInteger,
    TableNotOpen,       // guest details of a table that is free or reserved
    Failed,
    OutcomeUnknown,     // the connection was lost at the commit and the change cannot be looked for
};

// A quantity typed for a new line at the order entry: a finite number of 0 or
// more (0 makes a line of 0); nullopt for any other text.
std::optional<double> orderedQuantity(const QString &text);
// The tablet's rule: the same, greater than 0.
std::optional<double> positiveQuantity(const QString &text);
// Whether the text is a plain decimal number beyond any quantity (more digits
// than a double holds), so that the refusal says "too large" rather than
// "not a number".
bool quantityBeyondRange(const QString &text);

// What the guest-details dialog saves.
struct GuestDetails {
    QString guests;        // empty counts as 0
    QString manualNumber;  // sgdh
    QString serial;        // zdlsh, shown read-only
    QString waiter;
};

class OrderLines
{
public:
    // operatorName: written to czy of every new line.
    OrderLines(db::Database &database, const QString &operatorName);
    // The serial (ftb.Zdlsh) the table carried when the window opened: every
    // change is refused once the table carries another. Empty: not checked.
    OrderLines &expectSerial(const QString &serial)
    {
        m_serial = serial;
        return *this;
    }

    static QString allCategories();  // "所有类别"

    // The item list: items whose pinyin code begins with the text (all when
    // empty), of the category (all for allCategories()), by name.
    void searchItems(db::Query &query, const QString &pinyin, const QString &category);
    QStringList categories();

    bool lockedForCheckout(const QString &fjh);
    // The serial the table carries now (ftb.Zdlsh), for expectSerial.
    QString serialOf(const QString &fjh);

    // Adds quantity (empty: 1; 0 gives a line of 0) of the item with this
    // iid; tableText is the map's caption of the table, written to fjmc.
    OrderOutcome add(const QString &fjh, const QString &tableText, qint64 itemIid, const QString &quantity);
    // Deletes the line and numbers the table's remaining lines 1..n by iid.
    OrderOutcome deleteLine(const QString &fjh, qint64 lineIid);
    // Adds a negative line for the quantity (greater than 0, at most what is
    // not yet returned). The reason is remembered even when the quantity is
    // refused, as the return remembers it before it takes the quantity.
    OrderOutcome returnLine(const QString &fjh, qint64 lineIid, const QString &quantity, const QString &reason);
    OrderOutcome giftLine(const QString &fjh, qint64 lineIid, const QString &reason);
    // Adds the set meal's lines after the table's own, or in their place.
    OrderOutcome applySetMeal(const QString &fjh, const QString &setMeal, bool overwrite);
    OrderOutcome saveGuestDetails(const QString &fjh, const GuestDetails &details);

    // Reasons remembered for returns ("T") and gifts ("Z").
    QStringList reasons(const QString &kind);
    QStringList setMeals();

    // The table's kitchen lines not sent yet, by iid; marking sends exactly
    // these lines, so lines entered while a ticket was shown stay unsent.
    QList<qint64> unsentKitchenLines(const QString &fjh);
    // Marks the lines sent, in one statement.
    void markSent(const QList<qint64> &lineIids);
    // Every line of the table becomes unsent.
    void allowReprint(const QString &fjh);

    Money total(const QString &fjh);

    // What the printed forms read. The kitchen lines: items of the kitchen
    // ("厨部"), all of the table's not yet sent, or the one line.
    static QString kitchen();  // "厨部"
    void readUnsentKitchenLines(db::Query &query, const QString &fjh);
    void readKitchenLine(db::Query &query, qint64 lineIid);
    // The pre-checkout bill: every line of the table, by category and then
    // in the order entered.
    void readBillLines(db::Query &query, const QString &fjh);
    struct Heading {
        QString company;  // dycsb.gsmc
        QString address;  // dycsb.dz
    };
    Heading printHeading();

    // itemName: the line's item, for the messages that name it.
    static QString messageFor(OrderOutcome outcome, const QString &itemName = QString());

    // The message for an outcome of this object's last change: a failure of
    // the connection (busy, lost) says so instead of the outcome's own text.
    QString messageOf(OrderOutcome outcome, const QString &itemName = QString()) const;

    // The database's text of the last failure answered (also in the log).
    const QString &lastError() const { return m_lastError; }

private:
    // What one attempt of a change did.
    struct Change {
        Change(OrderOutcome outcome) : outcome(outcome) {}
        Change() = default;
        OrderOutcome outcome = OrderOutcome::Failed;
    };
    // The change in one transaction (db::runTransaction): the work may run
    // more than once and answers what it did.
    OrderOutcome run(const QString &fjh, const std::function<Change()> &work);
    OrderOutcome guestDetailsRefusal(const QString &fjh);
    bool readTable(db::Query &table, const QString &fjh);
    // The line with this iid, when it belongs to the table.
    bool readLine(db::Query &line, const QString &fjh, qint64 lineIid);
    int maxLineNumber(const QString &fjh);
    double paidQuantity(const QString &fjh, const QString &xmmc, Money price);
    void rememberReason(const QString &reason, const QString &kind);
    OrderOutcome writeReturn(const QString &fjh, qint64 lineIid, double typed, const QString &reason);

    db::Database &m_db;
    QString m_operator;
    QString m_lastError;
    QString m_connectionMessage;
    QString m_serial;
};

} // namespace tables
