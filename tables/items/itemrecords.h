#pragma once
// The charge items of table sfxmb as the item dialogs and the grid editor
// maintain them: creating and changing an item with its stock row and
// picture, deleting items, and the grid editor's flag toggle, delete with
// renumbering and clearing. Every write goes through the data module's
// posting rule for sfxmb (pinyin code, duplicate name, stock row) and every
// multi-step change is one transaction.

#include "core/db/money.h"
#include "core/db/tableobject.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

class Tdbhouse;

namespace tables {

// The fields of the new-item and modify dialogs, as typed and chosen. A flag
// is empty when nothing is chosen in its list.
struct ItemFields {
    QString name;           // xmmc
    QString bigCategory;    // dl
    QString smallCategory;  // xl
    QString unit;           // dw
    QString cost;           // cbdj, text as typed; empty counts as 0
    QString price;          // yhhdj
    QString commission;     // Ygtc
    std::optional<bool> stockTracked;  // Sfcykc
    std::optional<bool> discountable;  // Sfcyyf
    std::optional<bool> earnsPoints;   // sfcyjf; nothing chosen: false
    // The picture to store with the item, JPEG-encoded; none keeps the stored one.
    std::optional<QImage> picture;
};

enum class ItemSave {
    Saved,
    EmptyName,
    EmptyBigCategory,
    EmptySmallCategory,
    EmptyUnit,
    EmptyStockFlag,
    EmptyDiscountFlag,
    CostNotNumber,
    PriceNotNumber,
    CommissionNotNumber,
    DuplicateName,
    NotFound,  // the item to change was deleted meanwhile
};

// The values of the item that the dialogs write, checked and converted.
struct ItemValues {
    QString name;
    QString bigCategory;
    QString smallCategory;
    QString unit;
    Money cost;
    Money price;
    Money commission;
    bool stockTracked = false;
    bool discountable = false;
    bool earnsPoints = false;
};

class ItemRecords
{
public:
    explicit ItemRecords(Tdbhouse &dataModule);

    // The choice lists of the dialogs, in iid order: dlb.dllx, xlb.xllx, dwb.dwmc.
    QStringList bigCategories() const;
    QStringList smallCategories() const;
    QStringList units() const;

    // The refusals the dialogs make before anything is written, in their
    // order; on Saved, values holds the converted fields.
    static ItemSave check(const ItemFields &fields, ItemValues *values = nullptr);

    // A new item (sequence number 1), its stock row when stock-tracked, and its
    // picture when one is given, in one transaction. A name that exists
    // already (blanks around it aside) is refused.
    ItemSave create(const ItemFields &fields);
    // Changes the item of that name (the name itself stays), its stock row
    // when stock-tracked (a row switched off stays as it is), and its picture
    // when one is given, in one transaction.
    ItemSave modify(const ItemFields &fields);

    // Deletes the item and its stock row by name, in one transaction; the
    // picture row stays.
    void removeByName(const QString &name);

    // The grid editor over the whole table (the data module's tsfxm), ordered by iid.
    db::TableObject &grid() const;
    void openGrid();
    // Inverts a flag of a row and posts it through the posting rule; when the
    // stock flag is switched off and the stock quantity rounds to 0, the stock
    // row is deleted. One transaction. False when the rule refused.
    bool toggleFlag(int row, const QString &field);
    // Deletes a row with its stock row and numbers the rest 1, 2, 3 ... in iid
    // order, in one transaction.
    void removeAndRenumber(int row);
    // Deletes every item; stock rows and pictures stay.
    void removeAll();

    static QString messageFor(ItemSave result);

private:
    bool nameTaken(const QString &name) const;
    QStringList column(const QString &sql, const QString &field) const;
    ItemSave write(const ItemFields &fields, bool isNew);

    Tdbhouse &m_dm;
    db::TableObject m_items;  // sfxmb through the data module's posting rule
};

} // namespace tables
