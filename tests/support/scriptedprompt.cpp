/*
 * Implements the test prompt. ask first fails the running test if the current context's data
 * module has its connection in a transaction; it still goes on to record the request. It then
 * answers with the next scripted button, or with the request's default button once the script is
 * used up.
 */
#include "tests/support/scriptedprompt.h"
#include "core/context.h"
#include "core/dbhouse.h"

#include <QTest>

namespace testsupport {

int ScriptedPrompt::ask(const core::PromptRequest &request)
{
    // A message waits for a person: never while a transaction holds the database.
    if (core::Context::exists()) {
        const Tdbhouse *dm = core::Context::current().dataModule();
        if (dm && dm->adoacccon.inTransaction()) {
            const QByteArray text = (QStringLiteral("message shown while a transaction is open: ") + request.text).toUtf8();
            QTest::qFail(text.constData(), __FILE__, __LINE__);
        }
    }
    m_requests << request;
    return m_answers.isEmpty() ? request.defaultButton : m_answers.takeFirst();
}

QStringList ScriptedPrompt::texts() const
{
    QStringList out;
    for (const auto &r : m_requests)
        out << r.text;
    return out;
}

} // namespace testsupport
