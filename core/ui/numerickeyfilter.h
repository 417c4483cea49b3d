#pragma once
// The key filter of the numeric edits: digits, the point, Backspace and Escape
// reach the edit; any other typed character is dropped with the system beep,
// and a pasted text with any other character is refused whole. Keys that type
// nothing (arrows, Delete, Home, Tab, function keys) and the Ctrl shortcuts
// pass. Enter is dropped as well unless the filter lets it through for an
// edit whose window reacts to it (returnPressed). It serves fields of digits
// that are no number (passwords, codes); a field that holds a number is a
// NumberEdit (core/ui/numberedit.h).

#include "core/ui/keyfilter.h"

class FilterNumericKey : public KeyFilter
{
    Q_OBJECT
public:
    explicit FilterNumericKey(QObject *parent = nullptr);

    // Installs a filter on the edit, owned by the edit.
    static FilterNumericKey *installOn(QWidget *edit, bool enterPasses = false);
};
