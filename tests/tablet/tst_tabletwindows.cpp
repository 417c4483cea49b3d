// The tablet program as a waiter uses it: start-up without the local file,
// the download, opening a table, ordering by picture, the overview with the
// upload and the end of the meal, clearing every order.

#include "core/context.h"
#include "core/dbhouse.h"
#include "tablet/ui/dccx.h"
#include "tablet/ui/dcgl.h"
#include "tablet/localfile.h"
#include "core/db/query.h"
#include "tests/tables/tablerows.h"
#include "tests/tablet/tabletfixture.h"
#include "tablet/ui/tabletktgl.h"
#include "tablet/ui/tabletmain.h"
#include "tablet/tabletorders.h"
#include "platform/thumbnails/thumbnailview.h"
#include "tablet/ui/xzsj.h"
#include "tablet/tableupload.h"
#include "tablet/ui/touchparts.h"
#include "core/ui/widgetservices.h"
#include "tests/support/enterkeys.h"
#include "tests/support/modalhelper.h"
#include "tests/support/serverdown.h"
#include "tests/support/testrows.h"
#include "core/ui/staleuntilread.h"
#include "core/schema/schema.h"
#include "tests/support/screenfit.h"
#include "core/ui/formabout.h"
#include "core/ui/loginfm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;
using core::No;
using core::Yes;
using tabletfixture::count;
using tabletfixture::value;

class TestTabletWindows : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_f = std::make_unique<tabletfixture::Fixture>(); }
    void cleanup() { m_f.reset(); }

    void withoutLocalFileTheProgramEnds();
    void waiterOrdersAndUploads();
    void endOfMealAsksForUnsentLines();
    void unknownTableIsNotOpened();
    void guestsAsTyped();
    void uploadStaysOnTheUploadedTable();
    void staleOverviewDoesNotUploadAgain();
    void orderedDishesListShowsItsRows();
    void orderingWindowTextsAreWhole_data();
    void orderingWindowTextsAreWhole();
    void enterDoesOnlyWhatTheDialogAsks_data();
    void enterDoesOnlyWhatTheDialogAsks();
    void dialogsInTheTabletLook_data();
    void dialogsInTheTabletLook();
    void messagesShowTheirWholeText_data();
    void messagesShowTheirWholeText();
    void clearAllAsksFirst();

private:
    // The main window over the fixture's local file, shown, logged in.
    std::unique_ptr<tablet::TFormmain> mainWindow()
    {
        auto w = std::make_unique<tablet::TFormmain>(QFileInfo(m_f->localPath()).absolutePath() + u"/.."_s);
        w->setLoginRunner([](tablet::TFormmain *) { return true; });
        w->setDialogRunner([this](QDialog *d) {
            d->show();
            if (m_dialogAction)
                m_dialogAction(d);
        });
        w->show();
        return w;
    }
    // Opens a table through "点餐" as the waiter fills the dialog.
    void openTable(tablet::TFormmain &w, const QString &type, const QString &fjh, int plusPresses)
    {
        m_dialogAction = [&](QDialog *d) {
            auto *types = d->findChild<QComboBox *>(u"ComboBox2"_s);
            types->setCurrentText(type);
            d->findChild<QComboBox *>(u"ComboBox3"_s)->setCurrentText(fjh);
            QCOMPARE(d->findChild<QLineEdit *>(u"Edit5"_s)->text(), fjh + u' ' + type);
            for (int i = 0; i < plusPresses; ++i)
                d->findChild<QPushButton *>(u"BitBtn2"_s)->click();
            d->findChild<QPushButton *>(u"spSkinButton5"_s)->click();
        };
        w.findChild<QPushButton *>(u"spSkinSpeedButton4"_s)->click();
        m_dialogAction = nullptr;
    }
    // Touches a dish's picture and "点此道菜".
    void order(tablet::TFormdcgl *dcgl, const QString &dish, int plusPresses = 0)
    {
        auto *grid = dcgl->findChild<ThumbnailView *>(u"ImageEnMView1"_s);
        int index = -1;
        for (int i = 0; i < grid->model()->rowCount(); ++i) {
            if (grid->model()->index(i, 0).data().toString() == dish)
                index = i;
        }
        QVERIFY(index >= 0);
        const QRect rect = grid->visualRect(grid->model()->index(index, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
        for (int i = 0; i < plusPresses; ++i)
            dcgl->findChild<QPushButton *>(u"BitBtn2"_s)->click();
        dcgl->findChild<QPushButton *>(u"spSkinSpeedButton1"_s)->click();
    }
    QString topCaption(tablet::TFormdcgl *dcgl, const QString &dish)
    {
        auto *grid = dcgl->findChild<ThumbnailView *>(u"ImageEnMView1"_s);
        for (int i = 0; i < grid->model()->rowCount(); ++i) {
            const QModelIndex index = grid->model()->index(i, 0);
            if (index.data().toString() == dish)
                return index.data(ThumbnailView::TopCaptionRole).toString();
        }
        return u"(none)"_s;
    }
    testsupport::ScriptedPrompt &prompt() { return m_f->context().prompt(); }

    std::unique_ptr<tabletfixture::Fixture> m_f;
    std::function<void(QDialog *)> m_dialogAction;
};

void TestTabletWindows::withoutLocalFileTheProgramEnds()
{
    bool loginShown = false;
    tablet::TFormmain w(m_f->context().tempPath(u"elsewhere"_s));
    w.setLoginRunner([&](tablet::TFormmain *) { return loginShown = true; });
    w.show();
    QCOMPARE(prompt().lastText(), u"bddata error"_s);
    QVERIFY(m_f->context().terminator().terminated());
    QVERIFY(!loginShown);
    QVERIFY(!QFileInfo::exists(m_f->context().tempPath(u"elsewhere/dat/tesvo.db"_s)));
}

void TestTabletWindows::waiterOrdersAndUploads()
{
    auto w = mainWindow();
    QCOMPARE(w->windowTitle(), u"Zantrel平板电脑点菜系统  "_s);
    QCOMPARE(w->findChild<QPushButton *>(u"spSkinSpeedButton7"_s)->text(), u"后台数据下载"_s);

    // The download, answered Yes.
    prompt().answerNext(Yes);
    m_dialogAction = [](QDialog *d) { d->findChild<QPushButton *>(u"spSkinButton2"_s)->click(); };
    w->findChild<QPushButton *>(u"spSkinSpeedButton7"_s)->click();
    QCOMPARE(prompt().lastText(), u"数据更新成功！"_s);
    QCOMPARE(count(w->bdado(), u"select count(*) from sfxmb"_s), 3);

    // Cancelling the open-table dialog opens no ordering window.
    m_dialogAction = [](QDialog *d) { d->findChild<QPushButton *>(u"spSkinButton1"_s)->click(); };
    w->findChild<QPushButton *>(u"spSkinSpeedButton4"_s)->click();
    QVERIFY(!w->orderingWindow());

    openTable(*w, u"大厅"_s, u"A01"_s, 1);
    tablet::TFormdcgl *dcgl = w->orderingWindow();
    QVERIFY(dcgl);
    QCOMPARE(vars().CurrentTableNo, u"A01"_s);
    QCOMPARE(count(w->bdado(), u"select xhrs from ftb where fjh= :fjh"_s, u"A01"_s), 2);
    auto *gb1 = dcgl->findChild<QGroupBox *>(u"gb1"_s);
    QCOMPARE(gb1->title(), u"已点菜信息"_s);

    // Nothing selected yet.
    dcgl->findChild<QPushButton *>(u"spSkinSpeedButton1"_s)->click();
    QCOMPARE(prompt().lastText(), u"请先选择一道菜！"_s);

    order(dcgl, u"红烧鱼"_s);
    QCOMPARE(topCaption(dcgl, u"红烧鱼"_s), u"√已点菜了"_s);
    QCOMPARE(topCaption(dcgl, u"汉水汤"_s), QString());
    order(dcgl, u"汉水汤"_s, 1);
    QCOMPARE(gb1->title(), u"已点菜信息 总计金额:55"_s);
    QCOMPARE(dcgl->qdcbd.recordCount(), 2);
    QCOMPARE(dcgl->findChild<QLineEdit *>(u"Edit1"_s)->text(), u"1"_s);

    // The overview: upload A01.
    w->findChild<QPushButton *>(u"spSkinSpeedButton10"_s)->click();
    QVERIFY(!w->orderingWindow());
    tablet::TFormdccx *dccx = w->overviewWindow();
    QVERIFY(dccx);
    QCOMPARE(dccx->qzycx.recordCount(), 2);  // A02 came occupied from the server
    QCOMPARE(dccx->findChild<QLineEdit *>(u"Edit1"_s)->text(), u"55"_s);
    prompt().answerNext(Yes);
    dccx->findChild<QPushButton *>(u"spSkinSpeedButton3"_s)->click();
    QCOMPARE(prompt().lastText(), u"数据上传成功！"_s);
    QCOMPARE(db::Query::textOf(dccx->qzycx.valueAt(0, u"scf"_s)), u"是"_s);
    QCOMPARE(dccx->findChild<QTableView *>(u"DBGrid1"_s)->currentIndex().row(), 0);
    QCOMPARE(tablerows::stateOf(m_f->server(), u"A01"_s), u"占用"_s);
    QCOMPARE(count(m_f->server(), u"select count(*) from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s), 2);

    // "修改" opens the ordering window in front of the overview.
    dccx->findChild<QPushButton *>(u"spSkinSpeedButton1"_s)->click();
    QVERIFY(w->orderingWindow());
    QVERIFY(w->overviewWindow());
    order(w->orderingWindow(), u"红烧鱼"_s);
    QCOMPARE(count(w->bdado(), u"select sum(sl) from ftxhmxlsb where fjh= :fjh and xmmc= '红烧鱼'"_s, u"A01"_s), 2);

    // Uploading again leaves the lines sent before once, and adds the new fish.
    prompt().answerNext(Yes);
    dccx->findChild<QPushButton *>(u"spSkinSpeedButton3"_s)->click();
    QCOMPARE(prompt().lastText(), u"数据上传成功！"_s);
    QCOMPARE(count(m_f->server(), u"select count(*) from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s), 3);
    QCOMPARE(count(m_f->server(), u"select sum(sl) from ftxhmxlsb where fjh= :fjh and xmmc= '红烧鱼'"_s, u"A01"_s), 2);

    // At the cashier's desk: refused with the table named, nothing written.
    tablerows::prepareForCheckout(m_f->server(), u"A01"_s);
    prompt().answerNext(Yes);
    dccx->findChild<QPushButton *>(u"spSkinSpeedButton3"_s)->click();
    QVERIFY(prompt().lastText().contains(u"A01"_s));
    QVERIFY(prompt().lastText().contains(u"收银"_s));
}

void TestTabletWindows::endOfMealAsksForUnsentLines()
{
    m_f->download();
    tablet::TabletOrders orders(m_f->local());
    orders.openTable(u"A01"_s, u"2"_s, QString());
    orders.order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s);
    auto w = mainWindow();
    w->findChild<QPushButton *>(u"spSkinSpeedButton10"_s)->click();
    tablet::TFormdccx *dccx = w->overviewWindow();
    QCOMPARE(dccx->qzycx.recordCount(), 2);  // A01, and A02 occupied on the server

    // Yes to ending, No to losing the unsent line: nothing changes.
    prompt().answerNext({Yes, No});
    dccx->findChild<QPushButton *>(u"spSkinSpeedButton4"_s)->click();
    QCOMPARE(prompt().requests().size(), 2);
    QVERIFY(prompt().lastText().contains(u"没有上传"_s));
    QCOMPARE(count(w->bdado(), u"select count(*) from ftxhmxlsb"_s), 1);

    // Uploaded lines end with one question.
    prompt().clear();
    prompt().answerNext(Yes);
    dccx->findChild<QPushButton *>(u"spSkinSpeedButton3"_s)->click();
    prompt().clear();
    prompt().answerNext(Yes);
    dccx->findChild<QPushButton *>(u"spSkinSpeedButton4"_s)->click();
    QCOMPARE(prompt().requests().size(), 1);
    QCOMPARE(prompt().lastText(), u"您确定要结束桌号为A01的点餐数据吗？如果是的话本机本桌号的点餐数据会清除"_s);
    QCOMPARE(count(w->bdado(), u"select count(*) from ftxhmxlsb"_s), 0);
    QCOMPARE(dccx->qzycx.recordCount(), 1);
    QCOMPARE(count(m_f->server(), u"select count(*) from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s), 1);
}

// "开台" with no table, or a number the tablet has no table for, says so and
// leaves the dialog open; no ordering window opens.
void TestTabletWindows::unknownTableIsNotOpened()
{
    m_f->download();
    auto w = mainWindow();
    for (const QString &typed : {QString(), u"Z99"_s}) {
        bool stayedOpen = false;
        m_dialogAction = [&](QDialog *d) {
            d->findChild<QComboBox *>(u"ComboBox3"_s)->setCurrentText(typed);
            d->findChild<QPushButton *>(u"spSkinButton5"_s)->click();
            stayedOpen = d->isVisible();
            d->findChild<QPushButton *>(u"spSkinButton1"_s)->click();
        };
        w->findChild<QPushButton *>(u"spSkinSpeedButton4"_s)->click();
        m_dialogAction = nullptr;
        QVERIFY(stayedOpen);
        QCOMPARE(prompt().lastText(), typed.isEmpty() ? u"请选择桌号！"_s : u"本机没有桌号Z99，请先下载数据！"_s);
        QVERIFY(!vars().TabletTableOpened);
        QVERIFY(!w->orderingWindow());
    }
}

// "1o" is no party of one: the dropped letter leaves the guests refused.
void TestTabletWindows::guestsAsTyped()
{
    m_f->download();
    auto w = mainWindow();
    bool stayedOpen = false;
    m_dialogAction = [&](QDialog *d) {
        d->findChild<QComboBox *>(u"ComboBox2"_s)->setCurrentText(u"大厅"_s);
        d->findChild<QComboBox *>(u"ComboBox3"_s)->setCurrentText(u"A01"_s);
        auto *guests = d->findChild<QLineEdit *>(u"Edit4"_s);
        guests->clear();
        QTest::keyClicks(guests, u"1o"_s);
        d->findChild<QPushButton *>(u"spSkinButton5"_s)->click();
        stayedOpen = d->isVisible();
        d->findChild<QPushButton *>(u"spSkinButton1"_s)->click();
    };
    w->findChild<QPushButton *>(u"spSkinSpeedButton4"_s)->click();
    m_dialogAction = nullptr;
    QVERIFY(stayedOpen);
    QCOMPARE(prompt().lastText(), u"消费人数格式不对，应为整数！"_s);
    QVERIFY(!vars().TabletTableOpened);
}

// After an upload the overview stays on the table uploaded, so a second
// "数据上传" sends the same table again; a table the tablet has no dish for
// is left as it is on the server, with a word.
void TestTabletWindows::uploadStaysOnTheUploadedTable()
{
    m_f->download();
    tablet::TabletOrders orders(m_f->local());
    orders.openTable(u"A01"_s, u"2"_s, QString());
    orders.order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s);
    orders.openTable(u"B01"_s, u"2"_s, QString());
    orders.order(u"B01"_s, u"B01 包厢"_s, u"汉水汤"_s, u"1"_s, u"kqm"_s);
    auto w = mainWindow();
    w->findChild<QPushButton *>(u"spSkinSpeedButton10"_s)->click();
    tablet::TFormdccx *dccx = w->overviewWindow();
    auto *grid = dccx->findChild<QTableView *>(u"DBGrid1"_s);
    QCOMPARE(dccx->qzycx.recordCount(), 3);  // A01, A02 (opened at the desk), B01
    auto clickRow = [&](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };

    clickRow(2);
    QCOMPARE(dccx->findChild<QLineEdit *>(u"Edit2"_s)->text(), u"B01"_s);
    prompt().answerNext(Yes);
    dccx->findChild<QPushButton *>(u"spSkinSpeedButton3"_s)->click();
    QCOMPARE(prompt().lastText(), u"数据上传成功！"_s);
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(dccx->findChild<QLineEdit *>(u"Edit2"_s)->text(), u"B01"_s);
    QCOMPARE(db::Query::textOf(dccx->qzycx.valueAt(2, u"scf"_s)), u"是"_s);
    prompt().clear();
    prompt().answerNext(Yes);
    dccx->findChild<QPushButton *>(u"spSkinSpeedButton3"_s)->click();
    QCOMPARE(prompt().requests().first().text, u"您确定要上传 B01的点餐数据吗？"_s);
    QCOMPARE(prompt().lastText(), u"数据上传成功！"_s);

    const QVariant serial = tablerows::tableValue(m_f->server(), u"A02"_s, u"zdlsh"_s);
    clickRow(1);
    prompt().clear();
    prompt().answerNext(Yes);
    dccx->findChild<QPushButton *>(u"spSkinSpeedButton3"_s)->click();
    QCOMPARE(prompt().lastText(), u"桌号A02在本机没有点菜记录，没有上传任何数据！"_s);
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(tablerows::tableValue(m_f->server(), u"A02"_s, u"zdlsh"_s), serial);
    QCOMPARE(count(m_f->server(), u"select count(*) from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s), 0);
}

// The answer to the upload's commit is lost and the server stays down
// through the look-up and the read after it. Once it is back, "数据上传" does
// not send again from what the overview showed: it reads first and asks the
// waiter to check; the dish stands on the server once.
void TestTabletWindows::staleOverviewDoesNotUploadAgain()
{
    m_f->download();
    tablet::TabletOrders orders(m_f->local());
    orders.openTable(u"A01"_s, u"2"_s, QString());
    orders.order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s);
    auto w = mainWindow();
    w->findChild<QPushButton *>(u"spSkinSpeedButton10"_s)->click();
    tablet::TFormdccx *dccx = w->overviewWindow();
    QCOMPARE(dccx->findChild<QLineEdit *>(u"Edit2"_s)->text(), u"A01"_s);
    auto *upload = dccx->findChild<QPushButton *>(u"spSkinSpeedButton3"_s);
    {
        testsupport::ServerDownAtCommit down(m_f->server());
        prompt().answerNext(Yes);
        upload->click();
        QVERIFY(prompt().texts().contains(db::Database::outcomeUnknownMessage()));
        QCOMPARE(prompt().lastText(), core::StaleUntilRead::readFirstMessage());
        down.back();
    }
    prompt().clear();
    prompt().answerNext(Yes);
    upload->click();
    QCOMPARE(prompt().texts(), QStringList{core::StaleUntilRead::readAgainMessage()});
    QCOMPARE(count(m_f->server(), u"select count(*) from ftxhmxlsb where fjh= :fjh"_s, u"A01"_s), 1);
}

// On a 1366 x 768 screen the ordering window's list of ordered dishes has
// room for a good part of a table's order, not two or three rows.
void TestTabletWindows::orderedDishesListShowsItsRows()
{
    m_f->download();
    auto w = mainWindow();
    w->setGeometry(0, 0, 1366, 768);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    openTable(*w, u"大厅"_s, u"A01"_s, 0);
    tablet::TFormdcgl *dcgl = w->orderingWindow();
    QVERIFY(dcgl);
    QCoreApplication::processEvents();
    auto *list = dcgl->findChild<QTableView *>(u"DBGrid1"_s);
    const int rows = list->viewport()->height() / list->verticalHeader()->defaultSectionSize();
    QVERIFY2(rows >= 7, qPrintable(u"%1 rows"_s.arg(rows)));
}

void TestTabletWindows::orderingWindowTextsAreWhole_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<bool>("oneLine");  // the caption stays on one line
    for (const QSize &screen : testsupport::smallScreens()) {
        const QString size = u"%1x%2"_s.arg(screen.width()).arg(screen.height());
        QTest::newRow(qPrintable(size + u" as opened"_s)) << screen << QString() << true;
        QTest::newRow(qPrintable(size + u" a long name"_s)) << screen << u"01 大厅1号"_s << true;
        QTest::newRow(qPrintable(size + u" a five-character number"_s)) << screen << u"A0005 大厅"_s << true;
        QTest::newRow(qPrintable(size + u" a longer name"_s)) << screen << u"A01 二楼东侧大包间"_s << false;
    }
}

// In the tablet's look on a small screen, the ordering window shows each of
// its texts whole: the table's caption beside the back button too, whatever
// the table is called.
void TestTabletWindows::orderingWindowTextsAreWhole()
{
    QFETCH(QSize, screen);
    QFETCH(QString, tableName);
    QFETCH(bool, oneLine);
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(tablet::touchStyleSheet());
    m_f->download();
    auto w = mainWindow();
    w->setGeometry(QRect(QPoint(0, 0), screen));
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    openTable(*w, u"大厅"_s, u"A01"_s, 0);
    QWidget *dcgl = w->orderingWindow();
    QVERIFY(dcgl);
    QCoreApplication::processEvents();
    // Another table's window, as large as the one the main window shows.
    std::unique_ptr<tablet::TFormdcgl> named;
    if (!tableName.isEmpty()) {
        vars().CurrentTableName = tableName;
        named = std::make_unique<tablet::TFormdcgl>(m_f->local());
        named->setGeometry(QRect(QPoint(0, 0), dcgl->size()));
        named->show();
        QVERIFY(QTest::qWaitForWindowExposed(named.get()));
        dcgl = named.get();
    }
    testsupport::saveShot(tableName.isEmpty() ? static_cast<QWidget *>(w.get()) : dcgl,
                          u"tablet-dcgl-%1"_s.arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    const QStringList faults = testsupport::layoutFaults(dcgl);
    // One line needs no more height at the caption's width than at any width.
    const auto *caption = dcgl->findChild<QLabel *>(u"tableCaption"_s);
    QVERIFY(caption);
    const int height = caption->heightForWidth(caption->width());
    const int oneLineHeight = caption->heightForWidth(QWIDGETSIZE_MAX);
    qApp->setStyleSheet(before);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    if (oneLine)
        QVERIFY2(height <= oneLineHeight, qPrintable(u"%1 is %2 high at %3 wide, one line %4"_s.arg(caption->text())
                                                         .arg(height).arg(caption->width()).arg(oneLineHeight)));
}

void TestTabletWindows::enterDoesOnlyWhatTheDialogAsks_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *dialog : {"TFormktgl", "TFormxzsj", "Tloginfm"})
        QTest::newRow(dialog) << QString::fromLatin1(dialog);
}

// Enter pressed in every field of the tablet's dialogs opens, uploads,
// downloads and presses nothing: none of them gives Enter a command.
void TestTabletWindows::enterDoesOnlyWhatTheDialogAsks()
{
    QFETCH(QString, dialog);
    m_f->download();
    QWidget owner;
    std::unique_ptr<QWidget> shown;
    if (dialog == u"TFormktgl"_s)
        shown = std::make_unique<tablet::TFormktgl>(m_f->local());
    else if (dialog == u"TFormxzsj"_s)
        shown = std::make_unique<tablet::TFormxzsj>(m_f->server(), m_f->local());
    else
        shown = std::make_unique<Tloginfm>(&owner, true);
    const auto rows = [this] {
        return testsupport::wholeDatabase(m_f->server()) + testsupport::wholeDatabase(m_f->local(), schema::tabletTables());
    };
    const QStringList faults = testsupport::enterFaults(shown.get(), rows);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
}

void TestTabletWindows::dialogsInTheTabletLook_data()
{
    QTest::addColumn<bool>("about");
    QTest::newRow("login") << false;
    QTest::newRow("about") << true;
}

// The back office's dialogs that the tablet opens, in the tablet's look, fit
// a small screen and can be read whole.
void TestTabletWindows::dialogsInTheTabletLook()
{
    QFETCH(bool, about);
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(tablet::touchStyleSheet());
    QWidget owner;
    std::unique_ptr<QWidget> dialog;
    if (about)
        dialog = std::make_unique<TFormabout>(nullptr, true);
    else
        dialog = std::make_unique<Tloginfm>(&owner, true);
    testsupport::checkDialogFitsSmallScreen(dialog.get());
    qApp->setStyleSheet(before);
}

void TestTabletWindows::messagesShowTheirWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("upload question") << tablet::TableUpload::question(u"A01"_s);
    QTest::newRow("end of meal") << u"您确定要结束桌号为A01的点餐数据吗？如果是的话本机本桌号的点餐数据会清除"_s;
    QTest::newRow("nothing uploaded")
        << tablet::TableUpload::messageFor(tablet::UploadOutcome::NothingToUpload, u"A01"_s);
}

// The program's message boxes, in the tablet's look, are wide or tall enough
// for their text: nothing is cut off at the right edge.
void TestTabletWindows::messagesShowTheirWholeText()
{
    QFETCH(QString, text);
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(tablet::touchStyleSheet());
    QSize shown, needed;
    testsupport::ModalAnswer answer([&](QWidget *box) {
        auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s);
        shown = label->size();
        needed = label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width())) : label->sizeHint();
        qobject_cast<QMessageBox *>(box)->done(QMessageBox::No);
    });
    core::MessageBoxPrompt().ask({u"询问"_s, text, core::PromptIcon::Question, Yes | No, Yes});
    qApp->setStyleSheet(before);
    QVERIFY(answer.wasAnswered());
    QVERIFY2(shown.width() >= needed.width() && shown.height() >= needed.height(),
             qPrintable(u"%1 shown in %2, needs %3"_s.arg(text, QDebug::toString(shown), QDebug::toString(needed))));
}

void TestTabletWindows::clearAllAsksFirst()
{
    m_f->download();
    tablet::TabletOrders orders(m_f->local());
    orders.openTable(u"A01"_s, u"2"_s, QString());
    orders.order(u"A01"_s, u"A01 大厅"_s, u"红烧鱼"_s, u"1"_s, u"kqm"_s);
    auto w = mainWindow();
    prompt().answerNext(No);
    w->findChild<QPushButton *>(u"spSkinSpeedButton1"_s)->click();
    QCOMPARE(count(w->bdado(), u"select count(*) from ftxhmxlsb"_s), 1);
    prompt().answerNext(Yes);
    w->findChild<QPushButton *>(u"spSkinSpeedButton1"_s)->click();
    QCOMPARE(prompt().lastText(), u"清除成功！"_s);
    QCOMPARE(count(w->bdado(), u"select count(*) from ftxhmxlsb"_s), 0);
    QCOMPARE(count(w->bdado(), u"select count(*) from ftb where fjzt= '空闲'"_s), 3);

    // A second overview is a new window with what the file holds now.
    w->findChild<QPushButton *>(u"spSkinSpeedButton10"_s)->click();
    tablet::TFormdccx *first = w->overviewWindow();
    QCOMPARE(first->qzycx.recordCount(), 0);
    orders.openTable(u"B01"_s, u"2"_s, QString());
    w->findChild<QPushButton *>(u"spSkinSpeedButton10"_s)->click();
    QCOMPARE(w->overviewWindow()->qzycx.recordCount(), 1);
}

QTEST_MAIN(TestTabletWindows)
#include "tst_tabletwindows.moc"
