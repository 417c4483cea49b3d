/*
 * Keeps a stack of contexts through one global pointer: each Context becomes current when it is
 * built and puts back the one before it when it is destroyed, so contexts must be destroyed in the
 * reverse order of their creation. A new context starts with default services: a prompt that logs
 * and returns the default button, file dialogs that return empty strings, and a terminator that
 * ends the Qt event loop. The setters replace these defaults. The free functions and the
 * well-known names reach everything through Context::current().
 */
#include "core/context.h"
#include "core/schema/schema.h"
#include "core/dbhouse.h"
#include "core/globalsettings.h"

#include <QCoreApplication>
#include <QDebug>

namespace core {

namespace {
Context *g_current = nullptr;

// Until a program or test installs its own: answers every prompt with its
// default button and writes the text to the log.
class LoggingPrompt : public PromptService
{
public:
    int ask(const PromptRequest &r) override
    {
        qInfo().noquote() << "prompt:" << r.title << r.text;
        // Because the default button is returned, askYesNo gives false (No), so every Confirm
        // refuses until a real prompt service is installed.
        return r.defaultButton;
    }
};

class NoFileDialogs : public FileDialogs
{
public:
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(const QString &, const QString &) override { return {}; }
};

class QuitTerminator : public Terminator
{
public:
    // QCoreApplication::exit ends the event loop with this code; it does not stop the process at
    // once.
    void terminate(int exitCode) override { QCoreApplication::exit(exitCode); }
};
} // namespace

Context::Context()
    : m_prompt(std::make_unique<LoggingPrompt>()), m_clock(std::make_unique<Clock>()),
      m_fileDialogs(std::make_unique<NoFileDialogs>()), m_terminator(std::make_unique<QuitTerminator>()),
      m_previous(g_current)
{
    g_current = this;
    schema::useSchemaTextWidths();
}

Context::~Context()
{
    m_dbhouse.reset();   // the data module before the settings it reads
    m_settings.reset();  // saves the ini file
    g_current = m_previous;
}

void Context::setSettings(std::unique_ptr<TGlobal> settings) { m_settings = std::move(settings); }
void Context::setDataModule(std::unique_ptr<Tdbhouse> dataModule) { m_dbhouse = std::move(dataModule); }
void Context::setPromptService(std::unique_ptr<PromptService> prompt) { m_prompt = std::move(prompt); }
void Context::setClock(std::unique_ptr<Clock> clock) { m_clock = std::move(clock); }
void Context::setFileDialogs(std::unique_ptr<FileDialogs> dialogs) { m_fileDialogs = std::move(dialogs); }
void Context::setTerminator(std::unique_ptr<Terminator> terminator) { m_terminator = std::move(terminator); }

Context &Context::current()
{
    // Precondition: a context exists. Q_ASSERT_X is compiled out in release builds, so callers
    // that may run without a context check exists() first.
    Q_ASSERT_X(g_current, "Context::current", "no context created");
    return *g_current;
}

bool Context::exists() { return g_current != nullptr; }

int showMessage(const QString &title, const QString &text, PromptIcon icon, int buttons, int defaultButton)
{
    return Context::current().prompt().ask({title, text, icon, buttons, defaultButton});
}

void showPlain(const QString &text) { showMessage(QString(), text, PromptIcon::Information); }
void ShowPrompt(const QString &text) { showMessage(QStringLiteral("提示"), text, PromptIcon::Information); }

bool askYesNo(const QString &text, const QString &title)
{
    // No is the default button, so a prompt service that answers with the default makes this
    // return false.
    return showMessage(title, text, PromptIcon::Question, Yes | No, No) == Yes;
}

Confirm askingOperator()
{
    // The lambda captures nothing, so it asks through whichever context is current when it is
    // called, not when it was created.
    return [](const QString &question) { return askYesNo(question); };
}

QDateTime now() { return Context::current().clock().now(); }
QDate today() { return Context::current().clock().today(); }

} // namespace core

// The stored pointers are dereferenced without a check, so the settings and the data module must
// be set before these are first used.
TGlobal &GlobalSettings() { return *core::Context::current().settings(); }
Tdbhouse &dbhouse() { return *core::Context::current().dataModule(); }
core::SharedVariables &vars() { return core::Context::current().vars; }
