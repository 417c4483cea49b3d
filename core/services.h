#pragma once
// Seams between the program and the world outside it: message boxes, the
// clock, file dialogs and the end of the program. The programs install the
// real ones; tests install scripted ones from tests/support.

#include <QDateTime>
#include <QString>

namespace core {

enum class PromptIcon { None, Information, Warning, Critical, Question };

enum PromptButton {
    NoButton = 0x0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
};

struct PromptRequest {
    QString title;
    QString text;
    PromptIcon icon = PromptIcon::None;
    int buttons = Ok;
    int defaultButton = Ok;
};

class PromptService
{
public:
    virtual ~PromptService() = default;
    // Shows the message and returns the button pressed.
    virtual int ask(const PromptRequest &request) = 0;
};

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }
};

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // Empty text: cancelled.
    virtual QString openFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString existingDirectory(const QString &caption, const QString &dir) = 0;
};

class Terminator
{
public:
    virtual ~Terminator() = default;
    // Ends the program: closes the main window and leaves the event loop.
    virtual void terminate(int exitCode) = 0;
};

} // namespace core
