#pragma once
// The real services of a program with windows: message boxes, file dialogs,
// the end of the program by closing its main window, and the wait for the
// database server.

#include "core/db/waiting.h"
#include "core/services.h"

#include <QPointer>

class QFileDialog;
class QStatusBar;
#include <QWidget>

namespace core {

class MessageBoxPrompt : public PromptService
{
public:
    int ask(const PromptRequest &request) override;
};

// The programs' file dialogs. They never open a file they list: their icons
// and type texts come from names alone, not from reading the contents (a
// listing that opened and closed the SQLite file or its -wal/-shm files would
// drop this process's locks on them). Without a folder given they start in
// the user's documents.
class WidgetFileDialogs : public FileDialogs
{
public:
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString existingDirectory(const QString &caption, const QString &dir) override;

    // The dialog the three above show; for tests that look at what it lists.
    static QFileDialog *makeDialog(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
};

class MainWindowTerminator : public Terminator
{
public:
    void setMainWindow(QWidget *window) { m_window = window; }
    void terminate(int exitCode) override;

private:
    QPointer<QWidget> m_window;
};

// The program's wait for the database server: a wait cursor over every
// window and the text in the main window's status line, both shown at once
// (the wait holds the event loop, so nothing else would paint them).
class WaitCursorAndStatus : public db::Waiting
{
public:
    void begin(const QString &status) override;
    void end() override;

private:
    QPointer<QStatusBar> m_statusBar;
};

// Makes Qt's own texts (standard buttons, file and folder choosers) Chinese:
// installs the distribution's Qt translations for zh_CN and makes zh_CN the
// default locale. False when the translations are not installed.
bool loadChineseTranslations();

// Installs the four above into the current context.
MainWindowTerminator *installWidgetServices();

} // namespace core
