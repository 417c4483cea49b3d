#pragma once
// The login window: server, operator code and password; three failed
// attempts or the exit button end the program.

#include "core/login.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class Tloginfm : public QDialog
{
    Q_OBJECT
public:
    explicit Tloginfm(QWidget *mainWindow, bool tabletProgram = false);

    const core::LoginService &service() const { return m_service; }

public slots:
    void BitBtn1Click();
    void BitBtn2Click();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *m_mainWindow;
    bool m_tablet;
    core::LoginService m_service;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QLineEdit *Edit3;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QTimer *Timer1;
    bool m_closing = false;
};

// The name of this computer, offered as the server when none is set.
QString computerName();
