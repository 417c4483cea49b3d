// The generator writes a bill's rows as the checkout posting would: a bill of
// the generated year is taken back to the cashier's desk (its lines put back
// as work lines, its table occupied and prepared, its stock, card balance and points as
// they were before it), posted through the checkout posting with the same
// input, and the rows the posting writes are compared with the generator's.

#include "core/dbhouse.h"
#include "checkout/posting.h"
#include "core/db/query.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "bench/yeargenerator.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::TestContext;

namespace {

const QDate LastDay(2026, 3, 14);

// Every row of a statement as text, row after row.
QStringList rows(db::Database &database, const QString &sql, const QString &bill)
{
    db::Query q(database);
    q.setSql(sql);
    q.setParam(u"r"_s, bill);
    q.open();
    QStringList out;
    for (int row = 0; row < q.recordCount(); ++row) {
        QStringList values;
        for (int c = 0; c < q.fieldNames().size(); ++c)
            values << q.fieldNames().at(c) + u'=' + db::Query::textOf(q.valueAt(row, c));
        out << values.join(u' ');
    }
    return out;
}

void execForBill(db::Database &database, const QString &sql, const QString &bill)
{
    db::Query q(database);
    q.setSql(sql);
    q.setParam(u"r"_s, bill);
    q.exec();
}

const QString HeaderRows = u"select fjh,fjmc,zdlsh,sgdh,rs,djsj,djrq,czy,yfhdj,xsje,zkd,zkhje,fwy,khkh,btje,cbje,qtje,"
                           "lsxje,zjje,Sgsryhje,fpje,jzfs,jzsj,jzr,reallsh,nyf,sfybz from ftxhhzb where reallsh= :r"_s;
const QString LineRows = u"select iid,xh,Fjh,Fjmc,Zdlsh,Sgdh,reallsh,Rs,Djsj,Djrq,Czy,Xmmc,Pyjsm,Sl,Yfhdj,Xsje,Zkd,Zkhje,"
                         "Fwy,Dyf,Khkh,Jzfs,Jzsj,dw,tdyy,xmmcbz,zkdj,dl,xl,jzr,bz,hbbz from ftxhmxb where reallsh= :r "
                         "order by iid"_s;
const QString CommissionRows = u"select ygxm,xmmc,sl,dwtcje,ztcje,rq,zdlsh,xmdj from ygtcb where zdlsh= :r "
                               "order by xmmc"_s;
const QString VoucherRows = u"select xhpzh,khkh,khmc,yhhje,xye,jsr,rq,yye,yhje,sfzh,drq,xhzt,djh,fd,xhje,kzk,kbz "
                            "from xhpzhhz where xhpzh= :r"_s;
const QString PointRows = u"select reallsh,khkh,bcjf,rq,czy from xfjfhzb where reallsh= :r"_s;
const QString CardRows = u"select khkh,ye,kdhzjf from fkb where khkh=(select khkh from ftxhhzb where reallsh= :r)"_s;
const QString StockRows = u"select xmmc,kcsl from cpkcb where xmmc in (select xmmc from ftxhmxb where reallsh= :r) "
                          "order by xmmc"_s;

} // namespace

class TestGeneratorPosting : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void initTestCase() { m_ctx = std::make_unique<TestContext>(); bench::generateYear(db(), bench::YearSize::small(), 3, LastDay); }
    void cleanupTestCase() { m_ctx.reset(); }

    void sameRowsAsThePosting_data();
    void sameRowsAsThePosting();

private:
    std::unique_ptr<TestContext> m_ctx;
};

void TestGeneratorPosting::sameRowsAsThePosting_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("index");
    for (const auto &[text, index] : {std::pair{"现金结帐", 0}, {"银联卡结帐", 2}, {"签单", 11}, {"现金+赠卷", 10},
                                       {"储值卡结帐", 7}, {"非储值卡结帐", 12}})
        QTest::newRow(text) << QString::fromUtf8(text) << index;
}

void TestGeneratorPosting::sameRowsAsThePosting()
{
    QFETCH(QString, method);
    QFETCH(int, index);
    // The last bill of the method that has no invoice (the dialog's invoice
    // field is not part of what the generator varies per method).
    db::Query q(db());
    q.setSql(u"select reallsh,fjh,fjmc,xsje,Sgsryhje,zjje,khkh,jzsj,jzr from ftxhhzb where jzfs= :m and fpje=0 "
             "order by reallsh desc"_s);
    q.setParam(u"m"_s, method);
    q.open();
    QVERIFY(!q.isEmpty());
    const QString bill = q.text(u"reallsh"_s);
    const QDateTime settled = q.dateTime(u"jzsj"_s);

    const QStringList header = rows(db(), HeaderRows, bill);
    const QStringList lines = rows(db(), LineRows, bill);
    const QStringList commission = rows(db(), CommissionRows, bill);
    const QStringList vouchers = rows(db(), VoucherRows, bill);
    const QStringList points = rows(db(), PointRows, bill);
    const QStringList card = rows(db(), CardRows, bill);
    const QStringList stock = rows(db(), StockRows, bill);

    // Back to the desk: the stock, card and points before the bill, the lines
    // as work lines (as the order entry wrote them), the table prepared; rows
    // taken in the order every transaction takes them.
    {
        db::TransactionGuard tx(db());
        execForBill(db(), u"insert into ftjzmxlsb select * from ftxhmxb where reallsh= :r"_s, bill);
        execForBill(db(), u"insert into zbjzfjb(fjh,fjmc) select fjh,fjmc from ftb where fjh=(select fjh from ftjzmxlsb where reallsh= :r "
                   "order by iid limit 1)"_s,
             bill);
        // Occupied by the bill's party, whose guests the bill counts.
        execForBill(db(), u"update ftb set fjzt='占用', xhrs=(select max(l.rs) from ftjzmxlsb l where l.reallsh= :r) "
                   "where fjh in (select fjh from zbjzfjb)"_s,
             bill);
        // For a card the dialog has re-rated the lines with the card's rate when
        // the card number was entered; the other lines are as entered.
        const bool card = index == 7 || index == 12;
        execForBill(db(), (card ? u"update ftjzmxlsb set jzr=null,jzfs=null,jzsj=null,khkh=null"_s
                         : u"update ftjzmxlsb set jzr=null,jzfs=null,jzsj=null,khkh=null,zkd=10,zkhje=xsje,zkdj=yfhdj"_s)
                 + u" where reallsh= :r"_s,
             bill);
        const QString cardNo = q.text(u"khkh"_s);
        for (const QString &table : {u"ygtcb where zdlsh"_s, u"ftxhmxb where reallsh"_s, u"ftxhhzb where reallsh"_s})
            execForBill(db(), u"delete from "_s + table + u"= :r"_s, bill);
        db::Query cardBack(db());
        cardBack.setSql(u"update fkb set ye=ye+coalesce((select v.yhhje from xhpzhhz v where v.xhpzh= :r and v.kbz='是'),0), "
                        "kdhzjf=kdhzjf-coalesce((select p.bcjf from xfjfhzb p where p.reallsh= :r),0) where khkh= :k"_s);
        cardBack.setParam(u"r"_s, bill);
        cardBack.setParam(u"k"_s, cardNo);
        cardBack.exec();
        for (const QString &table : {u"xhpzhhz where xhpzh"_s, u"xfjfhzb where reallsh"_s})
            execForBill(db(), u"delete from "_s + table + u"= :r"_s, bill);
        execForBill(db(), u"update cpkcb set kcsl=kcsl+(select sum(l.sl) from ftjzmxlsb l where l.xmmc=cpkcb.xmmc and l.reallsh= :r) "
                   "where xmmc in (select l.xmmc from ftjzmxlsb l join sfxmb i on i.xmmc=l.xmmc where i.Sfcykc and l.reallsh= :r)"_s,
             bill);
        tx.commit();
    }

    checkout::PostingDesk desk;
    desk.operatorName = q.text(u"jzr"_s);
    desk.userId = u"001"_s;
    desk.now = settled;
    desk.businessDate = settled.date();
    desk.branchCode = u"01"_s;
    desk.stockMode = true;
    checkout::CheckoutInput in;
    in.method = checkout::PaymentMethod(index);
    in.totalText = q.money(u"xsje"_s).toPlainString();
    in.discountText = (index == 10 ? q.money(u"zjje"_s) : q.money(u"Sgsryhje"_s)).toPlainString();
    in.firstTableNo = q.text(u"fjh"_s);
    in.firstTableName = q.text(u"fjmc"_s);
    if (index == 11) {
        db::Query unit(db());
        unit.setSql(u"select dwbh,dwmc from qddwb where dwbh= :k"_s);
        unit.setParam(u"k"_s, q.text(u"khkh"_s));
        unit.open();
        in.unitItem = unit.text(u"dwbh"_s) + u' ' + unit.text(u"dwmc"_s);
    }
    if (index == 7 || index == 12) {
        db::Query holder(db());
        holder.setSql(u"select khmc from fkb where khkh= :k"_s);
        holder.setParam(u"k"_s, q.text(u"khkh"_s));
        holder.open();
        in.cardNo = q.text(u"khkh"_s);
        in.holderName = holder.text(u"khmc"_s);
    }
    const checkout::PostingResult result = checkout::CheckoutPosting(db(), desk).post(in);
    QCOMPARE(int(result.outcome), int(checkout::PostingOutcome::Posted));

    QCOMPARE(rows(db(), HeaderRows, bill), header);
    QCOMPARE(rows(db(), LineRows, bill), lines);
    QCOMPARE(rows(db(), CommissionRows, bill), commission);
    QCOMPARE(rows(db(), VoucherRows, bill), vouchers);
    QCOMPARE(rows(db(), PointRows, bill), points);
    QCOMPARE(rows(db(), CardRows, bill), card);
    QCOMPARE(rows(db(), StockRows, bill), stock);
}

QTEST_MAIN(TestGeneratorPosting)
#include "tst_generatorposting.moc"
