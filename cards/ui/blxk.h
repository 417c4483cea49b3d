#pragma once
// The card-issue window "办理新卡": issues member cards, looks one card up,
// changes its holder data, type and password, and prints or reprints the
// issue voucher. The work is done by cards::CardIssue; the window gathers
// its fields, asks for the password and shows the answers.

#include "core/ui/childwindow.h"
#include "core/ui/controls.h"
#include "core/ui/numberedit.h"
#include "cards/cardissue.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

class TFormblxk : public core::ShownOnce<QWidget>
{
    Q_OBJECT
public:
    explicit TFormblxk(QWidget *parent = nullptr);

    core::ReadPickList *ComboBox1;  // 会员类型
    QLineEdit *Edit1;      // 客户卡号
    QLineEdit *Edit2;      // 客户名称
    QLineEdit *Edit3;      // 身份证号 (not shown)
    QLineEdit *Edit4;      // 地址 (not shown)
    QLineEdit *Edit5;      // 电话
    QLineEdit *Edit6;      // 办卡日期
    NumberEdit *Edit7;     // 收现
    NumberEdit *Edit8;     // 可消费金额
    QLineEdit *Edit10;     // 生日
    QLineEdit *Edit11;     // 备注
    QLabel *Label8;        // 收现
    QLabel *Label9;        // 可消费金额
    QCheckBox *CheckBox1;  // 办卡同时打印凭证
    QRadioButton *rb1;     // 储值卡 (not shown)
    QRadioButton *rb2;     // 非储值卡 (not shown)
    QPushButton *spSkinButton5;  // 发新卡
    QPushButton *spSkinButton1;  // 单个会员查询
    QPushButton *spSkinButton2;  // 修改保存
    QPushButton *spSkinButton3;  // 返回
    QPushButton *BitBtn9;        // 帮助
    QMenu *PopupMenu1;
    QAction *N1;                 // 重打凭证

public slots:
    void ComboBox1Change();
    void BitBtn1Click();  // 发新卡
    void BitBtn4Click();  // 单个会员查询
    void BitBtn2Click();  // 修改保存
    void spSkinButton3Click();
    void BitBtn9Click();
    void N1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow() override;
    void Edit10Exit();
    void setStoredValue(bool storedValue);
    cards::CardFields fields() const;
    void showFields(const cards::CardFields &f);
    void report(cards::IssueOutcome outcome);
    void report(cards::ModifyOutcome outcome);
    void printVoucher(const QString &date, Money cash, Money credit);
    void clearAfterIssue();

    cards::CardIssue m_issue;
};
