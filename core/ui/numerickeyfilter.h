#pragma once
// The key filter of the numeric edits: digits, the point, Backspace and Escape
// reach the edit; any other typed character is dropped with the system beep.
// Keys that type nothing (arrows, Delete, Home, Tab, function keys) pass.
// Enter is dropped as well unless the filter lets it through for an edit
// whose window reacts to it (returnPressed).

#include <QObject>

class QWidget;

class FilterNumericKey : public QObject
{
    Q_OBJECT
public:
    explicit FilterNumericKey(QObject *parent = nullptr);

    // Installs a filter on the edit, owned by the edit.
    static FilterNumericKey *installOn(QWidget *edit, bool enterPasses = false);

    void setEnterPasses(bool passes) { m_enterPasses = passes; }
    bool enterPasses() const { return m_enterPasses; }

signals:
    // A character was dropped (after the beep).
    void keyRejected(QChar key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_enterPasses = false;
};
