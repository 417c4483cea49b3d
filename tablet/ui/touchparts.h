#pragma once
// What the tablet's windows share: big touch buttons, the look of the
// program, row heights of the lists, and the server connection that the
// download and the upload open when it is closed.

#include "core/ui/controls.h"

#include <QString>

class QComboBox;
class QPushButton;
class QTableView;
class QWidget;

namespace db {
class Database;
}

namespace tablet {

// A combo box with its object name whose drop-down rows are tall enough for a finger.
QComboBox *touchCombo(const QString &name, QWidget *parent, bool editable = false);
// The look of a button tall enough for a finger, in the style sheet's tone
// ("green", "blue", "red", "toolbar"; none for the plain button).
core::Look touchLook(const QString &tone = {});
// The program's style sheet: large type, rounded touch buttons, calm colours.
QString touchStyleSheet();
// Lists: whole-row selection, rows of the given height, no editing.
void setUpList(QTableView *view, int rowHeight = 40);
// Opens the server connection with the configured settings when it is not
// open. False when it cannot be opened (the caller shows the message).
bool connectServer(db::Database &server);

} // namespace tablet
