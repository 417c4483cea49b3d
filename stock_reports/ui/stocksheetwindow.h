#pragma once
// The stock-in and stock-out windows, twins over their open sheets: the item
// list on the left (search, quantity, price, category, add), this desk's open
// sheet on the right (bill number, operator, date, the editable lines, post,
// delete a line). Posting moves the stock by the sheet.

#include "stock_reports/stocksheets.h"
#include "core/ui/childwindow.h"
#include "core/ui/numberedit.h"
#include "core/ui/staleuntilread.h"
#include "core/db/tableobject.h"

class DateBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}

namespace stock {
class SheetGridModel;
}

class TStockSheetWindow : public core::ChildWindow
{
    Q_OBJECT
public:
    TStockSheetWindow(stock::SheetKind kind, QWidget *parent = nullptr);

    stock::SheetKind kind() const { return m_kind; }

    QGroupBox *GroupBox1; // 项目清单
    QLineEdit *Edit1;     // search
    NumberEdit *Edit2;    // quantity
    NumberEdit *Edit6;    // price
    QComboBox *ComboBox1; // category
    QPushButton *spSkinButton1; // 添加
    QTableView *DBGrid2;  // item list
    QLabel *Label7;       // hint under the list

    QGroupBox *GroupBox2; // the sheet
    QLineEdit *Edit3;     // bill number
    QLineEdit *Edit4;     // operator
    QLineEdit *Edit5;     // date
    QPushButton *BitBtn2; // >>>
    QTableView *DBGrid1;  // sheet lines
    QPushButton *spSkinButton2; // 保存
    QPushButton *spSkinButton4; // 删除一条
    QPushButton *spSkinButton3; // 返回
    QPushButton *spSkinButton5; // 帮助&H

    core::QueryModel *itemModel() const { return m_items; }
    stock::SheetGridModel *sheetModel() const { return m_sheet; }

public slots:
    void FormShow() override;
    void Edit1Change();
    void Edit1KeyPress();
    void Edit2KeyPress();
    void Edit6KeyPress();
    void ComboBox1Change();
    void spSkinButton1Click();
    void DBGrid2DblClick();
    void spSkinButton4Click();
    void spSkinButton2Click();
    void spSkinButton3Click();
    void BitBtn2Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    db::TableObject &sheetTable() const;
    stock::StockSheet sheet() const;
    void reopenSheet();
    // As reopenSheet; throws db::DbError.
    void readSheet();
    void showItems(const QString &search, bool quiet);

    stock::SheetKind m_kind;
    core::QueryModel *m_items;
    stock::SheetGridModel *m_sheet;
    DateBox *m_date;
    // After a posting whose outcome is unknown: the sheet and the next bill number.
    core::StaleUntilRead m_stale;
};

// Stock in: "产品入库".
class TFormcprk : public TStockSheetWindow
{
    Q_OBJECT
public:
    explicit TFormcprk(QWidget *parent = nullptr) : TStockSheetWindow(stock::SheetKind::In, parent) {}
};

// Stock out: "产品出库".
class TFormcpck : public TStockSheetWindow
{
    Q_OBJECT
public:
    explicit TFormcpck(QWidget *parent = nullptr) : TStockSheetWindow(stock::SheetKind::Out, parent) {}
};
