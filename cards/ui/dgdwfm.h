#pragma once
// The card password change (口令修改) and the refund of a card (退卡操作).
// The work is done by cards::CardPasswordChange and cards::CardRefund.

#include "core/ui/childwindow.h"
#include "cards/cardrefund.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class Tdgdwfm : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit Tdgdwfm(QWidget *parent = nullptr);

    QLabel *Label4;
    QLineEdit *Edit4;  // 卡号
    QLineEdit *Edit1;  // 原始口令
    QLineEdit *Edit2;  // 修改口令
    QLineEdit *Edit3;  // 确认口令
    QPushButton *spSkinButton1;  // 确定
    QPushButton *spSkinButton2;  // 返回
    QPushButton *BitBtn9;
    QCheckBox *CheckBox1;        // 普通卡, hidden
    QAction *N3;                 // 返回 (Esc)

public slots:
    void BitBtn1Click();

protected:
    void FormShow() override;

private:
    cards::CardPasswordChange m_change;
};

class Tdgdwfmtk : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit Tdgdwfmtk(QWidget *parent = nullptr);

    QLineEdit *Edit2;  // 卡号
    QLineEdit *Edit1;  // 原始口令
    QPushButton *spSkinButton2;  // 确定
    QPushButton *spSkinButton1;  // 返回
    QPushButton *BitBtn9;
    QAction *N3;                 // 返回 (Esc)

public slots:
    void BitBtn1Click();

protected:
    void FormShow() override;

private:
    cards::CardRefund m_refund;
};
