#pragma once
// Enter pressed in every field and grid of a window, as a person presses it
// while typing: what it set off besides what the window's own keys ask for.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace testsupport {

// Shows the window, then presses Enter once in each of its visible, enabled
// fields (edits, lists, grids, check boxes, date and number boxes), with the
// focus put there first; in a grid whose current cell can be edited, once
// more to end an edit of that cell. Fields named in `asked` are passed over:
// Enter there has a command of its own. Answers one line per fault: a button
// that Enter clicked ("Enter in DBGrid1 clicked spSkinButton1"), the rows
// that changed ("Enter in Edit2 changed the database"), the window closed,
// or a dialog it opened (closed again at once). snapshot() gives every row
// that Enter must leave as it was.
QStringList enterFaults(QWidget *window, const std::function<QStringList()> &snapshot,
                        const QStringList &asked = {});

} // namespace testsupport
