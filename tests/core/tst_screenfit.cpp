// The windows on a small screen: the main window fills the screen, every
// child window of the program fits the main window of a small screen with
// every text readable, and Qt's own dialogs speak Chinese.

#include "apps/ledrova/backofficewindows.h"
#include "cards/ui/czpzb.h"
#include "checkout/ui/qrjzbj.h"
#include "checkout/ui/qrqkbj.h"
#include "checkout/ui/sgyh.h"
#include "core/ui/brdateform.h"
#include "core/ui/dialogfm.h"
#include "core/ui/formabout.h"
#include "core/ui/forminputbox.h"
#include "core/ui/formqxmm.h"
#include "core/ui/mmlr1_fm.h"
#include "core/ui/mmlr99_fm.h"
#include "core/ui/tsfm.h"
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
#include "core/ui/formmain.h"
#include "tests/support/screenfit.h"
#include "tests/support/testcontext.h"
#include "core/ui/widgetparts.h"
#include "core/ui/widgetservices.h"
#include "core/ui/windowregistry.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using testsupport::TestContext;

class TestScreenFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { m_ctx = std::make_unique<TestContext>(); }
    void cleanup()
    {
        core::WindowRegistry::instance().reset();
        m_ctx.reset();
    }

    void mainWindowFillsTheScreen();
    void layoutFaultsAreFound();
    void childWindowsFitASmallScreen_data();
    void childWindowsFitASmallScreen();
    void dialogsFitASmallScreen_data();
    void dialogsFitASmallScreen();
    void standardButtonsSpeakChinese();
    void fileDialogSpeaksChinese();
    void dialogsOpenInTheMiddle();

private:
    std::unique_ptr<TestContext> m_ctx;
};

// A dialog as the windows build theirs: controls in a layout, no size given.
static void fillDialog(QDialog *dialog)
{
    auto *layout = new QVBoxLayout(dialog);
    for (int i = 0; i < 8; ++i)
        layout->addWidget(new QLineEdit(dialog));
    dialog->setMinimumWidth(420);
}

// The login follows the main window's first paint at once; these tests look
// at the windows only.
static bool noLogin(TFormmain *)
{
    return true;
}

void TestScreenFit::initTestCase()
{
    ledrova::registerBackOfficeWindows();
}

void TestScreenFit::mainWindowFillsTheScreen()
{
    TFormmain main;
    main.setLoginRunner(noLogin);
    core::showMaximisedOnScreen(&main);
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCOMPARE(main.frameGeometry(), main.screen()->availableGeometry());
}

void TestScreenFit::childWindowsFitASmallScreen_data()
{
    QTest::addColumn<QString>("windowClass");
    for (const QString &windowClass : core::WindowRegistry::instance().windowClasses())
        QTest::newRow(qPrintable(windowClass)) << windowClass;
}

using DialogFactory = std::function<QWidget *()>;
Q_DECLARE_METATYPE(DialogFactory)

void TestScreenFit::dialogsFitASmallScreen_data()
{
    QTest::addColumn<DialogFactory>("make");
    const QList<std::pair<const char *, DialogFactory>> dialogs{
        {"TBrDateForm", [] { return new TBrDateForm; }},
        {"TDialogfm", [] { return new TDialogfm; }},
        {"TFormabout", [] { return new TFormabout; }},
        {"TForminputbox", [] { return new TForminputbox; }},
        {"TFormqxmm", [] { return new TFormqxmm; }},
        {"Tmmlr1_fm", [] { return new Tmmlr1_fm; }},
        {"Tmmlr99_fm", [] { return new Tmmlr99_fm; }},
        {"Ttsfm", [] { return new Ttsfm; }},
        {"TFormsgyh", [] { return new TFormsgyh; }},
        {"Tformqrjzbj", [] { return new Tformqrjzbj(QStringLiteral("XH26031500900001")); }},
        {"TFormqrqkbj", [] { return new TFormqrqkbj(QStringLiteral("XH26031500900001")); }},
        {"TFormczkhcx", [] { return new TFormczkhcx({}); }},
        {"TFormktgl", [] { return new TFormktgl; }},
        {"TFormktxg", [] { return new TFormktxg(QStringLiteral("A01")); }},
        {"TFormtc", [] { return new TFormtc(QStringLiteral("A01")); }},
        {"TFormtdgl", [] { return new TFormtdgl(QStringLiteral("A01"), 1); }},
        {"TFormzsgl", [] { return new TFormzsgl(QStringLiteral("A01"), 1); }},
        {"TFormxgft", [] { return new TFormxgft; }},
        {"TFormxzft", [] { return new TFormxzft; }},
        {"TFormxhjz", [] { return new TFormxhjz; }},
        {"TFormxztc", [] { return new TFormxztc; }},
        {"TFormxgsfxm", [] { return new TFormxgsfxm; }},
        {"TFormxzsfxm", [] { return new TFormxzsfxm; }},
    };
    for (const auto &[name, make] : dialogs)
        QTest::newRow(name) << make;
}

// The program's dialogs, shown as it opens them, fit a small screen and can
// be read whole.
void TestScreenFit::dialogsFitASmallScreen()
{
    QFETCH(DialogFactory, make);
    std::unique_ptr<QWidget> dialog(make());
    testsupport::checkDialogFitsSmallScreen(dialog.get());
}

// The check itself, on a row squeezed below what its texts need: a caption
// drawn over the field beside it, a caption cut by its own width, a framed
// panel of which only its top edge shows.
void TestScreenFit::layoutFaultsAreFound()
{
    QWidget window;
    window.resize(400, 200);
    auto *caption = new QLabel(QStringLiteral("消费日期从"), &window);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setGeometry(10, 10, caption->sizeHint().width(), 24);
    auto *field = new QLineEdit(&window);
    field->setObjectName(QStringLiteral("field"));
    field->setGeometry(10 + caption->sizeHint().width() / 2, 10, 100, 24);
    auto *cut = new QLabel(QStringLiteral("桌号：01 大厅1号"), &window);
    cut->setObjectName(QStringLiteral("cut"));
    cut->setAlignment(Qt::AlignCenter);
    cut->setGeometry(10, 60, cut->sizeHint().width() / 2, 24);
    auto *panel = new QFrame(&window);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(0, 198, 400, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QStringList faults = testsupport::layoutFaults(&window);
    QCOMPARE(faults.size(), 3);
    QVERIFY2(faults.filter(QStringLiteral("caption \"消费日期从\" runs into field")).size() == 1, qPrintable(faults.join(u'|')));
    QVERIFY2(faults.filter(QStringLiteral("cut \"桌号：01 大厅1号\" is cut")).size() == 1, qPrintable(faults.join(u'|')));
    QVERIFY2(faults.filter(QStringLiteral("only an edge of panel shows (400 x 2)")).size() == 1, qPrintable(faults.join(u'|')));

    // Laid out side by side at their own sizes, the same controls are clear.
    field->move(caption->geometry().right() + 6, 10);
    cut->resize(cut->sizeHint());
    panel->move(0, 150);
    QCOMPARE(testsupport::layoutFaults(&window), QStringList());
}

void TestScreenFit::childWindowsFitASmallScreen()
{
    QFETCH(QString, windowClass);
    testsupport::checkFitsSmallScreen(windowClass);
}

void TestScreenFit::standardButtonsSpeakChinese()
{
    QVERIFY(core::loadChineseTranslations());
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QCOMPARE(box.button(QDialogButtonBox::Open)->text(), QStringLiteral("打开"));
    QCOMPARE(QLocale().language(), QLocale::Chinese);
}

void TestScreenFit::fileDialogSpeaksChinese()
{
    // Every text of the file dialog but the names: labels, column headers,
    // a file's size, type and date, on a machine whose system locale is not Chinese.
    QVERIFY(core::loadChineseTranslations());
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("账单")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();
    std::unique_ptr<QFileDialog> dialog(
        core::WidgetFileDialogs::makeDialog(nullptr, QStringLiteral("选择文件"), folder.path(), QString()));
    dialog->show();
    const auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(view);
    const QAbstractItemModel *model = view->model();
    QTRY_COMPARE(model->rowCount(view->rootIndex()), 1);

    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QStringList texts;
    for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
        texts << model->headerData(column, Qt::Horizontal).toString()
              << model->index(0, column, view->rootIndex()).data().toString();
    }
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts << QString(label->text()).remove(QRegularExpression(QStringLiteral("\\(&.\\)")));  // shortcut keys
    for (const QString &text : std::as_const(texts))
        QVERIFY2(!text.contains(latin), qPrintable(text));
    QVERIFY(texts.contains(QStringLiteral("账单")));
    const QStringList dates = texts.filter(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$")));
    QVERIFY2(dates.size() == 1, qPrintable(texts.join(u'|')));
    QVERIFY(view->header()->sectionSize(3) > view->fontMetrics().horizontalAdvance(dates.first()));  // not cut off
}

void TestScreenFit::dialogsOpenInTheMiddle()
{
    // Placed by the program while it is built, before any layout has sized
    // it (the table, order and password dialogs do so).
    QDialog centred;
    fillDialog(&centred);
    core::centreOnScreen(&centred);
    centred.show();
    QVERIFY(QTest::qWaitForWindowExposed(&centred));
    const QPoint middle = centred.screen()->availableGeometry().center();
    QVERIFY2((centred.frameGeometry().center() - middle).manhattanLength() <= 2,
             qPrintable(QStringLiteral("opened at %1,%2").arg(centred.x()).arg(centred.y())));
}

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
