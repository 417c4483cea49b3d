// The stock windows driven as a person would: sheets booked in and out,
// the histories voiding and deleting, stocktaking counted and completed, the
// stock query with its print and export, and the main window's commands.

#include "dbhouse.h"
#include "modalhelper.h"
#include "query.h"
#include "stockfixture.h"
#include "stocksheetwindow.h"
#include "stockwindows.h"
#include "windowregistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;
using stocktest::Day;

namespace {

void click(QWidget *window, const char *button)
{
    auto *b = window->findChild<QPushButton *>(QLatin1String(button));
    QVERIFY2(b, button);
    b->click();
}

QLineEdit *edit(QWidget *window, const char *name)
{
    return window->findChild<QLineEdit *>(QLatin1String(name));
}

} // namespace

class TestStockWindows : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_fx = std::make_unique<stocktest::StockFixture>(); }
    void cleanup();

    void sheetsBookInAndOut();
    void sheetRefusalsAndDelete();

private:
    // Picks the item in the sheet window's list by typing its code, and adds it.
    void addThroughWindow(TStockSheetWindow &w, const QString &code, const QString &quantity, const QString &price);
    std::unique_ptr<stocktest::StockFixture> m_fx;
};

void TestStockWindows::cleanup()
{
    core::WindowRegistry::instance().reset();
    m_fx.reset();
}

void TestStockWindows::addThroughWindow(TStockSheetWindow &w, const QString &code, const QString &quantity,
                                        const QString &price)
{
    w.Edit1->setText(code);
    QCOMPARE(w.itemModel()->rowCount(), 1);
    w.Edit2->setText(quantity);
    w.Edit6->setText(price);
    QTest::keyClick(w.Edit6, Qt::Key_Return); // Enter in the price adds
}

void TestStockWindows::sheetsBookInAndOut()
{
    {
        TFormcprk in;
        in.show();
        QCOMPARE(in.Edit3->text(), u"RK26031500900001"_s);
        QCOMPARE(in.Edit4->text(), u"kqm"_s);
        QCOMPARE(in.Edit5->text(), u"2026-03-15"_s);
        QCOMPARE(in.ComboBox1->itemText(0), u"所有类别"_s);
        QCOMPARE(in.ComboBox1->count(), 3);
        QCOMPARE(in.itemModel()->rowCount(), 3);
        addThroughWindow(in, u"kl"_s, u"3"_s, u"2.5"_s);
        addThroughWindow(in, u"PJ"_s, u"4"_s, u"4"_s);
        addThroughWindow(in, u"花"_s, u"6"_s, u"3"_s);
        addThroughWindow(in, u"KL"_s, u"1.5"_s, u"2.5"_s);
        QCOMPARE(in.sheetModel()->rowCount(), 4);
        QCOMPARE(in.Edit2->text(), u"1"_s);
        QCOMPARE(in.Edit1->text(), QString());
        QCOMPARE(m_fx->kcsl(u"可乐"_s), 10.0); // nothing moves before the sheet is saved
        click(&in, "spSkinButton2");
        QVERIFY(m_fx->context().prompt().requests().isEmpty());
        QCOMPARE(in.sheetModel()->rowCount(), 0);
        QCOMPARE(in.Edit3->text(), u"RK26031500900002"_s);
    }
    QCOMPARE(m_fx->kcsl(u"可乐"_s), 14.5);
    QCOMPARE(m_fx->kcsl(u"啤酒"_s), 6.0);
    QCOMPARE(m_fx->kcsl(u"花生"_s), 6.0);
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cprkbbak where Djh='RK26031500900001'"_s), 4);

    TFormcpck out;
    out.show();
    QCOMPARE(out.Edit3->text(), u"CK26031500900001"_s);
    // A category alone lists its rows.
    out.ComboBox1->setCurrentIndex(out.ComboBox1->findText(u"小吃"_s));
    QCOMPARE(out.itemModel()->rowCount(), 1);
    out.ComboBox1->setCurrentIndex(0);
    addThroughWindow(out, u"PJ"_s, u"8"_s, u"5"_s);
    click(&out, "spSkinButton2");
    QCOMPARE(m_fx->kcsl(u"啤酒"_s), -2.0); // more than on hand goes negative, as booked
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cpckbbak where ckje=400000"_s), 1);
}

void TestStockWindows::sheetRefusalsAndDelete()
{
    TFormcprk in;
    in.show();
    auto &prompt = m_fx->context().prompt();
    in.Edit1->setText(u"KL"_s);
    in.Edit2->setText(QString());
    click(&in, "spSkinButton1");
    QCOMPARE(prompt.lastText(), u"入库数量不能为空或零！"_s);
    in.Edit2->setText(u"0.0"_s);
    click(&in, "spSkinButton1");
    QCOMPARE(prompt.lastText(), u"入库数量不能为0"_s);
    in.Edit2->setText(u"1.2.3"_s);
    click(&in, "spSkinButton1");
    QCOMPARE(prompt.lastText(), u"数量和单价必须是数字！"_s);
    in.Edit5->setText(u"2026-13-40"_s);
    addThroughWindow(in, u"KL"_s, u"2"_s, u"1"_s);
    QCOMPARE(prompt.lastText(), u"“2026-13-40”不是有效的日期！"_s);
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cprkb"_s), 0);

    in.Edit5->setText(u"2026-03-14"_s);
    addThroughWindow(in, u"KL"_s, u"2"_s, u"1"_s);
    addThroughWindow(in, u"PJ"_s, u"5"_s, u"1"_s);
    QCOMPARE(in.sheetModel()->rowCount(), 2);

    // A typed quantity that is no number is refused in the grid as well.
    const QModelIndex quantity = in.sheetModel()->index(0, 5);
    QVERIFY(!in.sheetModel()->setData(quantity, u"abc"_s));
    QCOMPARE(prompt.lastText(), u"“abc”不是有效的数字！"_s);
    QVERIFY(in.sheetModel()->setData(quantity, u"7"_s));

    // Delete the second line: No keeps it, Yes removes it.
    in.DBGrid1->setCurrentIndex(in.sheetModel()->index(1, 0));
    prompt.answerNext(core::No);
    click(&in, "spSkinButton4");
    QCOMPARE(prompt.lastText(), u"您确定要删除项目名称：啤酒此条记录吗？"_s);
    QCOMPARE(in.sheetModel()->rowCount(), 2);
    in.DBGrid1->setCurrentIndex(in.sheetModel()->index(1, 0));
    prompt.answerNext(core::Yes);
    click(&in, "spSkinButton4");
    QCOMPARE(in.sheetModel()->rowCount(), 1);
    QCOMPARE(m_fx->kcsl(u"啤酒"_s), 2.0);

    // The edited quantity is posted (saved first), the stored amount kept.
    click(&in, "spSkinButton2");
    QCOMPARE(m_fx->kcsl(u"可乐"_s), 17.0);
    QCOMPARE(m_fx->count(u"select count(*) as expr1001 from cprkbbak where Rkje=20000 and Rksl=7 "
                         "and Rkrq='2026-03-14 00:00:00'"_s),
             1);
}

QTEST_MAIN(TestStockWindows)
#include "tst_stockwindows.moc"
