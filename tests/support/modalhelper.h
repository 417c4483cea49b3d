#pragma once
// Answers the next modal dialog a test opens: the action runs on the dialog
// as soon as the event loop shows it, so the test never waits or sleeps.

#include <QWidget>
#include <functional>

namespace testsupport {

// Runs the action on the next modal widget that becomes active while the
// answer (or a copy of it) is alive: once it goes out of scope it answers no
// later dialog. If no modal widget appears, the action is not run (check
// wasAnswered()).
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(QWidget *)> action);
    bool wasAnswered() const { return *m_answered; }

private:
    std::shared_ptr<bool> m_answered;
};

// Types into a control as a person would: key clicks for plain text, an
// input method's commit for Chinese.
void type(QWidget *edit, const QString &text);

} // namespace testsupport
