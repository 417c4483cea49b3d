/*
 * Shows every row of ftb in a grid over the "qftszr" dataset and runs the add, modify, delete and
 * export actions on it. Each action that can change data runs a dialog or a tables::TableSetup
 * call, then reopen() requeries ftb by iid, reloads the model and reselects a row. Modify stores
 * the row's iid in vars().SelectedRowIid first, so the same table is selected again after the
 * requery. Closing the window closes the dataset and calls core::ReloadTableMap.
 */
#include "tables/ui/ftszr.h"
#include "core/ui/dbguard.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/gridexport.h"
#include "core/ui/gridmodels.h"
#include "tables/tablesetup.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"
#include "tables/ui/xgft.h"
#include "tables/ui/xzft.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// All reads in this file reach the dataset by the name "qftszr" through this accessor, so the
// model built in the constructor and the slots read the rows that reopen opens.
db::Query &list() { return dbhouse().dataset(QStringLiteral("qftszr")); }
} // namespace

TFormftszr::TFormftszr(QWidget *parent) : core::ChildWindow(parent)
{
    setObjectName(QStringLiteral("Formftszr"));
    setWindowTitle(QStringLiteral("餐台设置"));

    auto *toolbar = new QHBoxLayout;
    // The three arrays are parallel: entry i of each goes together, so spSkinButton2 is captioned
    // 新增餐台 and spSkinButton4 返回. The toolbar order follows the arrays, and the loop bound of 5
    // must match their length.
    QPushButton **buttons[] = {&spSkinButton2, &spSkinButton6, &spSkinButton1, &spSkinButton3, &spSkinButton4};
    const char *names[] = {"spSkinButton2", "spSkinButton6", "spSkinButton1", "spSkinButton3", "spSkinButton4"};
    const char *captions[] = {"新增餐台", "修改餐台", "删除餐台", "导出Excel", "返回"};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QLatin1String(names[i]));
        b->setAutoDefault(false);
        b->setMinimumSize(90, 32);
        toolbar->addWidget(b);
        *buttons[i] = b;
    }
    toolbar->addStretch();

    // The order of this list sets the model's column numbers: fjh is 0, sfjf 5 (shown as a
    // boolean), bxfy 6 (shown as money) and iid 9.
    m_model = new core::QueryModel(list(),
                             {{QStringLiteral("fjh"), QStringLiteral("餐台号")},
                              {QStringLiteral("fjmc"), QStringLiteral("名称")},
                              {QStringLiteral("fjzt"), QStringLiteral("状态")},
                              {QStringLiteral("ftlx"), QStringLiteral("餐台类型")},
                              {QStringLiteral("edrs"), QStringLiteral("额定人数")},
                              {QStringLiteral("sfjf"), QStringLiteral("是否收费"), core::GridColumn::Boolean},
                              {QStringLiteral("bxfy"), QStringLiteral("每小时包厢费"), core::GridColumn::Money},
                              {QStringLiteral("xybxs"), QStringLiteral("小于半小时算")},
                              {QStringLiteral("dybxs"), QStringLiteral("大于半小时算")},
                              {QStringLiteral("iid"), QStringLiteral("iid")}},
                             this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    core::setUpListGrid(DBGrid1, m_model, 120);
    // By the column order above, columns 7 to 9 are xybxs, dybxs and iid; reordering that list
    // changes which columns are hidden.
    for (int c = 7; c <= 9; ++c)
        DBGrid1->setColumnHidden(c, true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(toolbar);
    layout->addWidget(DBGrid1, 1);

    connect(spSkinButton2, &QPushButton::clicked, this, &TFormftszr::spSkinButton2Click);
    connect(spSkinButton6, &QPushButton::clicked, this, &TFormftszr::spSkinButton6Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormftszr::spSkinButton1Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormftszr::spSkinButton3Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormftszr::spSkinButton4Click);
    connect(DBGrid1, &QTableView::clicked, this, &TFormftszr::DBGrid1CellClick);
    // A double click opens the modify dialog like the 修改餐台 button; spSkinButton6Click stores the
    // row's iid itself, so it doesn't depend on the click handler having run.
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFormftszr::spSkinButton6Click);
    resize(900, 560);
}

void TFormftszr::FormShow()
{
    reopen();
}

// Requeries all of ftb ordered by iid, reloads the model and selects the row whose iid equals
// iidToShow, or row 0 when iidToShow is 0 or not found. The model is reloaded even when
// core::guarded catches a failed query.
void TFormftszr::reopen(qint64 iidToShow)
{
    core::guarded([&] {
        list().setSql(QStringLiteral("select * from ftb order by iid "));
        list().open();
    });
    m_model->reload();
    int row = 0;
    // The scan only runs for a nonzero iidToShow and keeps the last match: with iid 42 at record
    // 5, row 5 is selected.
    for (int r = 0; iidToShow && r < list().recordCount(); ++r) {
        if (db::Query::integerOf(list().valueAt(r, QStringLiteral("iid"))) == iidToShow)
            row = r;
    }
    // No selection on an empty list, where row 0 would not exist.
    if (m_model->rowCount() > 0)
        DBGrid1->selectRow(row);
}

// Returns the grid's current row when it lies inside the model; otherwise 0 if there are rows and
// -1 if there are none. With no current index on a 3-row list the slots act on row 0; callers test
// for -1 before reading the dataset.
int TFormftszr::currentRow() const
{
    const int row = DBGrid1->currentIndex().row();
    return row >= 0 && row < m_model->rowCount() ? row : (m_model->rowCount() > 0 ? 0 : -1);
}

// Stores the iid of currentRow in the shared vars().SelectedRowIid, which spSkinButton6Click reads
// back after its dialog to reselect the edited table.
void TFormftszr::DBGrid1CellClick()
{
    const int row = currentRow();
    if (row >= 0)
        vars().SelectedRowIid = db::Query::integerOf(list().valueAt(row, QStringLiteral("iid")));
}

void TFormftszr::spSkinButton2Click()
{
    TFormxzft dialog(this);
    dialog.exec();
    // Requeries whatever the dialog's result; no iid is passed, so row 0 is selected.
    reopen();
}

// Loads the table's fields by its number fjh and opens TFormxgft only when a record is found. If
// guarded reports a failure, the slot returns before both the dialog and the requery.
void TFormftszr::spSkinButton6Click()
{
    const int row = currentRow();
    if (row < 0)
        return;
    DBGrid1CellClick();
    const QString fjh = db::Query::textOf(list().valueAt(row, QStringLiteral("fjh")));
    std::optional<tables::TableFields> fields;
    if (!core::guarded([&] {
        fields = tables::TableSetup(dbhouse().adoacccon).fieldsOf(fjh);
    }))
        return;
    if (fields) {
        TFormxgft dialog(this);
        dialog.fill(*fields);
        dialog.exec();
    }
    reopen(vars().SelectedRowIid);
}

// Asks by the row's name fjmc but removes by its number fjh. Only the HasOpenLines outcome is
// shown to the user; any other outcome goes straight to the requery.
void TFormftszr::spSkinButton1Click()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString name = db::Query::textOf(list().valueAt(row, QStringLiteral("fjmc")));
    if (!core::askYesNo(QStringLiteral("您确定要删除餐台名称为：") + name + QStringLiteral("记录吗？")))
        return;
    tables::SetupOutcome outcome;
    if (!core::guarded([&] {
        outcome = tables::TableSetup(dbhouse().adoacccon).remove(db::Query::textOf(list().valueAt(row, QStringLiteral("fjh"))));
    }))
        return;
    if (outcome == tables::SetupOutcome::HasOpenLines)
        core::showPlain(tables::TableSetup::messageFor(outcome));
    reopen();
}

void TFormftszr::spSkinButton3Click()
{
    // Exports only when the model has rows.
    if (m_model->rowCount() > 0)
        core::ExportGridToExcel(DBGrid1);
}

void TFormftszr::spSkinButton4Click()
{
    core::closeChildWindow(this);
}

void TFormftszr::closeEvent(QCloseEvent *event)
{
    // The dataset is closed before the window goes, then the table map is reloaded.
    list().close();
    event->accept();
    core::ReloadTableMap();
}
