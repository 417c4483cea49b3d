#pragma once
// The password box of the checkout's manual discount and of other checks
// against a stored password. "确定" with a typed text accepts and typedText()
// gives it; "返回" or closing the box leaves typedText() empty, which callers
// read as cancelled. Showing it again empties it.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TForminputbox : public QDialog
{
    Q_OBJECT
public:
    explicit TForminputbox(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QLabel *Label2;

    QString typedText() const { return m_typed; }

public slots:
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();

    QString m_typed;
};
