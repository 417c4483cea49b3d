#pragma once
// The old/new/confirm password box of the operators window's password change
// and of the card modify. It checks only that the three fields are filled and
// that new and confirmation agree. When it has accepted, oldPassword() and
// newPassword() give the texts typed; closed any other way they are empty.
//
//     Tmmlr1_fm dialog(this);
//     if (dialog.exec() == QDialog::Accepted)
//         change(dialog.oldPassword(), dialog.newPassword());

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

class Tmmlr1_fm : public QDialog
{
    Q_OBJECT
public:
    explicit Tmmlr1_fm(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Edit1;
    QLabel *Label3;
    QLineEdit *Edit2;
    QLabel *Label2;
    QLineEdit *Edit3;
    QLabel *Label4;
    QLabel *Label5;
    QStatusBar *StatusBar1;
    QPushButton *BitBtn1;

    QString oldPassword() const { return m_old; }
    QString newPassword() const { return m_new; }

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    // Runs the acceptance; false when a field was refused.
    bool acceptInput();

    QString m_old;
    QString m_new;
};
