#pragma once
// The new-table dialog: stays open for entering one table after another.
// "复制上一条记录" fills the fields from the table added last.

#include "tables/ui/tablefieldsdialog.h"

class QLabel;

class TFormxzft : public TableFieldsDialog
{
    Q_OBJECT
public:
    explicit TFormxzft(QWidget *parent = nullptr);

    QPushButton *spSkinButton2;  // 保存
    QPushButton *spSkinButton3;  // 返回
    QPushButton *spSkinButton1;  // 复制上一条记录
    QLabel *Label8;
    QLabel *Label9;
    QLabel *Label10;

    // How many tables this showing has saved.
    int savedCount() const { return m_saved; }

public slots:
    void BitBtn1Click();
    void spSkinButton2Click();
    void spSkinButton3Click();
    void spSkinButton1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void enterInLastField() override { BitBtn1Click(); }

private:
    void FormShow();
    void resetFields();

    int m_saved = 0;
};
