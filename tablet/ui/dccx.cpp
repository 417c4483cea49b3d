/*
 * The overview of the tablet's occupied tables. The type combo filters the list that TabletOrders
 * reads from the local database, and choosing a row fills the picture view, the line list and the
 * total. Its commands can hand the chosen table to the ordering window through vars(), upload it
 * with TableUpload while the progress bar follows each line sent, or end its meal after a warning
 * about unsent lines. Every reread goes through ComboBox2Change, which stands on the first row and
 * so overwrites vars().SelectedRowIid. When an upload's outcome is unknown, m_stale is told, and
 * its readBeforeWrite gate comes before the next upload.
 */
#include "tablet/ui/dccx.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/ui/gridmodels.h"
#include "tablet/masterdownload.h"
#include "tablet/tabletorders.h"
#include "tablet/tableupload.h"
#include "platform/thumbnails/thumbnailview.h"
#include "tablet/ui/touchparts.h"
#include "tables/tablestate.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tablet {

// m_stale is given readAfterUpload as the read it runs back; the lambda captures this, and m_stale
// is a member, so the callback cannot outlive the form.
TFormdccx::TFormdccx(db::Database &local, db::Database &server, std::function<void()> openOrdering, QWidget *parent)
    : QWidget(parent), qzycx(local), qmxcx(local), m_local(local), m_server(server),
      m_openOrdering(std::move(openOrdering)), m_stale([this] { readAfterUpload(); })
{
    setObjectName(u"Formdccx"_s);
    setWindowTitle(u"点菜情况查询"_s);
    // Closing destroys the form, so the back button's close is also its end.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *group = new QGroupBox(u"已点餐桌台查询"_s, this);
    group->setFixedWidth(470);
    ComboBox2 = touchCombo(u"ComboBox2"_s, group);
    spSkinSpeedButton1 = core::control<QPushButton>(group, u"spSkinSpeedButton1"_s, u"修改"_s, touchLook(u"blue"_s));
    spSkinSpeedButton3 = core::control<QPushButton>(group, u"spSkinSpeedButton3"_s, u"数据上传"_s, touchLook(u"green"_s));
    spSkinSpeedButton4 = core::control<QPushButton>(group, u"spSkinSpeedButton4"_s, u"就餐结束"_s, touchLook(u"red"_s));
    spSkinSpeedButton2 = core::control<QPushButton>(group, u"spSkinSpeedButton2"_s, u"返回"_s, touchLook());
    spSkinSpeedButton5 = core::control<QPushButton>(group, u"spSkinSpeedButton5"_s, u"图片显示->>"_s, touchLook());
    spSkinSpeedButton6 = core::control<QPushButton>(group, u"spSkinSpeedButton6"_s, u"列表显示->>"_s, touchLook());
    DBGrid1 = new QTableView(group);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    m_tablesModel = new core::QueryModel(qzycx,
                                   {{u"fjh"_s, u"桌号"_s},
                                    {u"fjmc"_s, u"名称"_s},
                                    {u"ftlx"_s, u"类型"_s},
                                    {u"fjzt"_s, u"状态"_s},
                                    {u"scf"_s, u"上传否"_s},
                                    {u"fwy"_s, u"服务员"_s}},
                                   this);
    DBGrid1->setModel(m_tablesModel);
    setUpList(DBGrid1);
    // One width for each of m_tablesModel's six columns, in the order they are declared above; the
    // loop count, the array and the column list must stay the same length.
    const int widths[] = {62, 104, 64, 56, 68, 70};
    for (int i = 0; i < 6; ++i)
        DBGrid1->setColumnWidth(i, widths[i]);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pg1 = new QProgressBar(group);
    pg1->setObjectName(u"pg1"_s);
    // 0..100 is the idle range. During an upload the progress callback replaces the maximum with
    // the line total, and the upload handler restores 100 afterwards.
    pg1->setRange(0, 100);
    pg1->setValue(0);

    auto *area = new QHBoxLayout;
    area->addWidget(new QLabel(u"餐台类型/区域"_s, group));
    area->addWidget(ComboBox2, 1);
    auto *commands = new QGridLayout;
    commands->setSpacing(8);
    commands->addWidget(spSkinSpeedButton1, 0, 0);
    commands->addWidget(spSkinSpeedButton3, 0, 1);
    commands->addWidget(spSkinSpeedButton4, 0, 2);
    commands->addWidget(spSkinSpeedButton5, 1, 0);
    commands->addWidget(spSkinSpeedButton6, 1, 1);
    commands->addWidget(spSkinSpeedButton2, 1, 2);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(10);
    groupLayout->addLayout(area);
    groupLayout->addLayout(commands);
    groupLayout->addWidget(DBGrid1, 1);
    groupLayout->addWidget(pg1);

    ImageEnMView2 = new ThumbnailView(this);
    ImageEnMView2->setObjectName(u"ImageEnMView2"_s);
    ImageEnMView2->setThumbnailSize(QSize(200, 200));
    ImageEnMView2->setFrameColours(QColor(0xc8, 0xd4, 0xe2), QColor(0, 200, 0));
    ImageEnMView2->setStyleSheet(u"QListView { background: #f3efe6; border-radius: 8px; }"_s);
    m_pictures = new QStandardItemModel(this);
    ImageEnMView2->setModel(m_pictures);
    DBGrid2 = new QTableView(this);
    DBGrid2->setObjectName(u"DBGrid2"_s);
    m_linesModel = new core::QueryModel(qmxcx,
                                  {{u"xmmcbz"_s, u"项目名称"_s},
                                   {u"dw"_s, u"单位"_s},
                                   {u"Sl"_s, u"数量"_s, core::GridColumn::Text, true},
                                   {u"Yfhdj"_s, u"单价"_s, core::GridColumn::Money, true},
                                   {u"Xsje"_s, u"消费金额"_s, core::GridColumn::Money, true},
                                   {u"Kwsm"_s, u"口味说明"_s},
                                   {u"Fwy"_s, u"服务员"_s}},
                                  this);
    DBGrid2->setModel(m_linesModel);
    setUpList(DBGrid2);
    DBGrid2->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The stack holds the pictures first and the line list second; the two display buttons switch
    // between them by widget, not by index.
    m_right = new QStackedWidget(this);
    m_right->addWidget(ImageEnMView2);
    m_right->addWidget(DBGrid2);

    auto *hint = new QLabel(u"提示：数据上传按钮是把选中的桌号的点菜记录传到收银台！"_s, this);
    hint->setStyleSheet(u"color: #b03a2e; font-weight: 600;"_s);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(u"Edit2"_s);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    for (QLineEdit *e : {Edit1, Edit2}) {
        e->setReadOnly(true);
        e->setMaximumWidth(160);
        e->setStyleSheet(u"font-weight: 700; background: #fff8ec;"_s);
    }
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(hint);
    bottom->addStretch();
    bottom->addWidget(new QLabel(u"桌号："_s, this));
    bottom->addWidget(Edit2);
    bottom->addSpacing(16);
    bottom->addWidget(new QLabel(u"总消费金额："_s, this));
    bottom->addWidget(Edit1);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(group);
    top->addWidget(m_right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(ComboBox2, &QComboBox::currentTextChanged, this, &TFormdccx::ComboBox2Change);
    connect(DBGrid1, &QTableView::clicked, this, &TFormdccx::DBGrid1CellClick);
    connect(spSkinSpeedButton1, &QPushButton::clicked, this, &TFormdccx::spSkinSpeedButton1Click);
    connect(spSkinSpeedButton3, &QPushButton::clicked, this, &TFormdccx::spSkinSpeedButton3Click);
    connect(spSkinSpeedButton4, &QPushButton::clicked, this, &TFormdccx::spSkinSpeedButton4Click);
    connect(spSkinSpeedButton5, &QPushButton::clicked, this, &TFormdccx::spSkinSpeedButton5Click);
    connect(spSkinSpeedButton6, &QPushButton::clicked, this, &TFormdccx::spSkinSpeedButton6Click);
    connect(spSkinSpeedButton2, &QPushButton::clicked, this, &TFormdccx::spSkinSpeedButton2Click);
    // Run from the constructor, so the window opens with the combo filled and the first table
    // already shown.
    FormShow();
}

void TFormdccx::FormShow()
{
    core::guarded([&] {
        // Without the blocker, clearing and refilling the combo would emit currentTextChanged
        // several times and reread the tables for each change; with it, ComboBox2Change runs once,
        // explicitly, below.
        QSignalBlocker block(ComboBox2);
        ComboBox2->clear();
        // The first entry, TabletOrders::all(), stands for every table type, and index 0 selects
        // it.
        ComboBox2->addItem(TabletOrders::all());
        ComboBox2->addItems(TabletOrders(m_local).tableTypes());
        ComboBox2->setCurrentIndex(0);
    });
    ComboBox2Change();
    m_right->setCurrentWidget(ImageEnMView2);
}

void TFormdccx::ComboBox2Change()
{
    // The model reloads whether or not the guarded read succeeded, so the grid always matches what
    // qzycx holds.
    core::guarded([&] { TabletOrders(m_local).readOccupiedTables(qzycx, ComboBox2->currentText()); });
    m_tablesModel->reload();
    // With rows, the first is selected and its details shown; otherwise the details are cleared,
    // so the right side never shows a table that is no longer listed.
    if (qzycx.recordCount() > 0) {
        DBGrid1->selectRow(0);
        DBGrid1CellClick();
    } else {
        clearDetails();
    }
}

// This is false when qzycx is closed or empty. Otherwise it gives the grid's current row, or 0
// when none is current, clamped to 0..recordCount-1; for example, a current row 5 in a list of 3
// gives 2.
bool TFormdccx::currentRow(int *row) const
{
    if (!qzycx.isOpen() || qzycx.isEmpty())
        return false;
    const int r = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    *row = qBound(0, r, qzycx.recordCount() - 1);
    return true;
}

// The field's text at the current row, or an empty string when there is no row.
QString TFormdccx::current(const QString &field) const
{
    int row = 0;
    return currentRow(&row) ? db::Query::textOf(qzycx.valueAt(row, field)) : QString();
}

void TFormdccx::DBGrid1CellClick()
{
    int row = 0;
    if (!currentRow(&row))
        return;
    vars().SelectedRowIid = db::Query::integerOf(qzycx.valueAt(row, u"iid"_s));
    const QString fjh = current(u"fjh"_s);
    // The pictures are emptied before the guarded reads, so a failure leaves them empty rather
    // than showing the previous table's dishes.
    m_pictures->clear();
    core::guarded([&] {
        TabletOrders orders(m_local);
        for (const Dish &d : orders.linePictures(fjh)) {
            auto *item = new QStandardItem(d.xmmc);
            item->setData(d.picture, Qt::DecorationRole);
            m_pictures->appendRow(item);
        }
        Edit1->setText(orders.total(fjh).toPlainString());
        Edit2->setText(fjh);
        orders.readLines(qmxcx, fjh);
    });
    m_linesModel->reload();
}

// The table's number and name go into vars() for the ordering window, whose FormShow reads them,
// and only then is the window opened.
void TFormdccx::spSkinSpeedButton1Click()
{
    int row = 0;
    if (!currentRow(&row))
        return;
    vars().CurrentTableNo = current(u"fjh"_s);
    vars().CurrentTableName = current(u"fjmc"_s);
    if (m_openOrdering)
        m_openOrdering();
}

// The order is fixed: a row must exist, the stale gate must pass, the waiter confirms, and only
// then is the server connected and written.
void TFormdccx::spSkinSpeedButton3Click()
{
    int row = 0;
    if (!currentRow(&row))
        return;
    // After an upload whose outcome was unknown, this runs the reread first; when it returns
    // false, nothing is sent.
    if (!m_stale.readBeforeWrite())
        return;
    const QString fjh = current(u"fjh"_s);
    vars().SelectedRowIid = db::Query::integerOf(qzycx.valueAt(row, u"iid"_s));
    if (!core::askYesNo(TableUpload::question(fjh)))
        return;
    // With no server connection, only the not-connected message is shown, and neither database is
    // touched.
    if (!connectServer(m_server)) {
        core::showPlain(MasterDownload::notConnectedMessage());
        return;
    }
    vars().CurrentTableNo = fjh;
    TableUpload upload(m_server, m_local, vars().CurrentUserId, core::today());
    pg1->setValue(0);
    // The maximum is set on every call, so the bar counts lines; for example, with total 8 it
    // moves through 1..8 of 8.
    const UploadOutcome outcome = upload.upload(fjh, [this](int done, int total) {
        pg1->setMaximum(total);
        pg1->setValue(done);
    });
    // Reopen and stand on the same table again (the reopening stands on the
    // first row and takes its iid).
    const qint64 uploaded = vars().SelectedRowIid;
    ComboBox2Change();
    standOn(uploaded);
    // An empty message means there is nothing to show.
    const QString message = TableUpload::messageFor(outcome, fjh, upload.error(), upload.movedTo());
    if (!message.isEmpty())
        core::showPlain(message);
    pg1->setMaximum(100);
    pg1->setValue(0);
    // The table is remembered for readAfterUpload, and m_stale is told, so the next upload waits
    // for that read.
    if (upload.outcomeUnknown()) {
        m_uploaded = fjh;
        m_stale.outcomeUnknown();
    }
}

void TFormdccx::readAfterUpload()
{
    ComboBox2Change();
    tables::TableStates(m_server).stateOf(m_uploaded);
}

// A linear search by iid. If no row matches, the selection stays on the first row that
// ComboBox2Change chose.
void TFormdccx::standOn(qint64 iid)
{
    for (int r = 0; r < qzycx.recordCount(); ++r) {
        if (db::Query::integerOf(qzycx.valueAt(r, u"iid"_s)) == iid) {
            DBGrid1->selectRow(r);
            DBGrid1CellClick();
            return;
        }
    }
}

// The meal ends only after two confirmations, the second asked only when the table still has lines
// not uploaded.
void TFormdccx::spSkinSpeedButton4Click()
{
    int row = 0;
    if (!currentRow(&row))
        return;
    const QString fjh = current(u"fjh"_s);
    if (!core::askYesNo(u"您确定要结束桌号为"_s + fjh + u"的点餐数据吗？如果是的话本机本桌号的点餐数据会清除"_s))
        return;
    bool unsent = false;
    // If the check fails inside guarded, the meal is not ended.
    if (!core::guarded([&] { unsent = TabletOrders(m_local).hasUnsentLines(fjh); }))
        return;
    if (unsent && !core::askYesNo(u"桌号"_s + fjh + u"还有点菜记录没有上传到收银台，结束后这些记录会丢失，您确定要结束吗？"_s))
        return;
    if (!core::guarded([&] { TabletOrders(m_local).endMeal(fjh); }))
        return;
    ComboBox2Change();
    clearDetails();
}

// qmxcx is closed, so the reload shows an empty line list.
void TFormdccx::clearDetails()
{
    Edit1->clear();
    Edit2->clear();
    m_pictures->clear();
    qmxcx.close();
    m_linesModel->reload();
}

void TFormdccx::spSkinSpeedButton5Click() { m_right->setCurrentWidget(ImageEnMView2); }
void TFormdccx::spSkinSpeedButton6Click() { m_right->setCurrentWidget(DBGrid2); }

// Inside an MDI subwindow, the frame is closed with the form inside it; otherwise the form closes
// itself, and WA_DeleteOnClose deletes it.
void TFormdccx::spSkinSpeedButton2Click()
{
    if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
        frame->close();
    else
        close();
}

} // namespace tablet
