#pragma once
// The numeric password box of the operators window. Both buttons close it
// without a result of their own: the caller reads Edit1's text afterwards,
// whichever button closed the box.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TDialogfm : public QDialog
{
    Q_OBJECT
public:
    explicit TDialogfm(QWidget *parent = nullptr);

    QLabel *l1;
    QLineEdit *Edit1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QLabel *Label1;

public slots:
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Edit1KeyPress(QKeyEvent *event);
};
