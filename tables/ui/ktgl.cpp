/*
 * Asks for the details to open a table and runs TableOpening::open. Each showing resets the form,
 * proposes a bill serial and loads the waiter names. 开台 or F7 sends one OpeningInput. Opened
 * accepts and sets opened(). A non-integer guest count keeps the dialog open on that field. Any
 * other outcome shows its message and rejects. The caller reads opened() and the issued serial in
 * Edit2.
 */
#include "tables/ui/ktgl.h"
#include "core/ui/controls.h"
#include "core/ui/dbguard.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/numberedit.h"
#include "core/ui/widgetparts.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormktgl::TFormktgl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Formktgl"));
    setWindowTitle(QStringLiteral("开台管理"));
    // The title bar has no close button, so the dialog is left through 返回, F5 or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    const core::Look field{.minimumSize = QSize(220, 0)};
    Edit1 = core::control<QLineEdit>(this, u"Edit1"_s, {}, field);
    Edit1->setMaxLength(50);
    // Date and time are display-only. FormShow fills them with the current moment.
    dtrq = new QDateEdit(this);
    dtrq->setObjectName(QStringLiteral("dtrq"));
    dtrq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtrq->setReadOnly(true);
    dtrq->setButtonSymbols(QAbstractSpinBox::NoButtons);
    dtsj = new QTimeEdit(this);
    dtsj->setObjectName(QStringLiteral("dtsj"));
    dtsj->setDisplayFormat(QStringLiteral("H:mm:ss"));
    dtsj->setReadOnly(true);
    dtsj->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    core::hintWhenEmpty(ComboBox1, QStringLiteral("在 基础数据管理→服务员登记 中登记服务员"));
    Edit4 = core::control<NumberEdit>(this, u"Edit4"_s, {}, field);
    // The field's own refusal uses the same text as the opening's integer check.
    Edit4->setRefusalMessage(tables::TableOpening::messageFor(tables::OpeningOutcome::GuestsNotInteger));
    Edit2 = core::control<QLineEdit>(this, u"Edit2"_s, {}, field);
    Edit2->setReadOnly(true);
    Edit3 = core::control<QLineEdit>(this, u"Edit3"_s, {}, field);
    Edit3->setReadOnly(true);
    for (QLineEdit *e : {Edit2, Edit3})
        e->setStyleSheet(QStringLiteral("QLineEdit { background: #eef2f6; }"));

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(9);
    // labels[i] names fields[i] on row i and becomes its buddy. The labels are named
    // Label1..Label7.
    const char *labels[] = {"手工单号", "开台日期", "开台时间", "服务员", "消费人数", "结帐单号", "餐台名称"};
    QWidget *fields[] = {Edit1, dtrq, dtsj, ComboBox1, Edit4, Edit2, Edit3};
    for (int i = 0; i < 7; ++i) {
        auto *l = new QLabel(QString::fromUtf8(labels[i]), this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->setBuddy(fields[i]);
        form->addWidget(l, i, 0, Qt::AlignRight);
        form->addWidget(fields[i], i, 1);
    }
    auto *hint = new QLabel(QStringLiteral("（可以不填）"), this);
    hint->setObjectName(QStringLiteral("Label8"));
    hint->setStyleSheet(QStringLiteral("color: #1f4fbf;"));
    // The "can be left empty" hint sits beside row 0, the manual number.
    form->addWidget(hint, 0, 2);

    spSkinButton5 = core::control<QPushButton>(this, QStringLiteral("spSkinButton5"), QStringLiteral("开台 (F7)"));
    spSkinButton1 = core::control<QPushButton>(this, QStringLiteral("spSkinButton1"), QStringLiteral("返回 (F5)"));
    for (QPushButton *b : {spSkinButton5, spSkinButton1})
        b->setMinimumSize(100, 34);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(spSkinButton5);
    buttons->addSpacing(16);
    buttons->addWidget(spSkinButton1);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 16);
    layout->setSpacing(16);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The hidden menu that carries the keys.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The actions are added to the dialog itself with window scope, so F7 and F5 work from any
    // field without the menu ever opening.
    N1 = PopupMenu1->addAction(QStringLiteral("开台"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_F7));
    N2 = PopupMenu1->addAction(QStringLiteral("返回"));
    N2->setObjectName(QStringLiteral("N2"));
    N2->setShortcut(QKeySequence(Qt::Key_F5));
    for (QAction *a : {N1, N2}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }

    connect(spSkinButton5, &QPushButton::clicked, this, &TFormktgl::spSkinButton5Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormktgl::spSkinButton1Click);
    connect(N1, &QAction::triggered, this, &TFormktgl::N1Click);
    connect(N2, &QAction::triggered, this, &TFormktgl::N2Click);
    // Enter moves on: manual number -> waiter -> guests -> the open button.
    connect(Edit1, &QLineEdit::returnPressed, ComboBox1, qOverload<>(&QWidget::setFocus));
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, Edit4, qOverload<>(&QWidget::setFocus));
    // Edit4 passes Return on, so that it can move focus to the open button.
    Edit4->setEnterPasses(true);
    connect(Edit4, &QLineEdit::returnPressed, spSkinButton5, qOverload<>(&QWidget::setFocus));
    core::centreOnScreen(this);
}

// FormShow runs on every showing, so a reused dialog starts fresh.
void TFormktgl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormktgl::FormShow()
{
    // m_opened is cleared so opened() reflects only this showing.
    m_opened = false;
    tables::TableOpening opening(dbhouse().adoacccon, vars().CurrentUserId);
    // If reading the serial or the waiters fails, the fields below are still reset.
    core::guarded([&] {
        Edit2->setText(opening.proposeSerial());
        ComboBox1->clear();
        ComboBox1->addItems(opening.waiterNames());
    });
    // No waiter is preselected, and the edit text starts empty.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    Edit1->clear();
    Edit4->clear();
    // Date and time come from one reading, so they agree.
    const QDateTime now = core::now();
    dtrq->setDate(now.date());
    dtsj->setTime(now.time());
    Edit1->setFocus();
}

void TFormktgl::spSkinButton5Click()
{
    // A blank guest count is sent as 0. Text such as "2.5" is left for the opening to refuse.
    if (Edit4->isBlank())
        Edit4->setText(QStringLiteral("0"));
    tables::OpeningInput in;
    in.caption = Edit3->text();
    in.readState = ReadState;
    in.guests = Edit4->numberText();
    in.manualNumber = Edit1->text();
    in.waiter = ComboBox1->currentText();
    in.proposedSerial = Edit2->text();
    tables::OpeningResult r;
    // A database error leaves the dialog open with nothing accepted.
    if (!core::guarded([&] {
        r = tables::TableOpening(dbhouse().adoacccon, vars().CurrentUserId).open(in);
    }))
        return;
    switch (r.outcome) {
    case tables::OpeningOutcome::Opened:
        m_opened = true;
        // The serial actually issued replaces the proposal in Edit2.
        Edit2->setText(r.serial);
        accept();
        return;
    case tables::OpeningOutcome::GuestsNotInteger:
        core::showPlain(tables::TableOpening::messageFor(r.outcome));
        Edit4->focusToRetype();
        return;
    default:
        // Another desk or a tablet got there first: the map reloads after us.
        core::showPlain(tables::TableOpening::messageFor(r.outcome));
        reject();
        return;
    }
}

// F7 does exactly what the 开台 button does.
void TFormktgl::N1Click()
{
    spSkinButton5Click();
}

void TFormktgl::spSkinButton1Click()
{
    reject();
}

// F5 rejects like 返回.
void TFormktgl::N2Click()
{
    reject();
}
