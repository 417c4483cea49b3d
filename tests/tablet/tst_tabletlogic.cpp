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
#include "tables/tablestate.h"
#include "tables/tabletransfer.h"
#include "checkout/posting.h"
#include "checkout/reopening.h"
#include "core/db/schemainstaller.h"
#include "core/db/transaction.h"
#include "core/schema/schema.h"
#include "tests/support/testrows.h"
#include "tests/support/workstations.h"
#include "tests/checkout/settledbills.h"

#include <QBuffer>
#include <QImageReader>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using namespace tablet;
using tabletfixture::count;
using tabletfixture::value;

Q_DECLARE_METATYPE(tablet::TabletOutcome)
Q_DECLARE_METATYPE(tablet::UploadOutcome)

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
    void olderLocalFileIsUpgraded();
    void failedUpgradeIsLogged();
    void stepButtons_data();
    void stepButtons();
    void openTable();
    void openTableRefusals_data();
    void openTableRefusals();
    void orderingByPicture();
    void quantityRefusals_data();
    void quantityRefusals();
    void endToEnd();
    void uploadTwiceLeavesLinesOnce();
    void reopenedTableKeepsItsUpload();
    void deskLinesSurviveSecondUpload();
    void mergedGuestsStayThroughUploads();
    void failureAtSecondInsertLeavesBothSides();
    void retryAfterLocalFailure_data();
    void retryAfterLocalFailure();
    void cashierDeskRefuses();
    void tableStateChangedMeanwhileRefuses();
    void settledSerialRefuses();
    void settledAfterSeveralTableCheckout();
    void reopenedBillIsNotSentAgain();
    void settledBeforeRetryIsNotSentAgain_data();
    void settledBeforeRetryIsNotSentAgain();
    void failedCommitLeavesNothingToMatch_data();
    void failedCommitLeavesNothingToMatch();
    void tableMovedAtTheDesk_data();
    void tableMovedAtTheDesk();
    void unsentLines();
    void tabletAndDeskSequences_data();
    void tabletAndDeskSequences();
    void identityTravelsWithTheDish();
    void newLocalFileTakesNewIdentities();
    void tableWithoutDishes();
    void failureAtEveryStatement_data();
    void failureAtEveryStatement();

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
    // Cash checkout of these tables at the desk; answers the bill number.
    QString settleAtDesk(const QStringList &tables)
    {
        const checkout::PostingResult posted = settledbills::settle(
            server(), m_f->context().clock(), tables, settledbills::input(checkout::PaymentMethod::Cash));
        return posted.outcome == checkout::PostingOutcome::Posted ? posted.bill.billNo : QString();
    }
    // An upload of this tablet's table: plain, or with the tablet's stamping
    // cut after the server's commit ("cut"), the answer to the commit lost
    // while the desk settles the table ("lost"), or the first attempt ending
    // in a deadlock while the desk gathers the table ("deadlock, then gathered").
    UploadOutcome uploadAs(const QString &fjh, const QString &how)
    {
        if (how == u"cut")
            local().failStatementsContaining(u"update ftxhmxlsb set zdlsh"_s);
        if (how == u"lost") {
            server().loseConnectionAtNextCommit(true);
            db::beforeNextLookup([this, fjh] {
                db::Database otherDesk(server().settings());
                QVERIFY(otherDesk.open());
                QVERIFY(settledbills::settle(otherDesk, m_f->context().clock(), {fjh},
                                             settledbills::input(checkout::PaymentMethod::Cash))
                            .outcome
                        == checkout::PostingOutcome::Posted);
            });
        }
        bool gathered = false;
        const auto progress = [&](int, int) {
            if (how != u"deadlock, then gathered" || gathered)
                return;
            gathered = true;
            // The desk, on a connection of its own, gathers the table while the
            // first attempt is under way.
            db::Database desk(server().settings());
            QVERIFY(desk.open());
            tablerows::prepareForCheckout(desk, fjh);
        };
        if (how == u"deadlock, then gathered")
            db::deadlockAtNextCommit(server());
        const UploadOutcome outcome = uploader().upload(fjh, progress);
        local().clearInjectedFailures();
        server().clearInjectedFailures();
        if (how == u"cut")
            [&] { QCOMPARE(outcome, UploadOutcome::Failed); }();
        // The look-up finds the upload's own transaction committed, whatever
        // the desk did with the table since.
        if (how == u"lost")
            [&] { QCOMPARE(outcome, UploadOutcome::Uploaded); }();
        if (how == u"deadlock, then gathered")
            [&] { QCOMPARE(outcome, UploadOutcome::LockedForCheckout); }();
        return outcome;
    }
    qint64 serverQuantity(const QString &xmmc)
    {
        return count(server(), u"select sum(sl) from ftxhmxlsb where xmmc= '"_s + xmmc + u"'"_s)
               + count(server(), u"select sum(sl) from ftxhmxb where xmmc= '"_s + xmmc + u"'"_s);
    }
    // A local file an older setup made (the tablet's tables as schema version
    // 4 had them) with one statement run on it: its path, empty when it
    // could not be made.
    QString olderLocalFile(const QString &statement)
    {
        const QString path = m_f->context().tempPath(u"old/dat/tesvo.db"_s);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return QString();
        db::Database old(localFileSettings(path));
        if (!old.open())
            return QString();
        db::SchemaInstaller(old).createTables(schema::tabletTables(), 4);
        db::Query q(old);
        q.setSql(statement);
        q.exec();
        return path;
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

// A file made by an older setup lacks the tablet's identity table: opening it
// adds what the newer layout has, and keeps its rows.
void TestTabletLogic::olderLocalFileIsUpgraded()
{
    const QString path = olderLocalFile(u"insert into ftb(xh,fjh,fjmc,fjzt) values(1,'A01','A01 大厅','空闲')"_s);
    QVERIFY(!path.isEmpty());
    db::Database d(localFileSettings(path));
    QVERIFY(openLocalFile(d, path));
    QCOMPARE(db::SchemaInstaller(d).installedVersion(), schema::SchemaVersion);
    QCOMPARE(count(d, u"select count(*) from ftb"_s), 1);
    QVERIFY(!tabletIdentity(d).isEmpty());
}

// A local file whose upgrade fails is refused, and why is written to the
// log: the tablet itself shows only that its file is unusable.
void TestTabletLogic::failedUpgradeIsLogged()
{
    // A table of that name, not ours, where the upgrade makes its own.
    const QString path = olderLocalFile(u"create table pbbsb(x integer)"_s);
    QVERIFY(!path.isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"upgrading the tablet's local file .*tesvo\\.db failed"_s));
    db::Database d(localFileSettings(path));
    QVERIFY(!openLocalFile(d, path));
    QVERIFY(!d.isOpen());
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
}

void TestTabletLogic::openTableRefusals_data()
{
    QTest::addColumn<QString>("fjh");
    QTest::addColumn<QString>("guests");
    QTest::addColumn<TabletOutcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("no table") << QString() << u"2"_s << TabletOutcome::NoTableChosen << u"请选择桌号！"_s;
    QTest::newRow("blank table") << u"  "_s << u"2"_s << TabletOutcome::NoTableChosen << u"请选择桌号！"_s;
    QTest::newRow("unknown table") << u"Z99"_s << u"2"_s << TabletOutcome::NoSuchTable
                                   << u"本机没有桌号Z99，请先下载数据！"_s;
    QTest::newRow("negative guests") << u"A01"_s << u"-3"_s << TabletOutcome::GuestsNegative
                                     << u"消费人数不能为负数！"_s;
    QTest::newRow("guests not a number") << u"A01"_s << u"x"_s << TabletOutcome::GuestsNotInteger
                                         << u"消费人数格式不对，应为整数！"_s;
    QTest::newRow("decimal guests") << u"A01"_s << u"1.5"_s << TabletOutcome::GuestsNotInteger
                                    << u"消费人数格式不对，应为整数！"_s;
}

// A table that is refused is not opened: no local row changes, and no
// ordering window could write lines under it.
void TestTabletLogic::openTableRefusals()
{
    QFETCH(QString, fjh);
    QFETCH(QString, guests);
    QFETCH(TabletOutcome, outcome);
    QFETCH(QString, message);
    m_f->download();
    QCOMPARE(orders().openTable(fjh, guests, u"王五"_s), outcome);
    QCOMPARE(TabletOrders::messageFor(outcome, fjh), message);
    QCOMPARE(count(local(), u"select count(*) from ftb where fjzt= '占用'"_s), 1);  // A02, from the server
    QCOMPARE(count(local(), u"select count(*) from ftb where fwy= '王五'"_s), 1);     // B01, from the server
}

void TestTabletLogic::orderingByPicture()
{
    m_f->download();
    orders().openTable(u"A01"_s, u"2"_s, u"王五"_s);
    orders().openTable(u"B01"_s, u"2"_s, u""_s);
    QCOMPARE(orders().order(u"B01"_s, u"B01 包厢"_s, u"汉水汤"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);

    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, QString(), u"1"_s, u"kqm"_s), TabletOutcome::NoDishSelected);
    for (const QString &huge : {u"99999999999999"_s, u"1000000000000000"_s})
        QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, huge, u"kqm"_s), TabletOutcome::QuantityTooLarge);
    for (const QString &malformed : {u"1e15"_s, u"inf"_s})
        QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, malformed, u"kqm"_s), TabletOutcome::QuantityInvalid);
    QVERIFY(!TabletOrders::messageFor(TabletOutcome::QuantityTooLarge, QString()).isEmpty());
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

void TestTabletLogic::quantityRefusals_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::newRow("letters") << u"x"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("zero") << u"0"_s;
    QTest::newRow("zero point zero") << u"0.0"_s;
    QTest::newRow("negative") << u"-60"_s;
}

// The quantity must be a number above 0, as at the order entry: a new line
// and a repeated order alike are refused and nothing is written.
void TestTabletLogic::quantityRefusals()
{
    QFETCH(QString, quantity);
    m_f->download();
    orders().openTable(u"A01"_s, u"2"_s, u"王五"_s);
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, quantity, u"kqm"_s), TabletOutcome::QuantityInvalid);
    QCOMPARE(count(local(), u"select count(*) from ftxhmxlsb"_s), 0);
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"2"_s, u"kqm"_s), TabletOutcome::Done);
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, quantity, u"kqm"_s), TabletOutcome::QuantityInvalid);
    QCOMPARE(count(local(), u"select sl from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s), 2);
    QCOMPARE(TabletOrders::messageFor(TabletOutcome::QuantityInvalid, quantity), u"数量格式不对，应为大于0的数字！"_s);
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
    // Each line on the server names the tablet and its line there.
    const QString tablet = tabletIdentity(local());
    QVERIFY(!tablet.isEmpty());
    QCOMPARE(tabletIdentity(local()), tablet);
    QCOMPARE(serverLines(u" and pbbs= '"_s + tablet + u"'"_s), 2);
    QCOMPARE(count(server(), u"select sum(pbhh) from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s),
             count(local(), u"select sum(iid) from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s));
}

// Re-opening the table on the tablet drops its lines and its serial there
// only: the dishes it sent stay on the server, and the next upload adds the
// new party's dish beside them, under the new serial.
void TestTabletLogic::reopenedTableKeepsItsUpload()
{
    openAndOrderA01();
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(orders().openTable(u"A01"_s, u"3"_s, u"王五"_s), TabletOutcome::Done);
    QCOMPARE(value(local(), u"select zdlsh from ftb where fjh= :fjh"_s, u"A01"_s).toString(), QString());
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"汉水汤"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);
    TableUpload up = uploader();
    QCOMPARE(up.upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(serverLines(), 3);
    QCOMPARE(serverLines(u" and zdlsh= '"_s + up.serial() + u"'"_s), 3);
    QCOMPARE(tables::TableMap(server()).linesTotal(u"A01"_s), Money::fromText(u"67.5"_s));
    QCOMPARE(tablerows::tableValue(server(), u"A01"_s, u"xhrs"_s).toInt(), 3);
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
    // The fish sent before stays as it was; the new fish is a line of its own.
    QCOMPARE(serverLines(), 4);
    QCOMPARE(serverLines(u" and xmmc= '米饭' and czy= 'desk'"_s), 1);
    QCOMPARE(serverLines(u" and xmmc= '红烧鱼' and sl= 1"_s), 1);
    QCOMPARE(serverLines(u" and xmmc= '红烧鱼' and sl= 2"_s), 1);
    QCOMPARE(serverLines(u" and zdlsh= '"_s + up.serial() + u"'"_s), 4);
    QCOMPARE(tables::TableMap(server()).linesTotal(u"A01"_s), Money::fromWhole(90 + 25 + 6));
}

// A desk party of 4 merged into the tablet's table of 2: the party is 6,
// and the tablet's next upload neither takes the merged guests away nor
// leaves lines with another count; the bill counts the 6.
void TestTabletLogic::mergedGuestsStayThroughUploads()
{
    openAndOrderA01();
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    db::Query party(server());
    party.setSql(u"update ftb set xhrs= 4 where fjh= 'A02'"_s);
    party.exec();
    const qint64 rice = value(server(), u"select iid from sfxmb where xmmc= '米饭'"_s).toLongLong();
    QCOMPARE(tables::OrderLines(server(), u"desk"_s).add(u"A02"_s, u"A02 大厅"_s, rice, u"4"_s),
             tables::OrderOutcome::Done);
    QCOMPARE(tables::TableTransfer(server()).merge(u"A02"_s, u"A01"_s, u"A01 大厅"_s),
             tables::TransferOutcome::Merged);
    QCOMPARE(tablerows::tableValue(server(), u"A01"_s, u"xhrs"_s).toInt(), 6);

    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(tablerows::tableValue(server(), u"A01"_s, u"xhrs"_s).toInt(), 6);
    QCOMPARE(serverLines(), 4);
    QCOMPARE(serverLines(u" and rs= 6"_s), 4);

    const QString bill = settleAtDesk({u"A01"_s});
    QVERIFY(!bill.isEmpty());
    QCOMPARE(count(server(), u"select rs from ftxhhzb where reallsh= :fjh"_s, bill), 6);
}

void TestTabletLogic::failureAtSecondInsertLeavesBothSides()
{
    openAndOrderA01();
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    const QString first = value(local(), u"select zdlsh from ftb where fjh= :fjh"_s, u"A01"_s).toString();
    // More fish, the soup taken back and ordered again, rice: two new lines.
    orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s);
    orders().deleteDish(u"A01"_s, u"汉水汤"_s);
    orders().order(u"A01"_s, u"A01 大厅"_s, u"汉水汤"_s, u"1"_s, u"kqm"_s);
    orders().order(u"A01"_s, u"A01 大厅"_s, u"米饭"_s, u"1"_s, u"kqm"_s);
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

    QCOMPARE(serverLines(u" and xmmc= '汉水汤' and sl= 2"_s), 1);
    QCOMPARE(count(local(), u"select count(*) from scjlb"_s), 1);

    // A later upload goes through and leaves the lines once.
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(serverLines(), 4);
    QCOMPARE(serverLines(u" and xmmc= '红烧鱼' and sl= 1"_s), 2);
    QCOMPARE(serverLines(u" and xmmc= '汉水汤' and sl= 1"_s), 1);
    QCOMPARE(serverLines(u" and xmmc= '米饭' and sl= 1"_s), 1);
    QCOMPARE(count(local(), u"select count(*) from scjlb"_s), 0);
}

void TestTabletLogic::retryAfterLocalFailure_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("serverCommitted");
    // The tablet writes nothing before the server's outcome is known.
    QTest::newRow("table serial") << u"update ftb set zdlsh"_s << true;
    QTest::newRow("line serials") << u"update ftxhmxlsb set zdlsh"_s << true;
    QTest::newRow("upload flag") << u"update ftb set scf"_s << true;
}

// The tablet's own file fails (locked, full, the program killed) before or
// after the server has committed the upload; the retry leaves every line on
// the server once.
void TestTabletLogic::retryAfterLocalFailure()
{
    QFETCH(QString, statement);
    QFETCH(bool, serverCommitted);
    openAndOrderA01();
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"2"_s, u"kqm"_s), TabletOutcome::Done);
    local().failStatementsContaining(statement);
    TableUpload up = uploader();
    QCOMPARE(up.upload(u"A01"_s), UploadOutcome::Failed);
    local().clearInjectedFailures();
    QVERIFY(!up.error().isEmpty());
    QCOMPARE(serverLines(), serverCommitted ? 2 : 0);
    // The tablet's stamps went back with its failed transaction.
    QCOMPARE(value(local(), u"select zdlsh from ftb where fjh= :fjh"_s, u"A01"_s).toString(), QString());
    QVERIFY(orders().hasUnsentLines(u"A01"_s));

    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(serverLines(), 2);
    QCOMPARE(count(server(), u"select sum(sl) from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s), 5);
    QVERIFY(!orders().hasUnsentLines(u"A01"_s));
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

// Another program changes the server's table while the upload is under way
// (it takes no turn). PostgreSQL lets the upload read the table's state and
// then find it changed: it is refused with the table's own message as an
// outcome, not as a database failure, and leaves nothing on the server.
void TestTabletLogic::tableStateChangedMeanwhileRefuses()
{
    if (server().backend() != db::Backend::Postgres)
        QSKIP("On SQLite the other program's transaction holds the file: the upload begins after it ends, "
              "there is no race to set up.");
    openAndOrderA01();
    const qint64 serials = count(server(), u"select count(*) from zdlshb"_s);
    const qint64 uploadProcess = testsupport::serverProcess(server());
    // The other program, on a connection of its own in a thread of its own.
    const db::ConnectionSettings settings = server().settings();
    std::atomic<bool> changed = false;
    std::atomic<bool> waited = false;
    QString failure;
    std::thread otherProgram([&] {
        try {
            db::Database other(settings);
            db::Database watch(settings);
            if (!other.open() || !watch.open())
                throw db::DbError(u"no connection"_s);
            const qint64 otherProcess = testsupport::serverProcess(other);
            db::TransactionGuard change(other);
            db::Query q(other);
            q.setSql(u"update ftb set fjzt = '预订' where fjh = 'A01'"_s);
            q.exec();
            changed = true;
            // Until the upload waits to write the table's row.
            waited = testsupport::waitUntilBlocked(watch, uploadProcess, otherProcess);
            change.commit();
        } catch (const db::DbError &e) {
            failure = e.message();
            changed = true;
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(changed.load(), 20000);
    TableUpload up = uploader();
    const UploadOutcome outcome = up.upload(u"A01"_s);
    otherProgram.join();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(waited.load(), "the upload did not wait for the other program's lock: the race was not set up");
    QCOMPARE(outcome, UploadOutcome::TableStateRefused);
    QCOMPARE(TableUpload::messageFor(outcome, u"A01"_s, up.error()),
             tables::TableStates::messageFor(tables::MoveOutcome::ChangedMeanwhile));
    QVERIFY(up.serial().isEmpty());
    QCOMPARE(count(server(), u"select count(*) from zdlshb"_s), serials);
    QCOMPARE(serverLines(), 0);
    QCOMPARE(tablerows::stateOf(server(), u"A01"_s), u"预订"_s);
    QVERIFY(orders().hasUnsentLines(u"A01"_s));
}

void TestTabletLogic::settledSerialRefuses()
{
    openAndOrderA01();
    TableUpload up = uploader();
    QCOMPARE(up.upload(u"A01"_s), UploadOutcome::Uploaded);
    // The desk settles the bill: the lines leave the open lines, the bill
    // records the serial it settled.
    db::Query q(server());
    q.setSql(u"insert into jzlshb(reallsh,zdlsh,fjh) values(:r,:z,:f)"_s);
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

// Two tables settled on one bill: the like lines merge, so B01's serial is
// on no settled line any more; the tablet's next upload of B01 is refused
// all the same, and nothing is billed twice.
void TestTabletLogic::settledAfterSeveralTableCheckout()
{
    openAndOrderA01();
    QCOMPARE(orders().openTable(u"B01"_s, u"2"_s, u""_s), TabletOutcome::Done);
    QCOMPARE(orders().order(u"B01"_s, u"B01 包厢"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    TableUpload b01 = uploader();
    QCOMPARE(b01.upload(u"B01"_s), UploadOutcome::Uploaded);
    db::Query noFee(server());
    noFee.setSql(u"update ftb set sfjf= :no where fjh= 'B01'"_s);  // no room-fee line under B01's serial
    noFee.setBool(u"no"_s, false);
    noFee.exec();

    QVERIFY(!settleAtDesk({u"A01"_s, u"B01"_s}).isEmpty());
    QCOMPARE(count(server(), u"select count(*) from ftxhmxb where zdlsh= :fjh"_s, b01.serial()), 0);

    const qint64 serials = count(server(), u"select count(*) from zdlshb"_s);
    QCOMPARE(uploader().upload(u"B01"_s), UploadOutcome::AlreadySettled);
    QCOMPARE(count(server(), u"select count(*) from ftxhmxlsb"_s), 0);
    QCOMPARE(count(server(), u"select count(*) from zdlshb"_s), serials);
    QCOMPARE(tablerows::stateOf(server(), u"B01"_s), u"空闲"_s);
    QCOMPARE(value(local(), u"select scf from ftb where fjh= :fjh"_s, u"B01"_s).toString(), u"已结帐"_s);
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::AlreadySettled);
}

// The desk settles the tablet's table and reopens the bill: its lines are
// open on the server again, with the tablet's identities. The tablet still
// holds the same party; its next upload finds its dishes there and puts none
// of them a second time, only the fish ordered since. A new party on the
// tablet adds its own lines beside them.
void TestTabletLogic::reopenedBillIsNotSentAgain()
{
    openAndOrderA01();
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    const QString bill = settleAtDesk({u"A01"_s});
    QVERIFY(!bill.isEmpty());
    checkout::ReopenDesk at;
    at.now = m_f->context().clock().now();
    QCOMPARE(checkout::BillReopening(server(), at).reopen(bill).outcome, checkout::ReopenOutcome::Reopened);
    QCOMPARE(serverLines(), 2);

    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(serverLines(), 3);
    QCOMPARE(count(server(), u"select sum(sl) from ftxhmxlsb where xmmc= '红烧鱼'"_s), 2);
    QCOMPARE(count(server(), u"select sum(sl) from ftxhmxlsb where xmmc= '汉水汤'"_s), 2);

    orders().endMeal(u"A01"_s);
    QCOMPARE(orders().openTable(u"A01"_s, u"2"_s, u"王五"_s), TabletOutcome::Done);
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(count(server(), u"select sum(sl) from ftxhmxlsb where xmmc= '红烧鱼'"_s), 3);
    QCOMPARE(count(server(), u"select sum(sl) from ftxhmxlsb where xmmc= '汉水汤'"_s), 2);
    QCOMPARE(tables::TableMap(server()).linesTotal(u"A01"_s), Money::fromWhole(90 + 25));
}

void TestTabletLogic::settledBeforeRetryIsNotSentAgain_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("download");  // the tablet downloads before the retry
    QTest::addColumn<bool>("retryCut");  // a retry stops after its note, before the server's commit
    QTest::newRow("line serials") << u"update ftxhmxlsb set zdlsh"_s << false << false;
    QTest::newRow("upload flag") << u"update ftb set scf"_s << false << false;
    QTest::newRow("line serials, then a download") << u"update ftxhmxlsb set zdlsh"_s << true << false;
    QTest::newRow("line serials, then a retry cut off") << u"update ftxhmxlsb set zdlsh"_s << false << true;
}

// The server has committed the upload but the tablet's file failed after it
// (the program killed at that moment), and the desk settles the table before
// the tablet tries again: the retry is refused as settled, not sent as a new
// party, also when a download meanwhile gave the tablet the server's free
// table and the waiter opened it again, and when a first retry was cut off
// after the tablet took note of its serial but before the server committed it
// (killed again): the server still holds the first upload's serial.
void TestTabletLogic::settledBeforeRetryIsNotSentAgain()
{
    QFETCH(QString, statement);
    QFETCH(bool, download);
    QFETCH(bool, retryCut);
    openAndOrderA01();
    local().failStatementsContaining(statement);
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Failed);
    local().clearInjectedFailures();
    if (retryCut) {
        server().failStatementsContaining(u"commit"_s);
        QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Failed);
        server().clearInjectedFailures();
    }
    QVERIFY(!settleAtDesk({u"A01"_s}).isEmpty());
    if (download) {
        m_f->download();
        QVERIFY(!orders().isOccupied(u"A01"_s));
        QCOMPARE(orders().openTable(u"A01"_s, u"2"_s, u"王五"_s), TabletOutcome::Done);
    }

    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::AlreadySettled);
    QCOMPARE(serverQuantity(u"红烧鱼"_s), 1);
    QCOMPARE(serverQuantity(u"汉水汤"_s), 2);
    QCOMPARE(tablerows::stateOf(server(), u"A01"_s), u"空闲"_s);
}

void TestTabletLogic::failedCommitLeavesNothingToMatch_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("saved");  // the server has committed the upload
    QTest::newRow("commit refused") << u"refused"_s << false;
    QTest::newRow("connection lost before the commit") << u"lost"_s << false;
    QTest::newRow("answer lost after the commit") << u"answer lost"_s << true;
}

// A01 was uploaded, then the server's commit of its next upload fails (or
// the connection goes at it). Where the server saved nothing, the serial goes
// back to the register and the same tablet draws it again for B01, which the
// desk settles: the tablet must keep no note of it on A01, or A01's retry is
// refused as settled and its dishes end on no bill.
void TestTabletLogic::failedCommitLeavesNothingToMatch()
{
    QFETCH(QString, failure);
    QFETCH(bool, saved);
    openAndOrderA01();
    TableUpload first = uploader();
    QCOMPARE(first.upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);
    if (failure == u"refused")
        server().failStatementsContaining(u"commit"_s);
    else
        server().loseConnectionAtNextCommit(failure == u"answer lost");
    TableUpload second = uploader();
    const UploadOutcome outcome = second.upload(u"A01"_s);
    server().clearInjectedFailures();
    // A lost answer is told as the server's outcome where it can be found,
    // else as unknown; nothing the server did not save is told as saved.
    QVERIFY(outcome == UploadOutcome::Failed || (saved && outcome == UploadOutcome::Uploaded));
    // The tablet notes only a serial the server holds it under.
    const QString tabletSerial = value(local(), u"select zdlsh from ftb where fjh= :fjh"_s, u"A01"_s).toString();
    const QString serverSerial = tablerows::tableValue(server(), u"A01"_s, u"zdlsh"_s).toString();
    QCOMPARE(tabletSerial == serverSerial, !saved || outcome == UploadOutcome::Uploaded);

    // The next table of the same tablet, settled at the desk.
    db::Query noFee(server());
    noFee.setSql(u"update ftb set sfjf= :no where fjh= 'B01'"_s);
    noFee.setBool(u"no"_s, false);
    noFee.exec();
    QCOMPARE(orders().openTable(u"B01"_s, u"2"_s, u"王五"_s), TabletOutcome::Done);
    QCOMPARE(orders().order(u"B01"_s, u"B01 包厢"_s, u"米饭"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);
    TableUpload b01 = uploader();
    QCOMPARE(b01.upload(u"B01"_s), UploadOutcome::Uploaded);
    const qint64 notesOfB01 = count(local(), u"select count(*) from ftxhmxlsb where fjh= 'A01' and (zdlsh= :fjh "
                                             "or reallsh= :fjh)"_s, b01.serial());
    QVERIFY(!settleAtDesk({u"B01"_s}).isEmpty());

    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    QVERIFY(!settleAtDesk({u"A01"_s}).isEmpty());
    QCOMPARE(serverQuantity(u"红烧鱼"_s), 2);
    QCOMPARE(serverQuantity(u"汉水汤"_s), 2);
    QCOMPARE(serverQuantity(u"米饭"_s), 1);
    QCOMPARE(notesOfB01, 0);
}

void TestTabletLogic::tableMovedAtTheDesk_data()
{
    QTest::addColumn<QStringList>("desk");            // what happens after the uploads, in turn
    QTest::addColumn<UploadOutcome>("otherOutcome");  // the other tablet's upload of B01 among them
    QTest::addColumn<UploadOutcome>("outcome");       // this tablet's next upload of A01
    QTest::addColumn<QString>("dishesAt");            // where A01's dishes stand open then; empty: settled
    const auto moved = UploadOutcome::Uploaded;  // to the table the party went to
    const auto uploaded = UploadOutcome::Uploaded;
    const auto settled = UploadOutcome::AlreadySettled;
    QTest::newRow("merged into the desk's table") << QStringList{u"merge A01 A02"_s} << uploaded << moved << u"A02"_s;
    QTest::newRow("the desk's table merged into it")
        << QStringList{u"merge A02 A01"_s} << uploaded << uploaded << u"A01"_s;
    QTest::newRow("changed") << QStringList{u"change A01 D01"_s} << uploaded << moved << u"D01"_s;
    QTest::newRow("changed, then settled")
        << QStringList{u"change A01 D01"_s, u"settle D01"_s} << uploaded << settled << QString();
    QTest::newRow("merged, then settled")
        << QStringList{u"merge A01 A02"_s, u"settle A02"_s} << uploaded << settled << QString();
    QTest::newRow("merged into the other tablet's table, which uploads first")
        << QStringList{u"merge A01 B01"_s, u"other tablet uploads"_s} << uploaded << moved << u"B01"_s;
    QTest::newRow("the other tablet's table merged into it, which uploads first")
        << QStringList{u"merge B01 A01"_s, u"other tablet uploads"_s} << moved << uploaded << u"A01"_s;
    QTest::newRow("merged into this tablet's other table, which uploads first")
        << QStringList{u"merge A01 C01"_s, u"this tablet uploads C01"_s} << uploaded << moved << u"C01"_s;
}

// This tablet has A01 (fish x1, soup x2) and C01 (soup x1), another tablet
// B01 (rice x2), the desk A02 (rice x3), all sent; D01 is free. The desk
// moves a party, then the tablets send their tables again: no dish stands on
// two tables, none is open again once a bill has settled it, and the answer
// names the table the party went to.
void TestTabletLogic::tableMovedAtTheDesk()
{
    QFETCH(QStringList, desk);
    QFETCH(UploadOutcome, otherOutcome);
    QFETCH(UploadOutcome, outcome);
    QFETCH(QString, dishesAt);
    tablerows::addTable(server(), u"C01"_s, u"空闲"_s);
    tablerows::addTable(server(), u"D01"_s, u"空闲"_s);
    db::Query q(server());
    q.setSql(u"update ftb set sfjf= :no where fjh= 'B01'"_s);
    q.setBool(u"no"_s, false);
    q.exec();
    q.setSql(u"update ftb set zdlsh= 'XH-DESK', xhrs= 3 where fjh= 'A02'"_s);
    q.exec();
    const qint64 rice = value(server(), u"select iid from sfxmb where xmmc= '米饭'"_s).toLongLong();
    QCOMPARE(tables::OrderLines(server(), u"desk"_s).add(u"A02"_s, u"A02 大厅"_s, rice, u"3"_s),
             tables::OrderOutcome::Done);
    openAndOrderA01();
    QCOMPARE(orders().openTable(u"C01"_s, u"1"_s, u"王五"_s), TabletOutcome::Done);
    QCOMPARE(orders().order(u"C01"_s, u"C01 大厅"_s, u"汉水汤"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);
    const std::unique_ptr<db::Database> other = m_f->otherTablet();
    TabletOrders otherOrders(*other);
    QCOMPARE(otherOrders.openTable(u"B01"_s, u"2"_s, u"王五"_s), TabletOutcome::Done);
    QCOMPARE(otherOrders.order(u"B01"_s, u"B01 包厢"_s, u"米饭"_s, u"2"_s, u"kqm"_s), TabletOutcome::Done);
    const auto otherUploads = [&] {
        return TableUpload(server(), *other, u"010"_s, QDate(2026, 3, 15)).upload(u"B01"_s);
    };
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(uploader().upload(u"C01"_s), UploadOutcome::Uploaded);
    QCOMPARE(otherUploads(), UploadOutcome::Uploaded);

    for (const QString &step : desk) {
        const QStringList words = step.split(u' ');
        const QString target = words.last();
        const QString targetName = tablerows::tableValue(server(), target, u"fjmc"_s).toString();
        tables::TableTransfer transfer(server());
        if (words.first() == u"merge")
            QCOMPARE(transfer.merge(words.at(1), target, targetName), tables::TransferOutcome::Merged);
        else if (words.first() == u"change")
            QCOMPARE(transfer.change(words.at(1), target, targetName), tables::TransferOutcome::Changed);
        else if (words.first() == u"settle")
            QVERIFY(!settleAtDesk({target}).isEmpty());
        else if (step == u"other tablet uploads")
            QCOMPARE(otherUploads(), otherOutcome);
        else
            QCOMPARE(uploader().upload(target), UploadOutcome::Uploaded);
    }

    TableUpload up = uploader();
    QCOMPARE(up.upload(u"A01"_s), outcome);
    if (outcome == UploadOutcome::Uploaded && dishesAt != u"A01")
        QCOMPARE(TableUpload::messageFor(outcome, u"A01"_s, up.error(), up.movedTo()),
                 u"桌号A01的点菜已由收银台转到桌号%1，本次的点菜已上传到桌号%1！"_s.arg(dishesAt));
    else
        QCOMPARE(up.movedTo(), QString());
    QCOMPARE(serverQuantity(u"红烧鱼"_s), 1);
    QCOMPARE(serverQuantity(u"汉水汤"_s), 3);
    QCOMPARE(serverQuantity(u"米饭"_s), 5);
    const qint64 openFish = count(server(), u"select count(*) from ftxhmxlsb where xmmc= '红烧鱼'"_s);
    QCOMPARE(openFish, dishesAt.isEmpty() ? 0 : 1);
    if (!dishesAt.isEmpty())
        QCOMPARE(count(server(), u"select count(*) from ftxhmxlsb where xmmc= '红烧鱼' and fjh= :fjh"_s, dishesAt), 1);
}

void TestTabletLogic::tabletAndDeskSequences_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("fish");  // 红烧鱼 the tablet ordered, as the server must hold it
    QTest::addColumn<int>("soup");  // 汉水汤
    // Before each row: this tablet has uploaded A01 (fish x1, soup x2); the
    // desk's A02 has rice x3; C01 and D01 are free.
    QTest::newRow("changed, the meal ended, the new table opened and uploaded")
        << QStringList{u"change A01 D01"_s, u"upload A01"_s, u"end A01"_s, u"open D01"_s,
                       u"order D01 汉水汤 1"_s, u"upload D01 uploaded"_s, u"settle D01"_s}
        << 1 << 3;
    QTest::newRow("merged into the desk's table, the meal ended, the new table opened")
        << QStringList{u"merge A01 A02"_s, u"end A01"_s, u"open A02"_s, u"order A02 红烧鱼 1"_s,
                       u"upload A02 uploaded"_s}
        << 2 << 2;
    QTest::newRow("merged into its own other table, the meal ended before that table's upload")
        << QStringList{u"open C01"_s, u"order C01 汉水汤 1"_s, u"upload C01"_s, u"merge A01 C01"_s, u"end A01"_s,
                       u"order C01 红烧鱼 1"_s, u"upload C01 uploaded"_s}
        << 2 << 3;
    QTest::newRow("merged into its own other table, re-opened before that table's upload")
        << QStringList{u"open C01"_s, u"order C01 汉水汤 1"_s, u"upload C01"_s, u"merge A01 C01"_s, u"open A01"_s,
                       u"upload C01 uploaded"_s, u"order A01 红烧鱼 1"_s, u"upload A01 uploaded"_s}
        << 2 << 3;
    QTest::newRow("changed: new dishes follow the party")
        << QStringList{u"change A01 D01"_s, u"order A01 红烧鱼 2"_s, u"upload A01 moved:D01"_s, u"settle D01"_s}
        << 3 << 2;
    QTest::newRow("merged three ways: the desk's table and its other table into it")
        << QStringList{u"open C01"_s, u"order C01 汉水汤 1"_s, u"upload C01"_s, u"merge A02 A01"_s,
                       u"merge C01 A01"_s, u"order A01 红烧鱼 1"_s, u"upload A01 uploaded"_s, u"settle A01"_s,
                       u"upload A01 settled"_s}
        << 2 << 3;
    QTest::newRow("merged into the desk's table, its own other table merged there too")
        << QStringList{u"open C01"_s, u"order C01 汉水汤 1"_s, u"upload C01"_s, u"merge A01 A02"_s,
                       u"merge C01 A02"_s, u"order C01 红烧鱼 1"_s, u"upload C01 moved:A02"_s,
                       u"order A01 汉水汤 1"_s, u"upload A01 moved:A02"_s}
        << 2 << 4;
    QTest::newRow("stamping cut after the commit, changed and settled before the retry")
        << QStringList{u"order A01 红烧鱼 1"_s, u"upload A01 cut"_s, u"change A01 D01"_s, u"settle D01"_s,
                       u"upload A01 settled"_s}
        << 2 << 2;
    QTest::newRow("a new party's stamping cut after the commit, changed and settled before the retry")
        << QStringList{u"open A01"_s, u"order A01 汉水汤 1"_s, u"upload A01 cut"_s, u"change A01 D01"_s,
                       u"settle D01"_s, u"upload A01 settled"_s}
        << 1 << 3;
    QTest::newRow("a new party's stamping cut after the commit, merged and settled before the retry")
        << QStringList{u"open A01"_s, u"order A01 汉水汤 1"_s, u"upload A01 cut"_s, u"merge A01 A02"_s,
                       u"settle A02"_s, u"upload A01 settled"_s}
        << 1 << 3;
    QTest::newRow("stamping cut after the commit, then more of the same dish")
        << QStringList{u"order A01 红烧鱼 1"_s, u"upload A01 cut"_s, u"order A01 红烧鱼 1"_s,
                       u"upload A01 uploaded"_s, u"settle A01"_s}
        << 3 << 2;
    QTest::newRow("stamping cut after the commit, settled and reopened, then more of the same dish")
        << QStringList{u"order A01 红烧鱼 1"_s, u"upload A01 cut"_s, u"settle A01"_s, u"reopen bill"_s,
                       u"order A01 红烧鱼 1"_s, u"upload A01 uploaded"_s, u"settle A01"_s}
        << 3 << 2;
    QTest::newRow("answer lost, the desk settles before the look-up")
        << QStringList{u"order A01 红烧鱼 1"_s, u"upload A01 lost"_s, u"upload A01 settled"_s} << 2 << 2;
    QTest::newRow("a new party's answer lost, the desk settles before the look-up")
        << QStringList{u"open A01"_s, u"order A01 汉水汤 1"_s, u"upload A01 lost"_s, u"upload A01 settled"_s}
        << 1 << 3;
    QTest::newRow("gathered at the desk before the next upload")
        << QStringList{u"order A01 红烧鱼 1"_s, u"gather A01"_s, u"upload A01 locked"_s, u"put back A01"_s,
                       u"upload A01 uploaded"_s, u"settle A01"_s}
        << 2 << 2;
    QTest::newRow("settled and reopened before the next upload")
        << QStringList{u"settle A01"_s, u"reopen bill"_s, u"order A01 红烧鱼 1"_s, u"upload A01 uploaded"_s,
                       u"settle A01"_s}
        << 2 << 2;
    QTest::newRow("a dish deleted after the upload, the meal ended, a new party")
        << QStringList{u"delete A01 汉水汤"_s, u"end A01"_s, u"open A01"_s, u"order A01 红烧鱼 1"_s,
                       u"upload A01 uploaded"_s}
        << 2 << 0;
    QTest::newRow("part of a dish returned at the desk, the waiter deletes the dish")
        << QStringList{u"return A01 汉水汤 1"_s, u"delete A01 汉水汤"_s, u"upload A01 uploaded"_s,
                       u"settle A01"_s}
        << 1 << 0;
    QTest::newRow("every order cleared and a download before the next party")
        << QStringList{u"clear"_s, u"download"_s, u"open A01"_s, u"order A01 汉水汤 1"_s, u"upload A01 uploaded"_s}
        << 1 << 3;
    QTest::newRow("a download, then more of the same party")
        << QStringList{u"download"_s, u"order A01 汉水汤 1"_s, u"upload A01 uploaded"_s} << 1 << 3;
    QTest::newRow("an attempt ends in a deadlock and its retry finds the table at the desk")
        << QStringList{u"delete A01 汉水汤"_s, u"order A01 汉水汤 3"_s, u"upload A01 deadlock, then gathered"_s,
                       u"put back A01"_s, u"upload A01 uploaded"_s}
        << 1 << 3;
}

// Tablet and desk steps in turn, after which every dish ordered on the
// tablet stands on the server once, open or settled, the desk's dishes are
// all there, and the tablet notes no serial the server does not hold.
void TestTabletLogic::tabletAndDeskSequences()
{
    QFETCH(QStringList, steps);
    QFETCH(int, fish);
    QFETCH(int, soup);
    tablerows::addTable(server(), u"C01"_s, u"空闲"_s);
    tablerows::addTable(server(), u"D01"_s, u"空闲"_s);
    db::Query q(server());
    q.setSql(u"update ftb set zdlsh= 'XH-DESK', xhrs= 3 where fjh= 'A02'"_s);
    q.exec();
    q.setSql(u"insert into zdlshb(zdlsh) values('XH-DESK')"_s);
    q.exec();
    const qint64 rice = value(server(), u"select iid from sfxmb where xmmc= '米饭'"_s).toLongLong();
    QCOMPARE(tables::OrderLines(server(), u"desk"_s).add(u"A02"_s, u"A02 大厅"_s, rice, u"3"_s),
             tables::OrderOutcome::Done);
    openAndOrderA01();
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);

    QString lastBill;
    for (const QString &step : std::as_const(steps)) {
        const QStringList w = step.split(u' ');
        const QString what = w.at(0);
        const QString fjh = w.value(1);
        if (what == u"order") {
            QCOMPARE(orders().order(fjh, fjh + u" 大厅"_s, w.at(2), w.at(3), u"kqm"_s), TabletOutcome::Done);
        } else if (what == u"return") {
            // The desk takes back part of the tablet's dish.
            const qint64 line = value(server(), u"select iid from ftxhmxlsb where fjh= '%1' and xmmc= '%2'"_s.arg(
                                                    fjh, w.at(2)))
                                    .toLongLong();
            QCOMPARE(tables::OrderLines(server(), u"desk"_s).returnLine(fjh, line, w.at(3), u"凉了"_s),
                     tables::OrderOutcome::Done);
        } else if (what == u"delete") {
            QCOMPARE(orders().deleteDish(fjh, w.at(2)), TabletOutcome::Done);
        } else if (what == u"open") {
            QCOMPARE(orders().openTable(fjh, u"2"_s, u"王五"_s), TabletOutcome::Done);
        } else if (what == u"end") {
            orders().endMeal(fjh);
        } else if (what == u"clear") {
            orders().clearAll();
        } else if (what == u"download") {
            m_f->download();
        } else if (what == u"change" || what == u"merge") {
            const QString target = w.at(2);
            const QString name = tablerows::tableValue(server(), target, u"fjmc"_s).toString();
            tables::TableTransfer transfer(server());
            if (what == u"merge")
                QCOMPARE(transfer.merge(fjh, target, name), tables::TransferOutcome::Merged);
            else
                QVERIFY(transfer.change(fjh, target, name) == tables::TransferOutcome::Changed);
        } else if (what == u"settle") {
            lastBill = settleAtDesk({fjh});
            QVERIFY2(!lastBill.isEmpty(), qPrintable(step));
        } else if (what == u"gather") {
            checkout::CheckoutInput in = settledbills::input(checkout::PaymentMethod::Cash);
            QCOMPARE(settledbills::gather(server(), m_f->context().clock(), {fjh}, in), QString());
        } else if (what == u"put") {
            // The desk puts the table back: its work lines go, its open lines stay.
            const QString table = w.at(2);
            q.setSql(u"delete from ftjzmxlsb where fjh= :fjh"_s);
            q.setParam(u"fjh"_s, table);
            q.exec();
            q.setSql(u"delete from zbjzfjb where fjh= :fjh"_s);
            q.setParam(u"fjh"_s, table);
            q.exec();
        } else if (what == u"reopen") {
            checkout::ReopenDesk at;
            at.now = m_f->context().clock().now();
            QCOMPARE(checkout::BillReopening(server(), at).reopen(lastBill).outcome, checkout::ReopenOutcome::Reopened);
        } else if (what == u"upload") {
            const QString expect = w.mid(2).join(u' ');
            if (expect.startsWith(u"deadlock"_s) && server().backend() != db::Backend::Postgres)
                QSKIP("On SQLite the upload's transaction holds the file: the desk cannot gather meanwhile.");
            const UploadOutcome outcome = uploadAs(fjh, expect);
            if (expect == u"uploaded")
                QCOMPARE(outcome, UploadOutcome::Uploaded);
            else if (expect == u"settled")
                QCOMPARE(outcome, UploadOutcome::AlreadySettled);
            else if (expect == u"locked")
                QCOMPARE(outcome, UploadOutcome::LockedForCheckout);
            else if (expect.startsWith(u"moved:"))
                QCOMPARE(outcome, UploadOutcome::Uploaded);
            // The tablet's lines name only serials the server has handed out.
            db::Query noted(local());
            noted.setSql(u"select zdlsh as s from ftxhmxlsb where zdlsh <> '' union select reallsh from ftxhmxlsb"
                         " where reallsh <> ''"_s);
            noted.open();
            for (const QString &serial : noted.texts(u"s"_s))
                QCOMPARE(count(server(), u"select count(*) from zdlshb where zdlsh= :fjh"_s, serial), 1);
        } else {
            QFAIL(qPrintable(u"unknown step "_s + step));
        }
    }

    const auto quantity = [&](const QString &xmmc) {
        return count(server(), u"select sum(sl) from ftxhmxlsb where xmmc= '%1'"_s.arg(xmmc))
               + count(server(), u"select sum(sl) from ftxhmxb where xmmc= '%1'"_s.arg(xmmc));
    };
    QCOMPARE(quantity(u"红烧鱼"_s), fish);
    QCOMPARE(quantity(u"汉水汤"_s), soup);
    QCOMPARE(quantity(u"米饭"_s), 3);
}

// The identity of a tablet line stays on it through a merge, the desk's
// gathering, the settled lines and a reopened bill.
void TestTabletLogic::identityTravelsWithTheDish()
{
    openAndOrderA01();
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    db::Query q(server());
    q.setSql(u"update ftb set zdlsh= 'XH-DESK', xhrs= 3 where fjh= 'A02'"_s);
    q.exec();
    const QString tablet = tabletIdentity(local());
    const qint64 fishLine = value(local(), u"select iid from ftxhmxlsb where xmmc= '红烧鱼'"_s).toLongLong();
    const auto fishAt = [&](const QString &table) {
        return count(server(), u"select count(*) from %1 where xmmc= '红烧鱼' and pbbs= '%2' and pbhh= %3"_s.arg(
                                   table, tablet, QString::number(fishLine)));
    };
    QCOMPARE(tables::TableTransfer(server()).merge(u"A01"_s, u"A02"_s, u"A02 大厅"_s), tables::TransferOutcome::Merged);
    QCOMPARE(fishAt(u"ftxhmxlsb"_s), 1);
    checkout::CheckoutInput in = settledbills::input(checkout::PaymentMethod::Cash);
    QCOMPARE(settledbills::gather(server(), m_f->context().clock(), {u"A02"_s}, in), QString());
    QCOMPARE(fishAt(u"ftjzmxlsb"_s), 1);
    q.setSql(u"delete from ftjzmxlsb"_s);
    q.exec();
    q.setSql(u"delete from zbjzfjb"_s);
    q.exec();
    const QString bill = settleAtDesk({u"A02"_s});
    QVERIFY(!bill.isEmpty());
    QCOMPARE(fishAt(u"ftxhmxb"_s), 1);
    QCOMPARE(fishAt(u"ftxhmxlsb"_s), 0);
    checkout::ReopenDesk at;
    at.now = m_f->context().clock().now();
    QCOMPARE(checkout::BillReopening(server(), at).reopen(bill).outcome, checkout::ReopenOutcome::Reopened);
    QCOMPARE(fishAt(u"ftxhmxlsb"_s), 1);
}

// A new local file draws an identity of its own: its first lines, numbered
// as the old file's were, are new dishes to the server.
void TestTabletLogic::newLocalFileTakesNewIdentities()
{
    openAndOrderA01();
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    const std::unique_ptr<db::Database> other = m_f->otherTablet();
    QVERIFY(tabletIdentity(*other) != tabletIdentity(local()));
    TabletOrders otherOrders(*other);
    QCOMPARE(otherOrders.openTable(u"A01"_s, u"2"_s, u"王五"_s), TabletOutcome::Done);
    QCOMPARE(otherOrders.order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s), TabletOutcome::Done);
    QCOMPARE(value(*other, u"select iid from ftxhmxlsb"_s).toLongLong(),
             value(local(), u"select min(iid) from ftxhmxlsb"_s).toLongLong());
    QCOMPARE(TableUpload(server(), *other, u"010"_s, QDate(2026, 3, 15)).upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(count(server(), u"select sum(sl) from ftxhmxlsb where xmmc= '红烧鱼'"_s), 2);
}

// A table without a dish on the tablet after the waiter deleted them: the
// dishes the tablet sent go (the desk's lines stay), no serial is drawn; a
// table the tablet never sent anything for is left as it is, and the answer
// says so.
void TestTabletLogic::tableWithoutDishes()
{
    openAndOrderA01();
    TableUpload first = uploader();
    QCOMPARE(first.upload(u"A01"_s), UploadOutcome::Uploaded);
    const qint64 rice = value(server(), u"select iid from sfxmb where xmmc= '米饭'"_s).toLongLong();
    QCOMPARE(tables::OrderLines(server(), u"desk"_s).add(u"A01"_s, u"A01 大厅"_s, rice, u"1"_s),
             tables::OrderOutcome::Done);
    orders().deleteDish(u"A01"_s, u"红烧鱼"_s);
    orders().deleteDish(u"A01"_s, u"汉水汤"_s);
    const qint64 serials = count(server(), u"select count(*) from zdlshb"_s);
    TableUpload up = uploader();
    QCOMPARE(up.upload(u"A01"_s), UploadOutcome::Withdrawn);
    QVERIFY(TableUpload::messageFor(UploadOutcome::Withdrawn, u"A01"_s).contains(u"A01"_s));
    QCOMPARE(serverLines(), 1);
    QCOMPARE(serverLines(u" and xmmc= '米饭'"_s), 1);
    QCOMPARE(count(server(), u"select count(*) from zdlshb"_s), serials);
    QCOMPARE(tablerows::tableValue(server(), u"A01"_s, u"zdlsh"_s).toString(), first.serial());
    QCOMPARE(value(local(), u"select scf from ftb where fjh= :fjh"_s, u"A01"_s).toString(), u"是"_s);
    // Again: nothing of the tablet's is left there.
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::NothingToUpload);
    QCOMPARE(serverLines(), 1);

    // A02 was opened at the desk: the tablet has no dish for it.
    db::Query q(server());
    q.setSql(u"update ftb set zdlsh= 'XH-DESK', xhrs= 5 where fjh= 'A02'"_s);
    q.exec();
    tablerows::addLine(server(), u"A02"_s, u"20"_s);
    QCOMPARE(uploader().upload(u"A02"_s), UploadOutcome::NothingToUpload);
    QCOMPARE(TableUpload::messageFor(UploadOutcome::NothingToUpload, u"A02"_s),
             u"桌号A02在本机没有点菜记录，没有上传任何数据！"_s);
    QCOMPARE(tablerows::tableValue(server(), u"A02"_s, u"zdlsh"_s).toString(), u"XH-DESK"_s);
    QCOMPARE(tablerows::tableValue(server(), u"A02"_s, u"xhrs"_s).toInt(), 5);
    QCOMPARE(count(server(), u"select count(*) from ftxhmxlsb where fjh= :fjh"_s, u"A02"_s), 1);
    QCOMPARE(count(server(), u"select count(*) from zdlshb"_s), serials);

    // A table the server does not have is refused.
    orders().openTable(u"B01"_s, u"1"_s, u""_s);
    orders().order(u"B01"_s, u"B01 包厢"_s, u"汉水汤"_s, u"1"_s, u"kqm"_s);
    q.setSql(u"delete from ftb where fjh= 'B01'"_s);
    q.exec();
    QCOMPARE(uploader().upload(u"B01"_s), UploadOutcome::NoSuchTable);
}

void TestTabletLogic::failureAtEveryStatement_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("onServer");  // which side's statements fail
    QTest::newRow("download, tablet file") << u"download"_s << false;
    QTest::newRow("download, server") << u"download"_s << true;
    QTest::newRow("upload, server") << u"upload"_s << true;
    QTest::newRow("upload, tablet file") << u"upload"_s << false;
}

// A table uploaded once and ordered on since, a menu changed since the last
// download: each statement of the download and the upload fails in turn. A
// refused run leaves both sides as they were; only an upload the server has
// committed before the tablet's own file fails may stay, and the next upload
// then leaves every line on the server once.
void TestTabletLogic::failureAtEveryStatement()
{
    QFETCH(QString, operation);
    QFETCH(bool, onServer);
    openAndOrderA01();
    QCOMPARE(uploader().upload(u"A01"_s), UploadOutcome::Uploaded);
    QCOMPARE(orders().order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"2"_s, u"kqm"_s), TabletOutcome::Done);
    tablerows::addItem(server(), u"新菜"_s, u"XC"_s, u"热菜"_s, u"8"_s);

    // The tablet's table and its lines' serials take note of the new serial
    // and the one the server holds just before the server's commit; the
    // tablet's statements after it fail with the server's part done.
    const bool serverCommitsFirst = operation == u"upload"_s && !onServer;
    const auto snapshot = [&] {
        if (serverCommitsFirst)
            return testsupport::wholeDatabase(local(), schema::tabletTables(),
                                              {u"ftb.zdlsh"_s, u"ftxhmxlsb.zdlsh"_s, u"ftxhmxlsb.reallsh"_s});
        return testsupport::wholeDatabase(local(), schema::tabletTables()) + testsupport::wholeDatabase(server());
    };
    const std::function<bool()> run = [&] {
        if (operation == u"download"_s) {
            m_f->download();
            return true;
        }
        return uploader().upload(u"A01"_s) == UploadOutcome::Uploaded;
    };
    const testsupport::StatementFaults faults =
        testsupport::failEachStatement(onServer ? server() : local(), run, snapshot);
    QVERIFY2(faults.fault.isEmpty(), qPrintable(faults.fault));
    QVERIFY(faults.wentThrough);
    QVERIFY(faults.failures >= 1);
    qInfo("%d statements failed in turn", faults.failures);
    if (operation == u"upload"_s) {
        QCOMPARE(serverLines(), 3);
        QCOMPARE(count(server(), u"select sum(sl) from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s), 5);
        QVERIFY(!orders().hasUnsentLines(u"A01"_s));
    } else {
        QCOMPARE(count(local(), u"select count(*) from sfxmb where xmmc= '新菜'"_s), 1);
        QCOMPARE(count(local(), u"select count(*) from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s), 3);
    }
}

QTEST_MAIN(TestTabletLogic)
#include "tst_tabletlogic.moc"
