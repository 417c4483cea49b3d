#pragma once
// "帐单补打印": settled bills found by the beginning of their number and by
// date, and the chosen one shown again on its bill form by the reprint's
// table (checkout::BillReprint). It writes nothing.

#include "core/ui/childwindow.h"

class DateRange;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}

class TFormzdbdy : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormzdbdy(QWidget *parent = nullptr);

    QLineEdit *Edit1;            // 结帐单号 (its beginning)
    QLineEdit *Edit2;            // 消费日期从
    QPushButton *BitBtn1;
    QLineEdit *Edit3;            // 到
    QPushButton *BitBtn2;
    QPushButton *spSkinButton3;  // 查询
    QPushButton *spSkinButton1;  // 补打印
    QPushButton *spSkinButton2;  // 返回
    QTableView *DBGrid1;

    core::QueryModel *model() const { return m_model; }

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void spSkinButton3Click();
    void spSkinButton1Click();
    void spSkinButton2Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildConditions();
    void buildGrid();

    core::QueryModel *m_model;
    DateRange *m_dates;
};
