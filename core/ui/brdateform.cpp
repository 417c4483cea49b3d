/*
 * Builds a modal date picker: a calendar with its own navigation bar hidden, three bold labels
 * above it that echo the selected year, month and day, and four step buttons that move the
 * selection by a year or a month. Each path that changes the date ends in CalendarChange, which
 * rewrites the labels from the calendar's selected date; stepTo also turns the calendar to the new
 * date's month. OK, a double-click on a day and Enter in the calendar all end in accept, the close
 * button rejects, and the caller then reads SelectedDate.
 */
#include "core/ui/brdateform.h"
#include "core/context.h"
#include "core/ui/widgetparts.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A text-only tool button for the step row; the & in its text gives it an Alt mnemonic, so Alt+P,
// Alt+N, Alt+S and Alt+X step without leaving the calendar.
QToolButton *stepButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);  // stepping keeps the focus in the calendar
    return b;
}

// A right-aligned bold label that CalendarChange fills with one number of the selected date.
QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

TBrDateForm::TBrDateForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BrDateForm"));
    setWindowTitle(QStringLiteral("选择日期"));
    // A plain dialog frame: a title but no caption buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    // Day and month names follow the Chinese locale, and weeks start on Sunday.
    Calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    Calendar->setFirstDayOfWeek(Qt::Sunday);
    Calendar->setNavigationBarVisible(false);  // the dialog's own buttons and labels step and show
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar->setGridVisible(true);
    // Opens on core::today(); a caller wanting another date sets Calendar's selection after
    // construction, as TFormcsh does.
    Calendar->setSelectedDate(core::today());

    nf = valueLabel(this, "nf");
    yf = valueLabel(this, "yf");
    rq = valueLabel(this, "rq");

    prioryear = stepButton(this, "prioryear", QStringLiteral("上年&P"));
    nextyear = stepButton(this, "nextyear", QStringLiteral("下年&N"));
    PrevMonthBtn = stepButton(this, "PrevMonthBtn", QStringLiteral("上月&S"));
    NextMonthBtn = stepButton(this, "NextMonthBtn", QStringLiteral("下月&X"));

    OKBtn = new QPushButton(QStringLiteral("确定&Y"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // OK is the default button, so Enter pressed elsewhere in the dialog presses it; the close
    // button has auto-default off, so it never takes that role even when focused.
    OKBtn->setDefault(true);
    cancelBtn = new QPushButton(QStringLiteral("关闭&C "), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn->setAutoDefault(false);

    auto *dateRow = new QHBoxLayout;
    dateRow->addStretch();
    dateRow->addWidget(nf);
    dateRow->addWidget(new QLabel(QStringLiteral("年"), this));
    dateRow->addSpacing(8);
    dateRow->addWidget(yf);
    dateRow->addWidget(new QLabel(QStringLiteral("月"), this));
    dateRow->addSpacing(8);
    dateRow->addWidget(rq);
    dateRow->addWidget(new QLabel(QStringLiteral("日"), this));
    dateRow->addStretch();

    auto *stepRow = new QHBoxLayout;
    stepRow->addWidget(prioryear);
    stepRow->addWidget(PrevMonthBtn);
    stepRow->addStretch();
    stepRow->addWidget(NextMonthBtn);
    stepRow->addWidget(nextyear);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(OKBtn);
    buttonRow->addWidget(cancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dateRow);
    layout->addLayout(stepRow);
    // The stretch factor of 1 gives any extra height to the calendar grid, not to the rows of
    // labels and buttons.
    layout->addWidget(Calendar, 1);
    layout->addLayout(buttonRow);

    connect(Calendar, &QCalendarWidget::selectionChanged, this, &TBrDateForm::CalendarChange);
    // Double-click on a day and Enter in the calendar both confirm.
    connect(Calendar, &QCalendarWidget::activated, this, &TBrDateForm::CalendarDblClick);
    connect(prioryear, &QToolButton::clicked, this, &TBrDateForm::prioryearClick);
    connect(nextyear, &QToolButton::clicked, this, &TBrDateForm::nextyearClick);
    connect(PrevMonthBtn, &QToolButton::clicked, this, &TBrDateForm::PrevMonthBtnClick);
    connect(NextMonthBtn, &QToolButton::clicked, this, &TBrDateForm::NextMonthBtnClick);
    // Only this connection accepts; CalendarDblClick goes through OKBtn->click so that every
    // confirming path shares it.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelBtn, &QPushButton::clicked, this, &TBrDateForm::cancelBtnClick);

    // The initial date was set before selectionChanged was connected, so the labels are filled
    // here once by hand.
    CalendarChange();
    // At least 340 by 300, or larger if the layout asks for more.
    resize(sizeHint().expandedTo(QSize(340, 300)));
    core::centreOnScreen(this);
}

QDateTime TBrDateForm::SelectedDate() const
{
    // startOfDay gives the selected date at local midnight.
    return Calendar->selectedDate().startOfDay();
}

void TBrDateForm::CalendarChange()
{
    const QDate d = Calendar->selectedDate();
    nf->setText(QString::number(d.year()));
    yf->setText(QString::number(d.month()));
    rq->setText(QString::number(d.day()));
}

void TBrDateForm::CalendarDblClick()
{
    OKBtn->click();
}

// Stepping from 29 February into a year without it lands on 28 February;
// stepping a month from the 31st lands on the last day of the shorter month.
void TBrDateForm::stepTo(const QDate &date)
{
    // An invalid date changes nothing: neither the selection, nor the page, nor the labels.
    if (!date.isValid())
        return;
    Calendar->setSelectedDate(date);
    Calendar->setCurrentPage(date.year(), date.month());
    CalendarChange();
}

// For example, 31 January 2024 with next month gives 29 February 2024, and 29 February 2024 with
// prior year gives 28 February 2023.
void TBrDateForm::prioryearClick() { stepTo(Calendar->selectedDate().addYears(-1)); }
void TBrDateForm::nextyearClick() { stepTo(Calendar->selectedDate().addYears(1)); }
void TBrDateForm::PrevMonthBtnClick() { stepTo(Calendar->selectedDate().addMonths(-1)); }
void TBrDateForm::NextMonthBtnClick() { stepTo(Calendar->selectedDate().addMonths(1)); }

void TBrDateForm::cancelBtnClick()
{
    reject();
}

// Each time the dialog is shown, the labels are refreshed and the focus goes into the calendar, so
// the arrow keys move the day at once.
void TBrDateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CalendarChange();
    Calendar->setFocus();
}

// Enter while no child has focus only moves the focus to OK, so a second Enter is needed to press
// it; any other Enter goes to QDialog, which presses the default button.
void TBrDateForm::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (focusWidget() == nullptr || focusWidget() == this)) {
        OKBtn->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}
