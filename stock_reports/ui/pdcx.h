#pragma once
// The stocktaking history ("盘点查询"): the posted count lines by category and
// pinyin code with their gain or loss, the print preview and the worksheet of
// every posted count.

#include "core/ui/childwindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}

class TFormpdcx : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormpdcx(QWidget *parent = nullptr);

    QComboBox *ComboBox1;       // 产品类别
    QLineEdit *Edit1;           // 产品检索码
    QPushButton *spSkinButton1; // 查询
    QPushButton *spSkinButton3; // 打印
    QPushButton *spSkinButton4; // 导出Excel
    QPushButton *spSkinButton5; // 返回
    QTableView *DBGrid1;

    core::QueryModel *model() const { return m_model; }

public slots:
    void FormShow() override;
    void spSkinButton1Click();
    void spSkinButton3Click();
    void spSkinButton4Click();
    void spSkinButton5Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    core::QueryModel *m_model;
};
