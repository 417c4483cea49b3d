#pragma once
// The batch price change ("收费项目价格批量调整"): raises or lowers the sale or
// cost price of the items a query finds by one percentage.

#include "tables/items/batchprice.h"
#include "tables/items/itemquery.h"
#include "tables/items/itemwindows.h"
#include "core/ui/childwindow.h"
#include "core/ui/numberedit.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

class TFormsfxmdjxg : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormsfxmdjxg(QWidget *parent = nullptr);

    QLineEdit *Edit1;      // 项目名称
    QComboBox *ComboBox1;  // 大类
    QComboBox *ComboBox2;  // 小类
    QLineEdit *Edit2;      // 拼音检索码
    QRadioButton *rb1;     // 上调
    QRadioButton *rb2;     // 下调
    QLabel *Label5;        // 查询出来数据上调
    QLabel *Label6;        // 查询出来数据下调
    NumberEdit *Edit3;     // raise, percent
    NumberEdit *Edit4;     // lower, percent
    QComboBox *ComboBox3;  // 调整类型
    QCheckBox *cb1;        // 取整数值
    QPushButton *spSkinButton5;  // 查询
    QPushButton *spSkinButton3;  // 开始调整
    QPushButton *spSkinButton2;  // 返回
    QPushButton *spSkinButton4;  // 帮助
    QTableView *DBGrid1;

public slots:
    void FormShow() override;
    void rb1Click();
    void rb2Click();
    void spSkinButton5Click();
    void spSkinButton3Click();
    void spSkinButton2Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    int runQuery();
    void enableDirection(bool raise);

    core::QueryModel *m_model;
};
