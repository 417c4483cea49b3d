#pragma once
// The fields the new-table and modify-table dialogs share: number, name,
// state, type, seats, whether the room fee is charged, and the fee.

#include "core/ui/numberedit.h"
#include "tables/tablesetup.h"

#include <QDialog>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

class TableFieldsDialog : public QDialog
{
    Q_OBJECT
public:
    QLineEdit *Edit1;      // 餐台编号
    QLineEdit *Edit2;      // 餐台名称
    QComboBox *ComboBox1;  // 餐台状态
    QComboBox *ComboBox2;  // 餐台类型
    NumberEdit *Edit3;     // 额定人数
    QComboBox *ComboBox3;  // 是否收包厢费用
    NumberEdit *Edit4;     // 每小时包厢费用
    QPushButton *BitBtn1;  // hidden: saves

    tables::TableFields fields() const;
    void setFields(const tables::TableFields &fields);
    // Shows the message of a refusal and puts the focus on its field.
    void refuse(tables::SetupOutcome outcome);

protected:
    // Enter moves from field to field; in the fee field it calls this.
    void keyPressEvent(QKeyEvent *event) override;
    virtual void enterInLastField() {}
    TableFieldsDialog(const QString &objectName, const QString &caption, QWidget *parent);
    QGridLayout *fieldsLayout() const { return m_grid; }
    // Fills the type list from ftlxb.
    void loadTypes();

private:
    QGridLayout *m_grid;
};
