/*
 * Ties a line edit to its picker button through one event filter on both: the button shows while
 * the box or the button holds the focus, and pick() runs the TBrDateForm dialog, writes the chosen
 * date back in the box's own format and passes the focus on. DateRange builds two DateBoxes, the
 * start one handing the focus to the end box, and fills both boxes in db::DateFormat.
 */
#include "core/ui/datebox.h"
#include "core/ui/brdateform.h"
#include "core/context.h"
#include "core/db/dbtime.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

DateBox::DateBox(QLineEdit *box, QPushButton *button, QWidget *next, const QString &format)
    : QObject(box), m_box(box), m_button(button), m_next(next), m_format(format)
{
    m_button->hide();
    m_box->installEventFilter(this);
    m_button->installEventFilter(this);
}

void DateBox::pick()
{
    TBrDateForm picker(m_box->window());
    // An empty box, or text that does not parse in m_format, leaves the picker on its own default
    // date.
    const QDate current = QDate::fromString(m_box->text().trimmed(), m_format);
    if (current.isValid())
        picker.Calendar->setSelectedDate(current);
    if (picker.exec() == QDialog::Accepted) {
        m_box->setText(picker.SelectedDate().date().toString(m_format));
        if (m_next)
            m_next->setFocus();
    }
    m_button->hide();
}

bool DateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box) {
        if (event->type() == QEvent::FocusIn)
            m_button->show();
        else if (event->type() == QEvent::FocusOut && QApplication::focusWidget() != m_button)
            m_button->hide();
    } else if (watched == m_button && event->type() == QEvent::FocusOut) {
        m_button->hide();
    }
    return QObject::eventFilter(watched, event);
}

DateRange::DateRange(QLineEdit *from, QPushButton *fromButton, QLineEdit *to, QPushButton *toButton, QWidget *next)
    : QObject(from), m_fromBox(from), m_toBox(to), m_from(new DateBox(from, fromButton, to)),
      m_to(new DateBox(to, toButton, next))
{
}

void DateRange::pickFrom()
{
    m_from->pick();
}

void DateRange::pickTo()
{
    m_to->pick();
}

void DateRange::showPeriod(const QDate &from, const QDate &to)
{
    m_fromBox->setText(from.toString(db::DateFormat));
    m_toBox->setText(to.toString(db::DateFormat));
}

void DateRange::showToday()
{
    const QDate today = core::today();
    showPeriod(today, today);
}
