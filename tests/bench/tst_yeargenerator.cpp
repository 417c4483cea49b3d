// The generated year keeps the rules the posting, the cards and the stock
// keep: each rule is a statement counting the rows that break it, run on a
// small year. The same seed gives the same year, another seed another one.

#include "core/dbhouse.h"
#include "core/db/query.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "bench/yeargenerator.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::TestContext;

namespace {

// The generated year ends on this day. sizes() expects its first day to be LastDay.addDays(1 -
// size.days), so with a one-day size the year would be this single day.
const QDate LastDay(2026, 3, 14);
// Cash-like settlement methods as a parenthesised SQL list, appended after "in" in the rule that
// such bills carry no rate and owe amount minus discount.
const QString CashMethods = u"('现金结帐','欠款结帐','银联卡结帐','转入客房帐单','招待','信用卡','支票','赠卷')"_s;
// The two card settlement methods as an SQL list. sizes() uses it to check that card payments
// occur, and the voucher and points rules use it to tie card bills to their vouchers and points
// rows.
const QString CardMethods = u"('储值卡结帐','非储值卡结帐')"_s;

// Every value of the rows of a few statements, hashed.
QByteArray digest(db::Database &database)
{
    // Each statement orders its rows by a key, so the hash depends only on the stored values and
    // not on the order the database returns them in. The pictures enter only by their byte length,
    // not their content.
    const QStringList statements = {
        u"select reallsh,fjh,sgdh,rs,djsj,djrq,yfhdj,xsje,zkd,zkhje,fwy,khkh,btje,cbje,qtje,zjje,Sgsryhje,fpje,jzfs,"
        "jzsj from ftxhhzb order by reallsh"_s,
        u"select iid,reallsh,xmmc,xmmcbz,sl,xsje,zkd,zkhje,zkdj,djsj,khkh from ftxhmxb order by iid"_s,
        u"select khkh,khmc,ye,cvalue,kdhzjf,klx,bkrq from fkb order by khkh"_s,
        u"select czpzh,khkh,yye,xye,czje,czrq from czpzb order by czpzh"_s,
        u"select xhpzh,khkh,yhhje,yye,xye from xhpzhhz order by xhpzh"_s,
        u"select zdlsh,xmmc,sl,ztcje from ygtcb order by zdlsh,xmmc"_s,
        u"select xmmc,length(tp) as n from x_tpb order by xmmc"_s,
        u"select xmmc,kcsl from cpkcb order by xmmc"_s,
        u"select xmmc,yhhdj,Sfcyyf,sfcyjf,Ygtc from sfxmb order by xmmc"_s,
    };
    // SHA-256 over every value of every row of every statement, in statement order. Any change in
    // a hashed column, a row count or the row order changes the result.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &sql : statements) {
        db::Query q(database);
        q.setSql(sql);
        q.open();
        // Each value is hashed as text followed by '|'. Without that separator, the values
        // "1","23" and "12","3" would feed the same bytes.
        for (int row = 0; row < q.recordCount(); ++row) {
            for (int c = 0; c < q.fieldNames().size(); ++c)
                hash.addData(db::Query::textOf(q.valueAt(row, c)).toUtf8().append('|'));
        }
    }
    // Hex text, so two years can be compared with QCOMPARE and a mismatch prints readably.
    return hash.result().toHex();
}

} // namespace

// The tests call db() and count() on the testsupport::ProgramDatabase base. count() returns the
// first value of a one-row statement, which here is always aliased expr1001.
class TestYearGenerator : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // Generates one small year with seed 7 before any slot runs. sizes, rules and serialFormats
    // all read that same year. QtTest runs private slots in declaration order, so
    // sameSeedSameYear, which replaces the database, comes last.
    void initTestCase();
    void cleanupTestCase() { m_ctx.reset(); }

    void sizes();
    void rules_data();
    void rules();
    void serialFormats();
    void sameSeedSameYear();

private:
    // Owns the database the generator writes into. sameSeedSameYear resets it and makes a new one
    // before each further generation.
    std::unique_ptr<TestContext> m_ctx;
    // What generateYear reported for the seed-7 year. sizes() compares its bill count, line count
    // and first day with the rows actually stored.
    bench::YearSummary m_summary;
};

void TestYearGenerator::initTestCase()
{
    m_ctx = std::make_unique<TestContext>();
    // Small size, seed 7, year ending on LastDay. sameSeedSameYear repeats this exact call to get
    // its reference digest.
    m_summary = bench::generateYear(db(), bench::YearSize::small(), 7, LastDay);
}

void TestYearGenerator::sizes()
{
    const bench::YearSize size = bench::YearSize::small();
    QCOMPARE(m_summary.bills, qint64(size.bills));
    // The headers must match the requested size exactly. The lines are only checked against the
    // count the generator itself reported, since the size fixes no line count.
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb"_s), qint64(size.bills));
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb"_s), m_summary.lines);
    QCOMPARE(count(u"select count(*) as expr1001 from ftb"_s), qint64(size.tables));
    QCOMPARE(count(u"select count(distinct ftlx) as expr1001 from ftb"_s), qint64(size.tableTypes));
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), qint64(size.items));
    QCOMPARE(count(u"select count(distinct xl) as expr1001 from sfxmb"_s), qint64(size.categories));
    QCOMPARE(count(u"select count(*) as expr1001 from x_tpb"_s), qint64(size.items));
    QCOMPARE(count(u"select count(*) as expr1001 from fkb"_s), qint64(size.cards));
    QCOMPARE(count(u"select count(*) as expr1001 from fwydjb"_s), qint64(size.waiters));
    // Worked example of the formula: with size.days = 1, the first day is LastDay itself.
    QCOMPARE(m_summary.firstDay, LastDay.addDays(1 - size.days));
    // The number of distinct bill dates must equal the number of days, so no day of the year is
    // left without a bill.
    QCOMPARE(count(u"select count(distinct djrq) as expr1001 from ftxhhzb"_s), qint64(size.days));
    // Returns, gifts, card and sign-bill payments and commission all occur.
    QVERIFY(count(u"select count(*) as expr1001 from ftxhmxb where xmmcbz like '%(赠送)' and xsje=0"_s) > 0);
    // These occurrence checks only require at least one matching row. Each rule in rules() would
    // hold trivially on a table that never got such rows.
    QVERIFY(count(u"select count(*) as expr1001 from ftxhhzb where jzfs='签单'"_s) > 0);
    QVERIFY(count(u"select count(*) as expr1001 from ftxhhzb where jzfs in "_s + CardMethods) > 0);
    QVERIFY(count(u"select count(*) as expr1001 from ygtcb"_s) > 0);
    QVERIFY(count(u"select count(*) as expr1001 from xfjfhzb"_s) > 0);
    QVERIFY(count(u"select count(*) as expr1001 from cprkbbak"_s) > 0);
    // Every picture is a JPEG that reads back.
    db::Query q(db());
    q.setSql(u"select tp from x_tpb"_s);
    q.open();
    // Every stored picture must decode as a JPEG. One that fails stops the slot at that row.
    for (q.first(); !q.eof(); q.next()) {
        QImage image;
        QVERIFY(image.loadFromData(q.value(u"tp"_s).toByteArray(), "JPEG"));
    }
}

void TestYearGenerator::rules_data()
{
    // Each data row carries a statement whose single value is the number of rows breaking its
    // rule. rules() requires that number to be zero.
    QTest::addColumn<QString>("violations");
    // Each statement counts the rows that break the rule.
    QTest::newRow("header amount = sum of its line amounts")
        << u"select count(*) as expr1001 from ftxhhzb h where h.xsje <> "
           "(select coalesce(sum(l.xsje),0) from ftxhmxb l where l.reallsh=h.reallsh)"_s;
    // Cash-plus-voucher bills are left out here and checked by the next row, where the category
    // totals equal the undiscounted amount instead.
    QTest::newRow("category totals = sum of the lines after discount")
        << u"select count(*) as expr1001 from ftxhhzb h where h.jzfs<>'现金+赠卷' and h.btje+h.cbje+h.qtje <> "
           "(select sum(l.zkhje) from ftxhmxb l where l.reallsh=h.reallsh)"_s;
    QTest::newRow("cash plus voucher: category totals undiscounted, vouchers beside")
        << u"select count(*) as expr1001 from ftxhhzb h where h.jzfs='现金+赠卷' and (h.btje+h.cbje+h.qtje <> h.xsje "
           "or h.zkhje <> h.xsje or h.zjje <= 0 or h.Sgsryhje <> 0)"_s;
    // Only bar and kitchen are compared line by line. The "other" total follows from these two and
    // the sum rule two rows up.
    QTest::newRow("bar, kitchen and other each sum their own lines")
        << u"select count(*) as expr1001 from ftxhhzb h where h.jzfs<>'现金+赠卷' and (h.btje <> "
           "(select coalesce(sum(l.zkhje),0) from ftxhmxb l where l.reallsh=h.reallsh and l.dl='吧台') or h.cbje <> "
           "(select coalesce(sum(l.zkhje),0) from ftxhmxb l where l.reallsh=h.reallsh and l.dl='厨部'))"_s;
    // Example: a cash bill with xsje 100 and Sgsryhje 5 must store zkhje 95 and zkd 10. A cash
    // bill with any other rate counts as a violation.
    QTest::newRow("cash methods: due = amount - discount, no rate")
        << u"select count(*) as expr1001 from ftxhhzb where jzfs in "_s + CashMethods
               + u" and (zkhje <> xsje - Sgsryhje or zkd <> 10)"_s;
    // For sign bills, khkh holds the unit's code, so it must exist in qddwb. The header's due must
    // equal the sum of the re-rated lines.
    QTest::newRow("sign-bill: due = re-rated lines, unit code as card")
        << u"select count(*) as expr1001 from ftxhhzb h where h.jzfs='签单' and (h.zkd <> 10 or h.zkhje <> "
           "(select sum(l.zkhje) from ftxhmxb l where l.reallsh=h.reallsh) "
           "or not exists (select 1 from qddwb u where u.dwbh=h.khkh))"_s;
    // A line of a discountable item (Sfcyyf true) must carry the unit's zkd. Any other item must
    // carry 10.
    QTest::newRow("sign-bill lines carry the unit's rate on discountable items")
        << u"select count(*) as expr1001 from ftxhmxb l join ftxhhzb h on h.reallsh=l.reallsh "
           "join qddwb u on u.dwbh=h.khkh join sfxmb i on i.xmmc=l.xmmc "
           "where h.jzfs='签单' and l.zkd <> (case when i.Sfcyyf then u.zkd else 10 end)"_s;
    // Lines are tied to their card through the line's own khkh. Lines whose khkh matches no card
    // drop out of the join and are not checked here.
    QTest::newRow("card lines carry the card type's rate on discountable items")
        << u"select count(*) as expr1001 from ftxhmxb l join fkb c on c.khkh=l.khkh join fyklxb t on t.Klx=c.klx "
           "join sfxmb i on i.xmmc=l.xmmc where l.zkd <> (case when i.Sfcyyf then t.Zk else 10 end)"_s;
    QTest::newRow("an undiscounted line: amount after discount = amount")
        << u"select count(*) as expr1001 from ftxhmxb where zkd=10 and zkhje <> xsje"_s;
    QTest::newRow("a gift is free, a sold line is not")
        << u"select count(*) as expr1001 from ftxhmxb where (xmmcbz like '%(赠送)' and (xsje <> 0 or tdyy is null)) "
           "or (xmmcbz not like '%(赠送)' and xsje <= 0)"_s;
    // Groups lines by bill and item. Any group with more than one line is a counted violation.
    QTest::newRow("like lines merged: one line per item and bill")
        << u"select count(*) as expr1001 from (select reallsh,xmmc from ftxhmxb group by reallsh,xmmc "
           "having count(*) > 1) d"_s;
    // zdlsh of a line must equal its reallsh, besides method, cashier, time and date matching its
    // header.
    QTest::newRow("every line stamped with method, cashier and time of its bill")
        << u"select count(*) as expr1001 from ftxhmxb l join ftxhhzb h on h.reallsh=l.reallsh where l.jzfs <> h.jzfs "
           "or l.jzr <> h.jzr or l.jzsj <> h.jzsj or l.djrq <> h.djrq or l.zdlsh <> l.reallsh"_s;
    QTest::newRow("every line belongs to a bill")
        << u"select count(*) as expr1001 from ftxhmxb l where not exists "
           "(select 1 from ftxhhzb h where h.reallsh=l.reallsh)"_s;
    QTest::newRow("every bill serial is in the serial register")
        << u"select count(*) as expr1001 from ftxhhzb h where not exists "
           "(select 1 from zdlshb z where z.zdlsh=h.reallsh)"_s;
    // Exactly one voucher must match serial, card, due (yhhje) and amount (xhje). Both zero and
    // two vouchers count as violations.
    QTest::newRow("card bill: one voucher with the bill's due and amount")
        << u"select count(*) as expr1001 from ftxhhzb h where h.jzfs in "_s + CardMethods
               + u" and (select count(*) from xhpzhhz v where v.xhpzh=h.reallsh and v.khkh=h.khkh "
                 "and v.yhhje=h.zkhje and v.xhje=h.xsje) <> 1"_s;
    QTest::newRow("vouchers only for card bills")
        << u"select count(*) as expr1001 from xhpzhhz v where not exists (select 1 from ftxhhzb h "
           "where h.reallsh=v.xhpzh and h.jzfs in "_s + CardMethods + u")"_s;
    // Stored-value vouchers (kbz '是') must show before minus charge as the balance after. A
    // negative balance after counts as a violation.
    QTest::newRow("stored-value voucher: balance after = before - charge, never below 0")
        << u"select count(*) as expr1001 from xhpzhhz where kbz='是' and (xye <> yye - yhhje or xye < 0)"_s;
    QTest::newRow("discount card voucher: no balance")
        << u"select count(*) as expr1001 from xhpzhhz where kbz='否' and (xye <> 0 or yye <> 0)"_s;
    // Card balance must equal all its recharges minus its stored-value charges. Discount-card
    // vouchers do not reduce it.
    QTest::newRow("card balance = recharges - charges")
        << u"select count(*) as expr1001 from fkb c where c.ye <> "
           "(select coalesce(sum(r.czje),0) from czpzb r where r.khkh=c.khkh) - "
           "(select coalesce(sum(v.yhhje),0) from xhpzhhz v where v.khkh=c.khkh and v.kbz='是')"_s;
    QTest::newRow("card cash received = recharges")
        << u"select count(*) as expr1001 from fkb c where c.cvalue <> "
           "(select coalesce(sum(r.xsje),0) from czpzb r where r.khkh=c.khkh)"_s;
    // Only rows with fkbz '否' are checked. Issue rows, which the refund test shows carry fkbz '是',
    // are left out.
    QTest::newRow("recharge voucher: balance after = before + credit")
        << u"select count(*) as expr1001 from czpzb where xye <> yye + czje and fkbz='否'"_s;
    // Points are doubles, so equality is tested within 1e-6.
    QTest::newRow("card points = points of its bills")
        << u"select count(*) as expr1001 from fkb c where abs(c.kdhzjf - "
           "(select coalesce(sum(p.bcjf),0) from xfjfhzb p where p.khkh=c.khkh)) > 0.000001"_s;
    QTest::newRow("points only for card bills, above 0")
        << u"select count(*) as expr1001 from xfjfhzb p where p.bcjf <= 0 or not exists "
           "(select 1 from ftxhhzb h where h.reallsh=p.reallsh and h.khkh=p.khkh and h.jzfs in "_s
               + CardMethods + u")"_s;
    // Each line of an item with Ygtc above 0 needs exactly one commission row, matched on bill,
    // display name, quantity, waiter, rate and unit price.
    QTest::newRow("commission row for exactly the commissioned lines")
        << u"select count(*) as expr1001 from ftxhmxb l join sfxmb i on i.xmmc=l.xmmc where i.Ygtc > 0 and "
           "(select count(*) from ygtcb t where t.zdlsh=l.reallsh and t.xmmc=l.xmmcbz and t.sl=l.sl "
           "and t.ygxm=l.fwy and t.dwtcje=i.Ygtc and t.xmdj=l.yfhdj) <> 1"_s;
    // Commission rows minus commissioned lines. Together with the row above, which gives every
    // such line exactly one row, a zero here leaves no extra commission rows.
    QTest::newRow("no commission for other lines")
        << u"select (select count(*) from ygtcb) - (select count(*) from ftxhmxb l join sfxmb i on i.xmmc=l.xmmc "
           "where i.Ygtc > 0) as expr1001"_s;
    // A commission row's total may differ from rate times quantity by at most 0.5.
    QTest::newRow("commission = rate x quantity")
        << u"select count(*) as expr1001 from ygtcb where abs(ztcje - dwtcje * sl) > 0.5"_s;
    // Written as kcsl - stock-in + sold so that it is zero when stock equals stock-in minus sold.
    // Compared within 1e-6.
    QTest::newRow("stock = stock-in - sold")
        << u"select count(*) as expr1001 from cpkcb k where abs(k.kcsl - "
           "(select coalesce(sum(r.Rksl),0) from cprkbbak r where r.Xmmc=k.xmmc) + "
           "(select coalesce(sum(l.sl),0) from ftxhmxb l where l.xmmc=k.xmmc)) > 0.000001"_s;
    QTest::newRow("sold items without stock tracking have no stock row")
        << u"select count(*) as expr1001 from cpkcb k join sfxmb i on i.xmmc=k.xmmc where not i.Sfcykc"_s;
}

// Runs once per row of rules_data(), so each broken rule is reported under its own name.
void TestYearGenerator::rules()
{
    QFETCH(QString, violations);
    QCOMPARE(count(violations), qint64(0));
}

// Serial numbers are prefix, yymmdd of the row's date, "001", then a sequence of five digits, or
// four for recharges. Example: a bill on 2026-03-14 must read XH260314001 followed by five digits.
void TestYearGenerator::serialFormats()
{
    struct Format {
        QString sql;
        QRegularExpression pattern;
        QString dateColumn;
    };
    // Prefix, the day as yymmdd, the operator's id, the sequence.
    const QList<Format> formats = {
        {u"select reallsh as n, djrq as d from ftxhhzb"_s, QRegularExpression(u"^XH(\\d{6})001\\d{5}$"_s), {}},
        {u"select czpzh as n, dczrq as d from czpzb"_s, QRegularExpression(u"^CZ(\\d{6})001\\d{4}$"_s), {}},
        {u"select distinct Djh as n, Rkrq as d from cprkbbak"_s, QRegularExpression(u"^RK(\\d{6})001\\d{5}$"_s), {}},
    };
    for (const Format &f : formats) {
        db::Query q(db());
        q.setSql(f.sql);
        q.open();
        // Each statement must return rows, so an empty table cannot pass the format check without
        // being tested.
        QVERIFY(q.recordCount() > 0);
        for (q.first(); !q.eof(); q.next()) {
            const QRegularExpressionMatch m = f.pattern.match(q.text(u"n"_s));
            QVERIFY2(m.hasMatch(), qPrintable(q.text(u"n"_s)));
            // The captured date part must equal the row's own date column formatted yyMMdd.
            QCOMPARE(m.captured(1), q.date(u"d"_s).toString(u"yyMMdd"_s));
        }
    }
}

// The reference digest is of the seed-7 year made in initTestCase. The same call in a new context
// must reproduce it exactly, while seed 8 must give another digest.
void TestYearGenerator::sameSeedSameYear()
{
    const QByteArray first = digest(db());
    // The old context is released before the new one is made, for both the seed-7 and seed-8 runs.
    m_ctx.reset();
    m_ctx = std::make_unique<TestContext>();
    bench::generateYear(db(), bench::YearSize::small(), 7, LastDay);
    QCOMPARE(digest(db()), first);
    m_ctx.reset();
    m_ctx = std::make_unique<TestContext>();
    bench::generateYear(db(), bench::YearSize::small(), 8, LastDay);
    QVERIFY(digest(db()) != first);
}

QTEST_MAIN(TestYearGenerator)
#include "tst_yeargenerator.moc"
