#pragma once
// The manual discount authorisation ("Formsgyh"), behind the cashier desk's
// "优惠" button: the operator's code and password, the amount; the checks and
// the setting are checkout::DiscountAuthorisation's.

#include "core/ui/numberedit.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFormsgyh : public QDialog
{
    Q_OBJECT
public:
    explicit TFormsgyh(QWidget *parent = nullptr);

    QLineEdit *Edit1;            // 具有优惠权限操作员编号
    QLineEdit *Edit2;            // 操作密码
    NumberEdit *Edit3;           // 优惠金额
    QPushButton *spSkinButton1;  // 确定
    QPushButton *spSkinButton2;  // 返回

public slots:
    void FormShow();
    void spSkinButton1Click();
    void spSkinButton2Click();
    void Edit1KeyPress();
    void Edit2KeyPress();
    void Edit3KeyPress();

protected:
    void showEvent(QShowEvent *event) override;
};
