#include "core/ui/numberedit.h"
#include "core/context.h"
#include "core/routines.h"
#include "core/ui/keyfilter.h"
#include "platform/decimal/typednumber.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QValidator>

#include <algorithm>

namespace {

// Backspace, Escape, Enter: keys that type no character into the text.
bool typesNothing(QChar key)
{
    return key.category() == QChar::Other_Control;
}

// Qt's standard context menu tells its undo and redo only by their texts.
bool isUndoOrRedo(const QAction *action)
{
    return action->text().startsWith(QLineEdit::tr("&Undo")) || action->text().startsWith(QLineEdit::tr("&Redo"));
}

} // namespace

// Maps full-width digits and points to what they stand for, trims the blanks
// around a pasted or dropped text, and refuses one that brings in any other
// character the field does not take or that makes it longer than its maximum
// length. Text the program set stands as it is.
class NumberEdit::Guard : public QValidator
{
public:
    explicit Guard(NumberEdit *edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString &input, int &pos) const override
    {
        for (QChar &c : input) {
            if (m_edit->m_keys(asciiOf(c)))
                c = asciiOf(c);
        }
        const QString &before = m_edit->m_lastText;
        if (fits(input, before))
            return Acceptable;

        // The inserted part: what lies between the text kept before and after it.
        qsizetype prefix = 0;
        while (prefix < before.size() && prefix < input.size() && before.at(prefix) == input.at(prefix))
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < before.size() - prefix && suffix < input.size() - prefix
               && before.at(before.size() - 1 - suffix) == input.at(input.size() - 1 - suffix))
            ++suffix;
        const QString inserted = input.mid(prefix, input.size() - prefix - suffix);
        const QString trimmed = inserted.trimmed();
        const QString candidate = input.left(prefix) + trimmed + input.right(suffix);
        if (fits(candidate, before)) {
            if (pos >= prefix)
                pos = int(std::min<qsizetype>(prefix + trimmed.size(), candidate.size()));
            input = candidate;
            return Acceptable;
        }
        m_edit->refusePaste(prefix, trimmed);
        return Invalid;
    }

private:
    bool fits(const QString &text, const QString &before) const
    {
        if (refusedCount(text) > refusedCount(before))
            return false;
        // The program's text is not modified: it stands at any length.
        return text.size() <= m_edit->m_maxLength || text.size() <= before.size() || !m_edit->isModified();
    }

    qsizetype refusedCount(const QString &text) const
    {
        return std::count_if(text.cbegin(), text.cend(), [this](QChar c) { return !m_edit->m_keys(c); });
    }

    NumberEdit *m_edit;
};

NumberEdit::NumberEdit(QWidget *parent, bool enterPasses) : NumberEdit(core::isNumericKeyAllowed, parent, enterPasses) {}

NumberEdit::NumberEdit(CharacterTest keys, QWidget *parent, bool enterPasses)
    : QLineEdit(parent), m_keys(std::move(keys)), m_refusalMessage(QStringLiteral("请输入有效的数字！"))
{
    setValidator(new Guard(this));
    m_filter = KeyFilter::installOn(
        this, [this](QChar c) { return takes(c) && (typesNothing(c) || hasRoomForOne()); }, enterPasses);
    connect(m_filter, &KeyFilter::keyRejected, this, &NumberEdit::keyWasDropped);
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        m_wholeSelected = hasSelectedText() && selectedText().size() == QLineEdit::text().size();
    });
    connect(this, &QLineEdit::textChanged, this, &NumberEdit::textWasChanged);
}

bool NumberEdit::isDigitKey(QChar key)
{
    const char16_t c = key.unicode();
    return (c >= u'0' && c <= u'9') || c == 8 || c == 27;
}

void NumberEdit::setEnterPasses(bool passes)
{
    m_filter->setEnterPasses(passes);
}

QChar NumberEdit::asciiOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0xFF10 && u <= 0xFF19)  // "０" to "９"
        return QChar(char16_t(u'0' + (u - 0xFF10)));
    if (u == 0xFF0E || u == 0x3002)  // "．", "。"
        return QChar(u'.');
    return c;
}

bool NumberEdit::takes(QChar c) const
{
    return m_keys(c) || m_keys(asciiOf(c));
}

bool NumberEdit::hasRoomForOne() const
{
    return QLineEdit::text().size() - selectedText().size() < m_maxLength;
}

// A dropped key that types something marks the field, an invisible one too;
// Enter does not.
void NumberEdit::keyWasDropped(QChar key)
{
    if (!typesNothing(key))
        markDropped(hasSelectedText() ? selectionStart() : cursorPosition(), QString(key));
    emit keyRefused(key);
}

// Typed over a selection, what was dropped is the start of what replaces the
// selection: the keys after it do not replace the text cleanly.
void NumberEdit::markDropped(qsizetype at, const QString &typed)
{
    m_keyDropped = true;
    m_droppedKeys.append({at, typed});
    m_wholeSelected = false;
    m_dropInHistory = true;
    emit numberRefused();
}

// The selection of the whole text is read as it stood before the change:
// selectionChanged follows textChanged.
void NumberEdit::textWasChanged(const QString &text)
{
    if (!isModified() || text.isEmpty() || m_wholeSelected) {
        m_keyDropped = false;
        m_droppedKeys.clear();
    }
    moveDroppedKeys(m_lastText, text);
    // The program set the text: the edit's undo history starts afresh.
    if (!isModified())
        m_dropInHistory = false;
    m_lastText = text;
    m_wholeSelected = hasSelectedText() && selectedText().size() == text.size();
}

// The dropped keys keep their places as the text around them changes: a
// key before the changed part stays, one after it moves with the text, one
// within the part taken away stands where it began.
void NumberEdit::moveDroppedKeys(const QString &before, const QString &after)
{
    if (m_droppedKeys.isEmpty())
        return;
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    const qsizetype changedEnd = before.size() - suffix;
    for (DroppedKey &d : m_droppedKeys) {
        if (d.at > changedEnd)
            d.at += after.size() - before.size();
        else if (d.at > prefix)
            d.at = prefix;
    }
}

QString NumberEdit::typedText() const
{
    QList<DroppedKey> keys = m_droppedKeys;
    std::stable_sort(keys.begin(), keys.end(), [](const DroppedKey &a, const DroppedKey &b) { return a.at < b.at; });
    QString typed = QLineEdit::text();
    const qsizetype shown = typed.size();
    // From the last place back, so that the places before it stand.
    for (auto k = keys.crbegin(); k != keys.crend(); ++k)
        typed.insert(qMin(k->at, shown), k->typed);
    return typed;
}

// The undo history keeps texts, not their marks: after a dropped key, undo
// and redo could bring back "30" for "3o0" as a clean number.
void NumberEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_dropInHistory && (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (m_dropInHistory) {
        for (QAction *action : menu->actions()) {
            if (isUndoOrRedo(action))
                action->setEnabled(false);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// The paste is refused whole and marks the field as a dropped key does: the
// text it was meant to replace or extend is not what was meant either. A
// text selected whole stays so: typed over, it is replaced whole.
void NumberEdit::refusePaste(qsizetype at, const QString &pasted)
{
    QApplication::beep();
    const bool wholeSelected = m_wholeSelected;
    markDropped(at, pasted);
    m_wholeSelected = wholeSelected;
    emit pasteRefused();
    // After the edit has put its text back.
    QMetaObject::invokeMethod(this, [this] { core::showPlain(m_refusalMessage); }, Qt::QueuedConnection);
}

bool NumberEdit::isBlank() const
{
    return !m_keyDropped && QLineEdit::text().trimmed().isEmpty();
}

std::optional<Money> NumberEdit::money() const
{
    if (m_keyDropped)
        return std::nullopt;
    return Money::parse(QLineEdit::text().trimmed());
}

std::optional<double> NumberEdit::number() const
{
    if (m_keyDropped)
        return std::nullopt;
    return exact::typedNumber(QLineEdit::text());
}

QString NumberEdit::numberText() const
{
    return m_keyDropped ? QLineEdit::text() + DroppedKeyMark : QLineEdit::text();
}

void NumberEdit::takeFrom(const NumberEdit &other)
{
    setText(other.shownText());
    m_keyDropped = other.m_keyDropped;
    m_droppedKeys = other.m_droppedKeys;
    m_dropInHistory = m_keyDropped;
}

void NumberEdit::focusToRetype()
{
    setFocus(Qt::OtherFocusReason);
    selectAll();
}
