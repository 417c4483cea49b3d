/*
 * Sets up and posts one benchmark bill by two routes. preparePostingBill stores the items, stock,
 * table and two stored-value cards once. layOutBill occupies the table under a new serial, writes
 * its ordered lines to ftxhmxlsb, records the table in zbjzfjb and copies the lines into the work
 * table ftjzmxlsb. postBill then settles the bill through checkout::CheckoutPosting, while
 * postBillBare does the same settling in raw SQL inside one explicit transaction. postBillBare
 * ends by emptying the work tables and freeing the table, which is what lets layOutBill run again.
 */
#include "bench/postingbill.h"

#include "bench/bulkinsert.h"
#include "checkout/posting.h"
#include "core/db/query.h"
#include "core/passwordhash.h"
#include "core/schema/schema.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace bench {

namespace {

// The single table that every bill is laid out on and settled from; every table-level statement
// below selects it by this number.
const QString Table = QStringLiteral("BENCH1");
const QString TableName = QStringLiteral("BENCH1 大厅");
const QString Card = QStringLiteral("BENCHCARD1");
const QString CardWithPassword = QStringLiteral("BENCHCARD2");
// Kept in plain text: addCards stores only its hash, postBill types it as it stands, and
// bareCardLookUp checks it against the stored hash.
const QString CardPassword = QStringLiteral("517");
const QStringList Categories{QStringLiteral("吧台"), QStringLiteral("厨部"), QStringLiteral("其它")};
// Each rate update carries at most 200 lines, which is 400 bound values (iid and amount per line)
// plus the rate.
constexpr int LinesPerStatement = 200;

// Comma-joined names from schema::orderLineColumns, so the copy statements move the same columns
// in the same order between the line tables.
QString lineColumns()
{
    QStringList names;
    for (const db::Column &c : schema::orderLineColumns())
        names << c.name;
    return names.join(u',');
}

// Pads to three digits, e.g. 7 gives 基准菜007, so the items, stock and bill lines all meet on the
// same names; from 1000 up the number simply grows longer.
QString itemName(int i)
{
    return QStringLiteral("基准菜%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Runs a statement with positional values; reads every value of every row.
QSqlQuery exec(db::Database &database, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(database.handle());
    // Forward-only because each result is read once, front to back.
    q.setForwardOnly(true);
    bool ok = false;
    // A statement with no values runs without prepare, so plain statements such as begin and
    // commit go straight to the driver.
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        if (!q.prepare(sql))
            throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    return q;
}

// Takes the query by value and turns every cell into a string, so the driver really fetches each
// value; the strings are then discarded.
void readAll(QSqlQuery q)
{
    const int columns = q.record().count();
    QString value;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            value = q.value(c).toString();
    }
}

bool isCard(BillPayment payment)
{
    return payment == BillPayment::Card || payment == BillPayment::CardWithPassword;
}

QString cardOf(BillPayment payment)
{
    return payment == BillPayment::CardWithPassword ? CardWithPassword : Card;
}

// Runs two passes, without and then with a password. Each pass inserts a card type (points rate
// 10, discount 9) and a card of that type with the hashed password and a balance of 1,000,000,000
// whole units. Both cards store the same hash, but only the second type sets Sfymm, so only that
// card is checked.
void addCards(db::Database &database)
{
    db::Query q(database);
    for (const bool password : {false, true}) {
        const QString type = password ? QStringLiteral("基准密码储值卡") : QStringLiteral("基准储值卡");
        q.setSql(QStringLiteral("insert into fyklxb (Klx, Jfl, Zk, Sfymm, sfczk) values (:t, 10, 9, :p, :s)"));
        q.setParam(QStringLiteral("t"), type);
        q.setBool(QStringLiteral("p"), password);
        q.setBool(QStringLiteral("s"), true);
        q.exec();
        q.setSql(QStringLiteral("insert into fkb (khkh, khmc, klx, kbz, mm, ye, cvalue, kdhzjf) "
                                "values (:k, :m, :t, :b, :mm, :ye, :ye2, 0)"));
        q.setParam(QStringLiteral("k"), password ? CardWithPassword : Card);
        q.setParam(QStringLiteral("m"), QStringLiteral("基准会员"));
        q.setParam(QStringLiteral("t"), type);
        q.setParam(QStringLiteral("b"), QStringLiteral("是"));
        q.setParam(QStringLiteral("mm"), core::hashPassword(CardPassword));
        q.setMoney(QStringLiteral("ye"), Money::fromWhole(1000000000));
        q.setMoney(QStringLiteral("ye2"), Money::fromWhole(1000000000));
        q.exec();
    }
}

} // namespace

// Everything is inserted in one transaction. Line i sets Sfcyyf unless i % 4 == 0, commission i %
// 2 and Sfcykc when i % 3 == 0. For example, i = 3 gives 吧台, not discountable, commission 1,
// stock-tracked. Every item gets 100000 in stock.
void preparePostingBill(db::Database &database, int lines)
{
    db::TransactionGuard guard(database);
    db::Query q(database);
    q.setSql(QStringLiteral("insert into ftb (fjh, fjmc, fjzt, xhrs, fwy) values (:h, :m, :z, 4, :w)"));
    q.setParam(QStringLiteral("h"), Table);
    q.setParam(QStringLiteral("m"), TableName);
    q.setParam(QStringLiteral("z"), QStringLiteral("空闲"));
    q.setParam(QStringLiteral("w"), QStringLiteral("小李"));
    q.exec();
    // Both bulk inserts are flushed before addCards, so every item and stock row is written before
    // the cards.
    BulkInsert items(database, QStringLiteral("sfxmb"),
                     {QStringLiteral("xmmc"), QStringLiteral("dl"), QStringLiteral("xl"), QStringLiteral("Sfcyyf"),
                      QStringLiteral("sfcyjf"), QStringLiteral("Ygtc"), QStringLiteral("Sfcykc")});
    BulkInsert stock(database, QStringLiteral("cpkcb"),
                     {QStringLiteral("xmmc"), QStringLiteral("cplb"), QStringLiteral("kcsl")});
    for (int i = 0; i < lines; ++i) {
        const QString dl = Categories.at(i % 3);
        items.add({itemName(i), dl, dl, i % 4 != 0, true, QVariant::fromValue(Money::fromWhole(i % 2)), i % 3 == 0});
        stock.add({itemName(i), dl, 100000.0});
    }
    items.flush();
    stock.flush();
    addCards(database);
    guard.commit();
}

void layOutBill(db::Database &database, int lines)
{
    // Counts the calls in this process, giving serials BENCH0000000001, BENCH0000000002 and so on.
    static int bills = 0;
    const QString serial = QStringLiteral("BENCH%1").arg(++bills, 10, 10, QLatin1Char('0'));
    const QDateTime opened = QDateTime::currentDateTime().addSecs(-3600);
    db::TransactionGuard guard(database);
    db::Query q(database);
    q.setSql(QStringLiteral("update ftb set fjzt= :z, zdlsh= :s where fjh= :h"));
    q.setParam(QStringLiteral("z"), QStringLiteral("占用"));
    q.setParam(QStringLiteral("s"), serial);
    q.setParam(QStringLiteral("h"), Table);
    q.exec();
    {
        BulkInsert open(database, QStringLiteral("ftxhmxlsb"),
                        {QStringLiteral("Fjh"), QStringLiteral("Fjmc"), QStringLiteral("Zdlsh"), QStringLiteral("Rs"),
                         QStringLiteral("Djsj"), QStringLiteral("Djrq"), QStringLiteral("Czy"), QStringLiteral("Xmmc"),
                         QStringLiteral("xmmcbz"), QStringLiteral("dl"), QStringLiteral("Sl"), QStringLiteral("Yfhdj"),
                         QStringLiteral("Xsje"), QStringLiteral("Zkd"), QStringLiteral("Zkhje"), QStringLiteral("zkdj"),
                         QStringLiteral("Fwy")});
        for (int i = 0; i < lines; ++i) {
            // Prices cycle 10 to 49 and quantities 1 to 3. For example, i = 41 gives price 11 and
            // quantity 3, so amount 33. Discount 10 leaves zkhje equal to the amount.
            const Money price = Money::fromWhole(10 + i % 40);
            const double quantity = 1 + i % 3;
            const QVariant amount = QVariant::fromValue(price.times(quantity));
            open.add({Table, TableName, serial, 4, opened, opened.date(), QStringLiteral("bench"), itemName(i),
                      itemName(i), Categories.at(i % 3), quantity, QVariant::fromValue(price), amount, 10.0, amount,
                      QVariant::fromValue(price), QStringLiteral("小李")});
        }
        open.flush();
    }
    // Marks the table as being settled; postBillBare later uses zbjzfjb to delete its ordered
    // lines and to free it.
    q.setSql(QStringLiteral("insert into zbjzfjb (fjh, fjmc) select fjh, fjmc from ftb where fjh = :h"));
    q.setParam(QStringLiteral("h"), Table);
    q.exec();
    // The work table receives the same columns, limited to this table's lines.
    q.setSql(QStringLiteral("insert into ftjzmxlsb (%1) select %1 from ftxhmxlsb where fjh = :h").arg(lineColumns()));
    q.setParam(QStringLiteral("h"), Table);
    q.exec();
    guard.commit();
}

void postBill(db::Database &database, BillPayment payment)
{
    checkout::PostingDesk desk;
    desk.operatorName = QStringLiteral("bench");
    desk.userId = QStringLiteral("009");
    desk.now = QDateTime::currentDateTime();
    desk.businessDate = desk.now.date();
    desk.branchCode = QStringLiteral("01");
    desk.stockMode = true;
    checkout::CheckoutInput in;
    // Only the card payments fill the card number, password and holder; a card without a password
    // types an empty one.
    in.method = isCard(payment) ? checkout::PaymentMethod::StoredValueCard : checkout::PaymentMethod::Cash;
    in.totalText = QStringLiteral("1000000");
    in.discountText = QStringLiteral("0");
    in.manualDiscount = payment == BillPayment::CashManualRate;
    in.rateText = QStringLiteral("9");
    in.firstTableNo = Table;
    in.firstTableName = TableName;
    if (isCard(payment)) {
        in.cardNo = cardOf(payment);
        in.cardPassword = payment == BillPayment::CardWithPassword ? CardPassword : QString();
        in.holderName = QStringLiteral("基准会员");
    }
    const checkout::PostingResult result = checkout::CheckoutPosting(database, desk).post(in);
    // Any outcome other than Posted stops the run, with the posting's own error text in the
    // message.
    if (result.outcome != checkout::PostingOutcome::Posted)
        throw std::runtime_error(("the bill was not posted: " + result.error).toStdString());
}

namespace {

// The defaults stand for a cash bill: rate 10 is full price and no points are earned.
struct BareCard {
    double rate = 10;
    double pointsRate = 0;
};

// The card's row and type with its lost mark in one read; the stored
// password hash verified as the program verifies it.
BareCard bareCardLookUp(db::Database &database, BillPayment payment)
{
    // Columns by index: 0 kbz, 1 password hash, 2 type needs password, 3 discount, 4 points rate,
    // 5 number of lost marks set to Y.
    QSqlQuery q = exec(database,
                       QStringLiteral("select f.kbz, f.mm, t.Sfymm, t.Zk, t.Jfl, (select count(*) from gsb "
                                      "where gsb.khkh = f.khkh and gsb.gsflag = 'Y') from fkb f "
                                      "left join fyklxb t on t.Klx = f.klx where f.khkh = ?"),
                       {cardOf(payment)});
    if (!q.next())
        throw std::runtime_error("no bench card");
    const QString typed = payment == BillPayment::CardWithPassword ? CardPassword : QString();
    // The password is checked only when the card's type demands one.
    if (q.value(2).toBool() && !core::verifyPassword(q.value(1).toString(), typed))
        throw std::runtime_error("the bench card's password was refused");
    // Refuses a card with any lost mark or whose kbz, trimmed, is not 是.
    if (q.value(5).toInt() > 0 || q.value(0).toString().trimmed() != QStringLiteral("是"))
        throw std::runtime_error("the bench card cannot pay");
    // Jfl is read as a percentage: the stored 10 gives 0.1 points per unit of money.
    return {q.value(3).toDouble(), q.value(4).toDouble() / 100.0};
}

// Reads the stamped lines, computes the card's points and the discounted
// amounts in C++ and writes them back in one statement per chunk; answers
// the amount due.
Money bareCardAmounts(db::Database &database, BillPayment payment, const BareCard &card, const QString &at)
{
    // Indices: 0 iid, 1 sl, 2 xsje, 3 zkhje, 4 discountable, 5 earns points. Lines with no
    // category come first, then by category and iid. The amounts are read as integer Money units.
    QSqlQuery lines = exec(database, QStringLiteral("select w.iid, w.sl, w.xsje, w.zkhje, s.Sfcyyf, s.sfcyjf "
                                                    "from ftjzmxlsb w left join sfxmb s on s.xmmc = w.xmmc "
                                                    "order by case when w.dl is null then 0 else 1 end, w.dl, w.iid"));
    // The rate as Money units, so scaled(rateUnits, 10 * UnitsPerOne) multiplies by rate/10. With
    // rate 9, xsje 33 becomes 29.7.
    const qint64 rateUnits = Money::fromDouble(card.rate).units();
    QVariantList rated;
    double points = 0;
    Money due;
    while (lines.next()) {
        Money amount = Money::fromUnits(lines.value(3).toLongLong());
        // Points come from zkhje before any rate is applied; with pointsRate 0.1, 33 earns 3.3.
        if (lines.value(5).toBool())
            points += amount.toDouble() * card.pointsRate;
        // Only discountable lines with a non-zero quantity are re-rated; the rest add their zkhje
        // to the total unchanged.
        if (lines.value(4).toBool() && lines.value(1).toDouble() != 0) {
            amount = Money::fromUnits(lines.value(2).toLongLong()).scaled(rateUnits, 10 * Money::UnitsPerOne);
            // A flat list of pairs: iid, then the new amount in units.
            rated << lines.value(0) << amount.units();
        }
        due += amount;
    }
    // One points row per bill, which takes its serial and card from whichever line the database
    // returns first; its date is the day of at at midnight.
    exec(database, QStringLiteral("insert into xfjfhzb(reallsh,khkh,bcjf,rq,czy) "
                                  "select reallsh, khkh, ?, ?, ? from ftjzmxlsb limit 1"),
         {points, at.left(10) + QStringLiteral(" 00:00:00"), QStringLiteral("bench")});
    exec(database, QStringLiteral("update fkb set kdhzjf=coalesce(kdhzjf,0)+ ? where khkh= ?"), {points, cardOf(payment)});
    for (qsizetype start = 0; start < rated.size(); start += 2 * LinesPerStatement) {
        const QVariantList chunk = rated.mid(start, 2 * LinesPerStatement);
        QStringList rows;
        for (qsizetype i = 0; i < chunk.size(); i += 2)
            rows << QStringLiteral("(cast(? as bigint), cast(? as bigint))");
        // The first value fills zkd= ?, and the pairs after it fill the VALUES rows, whose default
        // column names column1 and column2 are matched to iid and zkhje.
        QVariantList values{card.rate};
        values << chunk;
        exec(database, QStringLiteral("update ftjzmxlsb set zkd= ?, zkhje= v.column2 from (values %1) as v "
                                      "where ftjzmxlsb.iid = v.column1").arg(rows.join(u',')),
             values);
    }
    // The total is rounded to two decimals and is what the card is charged.
    return due.rounded(2);
}

} // namespace

void postBillBare(db::Database &database, BillPayment payment)
{
    const bool sqlite = database.backend() == db::Backend::Sqlite;
    const bool card = isCard(payment);
    const bool manualRate = payment == BillPayment::CashManualRate;
    const QDateTime now = QDateTime::currentDateTime();
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    const QString at = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString method = card ? QStringLiteral("储值卡结帐") : QStringLiteral("现金结帐");
    // The card is read and checked before the transaction opens, so a refused card throws before
    // any write.
    const BareCard cardRow = card ? bareCardLookUp(database, payment) : BareCard{};
    // On SQLite, begin immediate takes the write lock at the start; every statement up to commit
    // runs in this one transaction.
    exec(database, sqlite ? QStringLiteral("begin immediate") : QStringLiteral("begin"));
    // The card route keeps zkhje and stamps the card. Cash sets zkhje to xsje, except with a
    // manual rate, where the update further down rewrites it.
    if (card)
        exec(database, QStringLiteral("update ftjzmxlsb set djrq= ?, jzr= ?, jzfs= ?, jzsj= ?, zkd=10, "
                                      "reallsh=zdlsh, khkh= ?"),
             {today, QStringLiteral("bench"), method, at, cardOf(payment)});
    else
        exec(database, QStringLiteral("update ftjzmxlsb set djrq= ?, jzr= ?, jzfs= ?, jzsj= ?, zkd=10, reallsh=zdlsh%1")
                           .arg(manualRate ? QString() : QStringLiteral(", zkhje=xsje")),
             {today, QStringLiteral("bench"), method, at});
    // The serials the bill settles, then like lines (item, price and mark) merged.
    exec(database, QStringLiteral("insert into jzlshb(reallsh,fjh,zdlsh) select distinct reallsh, fjh, zdlsh from ftjzmxlsb"));
    // A comparison that treats two nulls as equal, so lines with no price or no mark still match.
    const QString same = sqlite ? QStringLiteral(" is ") : QStringLiteral(" is not distinct from ");
    const QString alike = QStringLiteral("b.xmmc = ftjzmxlsb.xmmc and b.yfhdj%1ftjzmxlsb.yfhdj and b.xmmcbz%1ftjzmxlsb.xmmcbz")
                              .arg(same);
    // This only touches items that have a line whose hbbz was already N before the update. For
    // each group of like lines, it writes the group's sums onto the group's lowest-iid line. The
    // delete below must run after this update, because it removes every line of those items that
    // has a like line with a lower iid, leaving only the lines that hold the sums.
    exec(database, QStringLiteral(
        "update ftjzmxlsb set sl= (select sum(b.sl) from ftjzmxlsb b where %1),"
        " xsje= (select sum(b.xsje) from ftjzmxlsb b where %1),"
        " zkhje= (select sum(b.zkhje) from ftjzmxlsb b where %1), hbbz= 'N'"
        " where iid in (select min(a.iid) from ftjzmxlsb a where a.xmmc in (select c.xmmc from ftjzmxlsb c"
        " where c.hbbz = 'N') group by a.xmmc, a.yfhdj, a.xmmcbz)").arg(alike));
    exec(database, QStringLiteral("delete from ftjzmxlsb where xmmc in (select c.xmmc from ftjzmxlsb c where c.hbbz = 'N')"
                                  " and exists (select 1 from ftjzmxlsb b where %1 and b.iid < ftjzmxlsb.iid)").arg(alike));
    // Rate 9 applies to discountable lines with a non-zero quantity; for example, xsje 33 becomes
    // zkhje 29.7.
    if (manualRate)
        exec(database, QStringLiteral("update ftjzmxlsb set zkd= 9, zkhje= xsje * 9 / 10, zkdj= zkdj * 9 / 10"
                                      " where sl <> 0 and xmmc in (select xmmc from sfxmb where Sfcyyf = true)"));
    // Cash keeps 90 whole units; only the card route works out the amount due from the lines.
    Money due = Money::fromWhole(90);
    if (card) {
        due = bareCardAmounts(database, payment, cardRow, at);
        // Charges the balance only if it covers the amount, kbz is 是 and no lost mark is set. Any
        // other outcome than exactly one row changed stops the run.
        QSqlQuery paid = exec(database,
                              QStringLiteral("update fkb set ye= ye - ? where khkh= ? and kbz= ? and ye >= ? and not "
                                             "exists (select 1 from gsb where gsb.khkh = fkb.khkh and gsb.gsflag = 'Y')"),
                              {due.units(), cardOf(payment), QStringLiteral("是"), due.units()});
        if (paid.numRowsAffected() != 1)
            throw std::runtime_error("the bench card did not pay");
        readAll(exec(database, QStringLiteral("select ye from fkb where khkh= ?"), {cardOf(payment)}));
    } else {
        readAll(exec(database, QStringLiteral("select * from ftjzmxlsb order by dl, iid")));
    }
    // The settled lines move to ftxhmxb with the same column list used in layOutBill.
    exec(database, QStringLiteral("insert into ftxhmxb(%1) select %1 from ftjzmxlsb").arg(lineColumns()));
    // One summary row, taking its serials from a line. It records fixed figures, rate 9 for cash
    // or the card's rate, the amount due in units and the month as yyyyMM.
    exec(database, QStringLiteral(
        "insert into ftxhhzb(fjh,fjmc,zdlsh,xsje,zkd,zkhje,btje,cbje,qtje,jzfs,jzsj,jzr,reallsh,nyf,khkh)"
        " select ?,?,zdlsh,?,?,?,?,?,?,?,?,?,reallsh,?,? from ftjzmxlsb limit 1"),
         {Table, TableName, 1000000, card ? cardRow.rate : 9.0, due.units(), 1, 2, 3, method, at,
          QStringLiteral("bench"), now.toString(QStringLiteral("yyyyMM")), card ? cardOf(payment) : QString()});
    // One commission row per line whose item has commission above zero: per unit Ygtc, total Ygtc
    // × sl.
    exec(database, QStringLiteral(
        "insert into ygtcb(ygxm,xmmc,sl,dwtcje,ztcje,rq,zdlsh,xmdj)"
        " select w.fwy, w.xmmcbz, w.sl, s.Ygtc, s.Ygtc * w.sl, w.djrq, w.reallsh, w.yfhdj"
        " from ftjzmxlsb w join sfxmb s on s.xmmc = w.xmmc where s.Ygtc > 0"));
    // Each stock-tracked item loses the sum of its settled quantities.
    exec(database, QStringLiteral(
        "update cpkcb set kcsl= kcsl - (select sum(w.sl) from ftjzmxlsb w where w.xmmc = cpkcb.xmmc)"
        " where xmmc in (select w.xmmc from ftjzmxlsb w join sfxmb s on s.xmmc = w.xmmc where s.Sfcykc = true)"));
    if (card)
        exec(database, QStringLiteral(
            "insert into xhpzhhz(xhpzh,khkh,khmc,yhhje,xye,jsr,rq,yye,yhje,sfzh,drq,xhzt,djh,fd,xhje,kzk,kbz)"
            " select reallsh, khkh, ?, ?, 0, ?, ?, 0, 0, '  ', ?, ?, sgdh, '01', ?, ?, ? from ftjzmxlsb limit 1"),
            {QStringLiteral("基准会员"), due.units(), QStringLiteral("bench"), at, today, QStringLiteral("正常消费"),
             1000000, cardRow.rate, QStringLiteral("是")});
    // Clears the ordered lines and work lines and frees the table before emptying zbjzfjb, because
    // the first and third statements select the table through zbjzfjb.
    exec(database, QStringLiteral("delete from ftxhmxlsb where fjh in (select fjh from zbjzfjb)"));
    exec(database, QStringLiteral("delete from ftjzmxlsb"));
    exec(database, QStringLiteral("update ftb set fjzt= '空闲' where fjh in (select fjh from zbjzfjb)"));
    exec(database, QStringLiteral("delete from zbjzfjb"));
    exec(database, QStringLiteral("commit"));
}

} // namespace bench
