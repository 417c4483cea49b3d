#pragma once
// Pieces the small table dialogs share: their buttons side by side in the
// middle of a row, and the look of a field the operator reads but cannot type in.

#include <QList>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tables {

// The buttons, each at least 96 x 34, centred in a row with a gap between them.
QHBoxLayout *centredButtons(const QList<QPushButton *> &buttons);

// A form of labelled fields, one a row: "Label1", "Label2" ... right-aligned
// beside their fields; a field with an empty label stands alone.
QGridLayout *labelledRows(QWidget *parent, const QList<QString> &labels, const QList<QWidget *> &fields);

} // namespace tables
