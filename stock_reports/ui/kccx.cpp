#include "stock_reports/ui/kccx.h"
#include "core/ui/controls.h"

#include "core/context.h"
#include "platform/report/datasource.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "stock_reports/stocklists.h"
#include "stock_reports/ui/stockquerypanel.h"
#include "stock_reports/ui/stockreports.h"
#include "stock_reports/ui/stockwindows.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
db::Query &kccx()
{
    return dbhouse().dataset(QStringLiteral("kccx"));
}
} // namespace

TFormkccx::TFormkccx(QWidget *parent) : core::ChildWindow(parent)
{
    setObjectName(QStringLiteral("Formkccx"));
    setWindowTitle(QStringLiteral("库存查询"));
    ComboBox1 = stock::categoryCombo(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    spSkinButton5 = core::control<QPushButton>(this, "spSkinButton5", QStringLiteral("查询"), core::ListButton);
    spSkinButton1 = core::control<QPushButton>(this, "spSkinButton1", QStringLiteral("打印"), core::ListButton);
    spSkinButton2 = core::control<QPushButton>(this, "spSkinButton2", QStringLiteral("导出Excel"), core::ListButton);
    spSkinButton3 = core::control<QPushButton>(this, "spSkinButton3", QStringLiteral("返回"), core::ListButton);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = stock::setUpStockGrid(DBGrid1, kccx(),
                                   {stock::gridColumn("cplb", "产品类别"), stock::gridColumn("Xmmc", "项目名称"),
                                    stock::gridColumn("Dw", "单位"), stock::gridColumn("Dj", "单价", core::GridColumn::Money),
                                    stock::gridColumn("Kcsl", "库存数量"),
                                    stock::gridColumn("kcje2", "库存金额", core::GridColumn::Money)});
    stock::layOutQueryWindow(this, QStringLiteral("查询条件"), ComboBox1, QStringLiteral("拼音检索码"), Edit1,
                             {spSkinButton5, spSkinButton1, spSkinButton2, spSkinButton3}, DBGrid1);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormkccx::spSkinButton5Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormkccx::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormkccx::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormkccx::spSkinButton3Click);
    resize(1000, 600);
}

void TFormkccx::FormShow()
{
    QStringList categories;
    core::guarded([&] { categories = stock::StockRows(dbhouse().adoacccon).categories(); });
    stock::fillCategories(ComboBox1, categories);
    Edit1->clear();
}

void TFormkccx::spSkinButton5Click()
{
    int rows = -1;
    if (!core::guarded([&] { rows = stock::StockQuery::open(kccx(), {ComboBox1->currentText(), Edit1->text()}); }))
        kccx().close();
    if (rows == 0) {
        kccx().close();
        m_model->reload();
        core::showPlain(stock::StockQuery::NothingFound);
        return;
    }
    m_model->reload();
    if (rows > 0)
        DBGrid1->selectRow(0);
}

void TFormkccx::spSkinButton1Click()
{
    if (!kccx().isOpen() || kccx().isEmpty())
        return;
    const report::FunctionData rows = stockreport::rows(kccx());
    stock::previewReport(stockreport::stockLayout(), rows, this);
}

void TFormkccx::spSkinButton2Click()
{
    TRowDatas rows;
    if (!core::guarded([&] {
            rows = stock::StockQuery(dbhouse().adoacccon).exportRows({ComboBox1->currentText(), Edit1->text()});
        }))
        return;
    if (rows.size() <= 1) {
        core::showPlain(stock::StockQuery::NothingFound);
        return;
    }
    stock::exportRows(rows, QStringLiteral("库存报表"));
}

void TFormkccx::spSkinButton3Click()
{
    core::closeChildWindow(this);
}

void TFormkccx::closeEvent(QCloseEvent *event)
{
    kccx().close();
    m_model->reload();
    event->accept();
}
