#pragma once
// A key filter for line edits: a character test decides what may be typed.
// Backspace, Escape and Enter count as the control characters 8, 27 and 13;
// keys that type nothing (arrows, Home, Delete, Tab, function keys) and the
// editing shortcuts with Ctrl (select all, copy, cut, paste, undo; whatever
// their text: X sends Ctrl+V as U+0016) always pass. A key that types with
// Ctrl held (Ctrl+Alt, as AltGr arrives) is a typed key like any other. Enter passes when the
// filter lets it through for an edit whose window reacts to it
// (returnPressed), or when the test allows 13. Any other key whose text the
// test refuses is dropped with the system beep and signalled; text committed
// by an input method goes through the same test, and a refused commit is
// dropped whole, with its preedit. Text pasted or dropped into a line edit
// without a validator of its own is held to the test as well: a text with any
// refused character is refused whole, never half-taken.
//
// A field that holds a number is a NumberEdit (core/ui/numberedit.h), which
// marks its dropped keys; this filter serves the other fields.
//
//     KeyFilter::installOn(Edit1, isFolderKey);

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

    // Whether the test takes every character of the text.
    bool allows(const QString &text) const;
    // Beeps and signals the refused character.
    void refuse(QChar key);

signals:
    // A typed character or an input method's commit was dropped (after the beep).
    void keyRejected(QChar key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Filters the edit's keys and, for a line edit, its pasted text.
    void attachTo(QWidget *edit);

private:
    CharacterTest m_allowed;
    bool m_enterPasses = false;
};
