#include "tables/items/itemwindows.h"
#include "core/context.h"
#include "tables/items/sfxm.h"
#include "tables/items/sfxmdjxg.h"
#include "tables/items/sfxmr.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"
#include "tables/items/xmcx.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

namespace tables {

void registerItemWindows()
{
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    registry.registerWindow(QStringLiteral("TFormsfxmr"), [] { return new TFormsfxmr; });
    registry.registerWindow(QStringLiteral("TFormsfxm"), [] { return new TFormsfxm; });
    registry.registerWindow(QStringLiteral("TFormxmcx"), [] { return new TFormxmcx; });
    registry.registerWindow(QStringLiteral("TFormsfxmdjxg"), [] { return new TFormsfxmdjxg; });
}

QList<GridColumn> itemListColumns(bool withNumber, bool withFlags)
{
    auto column = [](const char *field, const char *title, GridColumn::Kind kind = GridColumn::Text) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.kind = kind;
        c.readOnly = true;
        return c;
    };
    QList<GridColumn> c;
    if (withNumber)
        c << column("xh", "序号");
    c << column("xmmc", "项目名称") << column("dl", "大类") << column("xl", "小类") << column("dw", "单位")
      << column("cbdj", "成本单价", GridColumn::Money) << column("yhhdj", "销售单价", GridColumn::Money);
    if (withFlags) {
        c << column("Sfcykc", "是否参与库存", GridColumn::Boolean) << column("sfcyjf", "是否参与积分", GridColumn::Boolean)
          << column("Sfcyyf", "是否参与折扣", GridColumn::Boolean) << column("Ygtc", "员工提成/元", GridColumn::Money);
    }
    c << column("Pyjsm", "拼音检索码") << column("iid", "iid");
    return c;
}

QueryModel *setUpItemGrid(QTableView *grid, db::Query &rows, const QList<GridColumn> &columns)
{
    auto *model = new QueryModel(rows, columns, grid);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(26);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(92);
    grid->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].field == u"iid")
            grid->setColumnHidden(i, true);
        else if (columns[i].field == u"xmmc")
            grid->setColumnWidth(i, 150);
        else if (columns[i].field == u"xh")
            grid->setColumnWidth(i, 50);
    }
    return model;
}

QPushButton *itemButton(const QString &name, const QString &caption, QWidget *parent)
{
    QPushButton *b = core::newButton(name, caption, parent);
    b->setMinimumSize(84, 32);
    return b;
}

void fillChoices(QComboBox *box, const QStringList &choices)
{
    box->clear();
    box->addItems(choices);
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(QString());
}

void TItemWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    core::maximiseChildFrame(this);
    FormShow();
}

} // namespace tables
