#pragma once
// The recharge window "卡充值": looks a stored-value card up, credits it with
// a numbered voucher, prints the voucher, shows the recharge day report and
// reprints a voucher by its number. The work is done by cards::CardRecharge.
// The recharge goes to the card the lookup found: editing the card number
// afterwards asks for a new lookup.

#include "core/ui/childwindow.h"
#include "core/ui/numberedit.h"
#include "core/ui/staleuntilread.h"
#include "cards/cardrecharge.h"

#include <QDialog>
#include <QWidget>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

// The picker of the lookup when several cards begin with the typed number.
class TFormczkhcx : public QDialog
{
    Q_OBJECT
public:
    TFormczkhcx(const QList<cards::RechargeCard> &cards, QWidget *parent = nullptr);

    QTableWidget *DBGrid1;
    QPushButton *BitBtn1;  // 确定

    // The row current when the picker closed.
    int chosenRow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TFormczpzb : public core::ShownOnce<QWidget>
{
    Q_OBJECT
public:
    explicit TFormczpzb(QWidget *parent = nullptr);

    QLineEdit *Edit6;  // 客户卡号
    QPushButton *BitBtn5;  // ...
    QLineEdit *Edit1;  // 客户姓名
    QLineEdit *Edit2;  // 联系号码
    QLineEdit *Edit3;  // 总充值金额
    QLineEdit *Edit4;  // 余额
    NumberEdit *Edit7;  // 收现
    NumberEdit *Edit5;  // 可消费金额
    QCheckBox *CheckBox1;  // 充值同时打印凭证
    QPushButton *spSkinButton3;  // 充值
    QPushButton *spSkinButton1;  // 日报表
    QPushButton *spSkinButton2;  // 返回
    QPushButton *BitBtn9;        // 帮助
    QMenu *PopupMenu1;
    QAction *N1;                 // 重打凭证

    // The card the last lookup found; empty number when none.
    const cards::RechargeCard &lookedUpCard() const { return m_card; }

public slots:
    void BitBtn5Click();  // card lookup
    void BitBtn2Click();  // 充值
    void BitBtn3Click();  // 日报表
    void spSkinButton2Click();
    void BitBtn9Click();
    void N1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow() override;
    void Edit6Edited();
    void showCard(const cards::RechargeCard &card);
    void showCardAgain();
    void forgetCard();
    void report(cards::RechargeOutcome outcome);
    void clearFields();

    cards::CardRecharge m_recharge;
    cards::RechargeCard m_card;
    core::StaleUntilRead m_stale;
};
