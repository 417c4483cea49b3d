#include "bench/postingbill.h"

#include "checkout/posting.h"
#include "core/db/query.h"
#include "db/schema.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace bench {

namespace {

const QString Table = QStringLiteral("P001");
const QString Serial = QStringLiteral("XH26031500900001");

QString lineColumns()
{
    QStringList names;
    for (const db::Column &c : db::orderLineColumns())
        names << c.name;
    return names.join(u',');
}

void exec(db::Database &database, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(database.handle());
    bool ok = false;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        if (!q.prepare(sql))
            throw std::runtime_error(sql.toStdString());
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    const int columns = q.record().count();
    QString value;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            value = q.value(c).toString();
    }
}

} // namespace

void preparePostingBill(db::Database &database, int lines)
{
    db::TransactionGuard guard(database);
    db::Query q(database);
    q.setSql(QStringLiteral("insert into ftb (fjh, fjmc, fjzt, Zdlsh, xhrs, fwy) values (:h, :m, :z, :s, 4, :w)"));
    q.setParam(QStringLiteral("h"), Table);
    q.setParam(QStringLiteral("m"), Table + QStringLiteral(" 大厅"));
    q.setParam(QStringLiteral("z"), QStringLiteral("占用"));
    q.setParam(QStringLiteral("s"), Serial);
    q.setParam(QStringLiteral("w"), QStringLiteral("小李"));
    q.exec();
    const QStringList categories{QStringLiteral("吧台"), QStringLiteral("厨部"), QStringLiteral("其它")};
    const QDateTime opened = QDateTime::currentDateTime().addSecs(-3600);
    for (int i = 0; i < lines; ++i) {
        const QString item = QStringLiteral("菜品%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString dl = categories.at(i % 3);
        q.setSql(QStringLiteral("insert into sfxmb (xmmc, dl, xl, Sfcyyf, sfcyjf, Ygtc, Sfcykc) "
                                "values (:n, :dl, :xl, :yf, :jf, :tc, :kc)"));
        q.setParam(QStringLiteral("n"), item);
        q.setParam(QStringLiteral("dl"), dl);
        q.setParam(QStringLiteral("xl"), dl);
        q.setBool(QStringLiteral("yf"), i % 4 != 0);
        q.setBool(QStringLiteral("jf"), true);
        q.setMoney(QStringLiteral("tc"), Money::fromWhole(i % 2));
        q.setBool(QStringLiteral("kc"), i % 3 == 0);
        q.exec();
        q.setSql(QStringLiteral("insert into cpkcb (xmmc, cplb, kcsl) values (:n, :c, 100)"));
        q.setParam(QStringLiteral("n"), item);
        q.setParam(QStringLiteral("c"), dl);
        q.exec();
        const Money price = Money::fromWhole(10 + i % 40);
        const double quantity = 1 + i % 3;
        q.setSql(QStringLiteral("insert into ftxhmxlsb (Fjh, Fjmc, Zdlsh, Rs, Djsj, Djrq, Czy, Xmmc, xmmcbz, dl, Sl,"
                                " Yfhdj, Xsje, Zkd, Zkhje, zkdj, Fwy) values (:h, :m, :s, 4, :t, :d, :c, :x, :x2, :dl,"
                                " :sl, :p, :a, 10, :a2, :p2, :w)"));
        q.setParam(QStringLiteral("h"), Table);
        q.setParam(QStringLiteral("m"), Table + QStringLiteral(" 大厅"));
        q.setParam(QStringLiteral("s"), Serial);
        q.setDateTime(QStringLiteral("t"), opened);
        q.setDate(QStringLiteral("d"), opened.date());
        q.setParam(QStringLiteral("c"), QStringLiteral("bench"));
        q.setParam(QStringLiteral("x"), item);
        q.setParam(QStringLiteral("x2"), item);
        q.setParam(QStringLiteral("dl"), dl);
        q.setParam(QStringLiteral("sl"), quantity);
        q.setMoney(QStringLiteral("p"), price);
        q.setMoney(QStringLiteral("a"), price.times(quantity));
        q.setMoney(QStringLiteral("a2"), price.times(quantity));
        q.setMoney(QStringLiteral("p2"), price);
        q.setParam(QStringLiteral("w"), QStringLiteral("小李"));
        q.exec();
    }
    q.setSql(QStringLiteral("insert into zbjzfjb (fjh, fjmc) select fjh, fjmc from ftb where fjh = :h"));
    q.setParam(QStringLiteral("h"), Table);
    q.exec();
    q.setSql(QStringLiteral("insert into ftjzmxlsb (%1) select %1 from ftxhmxlsb where fjh = :h").arg(lineColumns()));
    q.setParam(QStringLiteral("h"), Table);
    q.exec();
    guard.commit();
}

void postPreparedBill(db::Database &database, bool manualRate)
{
    checkout::PostingDesk desk;
    desk.operatorName = QStringLiteral("bench");
    desk.userId = QStringLiteral("009");
    desk.now = QDateTime::currentDateTime();
    desk.businessDate = desk.now.date();
    desk.branchCode = QStringLiteral("01");
    desk.stockMode = true;
    checkout::CheckoutInput in;
    in.method = checkout::PaymentMethod::Cash;
    in.totalText = QStringLiteral("1000000");
    in.discountText = QStringLiteral("0");
    in.manualDiscount = manualRate;
    in.rateText = QStringLiteral("9");
    in.firstTableNo = Table;
    in.firstTableName = Table + QStringLiteral(" 大厅");

    database.begin();
    checkout::PostingResult result;
    try {
        result = checkout::CheckoutPosting(database, desk).post(in);
    } catch (...) {
        database.rollback();
        throw;
    }
    database.rollback();
    if (result.outcome != checkout::PostingOutcome::Posted)
        throw std::runtime_error("the prepared bill was not posted");
}

void postPreparedBillBare(db::Database &database, bool manualRate)
{
    const bool sqlite = database.backend() == db::Backend::Sqlite;
    const QDateTime now = QDateTime::currentDateTime();
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    const QString at = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    exec(database, sqlite ? QStringLiteral("begin immediate") : QStringLiteral("begin"));
    exec(database, QStringLiteral(
        "update ftjzmxlsb set sl= (select sum(b.sl) from ftjzmxlsb b where b.xmmc = ftjzmxlsb.xmmc),"
        " xsje= (select sum(b.xsje) from ftjzmxlsb b where b.xmmc = ftjzmxlsb.xmmc),"
        " zkhje= (select sum(b.zkhje) from ftjzmxlsb b where b.xmmc = ftjzmxlsb.xmmc), hbbz= 'N'"
        " where iid in (select min(a.iid) from ftjzmxlsb a where a.hbbz = 'N' group by a.xmmc)"));
    exec(database, QStringLiteral("delete from ftjzmxlsb where exists (select 1 from ftjzmxlsb a"
                                  " where a.xmmc = ftjzmxlsb.xmmc and a.iid < ftjzmxlsb.iid)"));
    exec(database, QStringLiteral("update ftjzmxlsb set djrq= ?, jzr= ?, jzfs= ?, jzsj= ?, zkd=10, reallsh=zdlsh"),
         {today, QStringLiteral("bench"), QStringLiteral("现金结帐"), at});
    if (manualRate)
        exec(database, QStringLiteral("update ftjzmxlsb set zkd= 9, zkhje= xsje * 9 / 10, zkdj= zkdj * 9 / 10"
                                      " where sl <> 0 and xmmc in (select xmmc from sfxmb where Sfcyyf = true)"));
    exec(database, QStringLiteral("select * from ftjzmxlsb order by dl, iid"));
    exec(database, QStringLiteral("insert into ftxhmxb(%1) select %1 from ftjzmxlsb").arg(lineColumns()));
    exec(database, QStringLiteral(
        "insert into ftxhhzb(fjh,fjmc,zdlsh,xsje,zkd,zkhje,btje,cbje,qtje,jzfs,jzsj,jzr,reallsh,nyf)"
        " values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
         {Table, Table, Serial, 1000000, 9.0, 900000, 1, 2, 3, QStringLiteral("现金结帐"), at,
          QStringLiteral("bench"), Serial, now.toString(QStringLiteral("yyyyMM"))});
    exec(database, QStringLiteral(
        "insert into ygtcb(ygxm,xmmc,sl,dwtcje,ztcje,rq,zdlsh,xmdj)"
        " select w.fwy, w.xmmcbz, w.sl, s.Ygtc, s.Ygtc * w.sl, w.djrq, w.reallsh, w.yfhdj"
        " from ftjzmxlsb w join sfxmb s on s.xmmc = w.xmmc where s.Ygtc > 0"));
    exec(database, QStringLiteral(
        "update cpkcb set kcsl= kcsl - (select sum(w.sl) from ftjzmxlsb w where w.xmmc = cpkcb.xmmc)"
        " where xmmc in (select w.xmmc from ftjzmxlsb w join sfxmb s on s.xmmc = w.xmmc where s.Sfcykc = true)"));
    exec(database, QStringLiteral("delete from ftxhmxlsb where fjh in (select fjh from zbjzfjb)"));
    exec(database, QStringLiteral("delete from ftjzmxlsb"));
    exec(database, QStringLiteral("update ftb set fjzt= '空闲' where fjh in (select fjh from zbjzfjb)"));
    exec(database, QStringLiteral("delete from zbjzfjb"));
    exec(database, QStringLiteral("rollback"));
}

} // namespace bench
