/*
 * Refreshes the tablet's local copy of the master data from the server. Each local table is
 * described by a Copy (target table, server order and column list); copy() empties that table and
 * refills it through a RowCopier reading the server forward-only. run() does every Copy under one
 * local transaction and commits only after the last, reporting progress between steps. Pictures
 * pass through toLocalPicture as they are copied.
 */
#include "tablet/masterdownload.h"
#include "core/db/database.h"
#include "core/db/forwardquery.h"
#include "tables/items/itempictures.h"
#include "tablet/rowcopier.h"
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
    // An empty or undecodable picture becomes a 160×120 blank filled with BlankColour, so every
    // item still gets a JPEG.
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
    // Every copy below runs under this one guard, and commit comes only after the last one; an
    // exception thrown by any copy leaves run() before the commit.
    db::TransactionGuard guard(m_local);
    report(0);
    copy(items());
    report(20);
    copy(pictures());
    report(60);
    copy(diningTables());
    report(80);
    // The waiters and the two pick lists report no progress of their own; after 80 the next report
    // is 100, after the commit.
    copy(waiters());
    copy(list(u"ftlxb"_s, u"ftlx"_s));
    copy(list(u"xlb"_s, u"xllx"_s));
    guard.commit();
    report(100);
}

// Each local table with its columns: what the server's row gives, and the
// values every local row carries.
MasterDownload::Copy MasterDownload::items()
{
    using T = db::ColumnType;
    // xh is written as the literal 1 in every row. Pyjsm and Ygtc are read from the server's
    // lower-case pyjsm and ygtc. The other columns keep their names and are read as text unless a
    // kind is given.
    return {u"sfxmb"_s, u"xmmc"_s,
            {CopiedColumn::literal(u"xh"_s, u"1"_s), {u"xmmc"_s}, {u"dl"_s}, {u"xl"_s}, {u"dw"_s},
             {u"cbdj"_s, T::Money}, {u"yhhdj"_s, T::Money}, {u"Sfcykc"_s, T::Boolean}, {u"sfcyjf"_s, T::Boolean},
             {u"Sfcyyf"_s, T::Boolean}, {u"Pyjsm"_s, T::Text, u"pyjsm"_s}, {u"Ygtc"_s, T::Money, u"ygtc"_s}}};
}

MasterDownload::Copy MasterDownload::pictures()
{
    CopiedColumn tp{u"tp"_s, db::ColumnType::Blob};
    // The conversion runs once per copied row, on the raw blob read from the server.
    tp.convert = [](const QVariant &v) { return QVariant(toLocalPicture(v.toByteArray())); };
    return {u"x_tpb"_s, u"xmmc"_s, {{u"xmmc"_s}, tp}};
}

MasterDownload::Copy MasterDownload::diningTables()
{
    using T = db::ColumnType;
    // xh, xybxs and dybxs are fixed literals in every local row; they are not read from the
    // server.
    return {u"ftb"_s, u"fjh"_s,
            {CopiedColumn::literal(u"xh"_s, u"1"_s), {u"fjh"_s}, {u"fjmc"_s}, {u"fjzt"_s}, {u"ftlx"_s},
             {u"edrs"_s, T::Integer}, {u"sfjf"_s, T::Boolean}, CopiedColumn::literal(u"xybxs"_s, u"30"_s),
             CopiedColumn::literal(u"dybxs"_s, u"60"_s), {u"bxfy"_s, T::Money}, {u"fwy"_s}, {u"xhrs"_s, T::Integer},
             {u"sgdh"_s}, {u"zdlsh"_s}, {u"rq"_s, T::DateTime}, {u"djsj"_s, T::DateTime}, {u"ksjzf"_s},
             {u"bxlfy"_s, T::Money}}};
}

MasterDownload::Copy MasterDownload::waiters()
{
    return {u"fwydjb"_s, u"ygxm"_s,
            {CopiedColumn::literal(u"xh"_s, u"1"_s), {u"ygxm"_s}, {u"ygxb"_s}, {u"nl"_s, db::ColumnType::Integer},
             {u"gw"_s}, {u"bmmc"_s}, {u"jtzz"_s}, {u"lxfs"_s}, {u"sfzh"_s}, {u"pyjsm"_s}}};
}

MasterDownload::Copy MasterDownload::list(const QString &table, const QString &column)
{
    // One text column of the same name, read and ordered by itself.
    return {table, column, {{column}}};
}

// Empties the local table and fills it with the server's rows in the order given.
void MasterDownload::copy(const Copy &c)
{
    // Emptied inside the run's transaction, so the delete is undone along with everything else if
    // a later step fails.
    clearLocal(m_local, c.table);
    RowCopier copier(m_local, c.table, c.columns);
    db::Query read(m_server);
    // The select list comes from the copier, so it matches the insert's read columns.
    read.setSql(copier.selectSql(c.table) + u" order by "_s + c.orderBy);
    db::ForwardQuery rows(m_server);
    rows.open(read);
    copier.copy(rows);
}

} // namespace tablet
