#pragma once
// A fresh program state for one test: settings in a temporary ini file, a
// scripted prompt, a settable clock, a recorded end of the program, and the
// data module connected to a database with a fresh schema.

#include "core/db/connectionsettings.h"
#include "core/context.h"
#include "tests/support/scriptedprompt.h"

#include <QTemporaryDir>
#include <memory>

namespace testsupport {

class SettableClock : public core::Clock
{
public:
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }

private:
    QDateTime m_now = QDateTime(QDate(2026, 3, 15), QTime(12, 0, 0));
};

class RecordingTerminator : public core::Terminator
{
public:
    void terminate(int exitCode) override { m_terminated = true; m_exitCode = exitCode; }
    bool terminated() const { return m_terminated; }
    int exitCode() const { return m_exitCode; }

private:
    bool m_terminated = false;
    int m_exitCode = 0;
};

class ScriptedFileDialogs : public core::FileDialogs
{
public:
    QString openFileName(const QString &, const QString &, const QString &) override { return next(); }
    QString saveFileName(const QString &, const QString &, const QString &) override { return next(); }
    QString existingDirectory(const QString &, const QString &) override { return next(); }
    void answerNext(const QString &path) { m_answers << path; }

private:
    QString next() { return m_answers.isEmpty() ? QString() : m_answers.takeFirst(); }
    QStringList m_answers;
};

class TestContext
{
public:
    // withDatabase: create the data module on a freshly reset test database.
    explicit TestContext(bool withDatabase = true);
    ~TestContext();

    core::Context &context() { return *m_context; }
    ScriptedPrompt &prompt() { return *m_prompt; }
    SettableClock &clock() { return *m_clock; }
    RecordingTerminator &terminator() { return *m_terminator; }
    ScriptedFileDialogs &fileDialogs() { return *m_files; }
    QString iniFileName() const;
    // Makes the settings name this database, as the login connects by them.
    void pointSettingsAt(const db::ConnectionSettings &settings);
    QString tempPath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<core::Context> m_context;
    ScriptedPrompt *m_prompt;
    SettableClock *m_clock;
    RecordingTerminator *m_terminator;
    ScriptedFileDialogs *m_files;
};

} // namespace testsupport
