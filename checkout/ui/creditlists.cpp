#include "checkout/ui/creditlists.h"

#include "core/ui/controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace creditui {

QVBoxLayout *listWindowLayout(QWidget *window, const QString &caption, int visibleRows, QLabel **label,
                              QComboBox **box, const QList<QPushButton *> &buttons, QTableView *grid)
{
    *label = core::control<QLabel>(window, u"Label1"_s, caption);
    *box = core::control<QComboBox>(window, u"ComboBox1"_s);
    (*box)->setMaxVisibleItems(visibleRows);
    (*box)->setMinimumWidth(240);
    auto *panel = new QHBoxLayout;
    panel->addWidget(*label);
    panel->addWidget(*box);
    panel->addSpacing(12);
    for (QPushButton *b : buttons)
        panel->addWidget(b);
    panel->addStretch();
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->addLayout(panel);
    layout->addWidget(grid, 1);
    return layout;
}

QList<core::GridColumn> billColumns(const QString &owingTitle, const QString &discountedField)
{
    return {{u"fjh"_s, u"餐台号"_s},
            {u"djsj"_s, u"就餐时间"_s, core::GridColumn::DateTime},
            {u"jzsj"_s, owingTitle, core::GridColumn::DateTime},
            {u"xsje"_s, u"消费金额"_s, core::GridColumn::Money},
            {discountedField, u"打折后金额"_s, core::GridColumn::Money},
            {u"btje"_s, u"吧台金额"_s, core::GridColumn::Money},
            {u"cbje"_s, u"厨部金额"_s, core::GridColumn::Money},
            {u"qtje"_s, u"其它金额"_s, core::GridColumn::Money},
            {u"rs"_s, u"人数"_s},
            {u"fpje"_s, u"发票金额"_s, core::GridColumn::Money},
            {u"reallsh"_s, u"结帐单号"_s},
            {u"sgdh"_s, u"手工单号"_s}};
}

} // namespace creditui
