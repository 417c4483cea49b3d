#pragma once
// The stock query windows: a condition panel (a coloured title, the category
// combo, a pinyin edit and the buttons in a row) over a read-only grid, with
// query, print, worksheet export and close.

#include "core/ui/childwindow.h"
#include "core/ui/gridmodels.h"
#include "platform/xls/xlswriter.h"

#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
namespace db {
class Query;
}
namespace report {
class Report;
}

namespace stock {

// Lays the panel and the grid out on the window.
void layOutQueryWindow(QWidget *window, const QString &title, QComboBox *category, const QString &pinyinLabel,
                       QLineEdit *pinyin, const QList<QPushButton *> &buttons, QWidget *grid);

// What a stock query window shows and names.
struct StockQueryLook {
    const char *objectName;
    QString caption;
    QString panelTitle;
    QString pinyinLabel;
    // Component names of the query, print, export and close buttons.
    const char *buttonNames[4];
    QList<core::GridColumn> columns;
};

class StockQueryWindow : public core::ChildWindow
{
    Q_OBJECT
public:
    QComboBox *ComboBox1;       // 产品类别
    QLineEdit *Edit1;           // the pinyin code
    QTableView *DBGrid1;

    core::QueryModel *model() const { return m_model; }

    void FormShow() override;

protected:
    StockQueryWindow(db::Query &rows, const StockQueryLook &look, QWidget *parent);

    // The buttons in the order the look names them.
    QPushButton *button(int index) const { return m_buttons.at(index); }

    // Lists the rows of the conditions; returns their number, -1 on an error.
    virtual int openRows() = 0;
    virtual QString nothingFound() const = 0;
    virtual report::Report printLayout() const = 0;
    // The worksheet rows (titles first), the message when there are none and
    // the file name offered.
    virtual TRowDatas exportSheet() = 0;
    virtual QString nothingToExport() const = 0;
    virtual QString exportName() const = 0;
    // Whether the export waits for a listed query.
    virtual bool exportNeedsList() const { return false; }

    void listRows();
    void printRows();
    void exportRows();

    void closeEvent(QCloseEvent *event) override;

private:
    bool listed() const;

    db::Query &m_rows;
    QList<QPushButton *> m_buttons;
    core::QueryModel *m_model;
};

} // namespace stock
