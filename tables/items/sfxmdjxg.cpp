/*
 * The batch price window. Query conditions, built by the same helpers as the item query window,
 * select items into the sfxmcx dataset shown in the grid. 开始调整 then applies one percentage to the
 * sale or cost price of those rows through BatchPriceChange and reruns the query so the grid shows
 * the new prices. Only the percentage field of the checked direction is enabled, and choosing a
 * direction clears both fields. Closing the window closes the dataset and empties the grid.
 */
#include "tables/items/sfxmdjxg.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/numberedit.h"
#include "tables/items/xmcx.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The grid and BatchPriceChange::apply both use this one named dataset, so a change is applied to
// what the last query left in it.
db::Query &sfxmcx()
{
    return dbhouse().dataset(QStringLiteral("sfxmcx"));
}

} // namespace

TFormsfxmdjxg::TFormsfxmdjxg(QWidget *parent) : core::ChildWindow(parent)
{
    setObjectName(QStringLiteral("Formsfxmdjxg"));
    setWindowTitle(QStringLiteral("收费项目价格批量调整"));

    auto *conditionsBox = new QGroupBox(QStringLiteral("查询条件"), this);
    createItemConditions(conditionsBox, &Edit1, &Edit2, &ComboBox1, &ComboBox2);
    spSkinButton5 = core::control<QPushButton>(conditionsBox, QStringLiteral("spSkinButton5"), QStringLiteral("查询"), core::ListButton);
    auto *conditions = new QGridLayout(conditionsBox);
    layOutItemConditions(conditions, Edit1, Edit2, ComboBox1, ComboBox2);
    conditions->addWidget(spSkinButton5, 0, 8);
    conditions->setColumnStretch(9, 1);

    // How to change.
    auto *way = new QGroupBox(QStringLiteral("调整方式"), this);
    way->setObjectName(QStringLiteral("GroupBox2"));
    rb1 = new QRadioButton(QStringLiteral("上调"), way);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("下调"), way);
    rb2->setObjectName(QStringLiteral("rb2"));
    rb1->setChecked(true);
    Label5 = new QLabel(QStringLiteral("查询出来数据上调"), way);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label6 = new QLabel(QStringLiteral("查询出来数据下调"), way);
    Label6->setObjectName(QStringLiteral("Label6"));
    Edit3 = new NumberEdit(way);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit4 = new NumberEdit(way);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    for (NumberEdit *e : {Edit3, Edit4}) {
        e->setMaximumWidth(90);
        // Both fields refuse non-numeric input with the same text BatchPriceChange gives for
        // PercentNotNumber, so a refusal reads the same whether it comes from the field or from
        // apply.
        e->setRefusalMessage(tables::BatchPriceChange::messageFor(tables::PriceChangeResult::PercentNotNumber));
    }
    auto *wayGrid = new QGridLayout(way);
    wayGrid->addWidget(rb1, 0, 0);
    wayGrid->addWidget(Label5, 0, 1);
    wayGrid->addWidget(Edit3, 0, 2);
    wayGrid->addWidget(new QLabel(QStringLiteral("%"), way), 0, 3);
    wayGrid->addWidget(rb2, 1, 0);
    wayGrid->addWidget(Label6, 1, 1);
    wayGrid->addWidget(Edit4, 1, 2);
    wayGrid->addWidget(new QLabel(QStringLiteral("%"), way), 1, 3);
    connect(rb1, &QRadioButton::clicked, this, &TFormsfxmdjxg::rb1Click);
    connect(rb2, &QRadioButton::clicked, this, &TFormsfxmdjxg::rb2Click);

    auto *kindBox = new QGroupBox(QStringLiteral("调整类型"), this);
    ComboBox3 = new QComboBox(kindBox);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    // Index 0 is 销售价, 1 is 成本价 and 2 is an empty entry. spSkinButton3Click converts the index
    // straight to PriceKind, so this order decides which price is changed.
    ComboBox3->addItems({QStringLiteral("销售价"), QStringLiteral("成本价"), QString()});
    ComboBox3->setMinimumWidth(110);
    cb1 = new QCheckBox(QStringLiteral("取整数值"), kindBox);
    cb1->setObjectName(QStringLiteral("cb1"));
    // Whole-number rounding is on by default; it is passed to the change as wholeNumbers.
    cb1->setChecked(true);
    auto *kindLayout = new QVBoxLayout(kindBox);
    kindLayout->addWidget(ComboBox3);
    kindLayout->addWidget(cb1);

    spSkinButton3 = core::control<QPushButton>(this, QStringLiteral("spSkinButton3"), QStringLiteral("开始调整"), core::ListButton);
    spSkinButton2 = core::control<QPushButton>(this, QStringLiteral("spSkinButton2"), QStringLiteral("返回"), core::ListButton);
    spSkinButton4 = core::control<QPushButton>(this, QStringLiteral("spSkinButton4"), QStringLiteral("帮助"), core::ListButton);
    spSkinButton4->setWhatsThis(QStringLiteral("4"));  // help context
    spSkinButton4->hide();  // no help file is shipped
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormsfxmdjxg::spSkinButton5Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormsfxmdjxg::spSkinButton3Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormsfxmdjxg::spSkinButton2Click);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(spSkinButton3);
    buttons->addWidget(spSkinButton2);
    buttons->addWidget(spSkinButton4);
    buttons->addStretch();

    auto *changeRow = new QHBoxLayout;
    changeRow->addWidget(way);
    changeRow->addWidget(kindBox);
    changeRow->addLayout(buttons);
    changeRow->addStretch();

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = core::setUpListGrid(DBGrid1, sfxmcx(), tables::itemListColumns(true, false));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditionsBox);
    layout->addLayout(changeRow);
    layout->addWidget(DBGrid1, 1);
    resize(1000, 600);
}

// The direction radio keeps its state between shows, so enableDirection is re-applied to match it.
// Both percentages are cleared and the type goes back to 销售价, so no value from an earlier use is
// applied by mistake.
void TFormsfxmdjxg::FormShow()
{
    Edit3->clear();
    Edit4->clear();
    enableDirection(rb1->isChecked());
    fillItemCategories(ComboBox1, ComboBox2);
    ComboBox3->setCurrentIndex(0);
}

void TFormsfxmdjxg::enableDirection(bool raise)
{
    Edit3->setEnabled(raise);
    Label5->setEnabled(raise);
    Edit4->setEnabled(!raise);
    Label6->setEnabled(!raise);
}

// Choosing a direction clears both fields, so a percent typed for the other direction can never be
// sent.
void TFormsfxmdjxg::rb1Click()
{
    if (!rb1->isChecked())
        return;
    Edit3->clear();
    Edit4->clear();
    enableDirection(true);
}

void TFormsfxmdjxg::rb2Click()
{
    if (!rb2->isChecked())
        return;
    Edit3->clear();
    Edit4->clear();
    enableDirection(false);
}

// Runs the conditions with PinyinMatch::Prefix and returns the number of rows found;
// spSkinButton5Click treats 0 as nothing found.
int TFormsfxmdjxg::runQuery()
{
    return runItemQuery(DBGrid1, m_model, itemConditions(Edit1, Edit2, ComboBox1, ComboBox2),
                        tables::PinyinMatch::Prefix);
}

void TFormsfxmdjxg::spSkinButton5Click()
{
    if (runQuery() == 0)
        core::showPlain(tables::ItemQuery::NothingFound);
}

// The percent is read only from the field of the checked direction: for example, 下调 with 10 in
// Edit4 sends Lower with Edit4's text. If guarded returns false, an error was shown and nothing
// more happens. NoRows, also the starting value, returns without a message. Any other refusal
// shows its message and puts the focus back on that field to be retyped. Only Changed reruns the
// query, so the grid shows the new prices.
void TFormsfxmdjxg::spSkinButton3Click()
{
    tables::PriceChange change;
    change.direction = rb2->isChecked() ? tables::PriceDirection::Lower : tables::PriceDirection::Raise;
    change.percent = change.direction == tables::PriceDirection::Raise ? Edit3->numberText() : Edit4->numberText();
    change.kind = tables::PriceKind(ComboBox3->currentIndex());
    change.wholeNumbers = cb1->isChecked();
    tables::PriceChangeResult result = tables::PriceChangeResult::NoRows;
    if (!tables::guarded([&] { result = tables::BatchPriceChange(dbhouse().adoacccon).apply(sfxmcx(), change); }))
        return;
    if (result == tables::PriceChangeResult::NoRows)
        return;
    if (result != tables::PriceChangeResult::Changed) {
        core::showPlain(tables::BatchPriceChange::messageFor(result));
        (change.direction == tables::PriceDirection::Raise ? Edit3 : Edit4)->focusToRetype();
        return;
    }
    runQuery();
}

void TFormsfxmdjxg::spSkinButton2Click()
{
    close();
}

// Closing the dataset before reloading the model leaves the grid empty, so the next opening starts
// with no old results.
void TFormsfxmdjxg::closeEvent(QCloseEvent *event)
{
    sfxmcx().close();
    m_model->reload();
    event->accept();
}
