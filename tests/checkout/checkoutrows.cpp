/*
 * Inserts fixture rows into the checkout tables through parameterized db::Query statements, and
 * reads rows back as structs or text for tests to compare. addTable, addItem and addLine build a
 * table, its charge items and its open lines, while workLines, tableList and snapshot read back
 * the resulting state. addCreditFixture seeds items, a unit, a card type, two cards and the print
 * header. postCreditBill then opens a table, locks a cashier's desk, gathers the table there and
 * posts it, returning the bill number or empty.
 */
#include "tests/checkout/checkoutrows.h"
#include "checkout/cashierdesk.h"
#include "checkout/checkoutlock.h"
#include "checkout/posting.h"
#include "core/passwordhash.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace checkoutrows {

void addTable(db::Database &database, const TableSpec &table)
{
    db::Query q(database);
    q.setSql(u"insert into ftb(fjh,fjmc,fjzt,ftlx,sfjf,bxfy,fwy,xhrs,sgdh,zdlsh,rq,djsj,xh) "
             u"values(:fjh,:fjmc,:fjzt,:ftlx,:sfjf,:bxfy,:fwy,:xhrs,:sgdh,:zdlsh,:rq,:djsj,1)"_s);
    q.setParam(u"fjh"_s, table.fjh);
    // fjmc joins fjh, a space and name; for example fjh "A1" with the default name gives "A1 大厅",
    // while ftlx gets the bare name.
    q.setParam(u"fjmc"_s, table.fjh + u' ' + table.name);
    q.setParam(u"fjzt"_s, table.state);
    q.setParam(u"ftlx"_s, table.name);
    q.setBool(u"sfjf"_s, table.privateRoom);
    // An empty hourlyRate stores NULL rather than a zero amount.
    if (table.hourlyRate.isEmpty())
        q.setParam(u"bxfy"_s, QVariant());
    else
        q.setMoney(u"bxfy"_s, Money::fromText(table.hourlyRate));
    q.setParam(u"fwy"_s, table.waiter);
    q.setParam(u"xhrs"_s, table.guests);
    q.setParam(u"sgdh"_s, table.manualNumber);
    // An empty serial falls back to "XH" + fjh, which is the same zdlsh that addLine always
    // writes, so a table's lines share its serial only when the default is used.
    q.setParam(u"zdlsh"_s, table.serial.isEmpty() ? u"XH"_s + table.fjh : table.serial);
    // rq keeps only the date of opened, while djsj keeps the full date and time.
    q.setDate(u"rq"_s, table.opened.date());
    q.setDateTime(u"djsj"_s, table.opened);
    q.exec();
}

void addItem(db::Database &database, const QString &name, bool discountable, const QString &dl, const QString &price)
{
    db::Query q(database);
    q.setSql(u"insert into sfxmb(xmmc,dl,xl,dw,yhhdj,Sfcyyf,Sfcykc,sfcyjf,Pyjsm) "
             u"values(:xmmc,:dl,:xl,:dw,:yhhdj,:yf,:kc,:jf,:py)"_s);
    q.setParam(u"xmmc"_s, name);
    q.setParam(u"dl"_s, dl);
    // The subcategory and unit are fixed; only the name, category, price and discount flag vary
    // per item.
    q.setParam(u"xl"_s, u"热菜"_s);
    q.setParam(u"dw"_s, u"份"_s);
    q.setMoney(u"yhhdj"_s, Money::fromText(price));
    q.setBool(u"yf"_s, discountable);
    q.setBool(u"kc"_s, false);
    q.setBool(u"jf"_s, false);
    q.setParam(u"py"_s, QString(u""_s));
    q.exec();
}

qint64 addLine(db::Database &database, const QString &fjh, const QString &item, double quantity, const QString &price,
               const QString &amount, const QString &dl)
{
    db::Query q(database);
    // zkd is fixed at 10 and zkhje repeats the amount, so every line enters undiscounted. Unlike
    // addTable, fjmc here is the bare fjh.
    q.setSql(u"insert into ftxhmxlsb(xh,Fjh,Fjmc,Zdlsh,Xmmc,xmmcbz,Sl,Yfhdj,Xsje,Zkd,Zkhje,Dyf,dl,Czy,Fwy) "
             u"values(1,:fjh,:fjmc,:zdlsh,:xmmc,:xmmcbz,:sl,:dj,:je,10,:zkhje,:dyf,:dl,:czy,:fwy)"_s);
    q.setParam(u"fjh"_s, fjh);
    q.setParam(u"fjmc"_s, fjh);
    q.setParam(u"zdlsh"_s, u"XH"_s + fjh);
    q.setParam(u"xmmc"_s, item);
    q.setParam(u"xmmcbz"_s, item);
    q.setParam(u"sl"_s, quantity);
    q.setMoney(u"dj"_s, Money::fromText(price));
    q.setMoney(u"je"_s, Money::fromText(amount));
    q.setMoney(u"zkhje"_s, Money::fromText(amount));
    q.setParam(u"dyf"_s, u"否"_s);
    q.setParam(u"dl"_s, dl);
    q.setParam(u"czy"_s, u"kqm"_s);
    q.setParam(u"fwy"_s, u"王五"_s);
    // Returns the iid of the inserted line.
    return q.insertReturningId();
}

QList<WorkLine> workLines(db::Database &database)
{
    db::Query q(database);
    // Sorting by fjh first keeps the lines of each table together; iid then keeps insertion order
    // within a table.
    q.setSql(u"select * from ftjzmxlsb order by fjh,iid"_s);
    q.open();
    QList<WorkLine> lines;
    for (q.first(); !q.eof(); q.next())
        lines << WorkLine{q.integer(u"iid"_s), int(q.integer(u"xh"_s)), q.text(u"fjh"_s), q.text(u"xmmc"_s),
                          q.real(u"sl"_s), q.money(u"xsje"_s), q.real(u"zkd"_s), q.money(u"zkhje"_s)};
    return lines;
}

QStringList tableList(db::Database &database, const QString &table)
{
    db::Query q(database);
    // The table name is spliced into the SQL text because it cannot be bound as a parameter, so
    // callers pass one of the fixed list table names.
    q.setSql(u"select fjh from %1 order by iid"_s.arg(table));
    q.open();
    return q.texts(u"fjh"_s);
}

QString snapshot(db::Database &database)
{
    QString text;
    // The statements run in a fixed order with fixed sorting, so two snapshots of the same state
    // produce identical text.
    const QStringList statements = {
        u"select fjh,fjmc from dxjzfjb order by iid"_s,
        u"select fjh,fjmc from zbjzfjb order by iid"_s,
        u"select * from ftjzmxlsb order by iid"_s,
        u"select * from ftxhmxlsb order by iid"_s,
        u"select fjh,fjzt from ftb order by fjh"_s,
    };
    for (const QString &sql : statements) {
        db::Query q(database);
        q.setSql(sql);
        q.open();
        // Each block is headed by its SQL, so a difference between snapshots shows which table
        // changed.
        text += sql + u'\n';
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (const QString &f : q.fieldNames())
                cells << q.text(f);
            text += cells.join(u'|') + u'\n';
        }
    }
    return text;
}

namespace {
void addCreditCard(db::Database &database, const QString &number, bool storedValue, const QString &balance)
{
    db::Query q(database);
    q.setSql(QStringLiteral("insert into fkb (khkh, khmc, klx, kbz, mm, ye, kdhzjf) values (:k, :m, :t, :b, :p, :y, 10)"));
    q.setParam(QStringLiteral("k"), number);
    q.setParam(QStringLiteral("m"), QStringLiteral("赵六"));
    q.setParam(QStringLiteral("t"), QStringLiteral("金卡"));
    q.setParam(QStringLiteral("b"), storedValue ? QStringLiteral("是") : QStringLiteral("否"));
    // The card password is stored as the hash of "246", not as plain text.
    q.setParam(QStringLiteral("p"), core::hashPassword(QStringLiteral("246")));
    q.setMoney(QStringLiteral("y"), Money::fromText(balance));
    q.exec();
    // The same query object is reused with new SQL, giving each card a gsb row with gsflag 'N'.
    q.setSql(QStringLiteral("insert into gsb (khkh, gsflag) values (:k, 'N')"));
    q.setParam(QStringLiteral("k"), number);
    q.exec();
}
} // namespace

void addCreditFixture(db::Database &database)
{
    addItem(database, QStringLiteral("红烧鱼"), true, QStringLiteral("厨部"), QStringLiteral("30"));
    addItem(database, QStringLiteral("啤酒"), false, QStringLiteral("吧台"), QStringLiteral("8"));
    addItem(database, QStringLiteral("茶位"), false, QStringLiteral("其它"), QStringLiteral("3"));
    db::Query q(database);
    // addItem writes sfcyjf as false, so this update afterwards marks only 红烧鱼 as earning points.
    q.setSql(QStringLiteral("update sfxmb set sfcyjf= :yes where xmmc= :x"));
    q.setBool(QStringLiteral("yes"), true);
    q.setParam(QStringLiteral("x"), QStringLiteral("红烧鱼"));
    q.exec();
    q.setSql(QStringLiteral("insert into qddwb (dwbh, dwmc, zkd) values ('D01', '华兴公司', 9)"));
    q.exec();
    q.setSql(QStringLiteral("insert into fyklxb (Klx, Zk, Jfl, Sfymm, sfczk) values (:k, 8, 10, :p, :s)"));
    q.setParam(QStringLiteral("k"), QStringLiteral("金卡"));
    q.setBool(QStringLiteral("p"), true);
    q.setBool(QStringLiteral("s"), true);
    q.exec();
    // dycsb is emptied first so exactly one header row remains.
    q.setSql(QStringLiteral("delete from dycsb"));
    q.exec();
    q.setSql(QStringLiteral("insert into dycsb (gsmc, dz) values ('好运酒家', '河滨路8号')"));
    q.exec();
    addCreditCard(database, QStringLiteral("8001"), true, QStringLiteral("100"));
    addCreditCard(database, QStringLiteral("9001"), false, QStringLiteral("0"));
}

QString postCreditBill(db::Database &database, const QString &fjh, int method, const QString &unitItem,
                       const QDateTime &at)
{
    // The table takes every TableSpec default, so its serial is "XH" + fjh and matches the lines
    // added below.
    addTable(database, TableSpec{fjh});
    // The three lines come to 60 + 24 + 6 = 90.
    addLine(database, fjh, QStringLiteral("红烧鱼"), 2, QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("厨部"));
    addLine(database, fjh, QStringLiteral("啤酒"), 3, QStringLiteral("8"), QStringLiteral("24"), QStringLiteral("吧台"));
    addLine(database, fjh, QStringLiteral("茶位"), 2, QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("其它"));
    db::Query q(database);
    // Every line of this table gets a party size of 4.
    q.setSql(QStringLiteral("update ftxhmxlsb set rs= 4 where fjh= :fjh"));
    q.setParam(QStringLiteral("fjh"), fjh);
    q.exec();
    checkout::CheckoutLock lock(database, QStringLiteral("收银台1"), QStringLiteral("收银甲"));
    // If the lock is not held, or the table cannot be added to the desk, the function returns
    // empty without posting.
    if (lock.acquire(at) != checkout::LockOutcome::Held)
        return {};
    checkout::CashierDesk cashier(database, lock, {QStringLiteral("收银甲"), QStringLiteral("45"), QStringLiteral("30")});
    cashier.rebuildCandidates(at);
    if (cashier.addCandidate(fjh, at) != checkout::DeskOutcome::Done)
        return {};
    checkout::CheckoutInput in;
    in.method = checkout::PaymentMethod(method);
    // The total is taken from the desk's gathered candidates, and the discount is zero.
    in.totalText = cashier.total().toPlainString();
    in.discountText = QStringLiteral("0");
    in.unitItem = unitItem;
    in.firstTableNo = fjh;
    in.firstTableName = cashier.firstPrepared().fjmc;
    checkout::PostingDesk desk;
    desk.operatorName = QStringLiteral("收银甲");
    desk.userId = QStringLiteral("009");
    desk.now = at;
    desk.businessDate = at.date();
    desk.branchCode = QStringLiteral("01");
    // The held lock is passed to the posting and released afterwards whatever the outcome.
    const auto result = checkout::CheckoutPosting(database, desk, &lock).post(in);
    lock.release();
    // The bill number is returned only when the outcome is Posted; any other outcome gives an
    // empty string.
    return result.outcome == checkout::PostingOutcome::Posted ? result.bill.billNo : QString();
}

} // namespace checkoutrows
