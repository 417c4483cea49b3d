#pragma once
// The signed bills of a sign-bill unit ("签单补交"): choose the unit, see its
// open signed bills, choose one and "补款" to settle it in the signed-bill
// dialog.

#include "core/ui/childwindow.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}

class TFormqdbj : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormqdbj(QWidget *parent = nullptr);

    QLabel *Label1;
    QComboBox *ComboBox1;        // the units: code, a blank, name
    QPushButton *spSkinButton4;  // 补款
    QPushButton *spSkinButton1;  // 返回
    QPushButton *BitBtn9;        // 帮助&H
    QTableView *DBGrid1;

    core::QueryModel *model() const { return m_model; }

public slots:
    void FormShow() override;
    void ComboBox1Change();
    void spSkinButton4Click();
    void spSkinButton1Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void closeList();

    core::QueryModel *m_model;
};
