#pragma once
// The open-table dialog: issues the party's bill serial and marks the table
// occupied with the guests, the waiter and the manual bill number. The map
// fills Edit3 with the thumbnail caption and ReadState with the state it
// read (free, or reserved once the operator confirmed the reserving party).
// The work is done by tables::TableOpening in one transaction.

#include "core/ui/numberedit.h"
#include "tables/tableopening.h"

#include <QDialog>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimeEdit;

class TFormktgl : public QDialog
{
    Q_OBJECT
public:
    explicit TFormktgl(QWidget *parent = nullptr);

    QLineEdit *Edit1;   // manual bill number
    QDateEdit *dtrq;
    QTimeEdit *dtsj;
    QComboBox *ComboBox1;  // waiter
    NumberEdit *Edit4;  // guests
    QLineEdit *Edit2;   // bill serial
    QLineEdit *Edit3;   // caption
    QPushButton *spSkinButton5;  // 开台 (F7)
    QPushButton *spSkinButton1;  // 返回 (F5)
    QMenu *PopupMenu1;
    QAction *N1;
    QAction *N2;

    tables::TableState ReadState = tables::TableState::Free;
    // Whether the last "开台" opened the table.
    bool opened() const { return m_opened; }

public slots:
    void spSkinButton5Click();
    void spSkinButton1Click();
    void N1Click();
    void N2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    bool m_opened = false;
};
