#pragma once
// The set meals window ("套餐设置"): the set meals on the left, the lines of
// the one last clicked on the right; "新增套餐" opens the dialog that builds a
// set meal, "删除套餐" and "删除一条记录" remove after asking. The work is done
// by tables::SetMeals.

#include "core/ui/childwindow.h"
#include "core/db/query.h"
#include "tables/setmeals.h"

#include <QWidget>

class QModelIndex;
class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}

class TFormtcsz : public core::ShownOnce<QWidget>
{
    Q_OBJECT
public:
    explicit TFormtcsz(QWidget *parent = nullptr);

    QTableView *DBGrid1;  // set meals
    QTableView *DBGrid2;  // lines of one set meal
    QPushButton *spSkinButton1;  // 新增套餐
    QPushButton *spSkinButton2;  // 删除套餐
    QPushButton *spSkinButton3;  // 删除一条记录
    QPushButton *spSkinButton4;  // 返回
    QPushButton *spSkinButton5;  // help

    core::QueryModel *listModel() const { return m_listModel; }
    core::QueryModel *linesModel() const { return m_linesModel; }

public slots:
    void DBGrid1CellClick(const QModelIndex &index);
    void spSkinButton1Click();
    void spSkinButton2Click();
    void spSkinButton3Click();
    void spSkinButton4Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow() override;
    void reloadList();
    void openLines(const QString &tcmc);
    // The set meal of the list's current row; empty when there is none.
    QString currentSetMeal() const;

    tables::SetMeals m_setMeals;
    db::Query m_list;
    db::Query m_lines;
    core::QueryModel *m_listModel;
    core::QueryModel *m_linesModel;
};
