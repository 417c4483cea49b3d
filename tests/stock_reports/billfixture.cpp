/*
 * Builds settled bills for the report tests by driving the program's own order entry and checkout
 * instead of inserting bill rows directly. addItem and addWaiter insert menu items and staff;
 * settle opens a table, enters each Order through tables::OrderLines, then applies that order's
 * return and gift to the line just added. The cashier's desk then gathers the table and
 * CheckoutPosting posts the bill under a checkout lock. Any refusal stops the whole run with
 * qFatal. Items must exist before settle, since each order looks up its item by name.
 */
#include "tests/stock_reports/billfixture.h"

#include "checkout/cashierdesk.h"
#include "checkout/checkoutlock.h"
#include "core/db/query.h"
#include "tables/orderlines.h"
#include "tests/checkout/checkoutrows.h"
#include "tests/support/testrows.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace billfixture {

void addItem(db::Database &database, const QString &name, const QString &dl, const QString &xl, const QString &price,
             const QString &commission)
{
    db::Query q(database);
    q.setSql(u"insert into sfxmb(xmmc,dl,xl,dw,yhhdj,Sfcyyf,Sfcykc,sfcyjf,Pyjsm,Ygtc) "
             u"values(:xmmc,:dl,:xl,:dw,:yhhdj,:yf,:kc,:jf,:py,:tc)"_s);
    q.setParam(u"xmmc"_s, name);
    q.setParam(u"dl"_s, dl);
    // An empty small category is stored as NULL rather than empty text; 茶位 in standardWeek passes
    // none.
    q.setParam(u"xl"_s, xl.isEmpty() ? QVariant() : QVariant(xl));
    q.setParam(u"dw"_s, u"份"_s);
    q.setMoney(u"yhhdj"_s, Money::fromText(price));
    q.setBool(u"yf"_s, true);
    q.setBool(u"kc"_s, false);
    q.setBool(u"jf"_s, false);
    q.setParam(u"py"_s, QString(u""_s));
    q.setMoney(u"tc"_s, Money::fromText(commission));
    q.exec();
}

void addWaiter(db::Database &database, const QString &name, const QString &department)
{
    db::Query q(database);
    q.setSql(u"insert into fwydjb(ygxm,bmmc) values(:n,:b)"_s);
    q.setParam(u"n"_s, name);
    q.setParam(u"b"_s, department);
    q.exec();
}

namespace {
// The newest line of the table, taken as the highest iid; settle calls it right after each add, so
// it finds the line that add created.
qint64 lastLine(db::Database &database, const QString &fjh)
{
    db::Query q(database);
    q.setSql(u"select max(iid) as iid from ftxhmxlsb where fjh= :h"_s);
    q.setParam(u"h"_s, fjh);
    q.open();
    return q.integer(u"iid"_s);
}
} // namespace

QString settle(db::Database &database, const QString &fjh, const QDate &day, const QList<Order> &orders,
               const QString &cashier, checkout::PaymentMethod method)
{
    // For table A01 on 2026-03-10 this gives "XH260310A01".
    const QString serial = u"XH"_s + day.toString(u"yyMMdd"_s) + fjh;
    checkoutrows::TableSpec table;
    table.fjh = fjh;
    table.serial = serial;
    // The table opens at 18:00 and is settled at 20:30 on the same day.
    table.opened = QDateTime(day, QTime(18, 0));
    checkoutrows::addTable(database, table);

    tables::OrderLines entry(database, u"kqm"_s);
    for (const Order &o : orders) {
        // qFatal aborts the whole test process, not just the current test, so a broken fixture
        // cannot yield misleading report results.
        if (entry.add(fjh, fjh, testsupport::itemIid(database, o.item), o.quantity) != tables::OrderOutcome::Done)
            qFatal("the order entry refused a line");
        const qint64 line = lastLine(database, fjh);
        if (!o.returned.isEmpty() && entry.returnLine(fjh, line, o.returned, u"太咸"_s) != tables::OrderOutcome::Done)
            qFatal("the order entry refused a return");
        if (o.gifted && entry.giftLine(fjh, line, u"老客"_s) != tables::OrderOutcome::Done)
            qFatal("the order entry refused a gift");
    }

    const QDateTime now(day, QTime(20, 30));
    checkout::CheckoutLock lock(database, u"desk-1"_s, cashier);
    checkout::CashierDesk desk(database, lock, checkout::DeskSettings{cashier, u"45"_s, u"30"_s});
    desk.rebuildCandidates(now);
    if (desk.addCandidate(fjh, now) != checkout::DeskOutcome::Done)
        qFatal("the cashier's desk refused the table");
    checkout::CheckoutInput in;
    in.method = method;
    // The bill pays exactly the total the desk computed, with no discount.
    in.totalText = desk.total().toPlainString();
    in.discountText = u"0"_s;
    in.firstTableNo = desk.firstPrepared().fjh;
    in.firstTableName = desk.firstPrepared().fjmc;
    checkout::PostingDesk at;
    at.operatorName = cashier;
    at.userId = u"009"_s;
    at.now = now;
    at.businessDate = day;
    at.branchCode = u"01"_s;
    at.stockMode = false;
    const checkout::PostingResult posted = checkout::CheckoutPosting(database, at, &lock).post(in);
    if (posted.outcome != checkout::PostingOutcome::Posted)
        qFatal("the checkout refused the bill");
    // The lock is released only after posting, which is also given the lock.
    lock.release();
    return posted.bill.billNo;
}

void standardWeek(db::Database &database)
{
    addItem(database, u"红烧肉"_s, u"厨部"_s, u"热菜"_s, u"25"_s, u"2"_s);
    addItem(database, u"青菜"_s, u"厨部"_s, u"素菜"_s, u"12"_s);
    addItem(database, u"啤酒"_s, u"吧台"_s, u"酒水"_s, u"5"_s, u"0.5"_s);
    addItem(database, u"茶位"_s, u"其它"_s, QString(), u"3"_s);
    addWaiter(database, u"王五"_s, u"前厅"_s);
    addWaiter(database, u"赵六"_s, u"后厨"_s);
    db::Query q(database);
    q.setSql(u"insert into userk(dm,loginuser) values('101','收银甲'),('102','收银乙')"_s);
    q.exec();

    // Order fields are item, quantity, returned quantity, gifted; items without a commission take
    // the default "0".
    settle(database, u"A01"_s, QDate(2026, 3, 10), {{u"红烧肉"_s, u"2"_s}, {u"啤酒"_s, u"4"_s}});
    settle(database, u"A02"_s, QDate(2026, 3, 10), {{u"青菜"_s}, {u"茶位"_s, u"2"_s}}, u"收银甲"_s,
           checkout::PaymentMethod::BankCard);
    // Two 红烧肉 with one returned, and two 啤酒 given as a gift.
    settle(database, u"A03"_s, QDate(2026, 3, 11), {{u"红烧肉"_s, u"2"_s, u"1"_s}, {u"啤酒"_s, u"2"_s, {}, true}});
    settle(database, u"A04"_s, QDate(2026, 3, 12), {{u"青菜"_s, u"3"_s}}, u"收银乙"_s);
    // This April bill lies outside the March days, for date-range tests.
    settle(database, u"A05"_s, QDate(2026, 4, 2), {{u"啤酒"_s, u"10"_s}});
}

} // namespace billfixture
