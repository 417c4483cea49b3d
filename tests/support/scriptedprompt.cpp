#include "scriptedprompt.h"

namespace testsupport {

int ScriptedPrompt::ask(const core::PromptRequest &request)
{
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
