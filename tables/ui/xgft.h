#pragma once
// The modify-table dialog: the table list fills it from its current row; the
// number cannot be changed. The state moves from the one read to the one
// chosen through the table states.

#include "tables/ui/tablefieldsdialog.h"

class TFormxgft : public TableFieldsDialog
{
    Q_OBJECT
public:
    explicit TFormxgft(QWidget *parent = nullptr);

    QPushButton *spSkinButton2;  // 保存
    QPushButton *spSkinButton3;  // 返回

    // Fills the type list and the fields from a table, remembering its state.
    void fill(const tables::TableFields &fields);

public slots:
    void BitBtn1Click();
    void spSkinButton2Click();
    void spSkinButton3Click();

private:
    QString m_readState;
};
