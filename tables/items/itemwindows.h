#pragma once
// Pieces the item windows share: the columns of the item lists, the guard
// that shows a database error, filling a drop-down, and the registration of
// the windows.

#include "core/ui/dbguard.h"
#include "core/ui/gridmodels.h"
#include "core/db/query.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;

namespace tables {

// Registers the item windows with the window registry.
void registerItemWindows();

using core::guarded;

// The columns of the item lists, in their order: 序号 (when withNumber),
// 项目名称 ... 拼音检索码, and the hidden iid last.
QList<core::GridColumn> itemListColumns(bool withNumber, bool withFlags);

// Fills an editable drop-down with choices and leaves its text empty.
void fillChoices(QComboBox *box, const QStringList &choices);

} // namespace tables
