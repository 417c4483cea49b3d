/*
 * Builds the tablet main window: a row of six toolbar buttons over an MDI area, a four-cell status
 * bar, and two single-shot timers. FormShow, the core::ShownOnce override, opens the local file;
 * Timer1 then shows the login, and failure of either ends the program. Ordering and overview
 * windows are frameless, maximised MDI children that delete themselves on close and are tracked by
 * QPointer. A closed one therefore reads as null and is rebuilt on the next request. Login and
 * modal dialogs go through replaceable runner functions, and cross-window state such as the table
 * number and the opened flag lives in vars().
 */
#include "tablet/ui/tabletmain.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "tablet/ui/dccx.h"
#include "tablet/ui/dcgl.h"
#include "core/ui/formabout.h"
#include "tablet/localfile.h"
#include "core/ui/loginfm.h"
#include "tablet/ui/tabletktgl.h"
#include "tablet/tabletorders.h"
#include "tablet/ui/touchparts.h"
#include "tablet/ui/xzsj.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tablet {

namespace {

const QString Caption = u"Zantrel平板电脑点菜系统"_s;

// Success is read from vars().LoginOk, not from exec()'s return value.
bool runLoginDialog(TFormmain *owner)
{
    Tloginfm dialog(owner, true);
    dialog.exec();
    return vars().LoginOk;
}

// The background drawn when "index.bmp" is not delivered beside the program.
QImage drawnBackground(const QSize &size)
{
    // Grown to at least 200x200 so an MDI area that has no size yet still gives a drawable image.
    // Font sizes scale with the width: at 1280 the title is 1280/26 = 49 px and the subtitle
    // 1280/60 = 21 px. At 200 wide, 7 and 3 fall back to the floors of 28 and 16.
    QImage image(size.expandedTo(QSize(200, 200)), QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, image.height());
    g.setColorAt(0, QColor(0x2f, 0x5d, 0x8a));
    g.setColorAt(1, QColor(0x15, 0x2e, 0x4a));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(255, 255, 255, 200));
    QFont f = p.font();
    f.setPixelSize(qMax(28, image.width() / 26));
    f.setBold(true);
    p.setFont(f);
    // Cutting a sixth off the bottom lifts the title above centre; the subtitle is pushed below
    // centre by moving the top down an eighth.
    p.drawText(image.rect().adjusted(0, 0, 0, -image.height() / 6), Qt::AlignCenter, u"平板电脑点菜系统"_s);
    f.setPixelSize(qMax(16, image.width() / 60));
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 150));
    p.drawText(image.rect().adjusted(0, image.height() / 8, 0, 0), Qt::AlignCenter,
               u"点餐 · 点菜情况查询 · 数据上传 · 后台数据下载"_s);
    return image;
}

} // namespace

// m_bdado is only configured here from the local file's settings; FormShow opens it. By default
// the login runs runLoginDialog and dialogs run through exec().
TFormmain::TFormmain(const QString &programFolder, QWidget *parent)
    : core::ShownOnce<QMainWindow>(parent), m_folder(programFolder), m_bdado(localFileSettings(localFilePath(programFolder))),
      m_mdi(new QMdiArea(this)), Timer1(new QTimer(this)), Timer2(new QTimer(this)), m_loginRunner(runLoginDialog),
      m_dialogRunner([](QDialog *d) { d->exec(); })
{
    setObjectName(u"Formmain"_s);
    setWindowTitle(Caption);
    m_mdi->setObjectName(u"sbimg"_s);

    auto *panel = new QWidget(this);
    panel->setObjectName(u"spSkinPanel1"_s);
    panel->setStyleSheet(u"#spSkinPanel1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f7fb, "
                         "stop:1 #d9e3ee); border-bottom: 1px solid #9fb3c8; }"_s);
    auto *buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(12, 10, 12, 10);
    buttons->setSpacing(12);
    // Each entry holds the address of a member pointer, so one loop creates all six buttons, and
    // their order here is their left-to-right order.
    struct Def {
        QPushButton **button;
        const char16_t *name;
        const char16_t *text;
        QStyle::StandardPixmap icon;
    };
    const Def defs[] = {
        {&spSkinSpeedButton4, u"spSkinSpeedButton4", u"点餐", QStyle::SP_FileDialogNewFolder},
        {&spSkinSpeedButton10, u"spSkinSpeedButton10", u"点菜情况查询", QStyle::SP_FileDialogDetailedView},
        {&spSkinSpeedButton7, u"spSkinSpeedButton7", u"后台数据下载", QStyle::SP_ArrowDown},
        {&spSkinSpeedButton1, u"spSkinSpeedButton1", u"清空所有点菜记录", QStyle::SP_TrashIcon},
        {&spSkinSpeedButton11, u"spSkinSpeedButton11", u"在线帮助", QStyle::SP_MessageBoxInformation},
        {&spSkinSpeedButton12, u"spSkinSpeedButton12", u"打开帮助文件", QStyle::SP_DialogHelpButton},
    };
    for (const Def &d : defs) {
        *d.button = core::control<QPushButton>(panel, QString::fromUtf16(d.name), QString::fromUtf16(d.text), touchLook(u"toolbar"_s));
        (*d.button)->setIcon(style()->standardIcon(d.icon));
        (*d.button)->setIconSize(QSize(28, 28));
        buttons->addWidget(*d.button);
    }
    buttons->addStretch();
    // Once the tone is green or blue, the [tone="toolbar"] rule of the style sheet no longer
    // matches, so the same sizes are set inline below.
    spSkinSpeedButton4->setProperty("tone", u"green"_s);
    spSkinSpeedButton10->setProperty("tone", u"blue"_s);
    for (QPushButton *b : {spSkinSpeedButton4, spSkinSpeedButton10})
        b->setStyleSheet(u"min-height: 72px; min-width: 150px; font-size: 19px;"_s);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(m_mdi, 1);
    setCentralWidget(central);

    statusBar()->setObjectName(u"sb1"_s);
    // Cells 0 and 2 are fixed captions; showStatus fills cell 1 with the operator and cell 3 with
    // the date.
    const QString captions[4] = {u"当前操作员："_s, QString(), u"日期："_s, QString()};
    for (int i = 0; i < 4; ++i) {
        sb1Panels[i] = new QLabel(captions[i], this);
        sb1Panels[i]->setObjectName(u"sb1_panel%1"_s.arg(i));
        sb1Panels[i]->setFixedWidth(160);
        statusBar()->addWidget(sb1Panels[i]);
    }

    Timer1->setObjectName(u"Timer1"_s);
    // The login comes about one second after FormShow starts the timer, over a window that is
    // already visible.
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    Timer2->setObjectName(u"Timer2"_s);
    Timer2->setSingleShot(true);
    Timer2->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TFormmain::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TFormmain::Timer2Timer);
    connect(spSkinSpeedButton4, &QPushButton::clicked, this, &TFormmain::spSkinSpeedButton4Click);
    connect(spSkinSpeedButton10, &QPushButton::clicked, this, &TFormmain::spSkinSpeedButton10Click);
    connect(spSkinSpeedButton7, &QPushButton::clicked, this, &TFormmain::spSkinSpeedButton7Click);
    connect(spSkinSpeedButton1, &QPushButton::clicked, this, &TFormmain::spSkinSpeedButton1Click);
    connect(spSkinSpeedButton11, &QPushButton::clicked, this, &TFormmain::spSkinSpeedButton11Click);
    connect(spSkinSpeedButton12, &QPushButton::clicked, this, &TFormmain::spSkinSpeedButton12Click);
    resize(1280, 800);
}

TFormmain::~TFormmain()
{
    // The windows over the local file go before its connection.
    closeChildren();
}

TFormdcgl *TFormmain::orderingWindow() const { return Formdcgl; }
TFormdccx *TFormmain::overviewWindow() const { return Formdccx; }

void TFormmain::FormShow()
{
    // If the local file cannot be opened, the program ends at once with exit code 0, before the
    // timers or the login start.
    if (!openLocalFile(m_bdado, localFilePath(m_folder))) {
        core::showPlain(u"bddata error"_s);
        close();
        core::Context::current().terminator().terminate(0);
        return;
    }
    vars().ChildTop = 0;
    vars().ChildLeft = 0;
    // Replaced by the start of today once the login succeeds.
    vars().BusinessDate = core::now();
    loadBackground();
    Timer1->start();
    Timer2->start();
    setWindowTitle(Caption + u"  "_s);
}

void TFormmain::loadBackground()
{
    // index.bmp is re-read from disk on every call, including each resize after the first show.
    // When it is missing, a drawn picture of the current size is used.
    m_background = QImage(QDir(m_folder).filePath(u"index.bmp"_s));
    // expandedTo(1,1) keeps scaled() from receiving an empty size before layout; IgnoreAspectRatio
    // stretches the picture to fill the area.
    const QImage picture = m_background.isNull() ? drawnBackground(m_mdi->size())
                                                 : m_background.scaled(m_mdi->size().expandedTo(QSize(1, 1)),
                                                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_mdi->setBackground(QBrush(picture));
}

void TFormmain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Before the first show the background is skipped, since FormShow loads it then.
    if (wasShown())
        loadBackground();
}

void TFormmain::Timer1Timer()
{
    Timer1->stop();
    // A failed or cancelled login closes the window and ends the program with code 0.
    if (!m_loginRunner(this)) {
        close();
        core::Context::current().terminator().terminate(0);
        return;
    }
    vars().BusinessDate = core::today().startOfDay();
    showStatus();
}

void TFormmain::Timer2Timer()
{
    // Does nothing beyond stopping itself.
    Timer2->stop();
}

void TFormmain::showStatus()
{
    sb1Panels[1]->setText(vars().CurrentOperator);
    sb1Panels[3]->setText(core::today().toString(u"yyyy-MM-dd"_s));
}

// Deleting each subwindow also deletes its widget, which clears the Formdcgl and Formdccx pointers
// immediately rather than after a deferred close.
void TFormmain::closeChildren()
{
    // Gone at once, so that a window opened next is a new one.
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        delete sub;
}

QMdiSubWindow *TFormmain::addChild(QWidget *child)
{
    QMdiSubWindow *frame = m_mdi->addSubWindow(child);
    // With WA_DeleteOnClose, closing a child frees it and nulls its QPointer, so the next request
    // builds a new one.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    frame->showMaximized();
    return frame;
}

void TFormmain::openOrdering()
{
    // parentWidget() is the QMdiSubWindow that addChild wrapped around the window, so an existing
    // ordering window is only activated.
    if (Formdcgl) {
        m_mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(Formdcgl->parentWidget()));
        return;
    }
    Formdcgl = new TFormdcgl(m_bdado);
    addChild(Formdcgl);
}

void TFormmain::spSkinSpeedButton4Click()
{
    // All children are closed first, so the ordering window opened below is new and reads the
    // newly opened table. The dialog lives in its own scope and is destroyed before that window is
    // built; only a successful open goes on.
    closeChildren();
    vars().CurrentTableNo.clear();
    {
        TFormktgl dialog(m_bdado, this);
        dialog.Edit3->clear();
        m_dialogRunner(&dialog);
    }
    if (!vars().TabletTableOpened)
        return;
    openOrdering();
}

void TFormmain::spSkinSpeedButton10Click()
{
    vars().CurrentTableNo.clear();
    closeChildren();
    if (Formdccx)
        return;
    // The overview gets a callback that opens the ordering window inside this main window;
    // openOrdering closes no children, so the overview stays open behind it.
    Formdccx = new TFormdccx(m_bdado, dbhouse().adoacccon, [this] { openOrdering(); });
    addChild(Formdccx);
}

void TFormmain::spSkinSpeedButton7Click()
{
    // Takes both the server connection and the local file; it runs through m_dialogRunner so tests
    // can drive it.
    TFormxzsj dialog(dbhouse().adoacccon, m_bdado, this);
    m_dialogRunner(&dialog);
}

void TFormmain::spSkinSpeedButton1Click()
{
    if (!core::askYesNo(u"您确定要清空所有本地的点餐记录吗？"_s))
        return;
    // The success message appears only when clearAll ran without a failure caught by guarded.
    if (core::guarded([&] { TabletOrders(m_bdado).clearAll(); }))
        core::showPlain(u"清除成功！"_s);
}

void TFormmain::spSkinSpeedButton11Click()
{
    TFormabout about(this, true);
    m_dialogRunner(&about);
}

void TFormmain::spSkinSpeedButton12Click()
{
    // The manual opens with the system's default handler; openUrl's result is not checked, so a
    // missing file gives no message here.
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QDir(m_folder).filePath(u"平板电脑点菜系统增强版操作说明.doc"_s)));
}

} // namespace tablet
