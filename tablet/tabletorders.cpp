/*
 * Runs the tablet's ordering on its local file: pick lists for the screens, opening a table,
 * listing dishes with their pictures, ordering and cancelling dishes, totals and ending meals.
 * Each change of more than one statement runs under a TransactionGuard and commits only at its
 * end, so an early return commits nothing. Ordering or cancelling a dish calls markUnsent, which
 * clears the table's uploaded mark in ftb.scf; hasUnsentLines reads that mark. Cancelled lines are
 * recorded in scjlb, and outcomes become screen texts through messageFor.
 */
#include "tablet/tabletorders.h"
#include "core/context.h"
#include "core/db/database.h"
#include "tables/items/itempictures.h"
#include "tables/orderlines.h"
#include "core/db/query.h"

#include <QSet>
#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tablet {

namespace {

// The dishes of a read with the columns xmmc and tp, each picture decoded once.
QList<Dish> readDishes(db::Query &q, const std::function<bool(const QString &)> &ordered)
{
    QList<Dish> list;
    list.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next()) {
        Dish d;
        // The shown name is trimmed, but the ordered test below uses the name as stored.
        d.xmmc = q.text(u"xmmc"_s).trimmed();
        // Each row's blob is decoded here once; the caller gets ready images.
        d.picture = tables::ItemPictures::decode(q.value(u"tp"_s).toByteArray());
        d.ordered = ordered(q.text(u"xmmc"_s));
        list << d;
    }
    return list;
}

} // namespace

TabletOrders::TabletOrders(db::Database &local) : m_db(local) {}

QString TabletOrders::all() { return u"所有"_s; }
QString TabletOrders::occupied() { return u"占用"_s; }
QString TabletOrders::uploadedMark() { return u"是"_s; }
QString TabletOrders::settledMark() { return u"已结帐"_s; }
QString TabletOrders::orderedCaption() { return u"√已点菜了"_s; }

QStringList TabletOrders::column(const QString &sql, const QString &field, const QString &param, const QString &value)
{
    db::Query q(m_db);
    q.setSql(sql);
    // The parameter is bound only when a name is given, for the queries that take one.
    if (!param.isEmpty())
        q.setParam(param, value);
    q.open();
    return q.texts(field);
}

QStringList TabletOrders::waiters()
{
    return column(u"select ygxm from fwydjb order by iid"_s, u"ygxm"_s);
}

QStringList TabletOrders::tableTypes()
{
    return column(u"select ftlx from ftlxb order by iid"_s, u"ftlx"_s);
}

QStringList TabletOrders::tablesOfType(const QString &type)
{
    // No type chosen gives an empty list without a query.
    if (type.isEmpty())
        return {};
    return column(u"select fjh from ftb where ftlx= :ftlx  order by fjh "_s, u"fjh"_s, u"ftlx"_s, type);
}

QString TabletOrders::tableName(const QString &fjh)
{
    if (fjh.isEmpty())
        return {};
    const QStringList names = column(u"select fjmc from ftb where fjh= :fjh "_s, u"fjmc"_s, u"fjh"_s, fjh);
    // The first match's name, or empty when the table is unknown.
    return names.isEmpty() ? QString() : names.constFirst();
}

QStringList TabletOrders::categories()
{
    return column(u"select xllx from xlb order by xllx "_s, u"xllx"_s);
}

// Empty gives "1"; "3" gives "4"; text that is not an integer, such as "2.5", gives nullopt.
std::optional<QString> TabletOrders::stepUp(const QString &text)
{
    if (text.isEmpty())
        return u"1"_s;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return QString::number(value + 1);
}

std::optional<QString> TabletOrders::stepDown(const QString &text)
{
    // Empty counts as "1", so it steps down to "0"; "5" gives "4"; "0" or "-2" gives "1".
    const QString t = text.isEmpty() ? u"1"_s : text;
    bool ok = false;
    const int value = t.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    if (value <= 0)
        return u"1"_s;
    return QString::number(value - 1);
}

QString TabletOrders::notIntegerMessage(const QString &text)
{
    return u"'%1' is not a valid integer value"_s.arg(text);
}

bool TabletOrders::isOccupied(const QString &fjh)
{
    db::Query q(m_db);
    // True only when the table exists and its state is occupied().
    q.setSql(u"select count(*) as expr1001 from ftb where fjh= :fjh and fjzt= :fjzt "_s);
    q.setParam(u"fjh"_s, fjh);
    q.setParam(u"fjzt"_s, occupied());
    q.open();
    return q.integer(u"expr1001"_s) != 0;
}

TabletOutcome TabletOrders::openTable(const QString &fjh, const QString &guests, const QString &waiter)
{
    bool ok = true;
    // Empty means 0 guests; "abc" fails the parse and "3000000000" exceeds int, and both give
    // GuestsNotInteger. The guests are checked before the table.
    const qint64 xhrs = guests.isEmpty() ? 0 : guests.toLongLong(&ok);
    if (!ok || xhrs > std::numeric_limits<int>::max())
        return TabletOutcome::GuestsNotInteger;
    if (xhrs < 0)
        return TabletOutcome::GuestsNegative;
    if (fjh.trimmed().isEmpty())
        return TabletOutcome::NoTableChosen;
    // An unknown table returns below before the commit.
    db::TransactionGuard guard(m_db);
    db::Query q(m_db);
    q.setSql(u"select count(*) as expr1001 from ftb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, fjh);
    q.open();
    if (q.integer(u"expr1001"_s) == 0)
        return TabletOutcome::NoSuchTable;
    // Reopening an occupied table first discards its previous lines.
    if (isOccupied(fjh)) {
        q.setSql(u"delete from ftxhmxlsb where fjh= :fjh "_s);
        q.setParam(u"fjh"_s, fjh);
        q.exec();
    }
    // Both serials, sgdh and zdlsh, are reset to empty, and rq and djsj are set from one reading
    // of the clock.
    q.setSql(u"update ftb set fjzt= :fjzt,xhrs= :xhrs,sgdh= :sgdh,zdlsh= :zdlsh,fwy= :fwy,rq= :rq ,djsj= :djsj"_s);
    q.addSql(u" where fjh= :fjh"_s);
    const QDateTime now = core::now();
    q.setParam(u"fjzt"_s, occupied());
    q.setParam(u"xhrs"_s, xhrs);
    q.setParam(u"sgdh"_s, QString(u""_s));
    q.setParam(u"zdlsh"_s, QString(u""_s));
    q.setParam(u"fwy"_s, waiter);
    q.setDate(u"rq"_s, now.date());
    q.setDateTime(u"djsj"_s, now);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    guard.commit();
    return TabletOutcome::Done;
}

QList<Dish> TabletOrders::dishes(const QString &category, const QString &fjh)
{
    db::Query ordered(m_db);
    // Names of dishes already on this table's lines, used to mark them in the list.
    ordered.setSql(u"select distinct xmmc from ftxhmxlsb where fjh= :fjh"_s);
    ordered.setParam(u"fjh"_s, fjh);
    ordered.open();
    QSet<QString> orderedNames;
    for (ordered.first(); !ordered.eof(); ordered.next())
        orderedNames.insert(ordered.text(u"xmmc"_s));

    db::Query q(m_db);
    // The all() entry means no category filter.
    const bool one = category != all();
    // An inner join, so an item without a row in x_tpb is not listed.
    q.setSql(u"select s.xmmc as xmmc, p.tp as tp from sfxmb s join x_tpb p on p.xmmc= s.xmmc"_s
             + (one ? u" where s.xl= :xl"_s : QString()) + u" order by s.xmmc"_s);
    if (one)
        q.setParam(u"xl"_s, category);
    q.open();
    return readDishes(q, [&](const QString &xmmc) { return orderedNames.contains(xmmc); });
}

std::optional<DishDetails> TabletOrders::dishDetails(const QString &xmmc)
{
    db::Query q(m_db);
    q.setSql(u"select yhhdj, bzsm from sfxmb where xmmc= :xmmc "_s);
    q.setParam(u"xmmc"_s, xmmc);
    q.open();
    // An unknown dish gives nullopt; a known dish without a picture row keeps a default picture.
    if (q.isEmpty())
        return std::nullopt;
    DishDetails d;
    d.price = q.money(u"yhhdj"_s);
    d.remark = q.text(u"bzsm"_s);
    q.setSql(u"select tp from x_tpb where xmmc= :xmmc "_s);
    q.setParam(u"xmmc"_s, xmmc);
    q.open();
    if (!q.isEmpty())
        d.picture = tables::ItemPictures::decode(q.value(u"tp"_s).toByteArray());
    return d;
}

TabletOutcome TabletOrders::order(const QString &fjh, const QString &fjmc, const QString &xmmc,
                                  const QString &quantity, const QString &operatorName)
{
    if (xmmc.isEmpty())
        return TabletOutcome::NoDishSelected;
    const auto typed = tables::positiveQuantity(quantity);
    // A quantity positiveQuantity rejects is reported as too large or invalid, as
    // quantityBeyondRange decides.
    if (!typed)
        return tables::quantityBeyondRange(quantity) ? TabletOutcome::QuantityTooLarge : TabletOutcome::QuantityInvalid;
    try {
        return orderInTransaction(fjh, fjmc, xmmc, *typed, operatorName);
    } catch (const std::overflow_error &) {
        return TabletOutcome::QuantityTooLarge;  // the transaction rolled back
    }
}

// The rest of order(): the dish's line is written or raised in one transaction.
TabletOutcome TabletOrders::orderInTransaction(const QString &fjh, const QString &fjmc, const QString &xmmc, double sl,
                                               const QString &operatorName)
{
    db::TransactionGuard guard(m_db);
    db::Query dish(m_db);
    dish.setSql(u"select * from sfxmb where xmmc= :xmmc"_s);
    dish.setParam(u"xmmc"_s, xmmc);
    dish.open();
    // Returns before the commit, so nothing is written for a dish missing from the local menu.
    if (dish.isEmpty())
        return TabletOutcome::NoSuchDish;

    // A line the server has confirmed is the server's dish now (the desk may
    // have changed it): more of the dish goes on a line of its own.
    db::Query lines(m_db);
    // Only lines with no zdlsh (null or empty) are raised.
    lines.setSql(u"select iid, sl, yfhdj from ftxhmxlsb where fjh= :fjh and xmmc= :xmmc and coalesce(zdlsh, '')= ''"_s);
    lines.setParam(u"fjh"_s, fjh);
    lines.setParam(u"xmmc"_s, xmmc);
    lines.open();
    db::Query q(m_db);
    if (!lines.isEmpty()) {
        // Ordered again: the quantity goes onto the dish's line.
        for (lines.first(); !lines.eof(); lines.next()) {
            // Example: sl 2 at yfhdj 12.50 with 1 more ordered gives sl 3, and both xsje and zkhje
            // become 37.50.
            const double newSl = lines.real(u"sl"_s) + sl;
            const Money amount = lines.money(u"yfhdj"_s).times(newSl);
            q.setSql(u"update ftxhmxlsb set sl= :sl, xsje= :xsje, zkhje= :zkhje where iid= :iid"_s);
            q.setParam(u"sl"_s, newSl);
            q.setMoney(u"xsje"_s, amount);
            q.setMoney(u"zkhje"_s, amount);
            q.setParam(u"iid"_s, lines.integer(u"iid"_s));
            q.exec();
        }
    } else {
        db::Query table(m_db);
        table.setSql(u"select * from ftb where fjh= :fjh"_s);
        table.setParam(u"fjh"_s, fjh);
        table.open();
        q.setSql(u"select max(xh) as expr1001 from ftxhmxlsb where fjh= :fjh "_s);
        q.setParam(u"fjh"_s, fjh);
        q.open();
        // Next line number for the table: lines numbered 1..4 give 5.
        const qint64 xh = q.integer(u"expr1001"_s) + 1;
        const Money price = dish.money(u"yhhdj"_s);
        const Money amount = price.times(sl);
        const QDateTime now = core::now();
        q.setSql(u"insert into ftxhmxlsb(xh,fjh,fjmc,zdlsh,sgdh,reallsh,rs,djsj,djrq,czy,xmmc,xmmcbz,pyjsm,sl,dw,"
                 "yfhdj,xsje,zkd,zkdj,zkhje,fwy,dyf,dl,xl) values(:xh,:fjh,:fjmc,:zdlsh,:sgdh,:reallsh,:rs,:djsj,"
                 ":djrq,:czy,:xmmc,:xmmcbz,:pyjsm,:sl,:dw,:yfhdj,:xsje,10,:zkdj,:zkhje,:fwy,:dyf,:dl,:xl)"_s);
        q.setParam(u"xh"_s, xh);
        q.setParam(u"fjh"_s, fjh);
        q.setParam(u"fjmc"_s, fjmc);
        // A line's own serial is the one the server holds it under: none yet.
        q.setParam(u"zdlsh"_s, QString(u""_s));
        q.setParam(u"sgdh"_s, table.text(u"sgdh"_s));
        // reallsh takes the table's own zdlsh from ftb.
        q.setParam(u"reallsh"_s, table.text(u"zdlsh"_s));
        q.setParam(u"rs"_s, table.integer(u"xhrs"_s));
        q.setDateTime(u"djsj"_s, now);
        q.setDate(u"djrq"_s, now.date());
        q.setParam(u"czy"_s, operatorName);
        q.setParam(u"xmmc"_s, dish.text(u"xmmc"_s));
        q.setParam(u"xmmcbz"_s, dish.text(u"xmmc"_s));
        q.setParam(u"pyjsm"_s, dish.text(u"Pyjsm"_s));
        q.setParam(u"sl"_s, sl);
        q.setParam(u"dw"_s, dish.text(u"dw"_s));
        q.setMoney(u"yfhdj"_s, price);
        q.setMoney(u"xsje"_s, amount);
        q.setMoney(u"zkdj"_s, price);
        q.setMoney(u"zkhje"_s, amount);
        q.setParam(u"fwy"_s, table.text(u"fwy"_s));
        q.setParam(u"dyf"_s, u"否"_s);
        q.setParam(u"dl"_s, dish.text(u"dl"_s));
        q.setParam(u"xl"_s, dish.text(u"xl"_s));
        q.exec();
    }
    // Runs after either branch, inside the transaction.
    markUnsent(fjh);
    guard.commit();
    return TabletOutcome::Done;
}

TabletOutcome TabletOrders::deleteDish(const QString &fjh, const QString &xmmc)
{
    if (xmmc.isEmpty())
        return TabletOutcome::NoDishToDelete;
    db::TransactionGuard guard(m_db);
    db::Query q(m_db);
    // The deletion is kept until an upload has taken the dish off the
    // server too (a line never sent is simply not found there).
    q.setSql(u"insert into scjlb(fjh,pbhh) select fjh, iid from ftxhmxlsb where xmmc= :xmmc and fjh= :fjh"_s);
    q.setParam(u"xmmc"_s, xmmc);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    q.setSql(u"delete from ftxhmxlsb where xmmc= :xmmc and fjh= :fjh "_s);
    q.setParam(u"xmmc"_s, xmmc);
    q.setParam(u"fjh"_s, fjh);
    // The table is marked unsent only when a line was actually deleted.
    if (q.exec() > 0)
        markUnsent(fjh);
    guard.commit();
    return TabletOutcome::Done;
}

void TabletOrders::markUnsent(const QString &fjh)
{
    db::Query q(m_db);
    // scf is cleared only when it holds uploadedMark(); any other value is left as it is.
    q.setSql(u"update ftb set scf= :scf where fjh= :fjh and scf= :was"_s);
    q.setParam(u"scf"_s, QString(u""_s));
    q.setParam(u"fjh"_s, fjh);
    q.setParam(u"was"_s, uploadedMark());
    q.exec();
}

void TabletOrders::readLines(db::Query &query, const QString &fjh)
{
    query.setSql(u"select * from ftxhmxlsb where fjh= :fjh  order by iid "_s);
    query.setParam(u"fjh"_s, fjh);
    query.open();
}

Money TabletOrders::total(const QString &fjh)
{
    db::Query q(m_db);
    // The sum of the discounted amounts of all the table's lines.
    q.setSql(u"select sum(zkhje) as expr1001 from ftxhmxlsb where fjh= :fjh   "_s);
    q.setParam(u"fjh"_s, fjh);
    q.open();
    return q.money(u"expr1001"_s);
}

QString TabletOrders::totalCaption(Money total)
{
    return u"已点菜信息 总计金额:"_s + total.toPlainString();
}

QList<Dish> TabletOrders::linePictures(const QString &fjh)
{
    db::Query q(m_db);
    // A left join, so a line whose dish has no picture row is still listed; every entry is marked
    // ordered.
    q.setSql(u"select l.xmmc as xmmc, p.tp as tp from ftxhmxlsb l left join x_tpb p on p.xmmc= l.xmmc"
             " where l.fjh= :fjh order by l.iid"_s);
    q.setParam(u"fjh"_s, fjh);
    q.open();
    return readDishes(q, [](const QString &) { return true; });
}

void TabletOrders::readOccupiedTables(db::Query &query, const QString &area)
{
    // An empty area counts as all().
    if (area == all() || area.isEmpty()) {
        query.setSql(u"select * from ftb  where  fjzt= :fjzt   order by fjh "_s);
    } else {
        query.setSql(u"select * from ftb where ftlx= :ftlx and fjzt= :fjzt  order by fjh "_s);
        query.setParam(u"ftlx"_s, area);
    }
    query.setParam(u"fjzt"_s, occupied());
    query.open();
}

bool TabletOrders::hasUnsentLines(const QString &fjh)
{
    db::Query q(m_db);
    // Counts the table's lines unless its ftb row has scf equal to uploadedMark(). The result is
    // true when the table has lines and is not marked uploaded.
    q.setSql(u"select count(*) as expr1001 from ftxhmxlsb l where l.fjh= :fjh and not exists "
             "(select 1 from ftb t where t.fjh= l.fjh and t.scf= :scf)"_s);
    q.setParam(u"fjh"_s, fjh);
    q.setParam(u"scf"_s, uploadedMark());
    q.open();
    return q.integer(u"expr1001"_s) > 0;
}

// Deletes every line of the table and frees it in one transaction; unlike deleteDish, nothing goes
// into scjlb.
void TabletOrders::endMeal(const QString &fjh)
{
    db::TransactionGuard guard(m_db);
    db::Query q(m_db);
    q.setSql(u"delete from ftxhmxlsb where fjh= :fjh "_s);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    q.setSql(u"update ftb set fjzt= :fjzt where fjh= :fjh "_s);
    q.setParam(u"fjzt"_s, u"空闲"_s);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    guard.commit();
}

void TabletOrders::clearAll()
{
    // The same for every table at once.
    db::TransactionGuard guard(m_db);
    db::Query q(m_db);
    q.setSql(u"delete from ftxhmxlsb  "_s);
    q.exec();
    q.setSql(u"update ftb set fjzt= :fjzt   "_s);
    q.setParam(u"fjzt"_s, u"空闲"_s);
    q.exec();
    guard.commit();
}

QString TabletOrders::messageFor(TabletOutcome outcome, const QString &text)
{
    switch (outcome) {
    case TabletOutcome::Done:
        return {};
    case TabletOutcome::GuestsNotInteger:
        return u"消费人数格式不对，应为整数！"_s;
    case TabletOutcome::GuestsNegative:
        return u"消费人数不能为负数！"_s;
    case TabletOutcome::NoTableChosen:
        return u"请选择桌号！"_s;
    case TabletOutcome::NoSuchTable:
        // text is the table number, shown in the message.
        return u"本机没有桌号%1，请先下载数据！"_s.arg(text);
    case TabletOutcome::NoDishSelected:
        return u"请先选择一道菜！"_s;
    case TabletOutcome::NoDishToDelete:
        return u"请先选择一道要取消的菜！"_s;
    case TabletOutcome::QuantityInvalid:
        return u"数量格式不对，应为大于0的数字！"_s;  // the order entry takes 0, the tablet does not
    case TabletOutcome::NoSuchDish:
        return u"菜品%1已不在本机的菜单中，请重新下载数据！"_s.arg(text);
    case TabletOutcome::QuantityTooLarge:
        // Uses the order entry's message for a quantity that is too large.
        return tables::OrderLines::messageFor(tables::OrderOutcome::TooLarge);
    }
    return {};
}

} // namespace tablet
