/*
 * Shows the operator log between two days in a three-column grid. The constructor builds a row of
 * conditions over the grid and puts today in both date boxes. The event filter shows each box's
 * ">>>" button only while that box has the focus, and the button opens a calendar whose pick is
 * written back into the box. The query button checks both boxes, runs m_log.query on the "rzcx"
 * dataset of dbhouse(), and fillGrid copies that dataset's records into the grid. Closing the
 * window closes that dataset.
 */
#include "core/ui/rzcx.h"
#include "core/ui/controls.h"
#include "core/ui/windowregistry.h"
#include "core/ui/brdateform.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/db/dbtime.h"
#include "core/ui/widgetparts.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The dataset is looked up by name on each call rather than held in a member, so runQuery,
// fillGrid and closeEvent all reach it through this one name.
db::Query &rzcx()
{
    return dbhouse().dataset(QStringLiteral("rzcx"));
}

} // namespace

TFormrzcx::TFormrzcx(QWidget *parent) : QWidget(parent), m_log(dbhouse().adoacccon)
{
    setObjectName(QStringLiteral("Formrzcx"));
    setWindowTitle(QStringLiteral("操作员日志查询"));

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    Edit1 = new QLineEdit(conditions);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(conditions);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    BitBtn1 = core::control<QPushButton>(conditions, QStringLiteral("BitBtn1"), QStringLiteral(">>>"));
    BitBtn2 = core::control<QPushButton>(conditions, QStringLiteral("BitBtn2"), QStringLiteral(">>>"));
    // Ten characters is the length of the "0000-00-00" sample, and the width is that sample's
    // advance plus 20 pixels. The filter watches focus so that the matching ">>>" button can
    // follow the box.
    for (QLineEdit *e : {Edit1, Edit2}) {
        e->setMaxLength(10);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 20);
        e->installEventFilter(this);
    }
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral(">>>")) + 20);
        // Keeps its place in the row while hidden.
        QSizePolicy p = b->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        b->setSizePolicy(p);
        b->hide();
    }
    // The two pickers share pickDate and differ only in their box, their button and where the
    // focus goes next.
    connect(BitBtn1, &QPushButton::clicked, this, &TFormrzcx::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormrzcx::BitBtn2Click);

    QPushButton *queryButton = core::control<QPushButton>(conditions, QStringLiteral("queryButton"), QStringLiteral("查询"));
    QPushButton *clearButton =
        core::control<QPushButton>(conditions, QStringLiteral("clearButton"), QStringLiteral("清除数据"));
    // The clear button stays connected to clearButtonClick while hidden.
    clearButton->hide();
    QPushButton *closeButton = core::control<QPushButton>(conditions, QStringLiteral("closeButton"), QStringLiteral("返回"));
    connect(queryButton, &QPushButton::clicked, this, &TFormrzcx::queryButtonClick);
    connect(clearButton, &QPushButton::clicked, this, &TFormrzcx::clearButtonClick);
    connect(closeButton, &QPushButton::clicked, this, &TFormrzcx::closeButtonClick);

    auto *row = new QHBoxLayout(conditions);
    row->addWidget(new QLabel(QStringLiteral("日期从"), conditions));
    row->addWidget(Edit1);
    row->addWidget(BitBtn1);
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("到"), conditions));
    row->addWidget(Edit2);
    row->addWidget(BitBtn2);
    row->addStretch();
    row->addWidget(queryButton);
    row->addWidget(clearButton);
    row->addWidget(closeButton);

    DBGrid1 = new QTableWidget(0, 3, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("操作员"), QStringLiteral("上、下班时间"), QStringLiteral("日期")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(DBGrid1, 1);
    resize(640, 420);

    // Called here so both boxes hold a day before the window is first shown.
    FormShow();
}

void TFormrzcx::FormShow()
{
    // Written with db::DateFormat, the same format pickDate uses when it writes a chosen day.
    const QString today = core::today().toString(db::DateFormat);
    Edit1->setText(today);
    Edit2->setText(today);
}

bool TFormrzcx::eventFilter(QObject *watched, QEvent *event)
{
    // The ">>>" button of a date box shows while the box has the focus.
    QPushButton *picker = watched == Edit1 ? BitBtn1 : watched == Edit2 ? BitBtn2 : nullptr;
    // On FocusOut, QApplication::focusWidget() already names the widget taking the focus. Pressing
    // the box's own button therefore leaves it shown, so the click still lands on it, and pickDate
    // hides it afterwards. The event is never consumed.
    if (picker) {
        if (event->type() == QEvent::FocusIn)
            picker->show();
        else if (event->type() == QEvent::FocusOut && QApplication::focusWidget() != picker)
            picker->hide();
    }
    return QWidget::eventFilter(watched, event);
}

void TFormrzcx::pickDate(QLineEdit *box, QPushButton *button, QWidget *next)
{
    // The calendar is a modal dialog that lives on the stack. It starts on the box's day only when
    // the box text parses, and otherwise keeps its own default.
    TBrDateForm picker(this);
    const QDate current = core::OperatorLog::parseDate(box->text());
    if (current.isValid())
        picker.Calendar->setSelectedDate(current);
    // On accept the day is written back, and the focus moves on, from the first box to the second.
    // The button is hidden whether or not a day was chosen, because the focus has already left the
    // box for it.
    if (picker.exec() == QDialog::Accepted) {
        box->setText(picker.SelectedDate().date().toString(db::DateFormat));
        if (next)
            next->setFocus();
    }
    button->hide();
}

void TFormrzcx::BitBtn1Click()
{
    pickDate(Edit1, BitBtn1, Edit2);
}

void TFormrzcx::BitBtn2Click()
{
    pickDate(Edit2, BitBtn2, nullptr);
}

bool TFormrzcx::runQuery()
{
    // Emptiness is tested before parsing so that an empty box and a badly written one get
    // different messages.
    if (Edit1->text().trimmed().isEmpty() || Edit2->text().trimmed().isEmpty()) {
        core::showPlain(QStringLiteral("日期不能为空！"));
        return false;
    }
    const QDate from = core::OperatorLog::parseDate(Edit1->text());
    const QDate to = core::OperatorLog::parseDate(Edit2->text());
    if (!from.isValid() || !to.isValid()) {
        core::showPlain(QStringLiteral("日期格式不对！"));
        return false;
    }
    int rows = 0;
    // core::guarded shows a database error and returns false, so a failed query leaves the grid as
    // it was.
    if (!core::guarded([&] { rows = m_log.query(rzcx(), from, to); }))
        return false;
    // The grid is refilled even when nothing was found, because setRowCount(0) empties the rows of
    // the last query.
    fillGrid();
    if (rows == 0)
        core::showPlain(QStringLiteral("没有查询到您需要的数据！"));
    return true;
}

void TFormrzcx::fillGrid()
{
    const db::Query &q = rzcx();
    // setRowCount drops the old rows beyond the new count, and every kept cell gets a new item
    // below. The cells follow the header order: yhmc and sbsj as text, and drq converted from its
    // database form with only its date part kept.
    DBGrid1->setRowCount(q.recordCount());
    for (int row = 0; row < q.recordCount(); ++row) {
        const QString date = db::dateTimeFromDb(q.valueAt(row, QStringLiteral("drq"))).date().toString(db::DateFormat);
        const QString cells[] = {db::Query::textOf(q.valueAt(row, QStringLiteral("yhmc"))),
                                 db::Query::textOf(q.valueAt(row, QStringLiteral("sbsj"))), date};
        for (int column = 0; column < 3; ++column)
            DBGrid1->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

void TFormrzcx::queryButtonClick()
{
    runQuery();
}

void TFormrzcx::clearButtonClick()
{
    QString message;
    bool cleared = false;
    // The clear call gets the current user's code and the operator prompt from
    // core::askingOperator(). Any message it fills in is shown even when nothing was cleared. The
    // query runs again only after a clear, and runQuery re-checks the boxes first.
    if (!core::guarded([&] { cleared = m_log.clear(vars().CurrentUserCode, core::askingOperator(), &message); }))
        return;
    if (!message.isEmpty())
        core::showPlain(message);
    if (cleared)
        runQuery();
}

void TFormrzcx::closeButtonClick()
{
    core::closeChildWindow(this);
}

void TFormrzcx::closeEvent(QCloseEvent *event)
{
    // Closing the window closes the shared dataset and then lets the close go ahead.
    rzcx().close();
    event->accept();
}
