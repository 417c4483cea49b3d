#pragma once
// The sign-bill query ("签单挂帐查询"): the open signed bills of every unit or
// of one, within a date range, and their report ("打印预览").

#include "core/ui/childwindow.h"

class DateRange;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}

class TFormqdcx : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormqdcx(QWidget *parent = nullptr);

    QLineEdit *Edit1;            // 日期从
    QPushButton *BitBtn1;
    QLineEdit *Edit2;            // 到
    QPushButton *BitBtn2;
    QComboBox *ComboBox1;        // 挂帐单位: 所有, then the units
    QPushButton *spSkinButton4;  // 查询
    QPushButton *spSkinButton2;  // 打印预览
    QPushButton *spSkinButton1;  // 返回
    QTableView *DBGrid1;

    core::QueryModel *model() const { return m_model; }

public slots:
    void FormShow() override;
    void spSkinButton4Click();
    void spSkinButton2Click();
    void spSkinButton1Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    core::QueryModel *m_model;
    DateRange *m_dates;
};
