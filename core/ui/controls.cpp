#include "core/ui/controls.h"

namespace core {

void showReadOnly(QLineEdit *edit)
{
    edit->setReadOnly(true);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: #eef2f6; }"));
}

} // namespace core
