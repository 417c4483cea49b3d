#pragma once
// Stocktaking ("库存盘点"): builds the open count sheet from the stock rows of
// a category, takes the counted quantities typed into its grid, and on
// "盘点完成" makes them the stock.

#include "core/ui/childwindow.h"
#include "core/ui/staleuntilread.h"

class QComboBox;
class QPushButton;
class QTableView;

namespace stock {
class SheetGridModel;
}

class TFormcppd : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormcppd(QWidget *parent = nullptr);

    QComboBox *ComboBox1;       // 产品类别
    QPushButton *spSkinButton1; // 查询
    QPushButton *spSkinButton2; // 盘点完成
    QPushButton *spSkinButton5; // 返回
    QPushButton *spSkinButton6; // 帮助&H
    QTableView *DBGrid1;

    stock::SheetGridModel *model() const { return m_sheet; }
    // The column of the counted quantity.
    static constexpr int CountColumn = 5;

public slots:
    void FormShow() override;
    void spSkinButton1Click();
    void spSkinButton2Click();
    void spSkinButton5Click();
    // Enter on the count column: the row is saved and the next one's count selected.
    void DBGrid1KeyPress();
    void DBGrid1CellClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Shows the stored sheet (shown) or nothing.
    void openSheet(bool shown);
    // As openSheet; throws db::DbError.
    void readSheet(bool shown);

    stock::SheetGridModel *m_sheet;
    // After a completion whose outcome is unknown: the stored sheet.
    core::StaleUntilRead m_stale;
};
