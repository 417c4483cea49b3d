/*
 * Lays out and runs the stock query windows. A subclass passes its query and a StockQueryLook; the
 * base builds the named buttons, category combo, pinyin edit and grid, and lays them out. Opening
 * rows, the print layout and the export sheet are left to the subclass's overrides. listRows,
 * printRows and exportRows are the shared flows. Closing the window closes the query and reloads
 * the grid model.
 */
#include "stock_reports/ui/stockquerypanel.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/controls.h"
#include "core/ui/dbguard.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"
#include "platform/report/datasource.h"
#include "stock_reports/stocklists.h"
#include "stock_reports/ui/stockreports.h"
#include "stock_reports/ui/stockwindows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace stock {

void layOutQueryWindow(QWidget *window, const QString &title, QComboBox *category, const QString &pinyinLabel,
                       QLineEdit *pinyin, const QList<QPushButton *> &buttons, QWidget *grid)
{
    auto *panel = new QGroupBox(window);
    // The panel is named Panel1.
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
    // The stretch keeps the controls packed to the left.
    row->addStretch();
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(panel);
    layout->addWidget(grid, 1);
}

StockQueryWindow::StockQueryWindow(db::Query &rows, const StockQueryLook &look, QWidget *parent)
    : core::ChildWindow(parent), m_rows(rows)
{
    setObjectName(QString::fromLatin1(look.objectName));
    setWindowTitle(look.caption);
    ComboBox1 = categoryCombo(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    const QString captions[] = {QStringLiteral("查询"), QStringLiteral("打印"), QStringLiteral("导出Excel"),
                                QStringLiteral("返回")};
    // Four buttons in look.buttonNames order (query, print, export, close); button(index) reads
    // them back in that order.
    for (int i = 0; i < 4; ++i)
        m_buttons << core::control<QPushButton>(this, look.buttonNames[i], captions[i], core::ListButton);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The model reads m_rows, a query held by reference and owned by the caller, so that query
    // must outlive the window.
    m_model = setUpStockGrid(DBGrid1, m_rows, look.columns);
    layOutQueryWindow(this, look.panelTitle, ComboBox1, look.pinyinLabel, Edit1, m_buttons, DBGrid1);
    resize(1000, 600);
}

void StockQueryWindow::FormShow()
{
    QStringList categories;
    // The categories are read again on each show; on a database error an empty list is passed on.
    core::guarded([&] { categories = StockRows(dbhouse().adoacccon).categories(); });
    fillCategories(ComboBox1, categories);
    Edit1->clear();
}

bool StockQueryWindow::listed() const
{
    // Listed means open with at least one row; printing, and export where exportNeedsList says so,
    // wait for it.
    return m_rows.isOpen() && !m_rows.isEmpty();
}

void StockQueryWindow::listRows()
{
    int rows = -1;
    // An error or zero rows closes the query so the reload empties the grid; the not-found message
    // shows only for zero.
    if (!core::guarded([&] { rows = openRows(); }) || rows == 0)
        m_rows.close();
    m_model->reload();
    if (rows == 0)
        core::showPlain(nothingFound());
    else if (rows > 0)
        DBGrid1->selectRow(0);
}

void StockQueryWindow::printRows()
{
    if (!listed())
        return;
    const report::FunctionData rows = stockreport::rows(m_rows);
    previewReport(printLayout(), rows, this);
}

void StockQueryWindow::exportRows()
{
    if (exportNeedsList() && !listed())
        return;
    TRowDatas rows;
    if (!core::guarded([&] { rows = exportSheet(); }))
        return;
    // The first row holds the titles, so one row or fewer means no data.
    if (rows.size() <= 1) {
        core::showPlain(nothingToExport());
        return;
    }
    stock::exportRows(rows, exportName());
}

void StockQueryWindow::closeEvent(QCloseEvent *event)
{
    // The query is closed and the model reloaded, so the grid is left empty.
    m_rows.close();
    m_model->reload();
    event->accept();
}

} // namespace stock
