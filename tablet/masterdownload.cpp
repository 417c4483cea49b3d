#include "tablet/masterdownload.h"
#include "core/db/database.h"
#include "core/db/forwardquery.h"
#include "tables/items/itempictures.h"
#include "core/db/query.h"

#include <QColor>
#include <QImage>

using namespace Qt::StringLiterals;

namespace tablet {

namespace {

// A picture that could not be decoded is stored as a blank of this size, in
// the background colour of the picture views.
constexpr QSize BlankSize(160, 120);
const QColor BlankColour(235, 242, 255);

void clearLocal(db::Database &local, const QString &table)
{
    db::Query q(local);
    q.setSql(u"delete from "_s + table);
    q.exec();
}

} // namespace

MasterDownload::MasterDownload(db::Database &server, db::Database &local) : m_server(server), m_local(local) {}

QString MasterDownload::confirmQuestion() { return u"您确定要更新数据吗"_s; }
QString MasterDownload::successMessage() { return u"数据更新成功！"_s; }
QString MasterDownload::notConnectedMessage() { return u"后台数据库连接不成功！"_s; }

QByteArray MasterDownload::toLocalPicture(const QByteArray &stored)
{
    QImage picture = tables::ItemPictures::decode(stored);
    if (picture.isNull()) {
        picture = QImage(BlankSize, QImage::Format_RGB32);
        picture.fill(BlankColour);
    }
    return tables::ItemPictures::toJpeg(picture);
}

void MasterDownload::run(const std::function<void(int)> &progress)
{
    auto report = [&](int percent) {
        if (progress)
            progress(percent);
    };
    db::TransactionGuard guard(m_local);
    report(0);
    copyItems();
    report(20);
    copyPictures();
    report(60);
    copyTables();
    report(80);
    copyWaiters();
    copyList(u"ftlxb"_s, u"ftlx"_s);
    copyList(u"xlb"_s, u"xllx"_s);
    guard.commit();
    report(100);
}

void MasterDownload::copyItems()
{
    clearLocal(m_local, u"sfxmb"_s);
    db::Query read(m_server);
    read.setSql(u"select xmmc,dl,xl,dw,cbdj,yhhdj,Sfcykc,sfcyjf,Sfcyyf,pyjsm,ygtc from sfxmb order by xmmc "_s);
    db::ForwardQuery rows(m_server);
    rows.open(read);
    db::Query insert(m_local);
    insert.setReusePrepared(true);
    insert.setSql(u"insert into sfxmb(xh,xmmc,dl,xl,dw,cbdj,yhhdj,Sfcykc,sfcyjf,Sfcyyf,Pyjsm,Ygtc)"
                  " values(1,:xmmc,:dl,:xl,:dw,:cbdj,:yhhdj,:Sfcykc,:sfcyjf,:Sfcyyf,:Pyjsm,:Ygtc )"_s);
    while (rows.next()) {
        for (const QString &c : {u"xmmc"_s, u"dl"_s, u"xl"_s, u"dw"_s})
            insert.setParam(c, rows.text(c));
        insert.setMoney(u"cbdj"_s, rows.money(u"cbdj"_s));
        insert.setMoney(u"yhhdj"_s, rows.money(u"yhhdj"_s));
        insert.setBool(u"Sfcykc"_s, rows.boolean(u"Sfcykc"_s));
        insert.setBool(u"sfcyjf"_s, rows.boolean(u"sfcyjf"_s));
        insert.setBool(u"Sfcyyf"_s, rows.boolean(u"Sfcyyf"_s));
        insert.setParam(u"Pyjsm"_s, rows.text(u"pyjsm"_s));
        insert.setMoney(u"Ygtc"_s, rows.money(u"ygtc"_s));
        insert.exec();
    }
}

void MasterDownload::copyPictures()
{
    clearLocal(m_local, u"x_tpb"_s);
    db::Query read(m_server);
    read.setSql(u"select xmmc,tp from x_tpb order by xmmc "_s);
    db::ForwardQuery rows(m_server);
    rows.open(read);
    db::Query insert(m_local);
    insert.setReusePrepared(true);
    insert.setSql(u"insert into x_tpb(xmmc,tp) values(:xmmc,:tp)"_s);
    const int tp = rows.fieldIndex(u"tp"_s);
    while (rows.next()) {
        insert.setParam(u"xmmc"_s, rows.text(u"xmmc"_s));
        insert.setParam(u"tp"_s, toLocalPicture(rows.value(tp).toByteArray()));
        insert.exec();
    }
}

void MasterDownload::copyTables()
{
    clearLocal(m_local, u"ftb"_s);
    db::Query read(m_server);
    read.setSql(u"select fjh,fjmc,fjzt,ftlx,edrs,xhrs,sfjf,bxfy,bxlfy,fwy,sgdh,zdlsh,ksjzf,rq,djsj from ftb order by fjh "_s);
    db::ForwardQuery rows(m_server);
    rows.open(read);
    db::Query insert(m_local);
    insert.setReusePrepared(true);
    insert.setSql(u"insert into ftb(xh,fjh,fjmc,fjzt,ftlx,edrs,sfjf,xybxs,dybxs,bxfy,fwy,xhrs,sgdh,zdlsh,rq,djsj,ksjzf,bxlfy)"
                  " values(1,:fjh,:fjmc,:fjzt,:ftlx,:edrs,:sfjf,30,60,:bxfy,:fwy,:xhrs,:sgdh,:zdlsh,:rq,:djsj,:ksjzf,:bxlfy)"_s);
    while (rows.next()) {
        for (const QString &c : {u"fjh"_s, u"fjmc"_s, u"fjzt"_s, u"ftlx"_s, u"fwy"_s, u"sgdh"_s, u"zdlsh"_s, u"ksjzf"_s})
            insert.setParam(c, rows.text(c));
        insert.setParam(u"edrs"_s, rows.integer(u"edrs"_s));
        insert.setParam(u"xhrs"_s, rows.integer(u"xhrs"_s));
        insert.setBool(u"sfjf"_s, rows.boolean(u"sfjf"_s));
        insert.setMoney(u"bxfy"_s, rows.money(u"bxfy"_s));
        insert.setMoney(u"bxlfy"_s, rows.money(u"bxlfy"_s));
        insert.setDateTime(u"rq"_s, rows.dateTime(u"rq"_s));
        insert.setDateTime(u"djsj"_s, rows.dateTime(u"djsj"_s));
        insert.exec();
    }
}

void MasterDownload::copyWaiters()
{
    clearLocal(m_local, u"fwydjb"_s);
    db::Query read(m_server);
    read.setSql(u"select ygxm,ygxb,nl,gw,bmmc,jtzz,lxfs,sfzh,pyjsm from fwydjb order by ygxm "_s);
    db::ForwardQuery rows(m_server);
    rows.open(read);
    db::Query insert(m_local);
    insert.setReusePrepared(true);
    insert.setSql(u"insert into fwydjb(xh,ygxm,ygxb,nl,gw,bmmc,jtzz,lxfs,sfzh,pyjsm)"
                  " values(1,:ygxm,:ygxb,:nl,:gw,:bmmc,:jtzz,:lxfs,:sfzh,:pyjsm)"_s);
    while (rows.next()) {
        for (const QString &c : {u"ygxm"_s, u"ygxb"_s, u"gw"_s, u"bmmc"_s, u"jtzz"_s, u"lxfs"_s, u"sfzh"_s, u"pyjsm"_s})
            insert.setParam(c, rows.text(c));
        insert.setParam(u"nl"_s, rows.integer(u"nl"_s));
        insert.exec();
    }
}

void MasterDownload::copyList(const QString &table, const QString &column)
{
    clearLocal(m_local, table);
    db::Query read(m_server);
    read.setSql(u"select %2 from %1 order by %2 "_s.arg(table, column));
    db::ForwardQuery rows(m_server);
    rows.open(read);
    db::Query insert(m_local);
    insert.setReusePrepared(true);
    insert.setSql(u"insert into %1(%2) values(:v)"_s.arg(table, column));
    while (rows.next()) {
        insert.setParam(u"v"_s, rows.text(column));
        insert.exec();
    }
}

} // namespace tablet
