#pragma once
// The arrears settlement ("欠款补交"): an arrears bill paid later by cash,
// a bank card, vouchers, a member card or any other method but "欠款结帐"
// and "签单". The card panel shows the holder, the balance (or the amount
// received) and the bill at the card type's rate when the card number is
// left; nothing is written before "确定".

#include "checkout/ui/creditdialog.h"

class TFormqrqkbj : public CreditDialog, public checkout::CardPanel
{
    Q_OBJECT
public:
    explicit TFormqrqkbj(const QString &billNo, QWidget *parent = nullptr);

    checkout::CreditInput input() const override;

public slots:
    void ComboBox1Change() override;
    void Edit8Exit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    NumberEdit *refusedField(checkout::CreditOutcome outcome) const override;
};
