/*
 * Builds the stocktaking history window from the shared StockQueryWindow frame, the "pdcx" dataset
 * and a look of nine grid columns. The constructor wires the four buttons to the frame's list,
 * print and export actions and hides the operator column. The overrides take their rows and
 * messages from Stocktaking. The listing filters by the category combo and the search code, while
 * the worksheet takes no filters and, through exportNeedsList, is only offered once a list is
 * open.
 */
#include "stock_reports/ui/pdcx.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/windowregistry.h"
#include "platform/report/report.h"
#include "stock_reports/stocktaking.h"
#include "stock_reports/ui/stockreports.h"
#include "stock_reports/ui/stockwindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
db::Query &pdcx()
{
    return dbhouse().dataset(QStringLiteral("pdcx"));
}

stock::StockQueryLook look()
{
    return {
        "Formpdcx",
        QStringLiteral("盘点查询"),
        QStringLiteral("盘点查询条件"),
        QStringLiteral("产品检索码"),
        {"spSkinButton1", "spSkinButton3", "spSkinButton4", "spSkinButton5"},
        {stock::gridColumn("cplb", "产品类别"), stock::gridColumn("Pyjsm", "产品检索码"), stock::gridColumn("Xmmc", "项目名称"),
         stock::gridColumn("Dw", "单位"), stock::gridColumn("Kcsl", "库存数量"), stock::gridColumn("Pdsl", "盘点实际数量"),
         stock::gridColumn("yksl", "盈亏数量"), stock::gridColumn("Pdrq", "盘点日期", core::GridColumn::Date),
         stock::gridColumn("Czy", "操作员")},
    };
}
} // namespace

TFormpdcx::TFormpdcx(QWidget *parent) : stock::StockQueryWindow(pdcx(), look(), parent)
{
    // The button() order follows the names in look(), so index 0 is spSkinButton1 (query) and
    // index 3 is spSkinButton5 (return).
    spSkinButton1 = button(0);
    spSkinButton3 = button(1);
    spSkinButton4 = button(2);
    spSkinButton5 = button(3);
    // Index 8 is the ninth column of look(), the operator "Czy". It stays in the dataset but is
    // not shown in the grid.
    DBGrid1->setColumnHidden(8, true);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormpdcx::spSkinButton1Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormpdcx::spSkinButton3Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormpdcx::spSkinButton4Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormpdcx::spSkinButton5Click);
}

void TFormpdcx::spSkinButton5Click()
{
    core::closeChildWindow(this);
}

int TFormpdcx::openRows()
{
    // Lists the posted history of the chosen category and search code; the count from openHistory
    // goes back to the frame unchanged.
    return stock::Stocktaking::openHistory(pdcx(), ComboBox1->currentText(), Edit1->text());
}

QString TFormpdcx::nothingFound() const
{
    // Both messages come from Stocktaking::messageFor, each keyed by its own outcome, so the
    // wording lives in one place.
    return stock::Stocktaking::messageFor(stock::TakingOutcome::NothingFound);
}

report::Report TFormpdcx::printLayout() const
{
    return stockreport::stocktakingLayout();
}

TRowDatas TFormpdcx::exportSheet()
{
    // Unlike openRows, the export passes no category or code, so the sheet is built from every
    // posted count line rather than the filtered list.
    return stock::Stocktaking(dbhouse().adoacccon).exportRows();
}

QString TFormpdcx::nothingToExport() const
{
    return stock::Stocktaking::messageFor(stock::TakingOutcome::NothingToExport);
}
