#pragma once
// A prompt service for tests: records every message and answers from a script.
// A message asked while the data module's connection is in a transaction
// fails the running test: no message box may wait while the database is held.

#include "core/services.h"

#include <QList>
#include <QStringList>

namespace testsupport {

class ScriptedPrompt : public core::PromptService
{
public:
    int ask(const core::PromptRequest &request) override;

    // The next questions are answered with these buttons, in order; once the
    // script is used up, each message gets its default button.
    void answerNext(int button) { m_answers << button; }
    void answerNext(std::initializer_list<int> buttons) { for (int b : buttons) m_answers << b; }

    const QList<core::PromptRequest> &requests() const { return m_requests; }
    QStringList texts() const;
    QString lastText() const { return m_requests.isEmpty() ? QString() : m_requests.last().text; }
    void clear() { m_requests.clear(); m_answers.clear(); }

private:
    QList<core::PromptRequest> m_requests;
    QList<int> m_answers;
};

} // namespace testsupport
