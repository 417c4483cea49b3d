#pragma once
// The stock query ("库存查询"): the stock rows by category and pinyin code with
// their value, the print preview and the worksheet.

#include "core/ui/childwindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}

class TFormkccx : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormkccx(QWidget *parent = nullptr);

    QComboBox *ComboBox1;       // 产品类别
    QLineEdit *Edit1;           // 拼音检索码
    QPushButton *spSkinButton5; // 查询
    QPushButton *spSkinButton1; // 打印
    QPushButton *spSkinButton2; // 导出Excel
    QPushButton *spSkinButton3; // 返回
    QTableView *DBGrid1;

    core::QueryModel *model() const { return m_model; }

public slots:
    void FormShow() override;
    void spSkinButton5Click();
    void spSkinButton1Click();
    void spSkinButton2Click();
    void spSkinButton3Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    core::QueryModel *m_model;
};
