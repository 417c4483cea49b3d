// The cashier's desk and the checkout dialog driven as a person would:
// gathering and removing tables by double click and by number, F7 on an
// empty total, a second workstation shown the desk read-only and the takeover;
// the dialog's field rules per payment method, the change due, the manual
// discount behind its password, the sign-bill unit and the member card.

#include "checkout/checkoutlock.h"
#include "platform/report/datasource.h"
#include "platform/report/report.h"
#include "platform/report/reportmodel.h"
#include "tests/checkout/checkoutrows.h"
#include "core/dbhouse.h"
#include "core/ui/forminputbox.h"
#include "core/globalsettings.h"
#include "tests/support/modalhelper.h"
#include "core/passwordhash.h"
#include "checkout/ui/qrjz.h"
#include "core/db/query.h"
#include "checkout/ui/sygl.h"
#include "tests/support/serverdown.h"
#include "tests/support/testcontext.h"
#include "core/ui/staleuntilread.h"
#include "core/db/readerror.h"
#include "tests/support/sessionend.h"
#include "tests/support/testrows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QScopeGuard>
#include <QtTest>

using namespace Qt::StringLiterals;
using checkout::CheckoutLock;
using checkout::LockOutcome;
using checkoutrows::TableSpec;
using testsupport::ModalAnswer;
using testsupport::TestContext;

namespace {
const QDateTime Now(QDate(2026, 3, 15), QTime(20, 0, 0));
}

class TestCheckoutWindows : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        m_ctx->clock().set(Now);
        GlobalSettings().FullHourMinutes = u"45"_s;
        GlobalSettings().HalfHourMinutes = u"30"_s;
        checkoutrows::addItem(db(), u"红烧鱼"_s, true);
        checkoutrows::addItem(db(), u"啤酒"_s, false, u"吧台"_s);
        TableSpec room{u"V01"_s, u"包厢"_s};
        room.privateRoom = true;
        room.hourlyRate = u"50"_s;
        checkoutrows::addTable(db(), room);
        checkoutrows::addTable(db(), TableSpec{u"A01"_s});
        checkoutrows::addLine(db(), u"A01"_s, u"红烧鱼"_s, 2, u"30"_s, u"60"_s);
        checkoutrows::addLine(db(), u"A01"_s, u"啤酒"_s, 3, u"8"_s, u"24"_s, u"吧台"_s);
        checkoutrows::addLine(db(), u"V01"_s, u"红烧鱼"_s, 1, u"30"_s, u"30"_s);
    }
    void cleanup() { m_ctx.reset(); }

    void deskGathersAndRemoves();
    void deskByNumber();
    void deskAfterARestart();
    void staleDeskDoesNotGatherAgain();
    void staleDeskDoesNotPostAgain();
    void f7WithEmptyTotal();
    void secondDeskReadOnly();
    void secondDeskTakesOver();
    void dialogFieldRules_data();
    void dialogFieldRules();
    void separatorKeepsLayout();
    void changeDue();
    void manualDiscount();
    void manualDiscountRefused_data();
    void manualDiscountRefused();
    void signBillUnit();
    void memberCard();
    void okPostsAndPrints();
    void printFailureKeepsTheBill();
    void okRefusalKeepsTheDialog();
    void amountNoNumberNamesTheField_data();
    void amountNoNumberNamesTheField();
    void invoiceTakesFullWidthDigits();
    void refusedRateLeavesNoChange();
    void oneAmountDueOnScreenAndBill();

private:
    static void doubleClick(QTableView *grid, int row, void (TFormsygl::*handler)(), TFormsygl &desk)
    {
        grid->setCurrentIndex(grid->model()->index(row, 0));
        (desk.*handler)();
    }
    // A desk shown with both tables gathered.
    void gatherBoth(TFormsygl &desk)
    {
        desk.show();
        QCOMPARE(desk.DBGrid1->model()->rowCount(), 2);
        doubleClick(desk.DBGrid1, 0, &TFormsygl::DBGrid1DblClick, desk);
        doubleClick(desk.DBGrid1, 0, &TFormsygl::DBGrid1DblClick, desk);
    }
    // A dialog on the gathered lines, shown, its method set as the timer does.
    std::unique_ptr<TFormqrjz> shownDialog(CheckoutLock &lock, const QString &total = u"134"_s)
    {
        auto dialog = std::make_unique<TFormqrjz>(lock);
        dialog->Edit5->setText(total);
        dialog->show();
        dialog->Timer1Timer();
        return dialog;
    }
    void choose(TFormqrjz &dialog, int index)
    {
        dialog.ComboBox1->setCurrentIndex(index);
        dialog.ComboBox1Change();
    }
    void setDiscountPassword(const QString &password)
    {
        db::Query q(db());
        q.setSql(u"delete from test3"_s);
        q.exec();
        q.setSql(u"insert into test3(ygbh) values(:ygbh)"_s);
        q.setParam(u"ygbh"_s, core::hashPassword(password));
        q.exec();
    }
    void answerPassword(const QString &password, std::unique_ptr<ModalAnswer> &answer)
    {
        answer = std::make_unique<ModalAnswer>([password](QWidget *w) {
            auto *box = qobject_cast<TForminputbox *>(w);
            QVERIFY(box);
            box->Edit1->setText(password);
            box->BitBtn1Click();
        });
    }

    // A dialog of 239 on the desk's two tables, its manual rate ticked with
    // the discount password; the lock is declared first, so the dialog goes first.
    struct ManualRate
    {
        std::unique_ptr<CheckoutLock> lock;
        std::unique_ptr<TFormqrjz> dialog;
    };
    void tickManualRate(ManualRate &shown)
    {
        setDiscountPassword(u"zk88"_s);
        {
            TFormsygl desk;
            gatherBoth(desk);
            desk.close();
        }
        // The desk gave the lock back on closing; this dialog's desk takes it.
        shown.lock = std::make_unique<CheckoutLock>(db(), u"desk-1"_s, u"kqm"_s);
        QCOMPARE(shown.lock->acquire(Now), LockOutcome::Held);
        shown.dialog = shownDialog(*shown.lock, u"239"_s);
        std::unique_ptr<ModalAnswer> answer;
        answerPassword(u"zk88"_s, answer);
        shown.dialog->cb2->click();
        QVERIFY(answer->wasAnswered());
        QVERIFY(shown.dialog->cb2->isChecked());
    }

    std::unique_ptr<TestContext> m_ctx;
};

void TestCheckoutWindows::deskGathersAndRemoves()
{
    TFormsygl desk;
    desk.show();
    QVERIFY(desk.holdsDesk());
    QVERIFY(!desk.lsd->isVisible());
    QCOMPARE(desk.lhj->text(), u"0"_s);
    QVERIFY(!desk.spSkinButton1->isVisible());

    // The private room opened at 18:00: two and a half hours at 50.
    doubleClick(desk.DBGrid1, 0, &TFormsygl::DBGrid1DblClick, desk);
    QCOMPARE(desk.DBGrid2->model()->rowCount(), 1);
    QCOMPARE(desk.DBGrid3->model()->rowCount(), 2);
    QCOMPARE(desk.DBGrid3->model()->index(1, 2).data().toString(), u"包厢费用"_s);
    QCOMPARE(desk.lhj->text(), u"155"_s);

    doubleClick(desk.DBGrid1, 0, &TFormsygl::DBGrid1DblClick, desk);
    QCOMPARE(desk.DBGrid1->model()->rowCount(), 0);
    QCOMPARE(desk.DBGrid3->model()->rowCount(), 4);
    QCOMPARE(desk.lhj->text(), u"239"_s);
    // Every line column shows its widest text with room to spare.
    const QAbstractItemModel *lines = desk.DBGrid3->model();
    const QFontMetrics metrics(desk.DBGrid3->font());
    for (int c = 0; c < lines->columnCount(); ++c)
        for (int r = 0; r < lines->rowCount(); ++r) {
            const QString text = lines->index(r, c).data().toString();
            QVERIFY2(desk.DBGrid3->columnWidth(c) >= metrics.horizontalAdvance(text) + 12, qPrintable(text));
        }
    // Sold lines in the dark colour, the rest in red.
    QCOMPARE(desk.DBGrid3->model()->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0x60, 0x59, 0x4A));

    // Putting the room back drops its lines and its fee.
    doubleClick(desk.DBGrid2, 0, &TFormsygl::DBGrid2DblClick, desk);
    QCOMPARE(desk.DBGrid2->model()->rowCount(), 1);
    QCOMPARE(desk.DBGrid1->model()->rowCount(), 1);
    QCOMPARE(desk.lhj->text(), u"84"_s);
    QVERIFY(m_ctx->prompt().texts().isEmpty());

    // Closing gives the desk back; the work list stays.
    desk.spSkinButton3Click();
    desk.close();
    QVERIFY(CheckoutLock(db(), u"x"_s, u"y"_s).holder().isEmpty());
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from zbjzfjb"_s), 1);
}

// PostgreSQL: the desk sat idle through a restart of the server. Opening the
// cashier's desk takes the desk in a transaction first; its begin finds the
// connection gone before anything was sent, opens it again, and the desk
// opens as usual: it lists the occupied tables and holds the desk. A table
// number typed after the next restart is first looked for among the
// candidates: that read says the connection was lost, and the next try
// gathers the table.
void TestCheckoutWindows::deskAfterARestart()
{
    if (db().backend() != db::Backend::Postgres)
        QSKIP("a connection to a server");
    QVERIFY(testsupport::endServerSession(db()));
    TFormsygl desk;
    desk.show();
    QCOMPARE(m_ctx->prompt().texts(), QStringList{});
    QVERIFY(desk.holdsDesk());
    QCOMPARE(desk.DBGrid1->model()->rowCount(), 2);

    QVERIFY(testsupport::endServerSession(db()));
    desk.Edit1->setText(u"A01"_s);
    desk.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().texts(), QStringList{db::readConnectionLostMessage()});
    QCOMPARE(desk.DBGrid2->model()->rowCount(), 0);
    QCOMPARE(desk.Edit1->text(), u"A01"_s);
    m_ctx->prompt().clear();
    desk.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().texts(), QStringList{});
    QCOMPARE(desk.DBGrid2->model()->rowCount(), 1);
}

// The answer to gathering a table by its number is lost and the server stays
// down through the look-up and the read after it. Once it is back, the same
// number typed and pressed again reads the desk, which holds the table, and
// asks the cashier to check it.
void TestCheckoutWindows::staleDeskDoesNotGatherAgain()
{
    TFormsygl desk;
    desk.show();
    desk.Edit1->setText(u"A01"_s);
    m_ctx->prompt().clear();
    testsupport::ServerDownAtCommit down(db());
    desk.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().texts(),
             QStringList({db::Database::outcomeUnknownMessage(), core::StaleUntilRead::readFirstMessage()}));
    QVERIFY(desk.Edit1->text().isEmpty());
    QCOMPARE(desk.DBGrid2->model()->rowCount(), 0);

    down.back();
    desk.Edit1->setText(u"A01"_s);
    desk.spSkinButton5->click();
    QCOMPARE(m_ctx->prompt().lastText(), core::StaleUntilRead::readAgainMessage());
    QCOMPARE(desk.DBGrid2->model()->rowCount(), 1);
    QCOMPARE(desk.lhj->text(), u"84"_s);
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from zbjzfjb"_s), 1);
}

// The answer to the checkout's commit is lost and the server stays down
// through the look-up and the read after it. Once the server is back, 结账
// reads the desk, now empty, and opens no dialog on what it showed before;
// the bill stands once.
void TestCheckoutWindows::staleDeskDoesNotPostAgain()
{
    TFormqrjz::billPreview() = [](const report::Report &, const report::DataSource &, QWidget *) {};
    const auto restore = qScopeGuard([] { TFormqrjz::billPreview() = nullptr; });
    TFormsygl desk;
    gatherBoth(desk);
    const auto confirm = [](QWidget *w) {
        auto *dialog = qobject_cast<TFormqrjz *>(w);
        QVERIFY(dialog);
        dialog->Timer1Timer();
        dialog->Edit1->setText(u"300"_s);
        dialog->spSkinButton5Click();
    };
    m_ctx->prompt().clear();
    {
        testsupport::ServerDownAtCommit down(db());
        ModalAnswer answer(confirm);
        desk.spSkinButton2Click();
        QVERIFY(answer.wasAnswered());
        QCOMPARE(m_ctx->prompt().texts(),
                 QStringList({db::Database::outcomeUnknownMessage(), core::StaleUntilRead::readFirstMessage()}));
        down.back();
    }
    ModalAnswer again(confirm);
    desk.spSkinButton2Click();
    QVERIFY(!again.wasAnswered());
    QCOMPARE(m_ctx->prompt().lastText(), core::StaleUntilRead::readAgainMessage());
    QCOMPARE(desk.DBGrid3->model()->rowCount(), 0);
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftxhhzb"_s), 1);
}

void TestCheckoutWindows::deskByNumber()
{
    TFormsygl desk;
    desk.show();
    desk.spSkinButton5Click();
    QCOMPARE(m_ctx->prompt().lastText(), u"请输入餐台号！"_s);
    testsupport::type(desk.Edit1, u"Z99"_s);
    QTest::keyClick(desk.Edit1, Qt::Key_Return);
    QCOMPARE(m_ctx->prompt().lastText(), u"没有找到此餐台的消费记录！"_s);
    desk.Edit1->setText(u"A01"_s);
    QTest::keyClick(desk.Edit1, Qt::Key_Return);
    QCOMPARE(desk.DBGrid2->model()->rowCount(), 1);
    QCOMPARE(desk.lhj->text(), u"84"_s);
    QCOMPARE(desk.DBGrid1->model()->rowCount(), 1);
}

void TestCheckoutWindows::f7WithEmptyTotal()
{
    TFormsygl desk;
    gatherBoth(desk);
    // The dialog opens on F7 with the total; cancelling empties the total.
    QString handedTotal;
    QString firstTable;
    ModalAnswer answer([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormqrjz *>(w);
        QVERIFY(dialog);
        handedTotal = dialog->Edit5->text();
        firstTable = dialog->Edit6->text() + u'/' + dialog->Edit4->text();
        dialog->spSkinButton1Click();
    });
    desk.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&desk));
    desk.DBGrid3->setFocus();
    QTest::keyClick(desk.DBGrid3, Qt::Key_F7);
    QVERIFY(answer.wasAnswered());
    QCOMPARE(handedTotal, u"239"_s);
    QCOMPARE(firstTable, u"V01/V01 包厢"_s);
    QCOMPARE(desk.lhj->text(), QString());

    // F7 refuses until the total is recomputed; the button recomputes it.
    desk.N1Click();
    QCOMPARE(m_ctx->prompt().lastText(), u"合计金额为零，不能结账"_s);
    ModalAnswer again([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    desk.spSkinButton2Click();
    QVERIFY(again.wasAnswered());
}

void TestCheckoutWindows::secondDeskReadOnly()
{
    CheckoutLock other(db(), u"desk-9"_s, u"李会计"_s);
    QCOMPARE(other.acquire(Now), LockOutcome::Held);
    m_ctx->prompt().answerNext(core::No);
    TFormsygl desk;
    desk.show();
    QVERIFY(m_ctx->prompt().texts().value(0).contains(u"desk-9"_s));
    QVERIFY(!desk.holdsDesk());
    QVERIFY(desk.lsd->isVisible());
    QVERIFY(desk.lsd->text().contains(u"desk-9"_s));
    // The candidate list was not rebuilt for everybody.
    QCOMPARE(desk.DBGrid1->model()->rowCount(), 0);
    desk.Edit1->setText(u"A01"_s);
    desk.spSkinButton5Click();
    QVERIFY(m_ctx->prompt().lastText().contains(u"desk-9"_s));
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from zbjzfjb"_s), 0);
    desk.close();
    QCOMPARE(other.holder().workstation, u"desk-9"_s);
}

void TestCheckoutWindows::secondDeskTakesOver()
{
    CheckoutLock other(db(), u"desk-9"_s, u"李会计"_s);
    QCOMPARE(other.acquire(Now), LockOutcome::Held);
    m_ctx->prompt().answerNext(core::Yes);
    TFormsygl desk;
    desk.show();
    QVERIFY(desk.holdsDesk());
    QVERIFY(!desk.lsd->isVisible());
    QCOMPARE(desk.DBGrid1->model()->rowCount(), 2);
    QCOMPARE(other.acquire(Now), LockOutcome::HeldElsewhere);
}

void TestCheckoutWindows::dialogFieldRules_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("fields");     // total, discount, received and change area
    QTest::addColumn<bool>("received");   // Edit1 and Edit2
    QTest::addColumn<bool>("discount");   // Edit7
    QTest::addColumn<QString>("caption"); // Label6
    QTest::addColumn<bool>("unitPanel");
    QTest::addColumn<bool>("cardPanel");
    QTest::addColumn<bool>("cardChange"); // edit14
    QTest::addColumn<bool>("total");      // Label5
    QTest::newRow("0 cash") << 0 << true << true << true << u"优惠金额"_s << false << false << false << true;
    QTest::newRow("1 arrears") << 1 << true << false << false << u"优惠金额"_s << false << false << false << true;
    QTest::newRow("2 bank card") << 2 << true << false << true << u"优惠金额"_s << false << false << false << true;
    QTest::newRow("3 room") << 3 << true << false << true << u"优惠金额"_s << false << false << false << true;
    QTest::newRow("4 hospitality") << 4 << true << false << true << u"优惠金额"_s << false << false << false << true;
    QTest::newRow("5 credit card") << 5 << true << false << true << u"优惠金额"_s << false << false << false << true;
    QTest::newRow("6 cheque") << 6 << true << false << true << u"优惠金额"_s << false << false << false << true;
    QTest::newRow("7 stored value") << 7 << false << false << true << u"优惠金额"_s << false << true << false << false;
    QTest::newRow("9 voucher") << 9 << true << false << true << u"优惠金额"_s << false << false << false << true;
    QTest::newRow("10 cash+voucher") << 10 << true << true << true << u"其中赠卷金额"_s << false << false << false
                                     << true;
    QTest::newRow("11 sign-bill") << 11 << false << false << false << u"优惠金额"_s << true << false << false << false;
    QTest::newRow("12 other card") << 12 << false << false << true << u"优惠金额"_s << false << true << true << false;
}

void TestCheckoutWindows::dialogFieldRules()
{
    QFETCH(int, method);
    QFETCH(bool, fields);
    QFETCH(bool, received);
    QFETCH(bool, discount);
    QFETCH(QString, caption);
    QFETCH(bool, unitPanel);
    QFETCH(bool, cardPanel);
    QFETCH(bool, cardChange);
    QFETCH(bool, total);
    CheckoutLock lock(db(), u"desk-1"_s, u"kqm"_s);
    QCOMPARE(lock.acquire(Now), LockOutcome::Held);
    auto dialog = shownDialog(lock);
    QCOMPARE(dialog->ComboBox1->currentIndex(), 0);
    QCOMPARE(dialog->ComboBox1->count(), 13);
    dialog->Edit7->setText(u"3"_s);
    choose(*dialog, method);
    QCOMPARE(dialog->fields->isVisible(), fields);
    QCOMPARE(dialog->Edit1->isVisibleTo(dialog.get()) && fields, received);
    QCOMPARE(dialog->Edit2->isVisibleTo(dialog.get()) && fields, received);
    QCOMPARE(!dialog->Edit7->isHidden(), discount);
    QCOMPARE(dialog->Edit7->shownText(), u"0"_s);
    QCOMPARE(dialog->Label6->text(), caption);
    QCOMPARE(dialog->pqd->isVisible(), unitPanel);
    QCOMPARE(dialog->fy->isVisible(), cardPanel);
    QCOMPARE(dialog->edit14->isVisible(), cardChange);
    QCOMPARE(dialog->Label5->isVisibleTo(dialog.get()), total);
    if (cardPanel) {
        QCOMPARE(dialog->Edit11->isReadOnly(), method == 7);
        QCOMPARE(dialog->Label10->text(), method == 7 ? u"余额"_s : u"收到"_s);
    }
    // Whatever the method, the input carries its index and the hand-over.
    QCOMPARE(int(dialog->input().method), method);
    QCOMPARE(dialog->input().totalText, u"134"_s);
}

void TestCheckoutWindows::separatorKeepsLayout()
{
    CheckoutLock lock(db(), u"desk-1"_s, u"kqm"_s);
    auto dialog = shownDialog(lock);
    choose(*dialog, 11);
    dialog->Edit7->setText(u"5"_s);
    choose(*dialog, 8);
    QVERIFY(dialog->pqd->isVisible());
    QCOMPARE(dialog->Edit7->shownText(), u"5"_s);
    QCOMPARE(int(dialog->input().method), 8);
}

void TestCheckoutWindows::changeDue()
{
    CheckoutLock lock(db(), u"desk-1"_s, u"kqm"_s);
    auto dialog = shownDialog(lock, u"50.5"_s);
    // A discount typed while nothing was received changes nothing.
    dialog->Edit7->setText(u"0.5"_s);
    QCOMPARE(dialog->Edit2->text(), QString());
    testsupport::type(dialog->Edit1, u"100"_s);
    QCOMPARE(dialog->Edit2->text(), u"50"_s);
    dialog->Edit7->setText(u"1.5"_s);
    QCOMPARE(dialog->Edit2->text(), u"51"_s);
    // A letter never reaches the amount received, and no change is shown
    // for an amount it made no amount.
    testsupport::type(dialog->Edit1, u"x"_s);
    QCOMPARE(dialog->Edit1->shownText(), u"100"_s);
    QCOMPARE(dialog->Edit2->text(), QString());
    dialog->Edit1->clear();
    QCOMPARE(dialog->Edit2->text(), QString());
    // The invoice field shows with its box.
    QVERIFY(!dialog->Edit3->isVisible());
    dialog->cb1->click();
    QVERIFY(dialog->Edit3->isVisible());
    dialog->cb1->click();
    QVERIFY(!dialog->Edit3->isVisible());
    // The card panel's change: a discount card's received less its discounted
    // total; a stored-value card's balance gives none.
    choose(*dialog, 12);
    dialog->Edit12->setText(u"45.5"_s);
    dialog->Edit11->setText(u"100"_s);
    QCOMPARE(dialog->edit14->text(), u"54.5"_s);
    // A letter is no amount received: no change is shown for it.
    QLineEdit *received = dialog->Edit11;
    testsupport::type(received, u"x"_s);
    QCOMPARE(received->text(), u"100"_s);
    QCOMPARE(dialog->edit14->text(), QString());
    choose(*dialog, 7);
    dialog->edit14->clear();
    dialog->Edit11->setText(u"200"_s);
    QCOMPARE(dialog->edit14->text(), QString());
}

void TestCheckoutWindows::manualDiscount()
{
    ManualRate shown;
    tickManualRate(shown);
    if (QTest::currentTestFailed())
        return;
    TFormqrjz *dialog = shown.dialog.get();
    QCOMPARE(dialog->Edit15->shownText(), u"10"_s);
    QVERIFY(dialog->Edit15->isVisible());
    QCOMPARE(dialog->LTS->text(), u"打折后金额:239"_s);

    // Fish at 8: 60 becomes 48 and 30 becomes 24; beer and the room fee stay.
    dialog->Edit15->setText(u"8"_s);
    QCOMPARE(dialog->LTS->text(), u"打折后金额:221"_s);
    testsupport::type(dialog->Edit1, u"300"_s);
    QCOMPARE(dialog->Edit2->text(), u"79"_s);
    dialog->Edit15->setText(u"0"_s);
    QCOMPARE(dialog->LTS->text(), QString());
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftjzmxlsb where zkd=8"_s), 2);

    // Unticked, the lines keep their rates.
    dialog->cb2->click();
    QVERIFY(!dialog->Edit15->isVisible());
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftjzmxlsb where zkd=8"_s), 2);
}

void TestCheckoutWindows::manualDiscountRefused_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong password") << u"nope"_s << 0 << u"密码不对！"_s;
    QTest::newRow("cancelled") << QString() << 0 << QString();
    QTest::newRow("voucher") << u"zk88"_s << 9 << u"此种结算方式不支持手动折扣"_s;
    QTest::newRow("sign-bill") << u"zk88"_s << 11 << u"此种结算方式不支持手动折扣"_s;
    QTest::newRow("stored value") << u"zk88"_s << 7 << u"此种结算方式不支持手动折扣"_s;
}

void TestCheckoutWindows::manualDiscountRefused()
{
    QFETCH(QString, password);
    QFETCH(int, method);
    QFETCH(QString, message);
    setDiscountPassword(u"zk88"_s);
    CheckoutLock lock(db(), u"desk-1"_s, u"kqm"_s);
    auto dialog = shownDialog(lock);
    choose(*dialog, method);
    std::unique_ptr<ModalAnswer> answer;
    if (password.isEmpty())
        answer = std::make_unique<ModalAnswer>([](QWidget *w) { qobject_cast<TForminputbox *>(w)->BitBtn2Click(); });
    else
        answerPassword(password, answer);
    dialog->cb2->click();
    QVERIFY(answer->wasAnswered());
    QVERIFY(!dialog->cb2->isChecked());
    QVERIFY(!dialog->Edit15->isVisible());
    QCOMPARE(dialog->LTS->text(), QString());
    QCOMPARE(m_ctx->prompt().lastText(), message);
}

void TestCheckoutWindows::signBillUnit()
{
    db::Query q(db());
    q.setSql(u"insert into qddwb(dwbh,dwmc,zkd) values('D01','市政府',5)"_s);
    q.exec();
    TFormsygl desk;
    gatherBoth(desk);
    auto dialog = shownDialog(desk.lock(), u"239"_s);
    choose(*dialog, 11);
    QCOMPARE(dialog->ComboBox2->count(), 1);
    QCOMPARE(dialog->ComboBox2->itemText(0), u"D01 市政府"_s);
    dialog->ComboBox2Change();
    QCOMPARE(m_ctx->prompt().lastText(), u"请先选择签单单位"_s);
    dialog->ComboBox2->setCurrentIndex(0);
    dialog->ComboBox2Change();
    // Fish at half price: 239 - 45.
    QCOMPARE(dialog->Edit13->text(), u"194"_s);
    QCOMPARE(dialog->input().unitItem, u"D01 市政府"_s);
}

void TestCheckoutWindows::memberCard()
{
    db::Query q(db());
    q.setSql(u"insert into fyklxb(klx,sfymm,zk,jfl) values('金卡',:mm,9,1)"_s);
    q.setBool(u"mm"_s, true);
    q.exec();
    q.setSql(u"insert into fkb(khkh,khmc,klx,kbz,ye,kdhzjf) values('K001','张三','金卡','是',:ye,0)"_s);
    q.setMoney(u"ye"_s, Money::fromWhole(500));
    q.exec();
    TFormsygl desk;
    gatherBoth(desk);
    auto dialog = shownDialog(desk.lock(), u"239"_s);

    choose(*dialog, 12);
    dialog->Edit8->setText(u"K001"_s);
    dialog->Edit8Exit();
    QCOMPARE(m_ctx->prompt().lastText(), u"此卡不是非储值卡！"_s);
    QCOMPARE(dialog->Edit10->text(), u"张三"_s);
    QCOMPARE(dialog->Edit12->text(), QString());

    choose(*dialog, 7);
    dialog->Edit8Exit();
    QCOMPARE(dialog->Edit11->shownText(), u"500"_s);
    // Fish at 9: 239 - 9.
    QCOMPARE(dialog->Edit12->text(), u"230"_s);
    QCOMPARE(vars().CardNeedsPassword, u"是"_s);

    dialog->Edit8->setText(u"K404"_s);
    dialog->Edit8Exit();
    QCOMPARE(m_ctx->prompt().lastText(), u"不存在此会员卡号！"_s);
    QCOMPARE(dialog->Edit8->text(), QString());
}


// 确定 posts the bill, previews it on the bill form, closes the dialog; the
// desk shows the emptied work list and the tables are free.
void TestCheckoutWindows::okPostsAndPrints()
{
    QStringList previews;
    TFormqrjz::billPreview() = [&](const report::Report &, const report::DataSource &d, QWidget *) {
        previews << QString::number(d.rowCount());
    };
    TFormsygl desk;
    gatherBoth(desk);
    ModalAnswer answer([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormqrjz *>(w);
        QVERIFY(dialog);
        dialog->Timer1Timer();
        dialog->Edit1->setText(u"300"_s);
        QTest::mouseClick(dialog->spSkinButton5, Qt::LeftButton);
    });
    desk.spSkinButton2Click();
    QVERIFY(answer.wasAnswered());
    QCOMPARE(previews, QStringList{u"3"_s});  // fish merged over both tables, beer, the room fee
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftxhhzb where jzfs = '现金结帐'"_s), 1);
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftb where fjzt = '空闲'"_s), 2);
    QCOMPARE(desk.DBGrid3->model()->rowCount(), 0);
    QCOMPARE(desk.DBGrid2->model()->rowCount(), 0);
    TFormqrjz::billPreview() = nullptr;
}

// A bill form that cannot be laid out (a left margin that is no number)
// leaves the bill posted once: the dialog closes, nothing is posted again.
void TestCheckoutWindows::printFailureKeepsTheBill()
{
    GlobalSettings().PrintLeftMargin = u"abc"_s;
    bool previewed = false;
    TFormqrjz::billPreview() = [&](const report::Report &, const report::DataSource &, QWidget *) { previewed = true; };
    TFormsygl desk;
    gatherBoth(desk);
    ModalAnswer answer([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormqrjz *>(w);
        dialog->Timer1Timer();
        dialog->spSkinButton5Click();
    });
    desk.spSkinButton2Click();
    QVERIFY(answer.wasAnswered());
    QVERIFY(!previewed);
    QVERIFY(!m_ctx->prompt().lastText().isEmpty());
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftxhhzb"_s), 1);
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftjzmxlsb"_s), 0);
    TFormqrjz::billPreview() = nullptr;
}

// A refusal is shown after the rollback and leaves the dialog open.
void TestCheckoutWindows::okRefusalKeepsTheDialog()
{
    TFormsygl desk;
    gatherBoth(desk);
    CheckoutLock lock(db(), u"本机"_s, u"kqm"_s);
    auto dialog = shownDialog(lock, u"239"_s);
    choose(*dialog, 8);
    dialog->spSkinButton5Click();
    QCOMPARE(m_ctx->prompt().lastText(), u"请先选择结帐方式！"_s);
    QVERIFY(dialog->isVisible());
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftxhhzb"_s), 0);
}

void TestCheckoutWindows::amountNoNumberNamesTheField_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");   // a key the field does not take is dropped and marks it
    QTest::addColumn<QString>("message");
    QTest::newRow("received") << 0 << u"Edit1"_s << u"1.2.3"_s << u"1.2.3"_s << u"收到金额格式输入不对！"_s;
    QTest::newRow("discount") << 0 << u"Edit7"_s << u"0.5.1"_s << u"0.5.1"_s << u"优惠金额格式输入不对！"_s;
    QTest::newRow("received with vouchers") << 10 << u"Edit1"_s << u"1..5"_s << u"1..5"_s << u"收到金额格式输入不对！"_s;
    QTest::newRow("vouchers") << 10 << u"Edit7"_s << u"3.0.0"_s << u"3.0.0"_s << u"赠卷金额格式输入不对！"_s;
    QTest::newRow("discount by bank card") << 2 << u"Edit7"_s << u"."_s << u"."_s << u"优惠金额格式输入不对！"_s;
    QTest::newRow("invoice") << 0 << u"Edit3"_s << u"12o"_s << u"12"_s << u"发票金额格式输入不对！"_s;
    QTest::newRow("invoice by bank card") << 2 << u"Edit3"_s << u"1.5.0"_s << u"1.5.0"_s << u"发票金额格式输入不对！"_s;
    QTest::newRow("received for a discount card") << 12 << u"Edit11"_s << u"5o"_s << u"5"_s
                                                  << u"收到金额格式输入不对！"_s;
}

// A received, discount or invoice amount that is no number is named with its
// field's own message, and the focus goes to that field; nothing is posted.
void TestCheckoutWindows::amountNoNumberNamesTheField()
{
    QFETCH(int, method);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    TFormsygl desk;
    gatherBoth(desk);
    CheckoutLock lock(db(), u"本机"_s, u"kqm"_s);
    auto dialog = shownDialog(lock, u"239"_s);
    choose(*dialog, method);
    if (field == u"Edit3"_s)
        dialog->cb1->click();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    auto *edit = dialog->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    QVERIFY(edit->isVisible() && !edit->isReadOnly());
    edit->clear();
    testsupport::type(edit, typed);
    QTest::mouseClick(dialog->spSkinButton5, Qt::LeftButton);
    QCOMPARE(m_ctx->prompt().lastText(), message);
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
    QCOMPARE(edit->selectedText(), shown);
    QCOMPARE(testsupport::scalar(db(), u"select count(*) as expr1001 from ftxhhzb"_s), 0);
}

// The invoice amount takes full-width digits and point as an input method
// commits them, and the bill keeps it.
void TestCheckoutWindows::invoiceTakesFullWidthDigits()
{
    TFormqrjz::billPreview() = [](const report::Report &, const report::DataSource &, QWidget *) {};
    TFormsygl desk;
    gatherBoth(desk);
    auto dialog = shownDialog(desk.lock(), u"239"_s);
    dialog->cb1->click();
    QLineEdit *invoice = dialog->Edit3;
    testsupport::type(invoice, u"１２．５"_s);
    QCOMPARE(invoice->text(), u"12.5"_s);
    QTest::mouseClick(dialog->spSkinButton5, Qt::LeftButton);
    TFormqrjz::billPreview() = nullptr;
    QCOMPARE(m_ctx->prompt().lastText(), QString());
    QCOMPARE(testsupport::scalar(db(), u"select fpje as expr1001 from ftxhhzb"_s), 125000);
}

// A manual rate that is refused shows neither a discounted total nor the
// change for the rate typed on the way to it; unticked, the change is the
// whole total's again.
void TestCheckoutWindows::refusedRateLeavesNoChange()
{
    ManualRate shown;
    tickManualRate(shown);
    if (QTest::currentTestFailed())
        return;
    TFormqrjz *dialog = shown.dialog.get();
    testsupport::type(dialog->Edit1, u"300"_s);
    QCOMPARE(dialog->Edit2->text(), u"61"_s);

    QLineEdit *rate = dialog->Edit15;
    rate->clear();
    testsupport::type(rate, u"1"_s);
    QVERIFY(dialog->LTS->text().startsWith(u"打折后金额:"_s));
    QVERIFY(dialog->Edit2->text() != u"61"_s);
    testsupport::type(rate, u"1"_s);
    QCOMPARE(m_ctx->prompt().lastText(), u"“11”不是有效的折扣！"_s);
    QCOMPARE(dialog->Edit2->text(), QString());
    QCOMPARE(dialog->LTS->text(), QString());

    dialog->cb2->click();
    QCOMPARE(dialog->Edit2->text(), u"61"_s);
}

// A manual rate of a third figure leaves 223.997 on the lines (kept so): the
// screen shows the discounted total to the fen and the change from it; on
// 确定 the change stays the one shown while the bill, previewed, says the
// same amount in its total row, its amount, the amount after the discount
// and in capitals.
void TestCheckoutWindows::oneAmountDueOnScreenAndBill()
{
    ManualRate shown;
    tickManualRate(shown);
    if (QTest::currentTestFailed())
        return;
    TFormqrjz *dialog = shown.dialog.get();
    dialog->Edit15->setText(u"8.333"_s);
    QCOMPARE(dialog->LTS->text(), u"打折后金额:224"_s);
    testsupport::type(dialog->Edit1, u"300"_s);
    QCOMPARE(dialog->Edit2->text(), u"76"_s);
    dialog->Edit7->setText(u"0.5"_s);
    QCOMPARE(dialog->Edit2->text(), u"76.5"_s);

    QHash<QString, QStringList> printed;
    QString changeShown;
    TFormqrjz::billPreview() = [&](const report::Report &form, const report::DataSource &rows, QWidget *) {
        const report::ReportModel model = report::ReportModel::build(form, rows);
        for (const QString &name : {u"QRExpr6"_s, u"qsdje"_s, u"qyfje"_s, u"qzl"_s, u"qdx"_s})
            printed.insert(name, model.textsOf(name));
        changeShown = dialog->Edit2->text();
    };
    dialog->spSkinButton5Click();
    TFormqrjz::billPreview() = nullptr;
    QCOMPARE(m_ctx->prompt().lastText(), QString());
    QCOMPARE(changeShown, u"76.5"_s);
    QCOMPARE(printed.value(u"QRExpr6"_s), QStringList{u"224.00"_s});
    QCOMPARE(printed.value(u"qsdje"_s), QStringList{u"224"_s});
    QCOMPARE(printed.value(u"qyfje"_s), QStringList{u"0.5"_s});
    QCOMPARE(printed.value(u"qzl"_s), QStringList{u"223.5"_s});
    QCOMPARE(printed.value(u"qdx"_s), QStringList{u"贰佰贰拾叁元伍角整"_s});
    // The stored amount due is the lines' sum less the discount, as before.
    QCOMPARE(testsupport::scalar(db(), u"select zkhje as expr1001 from ftxhhzb"_s), 2234970);
}

QTEST_MAIN(TestCheckoutWindows)
#include "tst_checkoutwindows.moc"
