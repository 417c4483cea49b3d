// The line dialogs of the order entry, change and merge of tables and the set
// meals, driven as a person would: what each shows, what it writes, and what
// it refuses.

#include "core/dbhouse.h"
#include "core/db/dbtime.h"
#include "core/ui/formmain.h"
#include "core/ui/gridmodels.h"
#include "tables/ui/hbzh.h"
#include "tables/ui/hct.h"
#include "tables/ui/ktxg.h"
#include "tests/support/modalhelper.h"
#include "tables/orderlines.h"
#include "core/db/query.h"
#include "tables/ui/tablewindows.h"
#include "tests/tables/tablerows.h"
#include "tables/ui/tc.h"
#include "tables/ui/tcsz.h"
#include "tables/ui/tdgl.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "core/ui/windowregistry.h"
#include "tables/ui/xztc.h"
#include "tables/ui/zsgl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimeEdit>
#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::ModalAnswer;
using testsupport::TestContext;

// Each test starts with tables A01 and A03 occupied by parties of 4 and 2 guests, A02 free, and
// three items whose ids are kept for adding order lines.
class TestLineWindows : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        // The clock is fixed so the opening and line times the dialogs write are the same on every
        // run.
        m_ctx->clock().set(QDateTime(QDate(2026, 3, 15), QTime(19, 0)));
        tablerows::addTable(db(), u"A01"_s, u"占用"_s);
        tablerows::addTable(db(), u"A02"_s, u"空闲"_s);
        tablerows::addTable(db(), u"A03"_s, u"占用"_s);
        setParty(u"A01"_s, u"XH001"_s, u"张三"_s, 4);
        setParty(u"A03"_s, u"XH003"_s, u"李四"_s, 2);
        // Each item gets a name, a code, a category and a price. The fish at 30, the soup at 12
        // and the rice at 2 drive every amount below.
        m_fish = tablerows::addItem(db(), u"红烧鱼"_s, u"HSY"_s, u"热菜"_s, u"30"_s);
        m_soup = tablerows::addItem(db(), u"汉水汤"_s, u"HST"_s, u"汤类"_s, u"12"_s);
        m_rice = tablerows::addItem(db(), u"米饭"_s, u"MF"_s, u"主食"_s, u"2"_s);
    }
    void cleanup()
    {
        // The registry is emptied so that commandsOpenTheWindows and any later test start without
        // registered windows.
        core::WindowRegistry::instance().reset();
        m_ctx.reset();
    }

    void returnDialog();
    void returnRefusalKeepsTheReason();
    void returnQuantityAsTyped_data();
    void returnQuantityAsTyped();
    void giftDialog();
    void setMealDialog();
    void guestDetailsDialog();
    void changeTableWindow();
    void mergeTablesWindow();
    void setMealWindows();
    void commandsOpenTheWindows();

private:
    // Builds a new OrderLines on each call, bound to the database and to kqm.
    tables::OrderLines lines() { return tables::OrderLines(db(), u"kqm"_s); }
    // Writes a party onto a table row: the serial number, a hand number made from the table (M-A01
    // for A01), the waiter, the guest count, the day and an opening time of 17:30:05. The
    // guest-details test expects that opening time to survive a save.
    void setParty(const QString &fjh, const QString &serial, const QString &waiter, int guests)
    {
        db::Query q(db());
        q.setSql(u"update ftb set zdlsh= :z,sgdh= :s,fwy= :w,xhrs= :n,rq= :rq,djsj= :djsj where fjh= :fjh"_s);
        q.setParam(u"z"_s, serial);
        q.setParam(u"s"_s, u"M-"_s + fjh);
        q.setParam(u"w"_s, waiter);
        q.setParam(u"n"_s, guests);
        q.setDate(u"rq"_s, QDate(2026, 3, 15));
        q.setDateTime(u"djsj"_s, QDateTime(QDate(2026, 3, 15), QTime(17, 30, 5)));
        q.setParam(u"fjh"_s, fjh);
        q.exec();
    }
    qint64 addLine(const QString &fjh, qint64 item, const QString &quantity)
    {
        // QCOMPARE may only be used in a function returning void, so it runs inside a lambda that
        // is called at once. A failure ends only the lambda, and addLine still returns an id.
        [&] { QCOMPARE(lines().add(fjh, fjh, item, quantity), tables::OrderOutcome::Done); }();
        db::Query q(db());
        // The highest line id is taken as the line just added, which holds while ids grow with
        // each insert.
        q.setSql(u"select max(iid) as expr1001 from ftxhmxlsb"_s);
        q.open();
        return q.integer(u"expr1001"_s);
    }
    // Renders each line of a table in id order as name, quantity and sale amount; for example,
    // three fish at 30 become 红烧鱼/3/90.00. QString::number drops trailing zeros, so 1.5 stays 1.5
    // and -1 shows as -1.
    QStringList shownLines(const QString &fjh)
    {
        db::Query q(db());
        q.setSql(u"select * from ftxhmxlsb where fjh= :fjh order by iid"_s);
        q.setParam(u"fjh"_s, fjh);
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << q.text(u"xmmcbz"_s) + u'/' + QString::number(q.real(u"Sl"_s)) + u'/'
                     + q.money(u"Xsje"_s).toString(2);
        return r;
    }
    std::unique_ptr<TestContext> m_ctx;
    // Item ids set by init; they stay 0 until then.
    qint64 m_fish = 0;
    qint64 m_soup = 0;
    qint64 m_rice = 0;
};

void TestLineWindows::returnDialog()
{
    const qint64 line = addLine(u"A01"_s, m_fish, u"3"_s);
    TFormtdgl dialog(u"A01"_s, line);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), u"退单管理"_s);
    QCOMPARE(dialog.Edit1->text(), u"红烧鱼"_s);
    QCOMPARE(dialog.Edit2->text(), u"30"_s);
    QCOMPARE(dialog.Edit3->shownText(), u"3"_s);
    QCOMPARE(dialog.Edit4->text(), u"A01"_s);
    QCOMPARE(dialog.Edit6->text(), u"XH001"_s);
    QVERIFY(dialog.Edit1->isReadOnly() && dialog.Edit2->isReadOnly() && !dialog.Edit3->isReadOnly());
    // The table, the line and the serial are carried in hidden fields.
    QVERIFY(dialog.Edit4->isHidden() && dialog.Edit5->isHidden() && dialog.Edit6->isHidden());

    // An empty quantity, then more than the line holds: refused, the dialog stays.
    dialog.Edit3->clear();
    dialog.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"退单数量不能为空！"_s);
    // 4 is more than the 3 on the line.
    dialog.Edit3->setText(u"4"_s);
    dialog.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"退单数量应大于0，且不能超过未退的数量！"_s);
    QVERIFY(dialog.isVisible());
    // Refusals leave the result at Rejected, since the dialog was never accepted.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    dialog.Edit3->setText(u"1"_s);
    dialog.ComboBox1->setEditText(u"上错菜"_s);
    dialog.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"退单成功！"_s);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The original line stays, and the return is written as a new negative line: -1 at 30, for
    // -30.00.
    QCOMPARE(shownLines(u"A01"_s), (QStringList{u"红烧鱼/3/90.00"_s, u"红烧鱼(退单)/-1/-30.00"_s}));

    // The reason is offered by the next return, not by a gift.
    TFormtdgl again(u"A01"_s, line);
    again.show();
    // The reason typed for the return is stored and offered again, with nothing preselected.
    QCOMPARE(again.ComboBox1->count(), 1);
    QCOMPARE(again.ComboBox1->itemText(0), u"上错菜"_s);
    QCOMPARE(again.ComboBox1->currentText(), QString());
    TFormzsgl gift(u"A01"_s, line);
    gift.show();
    // Gifts keep their own list of reasons, which is still empty.
    QCOMPARE(gift.ComboBox1->count(), 0);
    // "返回" writes nothing.
    again.spSkinButton2->click();
    QCOMPARE(again.result(), int(QDialog::Rejected));
    QCOMPARE(shownLines(u"A01"_s).size(), 2);
}

// The return remembers its reason before it takes the quantity: a quantity
// that is no number is refused, and the reason chosen stays for the next try.
void TestLineWindows::returnRefusalKeepsTheReason()
{
    const qint64 line = addLine(u"A01"_s, m_fish, u"3"_s);
    TFormtdgl dialog(u"A01"_s, line);
    dialog.show();
    // The quantity field has the focus when the dialog opens.
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(dialog.Edit3));
    dialog.ComboBox1->setEditText(u"太咸"_s);
    dialog.Edit3->setText(u"abc"_s);
    dialog.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"数量格式不对，应为大于0的数字！"_s);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.ComboBox1->currentText(), u"太咸"_s);
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(dialog.Edit3));
    // No line was written for the refused return.
    QCOMPARE(shownLines(u"A01"_s), QStringList{u"红烧鱼/3/90.00"_s});

    TFormtdgl again(u"A01"_s, line);
    again.show();
    QCOMPARE(again.ComboBox1->count(), 1);
    QCOMPARE(again.ComboBox1->itemText(0), u"太咸"_s);
}

void TestLineWindows::returnQuantityAsTyped_data()
{
    QTest::addColumn<QString>("typed");    // over the quantity offered, selected
    QTest::addColumn<char>("how");         // 'k' typed, 'p' pasted (Ctrl+V as X sends it), 'g' typed with AltGr
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("lines");
    const QString fish = u"红烧鱼/3/90.00"_s;
    const QString refused = u"数量格式不对，应为大于0的数字！"_s;
    // Plain digits return 2 of the 3: -2 at 30, for -60.00.
    QTest::newRow("digits") << u"2"_s << 'k' << u"2"_s << u"退单成功！"_s
                            << QStringList{fish, u"红烧鱼(退单)/-2/-60.00"_s};
    // The full-width digits and point become 1.5, returned as -1.5 at 30, for -45.00.
    QTest::newRow("full-width digits") << u"１．５"_s << 'k' << u"1.5"_s << u"退单成功！"_s
                                       << QStringList{fish, u"红烧鱼(退单)/-1.5/-45.00"_s};
    // The letter is not taken into the field, which shows 1, yet the quantity is refused because a
    // key was rejected.
    QTest::newRow("a letter among the digits") << u"1o"_s << 'k' << u"1"_s << refused << QStringList{fish};
    // A paste of plain digits replaces the selected 3 just as typing does.
    QTest::newRow("pasted") << u"1"_s << 'p' << u"1"_s << u"退单成功！"_s
                            << QStringList{fish, u"红烧鱼(退单)/-1/-30.00"_s};
    // The refused paste leaves the whole line offered: it is not returned.
    QTest::newRow("pasted with a letter") << u"1x"_s << 'p' << u"3"_s << refused << QStringList{fish};
    // The euro sign typed with AltGr leaves 3 in place and refuses the quantity.
    QTest::newRow("AltGr key") << u"\u20AC"_s << 'g' << u"3"_s << refused << QStringList{fish};
}

// The quantity to return is read as a number, as typed: full-width digits
// stand for digits, and a key it does not take, a refused paste or a key
// typed with AltGr refuses the quantity; the focus goes back there with the
// text selected.
void TestLineWindows::returnQuantityAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(char, how);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    QFETCH(QStringList, lines);
    const qint64 line = addLine(u"A01"_s, m_fish, u"3"_s);
    TFormtdgl dialog(u"A01"_s, line);
    dialog.show();
    // The key and paste events need the dialog to be the active window.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QLineEdit *quantity = dialog.Edit3;
    // The whole offered quantity starts selected, so the input replaces it.
    QCOMPARE(quantity->selectedText(), u"3"_s);
    if (how == 'p')
        testsupport::pasteByKey(quantity, typed);
    else if (how == 'g')
        testsupport::typeWithAltGr(quantity, typed);
    else
        testsupport::type(quantity, typed);
    QCoreApplication::processEvents();  // a refused paste's message
    QCOMPARE(quantity->text(), shown);
    // Enter goes on to the reason.
    QTest::keyClick(quantity, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog.ComboBox1));
    dialog.ComboBox1->setEditText(u"太咸"_s);
    dialog.spSkinButton1->click();
    // The message and the lines together show whether the quantity was taken.
    QCOMPARE(m_ctx->prompt().lastText(), message);
    QCOMPARE(shownLines(u"A01"_s), lines);
    // Only refused rows keep the single original line. In that case the dialog stays open, with
    // the focus back on the quantity and its text selected.
    if (lines.size() == 1) {
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(quantity));
        QCOMPARE(quantity->selectedText(), shown);
    }
}

void TestLineWindows::giftDialog()
{
    // Two soups at 12 are on the line to be given.
    const qint64 line = addLine(u"A01"_s, m_soup, u"2"_s);
    TFormzsgl dialog(u"A01"_s, line);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), u"赠送"_s);
    QCOMPARE(dialog.Edit1->text(), u"汉水汤"_s);
    QCOMPARE(dialog.Edit2->text(), u"12"_s);
    QCOMPARE(dialog.Edit3->shownText(), u"2"_s);
    // The whole line is given: the quantity is shown only, out of reach of
    // the focus, so nothing typed seems to change it.
    QVERIFY(dialog.Edit3->isReadOnly());
    QCOMPARE(dialog.Edit3->focusPolicy(), Qt::NoFocus);
    // The focus starts on the reason instead of the quantity.
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(dialog.ComboBox1));
    QVERIFY(!dialog.Edit3->hasSelectedText());
    QVERIFY(!dialog.Edit3->styleSheet().isEmpty());  // the read-only look
    dialog.ComboBox1->setEditText(u"老客户"_s);
    dialog.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"赠送成功！"_s);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The line itself becomes the gift: quantity 2, its name marked as given and its amount 0.00,
    // with no second line added.
    QCOMPARE(shownLines(u"A01"_s), QStringList{u"汉水汤(赠送)/2/0.00"_s});

    // A second gift of the same line, and a table at the cashier's desk: refused, nothing written.
    TFormzsgl twice(u"A01"_s, line);
    twice.show();
    // The gift reason typed before is now offered.
    QCOMPARE(twice.ComboBox1->count(), 1);
    twice.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"项目名称为：汉水汤已经赠送了！"_s);
    const qint64 rice = addLine(u"A01"_s, m_rice, u"1"_s);
    // Marks A01 as ready for checkout, after which changing its lines is refused.
    tablerows::prepareForCheckout(db(), u"A01"_s);
    TFormzsgl locked(u"A01"_s, rice);
    locked.show();
    locked.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"此餐台已准备结帐了，不能修改消费数据！"_s);
    // The rice line stays as it was, 1 at 2.00.
    QCOMPARE(shownLines(u"A01"_s), (QStringList{u"汉水汤(赠送)/2/0.00"_s, u"米饭/1/2.00"_s}));
}

void TestLineWindows::setMealDialog()
{
    addLine(u"A01"_s, m_rice, u"1"_s);
    tables::SetMeals sets(db(), u"kqm"_s);
    // The set meal 双人餐 holds one fish at 25 and two soups at 10 each.
    QCOMPARE(sets.addLine(u"双人餐"_s, m_fish, u"25"_s, u"1"_s), tables::SetMealOutcome::Done);
    QCOMPARE(sets.addLine(u"双人餐"_s, m_soup, u"10"_s, u"2"_s), tables::SetMealOutcome::Done);

    TFormtc dialog(u"A01"_s);
    dialog.show();
    QCOMPARE(dialog.ComboBox1->count(), 1);
    // The second choice, adding to the table's lines, is preselected, and Edit1 is hidden.
    QVERIFY(dialog.rb2->isChecked());
    QVERIFY(dialog.Edit1->isHidden());
    // With no set meal chosen, the dialog asks for one and writes nothing.
    dialog.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"请先选择套餐！"_s);
    dialog.ComboBox1->setCurrentIndex(0);
    dialog.spSkinButton1->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The set meal's lines come after the rice, at the set meal's prices: 1 at 25 for 25.00 and 2
    // at 10 for 20.00.
    QCOMPARE(shownLines(u"A01"_s), (QStringList{u"米饭/1/2.00"_s, u"红烧鱼/1/25.00"_s, u"汉水汤/2/20.00"_s}));

    TFormtc overwrite(u"A01"_s);
    overwrite.show();
    overwrite.ComboBox1->setCurrentIndex(0);
    // The first choice replaces the table's lines. The rice and the earlier set meal lines go, and
    // one copy of the set meal remains.
    overwrite.rb1->setChecked(true);
    overwrite.spSkinButton1->click();
    QCOMPARE(shownLines(u"A01"_s), (QStringList{u"红烧鱼/1/25.00"_s, u"汉水汤/2/20.00"_s}));
}

void TestLineWindows::guestDetailsDialog()
{
    db::Query q(db());
    // There is one waiter row, so the waiter box offers one name.
    q.setSql(u"insert into fwydjb(xh,ygxm) values(1, :n)"_s);
    q.setParam(u"n"_s, u"王五"_s);
    q.exec();
    TFormktxg dialog(u"A01"_s);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), u"Formktxg"_s);
    QCOMPARE(dialog.Edit1->text(), u"M-A01"_s);
    QCOMPARE(dialog.Edit2->text(), u"XH001"_s);
    QCOMPARE(dialog.Edit3->text(), u"A01 大厅"_s);
    QCOMPARE(dialog.Edit4->shownText(), u"4"_s);
    QCOMPARE(dialog.Edit5->text(), u"A01"_s);
    QCOMPARE(dialog.ComboBox1->currentText(), u"张三"_s);
    QCOMPARE(dialog.ComboBox1->count(), 1);
    QCOMPARE(dialog.dtrq->date(), QDate(2026, 3, 15));
    QCOMPARE(dialog.dtsj->time(), QTime(17, 30, 5));

    // 6.5 guests is refused as not a whole number, and the stored count stays 4.
    dialog.Edit4->setText(u"6.5"_s);
    dialog.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"消费人数格式不对，应为整数！"_s);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"xhrs"_s).toInt(), 4);
    dialog.Edit4->setText(u"6"_s);
    dialog.Edit1->setText(u"M-77"_s);
    dialog.ComboBox1->setCurrentIndex(0);
    // The save writes the guest count, hand number and waiter together and accepts the dialog.
    dialog.spSkinButton5->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"xhrs"_s).toInt(), 6);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"Sgdh"_s).toString(), u"M-77"_s);
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"fwy"_s).toString(), u"王五"_s);
    // The opening time stays, so the room time still counts from it.
    QCOMPARE(db::dateTimeFromDb(tablerows::tableValue(db(), u"A01"_s, u"djsj"_s)),
             QDateTime(QDate(2026, 3, 15), QTime(17, 30, 5)));
}

void TestLineWindows::changeTableWindow()
{
    addLine(u"A01"_s, m_fish, u"1"_s);
    // With half a soup, the total is 30 + 0.5 × 12 = 36.
    addLine(u"A01"_s, m_soup, u"0.5"_s);
    TFormhct window;
    window.show();
    QCOMPARE(window.Label2->text(), u"换到"_s);
    QCOMPARE(window.ComboBox1->count(), 2);  // the occupied tables
    QCOMPARE(window.ComboBox2->count(), 1);  // the free one
    QCOMPARE(window.ComboBox1->currentIndex(), -1);
    QCOMPARE(window.lhj->text(), QString());

    // Nothing chosen: nothing happens.
    window.spSkinButton1->click();
    // No message and no question appear at all.
    QVERIFY(m_ctx->prompt().requests().isEmpty());

    // Choosing the source fills in the total and its lines; the second line shows the soup in
    // column 1.
    window.ComboBox1->setCurrentIndex(0);
    QCOMPARE(window.Label3->text(), u"合计金额："_s);
    QCOMPARE(window.lhj->text(), u"36"_s);
    QCOMPARE(window.linesModel()->rowCount(), 2);
    QCOMPARE(window.linesModel()->index(1, 1).data().toString(), u"汉水汤"_s);
    window.ComboBox2->setCurrentIndex(0);
    QCOMPARE(window.targetTable(), u"A02"_s);

    // No leaves A02 free and the lines where they were.
    m_ctx->prompt().answerNext(core::No);
    window.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"您确定要换台吗？"_s);
    QCOMPARE(tablerows::stateOf(db(), u"A02"_s), u"空闲"_s);

    // Yes moves the lines and the party: A01 becomes free and A02 occupied, holding both lines.
    m_ctx->prompt().answerNext(core::Yes);
    window.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"换餐台成功！"_s);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"空闲"_s);
    QCOMPARE(tablerows::stateOf(db(), u"A02"_s), u"占用"_s);
    QCOMPARE(shownLines(u"A02"_s).size(), 2);
    // Nothing chosen any more, the lists as the tables are now.
    QCOMPARE(window.ComboBox1->currentIndex(), -1);
    QCOMPARE(window.ComboBox2->currentIndex(), -1);
    QCOMPARE(window.lhj->text(), QString());
    QCOMPARE(window.linesModel()->rowCount(), 0);
    // The lists are reloaded: A02 now heads the occupied list and A01 the free one.
    QCOMPARE(window.ComboBox1->itemText(0), u"A02 大厅"_s);
    QCOMPARE(window.ComboBox2->itemText(0), u"A01 大厅"_s);

    // A source without lines shows 0 and moves only the party.
    window.ComboBox1->setCurrentIndex(1);  // A03
    QCOMPARE(window.lhj->text(), u"0"_s);
    window.ComboBox2->setCurrentIndex(0);  // A01
    m_ctx->prompt().answerNext(core::Yes);
    window.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"换台成功！"_s);
    // A01 now carries A03's serial.
    QCOMPARE(tablerows::tableValue(db(), u"A01"_s, u"Zdlsh"_s).toString(), u"XH003"_s);

    // A failed statement: the message, both tables and the choice as they were.
    window.ComboBox1->setCurrentIndex(0);  // A01
    window.ComboBox2->setCurrentIndex(0);  // A03
    // Every update of the table rows fails until the failures are cleared.
    db().failStatementsContaining(u"update ftb"_s);
    m_ctx->prompt().answerNext(core::Yes);
    window.spSkinButton1->click();
    db().clearInjectedFailures();
    QCOMPARE(m_ctx->prompt().lastText(), u"换餐台失败！"_s);
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"占用"_s);
    QCOMPARE(tablerows::stateOf(db(), u"A03"_s), u"空闲"_s);
    // The chosen source is kept after the failure.
    QCOMPARE(window.sourceTable(), u"A01"_s);
}

void TestLineWindows::mergeTablesWindow()
{
    addLine(u"A01"_s, m_fish, u"1"_s);
    addLine(u"A03"_s, m_soup, u"1"_s);
    TFormhbzh window;
    window.show();
    QCOMPARE(window.Label2->text(), u"合并到"_s);
    QCOMPARE(window.spSkinButton1->text(), u"合并"_s);
    // Both lists offer the two occupied tables.
    QCOMPARE(window.ComboBox1->count(), 2);
    QCOMPARE(window.ComboBox2->count(), 2);

    window.ComboBox1->setCurrentIndex(0);
    window.ComboBox2->setCurrentIndex(0);
    window.spSkinButton1->click();
    // Choosing the same table twice is refused with a single message.
    QCOMPARE(m_ctx->prompt().texts(), QStringList{u"两个餐台号相同不能合并！"_s});  // before any question

    window.ComboBox2->setCurrentIndex(1);
    m_ctx->prompt().answerNext(core::Yes);
    window.spSkinButton1->click();
    // mid(1) skips the earlier refusal; the question and the success message follow it.
    QCOMPARE(m_ctx->prompt().texts().mid(1), (QStringList{u"您确定要合并餐台吗？"_s, u"合并餐台成功！"_s}));
    QCOMPARE(tablerows::stateOf(db(), u"A01"_s), u"空闲"_s);
    // A01's fish moves onto A03 and, ordered by line id, comes before the soup added later.
    QCOMPARE(shownLines(u"A03"_s), (QStringList{u"红烧鱼/1/30.00"_s, u"汉水汤/1/12.00"_s}));
    QCOMPARE(tablerows::tableValue(db(), u"A03"_s, u"xhrs"_s).toInt(), 6);  // both parties: 4 + 2
    // A01, merged away, is no longer offered, and nothing is chosen.
    QCOMPARE(window.ComboBox1->count(), 1);
    QCOMPARE(window.ComboBox1->currentIndex(), -1);
}

void TestLineWindows::setMealWindows()
{
    TFormtcsz window;
    window.show();
    QCOMPARE(window.windowTitle(), u"套餐设置"_s);
    QCOMPARE(window.listModel()->rowCount(), 0);

    // The dialog: a new set meal of two items, one of them at its own price.
    ModalAnswer build([this](QWidget *w) {
        auto *d = qobject_cast<TFormxztc *>(w);
        QVERIFY(d);
        // An all-categories entry comes before the three item categories.
        QCOMPARE(d->ComboBox1->itemText(0), u"所有类别"_s);
        QCOMPARE(d->ComboBox1->count(), 4);
        QCOMPARE(d->itemsModel()->rowCount(), 3);
        // The quantity starts at 1.
        QCOMPARE(d->Edit4->shownText(), u"1"_s);
        d->Edit1->setText(u"双人餐"_s);
        // A name alone is refused because no price is given.
        d->spSkinButton2->click();
        QCOMPARE(m_ctx->prompt().lastText(), u"请输入套餐单价！"_s);
        // The search narrows the list; Down moves it and takes the price.
        d->Edit2->setFocus();
        // Typing h leaves two of the three items listed.
        d->Edit2->setText(u"h"_s);
        QCOMPARE(d->itemsModel()->rowCount(), 2);
        QTest::keyClick(d->Edit2, Qt::Key_Down);
        // Down moves the cursor to the second listed item and copies its price, 30, into the price
        // field.
        QCOMPARE(d->DBGrid2->currentIndex().row(), 1);
        QCOMPARE(d->Edit3->shownText(), u"30"_s);
        QCOMPARE(d->itemsModel()->index(1, 1).data().toString(), u"红烧鱼"_s);
        // The price equals the item's own, so the dialog asks, and No adds nothing.
        m_ctx->prompt().answerNext(core::No);
        d->spSkinButton2->click();
        QCOMPARE(m_ctx->prompt().lastText(), u"套餐里的项目单价和原来的单价一样，您还要继续设置吗？"_s);
        QCOMPARE(d->linesModel()->rowCount(), 0);
        d->Edit3->setText(u"25"_s);
        d->Edit4->setText(u"2"_s);
        d->spSkinButton2->click();
        // The fish is added at 25 by 2. Then the price empties, the quantity returns to 1, the
        // search clears and all three items are listed again.
        QCOMPARE(d->linesModel()->rowCount(), 1);
        QCOMPARE(d->Edit3->shownText(), QString());
        QCOMPARE(d->Edit4->shownText(), u"1"_s);
        QCOMPARE(d->Edit2->text(), QString());
        QCOMPARE(d->itemsModel()->rowCount(), 3);
        // A category lists that whole category, whatever the search text.
        d->Edit2->setText(u"MF"_s);
        d->ComboBox1->setCurrentIndex(d->ComboBox1->findText(u"汤类"_s));
        QCOMPARE(d->itemsModel()->rowCount(), 1);
        QCOMPARE(d->itemsModel()->index(0, 1).data().toString(), u"汉水汤"_s);
        d->Edit3->setText(u"10"_s);
        // The soup is added at 10; adding it again at 9 is refused as a duplicate within this set
        // meal.
        d->spSkinButton2->click();
        d->Edit3->setText(u"9"_s);
        d->spSkinButton2->click();
        QCOMPARE(m_ctx->prompt().lastText(), u"同一套餐名称中存在相同的项目名称"_s);
        QCOMPARE(d->linesModel()->rowCount(), 2);
        // "<<<取消" removes the line under the cursor without asking.
        const int asked = m_ctx->prompt().requests().size();
        d->DBGrid1->setCurrentIndex(d->linesModel()->index(1, 0));
        d->spSkinButton3->click();
        QCOMPARE(m_ctx->prompt().requests().size(), asked);
        QCOMPARE(d->linesModel()->rowCount(), 1);
        // The soup goes back at 10 before spSkinButton1 saves the set meal and closes the dialog.
        d->Edit3->setText(u"10"_s);
        d->spSkinButton2->click();
        d->spSkinButton1->click();
    });
    window.spSkinButton1->click();
    QVERIFY(build.wasAnswered());
    QCOMPARE(window.listModel()->rowCount(), 1);
    QCOMPARE(window.listModel()->index(0, 0).data().toString(), u"双人餐"_s);
    // The slot is called with the set meal's cell to show its lines.
    window.DBGrid1CellClick(window.listModel()->index(0, 0));
    QCOMPARE(window.linesModel()->rowCount(), 2);
    // The fish line comes first, with quantity 2 and price 25.00.
    QCOMPARE(window.linesModel()->index(0, 2).data().toString(), u"2"_s);
    QCOMPARE(window.linesModel()->index(0, 3).data().toString(), u"25.00"_s);

    // "删除一条记录" asks first; No keeps the line.
    m_ctx->prompt().answerNext(core::No);
    window.spSkinButton3->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"您确定要删除项目名称为：红烧鱼的记录吗？"_s);
    QCOMPARE(window.linesModel()->rowCount(), 2);
    m_ctx->prompt().answerNext(core::Yes);
    window.spSkinButton3->click();
    QCOMPARE(window.linesModel()->rowCount(), 1);

    // spSkinButton2 deletes the whole set meal after asking, which leaves the set meal table
    // empty.
    m_ctx->prompt().answerNext(core::Yes);
    window.spSkinButton2->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"您确定要删除套餐为：双人餐的记录吗？"_s);
    QCOMPARE(window.listModel()->rowCount(), 0);
    QCOMPARE(window.linesModel()->rowCount(), 0);
    QCOMPARE(tablerows::count(db(), u"tcszb"_s), 0);
}

// The main window's commands open the windows: the table map maximised,
// change and merge beside it, maximised too; the set meals alone, at their own size.
void TestLineWindows::commandsOpenTheWindows()
{
    tables::registerTableWindows();
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    // The main window runs only the commands in this list.
    vars().GrantedCommands = QStringList{u"s_ktgl"_s, u"s_hct"_s, u"s_hbct"_s, u"s_tcsz"_s};
    TFormmain main;
    // The main window is given the small screen size that the windows must fit.
    main.setGeometry(0, 0, 1366, 768);
    main.show();
    main.runCommand(u"s_ktgl"_s);
    QVERIFY(registry.isOpen(core::TableMapClass));
    QVERIFY(qobject_cast<QMdiSubWindow *>(registry.openWindow(core::TableMapClass)->parentWidget())->isMaximized());

    main.runCommand(u"s_hct"_s);
    auto *change = qobject_cast<TFormhct *>(registry.openWindow(u"TFormhct"_s));
    QVERIFY(change);
    QVERIFY(qobject_cast<QMdiSubWindow *>(change->parentWidget())->isMaximized());
    QCOMPARE(change->ComboBox2->count(), 1);
    QVERIFY(registry.isOpen(core::TableMapClass));

    main.runCommand(u"s_hbct"_s);
    QVERIFY(qobject_cast<TFormhbzh *>(registry.openWindow(u"TFormhbzh"_s)));
    // Opening the merge window closes the change window, while the table map stays open.
    QVERIFY(!registry.isOpen(u"TFormhct"_s));
    QVERIFY(registry.isOpen(core::TableMapClass));

    main.runCommand(u"s_tcsz"_s);
    auto *setMeals = qobject_cast<TFormtcsz *>(registry.openWindow(u"TFormtcsz"_s));
    QVERIFY(setMeals);
    QVERIFY(!qobject_cast<QMdiSubWindow *>(setMeals->parentWidget())->isMaximized());
    // Opening the set meals closes both the table map and the merge window.
    QVERIFY(!registry.isOpen(core::TableMapClass));
    QVERIFY(!registry.isOpen(u"TFormhbzh"_s));
}

// Runs each private slot as a test, with init and cleanup around it. The .moc include is needed
// for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestLineWindows)
#include "tst_linewindows.moc"
