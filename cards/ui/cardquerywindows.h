#pragma once
// The card query windows: issued cards (办理卡新查询), recharges (充值查询),
// refunds (退卡查询), losses (挂失查询), reissues (补卡查询), balances
// (余额查询) and birthdays (生日查询). Each reads its conditions, shows the
// statement of cards/cardqueries.h in its grid and its totals in the status
// bar; some preview a printed list or export a worksheet.

#include "cards/ui/cardquerywindow.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormfkcx : public cards::CardQueryWindow
{
    Q_OBJECT
public:
    explicit TFormfkcx(QWidget *parent = nullptr);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6;
    QPushButton *BitBtn4, *BitBtn5;  // date buttons
    QPushButton *spSkinButton1;      // 查询
    QPushButton *spSkinButton2;      // 打印
    QPushButton *spSkinButton3;      // 导出会员
    QPushButton *spSkinButton4;      // 返回
public slots:
    void BitBtn1Click();  // 查询
    void BitBtn2Click();  // 打印
    void spSkinButton3Click();
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TFormczcx : public cards::CardQueryWindow
{
    Q_OBJECT
public:
    explicit TFormczcx(QWidget *parent = nullptr);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QPushButton *BitBtn3, *BitBtn4;  // date buttons
    QPushButton *spSkinButton1;      // 查询
    QPushButton *spSkinButton2;      // 查询预览
    QPushButton *spSkinButton3;      // 返回
    QPushButton *BitBtn9;            // 帮助
public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();
};

class TFormtkcx : public cards::CardQueryWindow
{
    Q_OBJECT
public:
    explicit TFormtkcx(QWidget *parent = nullptr);
    QLineEdit *Edit1;
    QPushButton *spSkinButton1;  // 查询
    QPushButton *spSkinButton2;  // 返回
    QPushButton *BitBtn9;
public slots:
    void BitBtn1Click();
};

class TFormgscx : public cards::CardQueryWindow
{
    Q_OBJECT
public:
    explicit TFormgscx(QWidget *parent = nullptr);
    QLineEdit *Edit1;
    QLineEdit *Edit2;  // 身份证号, hidden
    QPushButton *spSkinButton1;  // 查询
    QPushButton *spSkinButton2;  // 返回
    QPushButton *BitBtn9;
public slots:
    void BitBtn1Click();
};

class TFormbkcx : public cards::CardQueryWindow
{
    Q_OBJECT
public:
    explicit TFormbkcx(QWidget *parent = nullptr);
    QLineEdit *Edit1, *Edit2;
    QPushButton *spSkinButton1;  // 查询
    QPushButton *spSkinButton2;  // 返回
    QPushButton *BitBtn9;
public slots:
    void BitBtn1Click();
};

class TFormyecx : public cards::CardQueryWindow
{
    Q_OBJECT
public:
    explicit TFormyecx(QWidget *parent = nullptr);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QPushButton *BitBtn3, *BitBtn4;  // date buttons
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;  // 排序
    QPushButton *spSkinButton1;  // 查询
    QPushButton *spSkinButton2;  // 打印
    QPushButton *spSkinButton3;  // 返回
    QPushButton *BitBtn9;
public slots:
    void BitBtn1Click();
    void BitBtn2Click();
};

class TFormsrcx : public cards::CardQueryWindow
{
    Q_OBJECT
public:
    explicit TFormsrcx(QWidget *parent = nullptr);
    QLineEdit *Edit1, *Edit2;
    QPushButton *BitBtn3, *BitBtn4;  // ">>>"
    QPushButton *spSkinButton1;  // 查询
    QPushButton *spSkinButton2;  // 数据导出
    QPushButton *spSkinButton3;  // 返回
    QPushButton *BitBtn9;
public slots:
    void FormShow() override;
    void BitBtn1Click();
    void spSkinButton2Click();
};
