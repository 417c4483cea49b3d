/*
 * Builds the stock query window by handing the shared StockQueryWindow frame the "kccx" dataset
 * and a look: an object name, captions, four button names and six grid columns. The constructor
 * then wires the frame's buttons, and the overrides supply the rows, messages, print layout and
 * worksheet that the frame's listRows, printRows and exportRows work with. The listing and the
 * export both filter by the category combo's text and the search code edit.
 */
#include "stock_reports/ui/kccx.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/windowregistry.h"
#include "platform/report/report.h"
#include "stock_reports/stocklists.h"
#include "stock_reports/ui/stockreports.h"
#include "stock_reports/ui/stockwindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Looked up by name on every call, so the constructor and openRows both reach the "kccx" dataset
// that dbhouse holds.
db::Query &kccx()
{
    return dbhouse().dataset(QStringLiteral("kccx"));
}

stock::StockQueryLook look()
{
    return {
        "Formkccx",
        QStringLiteral("库存查询"),
        QStringLiteral("查询条件"),
        QStringLiteral("拼音检索码"),
        {"spSkinButton5", "spSkinButton1", "spSkinButton2", "spSkinButton3"},
        {stock::gridColumn("cplb", "产品类别"), stock::gridColumn("Xmmc", "项目名称"), stock::gridColumn("Dw", "单位"),
         stock::gridColumn("Dj", "单价", core::GridColumn::Money), stock::gridColumn("Kcsl", "库存数量"),
         stock::gridColumn("kcje2", "库存金额", core::GridColumn::Money)},
    };
}
} // namespace

TFormkccx::TFormkccx(QWidget *parent) : stock::StockQueryWindow(kccx(), look(), parent)
{
    // button() indexes follow the names listed in look(), so index 0 is spSkinButton5 (query) and
    // index 3 is spSkinButton3 (return).
    spSkinButton5 = button(0);
    spSkinButton1 = button(1);
    spSkinButton2 = button(2);
    spSkinButton3 = button(3);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormkccx::spSkinButton5Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormkccx::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormkccx::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormkccx::spSkinButton3Click);
}

void TFormkccx::spSkinButton3Click()
{
    core::closeChildWindow(this);
}

int TFormkccx::openRows()
{
    // Opens the shared dataset with the combo text and the search code, and passes the count that
    // open returns straight back to the frame.
    return stock::StockQuery::open(kccx(), {ComboBox1->currentText(), Edit1->text()});
}

QString TFormkccx::nothingFound() const
{
    return stock::StockQuery::NothingFound;
}

report::Report TFormkccx::printLayout() const
{
    return stockreport::stockLayout();
}

TRowDatas TFormkccx::exportSheet()
{
    // The export does not read the opened dataset. It builds its own StockQuery on adoacccon and
    // applies the two current filters again.
    return stock::StockQuery(dbhouse().adoacccon).exportRows({ComboBox1->currentText(), Edit1->text()});
}

QString TFormkccx::nothingToExport() const
{
    return stock::StockQuery::NothingFound;
}
