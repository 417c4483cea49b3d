/*
 * Builds a settings window of parameter groups: five editable name lists, meal period times, the
 * bill header and print margin, the private-room hour rule, two passwords and the stock mode. Each
 * group comes from its own build function. The constructor lays the groups out in three columns
 * and then loads every field through FormShow from m_params, an OtherParams on
 * dbhouse().adoacccon. Each save button hands one field group to one OtherParams call and passes
 * the Result to report. Most handlers run inside core::guarded, and a list is reloaded only when
 * its Result says it was saved.
 */
#include "core/ui/qtcs.h"
#include "core/ui/controls.h"
#include "core/ui/windowregistry.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/globalsettings.h"
#include "core/ui/numberedit.h"
#include "core/ui/widgetparts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A blue note label; only the two print hints use it.
QLabel *hint(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #1f4fbf;"));
    return l;
}

} // namespace

// m_params is bound to the connection in the initializer, so the FormShow at the end of the body
// can already read from it.
TFormqtcs::TFormqtcs(QWidget *parent) : QWidget(parent), m_params(dbhouse().adoacccon)
{
    setObjectName(QStringLiteral("Formqtcs"));
    setWindowTitle(QStringLiteral("其它参数设置"));

    QVBoxLayout *listColumn = buildNameLists();
    QGroupBox *mealGroup = buildMealGroup();
    QGroupBox *printGroup = buildPrintGroup();
    QGroupBox *hoursGroup = buildHoursGroup();
    QGroupBox *discountGroup = buildDiscountGroup();
    QGroupBox *stockGroup = buildStockGroup();
    QGroupBox *cancelGroup = buildCancelGroup();

    auto *middle = new QVBoxLayout;
    middle->addWidget(mealGroup);
    middle->addWidget(printGroup);
    middle->addWidget(hoursGroup);
    middle->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(discountGroup);
    right->addWidget(stockGroup);
    right->addWidget(cancelGroup);
    right->addStretch();

    QPushButton *closeButton = core::control<QPushButton>(this, QStringLiteral("closeButton"), QStringLiteral("返回"));
    connect(closeButton, &QPushButton::clicked, this, &TFormqtcs::closeButtonClick);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton);

    auto *columns = new QHBoxLayout;
    // Equal stretch factors give the three columns equal shares of the width.
    columns->addLayout(listColumn, 1);
    columns->addLayout(middle, 1);
    columns->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(bottom);

    // Last, because it fills fields that every build function creates.
    FormShow();
}

// The five name lists, each in a group with its save and delete buttons.
QVBoxLayout *TFormqtcs::buildNameLists()
{
    struct ListGroup {
        const char *box;
        const char *title;
        const char *label;
        const char *save;
        const char *remove;
    };
    // One row per list group. The box, save and remove names become object names. An empty label,
    // as for cb7, adds no label widget, since the test at the loop's label step reads only its
    // first character.
    const ListGroup listGroups[] = {
        {"cb1", "餐台类型维护", "餐台类型", "saveFtlx", "deleteFtlx"},
        {"cb2", "数量单位维护", "数量单位", "saveDw", "deleteDw"},
        {"cb3", "服务员岗位维护", "岗位", "saveGw", "deleteGw"},
        {"cb4", "服务员部门名称维护", "部门名称", "saveBm", "deleteBm"},
        {"cb7", "收费项目小类设置", "", "saveXl", "deleteXl"},
    };
    auto *listColumn = new QVBoxLayout;
    // The index i is captured by value in both lambdas, so each button acts on its own box. The
    // same i indexes core::OtherParams::nameLists(), so the rows here must follow that list's
    // order.
    for (int i = 0; i < int(std::size(listGroups)); ++i) {
        const ListGroup &g = listGroups[i];
        auto *group = new QGroupBox(QString::fromUtf8(g.title), this);
        auto *box = new QComboBox(group);
        box->setObjectName(QString::fromLatin1(g.box));
        box->setEditable(true);
        // NoInsert keeps Enter from adding the typed name to the box; a name joins the list only
        // through its save button, which reloads the box from storage.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(150);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_listBoxes << box;
        QPushButton *save = core::control<QPushButton>(group, QString::fromLatin1(g.save), QStringLiteral("保存"));
        QPushButton *remove = core::control<QPushButton>(group, QString::fromLatin1(g.remove), QStringLiteral("删除"));
        connect(save, &QPushButton::clicked, this, [this, i] { saveListClick(i); });
        connect(remove, &QPushButton::clicked, this, [this, i] { deleteListClick(i); });
        auto *row = new QHBoxLayout(group);
        if (*g.label)
            row->addWidget(core::control<QLabel>(group, {}, QString::fromUtf8(g.label)));
        row->addWidget(box, 1);
        row->addWidget(save);
        row->addWidget(remove);
        listColumn->addWidget(group);
    }
    listColumn->addStretch();
    // The named members point into m_listBoxes by the order of listGroups; cb5, the meal box, is
    // not among them.
    cb1 = m_listBoxes[0];
    cb2 = m_listBoxes[1];
    cb3 = m_listBoxes[2];
    cb4 = m_listBoxes[3];
    cb7 = m_listBoxes[4];
    return listColumn;
}

// Meal periods.
QGroupBox *TFormqtcs::buildMealGroup()
{
    auto *mealGroup = new QGroupBox(QStringLiteral("餐次维护"), this);
    cb5 = new QComboBox(mealGroup);
    cb5->setObjectName(QStringLiteral("cb5"));
    cb5->addItems(core::OtherParams::mealPeriods());
    // No period is selected at first. cb5Change ignores index -1, and saveCcClick passes an empty
    // period for it.
    cb5->setCurrentIndex(-1);
    esj1 = core::control<QLineEdit>(mealGroup, QStringLiteral("esj1"));
    esj2 = core::control<QLineEdit>(mealGroup, QStringLiteral("esj2"));
    for (QLineEdit *e : {esj1, esj2}) {
        // In the mask the first digit is required and the other three are optional, the colon is
        // fixed, and '_' shows the places not yet filled.
        e->setInputMask(QStringLiteral("90:00;_"));
        e->setMaxLength(5);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000:000")) + 12);
    }
    QPushButton *saveCc = core::control<QPushButton>(mealGroup, QStringLiteral("saveCc"), QStringLiteral("保存"));
    // Connected only after the items and index -1 are set, so building the box does not load any
    // times.
    connect(cb5, &QComboBox::currentIndexChanged, this, &TFormqtcs::cb5Change);
    connect(saveCc, &QPushButton::clicked, this, &TFormqtcs::saveCcClick);
    auto *mealLayout = new QGridLayout(mealGroup);
    mealLayout->addWidget(core::control<QLabel>(mealGroup, {}, QStringLiteral("餐次")), 0, 0);
    mealLayout->addWidget(cb5, 0, 1, 1, 3);
    mealLayout->addWidget(core::control<QLabel>(mealGroup, {}, QStringLiteral("开始时间")), 1, 0);
    mealLayout->addWidget(esj1, 1, 1);
    mealLayout->addWidget(core::control<QLabel>(mealGroup, {}, QStringLiteral("到")), 1, 2);
    mealLayout->addWidget(esj2, 1, 3);
    mealLayout->addWidget(saveCc, 1, 4);
    mealLayout->setColumnStretch(5, 1);
    return mealGroup;
}

// Bill header and left margin.
QGroupBox *TFormqtcs::buildPrintGroup()
{
    auto *printGroup = new QGroupBox(QStringLiteral("打印信息设置"), this);
    Edit1 = core::control<QLineEdit>(printGroup, QStringLiteral("Edit1"));
    Edit2 = core::control<QLineEdit>(printGroup, QStringLiteral("Edit2"));
    Edit7 = core::control<NumberEdit>(printGroup, QStringLiteral("Edit7"));
    // Only digits, Backspace and Escape pass. With a maximum of 4, a fifth key is dropped and
    // marks the field instead of being cut off.
    Edit7->setKeys(NumberEdit::isDigitKey);
    // Shown when a paste into the margin field is refused.
    Edit7->setRefusalMessage(core::OtherParams::BadMargin);
    Edit7->setMaxLength(4);
    Edit7->setFixedWidth(Edit7->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    for (QLineEdit *e : {Edit1, Edit2})
        e->setMaxLength(100);
    QPushButton *savePrint = core::control<QPushButton>(printGroup, QStringLiteral("savePrint"), QStringLiteral("保存"));
    connect(savePrint, &QPushButton::clicked, this, &TFormqtcs::savePrintClick);
    auto *printFields = new QGridLayout;
    printFields->addWidget(core::control<QLabel>(printGroup, {}, QStringLiteral("公司名称")), 0, 0);
    printFields->addWidget(Edit1, 0, 1, 1, 2);
    printFields->addWidget(core::control<QLabel>(printGroup, {}, QStringLiteral("备注")), 1, 0);
    printFields->addWidget(Edit2, 1, 1, 1, 2);
    printFields->addWidget(core::control<QLabel>(printGroup, {}, QStringLiteral("打印左边距")), 2, 0);
    printFields->addWidget(Edit7, 2, 1, Qt::AlignLeft);
    printFields->addWidget(savePrint, 2, 2, Qt::AlignRight);
    printFields->setColumnStretch(1, 1);
    auto *printLayout = new QVBoxLayout(printGroup);
    printLayout->addLayout(printFields);
    printLayout->addWidget(hint(QStringLiteral("提示：需要打印宽纸票据的请和开发商联系，开发商品有现成的"), printGroup));
    printLayout->addWidget(hint(QStringLiteral("软件程序，比如针式打印机等打印机用的！"), printGroup));
    return printGroup;
}

// Hour rule of private rooms.
QGroupBox *TFormqtcs::buildHoursGroup()
{
    auto *hoursGroup = new QGroupBox(QStringLiteral("小时约定"), this);
    Edit3 = core::control<NumberEdit>(hoursGroup, QStringLiteral("Edit3"));
    Edit4 = core::control<NumberEdit>(hoursGroup, QStringLiteral("Edit4"));
    for (NumberEdit *e : {Edit3, Edit4}) {
        e->setMaxLength(10);  // the width of the columns
        e->setKeys(NumberEdit::isDigitKey);
        e->setRefusalMessage(core::OtherParams::BadMinutes);
        // Wide enough for seven digits plus a margin.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    }
    QPushButton *saveHours = core::control<QPushButton>(hoursGroup, QStringLiteral("saveHours"), QStringLiteral("保存"));
    connect(saveHours, &QPushButton::clicked, this, &TFormqtcs::saveHoursClick);
    auto *hoursLayout = new QGridLayout(hoursGroup);
    hoursLayout->addWidget(core::control<QLabel>(hoursGroup, {}, QStringLiteral("大于")), 0, 0);
    hoursLayout->addWidget(Edit3, 0, 1);
    hoursLayout->addWidget(core::control<QLabel>(hoursGroup, {}, QStringLiteral("算1小时")), 0, 2);
    hoursLayout->addWidget(core::control<QLabel>(hoursGroup, {}, QStringLiteral("小于")), 1, 0);
    hoursLayout->addWidget(Edit4, 1, 1);
    hoursLayout->addWidget(core::control<QLabel>(hoursGroup, {}, QStringLiteral("算半小时")), 1, 2);
    hoursLayout->addWidget(saveHours, 1, 3, Qt::AlignRight);
    hoursLayout->setColumnStretch(3, 1);
    return hoursGroup;
}

// Manual-discount password.
QGroupBox *TFormqtcs::buildDiscountGroup()
{
    auto *discountGroup = new QGroupBox(QStringLiteral("手动折扣设置时需要的密码"), this);
    Edit5 = core::control<QLineEdit>(discountGroup, QStringLiteral("Edit5"));
    Edit5->setEchoMode(QLineEdit::Password);
    Edit5->setPlaceholderText(QStringLiteral("输入新密码"));
    QPushButton *saveDiscount =
        core::control<QPushButton>(discountGroup, QStringLiteral("saveDiscountPassword"), QStringLiteral("保存"));
    connect(saveDiscount, &QPushButton::clicked, this, &TFormqtcs::saveDiscountPasswordClick);
    auto *discountLayout = new QHBoxLayout(discountGroup);
    discountLayout->addWidget(core::control<QLabel>(discountGroup, {}, QStringLiteral("密码")));
    discountLayout->addWidget(Edit5, 1);
    discountLayout->addWidget(saveDiscount);
    return discountGroup;
}

// Stock mode.
QGroupBox *TFormqtcs::buildStockGroup()
{
    auto *stockGroup = new QGroupBox(QStringLiteral("库存处理"), this);
    rb1 = new QRadioButton(QStringLiteral("收银结帐时，自动减库存处理"), stockGroup);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("产品出库时，才减库存处理"), stockGroup);
    rb2->setObjectName(QStringLiteral("rb2"));
    QPushButton *saveStock = core::control<QPushButton>(stockGroup, QStringLiteral("saveStockMode"), QStringLiteral("保存"));
    connect(saveStock, &QPushButton::clicked, this, &TFormqtcs::saveStockModeClick);
    auto *stockLayout = new QGridLayout(stockGroup);
    stockLayout->addWidget(rb1, 0, 0);
    stockLayout->addWidget(rb2, 1, 0);
    stockLayout->addWidget(saveStock, 1, 1, Qt::AlignRight);
    stockLayout->setColumnStretch(0, 1);
    return stockGroup;
}

// Table-cancel password.
QGroupBox *TFormqtcs::buildCancelGroup()
{
    auto *cancelGroup = new QGroupBox(QStringLiteral("开台取消密码设置"), this);
    Edit6 = core::control<QLineEdit>(cancelGroup, QStringLiteral("Edit6"));
    Edit6->setEchoMode(QLineEdit::Password);
    Edit6->setPlaceholderText(QStringLiteral("输入新密码"));
    QPushButton *saveCancel =
        core::control<QPushButton>(cancelGroup, QStringLiteral("saveCancelPassword"), QStringLiteral("保存"));
    connect(saveCancel, &QPushButton::clicked, this, &TFormqtcs::saveCancelPasswordClick);
    auto *cancelLayout = new QGridLayout(cancelGroup);
    cancelLayout->addWidget(core::control<QLabel>(cancelGroup, {}, QStringLiteral("在开始取消时的密码设置：")), 0, 0, 1, 2);
    cancelLayout->addWidget(Edit6, 1, 0);
    cancelLayout->addWidget(saveCancel, 1, 1);
    cancelLayout->setColumnStretch(0, 1);
    return cancelGroup;
}

void TFormqtcs::FormShow()
{
    // Refills every field from storage, the five lists by index first. A failure inside is left to
    // core::guarded.
    core::guarded([this] {
        for (int i = 0; i < m_listBoxes.size(); ++i)
            reloadList(i);
        const core::OtherParams::BillHeader header = m_params.billHeader();
        Edit1->setText(header.companyName);
        Edit2->setText(header.secondLine);
        const core::OtherParams::HourRule hours = m_params.hourRule();
        Edit3->setText(hours.fullHourMinutes);
        Edit4->setText(hours.halfHourMinutes);
        // The password boxes stay empty: stored passwords are hashes and never shown.
        m_params.ensureDiscountPassword();
        Edit5->clear();
        Edit6->clear();
        // Exactly one radio button ends up checked: rb1 when stock is reduced at checkout, rb2
        // otherwise.
        if (m_params.stockReducedAtCheckout())
            rb1->setChecked(true);
        else
            rb2->setChecked(true);
        // setText replaces the margin text whole, which clears any dropped-key mark in the field
        // and the refusal of undo and redo.
        Edit7->setText(GlobalSettings().PrintLeftMargin);
    });
}

// Replaces the box's items with the stored entries of list number list. It leaves no item selected
// and the edit text empty, so the next text typed is a new name.
void TFormqtcs::reloadList(int list)
{
    QComboBox *box = m_listBoxes.value(list);
    box->clear();
    box->addItems(m_params.entries(core::OtherParams::nameLists().at(list)));
    box->setCurrentIndex(-1);
    box->clearEditText();
}

// An empty message shows nothing; the callers decide on a reload from result.saved, not from the
// message.
void TFormqtcs::report(const core::OtherParams::Result &result)
{
    if (!result.message.isEmpty())
        core::showPlain(result.message);
}

// Adds whatever the box's edit shows, typed or picked. The list is reloaded only on a save, so a
// refused name stays in the box for correction.
void TFormqtcs::saveListClick(int list)
{
    core::guarded([this, list] {
        const core::OtherParams::Result r =
            m_params.addEntry(core::OtherParams::nameLists().at(list), m_listBoxes.value(list)->currentText());
        report(r);
        if (r.saved)
            reloadList(list);
    });
}

void TFormqtcs::deleteListClick(int list)
{
    core::guarded([this, list] {
        // The delete also receives core::askingOperator() and removes the name shown in the box's
        // edit.
        const core::OtherParams::Result r =
            m_params.deleteEntry(core::OtherParams::nameLists().at(list), m_listBoxes.value(list)->currentText(),
                                core::askingOperator());
        report(r);
        if (r.saved)
            reloadList(list);
    });
}

void TFormqtcs::cb5Change()
{
    if (cb5->currentIndex() < 0)
        return;
    core::guarded([this] {
        // Choosing a period loads its start and end times into the two masked fields.
        const core::OtherParams::MealTimes times = m_params.mealTimes(cb5->currentText());
        esj1->setText(times.start);
        esj2->setText(times.end);
    });
}

void TFormqtcs::saveCcClick()
{
    core::guarded([this] {
        // With no period chosen, an empty name goes to saveMealTimes together with the two times.
        const QString period = cb5->currentIndex() < 0 ? QString() : cb5->currentText();
        report(m_params.saveMealTimes(period, esj1->text(), esj2->text()));
    });
}

void TFormqtcs::savePrintClick()
{
    // numberText gives the margin as shown, or followed by DroppedKeyMark when a key was dropped.
    // For example, "3o0" typed shows as "30" but reaches the check as "30" plus the mark, which no
    // number reads.
    core::guarded([this] { report(m_params.saveBillHeader(Edit1->text(), Edit2->text(), Edit7->numberText())); });
}

void TFormqtcs::saveHoursClick()
{
    // Both minute fields go as numberText, so a field with a dropped key is refused by the check
    // rather than saved as the digits left.
    core::guarded([this] { report(m_params.saveHourRule(Edit3->numberText(), Edit4->numberText())); });
}

void TFormqtcs::saveDiscountPasswordClick()
{
    core::guarded([this] {
        // The field is cleared only after a save, so a refused password stays for correction.
        const core::OtherParams::Result r = m_params.saveDiscountPassword(Edit5->text());
        report(r);
        if (r.saved)
            Edit5->clear();
    });
}

void TFormqtcs::saveStockModeClick()
{
    // A checked rb1 saves true (reduce at checkout); a checked rb2 saves false.
    core::guarded([this] { report(m_params.saveStockMode(rb1->isChecked())); });
}

void TFormqtcs::saveCancelPasswordClick()
{
    // A static call that does not go through m_params, and unlike the other handlers it runs
    // outside core::guarded.
    const core::OtherParams::Result r = core::OtherParams::saveTableCancelPassword(Edit6->text());
    report(r);
    if (r.saved)
        Edit6->clear();
}

void TFormqtcs::closeButtonClick()
{
    // Closes this window through core::closeChildWindow.
    core::closeChildWindow(this);
}
