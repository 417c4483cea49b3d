/*
 * Fills a database with a synthetic stretch of restaurant business for benchmarking. It writes
 * master data first: table types and tables, item categories, units, items with pictures and stock
 * rows, waiters, sign-bill units and card types. It then issues member cards, and day by day
 * writes recharges, settled bills with their lines, commissions, card vouchers, points and a
 * monthly stock-in sheet. generateYear builds a Generator whose run() calls these stages in a
 * fixed order, because later stages pick from the lists earlier ones fill. One seeded Random
 * drives every choice. Card balances, points and sold quantities build up in memory and are
 * written only at the end by writeCards and reduceStock.
 */
#include "bench/yeargenerator.h"
#include "bench/bulkinsert.h"
#include "cards/cardpoints.h"
#include "checkout/posting.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "core/passwordhash.h"
#include "core/db/query.h"
#include "stock_reports/stocksheets.h"
#include "tables/tablesetup.h"

#include <QBuffer>
#include <QMap>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <numeric>
#include <cmath>
#include <random>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace bench {

// Returns a default-constructed size, so the member initialisers of YearSize set the full scale.
YearSize YearSize::full()
{
    return {};
}

// Keeps the other defaults but shortens the range to 31 days and scales the bill count by 31/365
// in integer arithmetic: 300000 * 31 = 9300000, and 9300000 / 365 = 25479 bills.
YearSize YearSize::month()
{
    YearSize s;
    s.days = 31;
    s.bills = 300000 * 31 / 365;
    return s;
}

// A quick scale with every count set by hand: 600 bills over 14 days.
YearSize YearSize::small()
{
    YearSize s;
    s.tableTypes = 4;
    s.tables = 100;
    s.categories = 6;
    s.items = 60;
    s.waiters = 10;
    s.cards = 60;
    s.signUnits = 3;
    s.bills = 600;
    s.days = 14;
    return s;
}

namespace {

// Names of the three big categories; writeItems stores them as an item's dl, and writeBill
// compares dl against them to classify lines.
const QString Kitchen = u"厨部"_s;
const QString Bar = u"吧台"_s;
const QString Other = u"其它"_s;
// Flag texts written into columns such as fkbz, kbz, Dyf and sfczk-like card flags.
const QString Yes = u"是"_s;
const QString No = u"否"_s;
// Written into every fd column.
const QString Branch = u"01"_s;
// Passed to the stock-in sheet as its workstation.
const QString Workstation = u"benchmark"_s;

// Small categories with their big category, pinyin code and unit, in an
// order that puts every big category among the first few.
struct Category {
    const char *name;
    const char *big;  // 0 kitchen, 1 bar, 2 other
    const char *code;
    const char *unit;
};
const Category Categories[] = {
    {"热菜", "0", "RC", "份"}, {"啤酒", "1", "PJ", "瓶"}, {"香烟", "2", "XY", "包"}, {"凉菜", "0", "LC", "份"},
    {"饮料", "1", "YL", "瓶"}, {"主食", "0", "ZS", "份"}, {"海鲜", "0", "HX", "份"}, {"白酒", "1", "BJ", "瓶"},
    {"纸巾", "2", "ZJ", "包"}, {"汤羹", "0", "TG", "例"}, {"红酒", "1", "HJ", "瓶"}, {"点心", "0", "DX", "笼"},
    {"果汁", "1", "GZ", "扎"}, {"服务费", "2", "FWF", "次"}, {"烧烤", "0", "SK", "串"}, {"茶水", "1", "CS", "壶"},
    {"火锅", "0", "HG", "锅"}, {"咖啡", "1", "KF", "杯"}, {"杂项", "2", "ZX", "件"}, {"素菜", "0", "SC", "份"},
    {"洋酒", "1", "YJ", "瓶"}, {"河鲜", "0", "HXN", "份"}, {"炖品", "0", "DP", "盅"}, {"小炒", "0", "XC", "份"},
    {"煲仔", "0", "BZ", "煲"}, {"铁板", "0", "TB", "份"}, {"蒸菜", "0", "ZC", "份"}, {"卤味", "0", "LW", "份"},
    {"面食", "0", "MS", "碗"}, {"粥品", "0", "ZP", "碗"},
};
// Number of rows in Categories; writeItems clamps the requested category count to it.
constexpr int CategoryCount = int(sizeof(Categories) / sizeof(Categories[0]));

// writeTables clamps the requested number of table types to the ten entries here.
const char *const TableTypes[] = {"大厅", "包厢", "雅座", "卡座", "露台", "二楼大厅", "贵宾厅", "吧台区", "宴会厅", "快餐区"};
const char *const Surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴",
                                "徐", "孙", "胡", "朱", "高", "林", "何", "郭", "马", "罗"};
// personName combines one surname with one or two of these given names.
const char *const Given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛"};

// The payment methods as the checkout dialog lists them, with how often a
// bill is paid so.
struct Method {
    int index;
    const char *text;
    int weight;
};
// The weights sum to 98, and pickMethod draws in proportion to them. writeBill tests index: 7 and
// 12 are card payments (stored-value and discount-only), 10 uses vouchers and 11 bills a sign-bill
// unit.
const Method Methods[] = {
    {0, "现金结帐", 45}, {1, "欠款结帐", 2}, {2, "银联卡结帐", 14}, {3, "转入客房帐单", 1}, {4, "招待", 1},
    {5, "信用卡", 5},    {6, "支票", 1},     {7, "储值卡结帐", 14}, {9, "赠卷", 1},         {10, "现金+赠卷", 4},
    {11, "签单", 5},     {12, "非储值卡结帐", 5},
};

// An item as written to sfxmb and kept in memory for the bills. stock decides whether it gets a
// stock row, a stock-in line and a place in m_sold; points whether it earns card points;
// discountable whether a card or unit rate applies to it.
struct Item {
    QString name, pyjsm, dl, xl, dw;
    Money price, cost, commission;
    bool stock = false, points = false, discountable = false;
};

// rate is written as the type's Zk and becomes the line rate of card bills. storedValue decides
// whether the card carries a balance that bills deduct from.
struct CardType {
    QString name;
    bool storedValue;
    double rate;     // zk, tenths
    double pointsPer100;  // jfl
};

// balance and cash change in memory with every recharge, and balance with every stored-value bill.
// points build up from card bills. All of these reach fkb only in writeCards.
struct Card {
    QString number, holder, phone, idNumber, birthday;
    int type = 0;
    Money balance, cash;
    double points = 0;
    QDateTime issued;
};

// rate is applied to the discountable lines of sign bills, and also to their zkdj.
struct Unit {
    QString code, name;
    double rate;
};

// Read back from ftb after the table setup has generated the rows.
struct Table {
    QString fjh, fjmc;
};

// One settled line as the posting leaves it.
struct Line {
    // Unique over the whole run, taken from m_lineIid.
    qint64 iid;
    // Position of the line in its bill, starting at 1.
    int xh;
    // Points into m_items, which no longer grows once writeItems ends.
    const Item *item;
    double sl;
    Money xsje, zkhje, zkdj;
    // 10 leaves the amount whole; writeBill lowers it only for discountable lines of card and unit
    // bills.
    double zkd = 10;
    QString xmmcbz, bz;  // bz: the reason of a gift
    QDateTime djsj;
};

// A seeded 64-bit Mersenne Twister behind small helpers. Each helper consumes engine output, so
// the order of calls fixes all generated data for a given seed.
class Random
{
public:
    explicit Random(quint32 seed) : m_engine(seed) {}
    // 0 .. n-1
    int below(int n) { return n <= 1 ? 0 : int(m_engine() % quint64(n)); }
    // Inclusive on both ends: between(12, 168) is 12 + below(157), giving 12 to 168.
    int between(int low, int high) { return low + below(high - low + 1); }
    // Compares a draw modulo one million with p scaled to a million: chance(0.3) is true for draws
    // 0 to 299999, so about 30% of the time.
    bool chance(double p) { return double(m_engine() % 1000000) < p * 1000000.0; }
    // Returns values in [0, 1) in steps of one millionth.
    double unit() { return double(m_engine() % 1000000) / 1000000.0; }
    // Roughly normal around mean with spread sd, from the sum of uniforms.
    double normal(double mean, double sd)
    {
        // Twelve uniforms sum to a mean of 6 with variance 12 * 1/12 = 1, so subtracting 6 leaves
        // a spread of about 1. The result never leaves mean ± 6 * sd.
        double sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += unit();
        return mean + (sum - 6.0) * sd;
    }

private:
    std::mt19937_64 m_engine;
};

// Draws a 64x64 picture whose colour and circle position depend only on the index and the category
// text, then encodes it as JPEG at quality 70.
QByteArray pictureFor(int index, const QString &category)
{
    QImage image(64, 64, QImage::Format_RGB32);
    // Hue example: index 3 starts at 21, adds the code units of the category's characters and is
    // taken modulo 360; saturation runs from 120 to 219 with index % 100.
    int hue = index * 7;
    for (const QChar c : category)
        hue += c.unicode();  // the same colours in every run
    const QColor base = QColor::fromHsv(hue % 360, 120 + index % 100, 200);
    image.fill(base);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(base.darker(140));
    // The circle moves with the index: index 20 puts it at x 8 + 4 = 12 and y 8 + 1 = 9.
    p.drawEllipse(8 + index % 16, 8 + (index / 16) % 16, 32, 32);
    p.setBrush(Qt::white);
    p.drawRect(0, 52, 64, 12);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(70);
    if (!writer.write(image))
        throw std::runtime_error("no JPEG writer: " + writer.errorString().toStdString());
    return bytes;
}

// Names stay distinct for every index. Indexes below 300 (20 surnames × 15 given) use one given
// name, for example 23 gives Surnames[3] + Given[1]. From 300 to 4499 a second given name comes
// from index / 300. From 4500 on the index itself is appended.
QString personName(int index)
{
    const int s = int(sizeof(Surnames) / sizeof(Surnames[0]));
    const int g = int(sizeof(Given) / sizeof(Given[0]));
    QString name = QString::fromUtf8(Surnames[index % s]) + QString::fromUtf8(Given[(index / s) % g]);
    if (index >= s * g)
        name += QString::fromUtf8(Given[(index / (s * g)) % g]);
    if (index >= s * g * g)
        name += QString::number(index);
    return name;
}

// Holds the in-memory model of the generated year and writes it stage by stage; only run() is
// meant to be called, once.
class Generator
{
public:
    // The first day is counted back so the range spans size.days days ending at lastDay: 31 days
    // ending on 31 March start on 1 March.
    Generator(db::Database &database, const YearSize &size, quint32 seed, const QDate &lastDay, const Progress &progress)
        : m_db(database), m_size(size), m_random(seed), m_lastDay(lastDay), m_progress(progress)
    {
        m_firstDay = lastDay.addDays(1 - size.days);
        m_operator = yearOperator(database);
    }

    // The order is needed. Tables, items, waiters, units and card types must exist before bills
    // draw from them. Cards are made before writeDays so bills can charge them, but stored after
    // it so their final balance and points are written. reduceStock runs last, once m_sold holds
    // every sale.
    YearSummary run()
    {
        m_summary.firstDay = m_firstDay;
        m_summary.lastDay = m_lastDay;
        report(u"master data"_s, 0, 4);
        writeTables();
        report(u"master data"_s, 1, 4);
        writeItems();
        report(u"master data"_s, 2, 4);
        writeWaitersAndUnits();
        report(u"master data"_s, 3, 4);
        makeCards();
        report(u"master data"_s, 4, 4);
        writeDays();
        writeCards();
        reduceStock();
        return m_summary;
    }

private:
    // The progress callback is optional; an empty one is skipped.
    void report(const QString &stage, qint64 done, qint64 total)
    {
        if (m_progress)
            m_progress(stage, done, total);
    }

    // Inserts the table types, then lets TableSetup generate each type's tables as one batch, and
    // reads back the resulting tables.
    void writeTables()
    {
        db::TransactionGuard tx(m_db);
        BulkInsert types(m_db, u"ftlxb"_s, {u"ftlx"_s});
        const int typeCount = qBound(1, m_size.tableTypes, int(sizeof(TableTypes) / sizeof(TableTypes[0])));
        for (int t = 0; t < typeCount; ++t)
            types.add({QString::fromUtf8(TableTypes[t])});
        types.flush();
        // The types are committed before TableSetup runs its batches on the same database.
        tx.commit();
        tables::TableSetup setup(m_db);
        const QStringList letters = tables::TableSetup::batchLetters();
        for (int t = 0; t < typeCount; ++t) {
            // Tables are split evenly, with the remainder going to the first types: 10 tables over
            // 4 types gives 3, 3, 2, 2, and 100 over 4 gives 25 each.
            const int count = m_size.tables / typeCount + (t < m_size.tables % typeCount ? 1 : 0);
            if (count == 0)
                continue;
            // Each batch takes one batch letter, reused modulo the letter list, and numbers from
            // 0001 up to the count padded to four digits: 25 tables run 0001 to 0025.
            const tables::BatchResult result = setup.generate(
                {letters.at(t % letters.size()), u"0001"_s, QStringLiteral("%1").arg(count, 4, 10, QLatin1Char('0')),
                 QString::fromUtf8(TableTypes[t])});
            if (result.outcome != tables::BatchOutcome::Generated)
                throw std::runtime_error("the table setup refused a batch of tables");
        }
        // Every row of ftb is read in iid order, so bills draw from all stored tables, including
        // any that were there before.
        db::Query q(m_db);
        q.setSql(u"select fjh,fjmc from ftb order by iid"_s);
        q.open();
        for (q.first(); !q.eof(); q.next())
            m_tables.append({q.text(u"fjh"_s), q.text(u"fjmc"_s)});
        m_summary.tables = int(m_tables.size());
    }

    // Writes the category, unit, item, picture and stock rows in one transaction and keeps every
    // item in m_items for the bills.
    void writeItems()
    {
        // At least 3, so each of the three big categories is used: the first three entries of
        // Categories are kitchen, bar and other.
        const int categoryCount = qBound(3, m_size.categories, CategoryCount);
        const QString bigNames[] = {Kitchen, Bar, Other};
        db::TransactionGuard tx(m_db);
        // The three big categories are among the starting rows.
        BulkInsert small(m_db, u"xlb"_s, {u"xllx"_s});
        for (int c = 0; c < categoryCount; ++c)
            small.add({QString::fromUtf8(Categories[c].name)});
        small.flush();
        BulkInsert units(m_db, u"dwb"_s, {u"dwmc"_s});
        QStringList unitNames;
        // Units are written once each: the six categories of the small size use only three
        // distinct units.
        for (int c = 0; c < categoryCount; ++c) {
            const QString u = QString::fromUtf8(Categories[c].unit);
            if (!unitNames.contains(u)) {
                unitNames << u;
                units.add({u});
            }
        }
        units.flush();

        BulkInsert items(m_db, u"sfxmb"_s,
                         {u"xh"_s, u"xmmc"_s, u"dl"_s, u"xl"_s, u"dw"_s, u"cbdj"_s, u"yhhdj"_s, u"Sfcykc"_s,
                          u"sfcyjf"_s, u"Sfcyyf"_s, u"Pyjsm"_s, u"Ygtc"_s});
        BulkInsert pictures(m_db, u"x_tpb"_s, {u"xmmc"_s, u"tp"_s});
        BulkInsert stock(m_db, u"cpkcb"_s,
                         {u"cplb"_s, u"xmmc"_s, u"pyjsm"_s, u"dw"_s, u"dj"_s, u"kcsl"_s, u"kcje"_s});
        // Items cycle through the categories, and number counts within a category: with 6
        // categories item 7 falls in category 1 with number 2, so its name ends in 002.
        for (int i = 0; i < m_size.items; ++i) {
            const Category &c = Categories[i % categoryCount];
            const int big = c.big[0] - '0';
            Item item;
            const int number = i / categoryCount + 1;
            item.xl = QString::fromUtf8(c.name);
            item.name = item.xl + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
            item.pyjsm = QString::fromLatin1(c.code) + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
            item.dl = bigNames[big];
            item.dw = QString::fromUtf8(c.unit);
            // Whole prices range by big category: kitchen 12 to 168, bar 5 to 88, other 2 to 30.
            // In 30% of cases 5000 units are added on top.
            const int yuan = big == 0 ? m_random.between(12, 168) : big == 1 ? m_random.between(5, 88) : m_random.between(2, 30);
            item.price = Money::fromUnits(qint64(yuan) * Money::UnitsPerOne + (m_random.chance(0.3) ? 5000 : 0));
            item.cost = item.price.scaled(2, 5);
            // Bar and other items carry stock; kitchen items do not. Other items are never
            // discountable.
            item.stock = big != 0;
            item.points = m_random.chance(0.8);
            item.discountable = big != 2 && m_random.chance(0.75);
            // 15% of items pay a commission of 1 to 5 whole per unit sold.
            item.commission = m_random.chance(0.15) ? Money::fromWhole(m_random.between(1, 5)) : Money();
            items.add({i + 1, item.name, item.dl, item.xl, item.dw, QVariant::fromValue(item.cost),
                       QVariant::fromValue(item.price), item.stock, item.points, item.discountable, item.pyjsm,
                       QVariant::fromValue(item.commission)});
            pictures.add({item.name, pictureFor(i, item.xl)});
            // Stock rows start with zero quantity and amount; the monthly stock-in sheets fill
            // them and reduceStock takes the sales off.
            if (item.stock)
                stock.add({item.xl, item.name, item.pyjsm, item.dw, QVariant::fromValue(item.cost), 0.0,
                           QVariant::fromValue(Money())});
            m_items.append(item);
        }
        items.flush();
        pictures.flush();
        stock.flush();
        tx.commit();
        m_summary.items = int(m_items.size());
        // Pointers into m_items stay valid: nothing is appended any more.
        for (const Item &item : std::as_const(m_items)) {
            if (item.stock)
                m_stockItems.append(&item);
        }
    }

    // Writes waiters, sign-bill units and card types in one transaction and keeps them for the
    // bills and cards.
    void writeWaitersAndUnits()
    {
        db::TransactionGuard tx(m_db);
        BulkInsert waiters(m_db, u"fwydjb"_s,
                           {u"xh"_s, u"Ygxm"_s, u"Ygxb"_s, u"Nl"_s, u"gw"_s, u"Bmmc"_s, u"lxfs"_s, u"Pyjsm"_s});
        for (int i = 0; i < m_size.waiters; ++i) {
            const QString name = personName(i);
            m_waiters << name;
            // Indexes divisible by 3 get the male text and the rest the female one. Ages run 18 to
            // 45, and the phone is 139 followed by 10000000 + i.
            waiters.add({i + 1, name, i % 3 ? u"女"_s : u"男"_s, m_random.between(18, 45), u"服务员"_s, u"餐饮部"_s,
                         QStringLiteral("139%1").arg(10000000 + i, 8, 10, QLatin1Char('0')),
                         QStringLiteral("FWY%1").arg(i + 1, 3, 10, QLatin1Char('0'))});
        }
        waiters.flush();
        BulkInsert units(m_db, u"qddwb"_s, {u"dwbh"_s, u"dwmc"_s, u"zkd"_s, u"bz"_s});
        // Units cycle through these rates, so every fourth unit from the third on gives no cut at
        // 10.
        const double rates[] = {9, 9.5, 10, 8.5};
        for (int i = 0; i < m_size.signUnits; ++i) {
            Unit unit{QStringLiteral("DW%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                      QStringLiteral("协议单位%1").arg(i + 1, 3, 10, QLatin1Char('0')), rates[i % 4]};
            units.add({unit.code, unit.name, unit.rate, u"月结"_s});
            m_units.append(unit);
        }
        units.flush();
        BulkInsert types(m_db, u"fyklxb"_s, {u"Klx"_s, u"Jfl"_s, u"Zk"_s, u"Sfymm"_s, u"sfczk"_s});
        // Two stored-value types and one discount-only type. Each row stores points per hundred as
        // Jfl, rate as Zk, and no password.
        m_cardTypes = {{u"金卡"_s, true, 9, 10}, {u"银卡"_s, true, 9.5, 5}, {u"贵宾折扣卡"_s, false, 8.8, 8}};
        for (const CardType &t : std::as_const(m_cardTypes))
            types.add({t.name, t.pointsPer100, t.rate, false, t.storedValue});
        types.flush();
        tx.commit();
    }

    // The cards are issued in the month before the first day; their rows are
    // written at the end with the balances and points of the year.
    void makeCards()
    {
        // Holders start at personName(7), so card i's holder has the name of waiter i + 7 when
        // that many waiters exist. Card numbers are 66 plus six digits, with card 0 getting
        // 66000001.
        for (int i = 0; i < m_size.cards; ++i) {
            Card c;
            c.number = QStringLiteral("66%1").arg(i + 1, 6, 10, QLatin1Char('0'));
            c.holder = personName(i + 7);
            c.phone = QStringLiteral("138%1").arg(20000000 + i, 8, 10, QLatin1Char('0'));
            c.idNumber = QStringLiteral("4401%1").arg(1000000 + i, 14, 10, QLatin1Char('0'));
            c.birthday = QDate(2000, 1, 1).addDays(m_random.below(365)).toString(u"MM-dd"_s);
            // 70% of cards draw type 0 or 1 evenly, both stored-value, and 30% get the discount
            // type 2, roughly 35/35/30.
            c.type = m_random.chance(0.7) ? m_random.below(2) : 2;
            // Issued 1 to 30 days before the first day, between 10:00 and 17:59.
            c.issued = QDateTime(m_firstDay.addDays(-1 - m_random.below(30)), QTime(10, 0).addSecs(m_random.below(8 * 3600)));
            // The index lists let a bill pick a card of the kind its payment method needs.
            m_cards.append(c);
            (m_cardTypes[c.type].storedValue ? m_storedCards : m_discountCards).append(int(m_cards.size() - 1));
        }
        // The issue's own voucher: a stored-value card starts with its first credit.
        db::TransactionGuard tx(m_db);
        BulkInsert issues(m_db, u"bkpzh"_s, {u"khkh"_s, u"bkrq"_s, u"khmc"_s, u"jbr"_s, u"cvalue"_s, u"ye"_s});
        BulkInsert losses(m_db, u"gsb"_s, {u"khkh"_s, u"sfzh"_s, u"gsflag"_s});
        QList<int> order(m_cards.size());
        std::iota(order.begin(), order.end(), 0);
        // Cards are handled in issue order, so the per-day recharge sequence rises with time. The
        // sort is stable, so ties keep card order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return m_cards[a].issued < m_cards[b].issued; });
        for (int index : std::as_const(order)) {
            Card &c = m_cards[index];
            const QDateTime at = c.issued;
            Money credit;
            if (m_cardTypes[c.type].storedValue) {
                // The opening credit is 500, 1000, 1500 or 2000 whole. Discount cards write zero
                // credit.
                credit = Money::fromWhole(500 * m_random.between(1, 4));
                c.balance = credit;
                c.cash = credit;
                recharge(c, at, credit, true);
            }
            issues.add({c.number, at, c.holder, m_operator.name, QVariant::fromValue(c.cash), QVariant::fromValue(credit)});
            losses.add({c.number, c.holder, u"N"_s});
        }
        issues.flush();
        losses.flush();
        // The issue recharges are flushed inside the same transaction as the issue rows.
        flushRecharges();
        tx.commit();
    }

    // Creates its BulkInsert on first use and keeps it for the run; makeCards and flushDay flush
    // it. Outside issues, balance and cash grow by the credit. On issue the card already holds the
    // credit, so the row shows it as both old and new balance, carries the id number and is
    // flagged Yes. Other rows carry the phone and No.
    void recharge(Card &c, const QDateTime &at, Money credit, bool issue)
    {
        if (!m_recharges) {
            m_recharges = std::make_unique<BulkInsert>(
                m_db, u"czpzb"_s,
                QStringList{u"czpzh"_s, u"khkh"_s, u"khmc"_s, u"sfzh"_s, u"yye"_s, u"xye"_s, u"czrq"_s, u"czje"_s,
                            u"jsr"_s, u"dczrq"_s, u"xsje"_s, u"fkbz"_s, u"fd"_s});
        }
        const QDate day = at.date();
        // One counter per day, shared by issues, morning recharges and desk top-ups, so the third
        // recharge of a day ends in 0003.
        const int sequence = ++m_rechargeSequence[day];
        const QString number = u"CZ"_s + day.toString(u"yyMMdd"_s) + m_operator.userId
                               + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
        const Money before = issue ? credit : c.balance;
        if (!issue) {
            c.balance += credit;
            c.cash += credit;
        }
        m_recharges->add({number, c.number, c.holder, issue ? c.idNumber : c.phone, QVariant::fromValue(before),
                          QVariant::fromValue(c.balance), at, QVariant::fromValue(credit), m_operator.name, day,
                          QVariant::fromValue(credit), issue ? Yes : No, Branch});
        ++m_summary.recharges;
    }

    void flushRecharges()
    {
        if (m_recharges)
            m_recharges->flush();
    }

    // Bills per day: busier at the weekend, the total exact.
    QList<int> billsPerDay()
    {
        QList<double> weights;
        double sum = 0;
        for (int d = 0; d < m_size.days; ++d) {
            const int dow = m_firstDay.addDays(d).dayOfWeek();
            const double w = dow >= 5 ? (dow == 7 ? 1.1 : 1.35) : 0.9;
            weights << w;
            sum += w;
        }
        QList<int> counts;
        qint64 given = 0;
        double cumulative = 0;
        for (int d = 0; d < m_size.days; ++d) {
            cumulative += weights[d];
            const qint64 upTo = qint64(std::llround(cumulative / sum * m_size.bills));
            counts << int(upTo - given);
            given = upTo;
        }
        return counts;
    }

    // Draws 0 to 97 and subtracts weights in table order until the draw falls inside one. A draw
    // of 50 passes cash (45) and index 1 (2), leaving 3, which lands in index 2.
    const Method &pickMethod()
    {
        int total = 0;
        for (const Method &m : Methods)
            total += m.weight;
        int pick = m_random.below(total);
        for (const Method &m : Methods) {
            if (pick < m.weight)
                return m;
            pick -= m.weight;
        }
        return Methods[0];
    }

    // Sets up the per-day bulk inserts once, then walks the days. Each day writes its morning
    // recharges and bills, flushes every insert and commits in one transaction.
    void writeDays()
    {
        const QList<int> perDay = billsPerDay();
        m_lineInsert = std::make_unique<BulkInsert>(
            m_db, u"ftxhmxb"_s,
            QStringList{u"iid"_s,  u"xh"_s,   u"Fjh"_s,  u"Fjmc"_s, u"Zdlsh"_s, u"Sgdh"_s, u"reallsh"_s, u"Rs"_s,
                        u"Djsj"_s, u"Djrq"_s, u"Czy"_s,  u"Xmmc"_s, u"Pyjsm"_s, u"Sl"_s,   u"Yfhdj"_s,   u"Xsje"_s,
                        u"Zkd"_s,  u"Zkhje"_s, u"Fwy"_s, u"Dyf"_s,  u"Khkh"_s,  u"Jzfs"_s, u"Jzsj"_s,    u"dw"_s,
                        u"tdyy"_s, u"xmmcbz"_s, u"zkdj"_s, u"dl"_s, u"xl"_s,    u"jzr"_s,  u"bz"_s,      u"hbbz"_s});
        m_headerInsert = std::make_unique<BulkInsert>(
            m_db, u"ftxhhzb"_s,
            QStringList{u"fjh"_s,  u"fjmc"_s, u"zdlsh"_s, u"sgdh"_s, u"rs"_s,     u"djsj"_s,     u"djrq"_s,
                        u"czy"_s,  u"yfhdj"_s, u"xsje"_s, u"zkd"_s,  u"zkhje"_s,  u"fwy"_s,      u"khkh"_s,
                        u"btje"_s, u"cbje"_s, u"qtje"_s,  u"lsxje"_s, u"zjje"_s,  u"Sgsryhje"_s, u"fpje"_s,
                        u"jzfs"_s, u"jzsj"_s, u"jzr"_s,   u"reallsh"_s, u"nyf"_s});
        m_serialInsert = std::make_unique<BulkInsert>(m_db, u"zdlshb"_s, QStringList{u"zdlsh"_s});
        m_commissionInsert = std::make_unique<BulkInsert>(
            m_db, u"ygtcb"_s,
            QStringList{u"ygxm"_s, u"xmmc"_s, u"sl"_s, u"dwtcje"_s, u"ztcje"_s, u"rq"_s, u"zdlsh"_s, u"xmdj"_s});
        m_voucherInsert = std::make_unique<BulkInsert>(
            m_db, u"xhpzhhz"_s,
            QStringList{u"xhpzh"_s, u"khkh"_s, u"khmc"_s, u"yhhje"_s, u"xye"_s, u"jsr"_s, u"rq"_s, u"yye"_s,
                        u"yhje"_s, u"sfzh"_s, u"drq"_s, u"xhzt"_s, u"djh"_s, u"fd"_s, u"xhje"_s, u"kzk"_s, u"kbz"_s});
        m_pointsInsert = std::make_unique<BulkInsert>(
            m_db, u"xfjfhzb"_s, QStringList{u"reallsh"_s, u"khkh"_s, u"bcjf"_s, u"rq"_s, u"czy"_s});

        // Roughly two recharges per card over the range, at least one a day: the small size gives
        // 60 × 2 / 14 = 8 a day.
        const int rechargesPerDay = qMax(1, m_size.cards * 2 / qMax(1, m_size.days));
        int month = -1;
        for (int d = 0; d < m_size.days; ++d) {
            const QDate day = m_firstDay.addDays(d);
            if (day.month() != month) {
                month = day.month();
                // At the first day and at each new month, a stock-in sheet is posted before that
                // day's transaction. It is sized by the bills from this day to the month's end: on
                // the 20th of a 31-day month, mid takes 12 days, fewer if the range ends sooner.
                stockIn(day, perDay.mid(d, day.daysInMonth() - day.day() + 1));
            }
            db::TransactionGuard tx(m_db);
            // Recharges in the morning, before the lunch service.
            if (!m_storedCards.isEmpty()) {
                for (int r = 0; r < rechargesPerDay; ++r) {
                    // Recharges fall between 9:00 and 10:59, for 100 to 1000 whole in steps of
                    // 100.
                    Card &c = m_cards[m_storedCards[m_random.below(int(m_storedCards.size()))]];
                    recharge(c, QDateTime(day, QTime(9, 0).addSecs(m_random.below(7200))),
                             Money::fromWhole(100 * m_random.between(1, 10)), false);
                }
            }
            writeBills(day, perDay[d]);
            // Flushed before the commit so all of the day's rows land in its transaction.
            flushDay();
            tx.commit();
            report(u"bills"_s, d + 1, m_size.days);
        }
    }

    // Flushes every pending bulk insert, the lazily made recharge insert included.
    void flushDay()
    {
        flushRecharges();
        m_lineInsert->flush();
        m_headerInsert->flush();
        m_serialInsert->flush();
        m_commissionInsert->flush();
        m_voucherInsert->flush();
        m_pointsInsert->flush();
    }

    // The bills of a day, in the order they were opened.
    void writeBills(const QDate &day, int count)
    {
        struct Opening {
            QDateTime at;
            int minutes;
        };
        QList<Opening> openings;
        openings.reserve(count);
        for (int b = 0; b < count; ++b) {
            const double kind = m_random.unit();
            double minute;
            if (kind < 0.45)
                minute = qBound(10.5 * 60, m_random.normal(12.2 * 60, 35), 14.0 * 60);   // lunch
            else if (kind < 0.95)
                minute = qBound(17.0 * 60, m_random.normal(18.8 * 60, 45), 21.5 * 60);  // dinner
            else
                minute = 14.0 * 60 + m_random.below(3 * 60);                           // the afternoon
            openings.append({QDateTime(day, QTime(0, 0).addSecs(int(minute * 60))), m_random.between(30, 120)});
        }
        // Sorted so serials, XH + yyMMdd + operator id + five digits starting at 00001, rise with
        // opening time.
        std::sort(openings.begin(), openings.end(), [](const Opening &a, const Opening &b) { return a.at < b.at; });
        const QString prefix = u"XH"_s + day.toString(u"yyMMdd"_s) + m_operator.userId;
        for (int b = 0; b < count; ++b)
            writeBill(openings[b].at, openings[b].minutes, prefix + QStringLiteral("%1").arg(b + 1, 5, 10, QLatin1Char('0')));
    }

    // Draws one bill, rates it by payment method, updates the card in memory and queues the line,
    // header, serial, commission, voucher and points rows.
    void writeBill(const QDateTime &opened, int minutes, const QString &serial)
    {
        const Table &table = m_tables[m_random.below(int(m_tables.size()))];
        const QString waiter = m_waiters.isEmpty() ? QString() : m_waiters[m_random.below(int(m_waiters.size()))];
        const int guests = m_random.between(1, 12);
        const QString manual = m_random.chance(0.3) ? QStringLiteral("S%1").arg(m_random.between(100000, 999999)) : QString();
        const QDateTime settled = opened.addSecs(minutes * 60);
        // The bill is dated by its settlement time, not its opening.
        const QDate businessDay = settled.date();
        const Method &method = pickMethod();
        const QString methodText = QString::fromUtf8(method.text);

        // The lines: distinct items (like lines are merged at the checkout).
        const int lineCount = qMin(int(m_items.size()), m_random.between(m_size.linesPerBill - 6, m_size.linesPerBill + 6));
        QList<Line> lines;
        lines.reserve(lineCount);
        QList<int> picked;
        // Draws again until the items are distinct, so no item appears twice in a bill.
        while (picked.size() < lineCount) {
            const int i = m_random.below(int(m_items.size()));
            if (!picked.contains(i))
                picked << i;
        }
        for (int n = 0; n < lineCount; ++n) {
            const Item &item = m_items[picked[n]];
            Line l;
            l.iid = ++m_lineIid;
            l.xh = n + 1;
            l.item = &item;
            // Bar items are ordered 1 to 12 at a time; other items 1 in 70% of cases, else 2 to 4.
            const int ordered = item.dl == Bar ? m_random.between(1, 12) : (m_random.chance(0.7) ? 1 : m_random.between(2, 4));
            l.sl = ordered;
            l.xmmcbz = item.name;
            // The first line is entered two minutes after opening, the others 2 to minutes − 10
            // minutes after, with an upper bound of at least 3: a 30-minute bill spreads them over
            // 2 to 20.
            l.djsj = opened.addSecs(60 * (n == 0 ? 2 : m_random.between(2, qMax(3, minutes - 10))));
            l.xsje = item.price.times(l.sl);
            const double kind = m_random.unit();
            if (kind < 0.03 && ordered >= 2) {
                // A return, folded into its item's line by the merge.
                l.sl = ordered - m_random.between(1, ordered - 1);
                // The amount is stored as the full order plus the negative returned part: ordering
                // 4 and returning 1 leaves sl 3 and xsje 4p + (−1p).
                l.xsje = item.price.times(ordered) + (-item.price.times(ordered - l.sl));
            } else if (kind > 0.98) {
                l.xmmcbz = item.name + u"(赠送)"_s;
                l.bz = u"老客户赠送"_s;
                l.xsje = Money();
            }
            // Before re-rating, the discounted amount equals the amount and zkdj is the list
            // price.
            l.zkhje = l.xsje;
            l.zkdj = item.price;
            lines.append(l);
        }

        // Re-rating by the sign-bill unit or the card.
        Card *card = nullptr;
        const Unit *unit = nullptr;
        double rate = 10;
        if (method.index == 7 && !m_storedCards.isEmpty())
            card = &m_cards[m_storedCards[m_random.below(int(m_storedCards.size()))]];
        else if (method.index == 12 && !m_discountCards.isEmpty())
            card = &m_cards[m_discountCards[m_random.below(int(m_discountCards.size()))]];
        const bool cardMethod = method.index == 7 || method.index == 12;
        // With no card of the needed kind, or no sign-bill unit, the bill is drawn again from
        // scratch under the same serial, continuing the random sequence.
        if (cardMethod && !card)
            return writeBill(opened, minutes, serial);  // no card of that kind in a tiny year
        if (method.index == 11) {
            if (m_units.isEmpty())
                return writeBill(opened, minutes, serial);
            unit = &m_units[m_random.below(int(m_units.size()))];
            rate = unit->rate;
        } else if (card) {
            rate = m_cardTypes[card->type].rate;
        }
        // Only discountable lines take the rate, and only unit bills lower zkdj: a rate of 9 sets
        // the amount to 0.9 of the line.
        if (unit || card) {
            for (Line &l : lines) {
                if (!l.item->discountable)
                    continue;
                l.zkd = rate;
                l.zkhje = l.xsje.times(rate / 10);
                if (unit)
                    l.zkdj = l.zkdj.times(rate / 10);
            }
        }

        // total sums the undiscounted amounts and billSum the discounted ones. byCategory puts bar
        // in slot 0, kitchen in 1 and the rest in 2; voucher bills use undiscounted amounts there.
        Money total, billSum;
        Money byCategory[3];
        for (const Line &l : std::as_const(lines)) {
            total += l.xsje;
            billSum += l.zkhje;
            const int c = l.item->dl == Bar ? 0 : l.item->dl == Kitchen ? 1 : 2;
            byCategory[c] += method.index == 10 ? l.xsje : l.zkhje;
        }
        // The first line of the bill: by big category, then as entered.
        const Line *first = &lines.first();
        for (const Line &l : std::as_const(lines)) {
            const int order = l.item->dl.compare(first->item->dl);
            if (order < 0 || (order == 0 && l.iid < first->iid))
                first = &l;
        }

        Money discount, vouchers, invoice;
        double headerRate = 10;
        Money headerAmount;
        // Voucher bills take vouchers of 50 or 100 whole, capped at the total, and the header
        // keeps the full total. Sign bills charge billSum.
        if (method.index == 10) {
            vouchers = qMin(total, Money::fromWhole(m_random.chance(0.5) ? 50 : 100));
            headerAmount = total;
        } else if (method.index == 11) {
            headerAmount = billSum;
        } else if (cardMethod) {
            // In 5% of card bills the part of billSum above billSum.rounded(0) is waived as
            // discount. The header carries the card rate.
            if (m_random.chance(0.05))
                discount = billSum - billSum.rounded(0) > Money() ? billSum - billSum.rounded(0) : Money();
            headerRate = rate;
            headerAmount = billSum.rounded(2) - discount;
        } else {
            if (m_random.chance(0.15)) {
                // In 15% of other bills the units below one whole are dropped as discount: 12
                // whole plus 5000 units leaves 12 whole and a discount of 5000 units. A quarter of
                // these bills get an invoice for the charged amount.
                const Money whole = Money::fromUnits(total.units() / Money::UnitsPerOne * Money::UnitsPerOne);
                discount = total - whole;
            }
            headerAmount = total - discount;
            if (m_random.chance(0.25))
                invoice = headerAmount;
        }

        const QString cardNo = card ? card->number : QString();
        Money before, after;
        double points = 0;
        if (card) {
            const CardType &type = m_cardTypes[card->type];
            if (type.storedValue) {
                // A balance short of the bill is topped up two minutes before settling, in
                // hundreds rounded past the gap: missing 250 whole gives 250/100 + 1 = 3, so 300
                // is recharged, and exactly 200 also gives 300.
                if (card->balance < billSum - discount) {
                    // Topped up at the desk right before paying.
                    const Money missing = billSum - discount - card->balance;
                    const qint64 hundreds = missing.units() / (100 * Money::UnitsPerOne) + 1;
                    recharge(*card, settled.addSecs(-120), Money::fromWhole(100 * hundreds), false);
                }
                before = card->balance;
                after = before - headerAmount;
                card->balance = after;
            }
            // Points come from the discounted amounts of points-earning lines, for discount cards
            // as well as stored-value ones.
            Money earning;
            for (const Line &l : std::as_const(lines)) {
                if (l.item->points)
                    earning += l.zkhje;
            }
            points = checkout::CheckoutPosting::pointsFor(earning, type.pointsPer100);
        }

        // The rows.
        const QString settledText = settled.toString(u"yyyy-MM-dd HH:mm:ss"_s);
        // The business day as a midnight timestamp, written to the date columns of every row of
        // the bill.
        const QString dayText = businessDay.startOfDay().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        // A null string value written where a text column stays empty.
        const QVariant noText(QMetaType::fromType<QString>());
        const QVariant lineCard = cardMethod ? QVariant(cardNo) : noText;
        for (const Line &l : std::as_const(lines)) {
            // The gift reason goes into both tdyy and bz; lines of non-card bills carry no card
            // number.
            m_lineInsert->add({l.iid, l.xh, table.fjh, table.fjmc, serial, manual, serial, guests,
                               l.djsj.toString(u"yyyy-MM-dd HH:mm:ss"_s), dayText, m_operator.name, l.item->name,
                               l.item->pyjsm, l.sl, QVariant::fromValue(l.item->price), QVariant::fromValue(l.xsje),
                               l.zkd, QVariant::fromValue(l.zkhje), waiter, No, lineCard, methodText, settledText,
                               l.item->dw, l.bz.isEmpty() ? noText : QVariant(l.bz), l.xmmcbz,
                               QVariant::fromValue(l.zkdj), l.item->dl, l.item->xl, m_operator.name,
                               l.bz.isEmpty() ? noText : QVariant(l.bz), u"N"_s});
            ++m_summary.lines;
        }
        // Commission and stock, in the order of the bill's lines.
        QList<const Line *> ordered;
        for (const Line &l : std::as_const(lines))
            ordered << &l;
        // Commissions and sales are handled in the same dl-then-iid order used for the first line.
        std::sort(ordered.begin(), ordered.end(), [](const Line *a, const Line *b) {
            const int order = a->item->dl.compare(b->item->dl);
            return order < 0 || (order == 0 && a->iid < b->iid);
        });
        for (const Line *l : std::as_const(ordered)) {
            if (l->item->commission > Money()) {
                m_commissionInsert->add({waiter, l->xmmcbz, l->sl, QVariant::fromValue(l->item->commission),
                                         QVariant::fromValue(l->item->commission.times(l->sl)), dayText, serial,
                                         QVariant::fromValue(l->item->price)});
                ++m_summary.commissions;
            }
            if (l->item->stock)
                m_sold[l->item->name] += l->sl;
        }
        // The header names the card for card methods, the unit code for sign bills and nothing
        // otherwise.
        const QString headerCard = cardMethod ? cardNo : method.index == 11 ? unit->code : QString();
        m_headerInsert->add({table.fjh, table.fjmc, serial, manual, guests, first->djsj.toString(u"yyyy-MM-dd HH:mm:ss"_s),
                             dayText, m_operator.name, QVariant::fromValue(first->item->price), QVariant::fromValue(total),
                             headerRate, QVariant::fromValue(headerAmount), waiter,
                             headerCard.isEmpty() ? noText : QVariant(headerCard), QVariant::fromValue(byCategory[0]),
                             QVariant::fromValue(byCategory[1]), QVariant::fromValue(byCategory[2]),
                             QVariant::fromValue(Money()), QVariant::fromValue(vouchers), QVariant::fromValue(discount),
                             QVariant::fromValue(invoice), methodText, settledText, m_operator.name, serial,
                             settled.toString(u"yyyyMM"_s)});
        m_serialInsert->add({serial});
        if (card) {
            const bool stored = m_cardTypes[card->type].storedValue;
            // For discount cards the balance columns hold zero and the flag No; the rate is the
            // card's or 10.
            m_voucherInsert->add({serial, cardNo, card->holder, QVariant::fromValue(headerAmount),
                                  QVariant::fromValue(stored ? after : Money()), m_operator.name, settledText,
                                  QVariant::fromValue(stored ? before : Money()), QVariant::fromValue(Money()), u"  "_s,
                                  dayText, u"正常消费"_s, manual, Branch, QVariant::fromValue(total), rate,
                                  stored ? Yes : No});
            if (points > 0) {
                m_pointsInsert->add({serial, cardNo, points, dayText, m_operator.name});
                // The running total is rounded after each bill, matching how the checkout posting
                // stores points.
                card->points = cards::roundedPoints(card->points + points);  // as the posting stores it
            }
            ++m_summary.cardBills;
        }
        ++m_summary.bills;
    }

    // The stock-in sheet of a month: enough of every stock item for the
    // bills expected until the month's end.
    void stockIn(const QDate &day, const QList<int> &billsLeftInMonth)
    {
        if (m_stockItems.isEmpty())
            return;
        qint64 bills = 0;
        for (int n : billsLeftInMonth)
            bills += n;
        // linesPerItem is the expected line count of an average item: bills × linesPerBill /
        // number of items.
        const double linesPerItem = double(bills) * m_size.linesPerBill / qMax<qsizetype>(1, m_items.size());
        stock::StockSheet sheet(m_db, stock::SheetKind::In, Workstation);
        // One bill number, proposed for this day and operator, is shared by every line and by the
        // post.
        const QString billNo = sheet.proposedBillNo(day, m_operator.userId);
        for (const Item *item : std::as_const(m_stockItems)) {
            // Bar items are weighted 6.5 and others 1.5, plus 20%, then rounded up to the next ten
            // with at least 10: an expected 43.2 orders 50, and an exact 40 also orders 50.
            const double expected = linesPerItem * (item->dl == Bar ? 6.5 : 1.5) * 1.2;
            const qint64 quantity = qMax<qint64>(10, (qint64(expected) / 10 + 1) * 10);
            const stock::SheetOutcome outcome = sheet.addLine({item->name, QString::number(quantity),
                                                               item->cost.toPlainString(), m_operator.name, day, billNo});
            if (outcome != stock::SheetOutcome::Ok)
                throw std::runtime_error("the stock sheet refused a line");
        }
        // Posting applies the sheet; any refusal aborts the whole generation.
        if (sheet.post(day, m_operator.userId, billNo) != stock::SheetOutcome::Ok)
            throw std::runtime_error("the stock sheet was not posted");
        ++m_summary.stockSheets;
    }

    // Runs after all days so the card rows carry the final cash, balance and points. Every card
    // gets the same hashed password, branch and empty note.
    void writeCards()
    {
        report(u"cards"_s, 0, 1);
        const QString password = core::hashPassword(u"517"_s);
        db::TransactionGuard tx(m_db);
        BulkInsert cards(m_db, u"fkb"_s,
                         {u"khkh"_s, u"khmc"_s, u"sfzh"_s, u"addr"_s, u"tell"_s, u"bkrq"_s, u"cvalue"_s, u"mm"_s,
                          u"ye"_s, u"dbkrq"_s, u"jsr"_s, u"csrq"_s, u"kzk"_s, u"fd"_s, u"kbz"_s, u"bzsm"_s, u"klx"_s,
                          u"kdhzjf"_s});
        for (const Card &c : std::as_const(m_cards)) {
            const CardType &type = m_cardTypes[c.type];
            cards.add({c.number, c.holder, c.idNumber, u"广州市天河区"_s, c.phone,
                       c.issued, QVariant::fromValue(c.cash), password,
                       QVariant::fromValue(c.balance), c.issued.date(), m_operator.name, c.birthday, 0, Branch,
                       type.storedValue ? Yes : No, QString(), type.name, c.points});
        }
        cards.flush();
        tx.commit();
        m_summary.cards = int(m_cards.size());
        report(u"cards"_s, 1, 1);
    }

    // Runs one parameterised update per sold item name, in the map's name order, taking the summed
    // quantity off kcsl inside a single transaction.
    void reduceStock()
    {
        db::TransactionGuard tx(m_db);
        db::Query q(m_db);
        for (auto it = m_sold.cbegin(); it != m_sold.cend(); ++it) {
            q.setSql(u"update cpkcb set kcsl=kcsl- :kcsl8 where xmmc= :xmmc"_s);
            q.setParam(u"kcsl8"_s, it.value());
            q.setParam(u"xmmc"_s, it.key());
            q.exec();
        }
        tx.commit();
    }

    db::Database &m_db;
    YearSize m_size;
    Random m_random;
    QDate m_firstDay, m_lastDay;
    Progress m_progress;
    YearOperator m_operator;
    YearSummary m_summary;

    QList<Table> m_tables;
    // Must not grow after writeItems: Line::item and m_stockItems point into it.
    QList<Item> m_items;
    QList<const Item *> m_stockItems;
    QStringList m_waiters;
    QList<Unit> m_units;
    QList<CardType> m_cardTypes;
    // writeBill keeps a pointer into this list, which makeCards alone fills.
    QList<Card> m_cards;
    QList<int> m_storedCards, m_discountCards;
    // Per-day recharge counters shared by every call to recharge.
    QMap<QDate, int> m_rechargeSequence;
    // Summed sold quantity per stock item name, applied by reduceStock.
    QMap<QString, double> m_sold;
    // Last line iid given out; the first line gets 1.
    qint64 m_lineIid = 0;

    // m_recharges is created on the first recharge; the others are created in writeDays.
    std::unique_ptr<BulkInsert> m_recharges, m_lineInsert, m_headerInsert, m_serialInsert, m_commissionInsert,
        m_voucherInsert, m_pointsInsert;
};

} // namespace

// Reads loginuser and userid of the userk row whose dm is admin. When no such row exists, admin
// and 001 stand in.
YearOperator yearOperator(db::Database &database)
{
    db::Query q(database);
    q.setSql(u"select loginuser,userid from userk where dm= :dm"_s);
    q.setParam(u"dm"_s, u"admin"_s);
    q.open();
    if (q.isEmpty())
        return {u"admin"_s, u"001"_s};
    return {q.text(u"loginuser"_s), q.text(u"userid"_s)};
}

// The Generator is a temporary, so its in-memory lists last only for this call.
YearSummary generateYear(db::Database &database, const YearSize &size, quint32 seed, const QDate &lastDay,
                         const Progress &progress)
{
    return Generator(database, size, seed, lastDay, progress).run();
}

} // namespace bench
