// The item windows driven as a person would: the list with its new and modify
// dialogs and pictures, the item query with its export and delete, the batch
// price change, the grid editor's flags, and the main window's commands.

#include "core/dbhouse.h"
#include "core/ui/formylan.h"
#include "tables/items/itemdialog.h"
#include "tables/items/itempictures.h"
#include "tables/items/itemwindows.h"
#include "tests/support/modalhelper.h"
#include "tests/support/screenfit.h"
#include "tables/items/sfxm.h"
#include "tables/items/sfxmdjxg.h"
#include "tables/items/sfxmr.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "core/ui/windowregistry.h"
#include "tests/support/worksheet.h"
#include "tables/items/xmcx.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::TestContext;

namespace {

using testsupport::type;

// Selects the entry of the named combo box whose text matches exactly. A missing box or text fails
// the test, with the name or text as the message. Because QVERIFY2 returns only from this helper,
// the caller goes on with the box unchanged.
void choose(QWidget *dialog, const char *box, const QString &text)
{
    auto *combo = dialog->findChild<QComboBox *>(QLatin1String(box));
    QVERIFY2(combo, box);
    const int at = combo->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    combo->setCurrentIndex(at);
}

// Finds a push button by object name and clicks it. click() runs the slot at once, so if the slot
// opens a modal dialog this call does not return until the dialog closes. That is why every
// ModalAnswer is set up before the click that opens its window.
void click(QWidget *window, const char *button)
{
    auto *b = window->findChild<QPushButton *>(QLatin1String(button));
    QVERIFY2(b, button);
    b->click();
}

} // namespace

// Holds one TestContext per test function. init builds it along with the lookup rows, and cleanup
// drops it together with the registered windows, so no test sees the prompts, file answers or
// windows of another.
class TestItemWindows : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newItemsWithPicturesFromTheList();
    void modifyShowsTheItemAndItsPicture();
    void listDeleteAndPicturePreview();
    void queryFindsExportsAndDeletes();
    void batchChangeOfListedPrices();
    void gridEditorTogglesAndRenumbers();
    void failedFlagSwitchIsShownAndReadAgain();
    void mainWindowCommandsAreProvided();
    void windowsFitASmallScreen_data();
    void windowsFitASmallScreen();
    void itemDialogsFitASmallScreen();

private:
    QString pictureFile(const char *format, QSize size);
    void fillNewItem(QWidget *dialog, const QString &name, const QString &price, const QString &picture);
    Money price(const QString &name);
    static tables::ItemFields item(const QString &name, const QString &big, const QString &salePrice, bool stock);
    static void add(const tables::ItemFields &fields);

    std::unique_ptr<TestContext> m_ctx;
};

void TestItemWindows::init()
{
    // A fresh context for each test keeps queued prompt answers, file-dialog answers and recorded
    // messages from carrying over between tests.
    m_ctx = std::make_unique<TestContext>();
    // These are the values item() and fillNewItem() pick as small category and unit; choose()
    // fails if the combo boxes do not offer them.
    testsupport::insertListRows(dbhouse().adoacccon, u"xlb"_s, u"xllx"_s, {u"热菜"_s, u"酒水"_s});
    testsupport::insertListRows(dbhouse().adoacccon, u"dwb"_s, u"dwmc"_s, {u"份"_s, u"瓶"_s});
}

void TestItemWindows::cleanup()
{
    // Cleared before the context goes, so that tests calling registerItemWindows, and each data
    // row of windowsFitASmallScreen, register into an empty registry.
    core::WindowRegistry::instance().reset();
    m_ctx.reset();
}

// Draws a solid image of the given size and saves it under the context's temporary path, named by
// width and format. The 400 by 300 bitmap becomes dish_400.bmp and the 250 by 250 PNG becomes
// dish_250.png; the different widths keep the two files apart. The result of save() is not
// checked, so a failed write only shows later as a missing picture.
QString TestItemWindows::pictureFile(const char *format, QSize size)
{
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(QColor(180, 60, 30));
    const QString file = m_ctx->tempPath(u"dish_%1.%2"_s.arg(size.width()).arg(QLatin1String(format)));
    drawn.save(file, format);
    return file;
}

// Builds item fields with small category and unit fixed to the rows init inserted, and discount
// allowed. Only name, big category, sale price and the stock flag vary; an empty price is passed
// on as it is.
tables::ItemFields TestItemWindows::item(const QString &name, const QString &big, const QString &salePrice, bool stock)
{
    tables::ItemFields f;
    f.name = name;
    f.bigCategory = big;
    f.smallCategory = u"热菜"_s;
    f.unit = u"份"_s;
    f.price = salePrice;
    f.stockTracked = stock;
    f.discountable = true;
    return f;
}

void TestItemWindows::add(const tables::ItemFields &fields)
{
    // Creating items through ItemRecords rather than the dialogs gives each test its starting
    // rows. Any outcome other than Saved fails the test inside this helper.
    QCOMPARE(tables::ItemRecords(dbhouse()).create(fields), tables::ItemSave::Saved);
}

// Reads the stored sale price of the item row with exactly this name, so the tests can see what a
// dialog or a batch change wrote.
Money TestItemWindows::price(const QString &name)
{
    db::Query q(dbhouse().adoacccon);
    q.setSql(u"select yhhdj from sfxmb where xmmc= :xmmc"_s);
    q.setParam(u"xmmc"_s, name);
    q.open();
    return q.money(u"yhhdj"_s);
}

// Fills every field of the new-item dialog in screen order, with cost fixed at 8.5 and both yes/no
// boxes set to yes. The file-dialog answer is queued before BitBtn2 is clicked, because the click
// opens the file dialog, which takes the next queued answer. An empty picture skips both steps.
void TestItemWindows::fillNewItem(QWidget *dialog, const QString &name, const QString &salePrice, const QString &picture)
{
    type(dialog->findChild<QLineEdit *>(u"Edit1"_s), name);
    choose(dialog, "ComboBox1", u"厨部"_s);
    choose(dialog, "ComboBox2", u"热菜"_s);
    choose(dialog, "ComboBox3", u"份"_s);
    type(dialog->findChild<QLineEdit *>(u"Edit2"_s), u"8.5"_s);
    type(dialog->findChild<QLineEdit *>(u"Edit3"_s), salePrice);
    choose(dialog, "ComboBox4", u"是"_s);
    choose(dialog, "ComboBox5", u"是"_s);
    if (!picture.isEmpty()) {
        m_ctx->fileDialogs().answerNext(picture);
        click(dialog, "BitBtn2");
    }
}

void TestItemWindows::newItemsWithPicturesFromTheList()
{
    TFormsfxmr list;
    list.show();
    const QString bmp = pictureFile("bmp", QSize(400, 300));
    const QString png = pictureFile("png", QSize(250, 250));

    // Set only at the end of the handler. A failed check inside the lambda returns from the lambda
    // alone, which leaves this false so the QVERIFY after the click fails the test.
    bool checked = false;
    testsupport::ModalAnswer answer([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormxzsfxm *>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"新增"_s);
        QCOMPARE(dialog->ComboBox1->count(), 3);
        // No big category is preselected, and the refusal that follows depends on that.
        QCOMPARE(dialog->ComboBox1->currentIndex(), -1);

        // A refusal first: nothing chosen as stock flag.
        type(dialog->Edit1, u"宫保鸡丁"_s);
        // Only a name is given, so saving is refused with the empty big category message and
        // nothing is written.
        click(dialog, "spSkinButton2");
        QCOMPARE(m_ctx->prompt().lastText(), u"大类不能为空！"_s);
        dialog->Edit1->clear();

        fillNewItem(dialog, u"宫保鸡丁"_s, u"28"_s, bmp);
        // The chosen bitmap is shown at its own size, 400 by 300.
        QCOMPARE(dialog->Image1->picture().size(), QSize(400, 300));
        click(dialog, "spSkinButton2");
        // The dialog stays open, emptied for the next item.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->Edit1->text(), QString());
        QVERIFY(dialog->Image1->picture().isNull());
        // The list behind the dialog already shows the saved item while the dialog is still open.
        QCOMPARE(list.DBGrid1->model()->rowCount(), 1);

        fillNewItem(dialog, u"鱼香肉丝"_s, u"26"_s, png);
        dialog->Edit4->setFocus();
        // A commission that is not a number refuses the save; after the field is cleared, the same
        // button saves the second item.
        type(dialog->Edit4, u"abc"_s);
        click(dialog, "spSkinButton2");
        QCOMPARE(m_ctx->prompt().lastText(), u"员工提成不是有效的数字！"_s);
        dialog->Edit4->clear();
        click(dialog, "spSkinButton2");

        // Without a picture the item is saved and the missing picture told.
        fillNewItem(dialog, u"可乐"_s, u"5"_s, QString());
        click(dialog, "spSkinButton2");
        QCOMPARE(m_ctx->prompt().lastText(), u"没有找到图片信息！"_s);

        // A second item of a known name.
        fillNewItem(dialog, u" 可乐"_s, u"6"_s, QString());
        click(dialog, "spSkinButton2");
        QCOMPARE(m_ctx->prompt().lastText(), u"项目名称相同不能保存！"_s);
        checked = true;
        // spSkinButton3 closes the dialog, which lets the click at the end of the test return.
        click(dialog, "spSkinButton3");
    });
    click(&list, "spSkinButton2");
    QVERIFY(answer.wasAnswered());
    QVERIFY(checked);

    // Three items are saved, because the duplicate was refused, and each has its stock row.
    // Pictures exist only for the two items that were given one.
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), 3);
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 3);
    QCOMPARE(count(u"select count(*) as expr1001 from x_tpb"_s), 2);
    QCOMPARE(price(u"可乐"_s), Money::fromWhole(5));
    tables::ItemPictures pictures(dbhouse().adoacccon);
    // Each picture is read back at its original size.
    QCOMPARE(pictures.load(u"宫保鸡丁"_s).size(), QSize(400, 300));
    QCOMPARE(pictures.load(u"鱼香肉丝"_s).size(), QSize(250, 250));
    QCOMPARE(list.DBGrid1->model()->rowCount(), 3);
}

void TestItemWindows::modifyShowsTheItemAndItsPicture()
{
    // Cost, discount and points differ from item()'s defaults so the modify dialog's boxes can be
    // told apart.
    tables::ItemFields f = item(u"宫保鸡丁"_s, u"厨部"_s, u"28"_s, true);
    f.cost = u"8.5"_s;
    f.discountable = false;
    f.earnsPoints = true;
    QImage drawn(320, 240, QImage::Format_RGB32);
    drawn.fill(Qt::darkYellow);
    f.picture = drawn;
    add(f);
    // Removed so that the check after the dialog proves opening the item wrote the preview file
    // anew.
    QFile::remove(tables::ItemPictures::previewFileName());

    TFormsfxmr list;
    list.show();
    // The modify button acts on the selected grid row, and the list holds only this item.
    list.DBGrid1->selectRow(0);
    testsupport::ModalAnswer answer([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormxgsfxm *>(w);
        QVERIFY(dialog);
        QVERIFY(dialog->Edit1->isReadOnly());
        QCOMPARE(dialog->Edit1->text(), u"宫保鸡丁"_s);
        QCOMPARE(dialog->ComboBox2->currentText(), u"热菜"_s);
        QCOMPARE(dialog->Edit2->shownText(), u"8.5"_s);
        QCOMPARE(dialog->ComboBox4->currentText(), u"是"_s);
        // ComboBox5 shows no because discountable was set false; ComboBox6 shows yes for the
        // points flag.
        QCOMPARE(dialog->ComboBox5->currentText(), u"否"_s);
        QCOMPARE(dialog->ComboBox6->currentText(), u"是"_s);
        QCOMPARE(dialog->Image1->picture().size(), QSize(320, 240));
        // Cleared first so the typed text replaces the old price rather than being added to it.
        dialog->Edit3->clear();
        type(dialog->Edit3, u"30.5"_s);
        click(dialog, "spSkinButton2");
    });
    click(&list, "spSkinButton6");
    QVERIFY(answer.wasAnswered());
    QCOMPARE(m_ctx->prompt().lastText(), u"修改成功！"_s);
    QCOMPARE(price(u"宫保鸡丁"_s), Money::fromText(u"30.5"_s));
    QVERIFY(QFile::exists(tables::ItemPictures::previewFileName()));
    QCOMPARE(QImageReader(tables::ItemPictures::previewFileName()).size(), QSize(320, 240));
    // Column 5 of the list shows the new sale price with two decimals, so 30.5 appears as 30.50.
    QCOMPARE(list.DBGrid1->model()->index(0, 5).data().toString(), u"30.50"_s);
}

void TestItemWindows::listDeleteAndPicturePreview()
{
    // An empty price is accepted, and the item starts without a picture.
    add(item(u"可乐"_s, u"吧台"_s, QString(), true));
    TFormsfxmr list;
    list.show();

    // No picture: nothing opens (a preview would wait here for an answer) and no file is written.
    QFile::remove(tables::ItemPictures::previewFileName());
    click(&list, "spSkinButton5");
    QVERIFY(!QFile::exists(tables::ItemPictures::previewFileName()));

    // Only the image's 64 by 48 size is checked, so its pixels are left as created.
    tables::ItemPictures(dbhouse().adoacccon).store(u"可乐"_s, QImage(64, 48, QImage::Format_RGB32));
    QSize shown;
    testsupport::ModalAnswer preview([&](QWidget *w) {
        auto *form = qobject_cast<TFormylan *>(w);
        QVERIFY(form);
        shown = form->ImageEnVect1->picture().size();
        // Closing the preview ends its modal run so the click below returns.
        form->close();
    });
    click(&list, "spSkinButton5");
    QCOMPARE(shown, QSize(64, 48));

    // No keeps the row, and the question names the item. Only the Yes that follows removes both
    // the item row and its stock row.
    m_ctx->prompt().answerNext(core::No);
    click(&list, "spSkinButton1");
    QCOMPARE(m_ctx->prompt().lastText(), u"您确定要删除项目名称为：可乐记录吗？"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), 1);
    m_ctx->prompt().answerNext(core::Yes);
    click(&list, "spSkinButton1");
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), 0);
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 0);
    QCOMPARE(list.DBGrid1->model()->rowCount(), 0);
}

void TestItemWindows::queryFindsExportsAndDeletes()
{
    add(item(u"宫保鸡丁"_s, u"厨部"_s, u"10"_s, true));
    add(item(u"宫爆肉"_s, u"厨部"_s, u"10"_s, true));
    add(item(u"可乐"_s, u"吧台"_s, u"10"_s, true));
    // Giving 宫爆肉 a stock quantity of 3 makes its deletion ask a second question; the other two
    // items keep none.
    db::Query q(dbhouse().adoacccon);
    q.setSql(u"update cpkcb set kcsl=3 where xmmc='宫爆肉'"_s);
    q.exec();

    TFormxmcx window;
    window.show();
    QCOMPARE(window.ComboBox1->count(), 3);
    QCOMPARE(window.ComboBox1->currentText(), QString());
    // The name filter 宫 matches two of the three items.
    type(window.Edit1, u"宫"_s);
    click(&window, "spSkinButton5");
    QCOMPARE(window.DBGrid1->model()->rowCount(), 2);
    // The code filter GB finds no row while GBR finds one, so this filter does not match every
    // code that merely begins with the typed text.
    window.Edit2->setText(u"GB"_s);
    click(&window, "spSkinButton5");
    QCOMPARE(m_ctx->prompt().lastText(), u"没有查询到您需要的数据！"_s);
    window.Edit2->setText(u"GBR"_s);
    click(&window, "spSkinButton5");
    QCOMPARE(window.DBGrid1->model()->rowCount(), 1);

    // Export: ".xls" is appended to a chosen name that lacks it, and only then.
    const QString chosen = m_ctx->tempPath(u"收费项目明细"_s);
    // The three chosen names cover no extension, a lower-case .xls and an upper-case .XLS, and
    // each export reports success.
    for (const QString &name : {chosen, chosen + u".xls"_s, chosen + u"2.XLS"_s}) {
        m_ctx->fileDialogs().answerNext(name);
        click(&window, "spSkinButton1");
        QCOMPARE(m_ctx->prompt().lastText(), u"数据已经导出"_s);
    }
    QVERIFY(!QFileInfo::exists(chosen + u".xls.xls"_s));
    QVERIFY(!QFileInfo::exists(chosen + u"2.XLS.xls"_s));
    QVERIFY(QFileInfo::exists(chosen + u"2.XLS"_s));
    // The worksheet holds a header in row 0 and only the one row the query shows, 宫爆肉, in row 1.
    const testsupport::WorksheetCells cells = testsupport::readWorksheet(chosen + u".xls"_s);
    QCOMPARE(cells.value({0, 1}), u"项目名称"_s);
    QCOMPARE(cells.value({1, 1}), u"宫爆肉"_s);
    QVERIFY(!cells.contains({2, 1}));

    // Deleting an item with stock asks twice.
    m_ctx->prompt().clear();
    // Yes to the first question and No to the stock question cancels the deletion, so all three
    // items stay.
    m_ctx->prompt().answerNext({core::Yes, core::No});
    click(&window, "spSkinButton3");
    QCOMPARE(m_ctx->prompt().texts(), QStringList({u"您确定要删除项目名称为： 宫爆肉记录吗？"_s,
                                                   u"项目名称为： 宫爆肉还有库存数量，您确定要删除吗？"_s}));
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), 3);
    m_ctx->prompt().clear();
    m_ctx->prompt().answerNext({core::Yes, core::Yes});
    click(&window, "spSkinButton3");
    QCOMPARE(m_ctx->prompt().texts().size(), 2);
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), 2);
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 2);
    // The query runs again after the deletion, and with the GBR filter nothing is left to show.
    QCOMPARE(window.DBGrid1->model()->rowCount(), 0);

    // Without stock the question comes once; a failure rolls back and says so.
    window.Edit2->clear();
    click(&window, "spSkinButton5");
    QCOMPARE(window.DBGrid1->model()->rowCount(), 1);
    m_ctx->prompt().clear();
    m_ctx->prompt().answerNext(core::Yes);
    // Every statement that deletes stock rows fails until the failures are cleared, so the
    // deletion breaks after its question is answered.
    dbhouse().adoacccon.failStatementsContaining(u"delete from cpkcb"_s);
    click(&window, "spSkinButton3");
    dbhouse().adoacccon.clearInjectedFailures();
    QCOMPARE(m_ctx->prompt().texts(), QStringList({u"您确定要删除项目名称为： 宫保鸡丁记录吗？"_s, u"数据删除失败！"_s}));
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), 2);
}

void TestItemWindows::batchChangeOfListedPrices()
{
    add(item(u"宫保鸡丁"_s, u"厨部"_s, u"10"_s, false));
    add(item(u"宫爆肉"_s, u"厨部"_s, u"11"_s, false));
    add(item(u"可乐"_s, u"吧台"_s, u"5"_s, false));
    TFormsfxmdjxg window;
    window.show();
    // The window opens set to raising prices, with only the raise field enabled, the sale price
    // chosen and cb1 checked.
    QVERIFY(window.rb1->isChecked());
    QVERIFY(window.Edit3->isEnabled());
    QVERIFY(!window.Edit4->isEnabled());
    QCOMPARE(window.ComboBox3->currentText(), u"销售价"_s);
    QVERIFY(window.cb1->isChecked());

    // The lower-case code filter lists two items and leaves 可乐 out, and only listed items are
    // changed.
    type(window.Edit2, u"gb"_s);
    click(&window, "spSkinButton5");
    QCOMPARE(window.DBGrid1->model()->rowCount(), 2);
    // Applying with no percentage is refused before anything is written.
    click(&window, "spSkinButton3");
    QCOMPARE(m_ctx->prompt().lastText(), u"上调百分比不能为空！"_s);
    type(window.Edit3, u"25"_s);
    // A 25 percent raise with cb1 checked ends in whole amounts. 10 becomes 12.5 and is stored as
    // 12; 11 becomes 13.75 and is stored as 14; the unlisted 可乐 keeps 5.
    click(&window, "spSkinButton3");
    QCOMPARE(price(u"宫保鸡丁"_s), Money::fromWhole(12));
    QCOMPARE(price(u"宫爆肉"_s), Money::fromWhole(14));
    QCOMPARE(price(u"可乐"_s), Money::fromWhole(5));
    QCOMPARE(window.DBGrid1->model()->rowCount(), 2);

    // Lowering: the direction empties both fields.
    window.rb2->click();
    QCOMPARE(window.Edit3->shownText(), QString());
    QVERIFY(!window.Edit3->isEnabled());
    QVERIFY(window.Edit4->isEnabled());
    type(window.Edit4, u"50"_s);
    // With cb1 unchecked, a 50 percent cut halves the stored prices, 12 to 6 and 14 to 7.
    window.cb1->setChecked(false);
    click(&window, "spSkinButton3");
    QCOMPARE(price(u"宫保鸡丁"_s), Money::fromWhole(6));
    QCOMPARE(price(u"宫爆肉"_s), Money::fromWhole(7));
}

void TestItemWindows::gridEditorTogglesAndRenumbers()
{
    for (const QString &name : {u"甲"_s, u"乙"_s, u"丙"_s})
        add(item(name, u"厨部"_s, QString(), true));
    TFormsfxm window;
    window.show();
    QTableView *grid = window.DBGrid1;
    QCOMPARE(grid->model()->rowCount(), 3);

    // A click on the stock flag switches it off and drops the empty stock row.
    const QModelIndex stock = grid->model()->index(0, ItemGridModel::Stock);
    QCOMPARE(stock.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The slot is called directly with the cell's index, as a click on that cell would call it.
    window.DBGrid1CellClick(stock);
    QCOMPARE(grid->model()->index(0, ItemGridModel::Stock).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Of the three stock rows, the switched item's row is gone.
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 2);

    // A new row through the grid: numbered after the others, with its code.
    click(&window, "spSkinButton1");
    QCOMPARE(grid->model()->rowCount(), 4);
    QAbstractItemModel *model = grid->model();
    model->setData(model->index(3, ItemGridModel::Name), u"丁"_s);
    model->setData(model->index(3, ItemGridModel::Big), u"厨部"_s);
    model->setData(model->index(3, ItemGridModel::Small), u"热菜"_s);
    model->setData(model->index(3, ItemGridModel::Unit), u"份"_s);
    // setData itself refuses a price that is not a number: it returns false, and the message names
    // the text.
    QVERIFY(!model->setData(model->index(3, ItemGridModel::Price), u"1.2.3"_s));
    QCOMPARE(m_ctx->prompt().lastText(), u"“1.2.3”不是有效的数字！"_s);
    QVERIFY(model->setData(model->index(3, ItemGridModel::Price), u"12.5"_s));
    // spSkinButton3 writes the new row to the item table.
    click(&window, "spSkinButton3");
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb"_s), 4);
    QCOMPARE(price(u"丁"_s), Money::fromText(u"12.5"_s));
    QCOMPARE(model->index(3, ItemGridModel::Number).data().toString(), u"2"_s);
    QCOMPARE(model->index(3, ItemGridModel::Code).data().toString(), u"D"_s);

    // Deleting renumbers every row from 1.
    grid->setCurrentIndex(model->index(1, ItemGridModel::Name));
    m_ctx->prompt().answerNext(core::Yes);
    click(&window, "spSkinButton2");
    QCOMPARE(m_ctx->prompt().lastText(), u"您确定要删除项目名称为：乙的记录吗？"_s);
    QCOMPARE(model->rowCount(), 3);
    // After the deletion, the numbers run 1, 2, 3 down the remaining rows.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(model->index(row, ItemGridModel::Number).data().toString(), QString::number(row + 1));
}

// A flag switch whose transaction fails after the item's row was written
// (here the removal of the empty stock row): the failure is shown, and the
// grid shows the flag as the database still holds it.
void TestItemWindows::failedFlagSwitchIsShownAndReadAgain()
{
    add(item(u"甲"_s, u"厨部"_s, QString(), true));
    TFormsfxm window;
    window.show();
    QAbstractItemModel *model = window.DBGrid1->model();
    // The only item starts with its stock flag on.
    const QModelIndex stock = model->index(0, ItemGridModel::Stock);
    QCOMPARE(stock.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    m_ctx->prompt().clear();
    // The removal of the stock row fails, so the switch's transaction fails after the item row was
    // written.
    dbhouse().adoacccon.failStatementsContaining(u"delete from cpkcb"_s);
    window.DBGrid1CellClick(stock);
    dbhouse().adoacccon.clearInjectedFailures();
    // The message is the failing statement's error text and nothing else.
    QCOMPARE(m_ctx->prompt().texts(), QStringList{u"injected failure"_s});
    // The flag is compared with true on Postgres and with 1 on other backends. One row still
    // holding the flag shows that the item row's write did not stay.
    QCOMPARE(count(u"select count(*) as expr1001 from sfxmb where sfcykc = %1"_s
                       .arg(dbhouse().adoacccon.backend() == db::Backend::Postgres ? u"true"_s : u"1"_s)),
             1);
    // The grid reads the flag again instead of keeping the unchecked state from the click.
    QCOMPARE(model->index(0, ItemGridModel::Stock).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(count(u"select count(*) as expr1001 from cpkcb"_s), 1);
}

void TestItemWindows::mainWindowCommandsAreProvided()
{
    // Registers the item windows so that each command's window class can be looked up.
    tables::registerItemWindows();
    const core::WindowRegistry &registry = core::WindowRegistry::instance();
    // Each command code must resolve to a command item whose window class the registry provides.
    for (const char *command : {"s_sfxmsz", "s_sfxmtz", "s_sfxmcx"}) {
        const core::CommandItem *item = core::findCommand(QLatin1String(command));
        QVERIFY(item);
        QVERIFY2(registry.isProvided(item->windowClass), command);
    }
}

void TestItemWindows::windowsFitASmallScreen_data()
{
    // One row per window class, named by the class, fed to windowsFitASmallScreen.
    QTest::addColumn<QString>("windowClass");
    for (const char *cls : {"TFormsfxm", "TFormsfxmdjxg", "TFormsfxmr", "TFormxmcx"})
        QTest::newRow(cls) << QString::fromLatin1(cls);
}

// Each window of the main window's commands fits a 1366 x 768 screen.
void TestItemWindows::windowsFitASmallScreen()
{
    QFETCH(QString, windowClass);
    // Registered again on each data row, because cleanup resets the registry after every row.
    tables::registerItemWindows();
    testsupport::checkFitsSmallScreen(windowClass);
}

void TestItemWindows::itemDialogsFitASmallScreen()
{
    // The dialogs are constructed directly, not opened through the list, and checked one after the
    // other.
    TFormxzsfxm added;
    testsupport::checkDialogFitsSmallScreen(&added);
    TFormxgsfxm changed;
    testsupport::checkDialogFitsSmallScreen(&changed);
}

// Runs the private slots as tests, calling init before and cleanup after each one and after each
// data row of a data-driven test. The .moc include is needed because the Q_OBJECT class is
// declared in this file.
QTEST_MAIN(TestItemWindows)
#include "tst_itemwindows.moc"
