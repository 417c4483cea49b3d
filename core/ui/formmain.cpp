/*
 * Runs the back-office main window: an MDI area, a menu bar and a left toolbar built from the
 * shared command table, and a four-label status bar. Menus fill on first opening; each action is
 * enabled by the operator's granted commands and by whether its window class is registered, and
 * runCommand checks both again before opening a window modally or in the MDI area. FormShow starts
 * two single-shot timers: after one second the login runs and a failed login closes and terminates
 * the program; after two seconds the form kept as Formjfdhcxbb is hidden if visible. Closing
 * writes the operator's exit log entry, then closes the child windows.
 */
#include "core/ui/formmain.h"
#include "core/ui/dbguard.h"
#include "core/commandtable.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/login.h"
#include "core/ui/loginfm.h"
#include "core/ui/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

using core::WindowRegistry;

namespace {
const QString NoRight = QStringLiteral("您没有此操作权限");
const QString NotProvided = QStringLiteral("此功能的窗口尚未提供");
const QString ExitCommand = QStringLiteral("ifmessageboxhandlembiconquestionormbyesnoidyesthen1");

// The dialog's exit code is not used: only the shared LoginOk flag read after exec() decides the
// result.
bool runLoginDialog(TFormmain *owner)
{
    Tloginfm dialog(owner);
    dialog.exec();
    return vars().LoginOk;
}
} // namespace

TFormmain::TFormmain(QWidget *parent)
    : core::ShownOnce<QMainWindow>(parent), m_mdi(new QMdiArea(this)), Timer1(new QTimer(this)), Timer2(new QTimer(this)),
      m_loginRunner(runLoginDialog)
{
    setObjectName(QStringLiteral("Formmain"));
    setWindowTitle(QStringLiteral("平板电脑点菜系统增强版后台管理"));
    m_mdi->setObjectName(QStringLiteral("sbimg"));
    setCentralWidget(m_mdi);
    buildMenu();
    buildToolbar();
    buildStatusBar();

    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Both timers are single-shot, so each start in FormShow gives exactly one tick.
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFormmain::Timer1Timer);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setSingleShot(true);
    Timer2->setInterval(2000);
    connect(Timer2, &QTimer::timeout, this, &TFormmain::Timer2Timer);
    resize(1180, 760);
}

void TFormmain::buildMenu()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // The menu bar shows only the menus' captions: a menu's items are made
    // when it first opens, not before the main window and the login can show.
    // A menu with a shortcut is filled at once, so that its key works.
    for (const core::CommandMenu &menuDef : core::commandMenus()) {
        QMenu *menu = menuBar()->addMenu(menuDef.caption);
        menu->setObjectName(menuDef.name);
        menu->setToolTipsVisible(true);
        // A menu counts as having a shortcut if any of its items has a non-empty one.
        const bool hasShortcut = std::any_of(menuDef.items.cbegin(), menuDef.items.cend(),
                                             [](const core::CommandItem &item) { return !item.shortcut.isEmpty(); });
        if (hasShortcut)
            fillMenu(menu, menuDef);
        else
            connect(menu, &QMenu::aboutToShow, this, [this, menu, &menuDef] { fillMenu(menu, menuDef); });
    }
}

void TFormmain::fillMenu(QMenu *menu, const core::CommandMenu &menuDef)
{
    // Any existing action marks the menu as filled, so repeated calls from aboutToShow,
    // fillAllMenus and menuAction add nothing twice.
    if (!menu->actions().isEmpty())
        return;
    for (const core::CommandItem &item : menuDef.items) {
        QAction *action = item.separator ? menu->addSeparator() : menu->addAction(item.caption);
        action->setObjectName(item.name);
        action->setVisible(item.visible);
        if (!item.shortcut.isEmpty())
            action->setShortcut(QKeySequence(item.shortcut));
        // Separators are recorded under their names too; applyRights skips them.
        m_actions.insert(item.name, action);
        if (item.separator)
            continue;
        // The N9 help item, N4 and the item named ExitCommand get their own slots; every other
        // item runs through runCommand by its name.
        if (item.name == QLatin1String("N9"))
            connect(action, &QAction::triggered, this, &TFormmain::N9Click);
        else if (item.name == QLatin1String("N4"))
            connect(action, &QAction::triggered, this, &TFormmain::N4Click);
        else if (item.name == ExitCommand)
            connect(action, &QAction::triggered, this, &QWidget::close);
        else
            connect(action, &QAction::triggered, this, [this, name = item.name] { runCommand(name); });
    }
    // Rights are applied after each fill, because the actions of a menu not yet filled did not
    // exist when rights were last applied.
    applyRights();
}

void TFormmain::fillAllMenus()
{
    for (const core::CommandMenu &menuDef : core::commandMenus()) {
        // Menus are found by the object name buildMenu gave them, among the menu bar's direct
        // children only.
        if (auto *menu = menuBar()->findChild<QMenu *>(menuDef.name, Qt::FindDirectChildrenOnly))
            fillMenu(menu, menuDef);
    }
}

QAction *TFormmain::menuAction(const QString &componentName)
{
    // Filling every menu first lets the toolbar find actions of menus that were never opened.
    fillAllMenus();
    return m_actions.value(componentName);
}

void TFormmain::buildToolbar()
{
    QToolBar *bar = new QToolBar(QStringLiteral("spSkinPanel1"), this);
    bar->setObjectName(QStringLiteral("spSkinPanel1"));
    bar->setMovable(false);
    bar->setFixedWidth(140);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::LeftToolBarArea, bar);
    for (const core::ToolbarButton &b : core::toolbarButtons()) {
        auto *button = new QToolButton(bar);
        button->setObjectName(b.name);
        button->setText(b.caption);
        button->setMinimumHeight(44);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        bar->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, command = b.command] { runToolbarCommand(command); });
    }
}

void TFormmain::buildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("sb1"));
    // Even panels hold fixed captions and odd ones the values showStatus writes: panel 1 the
    // operator, panel 3 the date.
    const QString captions[4] = {QStringLiteral("当前操作员："), QString(), QStringLiteral("日期："), QString()};
    for (int i = 0; i < 4; ++i) {
        sb1Panels[i] = new QLabel(captions[i], this);
        sb1Panels[i]->setObjectName(QStringLiteral("sb1_panel%1").arg(i));
        sb1Panels[i]->setFixedWidth(160);
        if (i % 2 == 0)
            sb1Panels[i]->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(sb1Panels[i]);
    }
}

bool TFormmain::commandAvailable(const QString &componentName) const
{
    const core::CommandItem *item = core::findCommand(componentName);
    // An unknown command is never available; a command with no window class needs no registered
    // window.
    return item && (item->windowClass.isEmpty() || WindowRegistry::instance().isProvided(item->windowClass));
}

void TFormmain::applyRights()
{
    const QStringList &granted = vars().GrantedCommands;
    for (const core::CommandMenu &menu : core::commandMenus()) {
        for (const core::CommandItem &item : menu.items) {
            QAction *action = m_actions.value(item.name);
            if (!action || item.separator)
                continue;
            const bool allowed = core::commandAllowed(item.name, granted);
            const bool available = commandAvailable(item.name);
            // Enabled only when the operator holds the right and the window class is provided.
            action->setEnabled(allowed && available);
            // Hidden commands (backup and restore) show only to operators who hold them.
            if (!item.visible)
                action->setVisible(allowed && !granted.isEmpty());
            // The tooltip names only a missing window; a refused right gets no tooltip.
            action->setToolTip(available ? QString() : NotProvided);
        }
    }
}

void TFormmain::runCommand(const QString &componentName)
{
    const core::CommandItem *item = core::findCommand(componentName);
    if (!item)
        return;
    // The right is checked again here, not only when the menu was drawn.
    if (!core::commandAllowed(componentName, vars().GrantedCommands)) {
        core::showPlain(NoRight);
        return;
    }
    if (!commandAvailable(componentName)) {
        core::showPlain(NotProvided);
        return;
    }
    // Modal commands run here and leave other windows open; others first close windows by the
    // item's close rule, then open in the MDI area.
    if (item->modal) {
        WindowRegistry::instance().runModal(item->windowClass, this);
        return;
    }
    WindowRegistry::instance().closeOthers(item->close);
    WindowRegistry::instance().open(item->windowClass, m_mdi);
}

void TFormmain::runToolbarCommand(const QString &componentName)
{
    QAction *action = menuAction(componentName);
    // A toolbar command without a menu action is refused like one without the right; runCommand
    // then checks everything again.
    if (!action || !core::commandAllowed(componentName, vars().GrantedCommands)) {
        core::showPlain(NoRight);
        return;
    }
    runCommand(componentName);
}

void TFormmain::showStatus()
{
    const core::SharedVariables &v = vars();
    sb1Panels[1]->setText(v.CurrentOperator);
    sb1Panels[3]->setText(core::today().toString(QStringLiteral("yyyy-MM-dd")));
}

void TFormmain::loadBackground()
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("index.bmp"));
    // Only a file that is there is read: a failed read makes Qt load every
    // image format plugin to name the formats it could have read.
    const QImage picture = QFileInfo::exists(path) ? QImage(path) : QImage();
    // Without the picture the MDI area gets a fixed plain colour; with it, the picture is
    // stretched to the window's current size, aspect ratio ignored.
    if (!picture.isNull())
        m_mdi->setBackground(QBrush(picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    else
        m_mdi->setBackground(QBrush(QColor(0x4a, 0x6f, 0x8a)));
}

void TFormmain::FormShow()
{
    core::SharedVariables &v = vars();
    // The shared child position and the business date are reset before the login; the date is set
    // again once the login succeeds.
    v.ChildTop = 0;
    v.ChildLeft = 0;
    v.BusinessDate = core::today().startOfDay();
    loadBackground();
    // The login runs a second later from Timer1, not inside FormShow itself.
    Timer1->start();
    Timer2->start();
}

void TFormmain::Timer1Timer()
{
    Timer1->stop();
    // A false result closes the window and ends the program with exit code 0; closeEvent writes an
    // exit log only when LoggedIn is set.
    const bool ok = m_loginRunner(this);
    if (!ok) {
        close();
        core::Context::current().terminator().terminate(0);
        return;
    }
    // After the login the business date is taken again, and the rights and status bar then follow
    // the logged-in operator.
    vars().BusinessDate = core::today().startOfDay();
    applyRights();
    showStatus();
}

void TFormmain::Timer2Timer()
{
    Timer2->stop();
    // Only a form the registry already keeps, and only if it is visible, is hidden; nothing is
    // created here.
    if (QWidget *layout = WindowRegistry::instance().keptForm(QStringLiteral("Formjfdhcxbb")); layout && layout->isVisible())
        layout->hide();
}

void TFormmain::N9Click()
{
    const QString help = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/pexa.hlp"));
    // A missing help file gets a prompt naming its native path instead of an attempt to open it.
    if (!QFileInfo::exists(help)) {
        core::ShowPrompt(QStringLiteral("找不到帮助文件：%1").arg(QDir::toNativeSeparators(help)));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(help));
}

void TFormmain::N4Click()
{
    runCommand(QStringLiteral("N4"));
}

void TFormmain::closeEvent(QCloseEvent *event)
{
    // When the exit log cannot be written the close is cancelled, so the window stays open with
    // the error shown.
    if (vars().LoggedIn) {
        try {
            core::writeOperatorLog(vars().CurrentOperator, QStringLiteral("退出时间："));
        } catch (const db::DbError &e) {
            core::showDatabaseError(e);
            event->ignore();
            return;
        }
    }
    // Child windows close only once the close is certain to go ahead.
    WindowRegistry::instance().closeOthers(core::CloseRule::All);
    event->accept();
}
