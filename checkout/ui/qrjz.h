#pragma once
// The checkout dialog ("消费结帐"): the cashier chooses the payment method,
// types the amount received, a discount amount, an invoice amount, a manual
// discount rate, a sign-bill unit or a member card as the method asks, and
// sees the change due. A manual rate, a unit or a card re-rates the work lines
// at once (checkout::WorkRates); cancelling leaves them re-rated. input()
// gathers the fields for the posting.

#include "core/ui/childwindow.h"
#include "checkout/posting.h"
#include "checkout/ui/paymentpanels.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace checkout {
class CheckoutLock;
}
namespace report {
class DataSource;
class Report;
} // namespace report

class TFormqrjz : public core::ShownOnce<QDialog>,
                  public checkout::AmountFields,
                  public checkout::UnitPanel,
                  public checkout::CardPanel,
                  public checkout::InvoiceFields
{
    Q_OBJECT
public:
    TFormqrjz(checkout::CheckoutLock &lock, QWidget *parent = nullptr);

    QLabel *Label1;
    QComboBox *ComboBox1;   // payment method
    QCheckBox *cb2;         // manual discount
    NumberEdit *Edit15;
    QLabel *Label13;
    QLabel *LTS;
    QLineEdit *Edit4;       // hidden: first prepared table's name
    QLineEdit *Edit6;       // hidden: its number
    QPushButton *spSkinButton5;  // 确定
    QPushButton *spSkinButton1;  // 返回
    QPushButton *spSkinButton2;  // 帮助&H
    QTimer *Timer1;

    // The method chosen now.
    checkout::PaymentMethod method() const;
    // What the posting reads at confirmation.
    checkout::CheckoutInput input() const;
    checkout::CheckoutLock &lock() const { return m_lock; }
    // Whether the last confirmation closed the dialog without knowing whether
    // the bill was posted.
    bool postingOutcomeUnknown() const { return m_outcomeUnknown; }

    // How a posted bill is shown: the modal print preview. Tests replace it.
    using BillPreview = std::function<void(const report::Report &, const report::DataSource &, QWidget *)>;
    static BillPreview &billPreview();

public slots:
    void Timer1Timer();
    void ComboBox1Change();
    void Edit1Change();
    void Edit7Change();
    void Edit1Exit();
    void cb1Click();
    void cb2Click();
    void Edit15Change();
    void ComboBox2Change();
    void Edit8Exit();
    void spSkinButton1Click();
    void spSkinButton5Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow() override;
    void computeChange();
    void setVisibleAll(const QList<QWidget *> &widgets, bool visible);
    // Reports a refusal of a re-rating; true when it was done.
    bool rated(int outcome);
    // After a refusal of the posting, the field it names takes the focus.
    void focusRefusedField(checkout::PostingOutcome outcome);
    // The bill print after the commit; false when it could not be shown.
    bool printBill(const checkout::PostedBill &bill);

    checkout::CheckoutLock &m_lock;
    bool m_unticking = false;
    bool m_outcomeUnknown = false;
};
