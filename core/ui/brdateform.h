#pragma once
// The date picker behind the ">>>" buttons of date fields. A caller creates
// it, runs exec() and, when it returns Accepted, reads SelectedDate().

#include <QDateTime>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QToolButton;

class TBrDateForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBrDateForm(QWidget *parent = nullptr);

    // The calendar's date at midnight.
    QDateTime SelectedDate() const;

    QCalendarWidget *Calendar;
    QLabel *nf;
    QLabel *yf;
    QLabel *rq;
    QToolButton *prioryear;
    QToolButton *nextyear;
    QToolButton *PrevMonthBtn;
    QToolButton *NextMonthBtn;
    QPushButton *OKBtn;
    QPushButton *cancelBtn;

public slots:
    void CalendarChange();
    void CalendarDblClick();
    void prioryearClick();
    void nextyearClick();
    void PrevMonthBtnClick();
    void NextMonthBtnClick();
    void cancelBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void stepTo(const QDate &date);
};
