/*
 * Composes set meals. The operator types a set-meal name, picks an item from the left list (by
 * pinyin search and category), gives a set-meal price and quantity, and "设置>>>" stores the item as
 * a line of that set meal through tables::SetMeals. The right grid shows the lines of the name in
 * Edit1. It is read again through openLines after each add or removal, and "<<<取消" removes its
 * current line. m_items and m_lines are queries shown by grid models, which must be reloaded after
 * each re-read. An event filter sends Up and Down to the item list and moves Enter from the name
 * to the search to the add button.
 */
#include "tables/ui/xztc.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/ui/gridmodels.h"
#include "tables/items/itemwindows.h"
#include "core/ui/numberedit.h"
#include "tables/orderlines.h"
#include "core/ui/widgetparts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// All three objects work on the same connection; the set-meal store also carries the current
// operator.
TFormxztc::TFormxztc(QWidget *parent)
    : QDialog(parent),
      m_setMeals(dbhouse().adoacccon, vars().CurrentOperator),
      m_items(dbhouse().adoacccon),
      m_lines(dbhouse().adoacccon)
{
    setObjectName(u"Formxztc"_s);
    setWindowTitle(u"新增套餐"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Edit1 = core::control<QLineEdit>(this, u"Edit1"_s, {}, {.minimumSize = QSize(200, 0)});
    Edit1->setMaxLength(80);
    Edit2 = core::control<QLineEdit>(this, u"Edit2"_s, {}, {.minimumSize = QSize(140, 0)});
    Edit3 = core::control<NumberEdit>(this, u"Edit3"_s, {}, {.minimumSize = QSize(100, 0)});
    Edit4 = core::control<NumberEdit>(this, u"Edit4"_s, {}, {.minimumSize = QSize(70, 0)});
    // The refusals of the price and quantity fields use the same texts as SetMeals' own outcomes.
    Edit3->setRefusalMessage(tables::SetMeals::messageFor(tables::SetMealOutcome::PriceInvalid));
    Edit4->setRefusalMessage(tables::SetMeals::messageFor(tables::SetMealOutcome::QuantityInvalid));
    Edit4->setText(u"1"_s);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setMinimumWidth(120);

    DBGrid2 = new QTableView(this);
    DBGrid2->setObjectName(u"DBGrid2"_s);
    // Column 1 (xmmc) is the one the item cursor is set on elsewhere.
    m_itemsModel = core::setUpListGrid(DBGrid2, m_items,
                                         {{u"Pyjsm"_s, u"检索码"_s},
                                          {u"xmmc"_s, u"项目名称"_s},
                                          {u"yhhdj"_s, u"销售单价"_s, core::GridColumn::Money},
                                          {u"dw"_s, u"单位"_s}});
    DBGrid2->setColumnWidth(0, 70);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    m_linesModel = core::setUpListGrid(DBGrid1, m_lines,
                                         {{u"xmmc"_s, u"项目名称"_s},
                                          {u"dw"_s, u"单位"_s},
                                          {u"yfhdj"_s, u"优惠单价"_s, core::GridColumn::Money},
                                          {u"sl"_s, u"数量"_s},
                                          {u"tcmc"_s, u"套餐名称"_s},
                                          {u"iid"_s, u"iid"_s}});
    DBGrid1->setColumnWidth(0, 120);
    DBGrid1->setColumnWidth(1, 50);
    DBGrid1->setColumnWidth(3, 50);

    GroupBox1 = new QGroupBox(u"消费项目清单"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto *search = new QHBoxLayout;
    search->addWidget(core::control<QLabel>(this, u"Label2"_s, u"拼音检索码/名称"_s, {.buddy = Edit2}));
    search->addWidget(Edit2);
    search->addSpacing(8);
    search->addWidget(core::control<QLabel>(this, u"Label3"_s, u"查看类别"_s, {.buddy = ComboBox1}));
    search->addWidget(ComboBox1);
    auto *groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addLayout(search);
    groupLayout->addWidget(DBGrid2, 1);

    spSkinButton2 = core::control<QPushButton>(this, u"spSkinButton2"_s, u"设置>>>"_s);
    spSkinButton3 = core::control<QPushButton>(this, u"spSkinButton3"_s, u"<<<取消"_s);
    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"返回"_s);
    for (QPushButton *b : {spSkinButton2, spSkinButton3, spSkinButton1})
        b->setMinimumSize(100, 32);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(core::control<QLabel>(this, u"Label4"_s, u"套餐单价："_s, {.buddy = Edit3}));
    middle->addWidget(Edit3);
    middle->addWidget(core::control<QLabel>(this, u"Label5"_s, u"数量"_s, {.buddy = Edit4}));
    middle->addWidget(Edit4);
    middle->addSpacing(16);
    middle->addWidget(spSkinButton2);
    middle->addWidget(spSkinButton3);
    middle->addStretch();
    middle->addWidget(spSkinButton1);

    auto *name = new QHBoxLayout;
    name->addWidget(core::control<QLabel>(this, u"Label1"_s, u"套餐名称"_s, {.buddy = Edit1}));
    name->addWidget(Edit1);
    name->addStretch();

    auto *body = new QHBoxLayout;
    body->addWidget(GroupBox1, 3);
    body->addLayout(middle);
    body->addWidget(DBGrid1, 4);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addLayout(name);
    layout->addLayout(body, 1);

    connect(Edit1, &QLineEdit::textChanged, this, &TFormxztc::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &TFormxztc::Edit2Change);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFormxztc::ComboBox1Change);
    connect(DBGrid2, &QTableView::doubleClicked, this, &TFormxztc::DBGrid2DblClick);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormxztc::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormxztc::spSkinButton3Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormxztc::spSkinButton1Click);
    Edit3->setEnterPasses(true);
    Edit4->setEnterPasses(true);
    // Enter in the name, the search field and the item list, and the arrow
    // keys everywhere but in the category list.
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Edit3),
                       static_cast<QWidget *>(Edit4), static_cast<QWidget *>(DBGrid2), static_cast<QWidget *>(DBGrid1),
                       static_cast<QWidget *>(spSkinButton1), static_cast<QWidget *>(spSkinButton2),
                       static_cast<QWidget *>(spSkinButton3)})
        w->installEventFilter(this);
    resize(1120, 580);
}

void TFormxztc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormxztc::FormShow()
{
    {
        // Blocked so that rebuilding and resetting the list does not trigger ComboBox1Change; the
        // single searchItems call below does the reading.
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItem(tables::OrderLines::allCategories());
        // If the categories cannot be read, the list holds only the all-categories entry.
        core::guarded([&] {
            ComboBox1->addItems(tables::OrderLines(dbhouse().adoacccon, vars().CurrentOperator).categories());
        });
        ComboBox1->setCurrentIndex(0);
    }
    {
        // Blocking Edit2 keeps the clear from starting a search, and blocking Edit1 keeps it from
        // reaching Edit1Change.
        const QSignalBlocker quiet1(Edit1);
        const QSignalBlocker quiet2(Edit2);
        Edit1->clear();
        Edit2->clear();
    }
    Edit3->clear();
    searchItems(QString());
    Edit1->setFocus();
}

void TFormxztc::searchItems(const QString &pinyin)
{
    // Searches within the category shown in ComboBox1. The model is reloaded even when the guarded
    // search fails.
    core::guarded([&] {
        tables::OrderLines(dbhouse().adoacccon, vars().CurrentOperator)
            .searchItems(m_items, pinyin, ComboBox1->currentText());
    });
    m_itemsModel->reload();
    // Putting the cursor on the first row lets Enter and the add button work at once without a
    // click.
    if (m_itemsModel->rowCount() > 0)
        DBGrid2->setCurrentIndex(m_itemsModel->index(0, 1));
}

void TFormxztc::openLines()
{
    // Reads the lines stored under the name exactly as typed in Edit1.
    core::guarded([&] { m_setMeals.openLines(m_lines, Edit1->text()); });
    m_linesModel->reload();
    // The cursor goes to the last row, so a line just added becomes current.
    if (m_linesModel->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_linesModel->index(m_linesModel->rowCount() - 1, 0));
}

void TFormxztc::Edit1Change()
{
    // An empty name does not re-read. Typing "A" and then deleting it leaves the lines of "A" in
    // the grid.
    if (!Edit1->text().isEmpty())
        openLines();
}

void TFormxztc::Edit2Change()
{
    searchItems(Edit2->text());
}

void TFormxztc::ComboBox1Change()
{
    // Choosing a category lists the whole category, whatever the search text.
    searchItems(QString());
}

// -1 only for an empty list. When no row is current, the first row counts as current.
int TFormxztc::currentItemRow() const
{
    if (m_itemsModel->rowCount() == 0)
        return -1;
    const int row = DBGrid2->currentIndex().row();
    return row < 0 ? 0 : row;
}

Money TFormxztc::itemPrice(int row) const
{
    return db::Query::moneyOf(m_items.valueAt(row, u"yhhdj"_s));
}

void TFormxztc::fillPriceWhenEmpty()
{
    // Only a blank price is filled, so a price the operator typed survives moving through the
    // items. A blank field moved onto an item gets that item's yhhdj; moving on keeps it.
    const int row = currentItemRow();
    if (row >= 0 && Edit3->isBlank())
        Edit3->setText(itemPrice(row).toPlainString());
}

void TFormxztc::DBGrid2KeyPress()
{
    fillPriceWhenEmpty();
}

void TFormxztc::DBGrid2DblClick()
{
    fillPriceWhenEmpty();
}

void TFormxztc::moveItem(int step)
{
    if (m_itemsModel->rowCount() == 0)
        return;
    // Clamped to the list. With 5 rows and row 4 current, Down gives qBound(0, 5, 4) = 4, so the
    // cursor stays put. Focus moves to the item list even when the key came from a field.
    const int row = qBound(0, currentItemRow() + step, m_itemsModel->rowCount() - 1);
    DBGrid2->setFocus();
    DBGrid2->setCurrentIndex(m_itemsModel->index(row, 1));
    fillPriceWhenEmpty();
}

bool TFormxztc::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Up and Down are consumed from every filtered widget, DBGrid1 included, so in the lines grid
    // they also move the item list.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        moveItem(key == Qt::Key_Up ? -1 : 1);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter is consumed here even when the empty name is refused.
        if (watched == Edit1) {
            if (Edit1->text().isEmpty())
                core::showPlain(u"请输入套餐名称"_s);
            else
                Edit2->setFocus();
            return true;
        }
        if (watched == Edit2) {
            spSkinButton2->setFocus();
            return true;
        }
        // Enter on the price, quantity and buttons falls through to the dialog.
        if (watched == DBGrid2) {
            DBGrid2KeyPress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormxztc::spSkinButton2Click()
{
    using tables::SetMealOutcome;
    using tables::SetMeals;
    // A blank quantity counts as 1.
    if (Edit4->isBlank())
        Edit4->setText(u"1"_s);
    // The name is checked trimmed but passed to addLine as typed.
    if (Edit1->text().trimmed().isEmpty()) {
        core::showPlain(SetMeals::messageFor(SetMealOutcome::NameEmpty));
        Edit1->setFocus();
        return;
    }
    if (Edit3->isBlank()) {
        core::showPlain(SetMeals::messageFor(SetMealOutcome::PriceEmpty));
        Edit3->setFocus();
        return;
    }
    const int row = currentItemRow();
    if (row < 0) {
        core::showPlain(SetMeals::messageFor(SetMealOutcome::NoItem));
        return;
    }
    // The checks run in this order: name, blank price, item, price format, same-price question.
    // Quantity is left to SetMeals.
    const std::optional<Money> price = Edit3->money();
    if (!price) {
        core::showPlain(SetMeals::messageFor(SetMealOutcome::PriceInvalid));
        Edit3->focusToRetype();
        return;
    }
    // When the set-meal price equals the item's own price, the operator must confirm; No adds
    // nothing.
    if (*price == itemPrice(row) && !core::askYesNo(SetMeals::samePriceQuestion()))
        return;
    // Price and quantity go as their number texts; SetMeals validates them and reports
    // QuantityInvalid itself.
    const auto outcome =
        m_setMeals.addLine(Edit1->text(), m_items.valueAt(row, u"iid"_s).toLongLong(), Edit3->numberText(), Edit4->numberText());
    if (outcome != SetMealOutcome::Done) {
        core::showPlain(SetMeals::messageFor(outcome));
        if (outcome == SetMealOutcome::QuantityInvalid)
            Edit4->focusToRetype();
        return;
    }
    openLines();
    // Clearing the price lets the next item fill in its own price. Clearing the search lists the
    // whole category again.
    Edit4->setText(u"1"_s);
    Edit3->clear();
    Edit2->clear();  // the item list shows the whole category again
    Edit2->setFocus();
}

void TFormxztc::spSkinButton3Click()
{
    const int row = DBGrid1->currentIndex().row();
    // Needs an open lines query, at least one line and a current row; otherwise the click does
    // nothing.
    if (!m_lines.isOpen() || m_linesModel->rowCount() == 0 || row < 0)
        return;
    const auto outcome = m_setMeals.removeLine(m_lines.valueAt(row, u"iid"_s).toLongLong());
    // Only Failed is shown; the lines are read again whatever the outcome, so the grid follows
    // what is stored.
    if (outcome == tables::SetMealOutcome::Failed)
        core::showPlain(tables::SetMeals::messageFor(outcome));
    openLines();
}

void TFormxztc::spSkinButton1Click()
{
    // Lines are stored as they are added, so closing has nothing left to save.
    accept();
}
