// The dining-table windows driven as a person would: the map's model
// (states, pictures, captions, filter), opening a table from the map,
// "开台" on an occupied and a reserved table, cancelling an opened table with
// the password, the new-table dialog, the table grid editor and the
// reservation windows.

#include "platform/report/datasource.h"
#include "core/dbhouse.h"
#include "core/ui/formqxmm.h"
#include "tables/ui/ftgl.h"
#include "tables/ui/fwydj.h"
#include "tables/ui/ftsz.h"
#include "tables/ui/ftszr.h"
#include "tables/ui/ftyd.h"
#include "tables/ui/ftydcx.h"
#include "core/ui/gridmodels.h"
#include "tables/ui/ktgl.h"
#include "tests/support/modalhelper.h"
#include "platform/notice/notice.h"
#include "core/db/query.h"
#include "tests/support/screenfit.h"
#include "tables/tablemapmodel.h"
#include "tables/tableopening.h"
#include "tables/tablesetup.h"
#include "core/db/money.h"
#include "tests/tables/tablerows.h"
#include "tables/ui/tablewindows.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "core/db/readerror.h"
#include "tests/support/sessionend.h"
#include "tables/ui/xgft.h"
#include "tables/ui/xhjz.h"
#include "tables/ui/xzft.h"
#include "tables/ui/xztc.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::ModalAnswer;
using testsupport::TestContext;

class TestTableWindows : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // Every test starts from noon on the same day and from two table types, 大厅 then 包厢, which is
    // the order the type filter lists them in after 所有.
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        m_ctx->clock().set(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
        tablerows::addType(db(), u"大厅"_s);
        tablerows::addType(db(), u"包厢"_s);
    }
    void cleanup() { m_ctx.reset(); }

    void modelPicturesAndCaptions();
    void mapFilterAndSearch();
    void mapRefreshAfterARestart();
    void openFromTheMap();
    void openOnOccupiedAndReserved();
    void cancelWithPassword();
    void newTableDialog();
    void numberFieldsTakeWhatWasTyped();
    void tableGridEditor();
    void waiterGridSavesTheCellBeingTyped();
    void reservationWindows();
    void windowsFitASmallScreen_data();
    void windowsFitASmallScreen();
    void dialogsFitASmallScreen_data();
    void dialogsFitASmallScreen();

private:
    // Calling the timer's handler directly fills the map at once instead of waiting for the timer
    // to fire.
    void loaded(TFormftgl &map)
    {
        map.show();
        map.Timer2Timer();
    }
    // Setting the view's current index is what the map reacts to as a selection, so it also sets
    // SelectedTableIndex and shows the pop-up.
    void select(TFormftgl &map, int row)
    {
        map.ImageEnMView1->setCurrentIndex(map.model()->index(row));
    }
    std::unique_ptr<TestContext> m_ctx;
};

void TestTableWindows::modelPicturesAndCaptions()
{
    tables::TableMapModel model;
    // The second table has blanks around its number and its type; the caption and the number role
    // below both come back trimmed.
    model.setTables({{u"A01"_s, u"大厅"_s, u"空闲"_s}, {u"A02 "_s, u" 大厅"_s, u"预订"_s},
                     {u"V1"_s, u"包厢"_s, u"占用"_s}, {u"V2"_s, u"包厢"_s, u"维修"_s}});
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(1).data().toString(), u"A02 大厅"_s);
    QCOMPARE(model.index(1).data(tables::TableMapModel::NumberRole).toString(), u"A02"_s);
    const QImage free = model.index(0).data(Qt::DecorationRole).value<QImage>();
    const QImage reserved = model.index(1).data(Qt::DecorationRole).value<QImage>();
    const QImage occupied = model.index(2).data(Qt::DecorationRole).value<QImage>();
    QVERIFY(!free.isNull());
    QVERIFY(free != reserved && reserved != occupied && free != occupied);
    // Any other state shows the occupied picture.
    QCOMPARE(model.index(3).data(Qt::DecorationRole).value<QImage>(), occupied);
    // tableAt returns nothing for an index past the last row or below zero rather than reading out
    // of range.
    QVERIFY(!model.tableAt(4));
    QVERIFY(!model.tableAt(-1));

    // A picture file beside the program replaces the drawn one.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"pic"_s));
    QImage own(20, 20, QImage::Format_RGB32);
    own.fill(Qt::blue);
    // The file pic/yd.bmp is the one TablePictures looks for when it shows the state 预订; free
    // still has no file, so its drawn picture is used.
    QVERIFY(own.save(dir.filePath(u"pic/yd.bmp"_s)));
    tables::TablePictures pictures(dir.path());
    QCOMPARE(pictures.forState(u"预订"_s).convertToFormat(QImage::Format_RGB32), own);
    QCOMPARE(pictures.forState(u"空闲"_s), tables::TablePictures::drawn(u"空闲"_s));
}

// PostgreSQL: the desk sat idle through a restart of the server. The map's
// refresh says that the connection was lost, keeps what it showed, and the
// next refresh shows the tables as they are now.
void TestTableWindows::mapRefreshAfterARestart()
{
    if (db().backend() != db::Backend::Postgres)
        QSKIP("a connection to a server");
    // A01 is read before the restart; A02 is stored after it but must not show until a refresh
    // gets through.
    tablerows::addTable(db(), u"A01"_s, u"空闲"_s, u"大厅"_s);
    TFormftgl map;
    loaded(map);
    QCOMPARE(map.model()->rowCount(), 1);
    tablerows::addTable(db(), u"A02"_s, u"空闲"_s, u"大厅"_s);
    // Ending the server session leaves the map's connection dead, so the next refresh fails once
    // with the connection-lost message and keeps the single row it showed.
    QVERIFY(testsupport::endServerSession(db()));
    map.BitBtn1->click();
    QCOMPARE(m_ctx->prompt().texts(), QStringList{db::readConnectionLostMessage()});
    QCOMPARE(map.model()->rowCount(), 1);
    m_ctx->prompt().clear();
    // The second refresh reconnects without a prompt and now shows both tables.
    map.BitBtn1->click();
    QVERIFY(m_ctx->prompt().texts().isEmpty());
    QCOMPARE(map.model()->rowCount(), 2);
}

void TestTableWindows::mapFilterAndSearch()
{
    tablerows::addTable(db(), u"A01"_s, u"空闲"_s, u"大厅"_s);
    tablerows::addTable(db(), u"V1"_s, u"占用"_s, u"包厢"_s);
    tablerows::addTable(db(), u"A02"_s, u"预订"_s, u"大厅"_s);
    TFormftgl map;
    loaded(map);
    // The filter lists 所有 followed by the two types added in init; index 2 is 包厢, so after
    // filtering only V1 is left.
    QCOMPARE(map.cb1->count(), 3);
    QCOMPARE(map.cb1->itemText(0), u"所有"_s);
    QCOMPARE(map.model()->rowCount(), 3);
    QCOMPARE(map.model()->index(1).data().toString(), u"V1 包厢"_s);
    map.cb1->setCurrentIndex(2);
    map.spSkinButton1->click();
    QCOMPARE(map.model()->rowCount(), 1);
    QCOMPARE(map.model()->index(0).data(tables::TableMapModel::StateRole).toString(), u"占用"_s);
    // Selecting shows the pop-up of the table.
    select(map, 0);
    QCOMPARE(map.SelectedTableIndex, 0);
    QVERIFY(map.MSNPopUp->isVisible());
    QCOMPARE(map.MSNPopUp->title(), u"餐台信息(占用)"_s);
    // The pop-up closes itself after 4000 ms, and a click on it closes it at once.
    QVERIFY(map.MSNPopUp->closeTimer().isActive());
    QCOMPARE(map.MSNPopUp->closeTimer().interval(), 4000);
    QTest::mouseClick(map.MSNPopUp, Qt::LeftButton);
    QVERIFY(!map.MSNPopUp->isVisible());
    // A search for a number that does not exist empties the view.
    map.Edit2->setText(u"B9"_s);
    map.spSkinButton3->click();
    QCOMPARE(map.model()->rowCount(), 0);
    map.Edit2->setText(u"A02"_s);
    QTest::keyClick(map.Edit2, Qt::Key_Return);
    QCOMPARE(map.model()->rowCount(), 1);
    // The selected index now points past the last thumbnail: no selection.
    map.SelectedTableIndex = 2;
    map.ToolButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"请您先选择一个餐台！"_s);
}

void TestTableWindows::openFromTheMap()
{
    tablerows::addTable(db(), u"A01"_s);
    // A waiter row is stored so that the open dialog's waiter list has exactly one entry to choose
    // from.
    db::Query q(db());
    q.setSql(u"insert into fwydjb(xh,ygxm) values(1, :n)"_s);
    q.setParam(u"n"_s, u"张三"_s);
    q.exec();
    TFormftgl map;
    loaded(map);
    select(map, 0);
    // ModalAnswer runs this callback on the modal dialog once it is shown, so the dialog is
    // checked and filled from inside its own event loop.
    ModalAnswer answer([](QWidget *w) {
        auto *dialog = qobject_cast<TFormktgl *>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->Edit3->text(), u"A01 大厅"_s);
        QCOMPARE(dialog->Edit2->text(), u"XH26031500900001"_s);
        QCOMPARE(dialog->ComboBox1->count(), 1);
        dialog->Edit1->setText(u"M1"_s);
        dialog->ComboBox1->setCurrentIndex(0);
        // The guest count is typed key by key, so the field's key filter is exercised; the value 3
        // is what xhrs must hold after opening.
        QTest::keyClicks(dialog->Edit4, u"3"_s);
        dialog->spSkinButton5->click();
    });
    emit map.ImageEnMView1->doubleClicked(map.model()->index(0));
    QVERIFY(answer.wasAnswered());
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"占用"_s);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"fwy"_s).toString(), u"张三"_s);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"xhrs"_s).toInt(), 3);
    // The map was reloaded after the dialog.
    QCOMPARE(map.model()->index(0).data(tables::TableMapModel::StateRole).toString(), u"占用"_s);
}

void TestTableWindows::openOnOccupiedAndReserved()
{
    tablerows::addTable(db(), u"A01"_s, u"占用"_s);
    tablerows::addTable(db(), u"A02"_s, u"预订"_s);
    tablerows::addReservation(db(), u"A02"_s, QDate(2026, 3, 15), QTime(12, 30), u"中午餐"_s, u"139"_s);
    TFormftgl map;
    loaded(map);
    select(map, 0);
    map.ToolButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"此餐台已占用！"_s);
    select(map, 1);
    // The answer No is queued before the click, so the reserved table's question is answered No
    // and the table is not opened.
    m_ctx->prompt().answerNext(core::No);
    map.ToolButton1->click();
    QVERIFY(m_ctx->prompt().lastText().startsWith(u"此餐台被预订了，请您确定是否是预订的客人来开台,预定客人信息电话：139"_s));
    QCOMPARE(tablerows::count(db(), u"ftydb"_s), 1);
    // Yes, then the dialog is closed without opening: the reservation stays.
    m_ctx->prompt().answerNext(core::Yes);
    // The reservation and the reserved state must survive a Yes that is followed by closing the
    // dialog without opening.
    ModalAnswer close([](QWidget *w) { qobject_cast<TFormktgl *>(w)->spSkinButton1->click(); });
    map.ToolButton1->click();
    QVERIFY(close.wasAnswered());
    QCOMPARE(tablerows::count(db(), u"ftydb"_s), 1);
    QCOMPARE(tablerows::stateOf(db(), u"A02"_s), u"预订"_s);
    // "消费录入" on a free table asks to open it first.
    tablerows::addTable(db(), u"A03"_s);
    map.BitBtn1->click();
    select(map, 2);
    map.ToolButton2->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"请先开台！"_s);
}

void TestTableWindows::cancelWithPassword()
{
    tablerows::addTable(db(), u"A01"_s, u"占用"_s);
    // The one open line added here must be removed by the cancel; the count of ftxhmxlsb checked
    // afterwards is 0.
    tablerows::addLine(db(), u"A01"_s);
    TFormftgl map;
    loaded(map);
    select(map, 0);
    {
        // Closing the password box with BitBtn2 must leave the table occupied and ask nothing
        // further.
        ModalAnswer wrong([](QWidget *w) { qobject_cast<TFormqxmm *>(w)->BitBtn2->click(); });
        map.spSkinButton2->click();
        QVERIFY(wrong.wasAnswered());
    }
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"占用"_s);
    // The Yes is queued for the confirmation that comes after the password box, whose text is
    // checked below.
    m_ctx->prompt().answerNext(core::Yes);
    ModalAnswer right([](QWidget *w) {
        auto *box = qobject_cast<TFormqxmm *>(w);
        box->Edit1->setText(u"517"_s);
        box->BitBtn1->click();
    });
    map.spSkinButton2->click();
    QVERIFY(right.wasAnswered());
    QCOMPARE(m_ctx->prompt().lastText(), u"您确定要取消台号为：A01 大厅的开台吗"_s);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"空闲"_s);
    QCOMPARE(tablerows::count(db(), u"ftxhmxlsb"_s), 0);
    QCOMPARE(map.model()->index(0).data(tables::TableMapModel::StateRole).toString(), u"空闲"_s);
}

void TestTableWindows::newTableDialog()
{
    TFormftszr list;
    list.show();
    ModalAnswer answer([this](QWidget *w) {
        auto *d = qobject_cast<TFormxzft *>(w);
        QVERIFY(d);
        QCOMPARE(d->ComboBox1->currentText(), u"空闲"_s);
        QCOMPARE(d->ComboBox3->currentText(), u"否"_s);
        d->spSkinButton2->click();
        QCOMPARE(m_ctx->prompt().lastText(), u"餐台编号不能为空！"_s);
        QTest::keyClicks(d->Edit1, u"A01"_s);
        // A key press that carries a Chinese character is sent straight to the field; the field
        // drops it, so its text stays A01.
        QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, u"中"_s);
        QApplication::sendEvent(d->Edit1, &chinese);  // refused: a table number holds no Chinese
        QCOMPARE(d->Edit1->text(), u"A01"_s);
        d->Edit2->setText(u"大厅"_s);
        d->ComboBox2->setCurrentIndex(0);
        d->spSkinButton2->click();
        // After a save the dialog stays open for the next table: the count goes up and the number
        // field is emptied.
        QCOMPARE(d->savedCount(), 1);
        QVERIFY(d->Edit1->text().isEmpty());
        d->spSkinButton1->click();  // copy the last one
        QCOMPARE(d->Edit1->text(), u"A01"_s);
        d->spSkinButton2->click();
        QCOMPARE(m_ctx->prompt().lastText(), u"餐台号相同不能保存！"_s);
        // spSkinButton3 closes the dialog; the list behind it must then show the one table saved,
        // with its seat count defaulted to 4.
        d->spSkinButton3->click();
    });
    list.spSkinButton2->click();
    QVERIFY(answer.wasAnswered());
    QCOMPARE(list.DBGrid1->model()->rowCount(), 1);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"edrs"_s).toInt(), 4);
    // A table with open lines is not deleted.
    tablerows::addLine(db(), u"A01"_s);
    // Yes is answered to the delete question, so the refusal comes from the open line and not from
    // the person.
    m_ctx->prompt().answerNext(core::Yes);
    list.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), tables::TableSetup::messageFor(tables::SetupOutcome::HasOpenLines));
    QCOMPARE(tablerows::count(db(), u"ftb"_s), 1);
}

// A key the field dropped makes its number refused: the room fee takes
// digits only, so "12.5" is no fee of 125; "1o" is no party of one.
void TestTableWindows::numberFieldsTakeWhatWasTyped()
{
    TFormxzft d;
    d.show();
    QTest::keyClicks(d.Edit1, u"A01"_s);
    d.Edit2->setText(u"大厅"_s);
    d.ComboBox2->setCurrentIndex(0);
    // The dot is dropped by the digits-only field, so 125 is shown while 12.5 was typed; the save
    // must refuse the fee rather than store 125.
    QTest::keyClicks(d.Edit4, u"12.5"_s);
    QCOMPARE(d.Edit4->shownText(), u"125"_s);
    d.spSkinButton2->click();
    QCOMPARE(m_ctx->prompt().texts(), QStringList{tables::TableSetup::messageFor(tables::SetupOutcome::FeeNotNumber)});
    QCOMPARE(tablerows::count(db(), u"ftb"_s), 0);
    // After the refusal the fee text is selected, so the next keys replace it and "12" is typed
    // into an empty field.
    QCOMPARE(d.Edit4->selectedText(), u"125"_s);
    QTest::keyClicks(d.Edit4, u"12"_s);
    d.spSkinButton2->click();
    QCOMPARE(tablerows::count(db(), u"ftb"_s), 1);
    // The fee is stored in Money units, so the expected value is computed from 12 whole units
    // rather than written as a number.
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"bxfy"_s).toLongLong(), Money::fromWhole(12).units());

    TFormftgl map;
    loaded(map);
    select(map, 0);
    ModalAnswer answer([this](QWidget *w) {
        auto *dialog = qobject_cast<TFormktgl *>(w);
        QVERIFY(dialog);
        dialog->ComboBox1->setCurrentIndex(0);
        // The letter o is dropped by the field, so "1o" leaves a 1 on screen; the opening must
        // still refuse the guest count, and the table stays free.
        QTest::keyClicks(dialog->Edit4, u"1o"_s);
        dialog->spSkinButton5->click();
        QCOMPARE(m_ctx->prompt().lastText(), tables::TableOpening::messageFor(tables::OpeningOutcome::GuestsNotInteger));
        dialog->spSkinButton1->click();
    });
    emit map.ImageEnMView1->doubleClicked(map.model()->index(0));
    QVERIFY(answer.wasAnswered());
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"空闲"_s);
}

void TestTableWindows::tableGridEditor()
{
    TFormftsz w;
    w.show();
    TableGridModel *model = w.model();
    QCOMPARE(w.ComboBox1->currentText(), u"大厅"_s);
    QCOMPARE(w.cb2->currentText(), QString());

    // The range fields take digits only; a dropped key leaves no number.
    QTest::keyClicks(w.Edit1, u"0x1"_s);
    QCOMPARE(w.Edit1->shownText(), u"01"_s);
    QTest::keyClicks(w.Edit2, u"03"_s);
    w.cb2->setCurrentText(u"A"_s);
    w.spSkinButton2->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"餐台号从、到必须是整数！"_s);
    QCOMPARE(model->rowCount(), 0);
    // Ctrl+A selects the whole field so the retyped 01 replaces it; with 01 to 03 and prefix A the
    // grid gets A01, A02 and A03.
    QTest::keyClick(w.Edit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.Edit1, u"01"_s);
    w.spSkinButton2->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"设置成功！"_s);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(0, TableGridModel::Number).data().toString(), u"A01"_s);
    QCOMPARE(model->index(2, TableGridModel::Name).data().toString(), u"A03 大厅"_s);
    // A start of 5 above the end of 3 is refused and the three rows stay as they were.
    w.Edit1->setText(u"5"_s);
    w.spSkinButton2->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"开始房台号不能大于结束房台号！"_s);
    QCOMPARE(model->rowCount(), 3);

    // A row added in the grid gets the chosen type and the defaults; the
    // data module's rule fills the seats.
    w.ComboBox1->setCurrentIndex(1);
    w.spSkinButton3->click();
    // The new row waits at index 3, after the three generated ones, until it is saved, and the
    // cursor is put on its number column.
    QCOMPARE(model->pendingRow(), 3);
    QCOMPARE(w.DBGrid1->currentIndex().column(), int(TableGridModel::Number));
    QVERIFY(model->setData(model->index(3, TableGridModel::Number), u"B1"_s));
    QVERIFY(model->setData(model->index(3, TableGridModel::Name), u"B1 包厢"_s));
    // A fee that is not a number is refused by the model itself, so the row keeps its default fee
    // of 20 for 包厢.
    QVERIFY(!model->setData(model->index(3, TableGridModel::Fee), u"1.2.3"_s));
    w.spSkinButton5->click();
    QCOMPARE(model->pendingRow(), -1);
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(tablerows::tableValue(db(), u"B1"_s, u"ftlx"_s).toString(), u"包厢"_s);
    QCOMPARE(tablerows::tableValue(db(), u"B1"_s, u"edrs"_s).toInt(), 4);
    QCOMPARE(db::Query::moneyOf(tablerows::tableValue(db(), u"B1"_s, u"bxfy"_s)), Money::fromWhole(20));
    // A second row with a taken name is refused and nothing is stored.
    w.spSkinButton3->click();
    model->setData(model->index(4, TableGridModel::Number), u"B2"_s);
    model->setData(model->index(4, TableGridModel::Name), u"B1 包厢"_s);
    w.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"餐台名称相同不能保存！"_s);
    // Three generated tables plus B1 make 4 rows; the refused B2 adds none.
    QCOMPARE(tablerows::count(db(), u"ftb"_s), 4);

    // A click on the fee flag posts it at once.
    const QModelIndex flag = model->index(0, TableGridModel::RoomFee);
    // The click is aimed at the centre of the fee-flag cell of A01 and must reach the database
    // with no separate save.
    QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, w.DBGrid1->visualRect(flag).center());
    QVERIFY(tablerows::tableValue(db(), u"A01"_s, u"sfjf"_s).toBool());
    QCOMPARE(model->index(0, TableGridModel::RoomFee).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Deleting one renumbers the rest from 1 in creation order.
    w.DBGrid1->setCurrentIndex(model->index(1, TableGridModel::Number));
    m_ctx->prompt().answerNext(core::Yes);
    w.spSkinButton4->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"您确定要删除餐台名称为：A02 大厅吗？"_s);
    QCOMPARE(model->rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(model->index(row, TableGridModel::Order).data().toString(), QString::number(row + 1));

    // Emptying the list is refused while a table is occupied, then done.
    db::Query q(db());
    // A01 is marked occupied directly in the table, bypassing the windows, so emptying the list is
    // refused while the grid still shows three rows.
    q.setSql(u"update ftb set fjzt= :fjzt where fjh= :fjh"_s);
    q.setParam(u"fjzt"_s, u"占用"_s);
    q.setParam(u"fjh"_s, u"A01"_s);
    q.exec();
    m_ctx->prompt().answerNext(core::Yes);
    w.spSkinButton6->click();
    QCOMPARE(m_ctx->prompt().lastText(), tables::TableSetup::messageFor(tables::SetupOutcome::SomeOccupied));
    QCOMPARE(model->rowCount(), 3);
    q.setParam(u"fjzt"_s, u"空闲"_s);
    q.setParam(u"fjh"_s, u"A01"_s);
    q.exec();
    m_ctx->prompt().answerNext(core::Yes);
    w.spSkinButton6->click();
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(tablerows::count(db(), u"ftb"_s), 0);
}

// 保存 while a cell is being typed in: the cell's text is saved, and the
// edit ends before the grid is filled again.
void TestTableWindows::waiterGridSavesTheCellBeingTyped()
{
    // The warning appears if the grid is refilled while the cell editor still holds an index of
    // the old rows; failOnWarning turns it into a failed test.
    QTest::failOnWarning(QRegularExpression(u"does not belong to this view"_s));
    TFormfwydj w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.spSkinButton1->click();
    // The text is typed into the current cell and the editor is left open, so the save button has
    // to end the edit itself.
    QVERIFY(testsupport::typeInCurrentCell(w.DBGrid1, u"Tom"_s));
    w.spSkinButton3->click();

    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from fwydjb where ygxm= 'Tom'"_s), 1);
    // Deferred events are processed before the test ends, so a warning raised by them still fails
    // it.
    QCoreApplication::processEvents();
}

void TestTableWindows::reservationWindows()
{
    tablerows::addTable(db(), u"A01"_s);
    TFormftyd form;
    form.show();
    QCOMPARE(form.cb1->count(), 1);
    QCOMPARE(form.Edit2->text(), u"2026-03-15"_s);
    form.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"请选择餐台号！"_s);
    form.cb1->setCurrentIndex(0);
    // The time and the period are set and the table is left as chosen above; the period at index 1
    // is the one shown as 晚餐 in the query window.
    form.esj->setText(u"18:30"_s);
    form.cb2->setCurrentIndex(1);
    form.Edit3->setText(u"13900000000"_s);
    form.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"预订成功！"_s);
    // After a reservation the table choice is cleared for the next one while the date stays.
    QCOMPARE(form.cb1->currentIndex(), -1);
    QCOMPARE(form.Edit2->text(), u"2026-03-15"_s);

    TFormftydcx query;
    query.show();
    query.spSkinButton2->click();
    QCOMPARE(query.model()->rowCount(), 1);
    QCOMPARE(query.model()->index(0, 3).data().toString(), u"晚餐"_s);
    bool previewed = false;
    // The previewer is replaced so no report window opens; it records only whether the report got
    // the one reservation row.
    TFormftydcx::setPreviewer([&](const report::Report &, const report::DataSource &rows, QWidget *) {
        previewed = rows.rowCount() == 1;
    });
    query.spSkinButton1->click();
    QVERIFY(previewed);
    query.DBGrid1->selectRow(0);
    m_ctx->prompt().answerNext(core::Yes);
    query.spSkinButton3->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"您确定要取消餐台号为：A01餐次为：晚餐 的房间预定吗？"_s);
    QCOMPARE(tablerows::count(db(), u"ftydb"_s), 0);
    QCOMPARE(query.model()->rowCount(), 0);
}

void TestTableWindows::windowsFitASmallScreen_data()
{
    QTest::addColumn<QString>("windowClass");
    for (const char *cls : {"TFormftgl", "TFormftszr", "TFormftsz", "TFormfwydj", "TFormftyd", "TFormftydcx", "TFormhct", "TFormhbzh", "TFormtcsz"})
        QTest::newRow(cls) << QString::fromLatin1(cls);
}

// Each window of the main window's commands fits a 1366 x 768 screen.
void TestTableWindows::windowsFitASmallScreen()
{
    QFETCH(QString, windowClass);
    // The table windows are registered before the check so that checkFitsSmallScreen can create
    // each one from its class name.
    tables::registerTableWindows();
    testsupport::checkFitsSmallScreen(windowClass);
}

void TestTableWindows::dialogsFitASmallScreen_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *cls : {"TFormktgl", "TFormxgft", "TFormxhjz", "TFormxzft", "TFormxztc"})
        QTest::newRow(cls) << QString::fromLatin1(cls);
}

// The dialogs the table map and the table windows open fit a 1366 x 768 screen.
void TestTableWindows::dialogsFitASmallScreen()
{
    QFETCH(QString, dialog);
    const QHash<QString, std::function<QWidget *()>> make = {
        {u"TFormktgl"_s, [] { return new TFormktgl; }}, {u"TFormxgft"_s, [] { return new TFormxgft; }},
        {u"TFormxhjz"_s, [] { return new TFormxhjz; }}, {u"TFormxzft"_s, [] { return new TFormxzft; }},
        {u"TFormxztc"_s, [] { return new TFormxztc; }}};
    // The unique_ptr owns the dialog, so it is deleted when the test function returns.
    std::unique_ptr<QWidget> window(make.value(dialog)());
    testsupport::checkDialogFitsSmallScreen(window.get());
}

QTEST_MAIN(TestTableWindows)
#include "tst_tablewindows.moc"
