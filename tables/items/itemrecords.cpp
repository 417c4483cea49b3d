/*
 * Validates and saves charge items in sfxmb through the data module's connection, and serves the
 * dialogs' choice lists and the grid editor. The dialogs call create or modify, and both go
 * through write. There, check turns the typed fields into ItemValues. write then posts them
 * through m_items, whose before-post rule is the data module's tsfxmBeforePost, and stores the
 * picture in the same transaction. The grid editor works instead on the shared tsfxm table through
 * openGrid, toggleFlag, removeAndRenumber and removeAll. messageFor turns each ItemSave result
 * into the text the dialogs show.
 */
#include "tables/items/itemrecords.h"
#include "core/dbhouse.h"
#include "tables/items/itempictures.h"
#include "core/schema/schema.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tables {

namespace {

// An empty field counts as 0; anything else must read as an amount.
std::optional<Money> amount(const QString &typed)
{
    const QString text = typed.trimmed();
    // A blank field counts as a zero amount; otherwise Money::parse decides, and its empty
    // optional marks text that is not an amount.
    if (text.isEmpty())
        return Money();
    return Money::parse(text);
}

} // namespace

ItemRecords::ItemRecords(Tdbhouse &dataModule)
    : m_dm(dataModule), m_items(dataModule.adoacccon, schema::serverTable(u"sfxmb"_s))
{
    // Every post of m_items runs the data module's rule, and write answers a refused post with
    // DuplicateName.
    m_items.setBeforePost([this](db::TableObject &t) { return m_dm.tsfxmBeforePost(t); });
}

QStringList ItemRecords::column(const QString &sql, const QString &name) const
{
    db::Query q(m_dm.adoacccon);
    q.setSql(sql);
    q.open();
    // Returns every row's value of that column in query order; categories and units come ordered
    // by iid.
    return q.texts(name);
}

QStringList ItemRecords::bigCategories() const
{
    return column(QStringLiteral("select * from dlb order by iid"), u"dllx"_s);
}

QStringList ItemRecords::smallCategories() const
{
    return column(QStringLiteral("select * from xlb order by iid"), u"xllx"_s);
}

QStringList ItemRecords::units() const
{
    return column(QStringLiteral("select * from dwb order by iid"), u"dwmc"_s);
}

ItemSave ItemRecords::check(const ItemFields &fields, ItemValues *values)
{
    // Checks run in a fixed order and stop at the first failure, so a form with an empty name and
    // a bad price reports only EmptyName.
    if (fields.name.trimmed().isEmpty())
        return ItemSave::EmptyName;
    if (fields.bigCategory.isEmpty())
        return ItemSave::EmptyBigCategory;
    if (fields.smallCategory.isEmpty())
        return ItemSave::EmptySmallCategory;
    if (fields.unit.isEmpty())
        return ItemSave::EmptyUnit;
    // The flags are optionals, where nullopt means no choice was made. A missing stock or discount
    // choice refuses the save, while a missing points choice becomes false further down.
    if (!fields.stockTracked)
        return ItemSave::EmptyStockFlag;
    if (!fields.discountable)
        return ItemSave::EmptyDiscountFlag;
    const std::optional<Money> cost = amount(fields.cost);
    if (!cost)
        return ItemSave::CostNotNumber;
    const std::optional<Money> price = amount(fields.price);
    if (!price)
        return ItemSave::PriceNotNumber;
    const std::optional<Money> commission = amount(fields.commission);
    if (!commission)
        return ItemSave::CommissionNotNumber;
    // values may be null, which lets a caller only validate; it is filled only after every check
    // has passed.
    if (values) {
        // Only the name is trimmed; the categories and the unit are stored as chosen.
        values->name = fields.name.trimmed();
        values->bigCategory = fields.bigCategory;
        values->smallCategory = fields.smallCategory;
        values->unit = fields.unit;
        values->cost = *cost;
        values->price = *price;
        values->commission = *commission;
        values->stockTracked = *fields.stockTracked;
        values->discountable = *fields.discountable;
        values->earnsPoints = fields.earnsPoints.value_or(false);
    }
    return ItemSave::Saved;
}

bool ItemRecords::nameTaken(const QString &name) const
{
    db::Query q(m_dm.adoacccon);
    q.setSql(QStringLiteral("select count(*) as expr1001 from sfxmb where xmmc= :xmmc"));
    q.setParam(u"xmmc"_s, name.trimmed());
    q.open();
    return q.integer(u"expr1001"_s) > 0;
}

ItemSave ItemRecords::create(const ItemFields &fields)
{
    return write(fields, true);
}

ItemSave ItemRecords::modify(const ItemFields &fields)
{
    return write(fields, false);
}

ItemSave ItemRecords::write(const ItemFields &fields, bool isNew)
{
    ItemValues v;
    const ItemSave checked = check(fields, &v);
    if (checked != ItemSave::Saved)
        return checked;
    // The duplicate check reads the table before the transaction opens; for a new row, a unique
    // violation raised during the post is also answered as DuplicateName.
    if (isNew && nameTaken(v.name))
        return ItemSave::DuplicateName;

    db::TransactionGuard tx(m_dm.adoacccon);
    if (isNew) {
        m_items.append();
        m_items.setValue(u"xmmc"_s, v.name);
    } else {
        // modify finds the row by its trimmed name, so it cannot rename an item; when no row has
        // that name any more, the result is NotFound.
        m_items.open(QStringLiteral("xmmc= :xmmc"), {{u"xmmc"_s, v.name}});
        if (m_items.rowCount() == 0)
            return ItemSave::NotFound;
        m_items.edit(0);
    }
    // The dialogs give every item they save the sequence number 1; only the
    // grid editor numbers items.
    m_items.setValue(u"xh"_s, 1);
    m_items.setValue(u"dl"_s, v.bigCategory);
    m_items.setValue(u"xl"_s, v.smallCategory);
    m_items.setValue(u"dw"_s, v.unit);
    m_items.setMoney(u"cbdj"_s, v.cost);
    m_items.setMoney(u"yhhdj"_s, v.price);
    m_items.setMoney(u"Ygtc"_s, v.commission);
    m_items.setValue(u"Sfcykc"_s, v.stockTracked);
    m_items.setValue(u"Sfcyyf"_s, v.discountable);
    m_items.setValue(u"sfcyjf"_s, v.earnsPoints);
    try {
        if (!m_items.post()) {
            // The rule refuses a new row only for a missing field or a taken name.
            m_items.cancel();
            return ItemSave::DuplicateName;
        }
    } catch (const db::DbError &e) {
        m_items.cancel();
        // A unique violation during a modify, or any other database error, is rethrown once the
        // edit has been cancelled.
        if (isNew && e.isUniqueViolation())
            return ItemSave::DuplicateName;
        throw;
    }
    // A picture is stored only when one was given and is not null; a modify without one leaves any
    // stored picture as it was.
    if (fields.picture && !fields.picture->isNull())
        ItemPictures(m_dm.adoacccon).store(v.name, *fields.picture);
    // The item row and its picture are committed together.
    tx.commit();
    return ItemSave::Saved;
}

void ItemRecords::removeByName(const QString &name)
{
    // Deletes the item and its stock row by trimmed name under one guard.
    db::TransactionGuard tx(m_dm.adoacccon);
    db::Query q(m_dm.adoacccon);
    q.setSql(QStringLiteral("delete from sfxmb where xmmc= :xmmc "));
    q.setParam(u"xmmc"_s, name.trimmed());
    q.exec();
    q.setSql(QStringLiteral("delete from cpkcb where xmmc= :xmmc "));
    q.setParam(u"xmmc"_s, name.trimmed());
    q.exec();
    tx.commit();
}

db::TableObject &ItemRecords::grid() const
{
    return m_dm.tsfxm;
}

void ItemRecords::openGrid()
{
    m_dm.tsfxm.cancel();
    m_dm.tsfxm.setOrderBy(u"iid"_s);
    m_dm.tsfxm.open();
}

bool ItemRecords::toggleFlag(int row, const QString &flag)
{
    db::TableObject &t = m_dm.tsfxm;
    db::TransactionGuard tx(m_dm.adoacccon);
    // Only a browsing table is put into edit on that row; a row already being edited keeps its
    // pending changes, and the flag is flipped there.
    if (t.state() == db::TableObject::State::Browse)
        t.edit(row);
    const bool now = !t.boolean(flag);
    // The name is read before the post, so the stock cleanup below uses the name the row had then.
    const QString name = t.text(u"xmmc"_s).trimmed();
    t.setValue(flag, now);
    if (!t.post())
        return false;
    // Turning stock tracking off (the flag name compared case-insensitively) also drops the stock
    // row, but only when its quantity rounds to zero: 0.3 rounds to 0 and the row goes, while 0.6
    // rounds to 1 and the row stays.
    if (flag.compare(u"Sfcykc"_s, Qt::CaseInsensitive) == 0 && !now) {
        db::Query q(m_dm.adoacccon);
        q.setSql(QStringLiteral("select * from cpkcb where xmmc= :xmmc "));
        q.setParam(u"xmmc"_s, name);
        q.open();
        if (!q.isEmpty() && std::nearbyint(q.real(u"kcsl"_s)) == 0) {
            q.setSql(QStringLiteral("delete from cpkcb where xmmc= :xmmc "));
            q.setParam(u"xmmc"_s, name);
            q.exec();
        }
    }
    tx.commit();
    return true;
}

void ItemRecords::removeAndRenumber(int row)
{
    db::TableObject &t = m_dm.tsfxm;
    if (row < 0 || row >= t.rowCount())
        return;
    // The name and iid are taken from the grid's cached row before anything is deleted.
    const QString name = db::Query::textOf(t.valueAt(row, u"xmmc"_s)).trimmed();
    const qint64 iid = db::Query::integerOf(t.valueAt(row, u"iid"_s));
    db::TransactionGuard tx(m_dm.adoacccon);
    db::Query q(m_dm.adoacccon);
    q.setSql(QStringLiteral("delete from cpkcb where xmmc= :xmmc"));
    q.setParam(u"xmmc"_s, name);
    q.exec();
    q.setSql(QStringLiteral("delete from sfxmb where iid= :iid"));
    q.setParam(u"iid"_s, iid);
    q.exec();
    db::Query rows(m_dm.adoacccon);
    rows.setSql(QStringLiteral("select iid from sfxmb order by iid"));
    rows.open();
    q.setSql(QStringLiteral("update sfxmb set xh= :xh where iid= :iid"));
    int number = 0;
    // Every remaining item is renumbered 1, 2, 3… in iid order: deleting the middle one of iids 4,
    // 7, 9 leaves iid 4 with xh 1 and iid 9 with xh 2.
    for (rows.first(); !rows.eof(); rows.next()) {
        q.setParam(u"xh"_s, ++number);
        q.setParam(u"iid"_s, rows.integer(u"iid"_s));
        q.exec();
    }
    tx.commit();
    // Any pending grid edit is dropped, and the grid reloads to show the new numbers.
    t.cancel();
    t.refresh();
}

void ItemRecords::removeAll()
{
    db::Query q(m_dm.adoacccon);
    q.setSql(QStringLiteral("delete from sfxmb "));
    q.exec();
    // Any pending grid edit is dropped before the reload, so the grid shows the emptied table.
    m_dm.tsfxm.cancel();
    m_dm.tsfxm.refresh();
}

QString ItemRecords::messageFor(ItemSave result)
{
    // Saved gives an empty string; each other result has its own message naming the field to mend.
    switch (result) {
    case ItemSave::Saved:
        return {};
    case ItemSave::EmptyName:
        return QStringLiteral("项目名称不能为空！");
    case ItemSave::EmptyBigCategory:
        return QStringLiteral("大类不能为空！");
    case ItemSave::EmptySmallCategory:
        return QStringLiteral("小类不能为空！");
    case ItemSave::EmptyUnit:
        return QStringLiteral("单位不能为空！");
    case ItemSave::EmptyStockFlag:
        return QStringLiteral("是否参与库存不能为空！");
    case ItemSave::EmptyDiscountFlag:
        return QStringLiteral("是否参与优惠不能为空！");
    case ItemSave::CostNotNumber:
        return QStringLiteral("成本价不是有效的数字！");
    case ItemSave::PriceNotNumber:
        return QStringLiteral("销售价不是有效的数字！");
    case ItemSave::CommissionNotNumber:
        return QStringLiteral("员工提成不是有效的数字！");
    case ItemSave::DuplicateName:
        return QStringLiteral("项目名称相同不能保存！");
    case ItemSave::NotFound:
        return QStringLiteral("该项目已被删除，不能保存！");
    }
    // Reached only for a value outside the enum, which also gets an empty message.
    return {};
}

} // namespace tables
