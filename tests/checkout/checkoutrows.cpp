#include "tests/checkout/checkoutrows.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace checkoutrows {

void addTable(db::Database &database, const TableSpec &table)
{
    db::Query q(database);
    q.setSql(u"insert into ftb(fjh,fjmc,fjzt,ftlx,sfjf,bxfy,fwy,xhrs,sgdh,zdlsh,rq,djsj,xh) "
             u"values(:fjh,:fjmc,:fjzt,:ftlx,:sfjf,:bxfy,:fwy,:xhrs,:sgdh,:zdlsh,:rq,:djsj,1)"_s);
    q.setParam(u"fjh"_s, table.fjh);
    q.setParam(u"fjmc"_s, table.fjh + u' ' + table.name);
    q.setParam(u"fjzt"_s, table.state);
    q.setParam(u"ftlx"_s, table.name);
    q.setBool(u"sfjf"_s, table.privateRoom);
    if (table.hourlyRate.isEmpty())
        q.setParam(u"bxfy"_s, QVariant());
    else
        q.setMoney(u"bxfy"_s, Money::fromText(table.hourlyRate));
    q.setParam(u"fwy"_s, table.waiter);
    q.setParam(u"xhrs"_s, table.guests);
    q.setParam(u"sgdh"_s, table.manualNumber);
    q.setParam(u"zdlsh"_s, table.serial.isEmpty() ? u"XH"_s + table.fjh : table.serial);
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
    return q.insertReturningId();
}

QList<WorkLine> workLines(db::Database &database)
{
    db::Query q(database);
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
    q.setSql(u"select fjh from %1 order by iid"_s.arg(table));
    q.open();
    QStringList list;
    for (q.first(); !q.eof(); q.next())
        list << q.text(u"fjh"_s);
    return list;
}

QString snapshot(db::Database &database)
{
    QString text;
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

} // namespace checkoutrows
