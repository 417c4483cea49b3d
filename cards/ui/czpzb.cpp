/*
 * The card recharge window and its card picker. A typed card number is looked up with Enter or the
 * "..." button, a picker chooses among several matches, and the chosen card fills m_card and the
 * read-only fields. The recharge sends m_card with the cash and credit texts to CardRecharge
 * through m_stale. m_stale gets two callbacks: one re-reads the card, the other clears the
 * amounts. It is told of each completed lookup (readDone), is asked before a recharge
 * (readBeforeWrite) and runs the recharge itself (write). The window also previews the day report
 * and reprints a voucher by its number.
 */
#include "cards/ui/czpzb.h"
#include "core/ui/controls.h"
#include "core/ui/dbguard.h"
#include "cards/ui/cardvouchers.h"
#include "cards/ui/cardwindows.h"
#include "core/ui/windowregistry.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/widgetparts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using cards::RechargeOutcome;

// ---------------------------------------------------------------------------
// The picker.

TFormczkhcx::TFormczkhcx(const QList<cards::RechargeCard> &cards, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Formczkhcx"));
    setWindowTitle(QStringLiteral("选择会员卡"));
    DBGrid1 = new QTableWidget(int(cards.size()), 2, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("卡号"), QStringLiteral("姓名")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setColumnWidth(0, 115);
    DBGrid1->setColumnWidth(1, 172);
    for (int r = 0; r < cards.size(); ++r) {
        DBGrid1->setItem(r, 0, new QTableWidgetItem(cards.at(r).cardNo));
        DBGrid1->setItem(r, 1, new QTableWidgetItem(cards.at(r).holder));
    }
    // Row 0 starts current, so accepting without choosing takes the first card.
    DBGrid1->setCurrentCell(0, 0);
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

    BitBtn1 = core::control<QPushButton>(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(row);
    resize(340, 300);
}

int TFormczkhcx::chosenRow() const
{
    // A current row of −1 becomes 0, so a valid index is returned whenever the picker was built
    // with at least one card.
    return qMax(0, DBGrid1->currentRow());
}

bool TFormczkhcx::eventFilter(QObject *watched, QEvent *event)
{
    // Enter or Return on the grid accepts the dialog; returning true keeps the grid from handling
    // the key.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

TFormczpzb::TFormczpzb(QWidget *parent)
    : core::ShownOnce<QWidget>(parent), m_recharge(dbhouse().adoacccon),
      m_stale([this] { showCardAgain(); }, [this] {
          Edit7->clear();
          Edit5->clear();
      })
{
    setObjectName(QStringLiteral("Formczpzb"));
    setWindowTitle(QStringLiteral("卡充值"));
    cards::CardFormLayout form(this, QStringLiteral("充值信息"));

    Edit6 = form.edit(QStringLiteral("Edit6"), cards::MaxCardNumberLength);
    BitBtn5 = core::control<QPushButton>(this, QStringLiteral("BitBtn5"), QStringLiteral("..."));
    BitBtn5->setFixedWidth(32);
    // Keeping the size while hidden stops the number field from changing width as the "..." button
    // shows and hides.
    QSizePolicy keep = BitBtn5->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    BitBtn5->setSizePolicy(keep);
    BitBtn5->hide();
    // Read-only; only showCard and the clearing methods change them.
    Edit1 = form.edit(QStringLiteral("Edit1"), 0, false, true);
    Edit2 = form.edit(QStringLiteral("Edit2"), 0, false, true);
    Edit3 = form.edit(QStringLiteral("Edit3"), 0, false, true);
    Edit4 = form.edit(QStringLiteral("Edit4"), 0, false, true);
    // A refused paste shows the same message the recharge gives for bad cash or bad credit.
    Edit7 = form.amount(QStringLiteral("Edit7"), cards::CardRecharge::messageFor(RechargeOutcome::BadCash));
    Edit5 = form.amount(QStringLiteral("Edit5"), cards::CardRecharge::messageFor(RechargeOutcome::BadCredit));
    CheckBox1 = new QCheckBox(QStringLiteral("充值同时打印凭证"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    auto *number = new QHBoxLayout;
    number->setSpacing(4);
    number->addWidget(Edit6, 1);
    number->addWidget(BitBtn5);
    form.place(0, 0, "Label6", QStringLiteral("客户卡号"), Edit6, number);
    form.place(1, 0, "Label1", QStringLiteral("客户姓名"), Edit1);
    form.place(1, 1, "Label2", QStringLiteral("联系号码"), Edit2);
    form.place(2, 0, "Label3", QStringLiteral("总充值金额"), Edit3);
    form.place(2, 1, "Label4", QStringLiteral("余    额"), Edit4);
    form.place(3, 0, "Label7", QStringLiteral("收    现"), Edit7);
    form.place(3, 1, "Label5", QStringLiteral("可消费金额"), Edit5);
    form.placeAlone(4, CheckBox1);

    spSkinButton3 = form.button("spSkinButton3", QStringLiteral("充值"));
    spSkinButton1 = form.button("spSkinButton1", QStringLiteral("日报表"));
    spSkinButton2 = form.button("spSkinButton2", QStringLiteral("返回"));
    BitBtn9 = form.button("BitBtn9", QStringLiteral("帮助&H"));
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormczpzb::BitBtn2Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormczpzb::BitBtn3Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormczpzb::spSkinButton2Click);
    connect(BitBtn9, &QPushButton::clicked, this, &TFormczpzb::BitBtn9Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFormczpzb::BitBtn5Click);
    N1 = form.reprintMenu(&PopupMenu1);
    connect(N1, &QAction::triggered, this, &TFormczpzb::N1Click);

    // Enter in the card number looks the card up, the same as the "..." button.
    connect(Edit6, &QLineEdit::returnPressed, this, &TFormczpzb::BitBtn5Click);
    connect(Edit6, &QLineEdit::textEdited, this, &TFormczpzb::Edit6Edited);
    connect(Edit1, &QLineEdit::returnPressed, Edit2, qOverload<>(&QWidget::setFocus));
    connect(Edit2, &QLineEdit::returnPressed, Edit3, qOverload<>(&QWidget::setFocus));
    connect(Edit3, &QLineEdit::returnPressed, Edit4, qOverload<>(&QWidget::setFocus));
    connect(Edit4, &QLineEdit::returnPressed, Edit5, qOverload<>(&QWidget::setFocus));
    connect(Edit7, &QLineEdit::returnPressed, this, [this] {
        Edit5->takeFrom(*Edit7);
        Edit5->setFocus();
    });
    // Enter on the credit field only moves the focus to the recharge button; it does not recharge.
    connect(Edit5, &QLineEdit::returnPressed, spSkinButton3, qOverload<>(&QWidget::setFocus));
    Edit6->installEventFilter(this);
    BitBtn5->installEventFilter(this);

    form.finish(680, 300);
}

void TFormczpzb::FormShow()
{
    // Every showing starts without a looked-up card, so a recharge needs a fresh lookup.
    clearFields();
    Edit6->setFocus();
}

void TFormczpzb::clearFields()
{
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        e->clear();
    m_card = {};
}

// The "..." button shows while the card number has the focus.
bool TFormczpzb::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit6 && event->type() == QEvent::FocusIn)
        BitBtn5->show();
    // The button hides only when the focus really moved to another widget. Losing the window's
    // activation or opening a pop-up keeps it, and so does moving between the number and the
    // button, so the button can still be clicked.
    if ((watched == Edit6 || watched == BitBtn5) && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            QWidget *next = QApplication::focusWidget();
            if (next != Edit6 && next != BitBtn5)
                BitBtn5->hide();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A changed card number needs a new lookup before the recharge.
void TFormczpzb::Edit6Edited()
{
    // textEdited fires only on typing, not on setText, so showCard filling Edit6 does not forget
    // the card it just set.
    if (!m_card.cardNo.isEmpty())
        forgetCard();
}

void TFormczpzb::forgetCard()
{
    m_card = {};
    // Keeps the typed number and the amounts; only the looked-up card and its shown details go.
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit3, Edit4})
        e->clear();
}

void TFormczpzb::showCard(const cards::RechargeCard &card)
{
    m_card = card;
    Edit6->setText(card.cardNo);
    Edit2->setText(card.phone);
    Edit3->setText(cards::amountText(card.total));
    Edit4->setText(cards::amountText(card.balance));
    Edit1->setText(card.holder);
}

// The looked-up card as it is stored now (a recharge whose outcome is
// unknown may have changed its balance); emptied when it is gone.
void TFormczpzb::showCardAgain()
{
    // Copied first, because showCard and forgetCard replace m_card.
    const QString number = m_card.cardNo;
    if (number.isEmpty())
        return;
    // The lookup matches numbers that begin with the text, so only an exact match refreshes. For
    // example, "1001" may also return "10012", and only "1001" is shown.
    for (const cards::RechargeCard &card : m_recharge.lookup(number)) {
        if (card.cardNo == number) {
            showCard(card);
            return;
        }
    }
    forgetCard();
}

// Card lookup: stored-value cards whose number begins with the text.
void TFormczpzb::BitBtn5Click()
{
    QList<cards::RechargeCard> found;
    // When guarded returns false, the window is left as it was.
    if (!core::guarded([&] {
        found = m_recharge.lookup(Edit6->text());
    }))
        return;
    // Nothing found keeps m_card unchanged and returns the focus to the number.
    if (found.isEmpty()) {
        core::showMessage(QStringLiteral("提示"), cards::CardRecharge::notFoundMessage(), core::PromptIcon::None);
        Edit6->setFocus();
        return;
    }
    int row = 0;
    // A single match is taken directly. The picker's exec result is not checked, so closing it
    // still takes its current row.
    if (found.size() > 1) {
        TFormczkhcx picker(found, this);
        picker.exec();
        row = picker.chosenRow();
    }
    showCard(found.at(row));
    // Told only after a card is shown.
    m_stale.readDone();
    Edit7->setFocus();
}

void TFormczpzb::report(RechargeOutcome outcome)
{
    if (outcome == RechargeOutcome::Recharged)
        return;
    const QString system = QStringLiteral("系统");
    cards::Answer how;
    // For example, BadCash gives a "系统" box with the Information icon and selects the cash field
    // for retyping. NoCard gives a "卡系统" box with the default icon and no focus change. Unlisted
    // outcomes get a plain box.
    switch (outcome) {
    case RechargeOutcome::NoLookup: how = {system, core::PromptIcon::None, Edit6}; break;
    case RechargeOutcome::EmptyCredit: how = {system, core::PromptIcon::None, Edit5}; break;
    case RechargeOutcome::Lost:
    case RechargeOutcome::BalanceChanged: how = {system}; break;
    case RechargeOutcome::NoCard:
    case RechargeOutcome::NotStoredValue: how = {QStringLiteral("卡系统")}; break;
    case RechargeOutcome::BadCash:
    case RechargeOutcome::NegativeAmount: how = {system, core::PromptIcon::Information, Edit7}; break;
    case RechargeOutcome::BadCredit:
    case RechargeOutcome::TooLarge: how = {system, core::PromptIcon::Information, Edit5}; break;
    default: break;  // a plain message box
    }
    cards::answer(cards::CardRecharge::messageFor(outcome), how);
}

// 充值
void TFormczpzb::BitBtn2Click()
{
    if (!m_stale.readBeforeWrite())
        return;
    cards::RechargeRequest request;
    // An empty number field sends no card, even if one is held.
    if (!Edit6->text().isEmpty())
        request.card = m_card;
    // The texts are sent as typed; bad values come back as outcomes such as BadCash, which report
    // answers.
    request.cash = Edit7->numberText();
    request.credit = Edit5->numberText();
    cards::RechargeResult result;
    // A refused or failed write ends here without an outcome message from this method.
    if (!m_stale.write([&] { result = m_recharge.recharge(request, cards::CardDesk::fromContext()); }))
        return;
    if (result.outcome != RechargeOutcome::Recharged) {
        report(result.outcome);
        return;
    }
    vars().RechargeVoucherNo = result.voucherNo;
    if (CheckBox1->isChecked()) {
        // The voucher uses m_card's holder and number, together with the result's amounts and
        // voucher number.
        const report::Report voucher =
            cards::rechargeVoucher(cards::rechargeTexts(result, m_card, core::today(), vars().LoginUserName));
        // The recharge stands even when the voucher cannot be printed.
        if (cards::CardPrinting::current().print(voucher).outcome == report::PrintOutcome::Failed)
            core::ShowPrompt(QStringLiteral("凭证打印失败！"));
    }
    // Shown after any print attempt; clearFields then drops m_card, so the next recharge needs a
    // new lookup.
    core::ShowPrompt(cards::CardRecharge::rechargedMessage(result));
    clearFields();
}

// 日报表: the vouchers of the business date; nothing when there are none.
void TFormczpzb::BitBtn3Click()
{
    QList<cards::RechargeVoucher> vouchers;
    if (!core::guarded([&] {
        // The business date is used when it is valid, and today otherwise.
        const QDateTime business = vars().BusinessDate;
        vouchers = m_recharge.dayVouchers(business.isValid() ? business.date() : core::today());
    }))
        return;
    if (vouchers.isEmpty())
        return;
    // Made-at carries the current time; the operator shown is that of the first voucher, not the
    // logged-in user.
    const report::Report day = cards::dayReport(core::now().toString(QStringLiteral("yyyy-MM-dd H:mm:ss")),
                                                vouchers.first().operatorName);
    const report::TableData rows = cards::dayReportRows(vouchers);
    cards::CardPrinting::current().preview(day, rows, this);
}

void TFormczpzb::spSkinButton2Click()
{
    core::closeChildWindow(this);
}

void TFormczpzb::BitBtn9Click()
{
    core::showHelp(28);
}

// 重打凭证: a voucher by its number, in the preview.
void TFormczpzb::N1Click()
{
    const QString typed = cards::askText(this, QStringLiteral("卡系统"), QStringLiteral("请输入凭证号"));
    // Cancelling or an empty entry ends the reprint.
    if (typed.isEmpty())
        return;
    try {
        QString number;
        const cards::RechargeVoucher v = m_recharge.voucherForReprint(typed, &number);
        // A returned voucher with an empty number ends the reprint here without a preview or a
        // message.
        if (v.number.isEmpty())
            return;
        const report::Report voucher = cards::rechargeVoucher(cards::reprintTexts(v, number));
        cards::CardPrinting::current().preview(voucher, report::NoData(), this);
    } catch (const db::DbError &e) {
        core::showDatabaseError(e);
    }
}
