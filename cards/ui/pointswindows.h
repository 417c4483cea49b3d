#pragma once
// Points: the exchange (积分兑换), the exchange query with the reversal and
// the printed list (积分兑换查询), and the query of points earned at checkout
// (消费积分生成查询). The work is done by cards::CardPoints and the
// statements of cards/cardpoints.h.

#include "core/ui/childwindow.h"
#include "core/ui/staleuntilread.h"
#include "core/ui/numberedit.h"
#include "cards/cardpoints.h"
#include "cards/ui/cardquerywindow.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormjfdh : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormjfdh(QWidget *parent = nullptr);

    QLineEdit *Edit1;  // 会员卡号
    QLineEdit *Edit2;  // 会员密码
    QLineEdit *Edit3;  // 会员名称
    QLineEdit *Edit4;  // 联系电话
    QLineEdit *Edit5;  // 联系地址
    QLineEdit *Edit6;  // 可兑换积分
    NumberEdit *Edit7;  // 准备兑换积分
    QLineEdit *Edit8;  // 备注
    QPushButton *spSkinButton4;  // 查询
    QPushButton *spSkinButton1;  // 兑换
    QPushButton *spSkinButton2;  // 返回
    QPushButton *BitBtn9;        // 帮助

public slots:
    void FormShow() override;
    void spSkinButton4Click();
    void spSkinButton1Click();

private:
    void showCard(const cards::PointsCard &card);
    void showCardAgain();

    cards::CardPoints m_points;
    cards::PointsCard m_card;
    core::StaleUntilRead m_stale;
};

class TFormjfdhcx : public cards::CardQueryWindow
{
    Q_OBJECT
public:
    explicit TFormjfdhcx(QWidget *parent = nullptr);

    QLineEdit *Edit1, *Edit2, *Edit3;
    QRadioButton *rb1, *rb2;
    QPushButton *BitBtn1, *BitBtn2;  // ">>>"
    QPushButton *spSkinButton2;  // 查询
    QPushButton *spSkinButton1;  // 打印预览
    QPushButton *spSkinButton3;  // 兑换冲正
    QPushButton *spSkinButton4;  // 返回

public slots:
    void FormShow() override;
    void spSkinButton2Click();
    void spSkinButton1Click();
    void spSkinButton3Click();

private:
    void showList(const cards::ExchangeConditions &conditions);
    void showListAgain();
    void readListAgain();
    cards::ExchangeConditions m_last;
    core::StaleUntilRead m_stale;
};

class TFormjfsc : public cards::CardQueryWindow
{
    Q_OBJECT
public:
    explicit TFormjfsc(QWidget *parent = nullptr);

    QLineEdit *Edit1, *Edit2, *Edit3;
    QPushButton *spSkinButton2;  // 查询
    QPushButton *spSkinButton1;  // 导出Excel
    QPushButton *spSkinButton4;  // 返回

public slots:
    void FormShow() override;
    void spSkinButton2Click();
    void spSkinButton1Click();

private:
    bool readConditions(cards::EarnedConditions *conditions, bool requireDates);
};
