#pragma once
// The fields both settlement dialogs of credit bills share: the payment
// method, the bill's amount, the discount (or voucher) amount, the amount
// received with the change, the invoice, and the hidden table number and
// name given by the list. "确定" settles the bill through
// checkout::CreditSettlement and shows the bill; a refusal is shown after
// the settlement has rolled back, and the dialog stays open.

#include "checkout/creditsettlement.h"
#include "checkout/ui/paymentpanels.h"
#include "core/ui/childwindow.h"

#include <QDialog>

namespace db {
class Query;
}

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class CreditDialog : public core::ShownOnce<QDialog>,
                     public checkout::AmountFields,
                     public checkout::UnitPanel,
                     public checkout::InvoiceFields
{
    Q_OBJECT
public:
    // The bill to settle is billNo, of the kind given.
    CreditDialog(checkout::CreditKind kind, const QString &billNo, QWidget *parent = nullptr);

    QLabel *Label1;
    QComboBox *ComboBox1;   // payment method
    QLineEdit *Edit4;       // hidden: the table's name
    QLineEdit *Edit6;       // hidden: the table's number
    QPushButton *spSkinButton5;  // 确定
    QPushButton *spSkinButton1;  // 返回

    const QString &billNo() const { return m_billNo; }
    // Shows the bill of the list's current header row: its table (number and
    // name, the hidden fields) and its amount (the header's amountField).
    // False, after the error was shown, when the table could not be read.
    bool showBill(const db::Query &header, const QString &amountField);
    checkout::PaymentMethod method() const;
    // What the settlement reads.
    virtual checkout::CreditInput input() const;

public slots:
    virtual void ComboBox1Change();
    void Edit1Change();
    void Edit1Exit();
    void cb1Click();
    void spSkinButton1Click();
    void spSkinButton5Click();

protected:
    // The grid under the method, for the panels of the dialogs.
    QVBoxLayout *body() const { return m_body; }
    // The received and change fields with their labels.
    QList<QWidget *> receivedFields() const;
    void setVisibleAll(const QList<QWidget *> &widgets, bool visible);
    void finishLayout();
    // The field to retype after a refusal of the settlement, if one is to blame.
    virtual NumberEdit *refusedField(checkout::CreditOutcome outcome) const;

private:
    void FormShow() override;

    checkout::CreditKind m_kind;
    QString m_billNo;
    QVBoxLayout *m_body;
};
