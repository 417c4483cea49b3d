/*
 * Builds the item dialog and its two uses. TItemDialog lays out the fields, fills the category and
 * unit lists through m_records, and handles the picture. fields() gathers what is typed, and
 * report() turns a save refusal into a message and focuses the field at fault. The visible save
 * button clicks the hidden BitBtn1, and each subclass has its own BitBtn1Click. TFormxzsfxm
 * creates items, moves focus on Enter and stays open for the next item. TFormxgsfxm loads a listed
 * row with its name locked, modifies the item and closes on success.
 */
#include "tables/items/itemdialog.h"
#include "core/ui/dbguard.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/formylan.h"
#include "tables/items/itempictures.h"
#include "tables/items/itemwindows.h"
#include "core/ui/widgetparts.h"

#include <QStandardPaths>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The Yes/No boxes are filled with these exact texts, and yesNo and selectYesNo compare against
// them.
const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

// Not editable, so currentIndex -1 can only mean nothing has been chosen.
QComboBox *dropDownList(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false);
    box->setMinimumWidth(160);
    return box;
}

// None when nothing is chosen, so saving can report the missing choice; otherwise true only for
// the Yes entry.
std::optional<bool> yesNo(const QComboBox *box)
{
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentText() == Yes;
}

void selectYesNo(QComboBox *box, bool value)
{
    // A value whose text is not found gives index -1 and clears the selection.
    box->setCurrentIndex(box->findText(value ? Yes : No));
}

} // namespace

TItemDialog::TItemDialog(const QString &caption, bool newItem, QWidget *parent)
    : QDialog(parent), m_records(dbhouse())
{
    setWindowTitle(caption);
    setModal(true);

    const core::Look field{.minimumSize = QSize(160, 0)};
    Edit1 = core::control<QLineEdit>(this, QStringLiteral("Edit1"), {}, field);
    Edit1->setMaxLength(80);
    ComboBox1 = dropDownList(QStringLiteral("ComboBox1"), this);
    ComboBox2 = dropDownList(QStringLiteral("ComboBox2"), this);
    ComboBox3 = dropDownList(QStringLiteral("ComboBox3"), this);
    // The amounts take any key, as the other fields; they are read as numbers.
    Edit2 = core::control<NumberEdit>(this, QStringLiteral("Edit2"), {}, field);
    Edit3 = core::control<NumberEdit>(this, QStringLiteral("Edit3"), {}, field);
    ComboBox4 = dropDownList(QStringLiteral("ComboBox4"), this);
    ComboBox5 = dropDownList(QStringLiteral("ComboBox5"), this);
    ComboBox6 = dropDownList(QStringLiteral("ComboBox6"), this);
    core::hintWhenEmpty(ComboBox2, QStringLiteral("在其它参数设置中添加小类"));
    core::hintWhenEmpty(ComboBox3, QStringLiteral("在其它参数设置中添加单位"));
    for (QComboBox *box : {ComboBox4, ComboBox5, ComboBox6}) {
        box->addItems({Yes, No});
        // Starting with no selection makes the user choose each flag explicitly.
        box->setCurrentIndex(-1);
    }
    Edit4 = core::control<NumberEdit>(this, QStringLiteral("Edit4"), {}, field);
    // Each amount edit carries the message the records would give for its own unreadable number.
    const std::pair<NumberEdit *, tables::ItemSave> amounts[] = {{Edit2, tables::ItemSave::CostNotNumber},
                                                                 {Edit3, tables::ItemSave::PriceNotNumber},
                                                                 {Edit4, tables::ItemSave::CommissionNotNumber}};
    for (const auto &[edit, refusal] : amounts) {
        edit->setKeys(NumberEdit::isAnyKey);
        edit->setRefusalMessage(tables::ItemRecords::messageFor(refusal));
    }
    Edit6 = core::control<QLineEdit>(this, QStringLiteral("Edit6"), {}, field);
    // The path can only be set by BitBtn2 choosing a file.
    Edit6->setReadOnly(true);

    auto *fieldsBox = new QGroupBox(QStringLiteral("项目信息"), this);
    auto *grid = new QGridLayout(fieldsBox);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    const std::pair<const char *, QWidget *> rows[] = {
        {"项目名称", Edit1}, {"大类", ComboBox1}, {"小类", ComboBox2}, {"单位", ComboBox3},
        {"成本价", Edit2}, {"销售价", Edit3}, {"是否参与库存", ComboBox4}, {"是否参与优惠", ComboBox5},
        {"是否参与积分", ComboBox6}, {"员工提成", Edit4},
    };
    int r = 0;
    for (const auto &[label, control] : rows) {
        auto *l = new QLabel(QString::fromUtf8(label), fieldsBox);
        l->setBuddy(control);
        grid->addWidget(l, r, 0, Qt::AlignRight);
        grid->addWidget(control, r, 1);
        ++r;
    }
    // "元" sits beside the last row, the commission.
    grid->addWidget(new QLabel(QStringLiteral("元"), fieldsBox), r - 1, 2);
    // The hint is shown only when creating a new item.
    if (newItem) {
        auto *hint = new QLabel(QStringLiteral("提示：如果没有您需要的小类，请到基础数据里的其它参数设置，进行设置"), fieldsBox);
        hint->setObjectName(QStringLiteral("Label12"));
        hint->setWordWrap(true);
        core::paintRed(hint);
        grid->addWidget(hint, r, 0, 1, 3);
    }
    grid->setRowStretch(r + 1, 1);

    // The picture.
    auto *pictureBox = new QGroupBox(QStringLiteral("菜品图片"), this);
    Image1 = new TPictureView(pictureBox);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(320, 260);
    Image1->fit();
    BitBtn2 = core::control<QPushButton>(pictureBox, QStringLiteral("BitBtn2"), QStringLiteral("选择图片"), core::ListButton);
    BitBtn3 = core::control<QPushButton>(pictureBox, QStringLiteral("BitBtn3"), QStringLiteral("删除图片"), core::ListButton);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("选择图片"), pictureBox));
    pathRow->addWidget(Edit6, 1);
    auto *pictureButtons = new QHBoxLayout;
    pictureButtons->addStretch();
    pictureButtons->addWidget(BitBtn2);
    pictureButtons->addWidget(BitBtn3);
    auto *pictureLayout = new QVBoxLayout(pictureBox);
    pictureLayout->addWidget(Image1, 1);
    pictureLayout->addLayout(pathRow);
    pictureLayout->addLayout(pictureButtons);

    BitBtn1 = core::control<QPushButton>(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"), core::ListButton);
    // Kept hidden; spSkinButton2 clicks it, so the save always runs through BitBtn1's clicked
    // signal.
    BitBtn1->hide();
    spSkinButton2 = core::control<QPushButton>(this, QStringLiteral("spSkinButton2"), QStringLiteral("保存"), core::ListButton);
    spSkinButton3 = core::control<QPushButton>(this, QStringLiteral("spSkinButton3"), QStringLiteral("返回"), core::ListButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(spSkinButton2);
    buttons->addWidget(spSkinButton3);

    auto *top = new QHBoxLayout;
    top->addWidget(fieldsBox);
    top->addWidget(pictureBox, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(760, 500);

    connect(BitBtn1, &QPushButton::clicked, this, &TItemDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TItemDialog::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TItemDialog::BitBtn3Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TItemDialog::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TItemDialog::spSkinButton3Click);
}

QString TItemDialog::pictureFilter()
{
    // The formats offered, each read by its content; .ico where Qt has the plug-in.
    return QStringLiteral("All (*.jpg *.jpeg *.bmp *.png *.ico *.emf *.wmf);;JPEG Image File (*.jpg);;"
                          "JPEG Image File (*.jpeg);;Bitmaps (*.bmp);;PNG Image File (*.png)");
}

void TItemDialog::fillLists()
{
    // All three lists are filled inside a single guarded call.
    tables::guarded([&] {
        tables::fillChoices(ComboBox1, m_records.bigCategories());
        tables::fillChoices(ComboBox2, m_records.smallCategories());
        tables::fillChoices(ComboBox3, m_records.units());
    });
}

tables::ItemFields TItemDialog::fields() const
{
    tables::ItemFields f;
    f.name = Edit1->text();
    // An unselected list gives an empty string, which saving reports as a missing field.
    f.bigCategory = ComboBox1->currentIndex() < 0 ? QString() : ComboBox1->currentText();
    f.smallCategory = ComboBox2->currentIndex() < 0 ? QString() : ComboBox2->currentText();
    f.unit = ComboBox3->currentIndex() < 0 ? QString() : ComboBox3->currentText();
    // Amounts are passed on as text; reading them as numbers, and refusing them, is left to the
    // records.
    f.cost = Edit2->numberText();
    f.price = Edit3->numberText();
    f.commission = Edit4->numberText();
    f.stockTracked = yesNo(ComboBox4);
    f.discountable = yesNo(ComboBox5);
    f.earnsPoints = yesNo(ComboBox6);
    // What is stored is the picture shown; the path only decides whether it is stored.
    if (!Edit6->text().isEmpty() && QFileInfo::exists(Edit6->text()) && !Image1->picture().isNull())
        f.picture = Image1->picture();
    return f;
}

void TItemDialog::report(tables::ItemSave result)
{
    using tables::ItemSave;
    // The message is shown first; then focus moves to the field at fault, if the result names one.
    core::showPlain(tables::ItemRecords::messageFor(result));
    QWidget *focus = nullptr;
    switch (result) {
    case ItemSave::EmptyName:
    case ItemSave::DuplicateName:
        focus = Edit1;
        break;
    case ItemSave::EmptyBigCategory:
        focus = ComboBox1;
        break;
    case ItemSave::EmptySmallCategory:
        focus = ComboBox2;
        break;
    case ItemSave::EmptyUnit:
        focus = ComboBox3;
        break;
    case ItemSave::EmptyStockFlag:
        focus = ComboBox4;
        break;
    case ItemSave::EmptyDiscountFlag:
        focus = ComboBox5;
        break;
    case ItemSave::CostNotNumber:
        focus = Edit2;
        break;
    case ItemSave::PriceNotNumber:
        focus = Edit3;
        break;
    case ItemSave::CommissionNotNumber:
        focus = Edit4;
        break;
    default:
        break;
    }
    // A number edit is focused for retyping; other widgets just take focus; results not listed
    // move no focus.
    if (auto *number = qobject_cast<NumberEdit *>(focus))
        number->focusToRetype();
    else if (focus)
        focus->setFocus();
}

void TItemDialog::BitBtn2Click()
{
    // The user's pictures, never the programs' folder with the database.
    const QString file = core::Context::current().fileDialogs().openFileName(
        QStringLiteral("选择图片"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), pictureFilter());
    if (file.isEmpty())
        return;
    Edit6->setText(file);
    // Whatever readFile returns is shown, and fields() stores the picture shown, not the file.
    Image1->setPicture(tables::ItemPictures::readFile(file));
    Image1->fit();
}

void TItemDialog::BitBtn3Click()
{
    Edit6->clear();
    Image1->clear();
    // The stored picture for the name in Edit1 is removed at once, not when the dialog is saved.
    tables::guarded([&] { tables::ItemPictures(dbhouse().adoacccon).remove(Edit1->text()); });
}

void TItemDialog::spSkinButton2Click()
{
    // Routed through the hidden button so the subclass's save runs.
    BitBtn1->click();
}

void TItemDialog::spSkinButton3Click()
{
    close();
}

// New item.

TFormxzsfxm::TFormxzsfxm(QWidget *parent) : core::ShownOnce<TItemDialog>(QStringLiteral("新增"), true, parent)
{
    setObjectName(QStringLiteral("Formxzsfxm"));
    // The fields in the order Enter walks through them; the filter is installed on each one so
    // Enter is seen before the dialog gets it.
    m_enterOrder = {Edit1, ComboBox1, ComboBox2, ComboBox3, Edit2, Edit3, ComboBox4, ComboBox5, ComboBox6, Edit4};
    for (QWidget *w : m_enterOrder)
        w->installEventFilter(this);
}

void TFormxzsfxm::FormShow()
{
    // The lists are refilled each time the dialog is shown, so new categories and units appear.
    fillLists();
    for (QComboBox *box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5})
        box->setCurrentIndex(-1);
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit3, Edit4})
        e->clear();
    Edit1->setFocus();
}

bool TFormxzsfxm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only Return and Enter on a listed field are consumed; every other event goes on to the
        // base filter.
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int at = m_enterOrder.indexOf(qobject_cast<QWidget *>(watched));
        if (at >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Enter moves to the next field, and on the last one, Edit4, it saves; returning true
            // keeps the dialog from acting on the key as well.
            if (at + 1 < m_enterOrder.size())
                m_enterOrder[at + 1]->setFocus();
            else
                BitBtn1->click();
            return true;
        }
    }
    return TItemDialog::eventFilter(watched, event);
}

void TFormxzsfxm::BitBtn1Click()
{
    const tables::ItemFields f = fields();
    tables::ItemSave result = tables::ItemSave::Saved;
    // A failed database call ends here; a refusal is reported and leaves the dialog open with the
    // fields as typed.
    if (!tables::guarded([&] { result = records().create(f); }))
        return;
    if (result != tables::ItemSave::Saved) {
        report(result);
        return;
    }
    // The item is already saved; this only notes that it has no picture path.
    if (Edit6->text().isEmpty())
        core::showPlain(QStringLiteral("没有找到图片信息！"));
    // Listeners hear of the new item before the fields are cleared for the next one.
    emit itemSaved();
    resetForNext();
}

void TFormxzsfxm::resetForNext()
{
    // Unlike FormShow, this also clears the picture path and the picture shown.
    for (QComboBox *box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5})
        box->setCurrentIndex(-1);
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit3, Edit4, Edit6})
        e->clear();
    Image1->clear();
    Edit1->setFocus();
}

// Modify.

TFormxgsfxm::TFormxgsfxm(QWidget *parent) : TItemDialog(QStringLiteral("修改"), false, parent)
{
    setObjectName(QStringLiteral("Formxgsfxm"));
    // The name cannot be edited here.
    Edit1->setReadOnly(true);
}

void TFormxgsfxm::showItem(const db::Query &list, int row, const QString &previewFile)
{
    auto text = [&](const char *field) { return db::Query::textOf(list.valueAt(row, QLatin1String(field))); };
    auto amount = [&](const char *field) {
        return db::Query::moneyOf(list.valueAt(row, QLatin1String(field))).toPlainString();
    };
    auto flag = [&](const char *field) { return db::Query::booleanOf(list.valueAt(row, QLatin1String(field))); };
    // The lists are filled first so findText can locate the row's categories and unit; a value
    // that is not in a list leaves it unselected.
    fillLists();
    Edit1->setText(text("xmmc"));
    ComboBox1->setCurrentIndex(ComboBox1->findText(text("dl")));
    ComboBox2->setCurrentIndex(ComboBox2->findText(text("xl")));
    ComboBox3->setCurrentIndex(ComboBox3->findText(text("dw")));
    Edit2->setText(amount("cbdj"));
    Edit3->setText(amount("yhhdj"));
    Edit4->setText(amount("Ygtc"));
    selectYesNo(ComboBox4, flag("Sfcykc"));
    selectYesNo(ComboBox6, flag("sfcyjf"));
    selectYesNo(ComboBox5, flag("Sfcyyf"));
    // The path is cleared, so fields() carries no picture unless a new file is chosen.
    Edit6->clear();
    // The preview file is shown when it loads; otherwise the view is cleared.
    if (previewFile.isEmpty() || !Image1->loadFromFile(previewFile))
        Image1->clear();
    Image1->fit();
}

void TFormxgsfxm::BitBtn1Click()
{
    const tables::ItemFields f = fields();
    tables::ItemSave result = tables::ItemSave::Saved;
    if (!tables::guarded([&] { result = records().modify(f); }))
        return;
    if (result != tables::ItemSave::Saved) {
        report(result);
        return;
    }
    // Listeners are told, the success message is shown, and accept() closes the dialog.
    emit itemSaved();
    core::showPlain(QStringLiteral("修改成功！"));
    accept();
}
