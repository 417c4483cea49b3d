#pragma once
// The list of the charge items ("收费项目信息"): new, modify, delete, the
// item's picture and the export of the grid.

#include "tables/items/itemwindows.h"
#include "core/ui/childwindow.h"

#include <QWidget>

class QPushButton;
class QTableView;
class TPictureView;

class TFormsfxmr : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormsfxmr(QWidget *parent = nullptr);

    QTableView *DBGrid1;
    TPictureView *Image1;  // hidden: turns a stored picture into the preview file
    QPushButton *spSkinButton2;  // 新增
    QPushButton *spSkinButton6;  // 修改
    QPushButton *spSkinButton1;  // 删除
    QPushButton *spSkinButton5;  // 菜品图片
    QPushButton *spSkinButton3;  // 导出Excel
    QPushButton *spSkinButton4;  // 返回

    // The row the grid shows as current, or -1.
    int currentRow() const;

public slots:
    void FormShow() override;
    void DBGrid1CellClick(const QModelIndex &index);
    void spSkinButton2Click();
    void spSkinButton6Click();
    void spSkinButton1Click();
    void spSkinButton5Click();
    void spSkinButton3Click();
    void spSkinButton4Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Reopens the list; the current row moves to the row with that iid when given.
    void reload(qint64 iid = 0);
    // Writes the preview file of the current item; false when it has no readable picture.
    bool writePreview();
    bool hasRows() const;

    core::QueryModel *m_model;
};
