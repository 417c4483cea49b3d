#include "stock_reports/ui/pdcx.h"
#include "core/ui/controls.h"

#include "core/context.h"
#include "platform/report/datasource.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "stock_reports/stocklists.h"
#include "stock_reports/ui/stockquerypanel.h"
#include "stock_reports/ui/stockreports.h"
#include "stock_reports/stocktaking.h"
#include "stock_reports/ui/stockwindows.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
db::Query &pdcx()
{
    return dbhouse().dataset(QStringLiteral("pdcx"));
}
} // namespace

TFormpdcx::TFormpdcx(QWidget *parent) : core::ChildWindow(parent)
{
    setObjectName(QStringLiteral("Formpdcx"));
    setWindowTitle(QStringLiteral("盘点查询"));
    ComboBox1 = stock::categoryCombo(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    spSkinButton1 = core::control<QPushButton>(this, "spSkinButton1", QStringLiteral("查询"), core::ListButton);
    spSkinButton3 = core::control<QPushButton>(this, "spSkinButton3", QStringLiteral("打印"), core::ListButton);
    spSkinButton4 = core::control<QPushButton>(this, "spSkinButton4", QStringLiteral("导出Excel"), core::ListButton);
    spSkinButton5 = core::control<QPushButton>(this, "spSkinButton5", QStringLiteral("返回"), core::ListButton);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = stock::setUpStockGrid(DBGrid1, pdcx(),
                                   {stock::gridColumn("cplb", "产品类别"), stock::gridColumn("Pyjsm", "产品检索码"),
                                    stock::gridColumn("Xmmc", "项目名称"), stock::gridColumn("Dw", "单位"),
                                    stock::gridColumn("Kcsl", "库存数量"), stock::gridColumn("Pdsl", "盘点实际数量"),
                                    stock::gridColumn("yksl", "盈亏数量"),
                                    stock::gridColumn("Pdrq", "盘点日期", core::GridColumn::Date),
                                    stock::gridColumn("Czy", "操作员")});
    DBGrid1->setColumnHidden(8, true);
    stock::layOutQueryWindow(this, QStringLiteral("盘点查询条件"), ComboBox1, QStringLiteral("产品检索码"), Edit1,
                             {spSkinButton1, spSkinButton3, spSkinButton4, spSkinButton5}, DBGrid1);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormpdcx::spSkinButton1Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormpdcx::spSkinButton3Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormpdcx::spSkinButton4Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormpdcx::spSkinButton5Click);
    resize(1000, 600);
}

void TFormpdcx::FormShow()
{
    QStringList categories;
    core::guarded([&] { categories = stock::StockRows(dbhouse().adoacccon).categories(); });
    stock::fillCategories(ComboBox1, categories);
    Edit1->clear();
}

void TFormpdcx::spSkinButton1Click()
{
    int rows = -1;
    if (!core::guarded([&] { rows = stock::Stocktaking::openHistory(pdcx(), ComboBox1->currentText(), Edit1->text()); }))
        pdcx().close();
    m_model->reload();
    if (rows == 0)
        core::showPlain(stock::Stocktaking::messageFor(stock::TakingOutcome::NothingFound));
    else if (rows > 0)
        DBGrid1->selectRow(0);
}

void TFormpdcx::spSkinButton3Click()
{
    if (!pdcx().isOpen() || pdcx().isEmpty())
        return;
    const report::FunctionData rows = stockreport::rows(pdcx());
    stock::previewReport(stockreport::stocktakingLayout(), rows, this);
}

void TFormpdcx::spSkinButton4Click()
{
    if (!pdcx().isOpen() || pdcx().isEmpty())
        return;
    TRowDatas rows;
    if (!core::guarded([&] { rows = stock::Stocktaking(dbhouse().adoacccon).exportRows(); }))
        return;
    if (rows.size() <= 1) {
        core::showPlain(stock::Stocktaking::messageFor(stock::TakingOutcome::NothingToExport));
        return;
    }
    stock::exportRows(rows, QStringLiteral("盘点报表"));
}

void TFormpdcx::spSkinButton5Click()
{
    core::closeChildWindow(this);
}

void TFormpdcx::closeEvent(QCloseEvent *event)
{
    pdcx().close();
    m_model->reload();
    event->accept();
}
