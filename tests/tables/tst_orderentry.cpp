// The order entry window driven as a person would: opened from the map,
// items found by pinyin code and category and added with a quantity, lines
// deleted and renumbered, taste notes typed in place, the checkout lock, the
// kitchen tickets with their marking (only once printed), and the
// pre-checkout bill on the report model and once as PDF text.

#include "platform/report/datasource.h"
#include "core/dbhouse.h"
#include "tables/ui/ftgl.h"
#include "core/ui/gridmodels.h"
#include "tables/ui/ktxg.h"
#include "tables/setmeals.h"
#include "tables/ui/tc.h"
#include "tables/ui/tdgl.h"
#include "tables/ui/zsgl.h"
#include "tests/support/modalhelper.h"
#include "tables/orderlines.h"
#include "core/db/query.h"
#include "platform/report/reportmodel.h"
#include "platform/report/reportpainter.h"
#include "tables/tablemapmodel.h"
#include "tests/tables/tablerows.h"
#include "tables/ui/tablewindows.h"
#include "tests/support/serverdown.h"
#include "tests/support/testcontext.h"
#include "core/ui/staleuntilread.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"
#include "tables/ui/xhjz.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using report::BandKind;
using testsupport::ModalAnswer;
using testsupport::TestContext;

namespace {

// What the window sent to the printing side: the laid-out form, and whether
// it went to the preview or straight to the printer.
struct Printout {
    bool direct = false;
    report::ReportModel model;
};

struct Line {
    int xh;
    QString xmmcbz;
    double sl;
    QString xsje;
    QString dyf;
    QString kwsm;
};

} // namespace

class TestOrderEntry : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        m_ctx->clock().set(QDateTime(QDate(2026, 3, 15), QTime(18, 5, 9)));
        vars().CurrentOperator = u"kqm"_s;
        tablerows::addTable(db(), u"A01"_s, u"占用"_s);
        db::Query q(db());
        q.setSql(u"update ftb set zdlsh= :z,xhrs=4,fwy= :w,rq= :rq,djsj= :djsj where fjh='A01'"_s);
        q.setParam(u"z"_s, u"XH26031500900001"_s);
        q.setParam(u"w"_s, u"张三"_s);
        q.setDate(u"rq"_s, QDate(2026, 3, 15));
        q.setDateTime(u"djsj"_s, QDateTime(QDate(2026, 3, 15), QTime(17, 30)));
        q.exec();
        addItem(u"红烧鱼"_s, u"HSY"_s, u"热菜"_s, u"30"_s);
        addItem(u"汉水汤"_s, u"HST"_s, u"汤类"_s, u"12"_s);
        addItem(u"米饭"_s, u"MF"_s, u"主食"_s, u"2"_s);
        addItem(u"啤酒"_s, u"PJ"_s, u"酒水"_s, u"8"_s, u"吧台"_s);
        m_printouts.clear();
        m_previewAnswer = report::PreviewOutcome::Printed;
        m_printAnswer = report::PrintOutcome::Printed;
        m_savedPrinting = TFormxhjz::Printing::current();
        TFormxhjz::Printing::current() = TFormxhjz::Printing{
            [this](const report::Report &r, const report::DataSource &d, QWidget *) {
                m_printouts << Printout{false, report::ReportModel::build(r, d)};
                return m_previewAnswer;
            },
            [this](const report::Report &r, const report::DataSource &d) {
                m_printouts << Printout{true, report::ReportModel::build(r, d)};
                return report::PrintResult{m_printAnswer, QString()};
            },
        };
    }
    void cleanup()
    {
        TFormxhjz::Printing::current() = m_savedPrinting;
        m_ctx.reset();
    }

    void openFromTheMap();
    void addLines_data();
    void addLines();
    void typedQuantity_data();
    void typedQuantity();
    void arrowKeysMoveTheItems();
    void clickedQuantityOffersOneToTypeOver();
    void enterAddsOnlyByItsOwnPaths();
    void deleteRenumbers();
    void tasteNoteInPlace();
    void rowColours();
    void lineDialogsFromTheWindow();
    void checkoutLockRefuses();
    void lostConnectionKeepsWhatWasTyped();
    void staleWindowDoesNotOrderAgain();
    void kitchenTicket();
    void kitchenTicketsTotalAndPerDish();
    void preCheckoutBill();

private:
    void addItem(const QString &name, const QString &code, const QString &xl, const QString &price,
                 const QString &dl = u"厨部"_s)
    {
        db::Query q(db());
        q.setSql(u"insert into sfxmb(xmmc,pyjsm,dl,xl,dw,yhhdj) values(:n,:p,:dl,:xl,:dw,:j)"_s);
        q.setParam(u"n"_s, name);
        q.setParam(u"p"_s, code);
        q.setParam(u"dl"_s, dl);
        q.setParam(u"xl"_s, xl);
        q.setParam(u"dw"_s, dl == u"吧台"_s ? u"瓶"_s : u"份"_s);
        q.setMoney(u"j"_s, Money::fromText(price));
        q.exec();
    }
    // The window as the map opens it, shown but not modal.
    std::unique_ptr<TFormxhjz> openWindow()
    {
        auto w = std::make_unique<TFormxhjz>();
        w->Edit3->setText(u"A01"_s);
        w->GroupBox2->setTitle(u"A01 大厅->消费清单"_s);
        w->show();
        return w;
    }
    // Types the search, the quantity and presses the add button.
    void add(TFormxhjz &w, const QString &pinyin, const QString &quantity)
    {
        w.Edit1->setText(pinyin);
        w.Edit2->setText(quantity);
        w.spSkinButton1->click();
    }
    QStringList itemNames(TFormxhjz &w)
    {
        QStringList names;
        for (int r = 0; r < w.itemsModel()->rowCount(); ++r)
            names << w.itemsModel()->index(r, 1).data().toString();
        return names;
    }
    QList<Line> lines()
    {
        db::Query q(db());
        q.setSql(u"select * from ftxhmxlsb where fjh='A01' order by iid"_s);
        q.open();
        QList<Line> result;
        for (q.first(); !q.eof(); q.next())
            result << Line{int(q.integer(u"xh"_s)), q.text(u"xmmcbz"_s), q.real(u"Sl"_s),
                           q.money(u"Xsje"_s).toString(4), q.text(u"Dyf"_s), q.text(u"Kwsm"_s)};
        return result;
    }
    QList<qint64> lineIids()
    {
        db::Query q(db());
        q.setSql(u"select iid from ftxhmxlsb where fjh='A01' order by iid"_s);
        q.open();
        return q.integers(u"iid"_s);
    }
    int gridColumn(TFormxhjz &w, const QString &field)
    {
        return static_cast<core::TableEditModel *>(w.DBGrid1->model())->columnOf(field);
    }
    // Fish, soup, beer and rice on the table, in that order.
    void fourLines(TFormxhjz &w)
    {
        add(w, u"HSY"_s, u"1"_s);
        add(w, u"HST"_s, u"2"_s);
        add(w, u"PJ"_s, u"3"_s);
        add(w, u"MF"_s, u"4"_s);
        QCOMPARE(lines().size(), 4);
    }

    std::unique_ptr<TestContext> m_ctx;
    TFormxhjz::Printing m_savedPrinting;
    QList<Printout> m_printouts;
    report::PreviewOutcome m_previewAnswer = report::PreviewOutcome::Printed;
    report::PrintOutcome m_printAnswer = report::PrintOutcome::Printed;
};

void TestOrderEntry::openFromTheMap()
{
    tables::registerTableWindows();
    tablerows::addLine(db(), u"A01"_s, u"25.5"_s);
    TFormftgl map;
    map.show();
    map.Timer2Timer();
    map.ImageEnMView1->setCurrentIndex(map.model()->index(0));
    for (const bool byButton : {true, false}) {
        ModalAnswer answer([](QWidget *widget) {
            auto *w = qobject_cast<TFormxhjz *>(widget);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), u"录入消费数据"_s);
            QCOMPARE(w->Edit3->text(), u"A01"_s);
            QCOMPARE(w->GroupBox2->title(), u"A01 大厅->消费清单"_s);
            QCOMPARE(w->lhj->text(), u"25.50"_s);
            QCOMPARE(w->DBGrid1->model()->rowCount(), 1);
            QCOMPARE(w->itemsModel()->rowCount(), 4);
            QCOMPARE(w->ComboBox1->itemText(0), u"所有类别"_s);
            QCOMPARE(w->ComboBox1->count(), 5);
            w->spSkinButton7->click();
        });
        if (byButton)
            map.ToolButton2->click();
        else
            emit map.ImageEnMView1->doubleClicked(map.model()->index(0));
        QVERIFY(answer.wasAnswered());
    }
}

void TestOrderEntry::addLines_data()
{
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<int>("category");  // index in ComboBox1, -1 none chosen
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("added");  // item name of the new line, empty: none
    QTest::addColumn<double>("sl");
    QTest::addColumn<QString>("amount");

    QTest::newRow("half of 30") << u"hsy"_s << -1 << QStringList{u"红烧鱼"_s} << u"0.5"_s << u"红烧鱼"_s << 0.5
                                << u"15.0000"_s;
    QTest::newRow("empty quantity counts 1") << u"HSY"_s << -1 << QStringList{u"红烧鱼"_s} << u""_s << u"红烧鱼"_s
                                             << 1.0 << u"30.0000"_s;
    QTest::newRow("pinyin prefix, by name, first added")
        << u"hs"_s << -1 << QStringList{u"汉水汤"_s, u"红烧鱼"_s} << u"2"_s << u"汉水汤"_s << 2.0 << u"24.0000"_s;
    QTest::newRow("category alone") << u""_s << 2 << QStringList{u"汉水汤"_s} << u"3"_s << u"汉水汤"_s << 3.0
                                    << u"36.0000"_s;
    QTest::newRow("nothing listed adds nothing") << u"ZZ"_s << -1 << QStringList{} << u"1"_s << QString() << 0.0
                                                 << QString();
    QTest::newRow("quantity not a number") << u"MF"_s << -1 << QStringList{u"米饭"_s} << u"1.2.3"_s << QString()
                                           << 0.0 << QString();
    QTest::newRow("zero makes a line of 0") << u"MF"_s << -1 << QStringList{u"米饭"_s} << u"0"_s << u"米饭"_s
                                            << 0.0 << u"0.0000"_s;
}

void TestOrderEntry::addLines()
{
    QFETCH(QString, pinyin);
    QFETCH(int, category);
    QFETCH(QStringList, listed);
    QFETCH(QString, quantity);
    QFETCH(QString, added);
    QFETCH(double, sl);
    QFETCH(QString, amount);

    tablerows::addLine(db(), u"A01"_s, u"10"_s);  // line 1 already there
    auto w = openWindow();
    QCOMPARE(w->ComboBox1->itemText(2), u"汤类"_s);
    if (category >= 0)
        w->ComboBox1->setCurrentIndex(category);
    testsupport::type(w->Edit1, pinyin);
    QCOMPARE(itemNames(*w), listed);
    w->Edit2->setText(quantity);
    w->spSkinButton1->click();

    // A refused quantity stays to be typed again with its search; otherwise
    // the search and the quantity start again.
    const bool refused = added.isEmpty() && !listed.isEmpty();
    QCOMPARE(w->Edit1->text(), refused ? pinyin : QString());
    QCOMPARE(w->Edit2->shownText(), refused ? quantity : QString());
    const QList<Line> all = lines();
    if (added.isEmpty()) {
        // A refused quantity says why; an empty list adds nothing silently.
        const QStringList said = listed.isEmpty() ? QStringList{}
                                                  : QStringList{tables::OrderLines::messageFor(tables::OrderOutcome::QuantityInvalid)};
        QCOMPARE(m_ctx->prompt().texts(), said);
        QCOMPARE(all.size(), 1);
        return;
    }
    QVERIFY(m_ctx->prompt().requests().isEmpty());
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[1].xh, 2);
    QCOMPARE(all[1].xmmcbz, added);
    QCOMPARE(all[1].sl, sl);
    QCOMPARE(all[1].xsje, amount);
    QCOMPARE(all[1].dyf, u"否"_s);
    // The grid shows the new line last, with the cursor on it, and the new total.
    QCOMPARE(w->DBGrid1->model()->rowCount(), 2);
    QCOMPARE(w->DBGrid1->currentIndex().row(), 1);
    const QColor drawn = w->DBGrid1->model()->index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color();
    QCOMPARE(drawn == QColor(Qt::red), Money::fromText(amount).isZero());  // a line of 0 stands out
    QCOMPARE(w->lhj->text(), (Money::fromWhole(10) + Money::fromText(amount)).toString(2));
    // The line carries the map's caption of the table.
    QCOMPARE(tablerows::count(db(), u"ftxhmxlsb"_s, u"fjmc= :fjh"_s, u"A01 大厅"_s), 1);
}

void TestOrderEntry::typedQuantity_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<char>("how");   // 'k' typed, 'p' pasted (Ctrl+V as X sends it), 'g' typed with AltGr
    QTest::addColumn<double>("sl");  // -1: refused

    QTest::newRow("one and a half") << u"1.5"_s << 'k' << 1.5;
    QTest::newRow("two") << u"2"_s << 'k' << 2.0;
    QTest::newRow("comma dropped") << u"1,5"_s << 'k' << -1.0;
    QTest::newRow("letter dropped") << u"1o5"_s << 'k' << -1.0;
    QTest::newRow("blank dropped") << u"1 5"_s << 'k' << -1.0;
    QTest::newRow("comma dropped first") << u",5"_s << 'k' << -1.0;
    QTest::newRow("minus dropped first") << u"-1"_s << 'k' << -1.0;
    QTest::newRow("pasted") << u"3"_s << 'p' << 3.0;
    QTest::newRow("pasted with a letter") << u"2x"_s << 'p' << -1.0;
    QTest::newRow("pasted with a sign") << u"-2"_s << 'p' << -1.0;
    QTest::newRow("AltGr key") << u"\u20AC"_s << 'g' << -1.0;
}

// The quantity is what the keys typed over the offered 1: a dropped key never
// orders 15 portions, nor 5 for ",5", nor 1 for "-1"; a refused paste or a
// key typed with AltGr never leaves the offered 1 to be ordered by Enter.
// A refused quantity keeps the search, and the focus goes to the quantity
// with its text selected, to be typed again.
void TestOrderEntry::typedQuantity()
{
    QFETCH(QString, keys);
    QFETCH(char, how);
    QFETCH(double, sl);

    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    w->Edit1->setFocus();
    testsupport::type(w->Edit1, u"HSY"_s);
    QTest::keyClick(w->Edit1, Qt::Key_Return);
    QCOMPARE(w->Edit2->selectedText(), u"1"_s);
    if (how == 'p')
        testsupport::pasteByKey(w->Edit2, keys);
    else if (how == 'g')
        testsupport::typeWithAltGr(w->Edit2, keys);
    else
        QTest::keyClicks(w->Edit2, keys);
    QCoreApplication::processEvents();  // a refused paste's message
    // Enter goes to "添加", and Enter there adds.
    QTest::keyClick(w->Edit2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->spSkinButton1));
    QTest::keyClick(w->spSkinButton1, Qt::Key_Return);
    const QList<Line> all = lines();
    if (sl < 0) {
        const QString refused = tables::OrderLines::messageFor(tables::OrderOutcome::QuantityInvalid);
        // A refused paste says so at once, in the field's own words.
        QStringList messages{refused};
        if (how == 'p')
            messages.prepend(refused);
        QCOMPARE(m_ctx->prompt().texts(), messages);
        QCOMPARE(all.size(), 0);
        QCOMPARE(w->Edit1->text(), u"HSY"_s);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->Edit2));
        QLineEdit *quantity = w->Edit2;
        QVERIFY(!quantity->text().isEmpty());
        QCOMPARE(quantity->selectedText(), quantity->text());
        // Typed again over it, the quantity is taken as typed.
        QTest::keyClicks(quantity, u"2"_s);
        QTest::keyClick(quantity, Qt::Key_Return);
        QTest::keyClick(w->spSkinButton1, Qt::Key_Return);
        QCOMPARE(lines().size(), 1);
        QCOMPARE(lines()[0].sl, 2.0);
        return;
    }
    QCOMPARE(m_ctx->prompt().texts(), QStringList());
    QCOMPARE(all.size(), 1);
    QCOMPARE(all[0].sl, sl);
}

void TestOrderEntry::arrowKeysMoveTheItems()
{
    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    w->Edit1->setFocus();
    QCOMPARE(w->DBGrid2->currentIndex().row(), 0);
    // Down in the search field moves the item list and gives it the focus.
    QTest::keyClick(w->Edit1, Qt::Key_Down);
    QCOMPARE(w->DBGrid2->currentIndex().row(), 1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->DBGrid2));
    // In the item list the keys move it once, not twice.
    QTest::keyClick(w->DBGrid2, Qt::Key_Down);
    QCOMPARE(w->DBGrid2->currentIndex().row(), 2);
    QTest::keyClick(w->Edit2, Qt::Key_Up);
    QCOMPARE(w->DBGrid2->currentIndex().row(), 1);
    // The category list keeps its own arrows.
    QTest::keyClick(w->ComboBox1, Qt::Key_Down);
    QCOMPARE(w->ComboBox1->currentIndex(), 1);
    // Enter in the item list adds the current item (the category's first).
    QCOMPARE(itemNames(*w).value(0), u"米饭"_s);
    QTest::keyClick(w->DBGrid2, Qt::Key_Return);
    QCOMPARE(lines().size(), 1);
    QCOMPARE(lines()[0].xmmcbz, u"米饭"_s);
    // Enter steps from the search to the quantity (offering 1) and to the add button.
    QApplication::setActiveWindow(w.get());
    w->Edit1->setFocus();
    QTest::keyClick(w->Edit1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->Edit2));
    QCOMPARE(w->Edit2->shownText(), u"1"_s);
    QTest::keyClick(w->Edit2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->spSkinButton1));
    QCOMPARE(lines().size(), 1);
}

// A click into the empty quantity offers 1, selected: the quantity typed
// next replaces it (1 typed orders 1, not 11).
void TestOrderEntry::clickedQuantityOffersOneToTypeOver()
{
    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    w->Edit1->setFocus();
    QVERIFY(w->Edit2->shownText().isEmpty());
    QTest::mouseClick(w->Edit2, Qt::LeftButton, {}, QPoint(w->Edit2->width() - 4, w->Edit2->height() / 2));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->Edit2));
    QCOMPARE(w->Edit2->shownText(), u"1"_s);
    QCOMPARE(w->Edit2->selectedText(), u"1"_s);
    QTest::keyClicks(w->Edit2, u"3"_s);
    QCOMPARE(w->Edit2->shownText(), u"3"_s);
    // A second click into the field places the caret as usual.
    QTest::mouseClick(w->Edit2, Qt::LeftButton, {}, QPoint(w->Edit2->width() - 4, w->Edit2->height() / 2));
    QVERIFY(!w->Edit2->hasSelectedText());
}

// Enter in the lines grid (on a read-only cell, or ending a taste note)
// adds nothing; Enter in the quantity goes to "添加", and there, like Enter
// in the items list, adds the item.
void TestOrderEntry::enterAddsOnlyByItsOwnPaths()
{
    auto w = openWindow();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    add(*w, u"HSY"_s, u"1"_s);
    QAbstractItemModel *grid = w->DBGrid1->model();
    w->DBGrid1->setFocus();
    w->DBGrid1->setCurrentIndex(grid->index(0, gridColumn(*w, u"Sl"_s)));
    QTest::keyClick(w->DBGrid1, Qt::Key_Return);
    QCOMPARE(lines().size(), 1);

    w->DBGrid1->setCurrentIndex(grid->index(0, gridColumn(*w, u"Kwsm"_s)));
    QTest::keyClicks(w->DBGrid1, u"l"_s);  // the first key opens the editor
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != w->DBGrid1);
    QTest::keyClicks(editor, u"a"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor's queued commit
    QCOMPARE(grid->index(0, gridColumn(*w, u"Kwsm"_s)).data().toString(), u"la"_s);
    QCOMPARE(lines().size(), 1);
    QCOMPARE(w->lhj->text(), u"30.00"_s);

    w->Edit1->setText(u"MF"_s);
    w->Edit2->setFocus();
    QTest::keyClick(w->Edit2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->spSkinButton1));
    QCOMPARE(lines().size(), 1);
    QTest::keyClick(w->spSkinButton1, Qt::Key_Return);
    QCOMPARE(lines().size(), 2);
    QCOMPARE(lines()[1].xmmcbz, u"米饭"_s);
    w->DBGrid2->setFocus();
    QTest::keyClick(w->DBGrid2, Qt::Key_Return);
    QCOMPARE(lines().size(), 3);
}

void TestOrderEntry::deleteRenumbers()
{
    auto w = openWindow();
    add(*w, u"HSY"_s, u"1"_s);
    add(*w, u"HST"_s, u"1"_s);
    add(*w, u"MF"_s, u"1"_s);
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(0, 1));
    m_ctx->prompt().answerNext(core::No);
    w->DBGrid1DblClick();
    QCOMPARE(m_ctx->prompt().lastText(), u"您确定要删除项目名称为：红烧鱼的记录吗？"_s);
    QCOMPARE(m_ctx->prompt().requests().last().title, u"询问"_s);
    QCOMPARE(lines().size(), 3);
    m_ctx->prompt().answerNext(core::Yes);
    const QModelIndex first = w->DBGrid1->model()->index(0, 1);
    const QPoint at = w->DBGrid1->visualRect(first).center();
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, at);
    const QList<Line> left = lines();
    QCOMPARE(left.size(), 2);
    QCOMPARE(left[0].xh, 1);
    QCOMPARE(left[0].xmmcbz, u"汉水汤"_s);
    QCOMPARE(left[1].xh, 2);
    QCOMPARE(w->DBGrid1->model()->rowCount(), 2);
    QCOMPARE(w->DBGrid1->model()->index(1, 0).data().toString(), u"2"_s);
    QCOMPARE(w->lhj->text(), u"14.00"_s);
}

void TestOrderEntry::tasteNoteInPlace()
{
    auto w = openWindow();
    add(*w, u"HSY"_s, u"1"_s);
    add(*w, u"MF"_s, u"1"_s);
    QAbstractItemModel *grid = w->DBGrid1->model();
    const int note = gridColumn(*w, u"Kwsm"_s);
    QVERIFY(grid->flags(grid->index(0, note)) & Qt::ItemIsEditable);
    // The amounts and numbers are not typed over.
    for (const char *field : {"xh", "Sl", "Yfhdj", "Xsje"})
        QVERIFY(!(grid->flags(grid->index(0, gridColumn(*w, QLatin1String(field)))) & Qt::ItemIsEditable));
    w->DBGrid1->setCurrentIndex(grid->index(0, note));
    QVERIFY(grid->setData(grid->index(0, note), u"少辣"_s));
    QVERIFY(lines()[0].kwsm.isEmpty());  // saved when the cursor leaves the line
    w->DBGrid1->setCurrentIndex(grid->index(1, note));
    QCOMPARE(lines()[0].kwsm, u"少辣"_s);
    // A note still being typed is saved when the window closes.
    QVERIFY(grid->setData(grid->index(1, note), u"多放葱"_s));
    w->spSkinButton7->click();
    QCOMPARE(lines()[1].kwsm, u"多放葱"_s);
    QCOMPARE(lines()[0].kwsm, u"少辣"_s);
}

void TestOrderEntry::rowColours()
{
    auto w = openWindow();
    add(*w, u"HSY"_s, u"2"_s);
    add(*w, u"HST"_s, u"1"_s);
    tables::OrderLines ol(db(), u"kqm"_s);
    const QList<qint64> iids = lineIids();
    QCOMPARE(ol.returnLine(u"A01"_s, iids[0], u"1"_s, u"太咸"_s), tables::OrderOutcome::Done);
    QCOMPARE(ol.giftLine(u"A01"_s, iids[1], u"老客"_s), tables::OrderOutcome::Done);
    add(*w, u"MF"_s, u"1"_s);
    QAbstractItemModel *grid = w->DBGrid1->model();
    QCOMPARE(grid->rowCount(), 4);
    auto colour = [&](int row) { return grid->index(row, 1).data(Qt::ForegroundRole).value<QBrush>().color(); };
    QCOMPARE(colour(0), QColor(0x60, 0x59, 0x4A));
    QCOMPARE(colour(1), QColor(Qt::red));  // gifted
    QCOMPARE(colour(2), QColor(Qt::red));  // the return line
    QCOMPARE(colour(3), QColor(0x60, 0x59, 0x4A));
    // The marks that returns and gifts go by cannot be typed away.
    QVERIFY(!(grid->flags(grid->index(1, 1)) & Qt::ItemIsEditable));
    QVERIFY(!(grid->flags(grid->index(2, 1)) & Qt::ItemIsEditable));
    QVERIFY(grid->flags(grid->index(3, 1)) & Qt::ItemIsEditable);
    // A returned or gifted line is refused before its dialog opens.
    w->DBGrid1->setCurrentIndex(grid->index(2, 1));
    w->spSkinButton3->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"项目名称为：红烧鱼已经退单了！"_s);
    w->DBGrid1->setCurrentIndex(grid->index(1, 1));
    w->spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"项目名称为：汉水汤已经赠送了！"_s);
}

void TestOrderEntry::lineDialogsFromTheWindow()
{
    auto w = openWindow();
    add(*w, u"HSY"_s, u"2"_s);  // 60.00
    add(*w, u"HST"_s, u"1"_s);  // 12.00
    QAbstractItemModel *grid = w->DBGrid1->model();

    // F3 on the fish: the return dialog of that line; one unit back.
    w->DBGrid1->setCurrentIndex(grid->index(0, 1));
    ModalAnswer returned([](QWidget *widget) {
        auto *d = qobject_cast<TFormtdgl *>(widget);
        QVERIFY(d);
        QCOMPARE(d->Edit1->text(), u"红烧鱼"_s);
        QCOMPARE(d->Edit4->text(), u"A01"_s);
        d->Edit3->setText(u"1"_s);
        d->ComboBox1->setEditText(u"上错菜"_s);
        d->spSkinButton1->click();
    });
    w->N2Click();
    QVERIFY(returned.wasAnswered());
    QCOMPARE(vars().ReturnLinePrice, Money::fromWhole(30));
    QCOMPARE(vars().ReturnLineUnit, u"份"_s);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->index(2, 1).data().toString(), u"红烧鱼(退单)"_s);
    QCOMPARE(w->lhj->text(), u"42.00"_s);

    // F6 on the soup: the gift dialog; the total loses the soup.
    w->DBGrid1->setCurrentIndex(grid->index(1, 1));
    ModalAnswer gifted([](QWidget *widget) {
        auto *d = qobject_cast<TFormzsgl *>(widget);
        QVERIFY(d);
        QCOMPARE(d->Edit1->text(), u"汉水汤"_s);
        d->ComboBox1->setEditText(u"老客"_s);
        d->spSkinButton1->click();
    });
    w->N4Click();
    QVERIFY(gifted.wasAnswered());
    QCOMPARE(grid->index(1, 1).data().toString(), u"汉水汤(赠送)"_s);
    QCOMPARE(w->lhj->text(), u"30.00"_s);

    // F4: the set meal dialog of the table; its lines come after the table's own.
    tables::SetMeals sets(db(), u"kqm"_s);
    QCOMPARE(sets.addLine(u"单人餐"_s, testsupport::itemIid(db(), u"米饭"_s), u"2"_s, u"1"_s), tables::SetMealOutcome::Done);
    ModalAnswer setMeal([](QWidget *widget) {
        auto *d = qobject_cast<TFormtc *>(widget);
        QVERIFY(d);
        QCOMPARE(d->Edit1->text(), u"A01"_s);
        d->ComboBox1->setCurrentIndex(0);
        d->spSkinButton1->click();
    });
    w->N3Click();
    QVERIFY(setMeal.wasAnswered());
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->index(3, 0).data().toString(), u"4"_s);
    QCOMPARE(w->lhj->text(), u"32.00"_s);

    // F2: the guest details of the table.
    ModalAnswer guests([](QWidget *widget) {
        auto *d = qobject_cast<TFormktxg *>(widget);
        QVERIFY(d);
        QCOMPARE(d->Edit5->text(), u"A01"_s);
        QCOMPARE(d->Edit4->shownText(), u"4"_s);
        d->Edit4->setText(u"6"_s);
        d->spSkinButton5->click();
    });
    w->spSkinButton2->click();
    QVERIFY(guests.wasAnswered());
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"xhrs"_s).toInt(), 6);
}

// The connection is lost at the add's commit, which never reached the
// database (a session ended before the add would be opened again at the
// transaction's begin): the add says so, keeps the search and the quantity
// for another try, and that try goes through.
void TestOrderEntry::lostConnectionKeepsWhatWasTyped()
{
    auto w = openWindow();
    testsupport::type(w->Edit1, u"HSY"_s);
    w->Edit2->setText(u"3"_s);
    db().loseConnectionAtNextCommit(false);
    w->spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().texts(), QStringList{db::Database::connectionLostMessage()});
    QCOMPARE(w->Edit1->text(), u"HSY"_s);
    QCOMPARE(w->Edit2->shownText(), u"3"_s);
    QCOMPARE(lines().size(), 0);

    w->spSkinButton1->click();
    QCOMPARE(lines().size(), 1);
    QCOMPARE(lines().first().sl, 3.0);
    QVERIFY(w->Edit2->shownText().isEmpty());
}

// The answer to the add's commit is lost and the server stays down through
// the look-up and the read after it. Once it is back, the same dish and
// quantity typed and added again are not ordered a second time: the press
// reads the table's lines, which hold the dish, and asks the user to check.
void TestOrderEntry::staleWindowDoesNotOrderAgain()
{
    auto w = openWindow();
    const auto typeDish = [&] {
        w->Edit1->clear();
        testsupport::type(w->Edit1, u"HSY"_s);
        w->Edit2->setText(u"3"_s);
    };
    typeDish();
    m_ctx->prompt().clear();
    testsupport::ServerDownAtCommit down(db());
    w->spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().texts(),
             QStringList({db::Database::outcomeUnknownMessage(), core::StaleUntilRead::readFirstMessage()}));
    QVERIFY(w->Edit2->shownText().isEmpty());

    down.back();
    typeDish();
    w->spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), core::StaleUntilRead::readAgainMessage());
    QCOMPARE(lines().size(), 1);
    QCOMPARE(lines().first().sl, 3.0);
    QCOMPARE(w->DBGrid1->model()->rowCount(), 1);
    QCOMPARE(w->lhj->text(), u"90.00"_s);
}

void TestOrderEntry::checkoutLockRefuses()
{
    auto w = openWindow();
    add(*w, u"HSY"_s, u"1"_s);
    tablerows::prepareForCheckout(db(), u"A01"_s);
    const QString locked = u"此餐台已准备结帐了，不能修改消费数据！"_s;
    const QList<std::pair<const char *, std::function<void()>>> commands = {
        {"add", [&] { add(*w, u"HST"_s, u"1"_s); }},
        {"delete", [&] { m_ctx->prompt().answerNext(core::Yes); w->DBGrid1DblClick(); }},
        {"return F3", [&] { w->N2Click(); }},
        {"set meal F4", [&] { w->N3Click(); }},
        {"gift F6", [&] { w->spSkinButton5->click(); }},
    };
    for (const auto &[name, command] : commands) {
        m_ctx->prompt().clear();
        command();
        QVERIFY2(m_ctx->prompt().texts().contains(locked), name);
        QCOMPARE(lines().size(), 1);
    }
    // The pre-checkout bill is still printed.
    w->spSkinButton6->click();
    QCOMPARE(m_printouts.size(), 1);
}

void TestOrderEntry::kitchenTicket()
{
    auto w = openWindow();
    fourLines(*w);  // fish, soup, beer (bar), rice
    const QList<qint64> iids = lineIids();

    // Closed without printing: nothing is marked.
    m_previewAnswer = report::PreviewOutcome::Closed;
    w->N8Click();
    QCOMPARE(m_printouts.size(), 1);
    QVERIFY(!m_printouts[0].direct);
    const report::ReportModel &ticket = m_printouts[0].model;
    QCOMPARE(ticket.title(), u"厨部报表"_s);
    QCOMPARE(ticket.textsOf(u"cth"_s), QStringList{u"A01"_s});
    QCOMPARE(ticket.textsOf(u"dysj"_s), QStringList{u"2026-03-15 18:05:09"_s});
    QCOMPARE(ticket.texts(BandKind::Detail), (QStringList{u"红烧鱼"_s, u"份"_s, u"1"_s, u"汉水汤"_s, u"份"_s, u"2"_s,
                                                         u"米饭"_s, u"份"_s, u"4"_s}));
    for (const QString &title : {u"名称"_s, u"单位"_s, u"数量"_s, u"餐台号:"_s})
        QVERIFY(ticket.texts(BandKind::PageHeader).contains(title));
    QVERIFY(ticket.texts(BandKind::Summary).contains(u"打印时间"_s));
    for (const Line &l : lines())
        QCOMPARE(l.dyf, u"否"_s);

    // Printed: the kitchen lines shown are marked, the bar's line is not.
    m_previewAnswer = report::PreviewOutcome::Printed;
    w->spSkinButton8->click();  // the menu at the mouse
    QVERIFY(w->PopupMenu1->isVisible());
    w->PopupMenu1->close();
    w->N8->trigger();
    QCOMPARE(m_printouts.size(), 2);
    QStringList flags;
    for (const Line &l : lines())
        flags << l.dyf;
    QCOMPARE(flags, (QStringList{u"是"_s, u"是"_s, u"否"_s, u"是"_s}));
    QCOMPARE(w->DBGrid1->model()->index(0, gridColumn(*w, u"Dyf"_s)).data().toString(), u"是"_s);

    // Nothing new for the kitchen.
    m_ctx->prompt().clear();
    w->N8Click();
    QCOMPARE(m_ctx->prompt().lastText(), u"没有您需要打印的数据！"_s);
    QCOMPARE(m_printouts.size(), 2);

    // Reprinting allowed: every line is unsent again and goes to the kitchen again.
    m_ctx->prompt().answerNext(core::Yes);
    w->N7->trigger();
    QCOMPARE(m_ctx->prompt().lastText(), u"您确定要设置为重新打印到厨部吗？"_s);
    for (const Line &l : lines())
        QCOMPARE(l.dyf, u"否"_s);
    w->N8Click();
    QCOMPARE(m_printouts.size(), 3);
    QCOMPARE(m_printouts[2].model.texts(BandKind::Detail).size(), 9);

    // One line: the current one, printed again though it was sent.
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(1, 1));
    w->N10Click();
    QCOMPARE(m_printouts.size(), 4);
    QCOMPARE(m_printouts[3].model.texts(BandKind::Detail), (QStringList{u"汉水汤"_s, u"份"_s, u"2"_s}));
    // Not printed: the line stays as it was.
    m_ctx->prompt().answerNext(core::Yes);
    w->N7Click();
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(1, 1));
    m_previewAnswer = report::PreviewOutcome::Closed;
    w->N10Click();
    QCOMPARE(lines()[1].dyf, u"否"_s);
    m_previewAnswer = report::PreviewOutcome::Printed;
    w->N10Click();
    QCOMPARE(lines()[1].dyf, u"是"_s);
    QCOMPARE(lines()[0].dyf, u"否"_s);
    Q_UNUSED(iids);
}

void TestOrderEntry::kitchenTicketsTotalAndPerDish()
{
    auto w = openWindow();
    fourLines(*w);
    w->N11Click();
    // One ticket with the three kitchen dishes, then one per dish, all printed directly.
    QCOMPARE(m_printouts.size(), 4);
    QStringList perTicket;
    for (const Printout &p : m_printouts) {
        QVERIFY(p.direct);
        perTicket << p.model.texts(BandKind::Detail).join(u' ');
    }
    QCOMPARE(perTicket, (QStringList{u"红烧鱼 份 1 汉水汤 份 2 米饭 份 4"_s, u"红烧鱼 份 1"_s, u"汉水汤 份 2"_s,
                                     u"米饭 份 4"_s}));
    QStringList flags;
    for (const Line &l : lines())
        flags << l.dyf;
    QCOMPARE(flags, (QStringList{u"是"_s, u"是"_s, u"否"_s, u"是"_s}));

    // A printer that fails marks nothing and says so.
    m_ctx->prompt().answerNext(core::Yes);
    w->N7Click();
    m_printouts.clear();
    m_printAnswer = report::PrintOutcome::Failed;
    w->N11Click();
    QCOMPARE(m_printouts.size(), 1);
    QCOMPARE(m_ctx->prompt().lastText(), u"厨部打印失败，请检查打印机！"_s);
    for (const Line &l : lines())
        QCOMPARE(l.dyf, u"否"_s);
}

void TestOrderEntry::preCheckoutBill()
{
    auto w = openWindow();
    m_ctx->prompt().clear();
    w->N5Click();
    QCOMPARE(m_ctx->prompt().lastText(), u"没有您需要打印的数据！"_s);
    QVERIFY(m_printouts.isEmpty());

    db::Query q(db());
    q.setSql(u"update dycsb set gsmc= :g, dz= :d"_s);
    q.setParam(u"g"_s, u"好运酒家"_s);
    q.setParam(u"d"_s, u"地址：河滨路8号"_s);
    q.exec();
    add(*w, u"HSY"_s, u"0.5"_s);  // 15.00
    add(*w, u"PJ"_s, u"3"_s);     // 24.00
    add(*w, u"HST"_s, u"1"_s);    // 12.00
    w->spSkinButton6->click();
    QCOMPARE(m_printouts.size(), 1);
    QVERIFY(!m_printouts[0].direct);
    const report::ReportModel &bill = m_printouts[0].model;
    QCOMPARE(bill.title(), u"预打印结算单"_s);
    QCOMPARE(bill.pageCount(), 1);
    QCOMPARE(bill.textsOf(u"qgsmc"_s), QStringList{u"好运酒家"_s});
    QCOMPARE(bill.textsOf(u"qrfjh"_s), QStringList{u"A01 大厅"_s});
    QCOMPARE(bill.textsOf(u"qrzt"_s), QStringList{u"结帐前预打印"_s});
    QCOMPARE(bill.textsOf(u"qrsj"_s), QStringList{u"2026-03-15 18:05:09"_s});
    QCOMPARE(bill.textsOf(u"qrbz"_s), QStringList{u"地址：河滨路8号"_s});
    // Grouped by category: the kitchen's two lines, then the bar's.
    QCOMPARE(bill.texts(BandKind::Detail),
             (QStringList{u"红烧鱼"_s, u"30.00"_s, u"0.5"_s, u"15.00"_s, u"汉水汤"_s, u"12.00"_s, u"1"_s, u"12.00"_s,
                          u"啤酒"_s, u"8.00"_s, u"3"_s, u"24.00"_s}));
    QCOMPARE(bill.texts(BandKind::GroupHeader), (QStringList{u"厨部"_s, u"吧台"_s}));
    QCOMPARE(bill.texts(BandKind::GroupFooter), (QStringList{u"小计栏："_s, u"27.00"_s, u"小计栏："_s, u"24.00"_s}));
    QCOMPARE(bill.textsOf(u"total"_s), QStringList{u"51.00"_s});
    QCOMPARE(w->lhj->text(), u"51.00"_s);

    // Once as a PDF, read back as text.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF");
    QTemporaryDir dir;
    const QString file = dir.filePath(u"bill.pdf"_s);
    QVERIFY(report::writePdf(bill, file));
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    QVERIFY(process.waitForFinished());
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString &expected : {u"好运酒家"_s, u"预打印结算单"_s, u"餐台号："_s, u"A01 大厅"_s, u"结帐前预打印"_s,
                                    u"消目名称"_s, u"红烧鱼"_s, u"15.00"_s, u"啤酒"_s, u"24.00"_s, u"小计栏："_s,
                                    u"27.00"_s, u"总计栏："_s, u"51.00"_s, u"地址：河滨路8号"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" not in:\n"_s + text));
}

QTEST_MAIN(TestOrderEntry)
#include "tst_orderentry.moc"
