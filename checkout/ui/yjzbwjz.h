#pragma once
// "已结帐单置未结帐": a settled bill looked up by its number (and dates), its
// settled lines and header values shown, and turned back into open orders on
// its tables. The work is checkout::BillReopening's; the window asks the
// question, shows the outcome and reloads its list.

#include "core/ui/childwindow.h"

class DateRange;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}

class TFormyjzbwjz : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormyjzbwjz(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Edit1;            // 结帐单号
    QLabel *Label2;
    QLineEdit *Edit2;            // 消费日期从
    QPushButton *BitBtn1;
    QLabel *Label3;
    QLineEdit *Edit3;            // 到
    QPushButton *BitBtn2;
    QPushButton *spSkinButton3;  // 查询
    QPushButton *spSkinButton1;  // 置未结帐状态
    QPushButton *spSkinButton2;  // 返回
    QLabel *Label4;
    QLabel *lcth;                // table number of the bill's first line
    QLabel *Label5;
    QLabel *lhj;                 // net amount
    QLabel *Label6;
    QLineEdit *Edit4;            // 记帐方式
    QLabel *Label7;
    QLineEdit *Edit5;            // 优惠金额
    QLabel *Label8;
    QLineEdit *Edit6;            // 会员卡号 / 单位编号
    QLabel *Label9;
    QLineEdit *Edit7;            // 赠卷金额
    QLabel *l8;
    QLineEdit *Edit8;            // 赠卷金额不足补收金额
    QLabel *Label10;
    QLineEdit *Edit9;            // 发票金额
    QLabel *Label11;
    QLineEdit *Edit10;           // 会员余额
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
    void buildConditions(QWidget *panel);
    void buildSummary(QWidget *panel);
    void buildGrid();
    // Opens the list on the bill number and dates of the last search.
    void reopenList();
    void clearPanel();

    core::QueryModel *m_model;
    DateRange *m_dates;
    // The search the list shows, so that it can be run again.
    QString m_billNo;
    QString m_fromText;
    QString m_toText;
};
