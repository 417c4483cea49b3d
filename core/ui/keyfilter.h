#pragma once
// A key filter for line edits: a character test decides what may be typed.
// Backspace, Escape and Enter count as the control characters 8, 27 and 13;
// keys that type nothing (arrows, Home, Delete, Tab, function keys) always
// pass. Enter passes when the filter lets it through for an edit whose window
// reacts to it (returnPressed), or when the test allows 13. Any other key
// whose text the test refuses is dropped with the system beep; text committed
// by an input method goes through the same test.

#include <QObject>
#include <functional>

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

signals:
    // A character was dropped (after the beep).
    void keyRejected(QChar key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CharacterTest m_allowed;
    bool m_enterPasses = false;
};
