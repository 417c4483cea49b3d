#include "core/ui/numerickeyfilter.h"
#include "core/routines.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

FilterNumericKey::FilterNumericKey(QObject *parent) : KeyFilter(core::isNumericKeyAllowed, parent) {}

FilterNumericKey *FilterNumericKey::installOn(QWidget *edit, bool enterPasses)
{
    auto *filter = new FilterNumericKey(edit);
    filter->setEnterPasses(enterPasses);
    edit->installEventFilter(filter);
    return filter;
}

void FilterNumericKey::limitPastedText(QLineEdit *edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
}
