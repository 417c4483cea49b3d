/*
 * Builds a seeded server and a tablet's local file for each test. The constructor fixes the test
 * clock, then creates and opens the local file. It then writes tables, table types,
 * sub-categories, a waiter and three items to the server, giving two of the items pictures.
 * download() and otherTablet() copy that server data into the fixture's file or into a fresh
 * second file. value() and count() run one query on either side.
 */
#include "tests/tablet/tabletfixture.h"
#include "core/dbhouse.h"
#include "tablet/localfile.h"
#include "tablet/masterdownload.h"
#include "core/db/query.h"
#include "tests/tables/tablerows.h"

#include <QBuffer>
#include <QImageWriter>

using namespace Qt::StringLiterals;

namespace tabletfixture {

Fixture::Fixture() : m_ctx(std::make_unique<testsupport::TestContext>())
{
    // The clock is set before anything is written, so every timestamp the fixture or later uploads
    // records is this fixed moment.
    m_ctx->clock().set(QDateTime(QDate(2026, 3, 15), QTime(18, 5, 9)));
    m_localPath = tablet::localFilePath(m_ctx->tempPath(u"tablet"_s));
    tablet::createLocalFile(m_localPath);
    m_local = std::make_unique<db::Database>(tablet::localFileSettings(m_localPath));
    if (!tablet::openLocalFile(*m_local, m_localPath))
        throw std::runtime_error("local file");

    db::Database &s = server();
    tablerows::addTable(s, u"A01"_s, u"空闲"_s);
    tablerows::addTable(s, u"A02"_s, u"占用"_s);
    tablerows::addTable(s, u"B01"_s, u"空闲"_s, u"包厢"_s);
    db::Query q(s);
    // B01 gets a room-fee flag, a waiter and a serial, so the download has values other than
    // defaults to carry across.
    q.setSql(u"update ftb set sfjf= :sfjf, fwy= :fwy, zdlsh= :zdlsh where fjh= :fjh"_s);
    q.setBool(u"sfjf"_s, true);
    q.setParam(u"fwy"_s, u"王五"_s);
    q.setParam(u"zdlsh"_s, u"XH0001"_s);
    q.setParam(u"fjh"_s, u"B01"_s);
    q.exec();
    tablerows::addType(s, u"大厅"_s);
    tablerows::addType(s, u"包厢"_s);
    for (const QString &xl : {u"热菜"_s, u"汤类"_s}) {
        q.setSql(u"insert into xlb(xllx) values(:x)"_s);
        q.setParam(u"x"_s, xl);
        q.exec();
    }
    q.setSql(u"insert into fwydjb(xh,ygxm,ygxb,nl,pyjsm) values(1,:n,:b,30,:p)"_s);
    q.setParam(u"n"_s, u"王五"_s);
    q.setParam(u"b"_s, u"男"_s);
    q.setParam(u"p"_s, u"WW"_s);
    q.exec();
    tablerows::addItem(s, u"红烧鱼"_s, u"HSY"_s, u"热菜"_s, u"30"_s);
    tablerows::addItem(s, u"汉水汤"_s, u"HST"_s, u"汤类"_s, u"12.5"_s);
    tablerows::addItem(s, u"米饭"_s, u"MF"_s, u"主食"_s, u"2"_s);
    addPicture(u"红烧鱼"_s, pictureBytes(QSize(64, 48), "PNG"));
    addPicture(u"汉水汤"_s, pictureBytes(QSize(40, 30), "BMP"));
    // 米饭 has no picture.
}

Fixture::~Fixture()
{
    // The local database is closed before the context is released, because its file lies under the
    // context's temporary path.
    m_local.reset();
    m_ctx.reset();
}

db::Database &Fixture::server()
{
    return dbhouse().adoacccon;
}

QByteArray Fixture::pictureBytes(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes into memory with the format named by the caller, so pictures can be seeded in
    // formats that the download has to convert.
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

void Fixture::addPicture(const QString &xmmc, const QByteArray &bytes)
{
    db::Query q(server());
    q.setSql(u"insert into x_tpb(xmmc,tp) values(:x,:tp)"_s);
    q.setParam(u"x"_s, xmmc);
    q.setParam(u"tp"_s, bytes);
    q.exec();
}

void Fixture::download()
{
    tablet::MasterDownload(server(), local()).run();
}

std::unique_ptr<db::Database> Fixture::otherTablet()
{
    // A path of its own gives a second file, separate from the fixture's, which is downloaded
    // before it is handed back.
    const QString path = tablet::localFilePath(m_ctx->tempPath(u"tablet2"_s));
    tablet::createLocalFile(path);
    auto other = std::make_unique<db::Database>(tablet::localFileSettings(path));
    if (!tablet::openLocalFile(*other, path))
        throw std::runtime_error("second local file");
    tablet::MasterDownload(server(), *other).run();
    return other;
}

QVariant value(db::Database &database, const QString &sql, const QString &fjh)
{
    db::Query q(database);
    q.setSql(sql);
    // A null fjh binds nothing, so the SQL must then hold no :fjh placeholder.
    if (!fjh.isNull())
        q.setParam(u"fjh"_s, fjh);
    q.open();
    // An empty result answers an invalid QVariant instead of failing.
    return q.isEmpty() ? QVariant() : q.valueAt(0, 0);
}

qint64 count(db::Database &database, const QString &sql, const QString &fjh)
{
    return db::Query::integerOf(value(database, sql, fjh));
}

} // namespace tabletfixture
