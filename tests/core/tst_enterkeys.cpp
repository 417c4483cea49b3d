// Enter in the back office's dialogs: pressed in every field and grid of
// each dialog (ending an edit of a grid's cell too), it adds, saves or posts
// nothing and presses no button, except where the dialog gives Enter a
// command of its own (Enter in the items list of the order entry adds the
// item).

#include "cards/cardrecharge.h"
#include "cards/ui/czpzb.h"
#include "checkout/checkoutlock.h"
#include "checkout/ui/qrjz.h"
#include "checkout/ui/qrjzbj.h"
#include "checkout/ui/qrqkbj.h"
#include "checkout/ui/sgyh.h"
#include "core/dbhouse.h"
#include "core/ui/brdateform.h"
#include "core/ui/dialogfm.h"
#include "core/ui/formabout.h"
#include "core/ui/forminputbox.h"
#include "core/ui/formqxmm.h"
#include "core/ui/formylan.h"
#include "core/ui/loginfm.h"
#include "core/ui/mmlr1_fm.h"
#include "core/ui/mmlr99_fm.h"
#include "core/ui/tsfm.h"
#include "stock_reports/ui/reportwindows.h"
#include "tables/items/itemdialog.h"
#include "tables/ui/ktgl.h"
#include "tables/ui/ktxg.h"
#include "tables/ui/tc.h"
#include "tables/ui/tdgl.h"
#include "tables/ui/xgft.h"
#include "tables/ui/xhjz.h"
#include "tables/ui/xzft.h"
#include "tables/ui/xztc.h"
#include "tables/ui/zsgl.h"
#include "tests/checkout/checkoutrows.h"
#include "tests/support/enterkeys.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime Now(QDate(2026, 3, 15), QTime(20, 0, 0));

// What a dialog needs around it while it is open.
struct Opened {
    std::unique_ptr<checkout::CheckoutLock> lock;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<QWidget> dialog;
};

using DialogFactory = std::function<Opened()>;

template <class Dialog>
Opened plain(std::unique_ptr<Dialog> dialog)
{
    Opened o;
    o.dialog = std::move(dialog);
    return o;
}

} // namespace

Q_DECLARE_METATYPE(DialogFactory)

class TestEnterKeys : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_ctx.reset(); }

    void enterDoesOnlyWhatTheDialogAsks_data();
    void enterDoesOnlyWhatTheDialogAsks();

private:
    std::unique_ptr<TFormxhjz> orderEntry();

    std::unique_ptr<testsupport::TestContext> m_ctx;
    qint64 m_line = 0;
};

// An occupied table A01 with one line, the items and cards of the credit
// bills, a credit bill (XHB01) and a signed bill (XHB02) to settle.
void TestEnterKeys::init()
{
    m_ctx = std::make_unique<testsupport::TestContext>();
    m_ctx->clock().set(Now);
    vars().CurrentOperator = u"kqm"_s;
    checkoutrows::addCreditFixture(db());
    QCOMPARE(checkoutrows::postCreditBill(db(), u"B01"_s, 1), u"XHB01"_s);
    QCOMPARE(checkoutrows::postCreditBill(db(), u"B02"_s, 11, u"D01 华兴公司"_s), u"XHB02"_s);
    checkoutrows::addTable(db(), {u"A01"_s});
    m_line = checkoutrows::addLine(db(), u"A01"_s, u"红烧鱼"_s, 1, u"30"_s, u"30"_s);
}

std::unique_ptr<TFormxhjz> TestEnterKeys::orderEntry()
{
    auto w = std::make_unique<TFormxhjz>();
    w->Edit3->setText(u"A01"_s);
    w->GroupBox2->setTitle(u"A01 大厅->消费清单"_s);
    return w;
}

void TestEnterKeys::enterDoesOnlyWhatTheDialogAsks_data()
{
    QTest::addColumn<DialogFactory>("open");
    QTest::addColumn<QStringList>("asked");  // fields where Enter has a command of its own

    const auto row = [](const char *name, DialogFactory open, QStringList asked = {}) {
        QTest::newRow(name) << open << asked;
    };
    // Order entry: Enter in the items list adds the item.
    row("TFormxhjz", [this] { return plain(orderEntry()); }, {u"DBGrid2"_s});
    row("TFormtdgl", [this] { return plain(std::make_unique<TFormtdgl>(u"A01"_s, m_line)); });
    row("TFormzsgl", [this] { return plain(std::make_unique<TFormzsgl>(u"A01"_s, m_line)); });
    row("TFormktxg", [] { return plain(std::make_unique<TFormktxg>(u"A01"_s)); });
    row("TFormtc", [] { return plain(std::make_unique<TFormtc>(u"A01"_s)); });
    row("TFormktgl", [] { return plain(std::make_unique<TFormktgl>()); });
    // Table setup: Enter in the fee field saves.
    row("TFormxzft", [] { return plain(std::make_unique<TFormxzft>()); }, {u"Edit4"_s});
    row("TFormxgft", [] { return plain(std::make_unique<TFormxgft>()); }, {u"Edit4"_s});
    row("TFormxztc", [] { return plain(std::make_unique<TFormxztc>()); });
    // Items: Enter in the last field saves.
    row("TFormxzsfxm", [] { return plain(std::make_unique<TFormxzsfxm>()); }, {u"Edit4"_s});
    row("TFormxgsfxm", [] { return plain(std::make_unique<TFormxgsfxm>()); }, {u"Edit4"_s});
    row("TFormqrjz", [] {
        Opened o;
        o.lock = std::make_unique<checkout::CheckoutLock>(dbhouse().adoacccon, u"desk-1"_s, u"kqm"_s);
        auto dialog = std::make_unique<TFormqrjz>(*o.lock);
        dialog->Edit5->setText(u"30"_s);
        dialog->show();
        dialog->Timer1Timer();
        o.dialog = std::move(dialog);
        return o;
    });
    row("TFormsgyh", [] { return plain(std::make_unique<TFormsgyh>()); });
    row("TFormqrqkbj", [] { return plain(std::make_unique<TFormqrqkbj>(u"XHB01"_s)); });
    row("Tformqrjzbj", [] { return plain(std::make_unique<Tformqrjzbj>(u"XHB02"_s)); });
    row("TFormxhmx", [] {
        auto view = std::make_unique<reportui::TFormxhmx>();
        view->open(u"XHB01"_s);
        return plain(std::move(view));
    });
    // The card picker of the recharge: Enter in its list picks the card.
    row("TFormczkhcx", [] {
        const QList<cards::RechargeCard> found = cards::CardRecharge(dbhouse().adoacccon).lookup(u"8001"_s);
        return plain(std::make_unique<TFormczkhcx>(found));
    }, {u"DBGrid1"_s});
    // Card passwords: Enter in the last field accepts.
    row("Tmmlr1_fm", [] { return plain(std::make_unique<Tmmlr1_fm>()); }, {u"Edit3"_s});
    row("Tmmlr99_fm", [] { return plain(std::make_unique<Tmmlr99_fm>()); }, {u"Edit3"_s});
    // The date picker: Enter in the calendar confirms.
    row("TBrDateForm", [] { return plain(std::make_unique<TBrDateForm>()); }, {u"Calendar"_s});
    row("TForminputbox", [] { return plain(std::make_unique<TForminputbox>()); });
    // The cancel password: its "确定" is the dialog's default button.
    row("TFormqxmm", [] { return plain(std::make_unique<TFormqxmm>()); }, {u"Edit1"_s});
    row("TDialogfm", [] { return plain(std::make_unique<TDialogfm>()); });
    row("Ttsfm", [] { return plain(std::make_unique<Ttsfm>()); });
    row("TFormabout", [] { return plain(std::make_unique<TFormabout>()); });
    row("TFormylan", [] { return plain(std::make_unique<TFormylan>()); });
    row("Tloginfm", [] {
        Opened o;
        o.owner = std::make_unique<QWidget>();
        o.dialog = std::make_unique<Tloginfm>(o.owner.get());
        return o;
    });
}

void TestEnterKeys::enterDoesOnlyWhatTheDialogAsks()
{
    QFETCH(DialogFactory, open);
    QFETCH(QStringList, asked);
    Opened opened = open();
    const QStringList faults =
        testsupport::enterFaults(opened.dialog.get(), [] { return testsupport::wholeDatabase(dbhouse().adoacccon); }, asked);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
}

QTEST_MAIN(TestEnterKeys)
#include "tst_enterkeys.moc"
