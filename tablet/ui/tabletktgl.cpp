/*
 * Runs the modal open-table dialog for the tablet. Choosing an area fills the table list, and
 * choosing a table fills the read-only name field. The open button then asks TabletOrders whether
 * the table is occupied and opens it with the guest count and the waiter. Every database call runs
 * inside core::guarded, so a failed query ends the current step and leaves the dialog open. Only a
 * successful open writes the table number and name into vars(), sets TabletTableOpened and
 * accepts. The caller reads that flag after exec() returns.
 */
#include "tablet/ui/tabletktgl.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/ui/numberedit.h"
#include "tablet/tabletorders.h"
#include "tablet/ui/touchparts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace tablet {

// The database is held by reference, so the caller's db::Database must outlive the dialog; nothing
// is read from it until the dialog is shown.
TFormktgl::TFormktgl(db::Database &local, QWidget *parent) : QDialog(parent), m_local(local)
{
    setObjectName(u"Formktgl"_s);
    setWindowTitle(u"开台管理"_s);
    setModal(true);
    setMinimumWidth(560);

    auto *title = new QLabel(u"开台管理"_s, this);
    title->setStyleSheet(u"font-size: 26px; font-weight: 700; color: #2a4e73;"_s);
    title->setAlignment(Qt::AlignCenter);

    ComboBox2 = touchCombo(u"ComboBox2"_s, this);
    // ComboBox3 and ComboBox1 are editable, so a table number or waiter can be typed that is not
    // in the list; spSkinButton5Click passes the current text as it stands.
    ComboBox3 = touchCombo(u"ComboBox3"_s, this, true);
    Edit5 = new QLineEdit(this);
    Edit5->setObjectName(u"Edit5"_s);
    // Read-only so that its text, later stored as vars().CurrentTableName, only comes from the
    // lookup in ComboBox3Change.
    Edit5->setReadOnly(true);
    Edit5->setStyleSheet(u"background: #eef2f7;"_s);
    ComboBox1 = touchCombo(u"ComboBox1"_s, this, true);
    BitBtn1 = core::control<QPushButton>(this, u"BitBtn1"_s, u"-"_s, touchLook());
    Edit4 = new NumberEdit(this, true);
    Edit4->setObjectName(u"Edit4"_s);
    // Uses the same text as openTable's GuestsNotInteger outcome, so a bad count reads alike
    // whether refused while typing or when opening.
    Edit4->setRefusalMessage(TabletOrders::messageFor(TabletOutcome::GuestsNotInteger, QString()));
    Edit4->setAlignment(Qt::AlignCenter);
    Edit4->setMaximumWidth(120);
    BitBtn2 = core::control<QPushButton>(this, u"BitBtn2"_s, u"+"_s, touchLook());
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setMinimumWidth(64);
        b->setMaximumWidth(64);
        b->setStyleSheet(u"font-size: 26px;"_s);
    }
    spSkinButton5 = core::control<QPushButton>(this, u"spSkinButton5"_s, u"开台"_s, touchLook(u"green"_s));
    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"返回 "_s, touchLook());
    for (QPushButton *b : {spSkinButton5, spSkinButton1})
        b->setMinimumSize(150, 60);

    // Hidden fields the dialog still fills.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(u"Edit2"_s);
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(u"Edit3"_s);
    dtrq = new QDateEdit(this);
    dtrq->setObjectName(u"dtrq"_s);
    dtsj = new QTimeEdit(this);
    dtsj->setObjectName(u"dtsj"_s);
    // Hidden, but FormShow still resets Edit1, Edit2, dtrq and dtsj on each show.
    for (QWidget *w : std::initializer_list<QWidget *>{Edit1, Edit2, Edit3, dtrq, dtsj})
        w->hide();

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(14);
    form->addWidget(new QLabel(u"餐台类型/区域"_s, this), 0, 0);
    form->addWidget(ComboBox2, 0, 1, 1, 2);
    form->addWidget(new QLabel(u"桌号"_s, this), 1, 0);
    form->addWidget(ComboBox3, 1, 1);
    form->addWidget(Edit5, 1, 2);
    form->addWidget(new QLabel(u"服务员"_s, this), 2, 0);
    form->addWidget(ComboBox1, 2, 1, 1, 2);
    form->addWidget(new QLabel(u"消费人数"_s, this), 3, 0);
    auto *guests = new QHBoxLayout;
    guests->addWidget(BitBtn1);
    guests->addWidget(Edit4);
    guests->addWidget(BitBtn2);
    guests->addStretch();
    form->addLayout(guests, 3, 1, 1, 2);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(spSkinButton5);
    buttons->addSpacing(24);
    buttons->addWidget(spSkinButton1);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 20, 28, 24);
    layout->setSpacing(18);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Only these four fields get the Return/Enter handling in eventFilter; the buttons keep the
    // dialog's own key handling.
    for (QWidget *w : {static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(ComboBox2),
                       static_cast<QWidget *>(ComboBox3), static_cast<QWidget *>(Edit4)})
        w->installEventFilter(this);

    connect(ComboBox2, &QComboBox::currentTextChanged, this, &TFormktgl::ComboBox2Change);
    // currentTextChanged fires on each keystroke in the editable ComboBox3, so the table name
    // lookup runs per keystroke.
    connect(ComboBox3, &QComboBox::currentTextChanged, this, &TFormktgl::ComboBox3Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormktgl::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormktgl::BitBtn2Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormktgl::spSkinButton5Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormktgl::spSkinButton1Click);
}

// Only a show started from code, such as exec(), resets the form; a spontaneous show from the
// window system keeps what was entered.
void TFormktgl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormktgl::FormShow()
{
    // Cleared first so that leaving by any path other than a successful open reads as not opened.
    vars().TabletTableOpened = false;
    Edit2->clear();
    core::guarded([&] {
        TabletOrders orders(m_local);
        ComboBox1->clear();
        ComboBox1->addItems(orders.waiters());
        ComboBox1->setCurrentText(QString());
        // Without this blocker, clear, addItems and setCurrentIndex(-1) would each fire
        // ComboBox2Change and query tables for a half-built list; ComboBox3 is cleared by hand
        // below instead.
        QSignalBlocker block(ComboBox2);
        ComboBox2->clear();
        ComboBox2->addItems(orders.tableTypes());
        ComboBox2->setCurrentIndex(-1);
    });
    ComboBox3->clear();
    Edit1->clear();
    // Guests default to 1 on each show.
    Edit4->setText(u"1"_s);
    dtrq->setDate(core::today());
    dtsj->setTime(core::now().time());
}

void TFormktgl::ComboBox2Change()
{
    // ComboBox3's signals stay blocked through the refill and the reset to no selection, so
    // ComboBox3Change never runs for the intermediate texts; Edit5 is cleared by hand for the same
    // reason.
    QSignalBlocker block(ComboBox3);
    ComboBox3->clear();
    core::guarded([&] { ComboBox3->addItems(TabletOrders(m_local).tablesOfType(ComboBox2->currentText())); });
    ComboBox3->setCurrentIndex(-1);
    ComboBox3->setCurrentText(QString());
    Edit5->clear();
}

void TFormktgl::ComboBox3Change()
{
    const QString fjh = ComboBox3->currentText();
    // An emptied table field clears the name without a query.
    if (fjh.isEmpty()) {
        Edit5->clear();
        return;
    }
    core::guarded([&] { Edit5->setText(TabletOrders(m_local).tableName(fjh)); });
}

void TFormktgl::step(bool up)
{
    // stepUp and stepDown yield an empty result when the text is not a whole number; the message
    // then quotes the text as shown, not the parsed one, and focus goes back for retyping.
    const auto next = up ? TabletOrders::stepUp(Edit4->numberText()) : TabletOrders::stepDown(Edit4->numberText());
    if (!next) {
        core::showPlain(TabletOrders::notIntegerMessage(Edit4->shownText()));
        Edit4->focusToRetype();
        return;
    }
    Edit4->setText(*next);
}

void TFormktgl::BitBtn1Click() { step(false); }
void TFormktgl::BitBtn2Click() { step(true); }

void TFormktgl::spSkinButton5Click()
{
    // A blank count is sent as "0" rather than rejected here; openTable decides whether it is
    // acceptable.
    if (Edit4->isBlank())
        Edit4->setText(u"0"_s);
    const QString fjh = ComboBox3->currentText();
    bool occupied = false;
    // A false from guarded means the query failed; the click ends with the dialog still open.
    if (!core::guarded([&] { occupied = TabletOrders(m_local).isOccupied(fjh); }))
        return;
    // Reopening an occupied table needs a yes, since the message warns that its earlier
    // consumption data will be deleted.
    if (occupied && !core::askYesNo(u"此桌号被占用了，您确定要重新开台吗,如果是原来消费数据会被删除掉？"_s))
        return;
    TabletOutcome outcome = TabletOutcome::Done;
    if (!core::guarded([&] { outcome = TabletOrders(m_local).openTable(fjh, Edit4->numberText(), ComboBox1->currentText()); }))
        return;
    if (outcome != TabletOutcome::Done) {
        core::showPlain(TabletOrders::messageFor(outcome, fjh));
        // Only the two guest-count outcomes move focus back to the count field; other refusals
        // just show their message.
        if (outcome == TabletOutcome::GuestsNotInteger || outcome == TabletOutcome::GuestsNegative)
            Edit4->focusToRetype();
        return;
    }
    // These are set before accept() so the caller finds them as soon as exec() returns.
    vars().CurrentTableNo = fjh;
    vars().CurrentTableName = Edit5->text();
    vars().TabletTableOpened = true;
    accept();
}

void TFormktgl::spSkinButton1Click()
{
    // Cancel also clears the flag explicitly, so a dialog reused without a new show still reads as
    // not opened.
    vars().TabletTableOpened = false;
    reject();
}

bool TFormktgl::eventFilter(QObject *watched, QEvent *event)
{
    // Return/Enter in the guest field moves focus to the open button, and in any of the three
    // combos it moves to the guest field. Returning true swallows the key, so neither the field
    // nor the dialog sees it. Every other event falls through to QDialog.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit4)
                spSkinButton5->setFocus();
            else
                Edit4->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tablet
