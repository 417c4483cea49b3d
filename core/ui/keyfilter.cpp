#include "core/ui/keyfilter.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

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

} // namespace

KeyFilter::KeyFilter(CharacterTest allowed, QObject *parent) : QObject(parent), m_allowed(std::move(allowed)) {}

KeyFilter *KeyFilter::installOn(QWidget *edit, CharacterTest allowed, bool enterPasses)
{
    auto *filter = new KeyFilter(std::move(allowed), edit);
    filter->setEnterPasses(enterPasses);
    edit->installEventFilter(filter);
    return filter;
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    QChar rejected;
    if (event->type() == QEvent::KeyPress) {
        const QChar c = typedCharacter(static_cast<QKeyEvent *>(event));
        if (c.isNull() || m_allowed(c) || (c == QChar(13) && m_enterPasses))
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
    } else {
        return QObject::eventFilter(watched, event);
    }
    QApplication::beep();
    emit keyRejected(rejected);
    return true;
}
