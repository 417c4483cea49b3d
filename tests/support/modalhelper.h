#pragma once
// Answers the next modal dialog a test opens: the action runs on the dialog
// as soon as the event loop shows it, so the test never waits or sleeps.

#include <QTableView>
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

// Keys as an X keyboard sends them: Ctrl with a letter carries the control
// character (U+0016 for Ctrl+V), not the letter that QTest puts in the event.
void pressCtrl(QWidget *widget, Qt::Key letter);
// Puts the text on the clipboard and pastes it with Ctrl+V as X sends it.
void pasteByKey(QWidget *widget, const QString &text);
// Typed keys whose characters need no key code of their own (full-width
// digits): each character a key press and release with that text.
void typeCharacters(QWidget *widget, const QString &text);
// Characters typed with AltGr as many keyboards report it: each a key press
// and release with Ctrl and Alt held and the character as its text.
void typeWithAltGr(QWidget *widget, const QString &text);
// An input method composing: the preedit shown, then the commit.
void commitInputMethod(QWidget *widget, const QString &preedit, const QString &commit);
// Opens the editor of the grid's current cell and types the text into it,
// leaving the edit open; false when the cell gives no line editor.
bool typeInCurrentCell(QTableView *grid, const QString &text);

} // namespace testsupport
