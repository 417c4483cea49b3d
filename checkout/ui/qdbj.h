#pragma once
// The signed bills of a sign-bill unit ("签单补交"): choose the unit, see its
// open signed bills, choose one and "补款" to settle it in the signed-bill
// dialog.

#include "checkout/ui/creditlists.h"

class TFormqdbj : public creditui::CreditListWindow
{
    Q_OBJECT
public:
    explicit TFormqdbj(QWidget *parent = nullptr);
    // ComboBox1: the units: code, a blank, name.

public slots:
    void FormShow() override;
    void spSkinButton4Click();

protected:
    void openChoice(const QString &choice) override;
};
