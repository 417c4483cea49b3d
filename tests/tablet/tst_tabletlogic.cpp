// The tablet's logic: the local file, the download, opening a table and
// ordering on the tablet, and the upload, end to end with the back office's
// table map and order lines on the server.

#include "core/dbhouse.h"
#include "tablet/localfile.h"
#include "tablet/masterdownload.h"
#include "tables/orderlines.h"
#include "core/db/query.h"
#include "tables/tablemap.h"
#include "tables/tablemapmodel.h"
#include "tests/tables/tablerows.h"
#include "tests/tablet/tabletfixture.h"
#include "tablet/tabletorders.h"
#include "tablet/tableupload.h"

#include <QBuffer>
#include <QImageReader>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tablet;
using tabletfixture::count;
using tabletfixture::value;

class TestTabletLogic : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_f = std::make_unique<tabletfixture::Fixture>(); }
    void cleanup() { m_f.reset(); }

    void localFileIsNeverCreated();
    void downloadCopiesMasterData();
    void downloadReplacesAndKeepsLines();
    void failedDownloadKeepsOldMenu();
    void stepButtons_data();
    void stepButtons();
    void openTable();
    void orderingByPicture();
    void endToEnd();
    void uploadTwiceLeavesLinesOnce();
    void deskLinesSurviveSecondUpload();
    void failureAtSecondInsertLeavesBothSides();
    void cashierDeskRefuses();
    void settledSerialRefuses();
    void unsentLines();
    void uploadWithoutLines();

private:
    db::Database &server() { return m_f->server(); }
    db::Database &local() { return m_f->local(); }
    TabletOrders orders() { return TabletOrders(local()); }
    TableUpload uploader() { return TableUpload(server(), local(), u"009"_s, QDate(2026, 3, 15)); }
    // Downloads, opens A01 for two guests and orders fish ×1 and soup ×2.
    void openAndOrderA01()
    {
        m_f->download();
        QCOMPARE(orders().openTable(u"A01"_s, u"2"_s, u"王五"_s), TabletOutcome::Done);
        QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);
        QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"汉水汤"_s, u"2"_s, u"kqm"_s), TabletOutcome::Done);
    }
    qint64 serverLines(const QString &where = QString())
    {
        return count(server(), u"select count(*) from ftxhmxlsb where fjh= :fjh"_s + where, u"A01"_s);
    }
    std::unique_ptr<tabletfixture::Fixture> m_f;
};

void TestTabletLogic::localFileIsNeverCreated()
{
    const QString missing = m_f->context().tempPath(u"other/dat/tesvo.db"_s);
    db::Database d(localFileSettings(missing));
    QVERIFY(!openLocalFile(d, missing));
    QVERIFY(!QFileInfo::exists(missing));

    // A file without the local tables is refused as well.
    const QString empty = m_f->context().tempPath(u"empty.db"_s);
    {
        QFile f(empty);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(!openLocalFile(d, empty));

    // The setup makes it once; a second time it leaves it alone.
    QVERIFY(createLocalFile(missing));
    QVERIFY(!createLocalFile(missing));
    QVERIFY(openLocalFile(d, missing));
}

void TestTabletLogic::downloadCopiesMasterData()
{
    QList<int> steps;
    MasterDownload(server(), local()).run([&](int p) { steps << p; });
    QCOMPARE(steps, (QList<int>{0, 20, 60, 80, 100}));

    QCOMPARE(count(local(), u"select count(*) from ftb"_s), 3);
    QCOMPARE(count(local(), u"select count(*) from ftb where xh= 1 and xybxs= 30 and dybxs= 60 "
                            "and (scf is null or scf= '')"_s), 3);
    QCOMPARE(value(local(), u"select fjmc from ftb where fjh= :fjh"_s, u"B01"_s).toString(), u"B01 包厢"_s);
    QCOMPARE(db::Query::booleanOf(value(local(), u"select sfjf from ftb where fjh= :fjh"_s, u"B01"_s)), true);
    QCOMPARE(db::Query::booleanOf(value(local(), u"select sfjf from ftb where fjh= :fjh"_s, u"A01"_s)), false);
    QCOMPARE(value(local(), u"select fwy from ftb where fjh= :fjh"_s, u"B01"_s).toString(), u"王五"_s);
    QCOMPARE(value(local(), u"select zdlsh from ftb where fjh= :fjh"_s, u"B01"_s).toString(), u"XH0001"_s);
    QCOMPARE(value(local(), u"select fjzt from ftb where fjh= :fjh"_s, u"A02"_s).toString(), u"占用"_s);

    QCOMPARE(orders().waiters(), QStringList{u"王五"_s});
    QCOMPARE(orders().tableTypes(), (QStringList{u"包厢"_s, u"大厅"_s}));
    QCOMPARE(orders().categories(), (QStringList{u"汤类"_s, u"热菜"_s}));
    QCOMPARE(count(local(), u"select count(*) from sfxmb where xh= 1"_s), 3);
    db::Query item(local());
    item.setSql(u"select * from sfxmb where xmmc= :x"_s);
    item.setParam(u"x"_s, u"汉水汤"_s);
    item.open();
    QCOMPARE(item.money(u"yhhdj"_s), Money::fromText(u"12.5"_s));
    QCOMPARE(item.text(u"Pyjsm"_s), u"HST"_s);
    QCOMPARE(item.text(u"bzsm"_s), QString());

    // PNG and BMP arrive as JPEG of the same size.
    db::Query pics(local());
    pics.setSql(u"select xmmc, tp from x_tpb order by xmmc"_s);
    pics.open();
    QCOMPARE(pics.recordCount(), 2);
    const QMap<QString, QSize> sizes{{u"红烧鱼"_s, QSize(64, 48)}, {u"汉水汤"_s, QSize(40, 30)}};
    for (pics.first(); !pics.eof(); pics.next()) {
        QByteArray bytes = pics.value(u"tp"_s).toByteArray();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), sizes.value(pics.text(u"xmmc"_s)));
    }
}

void TestTabletLogic::downloadReplacesAndKeepsLines()
{
    openAndOrderA01();
    // The server changes: a table goes, a picture cannot be decoded, no waiter.
    db::Query q(server());
    q.setSql(u"delete from ftb where fjh= 'A02'"_s);
    q.exec();
    q.setSql(u"delete from fwydjb"_s);
    q.exec();
    q.setSql(u"update x_tpb set tp= :tp where xmmc= :x"_s);
    q.setParam(u"tp"_s, QByteArray("not a picture"));
    q.setParam(u"x"_s, u"红烧鱼"_s);
    q.exec();
    m_f->download();

    QCOMPARE(count(local(), u"select count(*) from ftb"_s), 2);
    QCOMPARE(count(local(), u"select count(*) from fwydjb"_s), 0);
    // The server has A01 free: the download brings that state, the lines stay.
    QCOMPARE(value(local(), u"select fjzt from ftb where fjh= :fjh"_s, u"A01"_s).toString(), u"空闲"_s);
    QCOMPARE(count(local(), u"select count(*) from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s), 2);
    // The broken picture is a blank JPEG; the dish is still on the menu.
    QByteArray bytes = value(local(), u"select tp from x_tpb where xmmc= '红烧鱼'"_s).toByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(QImageReader(&buffer).format(), QByteArray("jpeg"));
    QCOMPARE(orders().dishes(TabletOrders::all(), u"A01"_s).size(), 2);
}

void TestTabletLogic::failedDownloadKeepsOldMenu()
{
    m_f->download();
    tablerows::addItem(server(), u"新菜"_s, u"XC"_s, u"热菜"_s, u"8"_s);
    local().failStatementsContaining(u"insert into fwydjb"_s);
    QVERIFY_THROWS_EXCEPTION(db::DbError, m_f->download());
    local().clearInjectedFailures();
    QCOMPARE(count(local(), u"select count(*) from sfxmb"_s), 3);
    QCOMPARE(count(local(), u"select count(*) from x_tpb"_s), 2);
    QCOMPARE(count(local(), u"select count(*) from ftb"_s), 3);
    QCOMPARE(count(local(), u"select count(*) from fwydjb"_s), 1);
}

void TestTabletLogic::stepButtons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("down");
    QTest::newRow("empty") << u""_s << u"1"_s << u"0"_s;
    QTest::newRow("one") << u"1"_s << u"2"_s << u"0"_s;
    QTest::newRow("zero") << u"0"_s << u"1"_s << u"1"_s;
    QTest::newRow("negative") << u"-3"_s << u"-2"_s << u"1"_s;
    QTest::newRow("five") << u"5"_s << u"6"_s << u"4"_s;
    QTest::newRow("decimal") << u"1.5"_s << QString() << QString();
}

void TestTabletLogic::stepButtons()
{
    QFETCH(QString, text);
    QFETCH(QString, up);
    QFETCH(QString, down);
    QCOMPARE(TabletOrders::stepUp(text).value_or(QString()), up);
    QCOMPARE(TabletOrders::stepDown(text).value_or(QString()), down);
}

void TestTabletLogic::openTable()
{
    m_f->download();
    QCOMPARE(orders().tablesOfType(u"大厅"_s), (QStringList{u"A01"_s, u"A02"_s}));
    QCOMPARE(orders().tableName(u"B01"_s), u"B01 包厢"_s);
    QCOMPARE(orders().openTable(u"A01"_s, u"x"_s, u""_s), TabletOutcome::GuestsNotInteger);
    QCOMPARE(orders().openTable(u"A01"_s, u"1.5"_s, u""_s), TabletOutcome::GuestsNotInteger);
    QVERIFY(!orders().isOccupied(u"A01"_s));
    QCOMPARE(orders().openTable(u"A01"_s, u""_s, u""_s), TabletOutcome::Done);
    QVERIFY(orders().isOccupied(u"A01"_s));
    QCOMPARE(count(local(), u"select xhrs from ftb where fjh= :fjh"_s, u"A01"_s), 0);
    QCOMPARE(value(local(), u"select fwy from ftb where fjh= :fjh"_s, u"A01"_s).toString(), QString());

    // Re-opening an occupied table drops its lines and writes the new party.
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);
    QCOMPARE(orders().openTable(u"A01"_s, u"6"_s, u"王五"_s), TabletOutcome::Done);
    QCOMPARE(count(local(), u"select count(*) from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s), 0);
    QCOMPARE(count(local(), u"select xhrs from ftb where fjh= :fjh"_s, u"A01"_s), 6);
    QCOMPARE(value(local(), u"select fwy from ftb where fjh= :fjh"_s, u"A01"_s).toString(), u"王五"_s);
    // A typed number without a row changes nothing.
    QCOMPARE(orders().openTable(u"Z99"_s, u"2"_s, u""_s), TabletOutcome::Done);
    QCOMPARE(count(local(), u"select count(*) from ftb where fjzt= '占用'"_s), 2);  // A01 and A02
}

void TestTabletLogic::orderingByPicture()
{
    m_f->download();
    orders().openTable(u"A01"_s, u"2"_s, u"王五"_s);
    orders().openTable(u"B01"_s, u"2"_s, u""_s);
    QCOMPARE(orders().order(u"B01"_s, u"B01 包厢"_s, u"汉水汤"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);

    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, QString(), u"1"_s, u"kqm"_s), TabletOutcome::NoDishSelected);
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"x"_s, u"kqm"_s), TabletOutcome::QuantityNotNumber);
    QCOMPARE(TabletOrders::messageFor(TabletOutcome::QuantityNotNumber, u"x"_s),
             u"'x' is not a valid floating point value"_s);
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"汉水汤"_s, u"1.5"_s, u"kqm"_s), TabletOutcome::Done);
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"2"_s, u"kqm"_s), TabletOutcome::Done);

    db::Query lines(local());
    orders().readLines(lines, u"A01"_s);
    QCOMPARE(lines.recordCount(), 2);
    QCOMPARE(lines.integer(u"xh"_s), 1);  // B01's line does not count
    QCOMPARE(lines.text(u"xmmc"_s), u"红烧鱼"_s);
    QCOMPARE(lines.real(u"sl"_s), 3.0);
    QCOMPARE(lines.money(u"xsje"_s), Money::fromWhole(90));
    QCOMPARE(lines.money(u"zkhje"_s), Money::fromWhole(90));
    QCOMPARE(lines.text(u"fjmc"_s), u"A01 大厅"_s);
    QCOMPARE(lines.text(u"fwy"_s), u"王五"_s);
    QCOMPARE(lines.integer(u"rs"_s), 2);
    QCOMPARE(lines.text(u"czy"_s), u"kqm"_s);
    QCOMPARE(lines.text(u"dyf"_s), u"否"_s);
    QCOMPARE(lines.text(u"hbbz"_s), u"N"_s);
    lines.next();
    QCOMPARE(lines.integer(u"xh"_s), 2);
    QCOMPARE(lines.money(u"zkhje"_s), Money::fromText(u"18.75"_s));
    QCOMPARE(orders().total(u"A01"_s), Money::fromText(u"108.75"_s));
    QCOMPARE(TabletOrders::totalCaption(orders().total(u"A01"_s)), u"已点菜信息 总计金额:108.75"_s);

    // The grid: dishes with a picture, by name, marked when ordered on the table.
    const QList<Dish> all = orders().dishes(TabletOrders::all(), u"B01"_s);
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].xmmc, u"汉水汤"_s);
    QVERIFY(all[0].ordered);
    QVERIFY(!all[1].ordered);
    QCOMPARE(all[1].picture.size(), QSize(64, 48));
    QCOMPARE(orders().dishes(u"热菜"_s, u"B01"_s).size(), 1);
    QCOMPARE(orders().dishes(u"主食"_s, u"B01"_s).size(), 0);  // rice has no picture

    QCOMPARE(orders().deleteDish(u"A01"_s, QString()), TabletOutcome::NoDishToDelete);
    QCOMPARE(orders().deleteDish(u"A01"_s, u"红烧鱼"_s), TabletOutcome::Done);
    QCOMPARE(orders().total(u"A01"_s), Money::fromText(u"18.75"_s));
    QCOMPARE(count(local(), u"select count(*) from ftxhmxlsb where fjh= :fjh"_s, u"B01"_s), 1);
}

void TestTabletLogic::endToEnd()
{
    openAndOrderA01();
    TableUpload up = uploader();
    QCOMPARE(up.upload(u"A01"_s), UploadOutcome::Uploaded);
    const QString serial = up.serial();
    QCOMPARE(serial, u"XH260315009"_s + u"00001"_s);

    // The back office's table map shows A01 occupied.
    tables::TableMapModel model;
    model.setTables(tables::TableMap(server()).reload(u"所有"_s));
    bool found = false;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex index = model.index(i);
        if (model.data(index, tables::TableMapModel::NumberRole).toString() == u"A01") {
            found = true;
            QCOMPARE(model.data(index, tables::TableMapModel::StateRole).toString(), u"占用"_s);
        }
    }
    QVERIFY(found);
    QCOMPARE(tables::TableMap(server()).linesTotal(u"A01"_s), Money::fromWhole(55));
    QCOMPARE(tablerows::tableValue(server(), u"A01"_s, u"zdlsh"_s).toString(), serial);
    QCOMPARE(tablerows::tableValue(server(), u"A01"_s, u"xhrs"_s).toInt(), 2);
    QCOMPARE(tablerows::tableValue(server(), u"A01"_s, u"fwy"_s).toString(), u"王五"_s);

    // Its order entry lists the two lines with the new serial.
    db::Query q(server());
    q.setSql(u"select * from ftxhmxlsb where fjh= :fjh order by iid"_s);
    q.setParam(u"fjh"_s, u"A01"_s);
    q.open();
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.text(u"xmmc"_s), u"红烧鱼"_s);
    QCOMPARE(q.text(u"zdlsh"_s), serial);
    QCOMPARE(q.text(u"reallsh"_s), serial);
    QCOMPARE(q.text(u"hbbz"_s), u"N"_s);
    QCOMPARE(q.money(u"zkhje"_s), Money::fromWhole(30));
    q.next();
    QCOMPARE(q.text(u"xmmc"_s), u"汉水汤"_s);
    QCOMPARE(q.real(u"sl"_s), 2.0);
    QCOMPARE(q.money(u"xsje"_s), Money::fromWhole(25));
    QCOMPARE(q.dateTime(u"djsj"_s), QDateTime(QDate(2026, 3, 15), QTime(18, 5, 9)));

    // The tablet's rows carry the serial; the overview shows it uploaded.
    QCOMPARE(value(local(), u"select scf from ftb where fjh= :fjh"_s, u"A01"_s).toString(), u"是"_s);
    QCOMPARE(count(local(), u"select count(*) from ftxhmxlsb where zdlsh= :fjh and reallsh= zdlsh"_s, serial), 2);

    // The desk can go on with the table: a line added at the order entry.
    const qint64 rice = value(server(), u"select iid from sfxmb where xmmc= '米饭'"_s).toLongLong();
    QCOMPARE(tables::OrderLines(server(), u"desk"_s).add(u"A01"_s, u"A01 大厅"_s, rice, u"1"_s),
             tables::OrderOutcome::Done);
    QCOMPARE(serverLines(u" and zdlsh= '"_s + serial + u"'"_s), 3);
}

void TestTabletLogic::uploadTwiceLeavesLinesOnce()
{
    openAndOrderA01();
    TableUpload up = uploader();
    QCOMPARE(up.upload(u"A01"_s), UploadOutcome::Uploaded);
    const QString first = up.serial();
    QCOMPARE(up.upload(u"A01"_s), UploadOutcome::Uploaded);
    const QString second = up.serial();
    QVERIFY(first != second);
    QCOMPARE(serverLines(), 2);
    QCOMPARE(serverLines(u" and zdlsh= '"_s + second + u"'"_s), 2);
    QCOMPARE(count(server(), u"select count(*) from zdlshb where zdlsh in ('"_s + first + u"','"_s + second + u"')"_s), 2);
    QCOMPARE(count(local(), u"select count(*) from scjlb"_s), 2);
}

void TestTabletLogic::deskLinesSurviveSecondUpload()
{
    openAndOrderA01();
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    const qint64 rice = value(server(), u"select iid from sfxmb where xmmc= '米饭'"_s).toLongLong();
    QCOMPARE(tables::OrderLines(server(), u"desk"_s).add(u"A01"_s, u"A01 大厅"_s, rice, u"3"_s),
             tables::OrderOutcome::Done);

    // More fish on the tablet, then the second upload.
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"2"_s, u"kqm"_s), TabletOutcome::Done);
    TableUpload up = uploader();
    QCOMPARE(up.upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(serverLines(), 3);
    QCOMPARE(serverLines(u" and xmmc= '米饭' and czy= 'desk'"_s), 1);
    QCOMPARE(serverLines(u" and xmmc= '红烧鱼' and sl= 3"_s), 1);
    QCOMPARE(serverLines(u" and zdlsh= '"_s + up.serial() + u"'"_s), 3);
    QCOMPARE(tables::TableMap(server()).linesTotal(u"A01"_s), Money::fromWhole(90 + 25 + 6));
}

void TestTabletLogic::failureAtSecondInsertLeavesBothSides()
{
    openAndOrderA01();
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    const QString first = value(local(), u"select zdlsh from ftb where fjh= :fjh"_s, u"A01"_s).toString();
    orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s);
    const qint64 serials = count(server(), u"select count(*) from zdlshb"_s);

    TableUpload up = uploader();
    const auto outcome = up.upload(u"A01"_s, [&](int done, int) {
        if (done == 1)
            server().failStatementsContaining(u"insert into ftxhmxlsb"_s);
    });
    server().clearInjectedFailures();
    QCOMPARE(outcome, UploadOutcome::Failed);
    QVERIFY(!up.error().isEmpty());
    // The server: no new serial, the table row and the first upload's lines as they were.
    QCOMPARE(count(server(), u"select count(*) from zdlshb"_s), serials);
    QCOMPARE(tablerows::tableValue(server(), u"A01"_s, u"zdlsh"_s).toString(), first);
    QCOMPARE(serverLines(), 2);
    QCOMPARE(serverLines(u" and zdlsh= '"_s + first + u"' and sl= 1 and xmmc= '红烧鱼'"_s), 1);
    // The tablet: still the first serial, the new quantity not marked as sent.
    QCOMPARE(value(local(), u"select zdlsh from ftb where fjh= :fjh"_s, u"A01"_s).toString(), first);
    QVERIFY(orders().hasUnsentLines(u"A01"_s));
    QCOMPARE(count(local(), u"select count(*) from scjlb where zdlsh= :fjh"_s, first), 2);

    // A later upload goes through and leaves the lines once.
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(serverLines(), 2);
    QCOMPARE(serverLines(u" and xmmc= '红烧鱼' and sl= 2"_s), 1);
}

void TestTabletLogic::cashierDeskRefuses()
{
    openAndOrderA01();
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s);
    tablerows::prepareForCheckout(server(), u"A01"_s);
    const qint64 serials = count(server(), u"select count(*) from zdlshb"_s);
    TableUpload up = uploader();
    QCOMPARE(up.upload(u"A01"_s), UploadOutcome::LockedForCheckout);
    QVERIFY(TableUpload::messageFor(UploadOutcome::LockedForCheckout, u"A01"_s).contains(u"A01"_s));
    QCOMPARE(count(server(), u"select count(*) from zdlshb"_s), serials);
    QCOMPARE(serverLines(u" and sl= 1 and xmmc= '红烧鱼'"_s), 1);
    QVERIFY(orders().hasUnsentLines(u"A01"_s));
}

void TestTabletLogic::settledSerialRefuses()
{
    openAndOrderA01();
    TableUpload up = uploader();
    QCOMPARE(up.upload(u"A01"_s), UploadOutcome::Uploaded);
    // The desk settles the bill: the lines leave the open lines, a header stays.
    db::Query q(server());
    q.setSql(u"insert into ftxhhzb(reallsh,zdlsh,fjh) values(:r,:z,:f)"_s);
    q.setParam(u"r"_s, u"JZ0001"_s);
    q.setParam(u"z"_s, up.serial());
    q.setParam(u"f"_s, u"A01"_s);
    q.exec();
    q.setSql(u"delete from ftxhmxlsb where fjh= 'A01'"_s);
    q.exec();
    tables::TableStates(server()).move(u"A01"_s, tables::TableMove::Checkout, tables::TableState::Occupied);

    const qint64 serials = count(server(), u"select count(*) from zdlshb"_s);
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::AlreadySettled);
    QCOMPARE(count(server(), u"select count(*) from zdlshb"_s), serials);
    QCOMPARE(serverLines(), 0);
    QCOMPARE(tablerows::stateOf(server(), u"A01"_s), u"空闲"_s);
    QCOMPARE(value(local(), u"select scf from ftb where fjh= :fjh"_s, u"A01"_s).toString(), u"已结帐"_s);

    // A new party on the tablet uploads as usual.
    orders().endMeal(u"A01"_s);
    orders().openTable(u"A01"_s, u"3"_s, u""_s);
    orders().order(u"A01"_s, u"A01 大厅"_s, u"汉水汤"_s, u"1"_s, u"kqm"_s);
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(serverLines(), 1);
    QCOMPARE(tablerows::stateOf(server(), u"A01"_s), u"占用"_s);
}

void TestTabletLogic::unsentLines()
{
    openAndOrderA01();
    QVERIFY(orders().hasUnsentLines(u"A01"_s));
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    QVERIFY(!orders().hasUnsentLines(u"A01"_s));
    orders().order(u"A01"_s, u"A01 大厅"_s, u"汉水汤"_s, u"1"_s, u"kqm"_s);
    QVERIFY(orders().hasUnsentLines(u"A01"_s));
    QCOMPARE(value(local(), u"select scf from ftb where fjh= :fjh"_s, u"A01"_s).toString(), QString());

    // End of the meal: the tablet forgets the table, the server keeps it.
    orders().endMeal(u"A01"_s);
    QCOMPARE(count(local(), u"select count(*) from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s), 0);
    QVERIFY(!orders().isOccupied(u"A01"_s));
    QCOMPARE(serverLines(), 2);
    QCOMPARE(tablerows::stateOf(server(), u"A01"_s), u"占用"_s);

    // Clearing every order frees every table, unsent lines included.
    orders().openTable(u"B01"_s, u"1"_s, u""_s);
    orders().order(u"B01"_s, u"B01 包厢"_s, u"汉水汤"_s, u"1"_s, u"kqm"_s);
    orders().clearAll();
    QCOMPARE(count(local(), u"select count(*) from ftxhmxlsb"_s), 0);
    QCOMPARE(count(local(), u"select count(*) from ftb where fjzt= '空闲'"_s), 3);
}

void TestTabletLogic::uploadWithoutLines()
{
    openAndOrderA01();
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    orders().deleteDish(u"A01"_s, u"红烧鱼"_s);
    orders().deleteDish(u"A01"_s, u"汉水汤"_s);
    TableUpload up = uploader();
    QCOMPARE(up.upload(u"A01"_s), UploadOutcome::NoLines);
    // Serial and row written; the lines sent before stay, under the new serial.
    QCOMPARE(tablerows::tableValue(server(), u"A01"_s, u"zdlsh"_s).toString(), up.serial());
    QCOMPARE(serverLines(u" and zdlsh= '"_s + up.serial() + u"'"_s), 2);
    // Ordering again and uploading replaces them: still no double lines.
    orders().order(u"A01"_s, u"A01 大厅"_s, u"汉水汤"_s, u"1"_s, u"kqm"_s);
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(serverLines(), 1);

    // A table the server does not have is refused.
    orders().openTable(u"A02"_s, u"1"_s, u""_s);
    db::Query q(server());
    q.setSql(u"delete from ftb where fjh= 'A02'"_s);
    q.exec();
    QCOMPARE(uploader().upload(u"A02"_s), UploadOutcome::NoSuchTable);
}

QTEST_MAIN(TestTabletLogic)
#include "tst_tabletlogic.moc"
