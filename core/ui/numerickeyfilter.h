#pragma once
// The key filter of the numeric edits: digits, the point, Backspace and Escape
// reach the edit; any other typed character is dropped with the system beep.
// Keys that type nothing (arrows, Delete, Home, Tab, function keys) pass.
// Enter is dropped as well unless the filter lets it through for an edit
// whose window reacts to it (returnPressed).

#include "core/ui/keyfilter.h"

class QLineEdit;

class FilterNumericKey : public KeyFilter
{
    Q_OBJECT
public:
    explicit FilterNumericKey(QObject *parent = nullptr);

    // Installs a filter on the edit, owned by the edit.
    static FilterNumericKey *installOn(QWidget *edit, bool enterPasses = false);

    // Holds text pasted into the edit to what the filter lets keys type:
    // digits and the point.
    static void limitPastedText(QLineEdit *edit);
};
