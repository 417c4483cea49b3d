#pragma once
// The settlement of a signed bill ("签单补交"): a unit's signed bill paid by
// cash, a bank card, vouchers, a cheque or any other method that closes the
// debt; "欠款结帐", "储值卡结帐", "签单" and "." are refused. "确定" without a
// method closes the dialog and settles nothing.

#include "checkout/ui/creditdialog.h"

class Tformqrjzbj : public CreditDialog
{
    Q_OBJECT
public:
    explicit Tformqrjzbj(const QString &billNo, QWidget *parent = nullptr);
};
