#pragma once
// Pieces the windows of credit bills share: the layout of the two list
// windows and the columns of their grids of bill headers.

#include "core/ui/gridmodels.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace creditui {

// The window's layout: a top row with the caption Label1 and its drop-down
// ComboBox1 (made here with the rows it shows), then the buttons; the grid
// below fills the rest.
QVBoxLayout *listWindowLayout(QWidget *window, const QString &caption, int visibleRows, QLabel **label,
                              QComboBox **box, const QList<QPushButton *> &buttons, QTableView *grid);

// The columns of the bill headers: 餐台号, 就餐时间, the time the bill was
// left owing (its title given), 消费金额, 打折后金额 (from the field given),
// 吧台金额 ... 手工单号.
QList<core::GridColumn> billColumns(const QString &owingTitle, const QString &discountedField);

} // namespace creditui
