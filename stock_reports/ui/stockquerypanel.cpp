#include "stock_reports/ui/stockquerypanel.h"
#include "stock_reports/ui/stockwindows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace stock {

void layOutQueryWindow(QWidget *window, const QString &title, QComboBox *category, const QString &pinyinLabel,
                       QLineEdit *pinyin, const QList<QPushButton *> &buttons, QWidget *grid)
{
    auto *panel = new QGroupBox(window);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(panel);
    row->addWidget(colouredLabel(title, Qt::blue, panel));
    row->addSpacing(16);
    auto *categoryLabel = new QLabel(QStringLiteral("产品类别"), panel);
    categoryLabel->setBuddy(category);
    row->addWidget(categoryLabel);
    row->addWidget(category);
    auto *pinyinText = new QLabel(pinyinLabel, panel);
    pinyinText->setBuddy(pinyin);
    row->addWidget(pinyinText);
    row->addWidget(pinyin);
    for (QPushButton *b : buttons)
        row->addWidget(b);
    row->addStretch();
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(panel);
    layout->addWidget(grid, 1);
}

} // namespace stock
