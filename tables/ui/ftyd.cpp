/*
 * Builds the fixed-size reservation form and passes the entered values to
 * tables::Reservations::take. FormShow clears the fields, fills the table list from tableNames and
 * sets the date to today and the time to the current HH:mm. The DateBox ties the date edit, the
 * >>> button and the time edit together for picking. After a successful reservation only the
 * table, guests, period, contact and remark are cleared, so several reservations for the same date
 * and time can be entered one after another.
 */
#include "tables/ui/ftyd.h"
#include "core/ui/dbguard.h"
#include "core/context.h"
#include "core/ui/datebox.h"
#include "core/dbhouse.h"
#include "core/db/dbtime.h"
#include "tables/reservations.h"
#include "core/ui/windowregistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormftyd::TFormftyd(QWidget *parent) : core::ShownOnce<QWidget>(parent)
{
    setObjectName(QStringLiteral("Formftyd"));
    setWindowTitle(QStringLiteral("餐台预定"));

    cb1 = new QComboBox(this);
    cb1->setObjectName(QStringLiteral("cb1"));
    cb1->setMaxVisibleItems(30);
    Edit1 = new NumberEdit(NumberEdit::isAnyKey, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The refusal text is the same message take returns for GuestsNotInteger, so a refused key and
    // a rejected save tell the user the same thing.
    Edit1->setRefusalMessage(tables::Reservations::messageFor(tables::ReservationOutcome::GuestsNotInteger));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    BitBtn1 = new QPushButton(QStringLiteral(">>>"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn1->setFixedWidth(40);
    esj = new QLineEdit(this);
    esj->setObjectName(QStringLiteral("esj"));
    // In the mask '9' is an optional digit and '0' a required one, so the hour takes one or two
    // digits and the minutes exactly two, as in 9:30 or 19:30; '_' shows the blanks. The length 5
    // fits "HH:mm".
    esj->setInputMask(QStringLiteral("90:00;_"));
    esj->setMaxLength(5);
    esj->setFixedWidth(70);
    cb2 = new QComboBox(this);
    cb2->setObjectName(QStringLiteral("cb2"));
    cb2->addItems(tables::Reservations::Periods);
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setMaxLength(50);
    Edit4 = new QLineEdit(this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setMaxLength(100);

    auto *when = new QHBoxLayout;
    when->addWidget(Edit2, 1);
    when->addWidget(BitBtn1);
    when->addWidget(esj);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // The labels and fields arrays are parallel. The nullptr marks the 登记时间 row, which gets the
    // date, >>> and time layout and whose label buddies Edit2. Labels are named Label1 to Label6
    // from i + 1.
    const char *labels[] = {"预定餐台号", "人数", "登记时间", "预定餐次", "联系方式", "备注"};
    QWidget *fields[] = {cb1, Edit1, nullptr, cb2, Edit3, Edit4};
    for (int i = 0; i < 6; ++i) {
        auto *l = new QLabel(QString::fromUtf8(labels[i]), this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        grid->addWidget(l, i, 0, Qt::AlignRight);
        if (fields[i]) {
            l->setBuddy(fields[i]);
            grid->addWidget(fields[i], i, 1);
        } else {
            l->setBuddy(Edit2);
            grid->addLayout(when, i, 1);
        }
    }
    auto *box = new QGroupBox(QStringLiteral("餐台预订管理"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    box->setLayout(grid);

    spSkinButton5 = new QPushButton(QStringLiteral("预定"), this);
    spSkinButton5->setObjectName(QStringLiteral("spSkinButton5"));
    spSkinButton1 = new QPushButton(QStringLiteral("返回"), this);
    spSkinButton1->setObjectName(QStringLiteral("spSkinButton1"));
    spSkinButton2 = new QPushButton(QStringLiteral("帮助"), this);
    spSkinButton2->setObjectName(QStringLiteral("spSkinButton2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // After the stretch the buttons sit left to right as 预定, 帮助, 返回, in this list's order and not
    // by their numbers.
    for (QPushButton *b : {spSkinButton5, spSkinButton2, spSkinButton1}) {
        b->setAutoDefault(false);
        b->setMinimumSize(86, 32);
        buttons->addWidget(b);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(box);
    layout->addLayout(buttons);

    // BitBtn1Click only forwards to this DateBox's pick.
    m_date = new DateBox(Edit2, BitBtn1, esj);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormftyd::BitBtn1Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormftyd::spSkinButton5Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormftyd::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, [] { core::showHelp(10); });
    setFixedSize(440, 330);
}

void TFormftyd::FormShow()
{
    // The main window has placed the frame at ChildLeft/ChildTop.
    esj->setText(core::now().toString(QStringLiteral("HH:mm")));
    // If the database call fails, the table list stays empty.
    cb1->clear();
    core::guarded([&] {
        cb1->addItems(tables::Reservations(dbhouse().adoacccon).tableNames());
    });
    // Index -1 leaves no table and no period chosen; spSkinButton5Click then passes empty strings
    // for them.
    cb1->setCurrentIndex(-1);
    cb2->setCurrentIndex(-1);
    Edit1->clear();
    Edit3->clear();
    Edit4->clear();
    // The date is written in db::DateFormat, and this text is passed unchanged to take.
    Edit2->setText(core::today().toString(db::DateFormat));
    cb1->setFocus();
}

void TFormftyd::BitBtn1Click()
{
    m_date->pick();
}

void TFormftyd::spSkinButton5Click()
{
    tables::ReservationInput in;
    // An unchosen combo box (index -1) gives an empty string, leaving take to decide what a
    // missing table or period means.
    in.tableName = cb1->currentIndex() >= 0 ? cb1->currentText() : QString();
    in.guests = Edit1->numberText();
    in.date = Edit2->text();
    in.time = esj->text();
    in.period = cb2->currentIndex() >= 0 ? cb2->currentText() : QString();
    in.contact = Edit3->text();
    in.remark = Edit4->text();
    in.operatorName = vars().CurrentOperator;
    tables::ReservationOutcome outcome;
    // If guarded reports a failure, the slot returns without showing a message and keeps every
    // field.
    if (!core::guarded([&] {
        outcome = tables::Reservations(dbhouse().adoacccon).take(in);
    }))
        return;
    // The message is shown for every outcome, success included. Of the failures, only
    // GuestsNotInteger moves the focus back to the guests edit; the rest leave the form as it is.
    core::showPlain(tables::Reservations::messageFor(outcome));
    if (outcome != tables::ReservationOutcome::Taken) {
        if (outcome == tables::ReservationOutcome::GuestsNotInteger)
            Edit1->focusToRetype();
        return;
    }
    // The date and the time stay for the next reservation.
    cb1->setCurrentIndex(-1);
    Edit1->clear();
    cb2->setCurrentIndex(-1);
    Edit3->clear();
    Edit4->clear();
    cb1->setFocus();
}

void TFormftyd::spSkinButton1Click()
{
    core::closeChildWindow(this);
}
