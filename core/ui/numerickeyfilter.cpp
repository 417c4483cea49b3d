/*
 * Builds the numeric key filter from core::isNumericKeyAllowed and installs it on an edit, which
 * becomes its parent.
 */
#include "core/ui/numerickeyfilter.h"
#include "core/routines.h"

#include <QWidget>

FilterNumericKey::FilterNumericKey(QObject *parent) : KeyFilter(core::isNumericKeyAllowed, parent) {}

FilterNumericKey *FilterNumericKey::installOn(QWidget *edit, bool enterPasses)
{
    auto *filter = new FilterNumericKey(edit);
    filter->setEnterPasses(enterPasses);
    filter->attachTo(edit);
    return filter;
}
