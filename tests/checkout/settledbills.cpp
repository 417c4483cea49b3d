/*
 * Builds settled bills for tests the way the program makes them. setUpRestaurant writes the menu,
 * stock, card types, cards, a sign-bill unit and three occupied tables directly into the tables,
 * and order then enters lines through tables::OrderLines at the Opened time. settle moves the
 * clock to Settled, takes the cashier desk's lock and gathers the tables at a CashierDesk. It
 * copies the desk's total and first table into the input, then posts with CheckoutPosting under
 * the same lock; gather stops after the gathering and gives the lock back. Each step sets the
 * shared SettableClock itself, so the calls run setUpRestaurant, then order, then settle or
 * gather.
 */
#include "tests/checkout/settledbills.h"

#include "checkout/cashierdesk.h"
#include "checkout/checkoutlock.h"
#include "core/db/query.h"
#include "core/passwordhash.h"
#include "tables/orderlines.h"
#include "tests/checkout/checkoutrows.h"
#include "tests/support/testrows.h"

using namespace Qt::StringLiterals;

namespace settledbills {

namespace {

// Inserts one sfxmb row. xl, dw and Pyjsm are the same for every item, and price and commission go
// in through Money::fromText and setMoney rather than as plain text.
void addItem(db::Database &database, const QString &name, const QString &dl, const QString &price,
             bool discountable, bool points, const QString &commission, bool stocked)
{
    db::Query q(database);
    q.setSql(u"insert into sfxmb (xmmc, dl, xl, dw, yhhdj, Pyjsm, Sfcyyf, sfcyjf, Ygtc, Sfcykc)"
             u" values (:n, :dl, :xl, :dw, :p, :py, :yf, :jf, :tc, :kc)"_s);
    q.setParam(u"n"_s, name);
    q.setParam(u"dl"_s, dl);
    q.setParam(u"xl"_s, u"热菜"_s);
    q.setParam(u"dw"_s, u"份"_s);
    q.setMoney(u"p"_s, Money::fromText(price));
    q.setParam(u"py"_s, u"X"_s);
    q.setBool(u"yf"_s, discountable);
    q.setBool(u"jf"_s, points);
    q.setMoney(u"tc"_s, Money::fromText(commission));
    q.setBool(u"kc"_s, stocked);
    q.exec();
}

// Rate and points per hundred are stored as doubles, and Sfymm and sfczk are set true for every
// card type.
void addCardType(db::Database &database, const QString &type, double rate, double pointsPerHundred)
{
    db::Query q(database);
    q.setSql(u"insert into fyklxb (Klx, Zk, Jfl, Sfymm, sfczk) values (:k, :z, :j, :p, :s)"_s);
    q.setParam(u"k"_s, type);
    q.setParam(u"z"_s, rate);
    q.setParam(u"j"_s, pointsPerHundred);
    q.setBool(u"p"_s, true);
    q.setBool(u"s"_s, true);
    q.exec();
}

} // namespace

void setUpRestaurant(db::Database &database)
{
    const QString kitchen = u"厨部"_s;
    const QString other = u"其它"_s;
    addItem(database, u"红烧肉"_s, kitchen, u"25"_s, true, true, u"2"_s, true);
    addItem(database, u"啤酒"_s, u"吧台"_s, u"5"_s, false, false, u"0"_s, true);
    addItem(database, u"茶位"_s, other, u"3"_s, true, true, u"0"_s, false);
    addItem(database, u"鱼"_s, kitchen, u"8.5"_s, true, false, u"1.5"_s, false);
    addItem(database, u"米饭"_s, other, u"2"_s, false, false, u"0"_s, false);
    db::Query q(database);
    // Only the two items added with stocked true get a cpkcb row, each with kcsl 20. The one Query
    // is reused, with its SQL and parameter set again on each pass.
    for (const QString &item : {u"红烧肉"_s, u"啤酒"_s}) {
        q.setSql(u"insert into cpkcb (xmmc, cplb, kcsl) values (:n, :c, 20)"_s);
        q.setParam(u"n"_s, item);
        q.setParam(u"c"_s, u"热菜"_s);
        q.exec();
    }
    addCardType(database, u"金卡"_s, 8, 10);
    addCardType(database, u"银卡"_s, 9, 5);
    addCard(database, u"8001"_s, u"金卡"_s, true, u"200"_s);
    addCard(database, u"9001"_s, u"银卡"_s, false, u"0"_s);
    q.setSql(u"insert into qddwb (dwbh, dwmc, zkd) values ('D01', '华兴公司', 9)"_s);
    q.exec();
    const QStringList tables{u"A01"_s, u"B02"_s, u"C03"_s};
    for (int i = 0; i < tables.size(); ++i) {
        checkoutrows::TableSpec t;
        t.fjh = tables.at(i);
        t.opened = Opened;
        // i + 1 gives serials ending 1, 2 and 3. Guests come out as 2, 3 and 4, and only B02 (i ==
        // 1) gets waiter 小李.
        t.serial = u"XH2603150090000%1"_s.arg(i + 1);
        t.manualNumber = u"M-"_s + t.fjh;
        t.guests = 2 + i;
        t.waiter = i == 1 ? u"小李"_s : u"王五"_s;
        checkoutrows::addTable(database, t);
    }
}

void addCard(db::Database &database, const QString &number, const QString &type, bool storedValue,
             const QString &balance)
{
    db::Query q(database);
    // Every card gets the same holder name and the hash of "246", the password input() sends; kbz
    // becomes 是 or 否 from storedValue.
    q.setSql(u"insert into fkb (khkh, khmc, klx, kbz, mm, ye, kdhzjf) values (:k, :m, :t, :b, :p, :y, 10)"_s);
    q.setParam(u"k"_s, number);
    q.setParam(u"m"_s, u"赵六"_s);
    q.setParam(u"t"_s, type);
    q.setParam(u"b"_s, storedValue ? u"是"_s : u"否"_s);
    q.setParam(u"p"_s, core::hashPassword(u"246"_s));
    q.setMoney(u"y"_s, Money::fromText(balance));
    q.exec();
    // Each card also gets a gsb row flagged 'N'. The Query is reused, so its parameter is set
    // again after the new SQL.
    q.setSql(u"insert into gsb (khkh, gsflag) values (:k, 'N')"_s);
    q.setParam(u"k"_s, number);
    q.exec();
}

bool order(db::Database &database, testsupport::SettableClock &clock, const QList<Order> &orders)
{
    // The clock is set before any line, so every line carries the opening time. All lines go
    // through one OrderLines as 王五.
    clock.set(Opened);
    tables::OrderLines lines(database, u"王五"_s);
    for (const Order &o : orders) {
        // The table name is the number plus " 大厅", and the item id is looked up by name. The first
        // refusal returns false, and lines entered before it stay entered.
        if (lines.add(o.table, o.table + u" 大厅"_s, testsupport::itemIid(database, o.item), o.quantity) != tables::OrderOutcome::Done)
            return false;
    }
    return true;
}

checkout::CheckoutInput input(checkout::PaymentMethod method)
{
    checkout::CheckoutInput in;
    in.method = method;
    in.discountText = u"0"_s;
    in.unitItem = u"D01 华兴公司"_s;
    // DiscountCard uses 9001, the card without stored value; every other method uses 8001.
    // cardPassword matches the hash addCard stores.
    in.cardNo = method == checkout::PaymentMethod::DiscountCard ? u"9001"_s : u"8001"_s;
    in.cardPassword = u"246"_s;
    in.holderName = u"赵六"_s;
    return in;
}

namespace {

// Gathers the tables with the lock held and fills the input's total and first table.
QString gatherWith(db::Database &database, checkout::CheckoutLock &lock, const QStringList &tables,
                   checkout::CheckoutInput &in)
{
    // A lock held elsewhere ends the gathering here without releasing; releasing is left to the
    // caller.
    if (lock.acquire(Settled) != checkout::LockOutcome::Held)
        return u"the desk's lock is held"_s;
    checkout::CashierDesk desk(database, lock, {u"收银甲"_s, u"45"_s, u"30"_s});
    // Candidates are rebuilt before any addCandidate, and tables are added in the caller's order,
    // so firstPrepared is the first listed, e.g. A01 for {A01, B02}.
    desk.rebuildCandidates(Settled);
    for (const QString &t : tables) {
        // Stops at the first table the desk refuses and returns a text naming it. An empty return
        // means every table was gathered.
        if (desk.addCandidate(t, Settled) != checkout::DeskOutcome::Done)
            return u"the desk did not gather "_s + t;
    }
    in.totalText = desk.total().toPlainString();
    in.firstTableNo = desk.firstPrepared().fjh;
    in.firstTableName = desk.firstPrepared().fjmc;
    return {};
}

} // namespace

checkout::PostingDesk postingDesk(bool stockMode)
{
    checkout::PostingDesk d;
    d.operatorName = u"收银甲"_s;
    d.userId = u"009"_s;
    // Both the time and the business date come from Settled, so a posting is stamped with the
    // settling time.
    d.now = Settled;
    d.businessDate = Settled.date();
    d.branchCode = u"01"_s;
    d.stockMode = stockMode;
    return d;
}

QString gather(db::Database &database, testsupport::SettableClock &clock, const QStringList &tables,
               checkout::CheckoutInput &in)
{
    clock.set(Settled);
    checkout::CheckoutLock lock(database, u"收银台1"_s, u"收银甲"_s);
    const QString refused = gatherWith(database, lock, tables, in);
    // Released whether or not the gathering succeeded, so a later settle can acquire the lock
    // again.
    lock.release();
    return refused;
}

// The input is taken by value, so the total and first table filled in by the gathering never reach
// the caller's copy.
checkout::PostingResult settle(db::Database &database, testsupport::SettableClock &clock, const QStringList &tables,
                               checkout::CheckoutInput in, bool stockMode)
{
    clock.set(Settled);
    checkout::PostingResult refused;
    // Preset to Failed, so a refused gathering only needs its error text filled in before
    // returning.
    refused.outcome = checkout::PostingOutcome::Failed;
    checkout::CheckoutLock lock(database, u"收银台1"_s, u"收银甲"_s);
    refused.error = gatherWith(database, lock, tables, in);
    if (!refused.error.isEmpty())
        return refused;
    return checkout::CheckoutPosting(database, postingDesk(stockMode), &lock).post(in);
}

} // namespace settledbills
