/*
 * Keeps the process-wide tables of window factories and of the MDI frames now open, one per window
 * class. open reuses a live frame, or builds the window, frames it at ChildLeft/ChildTop and keeps
 * the size the window chose. runModal builds a window only to exec it as a dialog and then deletes
 * it. keptForm builds a named form once, from a factory it takes out of its table, and afterwards
 * returns that same form.
 */
#include "core/ui/windowregistry.h"
#include "core/context.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace core {

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

QStringList WindowRegistry::windowClasses() const
{
    QStringList classes = m_factories.keys();
    classes.sort();
    return classes;
}

void WindowRegistry::registerWindow(const QString &windowClass, Factory factory)
{
    m_factories.insert(windowClass, std::move(factory));
}

QWidget *WindowRegistry::openWindow(const QString &windowClass) const
{
    // The QPointer turns null when the frame is deleted on close, so a closed window reads as not
    // open.
    const QPointer<QMdiSubWindow> sub = m_open.value(windowClass);
    return (sub && sub->widget()) ? sub->widget() : nullptr;
}

void WindowRegistry::closeOthers(CloseRule rule)
{
    // The loop runs over a copy because entries are removed from m_open inside it.
    const auto open = m_open;
    for (auto it = open.cbegin(); it != open.cend(); ++it) {
        if (rule == CloseRule::KeepTableMap && it.key() == TableMapClass)
            continue;
        QMdiSubWindow *sub = it.value();
        // A window may refuse to close (unsaved work); it then stays registered.
        if (!sub || sub->close())
            m_open.remove(it.key());
    }
}

QWidget *WindowRegistry::open(const QString &windowClass, QMdiArea *area)
{
    if (QWidget *existing = openWindow(windowClass))
        return existing;
    // An unknown class gives null.
    const Factory factory = m_factories.value(windowClass);
    if (!factory)
        return nullptr;
    QWidget *window = factory();
    if (!window)  // a window module that could not be loaded (said so)
        return nullptr;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The size the window gave itself; the frame would otherwise take the
    // window's size hint, which knows nothing of its grids' columns.
    const QSize chosen = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
    QMdiSubWindow *sub = area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setObjectName(windowClass + QStringLiteral("_frame"));
    const SharedVariables &v = vars();
    sub->move(v.ChildLeft, v.ChildTop);
    // A closed window's entry turns null by itself and is replaced at the next open.
    m_open.insert(windowClass, sub);
    sub->show();
    // A window that maximised itself as it was shown fills the workspace.
    if (chosen.isValid() && !sub->isMaximized()) {
        // Adds the frame's decoration to the chosen size. For example, a 620x460 frame around a
        // 600x420 window with 800x500 chosen gives 820x540. In an 800x500 viewport with a 10,10
        // offset, that is cut to 790x490.
        const QSize framed = sub->size() + chosen - window->size();
        sub->resize(framed.boundedTo(area->viewport()->size() - QSize(v.ChildLeft, v.ChildTop)));
    }
    return window;
}

void WindowRegistry::runModal(const QString &windowClass, QWidget *parent)
{
    const Factory factory = m_factories.value(windowClass);
    if (!factory)
        return;
    QWidget *window = factory();
    if (!window)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        // Passing the dialog's own flags keeps it a window of its own under the new parent; a
        // window that is no QDialog is deleted without being shown.
        dialog->setParent(parent, dialog->windowFlags());
        dialog->exec();
    }
    delete window;
}

QWidget *WindowRegistry::keptForm(const QString &instanceName)
{
    if (QWidget *form = m_kept.value(instanceName))
        return form;
    // take removes the factory, so each kept form is built at most once. A factory that returns
    // null leaves null stored and no factory, so later calls also return null.
    const Factory factory = m_keptFactories.take(instanceName);
    if (!factory)
        return nullptr;
    QWidget *form = factory();
    m_kept.insert(instanceName, form);
    return form;
}

void WindowRegistry::reset()
{
    // Forgets the open frames without closing them.
    m_open.clear();
}

void ReloadTableMap()
{
    if (QWidget *map = WindowRegistry::instance().openWindow(TableMapClass)) {
        // Nothing happens when the table map is not open or has no button of this name.
        if (auto *reload = map->findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
            reload->click();
    }
}

void closeChildWindow(QWidget *window)
{
    // Closing the frame also closes the window inside it; a window without an MDI frame is closed
    // directly.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

void showHelp(int context)
{
    const QString help = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/pexa.hlp"));
    if (!QFileInfo::exists(help)) {
        ShowPrompt(QStringLiteral("找不到帮助文件：%1").arg(QDir::toNativeSeparators(help)));
        return;
    }
    QUrl url = QUrl::fromLocalFile(help);
    // The context number becomes the URL fragment, for example "pexa.hlp#12"; the desktop's
    // handler for the file decides what it shows.
    url.setFragment(QString::number(context));
    QDesktopServices::openUrl(url);
}

} // namespace core
