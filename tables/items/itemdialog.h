#pragma once
// The two item dialogs: "新增" (TFormxzsfxm), which stays open for one item
// after another, and "修改" (TFormxgsfxm), which changes one item and keeps
// its name. Both gather the fields, hand them to tables::ItemRecords and show
// its answer; the picture shown in Image1 is stored JPEG-encoded with the item.

#include "core/ui/childwindow.h"
#include "core/ui/numberedit.h"
#include "tables/items/itemrecords.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPictureView;

// The controls and handlers the two dialogs share.
class TItemDialog : public QDialog
{
    Q_OBJECT
public:
    TItemDialog(const QString &caption, bool newItem, QWidget *parent);

    QLineEdit *Edit1;       // 项目名称
    QComboBox *ComboBox1;   // 大类
    QComboBox *ComboBox2;   // 小类
    QComboBox *ComboBox3;   // 单位
    NumberEdit *Edit2;      // 成本价
    NumberEdit *Edit3;      // 销售价
    QComboBox *ComboBox4;   // 是否参与库存
    QComboBox *ComboBox5;   // 是否参与优惠
    QComboBox *ComboBox6;   // 是否参与积分
    NumberEdit *Edit4;      // 员工提成
    QLineEdit *Edit6;       // path of the chosen picture
    TPictureView *Image1;
    QPushButton *BitBtn1;   // hidden: carries the saving
    QPushButton *BitBtn2;   // 选择图片
    QPushButton *BitBtn3;   // 删除图片
    QPushButton *spSkinButton2;  // 保存
    QPushButton *spSkinButton3;  // 返回

    // Fills the three choice lists from dlb, xlb and dwb.
    void fillLists();

    // The picture-file dialog's filter.
    static QString pictureFilter();

signals:
    // An item was saved; the list reloads.
    void itemSaved();

public slots:
    virtual void BitBtn1Click() = 0;
    void BitBtn2Click();
    void BitBtn3Click();
    void spSkinButton2Click();
    void spSkinButton3Click();

protected:
    // The fields as typed and chosen, with the shown picture when a picture
    // file was chosen and still exists.
    tables::ItemFields fields() const;
    // Shows a refusal and puts the focus where it can be mended.
    void report(tables::ItemSave result);
    tables::ItemRecords &records() { return m_records; }

private:
    tables::ItemRecords m_records;
};

class TFormxzsfxm : public core::ShownOnce<TItemDialog>
{
    Q_OBJECT
public:
    explicit TFormxzsfxm(QWidget *parent = nullptr);

public slots:
    void BitBtn1Click() override;
    void FormShow() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resetForNext();
    QList<QWidget *> m_enterOrder;
};

class TFormxgsfxm : public TItemDialog
{
    Q_OBJECT
public:
    explicit TFormxgsfxm(QWidget *parent = nullptr);

    // Shows the item of that row of a query on sfxmb and the preview file's picture.
    void showItem(const db::Query &list, int row, const QString &previewFile);

public slots:
    void BitBtn1Click() override;
};
