#pragma once
// The stock windows: registered with the window registry so that the main
// window's commands open them; and the pieces they share (buttons, grids,
// category combos, the worksheet export, the print preview seam).

#include "core/ui/gridmodels.h"
#include "platform/xls/xlswriter.h"

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;
namespace report {
class DataSource;
class Report;
}

namespace stock {

// Registers the stock sheets, their histories, stocktaking and the stock query.
void registerStockWindows();

// The name this desk's lines carry on the shared open sheets.
QString workstationName();

// How the stock windows preview a report (tests look at the report instead).
using Previewer = std::function<void(const report::Report &, const report::DataSource &, QWidget *)>;
void setPreviewer(Previewer previewer);
void previewReport(const report::Report &layout, const report::DataSource &rows, QWidget *parent);

// A label in blue or red.
QLabel *colouredLabel(const QString &text, const QColor &colour, QWidget *parent);
// A drop-down list "ComboBox1": "所有类别" then the categories, the first selected.
QComboBox *categoryCombo(QWidget *parent);
void fillCategories(QComboBox *combo, const QStringList &categories);
// The list grid of the stock windows over a query (quantities right-aligned,
// columns 96 wide); returns its model.
core::QueryModel *setUpStockGrid(QTableView *grid, db::Query &rows, const QList<core::GridColumn> &columns);
// A column of a grid.
core::GridColumn gridColumn(const char *field, const char *title, core::GridColumn::Kind kind = core::GridColumn::Text,
                      bool readOnly = true);

// Writes the rows (titles first) to a worksheet the user names, suggesting
// `suggested`; ".xls" is appended. Says "数据已经导出" when written.
void exportRows(const TRowDatas &rows, const QString &suggested);

// Quantities stand right-aligned, as amounts do.
bool isQuantityField(const QString &field);

// A read-only list over a query.
class StockListModel : public core::QueryModel
{
    Q_OBJECT
public:
    using core::QueryModel::QueryModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// The editing grid of an open sheet: typed quantities must be numbers
// before they reach the buffer.
class SheetGridModel : public core::PostingGridModel
{
    Q_OBJECT
public:
    SheetGridModel(db::TableObject &table, QList<core::GridColumn> columns, QStringList quantityFields,
                   QObject *parent = nullptr);
    // Judges a quantity typed into a row before it is stored: the refusal's
    // text, or empty to take it.
    using QuantityCheck = std::function<QString(int row, double quantity)>;
    void setQuantityCheck(QuantityCheck check) { m_check = std::move(check); }
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool isNumberColumn(int c) const override;
    // Read-only columns show grey.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    bool store(const QModelIndex &index, const QVariant &value);
    QStringList m_quantities;
    QuantityCheck m_check;
};

} // namespace stock
