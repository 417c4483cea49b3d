#pragma once
// A date box with its ">>>" button: the button shows while the box has the
// focus and opens the date picker; a chosen date goes into the box as
// "yyyy-MM-dd" (or the format given: "MM-dd" for birthdays) and the focus
// moves on to `next` when given.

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
