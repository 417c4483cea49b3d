#pragma once
// The password asked before an opened table is cancelled. One instance lives
// for the whole run. The caller runs exec() and cancels the table only when
// passwordOk() says the right password was typed (showing the box again
// clears it). The typed text is checked against the stored hash of the
// table-cancel password.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormqxmm : public QDialog
{
    Q_OBJECT
public:
    explicit TFormqxmm(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QLabel *Label2;

    bool passwordOk() const { return m_ok; }

public slots:
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    bool m_ok = false;
};
