#include "core/ui/keyfilter.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <QWidget>

#include <algorithm>

namespace {

// The character a key press types, or a null character when it types none.
QChar typedCharacter(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return {};
    default: break;
    }
    const QString text = event->text();
    return text.isEmpty() ? QChar() : text.at(0);
}

// Whether a key pressed with Ctrl still types its text, as a line edit takes
// it: a format character (some systems type one with Ctrl+Shift), or a
// printable one with more than Ctrl or Ctrl+Shift held (AltGr reaches the
// program as Ctrl+Alt on many keyboards).
bool typesWithCtrl(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers held = event->modifiers();
    if (held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c.isHighSurrogate();
}

// Select all, copy, cut, paste, undo and the like: they type nothing, and
// what they paste is checked by the edit's guard.
bool isEditingShortcut(const QKeyEvent *event)
{
    const int key = event->key();
    return event->modifiers().testFlag(Qt::ControlModifier) && key != Qt::Key_Return && key != Qt::Key_Enter
           && !typesWithCtrl(event);
}

// Refuses an edit of the line (a paste, a drop, an insert) that brings in a
// character the filter refuses; text the program set stands as it is.
class PasteGuard : public QValidator
{
public:
    PasteGuard(KeyFilter *filter, QLineEdit *edit) : QValidator(filter), m_filter(filter), m_lastText(edit->text())
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_lastText = text; });
    }

    State validate(QString &input, int &) const override
    {
        if (refusedCount(input) <= refusedCount(m_lastText))
            return Acceptable;
        for (const QChar c : input) {
            if (!m_filter->allows(QString(c))) {
                m_filter->refuse(c);
                break;
            }
        }
        return Invalid;
    }

private:
    qsizetype refusedCount(const QString &text) const
    {
        return std::count_if(text.cbegin(), text.cend(), [this](QChar c) { return !m_filter->allows(QString(c)); });
    }

    KeyFilter *m_filter;
    QString m_lastText;
};

} // namespace

KeyFilter::KeyFilter(CharacterTest allowed, QObject *parent) : QObject(parent), m_allowed(std::move(allowed)) {}

KeyFilter *KeyFilter::installOn(QWidget *edit, CharacterTest allowed, bool enterPasses)
{
    auto *filter = new KeyFilter(std::move(allowed), edit);
    filter->setEnterPasses(enterPasses);
    filter->attachTo(edit);
    return filter;
}

void KeyFilter::attachTo(QWidget *edit)
{
    edit->installEventFilter(this);
    auto *line = qobject_cast<QLineEdit *>(edit);
    if (!line)
        return;
    if (!line->validator())
        line->setValidator(new PasteGuard(this, line));
}

bool KeyFilter::allows(const QString &text) const
{
    return std::all_of(text.cbegin(), text.cend(), [this](QChar c) { return m_allowed(c); });
}

void KeyFilter::refuse(QChar key)
{
    QApplication::beep();
    emit keyRejected(key);
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    QChar rejected;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QChar c = typedCharacter(key);
        if (isEditingShortcut(key) || c.isNull() || m_allowed(c) || (c == QChar(13) && m_enterPasses))
            return QObject::eventFilter(watched, event);
        rejected = c;
    } else if (event->type() == QEvent::InputMethod) {
        const QString commit = static_cast<QInputMethodEvent *>(event)->commitString();
        for (const QChar c : commit) {
            if (!m_allowed(c)) {
                rejected = c;
                break;
            }
        }
        if (rejected.isNull())
            return QObject::eventFilter(watched, event);
        // The commit ends the composition: its preedit goes with it.
        QInputMethodEvent endComposition;
        QCoreApplication::sendEvent(watched, &endComposition);
    } else {
        return QObject::eventFilter(watched, event);
    }
    refuse(rejected);
    return true;
}
