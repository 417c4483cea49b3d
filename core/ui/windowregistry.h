#pragma once
// Knows which child windows exist and how to make them. Each part of the
// program registers the windows it provides by class name; the main window
// opens them as MDI children, at most one of each, and closes the others
// first as a command's close rule says.

#include "core/commandtable.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QMdiArea;
class QMdiSubWindow;

namespace core {

class WindowRegistry
{
public:
    using Factory = std::function<QWidget *()>;

    static WindowRegistry &instance();

    void registerWindow(const QString &windowClass, Factory factory);
    bool isProvided(const QString &windowClass) const { return m_factories.contains(windowClass); }
    // Every registered class, sorted.
    QStringList windowClasses() const;

    // The open child window of that class, or nullptr.
    QWidget *openWindow(const QString &windowClass) const;
    bool isOpen(const QString &windowClass) const { return openWindow(windowClass) != nullptr; }

    // Closes every open child window, or every one but the table map.
    void closeOthers(CloseRule rule);
    // Creates the window in the MDI area unless one is open already; returns
    // it, or nullptr when the class is unknown or its factory made none.
    QWidget *open(const QString &windowClass, QMdiArea *area);
    // Creates the window, shows it modally and deletes it.
    void runModal(const QString &windowClass, QWidget *parent);

    // Forms the program keeps hidden for the run (please-wait box,
    // table-cancel prompt, report layouts), by instance name: a form made
    // already, or a factory that makes it when it is first asked for, so
    // that the start-up does not build forms before the login.
    void keepForm(const QString &instanceName, QWidget *form) { m_kept.insert(instanceName, form); }
    void keepForm(const QString &instanceName, Factory factory) { m_keptFactories.insert(instanceName, std::move(factory)); }
    QWidget *keptForm(const QString &instanceName);

    // Forgets every open window (tests and program end).
    void reset();

private:
    QHash<QString, QPointer<QWidget>> m_kept;
    QHash<QString, Factory> m_keptFactories;
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QMdiSubWindow>> m_open;
};

// Close every child window, or every one but the table map, before another opens.
inline void CloseOtherChildren() { WindowRegistry::instance().closeOthers(CloseRule::All); }
inline void CloseOtherChildrenKeepTableMap() { WindowRegistry::instance().closeOthers(CloseRule::KeepTableMap); }

// Reloads the table map when it is open, as its hidden reload button BitBtn1
// does; the windows that change tables call it when they close.
void ReloadTableMap();

// Closes a child window: its MDI frame when it has one, else the window itself.
void closeChildWindow(QWidget *window);

// Opens the help file at a topic; says so when there is none.
void showHelp(int context);

} // namespace core
