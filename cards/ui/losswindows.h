#pragma once
// The loss windows: report a card lost (卡挂失), cancel the report (挂失取消)
// and reissue a lost card under a new number (挂失补办). The work is done by
// cards::CardLoss and cards::CardReissue; the windows gather the fields, ask
// the question and show the answer.

#include "core/ui/childwindow.h"
#include "cards/cardloss.h"
#include "cards/cardreissue.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the two loss windows share.
class TLossWindow : public core::ChildWindow
{
    Q_OBJECT
public:
    TLossWindow(cards::LossAction action, QWidget *parent);

    QLineEdit *Edit3;  // 卡号 (or the holder's ID number)
    QLineEdit *Edit1;  // 密码
    QLineEdit *Edit2;  // 客户名称
    QPushButton *BitBtn9;

public slots:
    void Edit3KeyPress();  // Enter: card lookup
    void BitBtn1Click();   // 确定

protected:
    void FormShow() override;
    void finish(QPushButton *confirm, QPushButton *back, int helpContext);
    void passwordLookup(bool quiet);

    cards::LossAction m_action;
    cards::CardLoss m_loss;
};

class TFormgsk : public TLossWindow
{
    Q_OBJECT
public:
    explicit TFormgsk(QWidget *parent = nullptr);
    QPushButton *spSkinButton2;  // 确定
    QPushButton *spSkinButton1;  // 返回
    QCheckBox *CheckBox1;        // 普通卡, hidden
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TFormgsqx : public TLossWindow
{
    Q_OBJECT
public:
    explicit TFormgsqx(QWidget *parent = nullptr);
    QPushButton *spSkinButton1;  // 确定
    QPushButton *spSkinButton2;  // 返回
};

class TFormgsbb : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormgsbb(QWidget *parent = nullptr);

    QLabel *Label4;
    QLineEdit *Edit4;  // 卡号
    QLineEdit *Edit1;  // 密码
    QLineEdit *Edit2;  // 客户姓名
    QLineEdit *Edit3;  // 新卡号
    QPushButton *spSkinButton1;  // 确定
    QPushButton *spSkinButton2;  // 返回
    QPushButton *BitBtn9;

public slots:
    void Edit1KeyPress();  // password lookup
    void BitBtn1Click();   // 确定
    void icxcz();          // the reissue

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    cards::CardReissue m_reissue;
};
