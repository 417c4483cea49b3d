// The charge items: saving through the dialogs' logic with the stock row and
// the picture, the grid editor's toggle and delete, the item query with its
// export and delete, and the batch price change.

#include "tables/items/batchprice.h"
#include "core/dbhouse.h"
#include "tables/items/itempictures.h"
#include "tables/items/itemquery.h"
#include "tables/items/itemrecords.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "tests/support/worksheet.h"

#include <QBuffer>
#include <QImageReader>
#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::TestContext;
using tables::ItemFields;
using tables::ItemSave;

// Qt Test case for the charge items, run by QTEST_MAIN. Each slot gets a new TestContext from init
// and loses it in cleanup. The private helpers read and write the sfxmb, cpkcb and x_tpb rows of
// one item, found by its xmmc, through dbhouse().adoacccon. count() is given a whole count
// statement.
class TestItems : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // Runs before each test. It makes a new context first, then adds the small categories 热菜 and
    // 酒水 to xlb and the units 份 and 瓶 to dwb; fields() and the modify in stockRowKeptInStep use
    // these values.
    void init();
    // Resetting the unique_ptr destroys the context after each test, so the next init builds a new
    // one instead of reusing it.
    void cleanup() { m_ctx.reset(); }

    void stockRowKeptInStep();
    void dialogsNumberItemsOne();
    // Each _data slot builds the table that QtTest runs the slot of the same name over, one run
    // per newRow. QFETCH in that slot reads the columns by name.
    void refusals_data();
    void refusals();
    void duplicateNamesAreRefusedTrimmed();
    void pinyinCodesOfNewItems_data();
    void pinyinCodesOfNewItems();
    void failedSaveLeavesNothing();
    void picturesAreStoredAsJpegUnscaled_data();
    void picturesAreStoredAsJpegUnscaled();
    void previewFile();
    void renameInGridCarriesStockRow_data();
    void renameInGridCarriesStockRow();
    void gridToggleOfStockFlag_data();
    void gridToggleOfStockFlag();
    void gridDeleteRenumbers();
    void deletesTakeTheStockRow();
    void queryDeleteIsOneTransaction();
    void queryConditions_data();
    void queryConditions();
    void exportReadsBack();
    void batchPriceChange_data();
    void batchPriceChange();
    void batchCostChangeReachesStockRows();
    void batchRefusalsWriteNothing_data();
    void batchRefusalsWriteNothing();

private:
    // Builds a valid item with every checked field set: cost 12.5, price 28 and commission 1.5 are
    // the numbers later checks compare against. Discount is on and points are off; stock is on
    // unless the caller passes false.
    static ItemFields fields(const QString &name, bool stock = true);
    // Saves an item through ItemRecords::create and fails the test unless the result is Saved.
    // Unlike fields(), stock defaults to off here, so such items get no cpkcb row unless true is
    // passed.
    void create(const QString &name, const QString &big, const QString &small, const QString &price, bool stock = false);
    // Runs sql with :xmmc bound to name and returns field from the row the opened query stands on.
    // When nothing matched it returns a null QVariant, which callers then pass to moneyOf or
    // booleanOf.
    QVariant value(const QString &sql, const QString &name, const QString &field);
    // The table name is spliced in with arg, so it must be one of the fixed names the tests pass;
    // the item name stays a bound parameter.
    Money money(const QString &table, const QString &name, const QString &field);
    // Writes kcsl straight into the item's cpkcb row, outside ItemRecords, to give the item stock
    // on hand. With no such row the update matches nothing.
    void setStock(const QString &name, double quantity);

    // Owned per test: created in init, reset in cleanup, and used for temporary file paths.
    std::unique_ptr<TestContext> m_ctx;
};

void TestItems::init()
{
    m_ctx = std::make_unique<TestContext>();
    testsupport::insertListRows(dbhouse().adoacccon, u"xlb"_s, u"xllx"_s, {u"热菜"_s, u"酒水"_s});
    testsupport::insertListRows(dbhouse().adoacccon, u"dwb"_s, u"dwmc"_s, {u"份"_s, u"瓶"_s});
}

ItemFields TestItems::fields(const QString &name, bool stock)
{
    ItemFields f;
    f.name = name;
    f.bigCategory = u"厨部"_s;
    f.smallCategory = u"热菜"_s;
    f.unit = u"份"_s;
    f.cost = u"12.5"_s;
    f.price = u"28"_s;
    f.commission = u"1.5"_s;
    f.stockTracked = stock;
    f.discountable = true;
    f.earnsPoints = false;
    return f;
}

void TestItems::create(const QString &name, const QString &big, const QString &small, const QString &price, bool stock)
{
    ItemFields f = fields(name, stock);
    f.bigCategory = big;
    f.smallCategory = small;
    f.price = price;
    QCOMPARE(tables::ItemRecords(dbhouse()).create(f), ItemSave::Saved);
}

QVariant TestItems::value(const QString &sql, const QString &name, const QString &field)
{
    db::Query q(dbhouse().adoacccon);
    q.setSql(sql);
    q.setParam(u"xmmc"_s, name);
    q.open();
    return q.isEmpty() ? QVariant() : q.value(field);
}

Money TestItems::money(const QString &table, const QString &name, const QString &field)
{
    return db::Query::moneyOf(value(u"select * from %1 where xmmc= :xmmc"_s.arg(table), name, field));
}

void TestItems::setStock(const QString &name, double quantity)
{
    db::Query q(dbhouse().adoacccon);
    q.setSql(u"update cpkcb set kcsl= :kcsl where xmmc= :xmmc"_s);
    q.setParam(u"kcsl"_s, quantity);
    q.setParam(u"xmmc"_s, name);
    q.exec();
}

void TestItems::stockRowKeptInStep()
{
    // Creating with stock on also writes one cpkcb row. Its dj takes the cost 12.5, pyjsm and cplb
    // take the code and the small category, and kcsl starts at 0. The commission goes to sfxmb's
    // Ygtc.
    tables::ItemRecords items(dbhouse());
    QCOMPARE(items.create(fields(u"宫保鸡丁"_s)), ItemSave::Saved);
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 1);
    QCOMPARE(money(u"cpkcb"_s, u"宫保鸡丁"_s, u"dj"_s), Money::fromText(u"12.5"_s));
    QCOMPARE(value(u"select * from cpkcb where xmmc= :xmmc"_s, u"宫保鸡丁"_s, u"pyjsm"_s).toString(), u"GBJD"_s);
    QCOMPARE(value(u"select * from cpkcb where xmmc= :xmmc"_s, u"宫保鸡丁"_s, u"cplb"_s).toString(), u"热菜"_s);
    QCOMPARE(value(u"select * from cpkcb where xmmc= :xmmc"_s, u"宫保鸡丁"_s, u"kcsl"_s).toDouble(), 0.0);
    QCOMPARE(money(u"sfxmb"_s, u"宫保鸡丁"_s, u"Ygtc"_s), Money::fromText(u"1.5"_s));

    // A modify keeps the quantity and carries cost, unit and small category.
    setStock(u"宫保鸡丁"_s, 7);
    ItemFields changed = fields(u"宫保鸡丁"_s);
    changed.cost = u"13"_s;
    changed.unit = u"瓶"_s;
    changed.smallCategory = u"酒水"_s;
    QCOMPARE(items.modify(changed), ItemSave::Saved);
    QCOMPARE(money(u"cpkcb"_s, u"宫保鸡丁"_s, u"dj"_s), Money::fromWhole(13));
    QCOMPARE(value(u"select * from cpkcb where xmmc= :xmmc"_s, u"宫保鸡丁"_s, u"dw"_s).toString(), u"瓶"_s);
    QCOMPARE(value(u"select * from cpkcb where xmmc= :xmmc"_s, u"宫保鸡丁"_s, u"cplb"_s).toString(), u"酒水"_s);
    QCOMPARE(value(u"select * from cpkcb where xmmc= :xmmc"_s, u"宫保鸡丁"_s, u"kcsl"_s).toDouble(), 7.0);

    // Switched off in a dialog: the stock row stays as it was.
    changed.stockTracked = false;
    changed.cost = u"20"_s;
    QCOMPARE(items.modify(changed), ItemSave::Saved);
    // Sfcykc is the sfxmb column the stock flag is saved in; after this modify it reads false.
    QVERIFY(!db::Query::booleanOf(value(u"select * from sfxmb where xmmc= :xmmc"_s, u"宫保鸡丁"_s, u"Sfcykc"_s)));
    QCOMPARE(money(u"cpkcb"_s, u"宫保鸡丁"_s, u"dj"_s), Money::fromWhole(13));
    QCOMPARE(value(u"select * from cpkcb where xmmc= :xmmc"_s, u"宫保鸡丁"_s, u"kcsl"_s).toDouble(), 7.0);

    // An item without stock gets no stock row.
    QCOMPARE(items.create(fields(u"可乐"_s, false)), ItemSave::Saved);
    // Still one row: 可乐 was created with stock off, so only 宫保鸡丁's row is counted.
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 1);
}

void TestItems::dialogsNumberItemsOne()
{
    // Each create through the dialogs gives xh 1, however many items exist. In gridDeleteRenumbers
    // it is removeAndRenumber that writes 1, 2, 3.
    tables::ItemRecords items(dbhouse());
    for (const QString &name : {u"甲"_s, u"乙"_s, u"丙"_s})
        QCOMPARE(items.create(fields(name)), ItemSave::Saved);
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb where xh=1"_s), 3);
}

void TestItems::refusals_data()
{
    // fieldName picks the ItemFields member that refusals() spoils, and typed is what goes into
    // it. message is the text messageFor must return for the refused save.
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank name") << u"name"_s << u"  "_s << u"项目名称不能为空！"_s;
    QTest::newRow("no big category") << u"dl"_s << QString() << u"大类不能为空！"_s;
    QTest::newRow("no small category") << u"xl"_s << QString() << u"小类不能为空！"_s;
    QTest::newRow("no unit") << u"dw"_s << QString() << u"单位不能为空！"_s;
    // The two flag rows leave typed empty, because refusals() resets the optional flag instead of
    // writing text.
    QTest::newRow("no stock flag") << u"stock"_s << QString() << u"是否参与库存不能为空！"_s;
    QTest::newRow("no discount flag") << u"discount"_s << QString() << u"是否参与优惠不能为空！"_s;
    QTest::newRow("cost with two points") << u"cost"_s << u"1.2.3"_s << u"成本价不是有效的数字！"_s;
    QTest::newRow("price in words") << u"price"_s << u"十元"_s << u"销售价不是有效的数字！"_s;
    // A comma is refused like any other non-number, so 1,5 is not read as one and a half.
    QTest::newRow("commission with a comma") << u"commission"_s << u"1,5"_s << u"员工提成不是有效的数字！"_s;
}

void TestItems::refusals()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // Starts from a valid item, so only the one spoiled field can cause the refusal.
    ItemFields f = fields(u"宫保鸡丁"_s);
    if (fieldName == u"name") f.name = typed;
    if (fieldName == u"dl") f.bigCategory = typed;
    if (fieldName == u"xl") f.smallCategory = typed;
    if (fieldName == u"dw") f.unit = typed;
    if (fieldName == u"stock") f.stockTracked.reset();
    if (fieldName == u"discount") f.discountable.reset();
    if (fieldName == u"cost") f.cost = typed;
    if (fieldName == u"price") f.price = typed;
    if (fieldName == u"commission") f.commission = typed;
    tables::ItemRecords items(dbhouse());
    const ItemSave result = items.create(f);
    // The result is checked through its message, and neither table may gain a row.
    QCOMPARE(tables::ItemRecords::messageFor(result), message);
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), 0);
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 0);

    // The modify dialog makes the same refusals and leaves the row as it was.
    QCOMPARE(items.create(fields(u"宫保鸡丁"_s)), ItemSave::Saved);
    // The name is restored so that modify finds the saved row. In the blank-name row this removes
    // the only fault, so that row skips the modify check.
    f.name = u"宫保鸡丁"_s;
    if (fieldName != u"name") {
        QCOMPARE(tables::ItemRecords::messageFor(items.modify(f)), message);
        // yhhdj still holding 28, the price from fields(), shows that the refused modify wrote
        // nothing to sfxmb.
        QCOMPARE(money(u"sfxmb"_s, u"宫保鸡丁"_s, u"yhhdj"_s), Money::fromWhole(28));
    }
}

void TestItems::duplicateNamesAreRefusedTrimmed()
{
    tables::ItemRecords items(dbhouse());
    // The spaced name is stored trimmed, so the lookup by the bare name finds it.
    QCOMPARE(items.create(fields(u" 宫保鸡丁 "_s)), ItemSave::Saved);
    QCOMPARE(value(u"select * from sfxmb where xmmc= :xmmc"_s, u"宫保鸡丁"_s, u"xmmc"_s).toString(), u"宫保鸡丁"_s);
    // A variant with trailing spaces trims to the same name and is refused, writing neither an
    // sfxmb row nor a cpkcb row.
    QCOMPARE(items.create(fields(u"宫保鸡丁  "_s)), ItemSave::DuplicateName);
    QCOMPARE(tables::ItemRecords::messageFor(ItemSave::DuplicateName), u"项目名称相同不能保存！"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 1);
}

void TestItems::pinyinCodesOfNewItems_data()
{
    // Expected codes: hanzi give their initials. Latin letters are upper-cased and kept together
    // with digits, while spaces drop. Full-width letters turn into plain ones, and a name made
    // only of signs gets an empty code.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("hanzi") << u"宫保鸡丁"_s << u"GBJD"_s;
    QTest::newRow("mixed, lower-case letters") << u"可乐cola 2"_s << u"KLCOLA2"_s;
    QTest::newRow("full-width letters") << u"ＡＢ啤酒"_s << u"ABPJ"_s;
    QTest::newRow("signs only") << u"★ ☆"_s << QString();
}

void TestItems::pinyinCodesOfNewItems()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(tables::ItemRecords(dbhouse()).create(fields(name)), ItemSave::Saved);
    // The same code is written to sfxmb's Pyjsm and to the stock row's pyjsm; the two column names
    // differ only in case.
    QCOMPARE(value(u"select * from sfxmb where xmmc= :xmmc"_s, name, u"Pyjsm"_s).toString(), code);
    QCOMPARE(value(u"select * from cpkcb where xmmc= :xmmc"_s, name, u"pyjsm"_s).toString(), code);
}

void TestItems::failedSaveLeavesNothing()
{
    // The item, its stock row and its picture land together or not at all.
    for (const QString &failing : {u"insert into cpkcb"_s, u"insert into x_tpb"_s}) {
        // Each round makes one statement fail: first the cpkcb insert, then the x_tpb insert. The
        // picture set below makes the save write to x_tpb.
        dbhouse().adoacccon.failStatementsContaining(failing);
        ItemFields f = fields(u"宫保鸡丁"_s);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        f.picture = picture;
        // The failure surfaces as a thrown db::DbError rather than as a refusal code.
        QVERIFY_THROWS_EXCEPTION(db::DbError, tables::ItemRecords(dbhouse()).create(f));
        // Cleared before the checks, so the next round and the last create run without this
        // round's failure.
        dbhouse().adoacccon.clearInjectedFailures();
        QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), 0);
        QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 0);
        QCOMPARE(count(u"select count(*) as expr1001 from x_tpb"_s), 0);
    }
    // With nothing left behind, the same name saves instead of meeting DuplicateName.
    QCOMPARE(tables::ItemRecords(dbhouse()).create(fields(u"宫保鸡丁"_s)), ItemSave::Saved);
}

void TestItems::picturesAreStoredAsJpegUnscaled_data()
{
    // Each source format is saved and read back. Odd and large sizes such as 333 by 1001 and 1200
    // by 900 are compared exactly, so any scaling on store or load fails the test.
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("bmp") << QByteArray("bmp") << QSize(640, 480);
    QTest::newRow("png") << QByteArray("png") << QSize(333, 1001);
    QTest::newRow("jpeg") << QByteArray("jpg") << QSize(1200, 900);
}

void TestItems::picturesAreStoredAsJpegUnscaled()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(QColor(200, 120, 40));
    const QString file = m_ctx->tempPath(u"dish."_s + QString::fromLatin1(format));
    // The file goes through QImage::save in the row's format, so readFile is fed a real bmp, png
    // or jpg.
    QVERIFY(drawn.save(file, format.constData()));

    const QImage read = tables::ItemPictures::readFile(file);
    QCOMPARE(read.size(), size);
    ItemFields f = fields(u"宫保鸡丁"_s);
    f.picture = read;
    QCOMPARE(tables::ItemRecords(dbhouse()).create(f), ItemSave::Saved);

    tables::ItemPictures pictures(dbhouse().adoacccon);
    const QByteArray stored = pictures.storedBytes(u"宫保鸡丁"_s);
    QVERIFY(stored.startsWith("\xFF\xD8\xFF"));  // a JPEG stream
    const QImage back = pictures.load(u"宫保鸡丁"_s);
    QCOMPARE(back.size(), size);
    const QColor centre = back.pixelColor(size.width() / 2, size.height() / 2);
    // JPEG is lossy, so each channel of the centre pixel may differ from 200, 120 and 40 by up to
    // 7.
    QVERIFY(qAbs(centre.red() - 200) < 8 && qAbs(centre.green() - 120) < 8 && qAbs(centre.blue() - 40) < 8);

    // A second store replaces the picture; "删除图片" removes it.
    QImage other(10, 20, QImage::Format_RGB32);
    other.fill(Qt::blue);
    pictures.store(u"宫保鸡丁"_s, other);
    QCOMPARE(count(u"select count(*) as expr1001 from x_tpb"_s), 1);
    // The 10 by 20 size read back shows that load returns the newer picture.
    QCOMPARE(pictures.load(u"宫保鸡丁"_s).size(), QSize(10, 20));
    pictures.remove(u"宫保鸡丁"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from x_tpb"_s), 0);
}

void TestItems::previewFile()
{
    tables::ItemPictures pictures(dbhouse().adoacccon);
    const QString preview = m_ctx->tempPath(u"00v.jpg"_s);
    // An item with no stored picture gives false, and no file is created.
    QVERIFY(!pictures.writePreview(u"无图"_s, preview));
    QVERIFY(!QFile::exists(preview));

    QImage drawn(300, 200, QImage::Format_RGB32);
    drawn.fill(Qt::green);
    pictures.store(u"宫保鸡丁"_s, drawn);
    // The preview is written as JPEG at the stored 300 by 200 size, as QImageReader reports it.
    QVERIFY(pictures.writePreview(u"宫保鸡丁"_s, preview));
    QImageReader reader(preview);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(300, 200));

    // Undecodable bytes give no preview and leave the older file alone.
    db::Query q(dbhouse().adoacccon);
    // There is no where clause, so every x_tpb row gets these bytes; here that is only 宫保鸡丁's row.
    q.setSql(u"update x_tpb set tp= :tp"_s);
    q.setParam(u"tp"_s, QByteArray("not a picture"));
    q.exec();
    QVERIFY(!pictures.writePreview(u"宫保鸡丁"_s, preview));
    QCOMPARE(QImageReader(preview).size(), QSize(300, 200));

    // The program's own preview file lies beside the program when that folder is writable.
    QCOMPARE(QFileInfo(tables::ItemPictures::previewFileName()).fileName(), u"00v.jpg"_s);
    QCOMPARE(QFileInfo(tables::ItemPictures::previewFileName()).absolutePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
}

void TestItems::renameInGridCarriesStockRow_data()
{
    // When tracked is false, the test switches Sfcykc off in the grid before the rename, with kcsl
    // 4 left.
    QTest::addColumn<bool>("tracked");
    QTest::newRow("stock tracked") << true;
    // The flag was turned off while stock was left: the row stays with the item.
    QTest::newRow("stock no longer tracked") << false;
}

void TestItems::renameInGridCarriesStockRow()
{
    QFETCH(bool, tracked);
    tables::ItemRecords items(dbhouse());
    QCOMPARE(items.create(fields(u"宫保鸡丁"_s)), ItemSave::Saved);
    setStock(u"宫保鸡丁"_s, 4);
    items.openGrid();
    // Toggling off with 4 in stock keeps the cpkcb row, as gridToggleOfStockFlag shows for nonzero
    // stock.
    if (!tracked) {
        QVERIFY(items.toggleFlag(0, u"Sfcykc"_s));
        QVERIFY(!items.grid().rows().boolean(u"Sfcykc"_s));
    }
    db::TableObject &grid = items.grid();
    grid.edit(0);
    grid.setValue(u"xmmc"_s, u"宫爆鸡丁"_s);
    // post writes the grid edit. In both cases the cpkcb row must follow the new name and keep
    // kcsl 4 and pyjsm.
    QVERIFY(grid.post());
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 1);
    QCOMPARE(value(u"select * from cpkcb where xmmc= :xmmc"_s, u"宫爆鸡丁"_s, u"kcsl"_s).toDouble(), 4.0);
    // GBJD is also the code of the new name, so pyjsm alone does not show whether it was computed
    // again.
    QCOMPARE(value(u"select * from cpkcb where xmmc= :xmmc"_s, u"宫爆鸡丁"_s, u"pyjsm"_s).toString(), u"GBJD"_s);
}

void TestItems::gridToggleOfStockFlag_data()
{
    // Sfcykc is turned off from the on value set by fields(). With kcsl 0 or 0.4 the cpkcb row
    // goes, and with 3 or -2 it stays. With kcsl 0, toggling sfcyjf or Sfcyyf leaves the row.
    QTest::addColumn<QString>("flag");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<bool>("rowKept");
    QTest::newRow("stock off, nothing left") << u"Sfcykc"_s << 0.0 << false;
    QTest::newRow("stock off, rounds to 0") << u"Sfcykc"_s << 0.4 << false;
    QTest::newRow("stock off, stock left") << u"Sfcykc"_s << 3.0 << true;
    QTest::newRow("stock off, negative stock") << u"Sfcykc"_s << -2.0 << true;
    QTest::newRow("points flag") << u"sfcyjf"_s << 0.0 << true;
    QTest::newRow("discount flag") << u"Sfcyyf"_s << 0.0 << true;
}

void TestItems::gridToggleOfStockFlag()
{
    QFETCH(QString, flag);
    QFETCH(double, quantity);
    QFETCH(bool, rowKept);
    tables::ItemRecords items(dbhouse());
    QCOMPARE(items.create(fields(u"宫保鸡丁"_s)), ItemSave::Saved);
    setStock(u"宫保鸡丁"_s, quantity);
    items.openGrid();
    // The flag is read from the grid first, so the check holds whichever value the flag starts at.
    const bool before = items.grid().rows().boolean(flag);
    QVERIFY(items.toggleFlag(0, flag));
    QCOMPARE(db::Query::booleanOf(value(u"select * from sfxmb where xmmc= :xmmc"_s, u"宫保鸡丁"_s, flag)), !before);
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), rowKept ? 1 : 0);
}

void TestItems::gridDeleteRenumbers()
{
    tables::ItemRecords items(dbhouse());
    for (const QString &name : {u"甲"_s, u"乙"_s, u"丙"_s, u"丁"_s})
        QCOMPARE(items.create(fields(name)), ItemSave::Saved);
    setStock(u"乙"_s, 9);
    items.openGrid();
    // Grid row 1 is 乙, the second item created. It goes together with its cpkcb row although kcsl
    // is 9, and the rest are renumbered.
    items.removeAndRenumber(1);
    QCOMPARE(items.grid().rowCount(), 3);
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb where xmmc='乙'"_s), 0);
    db::Query q(dbhouse().adoacccon);
    q.setSql(u"select xmmc, xh from sfxmb order by iid"_s);
    q.open();
    QStringList seen;
    // Reading in iid order shows xh running 1, 2, 3 over the remaining items, where each had 1
    // after create.
    for (q.first(); !q.eof(); q.next())
        seen << q.text(u"xmmc"_s) + QString::number(q.integer(u"xh"_s));
    QCOMPARE(seen, QStringList({u"甲1"_s, u"丙2"_s, u"丁3"_s}));

    // Clearing leaves stock rows and pictures.
    tables::ItemPictures(dbhouse().adoacccon).store(u"甲"_s, QImage(4, 4, QImage::Format_RGB32));
    items.removeAll();
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), 0);
    // Three cpkcb rows remain, those of 甲, 丙 and 丁, since 乙's row went with its removal.
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 3);
    QCOMPARE(count(u"select count(*) as expr1001 from x_tpb"_s), 1);
}

void TestItems::deletesTakeTheStockRow()
{
    tables::ItemRecords items(dbhouse());
    QCOMPARE(items.create(fields(u"宫保鸡丁"_s)), ItemSave::Saved);
    QCOMPARE(items.create(fields(u"可乐"_s)), ItemSave::Saved);
    tables::ItemPictures(dbhouse().adoacccon).store(u"宫保鸡丁"_s, QImage(4, 4, QImage::Format_RGB32));
    setStock(u"宫保鸡丁"_s, 5);

    // The list's delete: the row with stock goes too, without asking.
    items.removeByName(u"宫保鸡丁"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from x_tpb"_s), 1);

    // An item created again under that name finds its old picture.
    QCOMPARE(items.create(fields(u"宫保鸡丁"_s)), ItemSave::Saved);
    // Pictures are looked up by item name, so the new item reads the picture stored before the
    // removal.
    QVERIFY(!tables::ItemPictures(dbhouse().adoacccon).load(u"宫保鸡丁"_s).isNull());

    // The query's delete by iid.
    tables::ItemQuery query(dbhouse().adoacccon);
    const qint64 iid = value(u"select * from sfxmb where xmmc= :xmmc"_s, u"可乐"_s, u"iid"_s).toLongLong();
    setStock(u"可乐"_s, 2.5);
    // stockQuantity reads kcsl by name and gives 0 for a name with no cpkcb row.
    QCOMPARE(query.stockQuantity(u"可乐"_s), 2.5);
    QCOMPARE(query.stockQuantity(u"没有"_s), 0.0);
    // remove takes both the iid and the name, and both the sfxmb row and the cpkcb row go.
    QCOMPARE(query.remove(iid, u"可乐"_s), tables::ItemDelete::Deleted);
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb where xmmc='可乐'"_s), 0);
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb where xmmc='可乐'"_s), 0);
}

void TestItems::queryDeleteIsOneTransaction()
{
    tables::ItemRecords items(dbhouse());
    QCOMPARE(items.create(fields(u"宫保鸡丁"_s)), ItemSave::Saved);
    const qint64 iid = value(u"select * from sfxmb where xmmc= :xmmc"_s, u"宫保鸡丁"_s, u"iid"_s).toLongLong();
    // The cpkcb delete fails; the checks below show the sfxmb row is still there afterwards.
    dbhouse().adoacccon.failStatementsContaining(u"delete from cpkcb"_s);
    tables::ItemQuery query(dbhouse().adoacccon);
    const tables::ItemDelete result = query.remove(iid, u"宫保鸡丁"_s);
    // ItemQuery::remove reports the failure as a result with its message, while removeByName lets
    // the DbError escape. In both cases the sfxmb row stays, so no delete is kept in part.
    QCOMPARE(tables::ItemQuery::messageFor(result), u"数据删除失败！"_s);
    QVERIFY_THROWS_EXCEPTION(db::DbError, items.removeByName(u"宫保鸡丁"_s));
    dbhouse().adoacccon.clearInjectedFailures();
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 1);
}

void TestItems::queryConditions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("big");
    QTest::addColumn<QString>("small");
    QTest::addColumn<bool>("prefixCode");
    QTest::addColumn<QStringList>("found");
    // The four items in creation order. Empty conditions add no filter.
    const QStringList all = {u"宫保鸡丁"_s, u"宫爆肉"_s, u"可乐"_s, u"50%酒"_s};
    QTest::newRow("nothing: every item in iid order") << QString() << QString() << QString() << QString() << false << all;
    QTest::newRow("name prefix") << u"宫"_s << QString() << QString() << QString() << false
                                 << QStringList{u"宫保鸡丁"_s, u"宫爆肉"_s};
    // The name condition is a prefix match, so 鸡 inside a name matches nothing.
    QTest::newRow("name inside is no prefix") << u"鸡"_s << QString() << QString() << QString() << false << QStringList{};
    QTest::newRow("wildcard typed is a character") << u"50%"_s << QString() << QString() << QString() << false
                                                   << QStringList{u"50%酒"_s};
    // % and _ are matched as typed characters: 50% finds only 50%酒, and _ finds nothing, where
    // LIKE wildcards would match more.
    QTest::newRow("underscore typed is a character") << u"_"_s << QString() << QString() << QString() << false
                                                     << QStringList{};
    QTest::newRow("whole code, exact") << QString() << u"GBJD"_s << QString() << QString() << false
                                       << QStringList{u"宫保鸡丁"_s};
    QTest::newRow("code in lower case") << QString() << u"gbjd"_s << QString() << QString() << false
                                        << QStringList{u"宫保鸡丁"_s};
    // Exact code matching ignores case but needs the whole code; in Prefix mode GB finds both
    // items whose codes start with GB.
    QTest::newRow("part of a code, exact") << QString() << u"GB"_s << QString() << QString() << false << QStringList{};
    QTest::newRow("part of a code, prefix") << QString() << u"GB"_s << QString() << QString() << true
                                            << QStringList{u"宫保鸡丁"_s, u"宫爆肉"_s};
    QTest::newRow("big category") << QString() << QString() << u"吧台"_s << QString() << false
                                   << QStringList{u"可乐"_s, u"50%酒"_s};
    QTest::newRow("small category") << QString() << QString() << QString() << u"酒水"_s << false
                                    << QStringList{u"50%酒"_s};
    // All four conditions must hold at once, and GBR leaves only 宫爆肉.
    QTest::newRow("all four") << u"宫"_s << u"GBR"_s << u"厨部"_s << u"热菜"_s << false << QStringList{u"宫爆肉"_s};
}

void TestItems::queryConditions()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, big);
    QFETCH(QString, small);
    QFETCH(bool, prefixCode);
    QFETCH(QStringList, found);
    create(u"宫保鸡丁"_s, u"厨部"_s, u"热菜"_s, u"28"_s);
    create(u"宫爆肉"_s, u"厨部"_s, u"热菜"_s, u"30"_s);
    create(u"可乐"_s, u"吧台"_s, u"饮料"_s, u"5"_s);
    create(u"50%酒"_s, u"吧台"_s, u"酒水"_s, u"40"_s);
    db::Query q(dbhouse().adoacccon);
    // run fills q and returns its row count, which must equal the number of names read back in the
    // query's order.
    const int rows = tables::ItemQuery::run(q, {name, code, big, small},
                                            prefixCode ? tables::PinyinMatch::Prefix : tables::PinyinMatch::Exact);
    const QStringList names = q.texts(u"xmmc"_s);
    QCOMPARE(names, found);
    QCOMPARE(rows, found.size());
}

void TestItems::exportReadsBack()
{
    ItemFields f = fields(u"宫保鸡丁"_s);
    // A cost with three decimals checks that the export keeps 12.345 as stored.
    f.cost = u"12.345"_s;
    QCOMPARE(tables::ItemRecords(dbhouse()).create(f), ItemSave::Saved);
    create(u"可乐"_s, u"吧台"_s, u"酒水"_s, u"5"_s);
    tables::ItemQuery query(dbhouse().adoacccon);
    const TRowDatas rows = query.exportRows({});
    // Three rows for two items, because exportRows puts the title row first.
    QCOMPARE(rows.size(), 3);
    const QString file = m_ctx->tempPath(u"收费项目明细.xls"_s);
    QVERIFY(ExportRowsToXls(rows, file));
    const testsupport::WorksheetCells cells = testsupport::readWorksheet(file);
    const QStringList titles = {u"序号"_s, u"项目名称"_s, u"大类"_s, u"小类"_s, u"单位"_s, u"成本单价"_s,
                                u"销售单价"_s, u"是否参与库存"_s, u"是否参与积分"_s, u"员工提成"_s, u"拼音检索码"_s};
    const QStringList first = {u"1"_s, u"宫保鸡丁"_s, u"厨部"_s, u"热菜"_s, u"份"_s, u"12.345"_s,
                               u"28"_s, u"True"_s, u"False"_s, u"1.5"_s, u"GBJD"_s};
    for (int c = 0; c < titles.size(); ++c) {
        // Cells are keyed by row and column from 0. Row 1 is the first item, and booleans appear
        // as True or False.
        QCOMPARE(cells.value({0, c}), titles[c]);
        QCOMPARE(cells.value({1, c}), first[c]);
    }
    QCOMPARE(cells.value({2, 1}), u"可乐"_s);
    // Column 7 is 是否参与库存, False for 可乐, which create() saved with stock off.
    QCOMPARE(cells.value({2, 7}), u"False"_s);

    // Nothing found: the title row alone.
    QCOMPARE(query.exportRows({u"没有"_s, {}, {}, {}}).size(), 1);
}

void TestItems::batchPriceChange_data()
{
    // Worked numbers: 10 x 1.25 = 12.5 rounds half to even to 12, and 11 x 1.25 = 13.75 gives 14.
    // 10 x 0.75 = 7.5 gives 8. 0.3 x 1.1 = 0.33 exactly. 9.99 x 1.125 = 11.23875 keeps four
    // decimals as 11.2388. 10 x 1.250004 = 12.50004 rounds once to 13, where rounding first to
    // four decimals would give 12.5 and then 12. 0% on 12.5 still rounds to 12, and lowering 10 by
    // 150% gives 10 x -0.5 = -5.
    QTest::addColumn<QString>("old");
    QTest::addColumn<bool>("raise");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("expected");
    QTest::newRow("+25% on 10, half to even") << u"10"_s << true << u"25"_s << true << u"12"_s;
    QTest::newRow("+25% on 11") << u"11"_s << true << u"25"_s << true << u"14"_s;
    QTest::newRow("-25% on 10, half to even") << u"10"_s << false << u"25"_s << true << u"8"_s;
    QTest::newRow("+25% on 10, not rounded") << u"10"_s << true << u"25"_s << false << u"12.5"_s;
    QTest::newRow("+10% on 0.3, exact") << u"0.3"_s << true << u"10"_s << false << u"0.33"_s;
    QTest::newRow("+12.5% on 9.99, four decimals") << u"9.99"_s << true << u"12.5"_s << false << u"11.2388"_s;
    QTest::newRow("rounded once, not twice") << u"10"_s << true << u"25.0004"_s << true << u"13"_s;
    QTest::newRow("0% rounds to whole") << u"12.5"_s << true << u"0"_s << true << u"12"_s;
    QTest::newRow("0% not rounded changes nothing") << u"12.5"_s << false << u"0"_s << false << u"12.5"_s;
    QTest::newRow("-150% gives a negative price") << u"10"_s << false << u"150"_s << true << u"-5"_s;
}

void TestItems::batchPriceChange()
{
    QFETCH(QString, old);
    QFETCH(bool, raise);
    QFETCH(QString, percent);
    QFETCH(bool, whole);
    QFETCH(QString, expected);
    const auto direction = raise ? tables::PriceDirection::Raise : tables::PriceDirection::Lower;
    // newPrice works on parsed Money, and whole asks for a whole amount. The optional it returns
    // must be set.
    const std::optional<Money> price =
        tables::BatchPriceChange::newPrice(*Money::parse(old), direction, *Money::parse(percent), whole);
    QVERIFY(price);
    QCOMPARE(price->toPlainString(), expected);

    // Through the window's list: every listed sale price changes; others stay.
    create(u"宫保鸡丁"_s, u"厨部"_s, u"热菜"_s, old);
    create(u"可乐"_s, u"吧台"_s, u"酒水"_s, old);
    db::Query list(dbhouse().adoacccon);
    // Only the 厨部 item is listed, and apply changes the rows of that list, so 可乐 keeps the old
    // price.
    QCOMPARE(tables::ItemQuery::run(list, {QString(), QString(), u"厨部"_s, QString()}, tables::PinyinMatch::Prefix), 1);
    tables::BatchPriceChange change(dbhouse().adoacccon);
    QCOMPARE(change.apply(list, {direction, percent, tables::PriceKind::SalePrice, whole}),
             tables::PriceChangeResult::Changed);
    QCOMPARE(money(u"sfxmb"_s, u"宫保鸡丁"_s, u"yhhdj"_s).toPlainString(), expected);
    QCOMPARE(money(u"sfxmb"_s, u"可乐"_s, u"yhhdj"_s), *Money::parse(old));
    // A sale-price change leaves cbdj at the 12.5 set by fields().
    QCOMPARE(money(u"sfxmb"_s, u"宫保鸡丁"_s, u"cbdj"_s), Money::fromText(u"12.5"_s));
}

void TestItems::batchCostChangeReachesStockRows()
{
    create(u"宫保鸡丁"_s, u"厨部"_s, u"热菜"_s, u"28"_s, true);
    create(u"宫爆肉"_s, u"厨部"_s, u"热菜"_s, u"30"_s, false);
    create(u"可乐"_s, u"吧台"_s, u"酒水"_s, u"5"_s, true);
    setStock(u"宫保鸡丁"_s, 6);
    db::Query list(dbhouse().adoacccon);
    // The code prefix gb lists 宫保鸡丁 and 宫爆肉, but not 可乐.
    QCOMPARE(tables::ItemQuery::run(list, {QString(), u"gb"_s, QString(), QString()}, tables::PinyinMatch::Prefix), 2);
    tables::BatchPriceChange change(dbhouse().adoacccon);
    QCOMPARE(change.apply(list, {tables::PriceDirection::Raise, u"20"_s, tables::PriceKind::CostPrice, false}),
             tables::PriceChangeResult::Changed);
    // 12.5 raised by 20% is 15 for both listed items. The tracked item's cpkcb dj follows to 15
    // while its kcsl 6 and sale price 28 stay; 可乐, not listed, keeps dj 12.5.
    QCOMPARE(money(u"sfxmb"_s, u"宫保鸡丁"_s, u"cbdj"_s), Money::fromWhole(15));
    QCOMPARE(money(u"sfxmb"_s, u"宫爆肉"_s, u"cbdj"_s), Money::fromWhole(15));
    QCOMPARE(money(u"cpkcb"_s, u"宫保鸡丁"_s, u"dj"_s), Money::fromWhole(15));
    QCOMPARE(value(u"select * from cpkcb where xmmc= :xmmc"_s, u"宫保鸡丁"_s, u"kcsl"_s).toDouble(), 6.0);
    QCOMPARE(money(u"sfxmb"_s, u"宫保鸡丁"_s, u"yhhdj"_s), Money::fromWhole(28));
    QCOMPARE(money(u"cpkcb"_s, u"可乐"_s, u"dj"_s), Money::fromText(u"12.5"_s));

    // The empty third entry changes sale prices, and a failure writes nothing.
    dbhouse().adoacccon.failStatementsContaining(u"update sfxmb set yhhdj"_s);
    // The same list query serves the failing call and the later one; after the throw the sale
    // price is still 28.
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             change.apply(list, {tables::PriceDirection::Raise, u"50"_s, tables::PriceKind::Empty, true}));
    dbhouse().adoacccon.clearInjectedFailures();
    QCOMPARE(money(u"sfxmb"_s, u"宫保鸡丁"_s, u"yhhdj"_s), Money::fromWhole(28));
    QCOMPARE(change.apply(list, {tables::PriceDirection::Raise, u"50"_s, tables::PriceKind::Empty, true}),
             tables::PriceChangeResult::Changed);
    // 28 and 30 raised by 50% give 42 and 45, and the sale change leaves cpkcb's dj at 15.
    QCOMPARE(money(u"sfxmb"_s, u"宫保鸡丁"_s, u"yhhdj"_s), Money::fromWhole(42));
    QCOMPARE(money(u"sfxmb"_s, u"宫爆肉"_s, u"yhhdj"_s), Money::fromWhole(45));
    QCOMPARE(money(u"cpkcb"_s, u"宫保鸡丁"_s, u"dj"_s), Money::fromWhole(15));
}

void TestItems::batchRefusalsWriteNothing_data()
{
    // kind is an int turned into PriceKind by a cast, so a row can give any value, -1 included.
    QTest::addColumn<bool>("raise");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // A percent of one space counts as empty, and the message names the direction.
    QTest::newRow("raise without percent") << true << u" "_s << 0 << u"上调百分比不能为空！"_s;
    QTest::newRow("lower without percent") << false << QString() << 0 << u"下调百分比不能为空！"_s;
    QTest::newRow("no kind") << true << u"10"_s << -1 << u"请选择调整类型！"_s;
    QTest::newRow("two points") << true << u"1.2.3"_s << 0 << u"调整百分比不是有效的数字！"_s;
    // 100000 raised by this percent gives a price out of range; the change is refused and nothing
    // is written.
    QTest::newRow("too large") << true << u"900000000000000"_s << 0 << u"调整后的价格超出范围，没有调整！"_s;
}

void TestItems::batchRefusalsWriteNothing()
{
    QFETCH(bool, raise);
    QFETCH(QString, percent);
    QFETCH(int, kind);
    QFETCH(QString, message);
    // The price of 100000 makes the huge percent go out of range, and every refusal must leave it
    // unchanged.
    create(u"宫保鸡丁"_s, u"厨部"_s, u"热菜"_s, u"100000"_s);
    db::Query list(dbhouse().adoacccon);
    tables::ItemQuery::run(list, {}, tables::PinyinMatch::Prefix);
    const auto result = tables::BatchPriceChange(dbhouse().adoacccon)
                            .apply(list, {raise ? tables::PriceDirection::Raise : tables::PriceDirection::Lower,
                                          percent, tables::PriceKind(kind), true});
    QCOMPARE(tables::BatchPriceChange::messageFor(result), message);
    QCOMPARE(money(u"sfxmb"_s, u"宫保鸡丁"_s, u"yhhdj"_s), Money::fromWhole(100000));
}

QTEST_MAIN(TestItems)
#include "tst_items.moc"
