#pragma once
// What the tablet does on its local file alone: opening a table, ordering
// dishes by picture, the overview's lists, ending a meal and clearing every
// order. Each change is one transaction on the local file.
//
// The upload flag ftb.scf reads "是" only while the server holds every local
// line of the table: ordering or deleting a dish after an upload empties it
// again, so the overview and the end of the meal can tell lines that were
// never sent.

#include "core/db/money.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Database;
class Query;
} // namespace db

namespace tablet {

// A dish of the picture grid.
struct Dish {
    QString xmmc;      // trimmed
    QImage picture;
    bool ordered = false;  // the table has a line of it
};

// The selected dish's details.
struct DishDetails {
    Money price;
    QString remark;  // bzsm
    QImage picture;
};

enum class TabletOutcome {
    Done,
    GuestsNotInteger,
    GuestsNegative,
    NoTableChosen,      // the table number is empty
    NoSuchTable,        // the local file has no table with the number
    NoDishSelected,
    NoDishToDelete,
    QuantityInvalid,    // not a number greater than 0
    QuantityTooLarge,   // an amount beyond what can be stored
    NoSuchDish,
};

class TabletOrders
{
public:
    explicit TabletOrders(db::Database &local);

    static QString all();  // "所有"
    static QString occupied();  // "占用"
    static QString uploadedMark();  // "是"
    static QString settledMark();   // "已结帐"
    static QString orderedCaption();  // "√已点菜了"

    // Lists of the open-table dialog and the windows, in the file's order.
    QStringList waiters();
    QStringList tableTypes();
    QStringList tablesOfType(const QString &type);  // every table of the type, by number
    QString tableName(const QString &fjh);          // empty when there is none
    QStringList categories();                       // xlb, by name

    // Guests field of the open-table dialog and quantity of the ordering
    // window: "+" and "-" as the waiter presses them. nullopt when the text is
    // not an integer (the field keeps its text).
    static std::optional<QString> stepUp(const QString &text);
    static std::optional<QString> stepDown(const QString &text);
    static QString notIntegerMessage(const QString &text);

    // Opening a table on the tablet.
    bool isOccupied(const QString &fjh);
    // Marks the table occupied with the party's details; an occupied table
    // loses its local lines first. An empty guests text counts as 0; a
    // negative count, an empty table number and a number the file has no
    // table for are refused.
    TabletOutcome openTable(const QString &fjh, const QString &guests, const QString &waiter);

    // The dishes with a picture of a category (all()), by name, marked when
    // the table has a line of them. Two reads whatever the number of dishes.
    QList<Dish> dishes(const QString &category, const QString &fjh);
    std::optional<DishDetails> dishDetails(const QString &xmmc);

    // Orders quantity (a number greater than 0) of the dish: adds to the
    // dish's line on the table, or appends a line numbered after the table's
    // last. A line an upload has confirmed is not added to: the server holds
    // it as it was sent, and more of the dish is a line of its own.
    TabletOutcome order(const QString &fjh, const QString &fjmc, const QString &xmmc, const QString &quantity,
                        const QString &operatorName);
    // Deletes every line of the dish on the table, and keeps the deletion for
    // the table's next upload (tablet/tableupload.h).
    TabletOutcome deleteDish(const QString &fjh, const QString &xmmc);

    // The table's lines, by iid, for the lists.
    void readLines(db::Query &query, const QString &fjh);
    Money total(const QString &fjh);
    // The line list's caption: "已点菜信息 总计金额:" and the total.
    static QString totalCaption(Money total);
    // Pictures of the table's lines, one per line in iid order, with the
    // trimmed item names; a line whose dish has no picture gets a null image.
    QList<Dish> linePictures(const QString &fjh);

    // Occupied tables of an area (all()), by number.
    void readOccupiedTables(db::Query &query, const QString &area);
    // Whether the table holds lines that the server does not have yet.
    bool hasUnsentLines(const QString &fjh);
    // End of the meal: the table's local lines go and the table is free. The
    // server is not touched, and a dish deleted in the ordering window stays
    // to be taken off by the table's next upload.
    void endMeal(const QString &fjh);
    // Every local line goes and every local table is free (the server and the
    // deletions not yet sent are kept, as by endMeal).
    void clearAll();

    static QString messageFor(TabletOutcome outcome, const QString &text = QString());

private:
    TabletOutcome orderInTransaction(const QString &fjh, const QString &fjmc, const QString &xmmc, double sl,
                                     const QString &operatorName);
    QStringList column(const QString &sql, const QString &field, const QString &param = QString(),
                       const QString &value = QString());
    void markUnsent(const QString &fjh);

    db::Database &m_db;
};

} // namespace tablet
