#pragma once
// The operator log query: who logged in and out between two days.

#include "core/operatorlog.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;

class TFormrzcx : public QWidget
{
    Q_OBJECT
public:
    explicit TFormrzcx(QWidget *parent = nullptr);

    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QTableWidget *DBGrid1;

public slots:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void queryButtonClick();
    void clearButtonClick();
    void closeButtonClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Runs the query on the two boxes' days; false when a box holds no date.
    bool runQuery();
    void fillGrid();
    void pickDate(QLineEdit *box, QPushButton *button, QWidget *next);

    core::OperatorLog m_log;
};
