#pragma once
// The condition panel of the stock query windows: a coloured title, the
// category combo, a pinyin edit, and the buttons in a row.

#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace stock {

// Lays the panel and the grid out on the window.
void layOutQueryWindow(QWidget *window, const QString &title, QComboBox *category, const QString &pinyinLabel,
                       QLineEdit *pinyin, const QList<QPushButton *> &buttons, QWidget *grid);

} // namespace stock
