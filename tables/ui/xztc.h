#pragma once
// The new-set-meal dialog ("新增套餐"): builds a set meal line by line from
// the charge items. Typing the name of an existing set meal shows its lines,
// and lines added then join it. The arrow keys move the item list wherever
// the focus is (but in the category list). The work is done by
// tables::SetMeals; the item search is the order entry's.

#include "core/db/query.h"
#include "core/ui/numberedit.h"
#include "tables/setmeals.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}

class TFormxztc : public QDialog
{
    Q_OBJECT
public:
    explicit TFormxztc(QWidget *parent = nullptr);

    QLineEdit *Edit1;       // set meal name
    QGroupBox *GroupBox1;   // 消费项目清单
    QLineEdit *Edit2;       // search
    QComboBox *ComboBox1;   // category
    QTableView *DBGrid2;    // items
    NumberEdit *Edit3;      // set price
    NumberEdit *Edit4;      // quantity
    QPushButton *spSkinButton2;  // 设置>>>
    QPushButton *spSkinButton3;  // <<<取消
    QPushButton *spSkinButton1;  // 返回
    QTableView *DBGrid1;    // lines of the set meal

    core::QueryModel *itemsModel() const { return m_itemsModel; }
    core::QueryModel *linesModel() const { return m_linesModel; }

public slots:
    void Edit1Change();
    void Edit2Change();
    void ComboBox1Change();
    void DBGrid2KeyPress();
    void DBGrid2DblClick();
    void spSkinButton2Click();
    void spSkinButton3Click();
    void spSkinButton1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void searchItems(const QString &pinyin);
    void openLines();
    // Moves the item list's cursor by one row, as the arrow keys do.
    void moveItem(int step);
    int currentItemRow() const;
    Money itemPrice(int row) const;
    void fillPriceWhenEmpty();

    tables::SetMeals m_setMeals;
    db::Query m_items;
    db::Query m_lines;
    core::QueryModel *m_itemsModel;
    core::QueryModel *m_linesModel;
};
