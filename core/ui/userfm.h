#pragma once
// The operators window: lists the operators, adds, modifies and deletes them
// and changes a password. The super user "admin" is neither modified nor
// deleted here, but its password can be changed. The work is done by
// core::OperatorAdmin; the window gathers the boxes and shows the answers.

#include "core/ui/childwindow.h"
#include "core/operators.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
namespace db {
class TableModel;
}

class Tuserfm : public core::ShownOnce<QWidget>
{
    Q_OBJECT
public:
    explicit Tuserfm(QWidget *parent = nullptr);
    ~Tuserfm() override;

    QLineEdit *DBEdit1;  // code
    QLineEdit *DBEdit2;  // name
    QLineEdit *DBEdit3;  // id
    QTableView *DBGrid1;
    QPushButton *spSkinButton1;  // 新增
    QPushButton *spSkinButton2;  // 修改
    QPushButton *spSkinButton3;  // 删除
    QPushButton *spSkinButton4;  // 取消
    QPushButton *spSkinButton5;  // 保存
    QPushButton *spSkinButton6;  // 密码修改
    QPushButton *spSkinButton7;  // 返回
    QMenu *PopupMenu1;
    QAction *N1;  // 密码修改

    // The row of quserk the boxes show and the commands act on.
    int currentRow() const { return m_row; }
    core::OperatorAdmin &operators() { return m_ops; }

public slots:
    void spSkinButton1Click();
    void spSkinButton2Click();
    void spSkinButton3Click();
    void spSkinButton4Click();
    void spSkinButton5Click();
    void spSkinButton6Click();
    void spSkinButton7Click();
    void N1Click();
    void DBGrid1CellClick(const QModelIndex &index);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow() override;
    void DBEdit1Guard();
    void boxEdited();
    void currentRowChanged(int row);
    void showRow();
    void reload(int row);
    void setCodeAndNameWritable(bool writable);
    core::OperatorFields fields() const;
    void report(core::OperatorSave result);

    core::OperatorAdmin m_ops;
    db::TableModel *m_model;
    int m_row = -1;
    bool m_loading = false;
};
