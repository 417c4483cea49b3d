#pragma once
// A date box with its ">>>" button: the button shows while the box has the
// focus and opens the date picker; a chosen date goes into the box as
// "yyyy-MM-dd" (or the format given: "MM-dd" for birthdays) and the focus
// moves on to `next` when given.

#include <QDate>
#include <QObject>
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

class DateBox : public QObject
{
    Q_OBJECT
public:
    DateBox(QLineEdit *box, QPushButton *button, QWidget *next = nullptr,
            const QString &format = QStringLiteral("yyyy-MM-dd"));
    // Opens the picker (the button's click handler calls it).
    void pick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_box;
    QPushButton *m_button;
    QWidget *m_next;
    QString m_format;
};

// The start and end boxes of a period, each a DateBox with its ">>>" button:
// a picked start date moves on to the end box, a picked end date to `next`
// when given. The buttons' click handlers call pickFrom() and pickTo().
//
//     m_dates = new DateRange(Edit2, BitBtn1, Edit3, BitBtn2);
//     m_dates->showToday();  // in FormShow
class DateRange : public QObject
{
    Q_OBJECT
public:
    DateRange(QLineEdit *from, QPushButton *fromButton, QLineEdit *to, QPushButton *toButton,
              QWidget *next = nullptr);
    void pickFrom();
    void pickTo();
    // The boxes show the period as "yyyy-MM-dd".
    void showPeriod(const QDate &from, const QDate &to);
    // Both boxes show the program's today.
    void showToday();

private:
    QLineEdit *m_fromBox;
    QLineEdit *m_toBox;
    DateBox *m_from;
    DateBox *m_to;
};
