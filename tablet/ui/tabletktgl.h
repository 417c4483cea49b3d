#pragma once
// The tablet's open-table dialog "开台管理": area, table, waiter and guests;
// marks the table occupied in the local file and hands its number and name
// to the ordering window.

#include "core/ui/numberedit.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace db {
class Database;
}

namespace tablet {

class TFormktgl : public QDialog
{
    Q_OBJECT
public:
    TFormktgl(db::Database &local, QWidget *parent = nullptr);

    QLineEdit *Edit3;  // the table name; the main window empties it

public slots:
    void ComboBox2Change();
    void ComboBox3Change();
    void BitBtn1Click();
    void BitBtn2Click();
    void spSkinButton5Click();
    void spSkinButton1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void step(bool up);

    db::Database &m_local;
    QComboBox *ComboBox2, *ComboBox3, *ComboBox1;
    QLineEdit *Edit5, *Edit1, *Edit2;
    NumberEdit *Edit4;  // guests
    QPushButton *BitBtn1, *BitBtn2, *spSkinButton5, *spSkinButton1;
    QDateEdit *dtrq;
    QTimeEdit *dtsj;
};

} // namespace tablet
