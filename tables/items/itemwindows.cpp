/*
 * Registers the four item windows by name with the window registry, and builds two pieces the item
 * windows share: the read-only columns of the item lists and the filler for the category and unit
 * drop-downs.
 */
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

// Every column is read-only, and a column is Text unless a kind is passed. With withNumber false
// and withFlags true, as in the item list, there are 12 columns: 项目名称 through 销售单价, the three
// flags, 员工提成/元, 拼音检索码 and iid. With withNumber true and withFlags false, as in the price window,
// there are 9.
QList<core::GridColumn> itemListColumns(bool withNumber, bool withFlags)
{
    auto column = [](const char *field, const char *title, core::GridColumn::Kind kind = core::GridColumn::Text) {
        core::GridColumn c;
        c.field = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.kind = kind;
        c.readOnly = true;
        return c;
    };
    QList<core::GridColumn> c;
    if (withNumber)
        c << column("xh", "序号");
    c << column("xmmc", "项目名称") << column("dl", "大类") << column("xl", "小类") << column("dw", "单位")
      << column("cbdj", "成本单价", core::GridColumn::Money) << column("yhhdj", "销售单价", core::GridColumn::Money);
    if (withFlags) {
        c << column("Sfcykc", "是否参与库存", core::GridColumn::Boolean) << column("sfcyjf", "是否参与积分", core::GridColumn::Boolean)
          << column("Sfcyyf", "是否参与折扣", core::GridColumn::Boolean) << column("Ygtc", "员工提成/元", core::GridColumn::Money);
    }
    c << column("Pyjsm", "拼音检索码") << column("iid", "iid");
    return c;
}

void fillChoices(QComboBox *box, const QStringList &choices)
{
    box->clear();
    box->addItems(choices);
    // Index -1 selects nothing, so no category or unit counts as chosen until the user picks one.
    // An editable box also gets its edit text cleared, so no old text is left showing.
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(QString());
}


} // namespace tables
