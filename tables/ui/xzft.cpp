/*
 * The new-table dialog built on TableFieldsDialog, which supplies the field controls, their
 * layout, fields(), setFields() and refuse(). The constructor limits the keys of the number and
 * digit fields, adds the save, return and copy buttons with three red hints, and places them under
 * the inherited fields. Each showing reloads the table types and clears the fields. A save goes
 * through tables::TableSetup::add. On success it counts the save and clears the fields for the
 * next table; on any other outcome it shows the refusal and keeps the typed fields.
 */
#include "tables/ui/xzft.h"
#include "core/ui/controls.h"
#include "core/ui/dbguard.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/keyfilter.h"
#include "core/ui/widgetparts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Accepts ASCII digits and letters, parentheses, hyphen, dot, underscore and two control codes, so
// Chinese characters cannot be typed into the table number, as Label10 asks.
bool isNumberKey(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '(' || u == ')'
           || u == '-' || u == '.' || u == '_' || u == 8 || u == 27;
}
} // namespace

TFormxzft::TFormxzft(QWidget *parent) : TableFieldsDialog(QStringLiteral("Formxzft"), QStringLiteral("新增"), parent)
{
    KeyFilter::installOn(Edit1, isNumberKey, true);
    Edit3->setKeys(NumberEdit::isDigitKey);
    Edit4->setKeys(NumberEdit::isDigitKey);

    spSkinButton2 = core::control<QPushButton>(this, QStringLiteral("spSkinButton2"), QStringLiteral("保存"));
    spSkinButton3 = core::control<QPushButton>(this, QStringLiteral("spSkinButton3"), QStringLiteral("返回"));
    spSkinButton1 = core::control<QPushButton>(this, QStringLiteral("spSkinButton1"), QStringLiteral("复制上一条记录"));
    for (QPushButton *b : {spSkinButton2, spSkinButton3, spSkinButton1})
        b->setMinimumHeight(32);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(spSkinButton1);
    buttons->addStretch();
    buttons->addWidget(spSkinButton2);
    buttons->addWidget(spSkinButton3);

    Label8 = new QLabel(QStringLiteral("提示：如果没有您需要的餐台类型，请到基础数据里的其它参数设置，进行设置"), this);
    Label9 = new QLabel(QStringLiteral("为了方便录入餐台，可以点击“复制上一条记录”按钮，点击后，只要修改"), this);
    Label10 = new QLabel(QStringLiteral("餐台编号和餐台名称就可以了,餐台编号不能为中文！"), this);
    // Starts at 8 so the object names come out as Label8, Label9 and Label10, matching the
    // members.
    int n = 8;
    for (QLabel *l : {Label8, Label9, Label10}) {
        l->setObjectName(QStringLiteral("Label%1").arg(n++));
        core::paintRed(l);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(12);
    layout->addLayout(fieldsLayout());
    layout->addWidget(Label8);
    layout->addWidget(Label9);
    layout->addWidget(Label10);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormxzft::BitBtn1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormxzft::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormxzft::spSkinButton3Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormxzft::spSkinButton1Click);
    core::centreOnScreen(this);
}

void TFormxzft::showEvent(QShowEvent *event)
{
    TableFieldsDialog::showEvent(event);
    FormShow();
}

void TFormxzft::FormShow()
{
    loadTypes();
    resetFields();
}

void TFormxzft::resetFields()
{
    Edit1->clear();
    Edit2->clear();
    ComboBox1->setCurrentIndex(0);   // 空闲
    ComboBox2->setCurrentIndex(-1);
    Edit3->clear();
    ComboBox3->setCurrentIndex(1);   // 否
    Edit4->clear();
    Edit1->setFocus();
}

void TFormxzft::BitBtn1Click()
{
    tables::SetupOutcome outcome;
    // When the guarded call fails, the method returns before counting or clearing, so the
    // operator's entries stay in place.
    if (!core::guarded([&] {
        outcome = tables::TableSetup(dbhouse().adoacccon).add(fields());
    }))
        return;
    // Any outcome other than Saved is shown through refuse() and leaves the fields for correction.
    if (outcome != tables::SetupOutcome::Saved) {
        refuse(outcome);
        return;
    }
    // Read by the caller through savedCount().
    ++m_saved;
    // The list behind reads the new row when the dialog closes.
    resetFields();
}

void TFormxzft::spSkinButton2Click()
{
    // The save button, BitBtn1 and Enter in the last field (enterInLastField) all end in
    // BitBtn1Click.
    BitBtn1Click();
}

void TFormxzft::spSkinButton3Click()
{
    // Closes as accepted whether or not anything was saved.
    accept();
}

void TFormxzft::spSkinButton1Click()
{
    std::optional<tables::TableFields> last;
    if (!core::guarded([&] {
        last = tables::TableSetup(dbhouse().adoacccon).lastTable();
    }))
        return;
    // With no table to copy, the fields stay as they were. Focus returns to the number either way,
    // since only the number and name need changing.
    if (last)
        setFields(*last);
    Edit1->setFocus();
}
