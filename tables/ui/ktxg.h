#pragma once
// The guest-details dialog of the order entry: the guest count, the waiter
// and the manual bill number of the occupied table. The opening date and
// time are shown, not changed. The work is done by
// tables::OrderLines::saveGuestDetails; the dialog is accepted when saved.

#include "core/ui/numberedit.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class TFormktxg : public QDialog
{
    Q_OBJECT
public:
    explicit TFormktxg(const QString &fjh, QWidget *parent = nullptr);

    QLineEdit *Edit1;       // manual bill number
    QDateEdit *dtrq;
    QTimeEdit *dtsj;
    QComboBox *ComboBox1;   // waiter
    NumberEdit *Edit4;      // guests
    QLineEdit *Edit2;       // bill serial
    QLineEdit *Edit3;       // table name
    QLineEdit *Edit5;       // table number
    QPushButton *spSkinButton5;  // 确定
    QPushButton *spSkinButton1;  // 返回

public slots:
    void spSkinButton5Click();
    void spSkinButton1Click();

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
