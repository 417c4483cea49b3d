#pragma once
// The set-meal dialog of the order entry ("套餐"): puts the lines of a stored
// set meal on the table, after its own lines or in their place. The work is
// done by tables::OrderLines::applySetMeal; the dialog is accepted when lines
// were written.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormtc : public QDialog
{
    Q_OBJECT
public:
    explicit TFormtc(const QString &fjh, QWidget *parent = nullptr);

    QComboBox *ComboBox1;   // set meal
    QRadioButton *rb2;      // 添加在原餐台消费后面
    QRadioButton *rb1;      // 覆盖原餐台的消费记录
    QPushButton *spSkinButton1;  // 确定
    QPushButton *spSkinButton2;  // 返回
    QLineEdit *Edit1;       // table number (hidden)

public slots:
    void spSkinButton1Click();
    void spSkinButton2Click();

protected:
    void showEvent(QShowEvent *event) override;

public:
    // The serial the order entry opened the table with; the dialog's write is
    // refused once the table carries another (tables::OrderLines::expectSerial).
    void setOpenedSerial(const QString &serial) { m_openedSerial = serial; }

private:
    QString m_openedSerial;
    void FormShow();
};
