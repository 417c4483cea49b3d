#pragma once
// The groups of controls the payment dialogs share (the checkout dialog and
// the two settlement dialogs of credit bills), each made by one builder. A
// dialog takes a group as a base, so its controls keep their component names
// as members (dialog.Edit8), and builds it in its constructor:
//
//     class TFormqrqkbj : public CreditDialog, public checkout::CardPanel
//     ...
//     buildCardPanel(this);
//     layout->addWidget(fy);

#include "checkout/posting.h"
#include "core/db/money.h"
#include "core/ui/controls.h"
#include "core/ui/numberedit.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

namespace checkout {

// A field that only shows a value, and a caption right beside its field.
inline const core::Look ShownField{.readOnly = true};
inline const core::Look FieldCaption{.alignment = Qt::AlignRight | Qt::AlignVCenter};

// The amounts on the panel "fields": total, discount (or vouchers), and the
// received and change fields, hidden until a method shows them.
struct AmountFields {
    QWidget *fields = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *Edit5 = nullptr;   // total
    QLabel *Label6 = nullptr;
    NumberEdit *Edit7 = nullptr;  // discount amount
    QLabel *Label2 = nullptr;
    NumberEdit *Edit1 = nullptr;  // received
    QLabel *Label3 = nullptr;
    QLineEdit *Edit2 = nullptr;   // change

    void buildAmountFields(QWidget *parent);
    // An empty total or discount field reads 0.
    void zeroEmptyAmounts();
    // The change: the received amount less the amount due (the total to the
    // fen, less the discount); cleared while any of the three is no amount.
    void showChange(std::optional<Money> total);
};

// The hidden sign-bill unit panel "pqd".
struct UnitPanel {
    QWidget *pqd = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Edit13 = nullptr;

    void buildUnitPanel(QWidget *parent);
};

// The hidden member card panel "fy".
struct CardPanel {
    QWidget *fy = nullptr;
    QLineEdit *Edit8 = nullptr;   // card number
    QLineEdit *Edit9 = nullptr;   // password
    QLineEdit *Edit10 = nullptr;  // holder
    QLabel *Label10 = nullptr;
    NumberEdit *Edit11 = nullptr; // balance, or received for a discount card
    QLineEdit *Edit12 = nullptr;  // discounted total
    QLabel *Label14 = nullptr;
    QLineEdit *edit14 = nullptr;  // change

    void buildCardPanel(QWidget *parent);
    // The card fields' handlers, within the dialog: Enter in a filled card
    // number moves to the password; leaving the card number goes through the
    // dialog's event filter (its Edit8Exit); the amount received shows the
    // change (Edit11Change) for the method the dialog has chosen.
    void connectCardPanel(QObject *dialog, std::function<PaymentMethod()> method);
    // Method 12 (discount card): the change as the amount received is typed.
    void Edit11Change(PaymentMethod method);
    // The change of a discount card payment: received (Edit11) less the
    // discounted total; cleared while either is empty or no amount.
    void showCardChange();
};

// The invoice: the check box, its amount and "元", the amount hidden until
// the box is ticked. Returns the row.
struct InvoiceFields {
    QCheckBox *cb1 = nullptr;
    NumberEdit *Edit3 = nullptr;
    QLabel *Label4 = nullptr;

    QHBoxLayout *buildInvoiceRow(QWidget *parent);
};

} // namespace checkout
