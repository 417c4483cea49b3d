#include "core/ui/widgetservices.h"
#include "core/context.h"

#include <QApplication>
#include <QFileDialog>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTranslator>

namespace core {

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
    QMessageBox box(toIcon(r.icon), r.title.isEmpty() ? QApplication::applicationDisplayName() : r.title, r.text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    const std::pair<int, QMessageBox::StandardButton> map[] = {
        {Ok, QMessageBox::Ok}, {Yes, QMessageBox::Yes}, {No, QMessageBox::No}, {Cancel, QMessageBox::Cancel}};
    const QHash<int, QString> captions = {
        {Ok, QStringLiteral("确定")}, {Yes, QStringLiteral("是")}, {No, QStringLiteral("否")}, {Cancel, QStringLiteral("取消")}};
    for (const auto &[ours, theirs] : map) {
        if (r.buttons & ours) {
            box.addButton(theirs)->setText(captions.value(ours));
            if (r.defaultButton == ours)
                box.setDefaultButton(theirs);
        }
    }
    const int pressed = box.exec();
    for (const auto &[ours, theirs] : map) {
        if (pressed == theirs)
            return ours;
    }
    return (r.buttons & Cancel) ? Cancel : (r.buttons & No) ? No : Ok;
}

QString WidgetFileDialogs::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString WidgetFileDialogs::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    // The callers ask themselves before they overwrite a file.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString WidgetFileDialogs::existingDirectory(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
}

void MainWindowTerminator::terminate(int exitCode)
{
    if (m_window)
        m_window->close();
    QApplication::exit(exitCode);
}

MainWindowTerminator *installWidgetServices()
{
    Context &c = Context::current();
    c.setPromptService(std::make_unique<MessageBoxPrompt>());
    c.setFileDialogs(std::make_unique<WidgetFileDialogs>());
    auto terminator = std::make_unique<MainWindowTerminator>();
    MainWindowTerminator *raw = terminator.get();
    c.setTerminator(std::move(terminator));
    return raw;
}

bool loadChineseTranslations()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // "qt" is the catalogue that pulls in qtbase and the other modules.
    static QPointer<QTranslator> translator;
    if (translator)
        return true;
    auto *candidate = new QTranslator(QCoreApplication::instance());
    if (!candidate->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete candidate;
        return false;
    }
    QCoreApplication::installTranslator(candidate);
    translator = candidate;
    return true;
}

} // namespace core
