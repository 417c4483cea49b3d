#pragma once
// The reservation form: a table, guests, date and time, meal period,
// contact and remark. The work is done by tables::Reservations.

#include "core/ui/childwindow.h"
#include "core/ui/numberedit.h"
#include <QWidget>

class DateBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TFormftyd : public core::ShownOnce<QWidget>
{
    Q_OBJECT
public:
    explicit TFormftyd(QWidget *parent = nullptr);

    QComboBox *cb1;    // 预定餐台号
    NumberEdit *Edit1; // 人数
    QLineEdit *Edit2;  // 登记时间 (date)
    QPushButton *BitBtn1;
    QLineEdit *esj;    // time
    QComboBox *cb2;    // 预定餐次
    QLineEdit *Edit3;  // 联系方式
    QLineEdit *Edit4;  // 备注
    QPushButton *spSkinButton5;  // 预定
    QPushButton *spSkinButton1;  // 返回
    QPushButton *spSkinButton2;  // help

public slots:
    void spSkinButton5Click();
    void spSkinButton1Click();
    void BitBtn1Click();

private:
    void FormShow() override;

    DateBox *m_date;
};
