#pragma once
// The member consumption query (会员消费查询): the card consumption vouchers
// of a range of days, optionally of one card, their two totals, the printed
// list, and the lines of the selected bill.

#include "cards/ui/cardquerywindow.h"

class QLineEdit;
class QPushButton;

class TFormfyxhcx : public cards::CardQueryWindow
{
    Q_OBJECT
public:
    explicit TFormfyxhcx(QWidget *parent = nullptr);

    QLineEdit *Edit1;  // 日期从
    QLineEdit *Edit2;  // 到
    QLineEdit *Edit3;  // 卡号
    QPushButton *BitBtn1, *BitBtn2;  // ">>>"
    QPushButton *spSkinButton2;  // 查询
    QPushButton *spSkinButton1;  // 打印预览
    QPushButton *spSkinButton3;  // 消费明细
    QPushButton *spSkinButton4;  // 返回

public slots:
    void FormShow() override;
    void spSkinButton2Click();
    void spSkinButton1Click();
    void spSkinButton3Click();
};

