/*
 * Helpers that drive widgets as a keyboard, clipboard or input method would, plus ModalAnswer,
 * which finds a modal dialog by polling from a zero-interval timer owned by the application.
 * Events built by hand are sent straight to the given widget with sendEvent, so they do not depend
 * on which widget has the focus.
 */
#include "tests/support/modalhelper.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QInputMethodEvent>
#include <QTest>
#include <QTimer>

namespace testsupport {

ModalAnswer::ModalAnswer(std::function<void(QWidget *)> action) : m_answered(std::make_shared<bool>(false))
{
    // Weak, so the timer does not keep the flag alive: once the answer and its copies are gone,
    // lock() fails and the next tick deletes the timer.
    std::weak_ptr<bool> answered = m_answered;
    // Polls from inside the dialog's own event loop; bounded so a missing
    // dialog cannot hang the test, and ended with the answer's scope.
    auto attempts = std::make_shared<int>(0);
    // Parented to qApp so it outlives the caller's frame; at interval 0 it ticks on every pass of
    // whatever event loop runs, up to 10000 ticks without a modal widget.
    auto timer = new QTimer(qApp);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, answered, attempts] {
        const std::shared_ptr<bool> alive = answered.lock();
        QWidget *modal = alive ? QApplication::activeModalWidget() : nullptr;
        if (modal) {
            // Stopped before the action, so the action runs once even if it starts a nested event
            // loop; the flag is set first, so wasAnswered() is already true while the action runs.
            timer->stop();
            timer->deleteLater();
            *alive = true;
            action(modal);
        } else if (!alive || ++*attempts > 10000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void type(QWidget *edit, const QString &text)
{
    // A single character at or above 128 sends the whole text as one commit: "ab" goes as two key
    // clicks, "a中" as one input method commit.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(edit, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

void pressCtrl(QWidget *widget, Qt::Key letter)
{
    // The control character is the letter's place in the alphabet: Key_V is 0x56 and Key_A is
    // 0x41, so 0x56 - 0x41 + 1 = 0x16; Key_A to Key_Z give U+0001 to U+001A.
    const QString text(QChar(char16_t(letter - Qt::Key_A + 1)));
    QKeyEvent press(QEvent::KeyPress, letter, Qt::ControlModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, letter, Qt::ControlModifier, text);
    QApplication::sendEvent(widget, &release);
}

void pasteByKey(QWidget *widget, const QString &text)
{
    // Replaces the application-wide clipboard text before the key is sent.
    QGuiApplication::clipboard()->setText(text);
    pressCtrl(widget, Qt::Key_V);
}

void typeCharacters(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Key_unknown leaves the event's text as the only thing that names the character.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void typeWithAltGr(QWidget *widget, const QString &text)
{
    const Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::AltModifier;
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, held, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, held, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void commitInputMethod(QWidget *widget, const QString &preedit, const QString &commit)
{
    // The Cursor attribute puts the caret after the preedit, at preedit.size(): a preedit of "ni"
    // puts it at 2.
    QInputMethodEvent composing(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, preedit.size(), 1)});
    QApplication::sendEvent(widget, &composing);
    QInputMethodEvent committed;
    committed.setCommitString(commit);
    QApplication::sendEvent(widget, &committed);
}

bool typeInCurrentCell(QTableView *grid, const QString &text)
{
    // An editor that indexWidget does not return as a QLineEdit, or no editor at all, gives false,
    // with the edit left as edit() left it.
    grid->edit(grid->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
    if (!editor)
        return false;
    QTest::keyClicks(editor, text);
    return true;
}

} // namespace testsupport
