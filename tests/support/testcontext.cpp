#include "tests/support/testcontext.h"
#include "tests/support/ordercheck.h"
#include "core/dbhouse.h"
#include "core/globalsettings.h"
#include "tests/support/testdatabase.h"

#include <stdexcept>

namespace testsupport {

TestContext::TestContext(bool withDatabase) : m_context(std::make_unique<core::Context>())
{
    auto prompt = std::make_unique<ScriptedPrompt>();
    m_prompt = prompt.get();
    m_context->setPromptService(std::move(prompt));
    auto clock = std::make_unique<SettableClock>();
    m_clock = clock.get();
    m_context->setClock(std::move(clock));
    auto terminator = std::make_unique<RecordingTerminator>();
    m_terminator = terminator.get();
    m_context->setTerminator(std::move(terminator));
    auto files = std::make_unique<ScriptedFileDialogs>();
    m_files = files.get();
    m_context->setFileDialogs(std::move(files));

    m_context->setSettings(std::make_unique<TGlobal>(iniFileName()));
    if (!withDatabase)
        return;
    TestDatabase &testDb = testDatabase();
    pointSettingsAt(testDb.settings());
    m_context->setDataModule(std::make_unique<Tdbhouse>(testDb.settings()));
    // A fresh copy of the prepared database, with the data module's connection open on it.
    testDb.reset(dbhouse().adoacccon);
}

// A break of the transaction order found on another thread (a second desk)
// fails the test that ran it.
TestContext::~TestContext()
{
    failBreaksFromOtherThreads();
}

void TestContext::pointSettingsAt(const db::ConnectionSettings &s)
{
    TGlobal &g = GlobalSettings();
    g.Backend = db::ConnectionSettings::backendName(s.backend);
    g.DatabaseFile = s.sqliteFile;
    g.ServerName = s.host;
    g.Port = QString::number(s.port);
    g.DatabaseName = s.database;
    g.SqlUser = s.user;
    g.SqlPassword = s.password;
}

QString TestContext::iniFileName() const
{
    return m_dir.filePath(QStringLiteral("Ledrova.ini"));
}

} // namespace testsupport
