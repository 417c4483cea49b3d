#pragma once
// The arrears settlement ("欠款补交"): an arrears bill paid later by cash,
// a bank card, vouchers, a member card or any other method but "欠款结帐"
// and "签单". The card panel shows the holder, the balance (or the amount
// received) and the bill at the card type's rate when the card number is
// left; nothing is written before "确定".

#include "checkout/ui/creditdialog.h"

class TFormqrqkbj : public CreditDialog
{
    Q_OBJECT
public:
    explicit TFormqrqkbj(const QString &billNo, QWidget *parent = nullptr);

    QWidget *fy;            // member card panel
    QLineEdit *Edit8;       // card number
    QLineEdit *Edit9;       // password
    QLineEdit *Edit10;      // holder
    QLabel *Label10;
    QLineEdit *Edit11;      // balance or received
    QLineEdit *Edit12;      // the bill at the card's rate
    QLabel *Label14;
    QLineEdit *edit14;      // change

    checkout::CreditInput input() const override;

public slots:
    void ComboBox1Change() override;
    void Edit8Exit();
    void Edit11Change();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
