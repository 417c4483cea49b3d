/*
 * Query window over the "ydcx" dataset. A date range and an editable table-name box go to
 * Reservations::query, which fills the dataset that the grid model then reloads. Cancelling reads
 * the current row's fjh, cs and iid, asks first, calls Reservations::cancel and reruns the query
 * quietly. The print preview builds the TFormftydbb layout and rows from the same dataset and
 * hands them to a replaceable previewer, which defaults to report::preview.
 */
#include "tables/ui/ftydcx.h"
#include "core/ui/controls.h"
#include "core/ui/dbguard.h"
#include "core/context.h"
#include "core/ui/datebox.h"
#include "platform/report/datasource.h"
#include "core/dbhouse.h"
#include "tables/ui/ftydbb.h"
#include "core/ui/gridmodels.h"
#include "platform/report/reportprinting.h"
#include "tables/reservations.h"
#include "core/ui/widgetparts.h"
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

namespace {
db::Query &ydcx() { return dbhouse().dataset(QStringLiteral("ydcx")); }

// A function-local static, so a previewer set through setPreviewer applies to every TFormftydcx in
// the process until it is replaced again.
TFormftydcx::Previewer &previewer()
{
    static TFormftydcx::Previewer p = [](const report::Report &r, const report::DataSource &d, QWidget *parent) {
        report::preview(r, d, parent);
    };
    return p;
}
} // namespace

void TFormftydcx::setPreviewer(Previewer p)
{
    previewer() = std::move(p);
}

TFormftydcx::TFormftydcx(QWidget *parent) : core::ChildWindow(parent)
{
    setObjectName(QStringLiteral("Formftydcx"));
    setWindowTitle(QStringLiteral("预定查询"));

    Edit1 = core::control<QLineEdit>(this, u"Edit1"_s);
    Edit2 = core::control<QLineEdit>(this, u"Edit2"_s);
    for (QLineEdit *e : {Edit1, Edit2})
        e->setFixedWidth(110);
    BitBtn1 = core::control<QPushButton>(this, u"BitBtn1"_s, u">>>"_s);
    BitBtn2 = core::control<QPushButton>(this, u"BitBtn2"_s, u">>>"_s);
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setFixedWidth(40);
    cb1 = new QComboBox(this);
    cb1->setObjectName(QStringLiteral("cb1"));
    // The box is editable but NoInsert keeps typed text out of the list; runQuery reads it through
    // currentText.
    cb1->setEditable(true);
    cb1->setInsertPolicy(QComboBox::NoInsert);
    cb1->setMinimumWidth(160);
    spSkinButton2 = core::control<QPushButton>(this, u"spSkinButton2"_s, u"查询"_s);
    spSkinButton3 = core::control<QPushButton>(this, u"spSkinButton3"_s, u"取消预定"_s);
    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"打印预览"_s);
    spSkinButton5 = core::control<QPushButton>(this, u"spSkinButton5"_s, u"帮助"_s);
    spSkinButton4 = core::control<QPushButton>(this, u"spSkinButton4"_s, u"返回"_s);

    auto *conditions = new QHBoxLayout;
    conditions->setSpacing(6);
    conditions->addWidget(core::control<QLabel>(this, {}, u"日期从"_s, {.buddy = Edit1}));
    conditions->addWidget(Edit1);
    conditions->addWidget(BitBtn1);
    conditions->addWidget(core::control<QLabel>(this, {}, u"到"_s, {.buddy = Edit2}));
    conditions->addWidget(Edit2);
    conditions->addWidget(BitBtn2);
    conditions->addSpacing(12);
    conditions->addWidget(core::control<QLabel>(this, {}, u"餐台名称"_s, {.buddy = cb1}));
    conditions->addWidget(cb1);
    conditions->addStretch();
    auto *box = new QGroupBox(QStringLiteral("查询条件"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    box->setLayout(conditions);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {spSkinButton2, spSkinButton3, spSkinButton1, spSkinButton5, spSkinButton4}) {
        b->setMinimumSize(86, 32);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    m_model = new core::QueryModel(ydcx(),
                             {{QStringLiteral("fjh"), QStringLiteral("房间号")},
                              {QStringLiteral("fjmc"), QStringLiteral("房间名称")},
                              {QStringLiteral("ydsj"), QStringLiteral("预定时间"), core::GridColumn::DateTime},
                              {QStringLiteral("cs"), QStringLiteral("餐次")},
                              {QStringLiteral("dh"), QStringLiteral("联系方式")},
                              {QStringLiteral("bz"), QStringLiteral("备注")},
                              {QStringLiteral("czy"), QStringLiteral("操作员")},
                              {QStringLiteral("iid"), QStringLiteral("iid")}},
                             this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    core::setUpListGrid(DBGrid1, m_model, 120);
    DBGrid1->setToolTip(QStringLiteral("双击可以取消预定"));
    // By the model's column order below, column 2 is ydsj.
    DBGrid1->setColumnWidth(2, 150);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(box);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);

    // FormShow fills both date edits through showToday, and BitBtn1Click and BitBtn2Click forward
    // to pickFrom and pickTo.
    m_dates = new DateRange(Edit1, BitBtn1, Edit2, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormftydcx::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormftydcx::BitBtn2Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormftydcx::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormftydcx::spSkinButton3Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormftydcx::spSkinButton1Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormftydcx::spSkinButton4Click);
    connect(spSkinButton5, &QPushButton::clicked, this, [] { core::showHelp(10); });
    // A double click on a row cancels it, the same as the 取消预定 button.
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFormftydcx::spSkinButton3Click);
    resize(960, 560);
}

// The table box starts with no entry chosen and no typed text; if the database call fails, its
// list stays empty.
void TFormftydcx::FormShow()
{
    m_dates->showToday();
    cb1->clear();
    core::guarded([&] {
        cb1->addItems(tables::Reservations(dbhouse().adoacccon).tableNames(true));
    });
    cb1->setCurrentIndex(-1);
    cb1->setEditText(QString());
}

void TFormftydcx::BitBtn1Click()
{
    m_dates->pickFrom();
}

void TFormftydcx::BitBtn2Click()
{
    m_dates->pickTo();
}

// outcome starts as NothingFound, so a failure caught by guarded counts as an empty result, and
// the model reloads either way. A message is shown for any outcome but Found, except NothingFound
// when quiet: after cancelling the only listed reservation, the rerun finds nothing and stays
// silent.
void TFormftydcx::runQuery(bool quiet)
{
    tables::QueryOutcome outcome = tables::QueryOutcome::NothingFound;
    core::guarded([&] {
        outcome = tables::Reservations(dbhouse().adoacccon).query(ydcx(), Edit1->text(), Edit2->text(),
                                                                 cb1->currentText());
    });
    m_model->reload();
    if (outcome != tables::QueryOutcome::Found && !(quiet && outcome == tables::QueryOutcome::NothingFound))
        core::showPlain(tables::Reservations::messageFor(outcome));
    if (m_model->rowCount() > 0)
        DBGrid1->selectRow(0);
}

void TFormftydcx::spSkinButton2Click()
{
    runQuery(false);
}

void TFormftydcx::spSkinButton3Click()
{
    const int row = DBGrid1->currentIndex().row();
    // The row is checked against the dataset itself, so a stale grid index on a closed or shorter
    // dataset does nothing.
    if (!ydcx().isOpen() || ydcx().isEmpty() || row < 0 || row >= ydcx().recordCount())
        return;
    const QString fjh = db::Query::textOf(ydcx().valueAt(row, QStringLiteral("fjh")));
    const QString period = db::Query::textOf(ydcx().valueAt(row, QStringLiteral("cs")));
    if (!core::askYesNo(tables::Reservations::cancelQuestion(fjh, period)))
        return;
    const qint64 iid = db::Query::integerOf(ydcx().valueAt(row, QStringLiteral("iid")));
    const tables::ReservationCancel outcome = tables::Reservations(dbhouse().adoacccon).cancel(iid, fjh);
    // Any outcome but Cancelled is shown, and the list is rerun after every confirmed attempt.
    if (outcome != tables::ReservationCancel::Cancelled)
        core::showPlain(tables::Reservations::messageFor(outcome));
    runQuery(true);
}

void TFormftydcx::spSkinButton1Click()
{
    // Nothing to preview from a closed or empty dataset.
    if (!ydcx().isOpen() || ydcx().isEmpty())
        return;
    // rows holds ydcx by reference, which stays open for the whole previewer call.
    const report::FunctionData rows = TFormftydbb::rows(ydcx());
    previewer()(TFormftydbb::layout(), rows, this);
}

void TFormftydcx::spSkinButton4Click()
{
    core::closeChildWindow(this);
}

void TFormftydcx::closeEvent(QCloseEvent *event)
{
    // The dataset is closed before the window goes.
    ydcx().close();
    event->accept();
}
