/*
 * Implements the window-based services. The message box prompt maps the context's button flags
 * onto QMessageBox. The non-native file dialogs take their icons and type texts from names alone
 * and show sizes and dates in the program's locale. The terminator closes the main window, and the
 * wait shows a cursor and a status message. installWidgetServices puts these into the current
 * Context and returns the terminator, still owned there, through which setMainWindow can be
 * called. Each begin pushes an override cursor that only end pops, so the two must pair.
 */
#include "core/ui/widgetservices.h"
#include "core/context.h"

#include <QApplication>
#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QStyle>
#include <QTreeView>
#include <QStandardPaths>
#include <memory>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTranslator>

namespace core {

// PromptIcon::None, and any value the switch does not name, gives NoIcon.
static QMessageBox::Icon toIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Critical: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

int MessageBoxPrompt::ask(const PromptRequest &r)
{
    // An empty title falls back to the application's display name; the parent is the active
    // window, which may be null.
    QMessageBox box(toIcon(r.icon), r.title.isEmpty() ? QApplication::applicationDisplayName() : r.title, r.text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    const std::pair<int, QMessageBox::StandardButton> map[] = {
        {Ok, QMessageBox::Ok}, {Yes, QMessageBox::Yes}, {No, QMessageBox::No}, {Cancel, QMessageBox::Cancel}};
    // The captions are set explicitly, so the buttons read in Chinese whether or not Qt's
    // translations are loaded.
    const QHash<int, QString> captions = {
        {Ok, QStringLiteral("确定")}, {Yes, QStringLiteral("是")}, {No, QStringLiteral("否")}, {Cancel, QStringLiteral("取消")}};
    for (const auto &[ours, theirs] : map) {
        if (r.buttons & ours) {
            box.addButton(theirs)->setText(captions.value(ours));
            if (r.defaultButton == ours)
                box.setDefaultButton(theirs);
        }
    }
    // exec returns the StandardButton value of the pressed standard button, which the loop below
    // maps back to the prompt's own value.
    const int pressed = box.exec();
    for (const auto &[ours, theirs] : map) {
        if (pressed == theirs)
            return ours;
    }
    // When the result matches no offered button, Cancel is returned if it was offered, else No,
    // else Ok. With Yes|No, for example, the answer is No.
    return (r.buttons & Cancel) ? Cancel : (r.buttons & No) ? No : Ok;
}

namespace {

// Icons and type texts from the name alone: folders, files, links.
class NameOnlyIconProvider : public QAbstractFileIconProvider
{
public:
    QIcon icon(IconType type) const override { return m_icons.icon(type); }
    QIcon icon(const QFileInfo &info) const override
    {
        // Only the generic Folder or File icon is chosen, so no file's contents are read to find
        // its icon.
        return m_icons.icon(info.isDir() ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QStringLiteral("文件夹");
        const QString suffix = info.suffix();
        // For example, "menu.db" reads "DB 文件", and a name without a suffix reads "文件".
        return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
    }

private:
    QFileIconProvider m_icons;  // asked only for the generic icons
};

// Sizes and dates in the program's language: the file model formats them in
// the system's locale, which is English on a machine set up without one. The
// values come from the model's cached file information; no file is opened.
class ProgramLocaleFileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Anything other than display text of a valid index from a QFileSystemModel passes through
        // unchanged.
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case SizeColumn:
            // Folders show an empty size cell; QLocale() is the default locale, which
            // loadChineseTranslations sets.
            return files->isDir(source) ? QString() : QLocale().formattedDataSize(files->size(source));
        case DateColumn:
            return QLocale().toString(files->lastModified(source), dateFormat());
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    static QString dateFormat() { return QStringLiteral("yyyy-MM-dd HH:mm"); }

    // The date column as wide as a date in this form, the view's own margins included.
    static void fitDateColumn(QFileDialog *dialog)
    {
        // When the dialog has no view of this name, the date column keeps its width.
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!view)
            return;
        // The sample has the shape of dateFormat with digits; four header margins are added on top
        // of its width.
        const int text = view->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00"));
        view->header()->resizeSection(DateColumn, text + 4 * view->style()->pixelMetric(QStyle::PM_HeaderMargin));
    }

private:
    // These are QFileSystemModel's size and date-modified columns; column 0 is the name and 2 the
    // type.
    enum Column { SizeColumn = 1, DateColumn = 3 };  // the file model's columns
};

QString runDialog(QFileDialog *dialog)
{
    // Taking ownership deletes the dialog on every return path, cancel included.
    std::unique_ptr<QFileDialog> owned(dialog);
    // A cancel or an empty selection gives an empty string.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

} // namespace

QFileDialog *WidgetFileDialogs::makeDialog(QWidget *parent, const QString &caption, const QString &dir,
                                           const QString &filter)
{
    // An empty dir starts in the documents folder; when that is unknown, or the start is not a
    // directory, the home folder is used.
    QString start = dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : dir;
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();  // never the working folder, where the programs lie
    auto *dialog = new QFileDialog(parent, caption, start, filter);
    // The icon provider and proxy model below take effect only in Qt's own dialog, not the native
    // one.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The static provider outlives every dialog; no dialog owns it.
    static NameOnlyIconProvider provider;
    dialog->setIconProvider(&provider);
    // The proxy is parented to the dialog and is deleted with it.
    dialog->setProxyModel(new ProgramLocaleFileColumns(dialog));
    ProgramLocaleFileColumns::fitDateColumn(dialog);
    return dialog;
}

QString WidgetFileDialogs::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    QFileDialog *dialog = makeDialog(QApplication::activeWindow(), caption, dir, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return runDialog(dialog);
}

QString WidgetFileDialogs::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    QFileDialog *dialog = makeDialog(QApplication::activeWindow(), caption, dir, filter);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The callers ask themselves before they overwrite a file.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    return runDialog(dialog);
}

QString WidgetFileDialogs::existingDirectory(const QString &caption, const QString &dir)
{
    QFileDialog *dialog = makeDialog(QApplication::activeWindow(), caption, dir, QString());
    dialog->setFileMode(QFileDialog::Directory);
    // Files are hidden; only folders can be chosen.
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return runDialog(dialog);
}

void MainWindowTerminator::terminate(int exitCode)
{
    // QPointer is null once the main window is gone; the exit is requested either way.
    if (m_window)
        m_window->close();
    QApplication::exit(exitCode);
}

void WaitCursorAndStatus::begin(const QString &status)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_statusBar = nullptr;
    // The first visible QMainWindow gets the message; with none, only the cursor changes.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *main = qobject_cast<QMainWindow *>(window);
        if (main && main->isVisible()) {
            m_statusBar = main->statusBar();
            break;
        }
    }
    if (m_statusBar) {
        m_statusBar->showMessage(status);
        m_statusBar->repaint();
    }
}

void WaitCursorAndStatus::end()
{
    if (m_statusBar)
        m_statusBar->clearMessage();
    m_statusBar = nullptr;
    QApplication::restoreOverrideCursor();
}

MainWindowTerminator *installWidgetServices()
{
    Context &c = Context::current();
    c.setPromptService(std::make_unique<MessageBoxPrompt>());
    c.setFileDialogs(std::make_unique<WidgetFileDialogs>());
    db::installWaiting(std::make_shared<WaitCursorAndStatus>());
    auto terminator = std::make_unique<MainWindowTerminator>();
    // The pointer is taken before the move; moving the unique_ptr keeps the object where it is, so
    // raw stays valid while the context owns it.
    MainWindowTerminator *raw = terminator.get();
    c.setTerminator(std::move(terminator));
    return raw;
}

bool loadChineseTranslations()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // The default locale is set even when the catalogue fails to load, so QLocale() formatting
    // still uses Chinese.
    QLocale::setDefault(chinese);
    // "qt" is the catalogue that pulls in qtbase and the other modules.
    static QPointer<QTranslator> translator;
    // While the installed translator lives, later calls return true at once. QPointer turns null
    // if the translator is deleted, and a later call then loads it again.
    if (translator)
        return true;
    auto *candidate = new QTranslator(QCoreApplication::instance());
    // Searches TranslationsPath for the "qt" catalogue with the "_" prefix and the locale's name
    // variants.
    if (!candidate->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // On failure the static stays null, so the next call tries again.
        delete candidate;
        return false;
    }
    QCoreApplication::installTranslator(candidate);
    translator = candidate;
    return true;
}

} // namespace core
