/*
 * Insert helpers that give each test the table, line, item, reservation, type and period rows it
 * needs, filling the columns a test does not care about with fixed values, plus readers of one
 * table row by fjh. Each call runs its own statements on the connection passed in.
 */
#include "tests/tables/tablerows.h"
#include "core/db/query.h"

namespace tablerows {

void addTable(db::Database &database, const QString &fjh, const QString &state, const QString &type)
{
    db::Query q(database);
    // Fixed values for the remaining columns; fjmc is fjh, a space and the type, so addTable(db,
    // "A1", state, "X") names the row "A1 X".
    q.setSql(QStringLiteral("insert into ftb(fjh,fjmc,fjzt,ftlx,edrs,sfjf,xybxs,dybxs,bxfy,xh) "
                            "values(:fjh,:fjmc,:fjzt,:ftlx,4,:sfjf,30,60,0,1)"));
    q.setParam(QStringLiteral("fjh"), fjh);
    q.setParam(QStringLiteral("fjmc"), fjh + u' ' + type);
    q.setParam(QStringLiteral("fjzt"), state);
    q.setParam(QStringLiteral("ftlx"), type);
    q.setBool(QStringLiteral("sfjf"), false);
    q.exec();
}

void addLine(db::Database &database, const QString &fjh, const QString &amount)
{
    db::Query q(database);
    // One Money parsed from amount is bound to Yfhdj, Xsje and Zkhje alike, with xh, Sl and Zkd
    // fixed at 1, 1 and 10.
    q.setSql(QStringLiteral("insert into ftxhmxlsb(xh,Fjh,Xmmc,Sl,Yfhdj,Xsje,Zkd,Zkhje,Dyf) "
                            "values(1,:fjh,:xmmc,1,:je,:je1,10,:je2,:dyf)"));
    q.setParam(QStringLiteral("fjh"), fjh);
    q.setParam(QStringLiteral("xmmc"), QStringLiteral("宫保鸡丁"));
    const Money m = Money::fromText(amount);
    q.setMoney(QStringLiteral("je"), m);
    q.setMoney(QStringLiteral("je1"), m);
    q.setMoney(QStringLiteral("je2"), m);
    q.setParam(QStringLiteral("dyf"), QStringLiteral("否"));
    q.exec();
}

qint64 addItem(db::Database &database, const QString &name, const QString &code, const QString &xl,
               const QString &price, const QString &dl)
{
    db::Query q(database);
    q.setSql(QStringLiteral("insert into sfxmb(xmmc,pyjsm,dl,xl,dw,yhhdj) values(:n,:p,:dl,:xl,:dw,:j)"));
    q.setParam(QStringLiteral("n"), name);
    q.setParam(QStringLiteral("p"), code);
    q.setParam(QStringLiteral("dl"), dl);
    q.setParam(QStringLiteral("xl"), xl);
    q.setParam(QStringLiteral("dw"), QStringLiteral("份"));
    q.setMoney(QStringLiteral("j"), Money::fromText(price));
    // Gives back the id the insert produced, the value itemIid would read back by name.
    return q.insertReturningId();
}

void addReservation(db::Database &database, const QString &fjh, const QDate &day, const QTime &time,
                    const QString &period, const QString &contact)
{
    db::Query q(database);
    // The day and time go in three ways: combined in ydsj, and separately in drq and sj.
    q.setSql(QStringLiteral("insert into ftydb(fjh,fjmc,rs,ydsj,drq,sj,dh,bz,cs,czy) "
                            "values(:fjh,:fjmc,2,:ydsj,:drq,:sj,:dh,:bz,:cs,:czy)"));
    q.setParam(QStringLiteral("fjh"), fjh);
    q.setParam(QStringLiteral("fjmc"), fjh + QStringLiteral(" 大厅"));
    q.setDateTime(QStringLiteral("ydsj"), QDateTime(day, time));
    q.setDate(QStringLiteral("drq"), day);
    q.setTime(QStringLiteral("sj"), time);
    q.setParam(QStringLiteral("dh"), contact);
    q.setParam(QStringLiteral("bz"), QString());
    q.setParam(QStringLiteral("cs"), period);
    q.setParam(QStringLiteral("czy"), QStringLiteral("kqm"));
    q.exec();
}

void addType(db::Database &database, const QString &type)
{
    db::Query q(database);
    q.setSql(QStringLiteral("insert into ftlxb(ftlx) values(:ftlx)"));
    q.setParam(QStringLiteral("ftlx"), type);
    q.exec();
}

void prepareForCheckout(db::Database &database, const QString &fjh)
{
    db::Query q(database);
    q.setSql(QStringLiteral("insert into zbjzfjb(fjh,fjmc) values(:fjh,:fjmc)"));
    q.setParam(QStringLiteral("fjh"), fjh);
    q.setParam(QStringLiteral("fjmc"), fjh);
    q.exec();
}

void setPeriod(db::Database &database, const QString &period, const QString &start, const QString &end)
{
    db::Query q(database);
    // Existing rows of the period are deleted first, so repeated calls do not pile up rows; both
    // start and end empty just removes the period, while one empty side still inserts a row.
    q.setSql(QStringLiteral("delete from ccb where cc= :cc"));
    q.setParam(QStringLiteral("cc"), period);
    q.exec();
    if (start.isEmpty() && end.isEmpty())
        return;
    q.setSql(QStringLiteral("insert into ccb(cc,kssj,jssj) values(:cc,:k,:j)"));
    q.setParam(QStringLiteral("cc"), period);
    q.setParam(QStringLiteral("k"), start);
    q.setParam(QStringLiteral("j"), end);
    q.exec();
}

QVariant tableValue(db::Database &database, const QString &fjh, const QString &column)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select * from ftb where fjh= :fjh"));
    q.setParam(QStringLiteral("fjh"), fjh);
    q.open();
    // Reads the first matching row; no matching row gives a null QVariant.
    return q.isEmpty() ? QVariant() : q.value(column);
}

QString stateOf(db::Database &database, const QString &fjh)
{
    return db::Query::textOf(tableValue(database, fjh, QStringLiteral("fjzt")));
}

qint64 count(db::Database &database, const QString &table, const QString &where, const QString &fjh)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select count(*) as expr1001 from ") + table
             + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
    // Only a non-null fjh is bound, so a where naming :fjh needs one; an empty but non-null text
    // is still bound.
    if (!fjh.isNull())
        q.setParam(QStringLiteral("fjh"), fjh);
    q.open();
    return q.integer(QStringLiteral("expr1001"));
}

} // namespace tablerows
