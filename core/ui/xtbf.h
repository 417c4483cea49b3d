#pragma once
// The backup window: backs the database up into a folder and, for the super
// user only, restores it from a backup file.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormxtbf : public QWidget
{
    Q_OBJECT
public:
    explicit TFormxtbf(QWidget *parent = nullptr);

    QRadioButton *RadioButton2;
    QLineEdit *Edit1;
    QPushButton *BitBtn4;
    QRadioButton *rb3;
    QLineEdit *Edit2;
    QPushButton *BitBtn5;
    QLineEdit *Edit3;
    QPushButton *spb1;
    QPushButton *spb2;
    QPushButton *spSkinButton3;

public slots:
    void FormShow();
    void RadioButton2Click();
    void rb3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void spb1Click();
    void spb2Click();
    void spSkinButton3Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
