#pragma once
// The real services of a program with windows: message boxes, file dialogs,
// and the end of the program by closing its main window.

#include "core/services.h"

#include <QPointer>
#include <QWidget>

namespace core {

class MessageBoxPrompt : public PromptService
{
public:
    int ask(const PromptRequest &request) override;
};

class WidgetFileDialogs : public FileDialogs
{
public:
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString existingDirectory(const QString &caption, const QString &dir) override;
};

class MainWindowTerminator : public Terminator
{
public:
    void setMainWindow(QWidget *window) { m_window = window; }
    void terminate(int exitCode) override;

private:
    QPointer<QWidget> m_window;
};

// Makes Qt's own texts (standard buttons, file and folder choosers) Chinese:
// installs the distribution's Qt translations for zh_CN and makes zh_CN the
// default locale. False when the translations are not installed.
bool loadChineseTranslations();

// Installs the three above into the current context.
MainWindowTerminator *installWidgetServices();

} // namespace core
