#pragma once
// The arrears list ("欠款补交"): the numbers of the unpaid arrears bills, the
// header of the one chosen, "补款" to settle it in the arrears dialog and
// "预览" to preview it still unpaid.

#include "core/ui/childwindow.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}

class TFormqkbj : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormqkbj(QWidget *parent = nullptr);

    QLabel *Label1;
    QComboBox *ComboBox1;        // the bill numbers
    QPushButton *spSkinButton4;  // 补款
    QPushButton *spSkinButton2;  // 预览
    QPushButton *spSkinButton1;  // 返回
    QPushButton *BitBtn9;        // 帮助&H
    QTableView *DBGrid1;

    core::QueryModel *model() const { return m_model; }

public slots:
    void FormShow() override;
    void ComboBox1Change();
    void spSkinButton4Click();
    void spSkinButton2Click();
    void spSkinButton1Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fillNumbers();
    void closeBill();

    core::QueryModel *m_model;
};
