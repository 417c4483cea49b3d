#pragma once
// The table list of table setup: new, modify, delete and export. Closing it
// reloads the table map when that is open.

#include "core/ui/childwindow.h"
#include <QWidget>

class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}

class TFormftszr : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormftszr(QWidget *parent = nullptr);

    QTableView *DBGrid1;
    QPushButton *spSkinButton2;  // 新增餐台
    QPushButton *spSkinButton6;  // 修改餐台
    QPushButton *spSkinButton1;  // 删除餐台
    QPushButton *spSkinButton3;  // 导出Excel
    QPushButton *spSkinButton4;  // 返回

    int currentRow() const;
    core::QueryModel *model() const { return m_model; }

public slots:
    void spSkinButton2Click();
    void spSkinButton6Click();
    void spSkinButton1Click();
    void spSkinButton3Click();
    void spSkinButton4Click();
    void DBGrid1CellClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow() override;
    void reopen(qint64 iidToShow = 0);

    core::QueryModel *m_model;
};
