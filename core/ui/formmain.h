#pragma once
// The back office's main window: an MDI frame whose menu and toolbar open
// every other window, with the operator and the date in its status bar.

#include "core/ui/childwindow.h"
#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QMdiArea;
class QTimer;
class QToolBar;
class QToolButton;

namespace core {
struct CommandMenu;
}

class TFormmain : public core::ShownOnce<QMainWindow>
{
    Q_OBJECT
public:
    explicit TFormmain(QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return m_mdi; }
    // A menu item's action; makes the items of every menu not opened yet.
    QAction *menuAction(const QString &componentName);

    // Shows the login and returns whether it succeeded; tests replace it.
    using LoginRunner = std::function<bool(TFormmain *)>;
    void setLoginRunner(LoginRunner runner) { m_loginRunner = std::move(runner); }

    // Sets every menu item to its state before rights, then applies the
    // logged-in operator's rights.
    void applyRights();
    // Runs a command by its component name: checks the right, closes the
    // other windows by the command's rule and opens its window.
    void runCommand(const QString &componentName);
    // A toolbar button: refuses when its menu item is disabled.
    void runToolbarCommand(const QString &componentName);
    void showStatus();

public slots:
    void Timer1Timer();
    void Timer2Timer();
    void N9Click();
    void N4Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void fillMenu(QMenu *menu, const core::CommandMenu &menuDef);
    void fillAllMenus();
    void buildToolbar();
    void buildStatusBar();
    void loadBackground();
    bool commandAvailable(const QString &componentName) const;

    QMdiArea *m_mdi;
    QHash<QString, QAction *> m_actions;
    QLabel *sb1Panels[4] = {};
    QTimer *Timer1;
    QTimer *Timer2;
    LoginRunner m_loginRunner;
};
