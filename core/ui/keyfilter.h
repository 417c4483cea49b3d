#pragma once
// A key filter for line edits: a character test decides what may be typed.
// Backspace, Escape and Enter count as the control characters 8, 27 and 13;
// keys that type nothing (arrows, Home, Delete, Tab, function keys) and the
// editing shortcuts with Ctrl (select all, copy, cut, paste, undo) always
// pass. Enter passes when the filter lets it through for an edit whose window
// reacts to it (returnPressed), or when the test allows 13. Any other key
// whose text the test refuses is dropped with the system beep; text committed
// by an input method goes through the same test, as does text pasted or
// dropped into a line edit: a text with any refused character is refused
// whole, never half-taken.
//
// A dropped key leaves the edit holding another text than the one typed
// ("3o0" holds "30"). typedText() gives the edit's text with the dropped keys,
// so that the field's number check refuses it; the mark goes when the text is
// replaced whole (typed over a full selection, emptied, or set by the program).
//
//     KeyFilter::installOn(Edit7, core::isNumericKeyAllowed);
//     request.cash = KeyFilter::typedText(Edit7);

#include <QObject>
#include <functional>

class QLineEdit;
class QWidget;

class KeyFilter : public QObject
{
    Q_OBJECT
public:
    using CharacterTest = std::function<bool(QChar)>;

    explicit KeyFilter(CharacterTest allowed, QObject *parent = nullptr);

    // Installs a filter on the edit, owned by the edit.
    static KeyFilter *installOn(QWidget *edit, CharacterTest allowed, bool enterPasses = false);

    void setEnterPasses(bool passes) { m_enterPasses = passes; }
    bool enterPasses() const { return m_enterPasses; }

    // The edit's text followed by the keys a filter dropped since the text was
    // last replaced whole; the plain text when none was dropped.
    static QString typedText(const QLineEdit *edit);

    // Whether the test takes every character of the text.
    bool allows(const QString &text) const;
    // Beeps and signals the refused character.
    void refuse(QChar key);

signals:
    // A character was dropped (after the beep).
    void keyRejected(QChar key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Filters the edit's keys and, for a line edit, its pasted text.
    void attachTo(QWidget *edit);

private:
    CharacterTest m_allowed;
    bool m_enterPasses = false;
};
