// The sign-bill units window driven as a person would: new units under the
// insert rule (code and name required, no rate means 10, a taken name is
// refused), Enter along a row, keys and clicks into the first row of an
// empty list, the rate column's keys, delete after the question, and finding
// a unit by its whole name.

#include "core/dbhouse.h"
#include "core/ui/gridmodels.h"
#include "core/ui/numberedit.h"
#include "tests/support/modalhelper.h"
#include "checkout/ui/qddw.h"
#include "core/db/query.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::ModalAnswer;
using testsupport::TestContext;

class TestSignBillUnits : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init() { m_ctx = std::make_unique<TestContext>(); }
    void cleanup() { m_ctx.reset(); }

    void newUnits_data();
    void newUnits();
    void enterAlongTheRow();
    void typedIntoTheEmptyList_data();
    void typedIntoTheEmptyList();
    void rateKeys();
    void rateAsTyped_data();
    void rateAsTyped();
    void deleteAsks();
    void findByWholeName_data();
    void findByWholeName();

private:
    void addUnit(const QString &code, const QString &name, double rate)
    {
        db::Query q(db());
        q.setSql(u"insert into qddwb(dwbh,dwmc,zkd) values(:bh,:mc,:zkd)"_s);
        q.setParam(u"bh"_s, code);
        q.setParam(u"mc"_s, name);
        q.setParam(u"zkd"_s, rate);
        q.exec();
    }
    QStringList units()
    {
        db::Query q(db());
        q.setSql(u"select dwbh,dwmc,zkd from qddwb order by iid"_s);
        q.open();
        QStringList list;
        for (q.first(); !q.eof(); q.next())
            list << u"%1/%2/%3"_s.arg(q.text(u"dwbh"_s), q.text(u"dwmc"_s)).arg(q.real(u"zkd"_s));
        return list;
    }
    void typeRow(TFormqddw &w, const QStringList &cells)
    {
        const int row = w.model()->rowCount() - 1;
        for (int c = 0; c < cells.size(); ++c) {
            if (!cells[c].isNull())
                w.model()->setData(w.model()->index(row, c), cells[c]);
        }
    }

    std::unique_ptr<TestContext> m_ctx;
};

void TestSignBillUnits::newUnits_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("with rate") << QStringList{u"D02"_s, u"市医院"_s, u"7.5"_s, u"月结"_s}
                               << QStringList{u"D01/市政府/8"_s, u"D02/市医院/7.5"_s} << QString();
    QTest::newRow("no rate is 10") << QStringList{u"D02"_s, u"市医院"_s, QString(), QString()}
                                   << QStringList{u"D01/市政府/8"_s, u"D02/市医院/10"_s} << QString();
    // A signed bill names its unit by the code: no two units share one.
    QTest::newRow("code taken") << QStringList{u"D01"_s, u"市医院"_s, u"9"_s, QString()}
                                << QStringList{u"D01/市政府/8"_s} << u"签单单位编号相同不能保存！"_s;
    QTest::newRow("no code") << QStringList{QString(), u"市医院"_s, u"9"_s, QString()}
                             << QStringList{u"D01/市政府/8"_s} << QString();
    QTest::newRow("no name") << QStringList{u"D02"_s, QString(), u"9"_s, QString()}
                             << QStringList{u"D01/市政府/8"_s} << QString();
    QTest::newRow("name taken") << QStringList{u"D02"_s, u"市政府"_s, u"9"_s, QString()}
                                << QStringList{u"D01/市政府/8"_s} << u"签单单位名称相同不能保存！"_s;
}

void TestSignBillUnits::newUnits()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, stored);
    QFETCH(QString, message);
    addUnit(u"D01"_s, u"市政府"_s, 8);
    TFormqddw w;
    w.show();
    QCOMPARE(w.model()->rowCount(), 1);
    w.spSkinButton1Click();
    QCOMPARE(w.model()->rowCount(), 2);
    QCOMPARE(w.DBGrid1->currentIndex().column(), 0);
    typeRow(w, cells);
    w.spSkinButton3Click();
    QCOMPARE(units(), stored);
    QCOMPARE(m_ctx->prompt().lastText(), message);
    // A refused row is discarded.
    QCOMPARE(w.model()->rowCount(), stored.size());
}

void TestSignBillUnits::enterAlongTheRow()
{
    TFormqddw w;
    w.show();
    // An empty table starts a new unit at once.
    QCOMPARE(w.model()->rowCount(), 1);
    QCOMPARE(w.model()->pendingRow(), 0);
    typeRow(w, {u"D01"_s, u"市政府"_s, u"8"_s, u"备注"_s});
    w.DBGrid1->setCurrentIndex(w.model()->index(0, 0));
    for (int column = 1; column <= 3; ++column) {
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        QCOMPARE(w.DBGrid1->currentIndex().column(), column);
    }
    // Enter in the last column saves the row and starts the next one in column 0.
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    QCOMPARE(units(), QStringList{u"D01/市政府/8"_s});
    QCOMPARE(w.model()->rowCount(), 2);
    QCOMPARE(w.DBGrid1->currentIndex(), w.model()->index(1, 0));
}

void TestSignBillUnits::typedIntoTheEmptyList_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("stored");
    // Keys and clicks as a person gives them, without a pause (the test types
    // Latin letters only): "text" types where the focus is, "enter", "tab",
    // "click N" clicks column N of the last row, "save" clicks 保存, "new" 新增.
    const QStringList one{u"D01/City/9"_s};
    QTest::newRow("typed at once") << u"D01|enter|City|enter|9|save"_s << one;
    QTest::newRow("clicked, enter between the cells") << u"click 0|D01|enter|City|enter|9|save"_s << one;
    QTest::newRow("clicked, enter after the last cell")
        << u"click 0|D01|enter|City|enter|9|enter|note|enter"_s << one;
    QTest::newRow("cells clicked") << u"click 0|D01|click 1|City|click 2|9|save"_s << one;
    QTest::newRow("tab between the cells") << u"click 0|D01|tab|City|tab|9|save"_s << one;
    QTest::newRow("typed, then 新增") << u"click 0|D01|click 1|City|click 2|9|new"_s << one;
    // Beside a stored unit: keys typed after the click must not find that
    // unit's row and overwrite it.
    QTest::newRow("new row beside a unit") << u"add|new|click 0|D01|click 1|City|click 2|9|save"_s
                                           << QStringList{u"D00/Old/8"_s, u"D01/City/9"_s};
}

// A fresh database has no unit: what is typed into the list's first row is
// saved as a unit made with 新增 is, never lost or written over another.
void TestSignBillUnits::typedIntoTheEmptyList()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, stored);
    if (steps.startsWith(u"add|"_s))
        addUnit(u"D00"_s, u"Old"_s, 8);
    TFormqddw w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTableView *grid = w.DBGrid1;
    for (const QString &step : steps.split(u'|')) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (step == u"add"_s) {
            continue;
        } else if (step.startsWith(u"click "_s)) {
            const QModelIndex at = w.model()->index(w.model()->rowCount() - 1, step.mid(6).toInt());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        } else if (step == u"enter"_s) {
            QTest::keyClick(focus, Qt::Key_Return);
        } else if (step == u"tab"_s) {
            QTest::keyClick(focus, Qt::Key_Tab);
        } else if (step == u"save"_s) {
            QTest::mouseClick(w.spSkinButton3, Qt::LeftButton);
        } else if (step == u"new"_s) {
            QTest::mouseClick(w.spSkinButton1, Qt::LeftButton);
        } else {
            // Each key goes where the focus is: the first one opens the editor.
            for (const QChar c : step)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        }
        QCoreApplication::processEvents();  // the editor's queued commit
    }
    QCOMPARE(m_ctx->prompt().texts(), QStringList());
    QCOMPARE(units(), stored);
}

void TestSignBillUnits::rateKeys()
{
    TFormqddw w;
    w.show();
    w.DBGrid1->setCurrentIndex(w.model()->index(0, 2));
    // A letter in the rate column opens the editor and is dropped there,
    // leaving the rate refused; digits and the point reach the editor.
    auto visibleEditorText = [&w]() -> QString {
        for (QLineEdit *e : w.DBGrid1->findChildren<QLineEdit *>()) {
            if (e->isVisible())
                return e->text();
        }
        return u"(none)"_s;
    };
    QTest::keyClick(w.DBGrid1, Qt::Key_A);
    QCOMPARE(visibleEditorText(), u"10"_s);  // a new unit's rate, kept
    NumberEdit *rate = nullptr;
    for (NumberEdit *e : w.DBGrid1->findChildren<NumberEdit *>()) {
        if (e->isVisible())
            rate = e;
    }
    QVERIFY(rate);
    QVERIFY(rate->keyDropped());
    QTest::keyClick(rate, Qt::Key_7);
    QCOMPARE(visibleEditorText(), u"7"_s);
    // Letters pass in the other columns.
    w.DBGrid1->setFocus();
    w.DBGrid1->setCurrentIndex(w.model()->index(0, 1));
    QTest::keyClick(w.DBGrid1, Qt::Key_B);
    QCOMPARE(visibleEditorText(), u"b"_s);
}

void TestSignBillUnits::rateAsTyped_data()
{
    // Keys typed where the focus is after a click on the rate cell (the
    // first opens the editor), then Enter; "^" types the next character
    // with AltGr.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("a half") << u"0.5"_s << u"D01/市政府/0.5"_s << QString();
    QTest::newRow("a comma inside") << u"0,5"_s << u"D01/市政府/8"_s << u"“0,5”不是有效的数字！"_s;
    QTest::newRow("a comma first") << u",5"_s << u"D01/市政府/8"_s << u"“,5”不是有效的数字！"_s;
    QTest::newRow("a letter first") << u"a7"_s << u"D01/市政府/8"_s << u"“a7”不是有效的数字！"_s;
    QTest::newRow("an AltGr key inside") << u"0^@5"_s << u"D01/市政府/8"_s << u"“0@5”不是有效的数字！"_s;
}

// The rate is what was typed: a key the column does not take is dropped
// and refuses the rate, with the cell's message, never leaving the keys
// around it to be saved as another rate.
void TestSignBillUnits::rateAsTyped()
{
    QFETCH(QString, keys);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    addUnit(u"D01"_s, u"市政府"_s, 8);
    TFormqddw w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTableView *grid = w.DBGrid1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(w.model()->index(0, 2)).center());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys.at(i) == u'^')
            testsupport::typeWithAltGr(QApplication::focusWidget(), keys.at(++i));
        else
            QTest::keyClick(QApplication::focusWidget(), keys.at(i).toLatin1());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor's queued commit
    QTest::mouseClick(w.spSkinButton3, Qt::LeftButton);
    QCOMPARE(units(), QStringList{stored});
    QCOMPARE(m_ctx->prompt().texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TestSignBillUnits::deleteAsks()
{
    addUnit(u"D01"_s, u"市政府"_s, 8);
    addUnit(u"D02"_s, u"市医院"_s, 9);
    TFormqddw w;
    w.show();
    w.DBGrid1->setCurrentIndex(w.model()->index(1, 1));
    m_ctx->prompt().answerNext(core::No);
    w.spSkinButton2Click();
    QCOMPARE(m_ctx->prompt().lastText(), u"您确定要单位名称为：市医院的记录吗？"_s);
    QCOMPARE(m_ctx->prompt().requests().last().title, u"询问"_s);
    QCOMPARE(units().size(), 2);
    m_ctx->prompt().answerNext(core::Yes);
    w.DBGrid1->setCurrentIndex(w.model()->index(1, 1));
    w.spSkinButton2Click();
    QCOMPARE(units(), QStringList{u"D01/市政府/8"_s});
    QCOMPARE(w.model()->rowCount(), 1);
}

void TestSignBillUnits::findByWholeName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");  // -1: not found
    QTest::newRow("whole name") << u"市医院"_s << 1;
    QTest::newRow("first characters") << u"市医"_s << -1;
    QTest::newRow("empty") << QString() << -2;
}

void TestSignBillUnits::findByWholeName()
{
    QFETCH(QString, typed);
    QFETCH(int, row);
    addUnit(u"D01"_s, u"市政府"_s, 8);
    addUnit(u"D02"_s, u"市医院"_s, 9);
    TFormqddw w;
    w.show();
    w.DBGrid1->setCurrentIndex(w.model()->index(0, 0));
    ModalAnswer answer([typed](QWidget *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        QCOMPARE(input->windowTitle(), u"提示"_s);
        input->setTextValue(typed);
        input->accept();
    });
    w.spSkinButton5Click();
    QVERIFY(answer.wasAnswered());
    if (row >= 0) {
        QCOMPARE(w.DBGrid1->currentIndex(), w.model()->index(row, 1));
        QVERIFY(m_ctx->prompt().texts().isEmpty());
    } else if (row == -1) {
        QCOMPARE(m_ctx->prompt().lastText(), u"没有找到您需要的记录,请重新输入完整的单位名称"_s);
        QCOMPARE(w.DBGrid1->currentIndex().row(), 0);
    } else {
        QVERIFY(m_ctx->prompt().texts().isEmpty());
    }
}

QTEST_MAIN(TestSignBillUnits)
#include "tst_signbillunits.moc"
