#pragma once
// The arrears list ("欠款补交"): the numbers of the unpaid arrears bills, the
// header of the one chosen, "补款" to settle it in the arrears dialog and
// "预览" to preview it still unpaid.

#include "checkout/ui/creditlists.h"

class TFormqkbj : public creditui::CreditListWindow
{
    Q_OBJECT
public:
    explicit TFormqkbj(QWidget *parent = nullptr);
    // ComboBox1: the bill numbers.

    QPushButton *spSkinButton2;  // 预览

public slots:
    void FormShow() override;
    void spSkinButton4Click();
    void spSkinButton2Click();

protected:
    void openChoice(const QString &choice) override;

private:
    void fillNumbers();
};
