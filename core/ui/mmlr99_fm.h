#pragma once
// The new/confirm password box of the card issue and the reissue of a lost
// card. When it has accepted, newPassword() gives the password typed twice;
// closed any other way it is empty.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

class Tmmlr99_fm : public QDialog
{
    Q_OBJECT
public:
    explicit Tmmlr99_fm(QWidget *parent = nullptr);

    QLabel *Label3;
    QLineEdit *Edit2;
    QLabel *Label2;
    QLineEdit *Edit3;
    QStatusBar *StatusBar1;
    QPushButton *BitBtn1;

    QString newPassword() const { return m_password; }

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    // The acceptance; the titles of its messages depend on whether Enter in
    // Edit3 or the button ran it.
    void acceptFrom(bool enterKey);

    QString m_password;
};
