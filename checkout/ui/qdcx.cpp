/*
 * Shows the sign-bill query window: a date range, a unit drop-down, query, preview and back
 * buttons, and a grid over the qdcx dataset. FormShow resets the window to all units over the last
 * 30 days with an empty grid. "查询" reopens the dataset through SignBillQuery and reports any
 * outcome other than Found. "打印预览" prints the open rows with the qdbb report, and closing the
 * window, by any route, closes the dataset and empties the grid.
 */
#include "checkout/ui/qdcx.h"

#include "checkout/creditsettlement.h"
#include "checkout/signbillunit.h"
#include "checkout/signbillquery.h"
#include "checkout/ui/billforms.h"
#include "checkout/ui/creditlists.h"
#include "checkout/ui/qdbb.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/controls.h"
#include "core/ui/datebox.h"
#include "core/ui/dbguard.h"
#include "core/ui/windowregistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using checkout::SignBillQuery;

namespace {
db::Query &list() { return dbhouse().dataset(u"qdcx"_s); }

QPushButton *pickButton(const QString &name, QWidget *parent)
{
    // The ">>>" pick buttons start hidden, 40 pixels wide.
    auto *b = core::control<QPushButton>(parent, name, u">>>"_s);
    b->setFixedWidth(40);
    b->setVisible(false);
    return b;
}
} // namespace

TFormqdcx::TFormqdcx(QWidget *parent) : core::ChildWindow(parent)
{
    setObjectName(u"Formqdcx"_s);
    setWindowTitle(u"签单挂帐查询"_s);

    auto *conditions = new QGroupBox(u"查询条件"_s, this);
    conditions->setObjectName(u"Panel1"_s);
    Edit1 = core::control<QLineEdit>(conditions, u"Edit1"_s);
    BitBtn1 = pickButton(u"BitBtn1"_s, conditions);
    Edit2 = core::control<QLineEdit>(conditions, u"Edit2"_s);
    BitBtn2 = pickButton(u"BitBtn2"_s, conditions);
    ComboBox1 = core::control<QComboBox>(conditions, u"ComboBox1"_s);
    ComboBox1->setMaxVisibleItems(20);
    ComboBox1->setMinimumWidth(200);
    spSkinButton4 = core::control<QPushButton>(conditions, u"spSkinButton4"_s, u"查询"_s, core::ListButton);
    spSkinButton2 = core::control<QPushButton>(conditions, u"spSkinButton2"_s, u"打印预览"_s, core::ListButton);
    spSkinButton1 = core::control<QPushButton>(conditions, u"spSkinButton1"_s, u"返回"_s, core::ListButton);
    auto *row = new QHBoxLayout(conditions);
    row->addWidget(core::control<QLabel>(conditions, u"Label1"_s, u"日期从"_s));
    row->addWidget(Edit1);
    row->addWidget(BitBtn1);
    row->addWidget(core::control<QLabel>(conditions, u"Label2"_s, u"到"_s));
    row->addWidget(Edit2);
    row->addWidget(BitBtn2);
    row->addSpacing(12);
    row->addWidget(core::control<QLabel>(conditions, u"Label3"_s, u"挂帐单位"_s));
    row->addWidget(ComboBox1);
    row->addSpacing(12);
    for (QPushButton *b : {spSkinButton4, spSkinButton2, spSkinButton1})
        row->addWidget(b);
    row->addStretch();
    // DateRange is given both edits, their pick buttons and ComboBox1 together.
    m_dates = new DateRange(Edit1, BitBtn1, Edit2, BitBtn2, ComboBox1);

    DBGrid1 = core::control<QTableView>(this, u"DBGrid1"_s);
    QList<core::GridColumn> columns = creditui::billColumns(u"挂帐时间"_s, u"zkhje"_s);
    // Putting the unit column first moves every bill column right by one. The wide columns 2 and 3
    // are then the two times, and 11 is billColumns' column 10.
    columns.prepend({u"khkh"_s, u"挂帐单位"_s});
    m_model = core::setUpListGrid(DBGrid1, list(), columns);
    for (int c = 0; c < columns.size(); ++c)
        DBGrid1->setColumnWidth(c, c == 2 || c == 3 || c == 11 ? 150 : 90);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->addWidget(conditions);
    layout->addWidget(DBGrid1, 1);

    connect(spSkinButton4, &QPushButton::clicked, this, &TFormqdcx::spSkinButton4Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormqdcx::spSkinButton2Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormqdcx::spSkinButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormqdcx::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormqdcx::BitBtn2Click);
}

void TFormqdcx::FormShow()
{
    ComboBox1->clear();
    // The all-units entry sits at index 0, ahead of the units read from the database, and it is
    // the one selected below.
    ComboBox1->addItem(SignBillQuery::allUnits());
    core::guarded([&] { ComboBox1->addItems(checkout::signBillUnitItems(dbhouse().adoacccon)); });
    ComboBox1->setCurrentIndex(0);
    const QDate today = core::today();
    // The period runs from 30 days before today up to today.
    m_dates->showPeriod(today.addDays(-30), today);
    // The dataset is closed and the model reloaded, so the grid shows no rows until "查询" is
    // pressed.
    list().close();
    m_model->reload();
}

void TFormqdcx::spSkinButton4Click()
{
    const checkout::SignBillQueryInput in{Edit1->text(), Edit2->text(), ComboBox1->currentText()};
    checkout::SignBillQueryOutcome outcome = checkout::SignBillQueryOutcome::Found;
    const bool ran = core::guarded([&] { outcome = SignBillQuery::open(list(), in); });
    // The model reloads whether or not the query ran, so the grid always matches the dataset's
    // current state.
    m_model->reload();
    // When the call did not run, no outcome message is shown on top of it.
    if (ran && outcome != checkout::SignBillQueryOutcome::Found)
        core::showPlain(SignBillQuery::messageFor(outcome, in));
}

void TFormqdcx::spSkinButton2Click()
{
    // With the dataset closed or empty, nothing is previewed and no message is given.
    if (!list().isOpen() || list().isEmpty())
        return;
    // rows keeps a reference to the open dataset, which stays open for the whole preview.
    const report::FunctionData rows = TFormqdbb::rows(list());
    checkout::billPreview()(TFormqdbb::layout(), rows, this);
}

void TFormqdcx::spSkinButton1Click()
{
    core::closeChildWindow(this);
}

void TFormqdcx::BitBtn1Click()
{
    m_dates->pickFrom();
}

void TFormqdcx::BitBtn2Click()
{
    m_dates->pickTo();
}

void TFormqdcx::closeEvent(QCloseEvent *event)
{
    // The dataset is closed before the window goes, and the reload leaves the model with no rows.
    list().close();
    m_model->reload();
    event->accept();
}
