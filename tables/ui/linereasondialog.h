#pragma once
// What the return and gift dialogs share: the line they act on (item name,
// price, quantity; the table number and the line's iid hidden; shown
// read-only and out of the focus chain unless a dialog makes one writable), the reason
// with the remembered reasons of their kind, and "确定" / "返回". The order
// entry creates the dialog for the table and the current line, shows it
// modally and reloads its lines when it was accepted (a line was written).

#include "core/ui/numberedit.h"

#include <QDialog>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class LineReasonDialog : public QDialog
{
    Q_OBJECT
public:
    QLineEdit *Edit1;  // item name
    QLineEdit *Edit2;  // price
    NumberEdit *Edit3;  // quantity
    QLineEdit *Edit4;  // table number (hidden)
    QLineEdit *Edit5;  // the line's iid (hidden)
    QComboBox *ComboBox1;  // reason
    QPushButton *spSkinButton1;  // 确定
    QPushButton *spSkinButton2;  // 返回

    QString tableNumber() const;
    qint64 lineIid() const;
    // The serial the order entry opened the table with; the dialog's write is
    // refused once the table carries another (tables::OrderLines::expectSerial).
    void setOpenedSerial(const QString &serial) { m_openedSerial = serial; }

public slots:
    virtual void spSkinButton1Click() = 0;
    void spSkinButton2Click();

protected:
    // kind: "T" for return reasons, "Z" for gift reasons.
    LineReasonDialog(const QString &fjh, qint64 lineIid, const QString &kind, const QString &objectName,
                     const QString &caption, const QString &nameLabel, const QString &reasonLabel,
                     QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void FormShow();
    // Shows an answer of the order lines (text: what the order lines say of it,
    // OrderLines::messageOf); true when the line was written.
    bool answer(int outcome, const QString &success, const QString &text);
    QGridLayout *form() const { return m_form; }
    // The line's bill number (reallsh), as read.
    QString lineBill() const { return m_lineBill; }

    QString openedSerial() const { return m_openedSerial; }

private:
    QString m_openedSerial;
    QString m_kind;
    QString m_lineBill;
    QGridLayout *m_form;
};
