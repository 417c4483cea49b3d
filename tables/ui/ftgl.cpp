/*
 * The table map window shows one thumbnail per table, filled by TableMapModel from m_map reads,
 * and lets the operator act on the selected one. FormShow fills the type list, empties the map and
 * starts the 500 ms single-shot Timer2, which does the first reload through BitBtn1Click.
 * Selecting a thumbnail records SelectedTableIndex and pops up the table's details. Double-click
 * and the toolbar actions read the table's state from the database again, then open the open-table
 * dialog, ask the reservation question or hand over to order entry, and usually reload afterwards.
 * Timer1 is stopped around this modal work, and database calls run under core::guarded.
 */
#include "tables/ui/ftgl.h"
#include "core/log.h"
#include "core/ui/dbguard.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/formqxmm.h"
#include "tables/ui/ktgl.h"
#include "platform/notice/notice.h"
#include "tables/tablemapmodel.h"
#include "platform/thumbnails/thumbnailview.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using tables::MapTable;
using tables::TableState;

namespace {
const QString NotProvided = QStringLiteral("此功能的窗口尚未提供");
// A function-local static shared by every map window. It stays empty until setOrderEntryOpener is
// called, and while it is empty, openOrderEntry shows NotProvided.
TFormftgl::OrderEntryOpener &orderEntryOpener()
{
    static TFormftgl::OrderEntryOpener opener;
    return opener;
}
} // namespace

void TFormftgl::setOrderEntryOpener(OrderEntryOpener opener)
{
    orderEntryOpener() = std::move(opener);
}

TFormftgl::TFormftgl(QWidget *parent)
    : core::ChildWindow(parent), m_map(dbhouse().adoacccon), m_model(new tables::TableMapModel(this))
{
    setObjectName(QStringLiteral("Formftgl"));
    setWindowTitle(QStringLiteral("开台管理"));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setStyleSheet(QStringLiteral("QToolButton { min-width: 78px; min-height: 30px; font-weight: bold; }"));
    // Each call creates a text-only button and appends it to the bar, so the toolbar order is the
    // order of the calls below.
    auto tool = [this, bar](const char *name, const char *text) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(text));
        bar->addWidget(b);
        return b;
    };
    ToolButton1 = tool("ToolButton1", "开台");
    ToolButton2 = tool("ToolButton2", "消费录入");
    ToolButton5 = tool("ToolButton5", "刷新餐台");
    spSkinButton2 = tool("spSkinButton2", "开台取消");
    bar->addSeparator();
    ToolButton9 = tool("ToolButton9", "返回");

    Label3 = new QLabel(QStringLiteral("输入餐台号"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaximumWidth(120);
    Label3->setBuddy(Edit2);
    spSkinButton3 = new QPushButton(QStringLiteral("查询台号"), this);
    spSkinButton3->setObjectName(QStringLiteral("spSkinButton3"));
    Label1 = new QLabel(QStringLiteral("选择分"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("类餐台"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cb1 = new QComboBox(this);
    cb1->setObjectName(QStringLiteral("cb1"));
    cb1->setMaxVisibleItems(40);
    cb1->setMinimumWidth(120);
    spSkinButton1 = new QPushButton(QStringLiteral("分类查询"), this);
    spSkinButton1->setObjectName(QStringLiteral("spSkinButton1"));
    // autoDefault is cleared so neither button becomes a default button that Return could press.
    // Return in Edit2 is handled by its own returnPressed connection below.
    for (QPushButton *b : {spSkinButton3, spSkinButton1})
        b->setAutoDefault(false);

    auto *search = new QHBoxLayout;
    search->setSpacing(6);
    search->addWidget(Label3);
    search->addWidget(Edit2);
    search->addWidget(spSkinButton3);
    search->addSpacing(24);
    search->addWidget(Label1);
    search->addWidget(Label2);
    search->addWidget(cb1);
    search->addWidget(spSkinButton1);
    search->addStretch();

    auto *view = new ThumbnailView(this);
    ImageEnMView1 = view;
    ImageEnMView1->setObjectName(QStringLiteral("ImageEnMView1"));
    ImageEnMView1->setToolTip(QStringLiteral("双击可以录入餐台消费明细"));
    ImageEnMView1->setModel(m_model);
    ImageEnMView1->setStyleSheet(QStringLiteral("QListView { background: #dfe7ef; }"));
    view->setThumbnailSize(QSize(96, 96));

    MSNPopUp = new Notice(this);
    MSNPopUp->setObjectName(QStringLiteral("MSNPopUp"));
    MSNPopUp->setSize(140, 150);

    // Hidden controls.
    BitBtn1 = new QPushButton(QStringLiteral("BitBtn1"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("BitBtn2"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    ccb1 = new QCheckBox(QStringLiteral("启用自动刷新餐台空闲/占用"), this);
    ccb1->setObjectName(QStringLiteral("ccb1"));
    ccb1->setChecked(true);
    // Hidden, but still connected below, so a programmatic click on BitBtn1 reloads and one on
    // BitBtn2 searches. ccb1 starts checked, which is the state in which ccb1Click keeps Timer1
    // running.
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtn1, BitBtn2, ccb1})
        w->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 repeats every 8 s. Timer2 fires once, 500 ms after FormShow starts it.
    Timer1->setInterval(8000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    Timer2->setSingleShot(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(bar);
    layout->addLayout(search);
    layout->addWidget(ImageEnMView1, 1);

    connect(ToolButton1, &QToolButton::clicked, this, &TFormftgl::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TFormftgl::ToolButton2Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TFormftgl::ToolButton5Click);
    connect(spSkinButton2, &QToolButton::clicked, this, &TFormftgl::spSkinButton2Click);
    connect(ToolButton9, &QToolButton::clicked, this, &TFormftgl::ToolButton9Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormftgl::spSkinButton3Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormftgl::spSkinButton1Click);
    // Return with an empty number does nothing. Any other text runs the search.
    connect(Edit2, &QLineEdit::returnPressed, this, [this] {
        if (!Edit2->text().isEmpty())
            BitBtn2Click();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TFormftgl::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormftgl::BitBtn2Click);
    connect(ccb1, &QCheckBox::clicked, this, &TFormftgl::ccb1Click);
    connect(Timer1, &QTimer::timeout, this, &TFormftgl::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TFormftgl::Timer2Timer);
    connect(MSNPopUp, &Notice::clicked, this, &TFormftgl::MSNPopUpClick);
    // currentChanged also fires while showTables resets the model and restores the selection.
    // m_reselecting suppresses the pop-up for those programmatic changes.
    connect(ImageEnMView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!m_reselecting && current.isValid())
                    ImageEnMView1ImageSelect(current.row());
            });
    connect(ImageEnMView1, &QListView::doubleClicked, this, &TFormftgl::ImageEnMView1DblClick);
    resize(1000, 640);
}

TFormftgl::~TFormftgl() = default;

void TFormftgl::FormShow()
{
    // Reset so the first reload does not restore a selection left over from an earlier showing.
    SelectedTableIndex = -1;
    cb1->clear();
    core::guarded([this] { cb1->addItems(m_map.typeChoices()); });
    // If the type read failed or returned nothing, the all-types entry is still added. This
    // matters because BitBtn1Click treats index 0 as all types.
    if (cb1->count() == 0)
        cb1->addItem(tables::TableMap::AllTypes);
    cb1->setCurrentIndex(0);
    // The map stays empty until Timer2's first reload.
    m_model->setTables({});
    // The thumbnail frames: white, and green for the selected one.
    static_cast<ThumbnailView *>(ImageEnMView1)->setFrameColours(Qt::white, QColor(0x1f, 0xa8, 0x3c));
    Timer2->start();
    Timer1->start();
}

void TFormftgl::closeEvent(QCloseEvent *event)
{
    // Both timers stop so no reload runs after the window has closed.
    Timer1->stop();
    Timer2->stop();
    MSNPopUp->close();
    event->accept();
}

void TFormftgl::Timer2Timer()
{
    Timer2->stop();
    BitBtn1Click();
}

void TFormftgl::Timer1Timer()
{
    Timer1->stop();
}

void TFormftgl::ccb1Click()
{
    // ccb1 is hidden, so this only runs on a programmatic click. Checked keeps the periodic Timer1
    // going.
    if (ccb1->isChecked())
        Timer1->start();
    else
        Timer1->stop();
}

void TFormftgl::showTables(const QList<MapTable> &tables)
{
    // The selection is restored by row number, and only if that row still exists. For example,
    // with SelectedTableIndex 12 and a reload that returns 10 tables, nothing is selected,
    // SelectedTableIndex stays 12, and selectedTable() returns nullptr.
    m_reselecting = true;
    m_model->setTables(tables);
    if (SelectedTableIndex >= 0 && SelectedTableIndex < m_model->rowCount())
        ImageEnMView1->setCurrentIndex(m_model->index(SelectedTableIndex));
    m_reselecting = false;
}

void TFormftgl::BitBtn1Click()
{
    if (cb1->currentIndex() < 0)
        cb1->setCurrentIndex(0);
    // Index 0 means all types whatever its text. Any other index filters by the shown type name.
    const QString type = cb1->currentIndex() == 0 ? tables::TableMap::AllTypes : cb1->currentText();
    // If the reload fails, guarded reports it and showTables is not reached, so the previous
    // thumbnails stay.
    core::guarded([&] { showTables(m_map.reload(type)); });
}

void TFormftgl::BitBtn2Click()
{
    core::guarded([this] { showTables(m_map.search(Edit2->text())); });
}

void TFormftgl::ToolButton5Click()
{
    // Restarting Timer1 makes its 8 s interval count from this reload.
    Timer1->stop();
    BitBtn1Click();
    Timer1->start();
}

void TFormftgl::spSkinButton1Click()
{
    if (cb1->currentIndex() < 0)
        cb1->setCurrentIndex(0);
    Timer1->stop();
    BitBtn1Click();
    Timer1->start();
}

void TFormftgl::spSkinButton3Click()
{
    BitBtn2Click();
}

const MapTable *TFormftgl::selectedTable() const
{
    return m_model->tableAt(SelectedTableIndex);
}

void TFormftgl::ImageEnMView1ImageSelect(int index)
{
    // A selection signal on an empty map is ignored.
    if (m_model->rowCount() == 0)
        return;
    SelectedTableIndex = index;
    const MapTable *t = selectedTable();
    if (!t)
        return;
    try {
        // nullopt means no details were found for the number, and then no pop-up is shown.
        const std::optional<tables::TableDetails> d = m_map.details(t->fjh);
        if (!d)
            return;
        const tables::PopupText text = tables::TableMap::popupText(*d, core::now());
        // The previous pop-up closes first, so only one is ever on screen.
        MSNPopUp->close();
        MSNPopUp->showMessage(text.title, text.body, 4);
    } catch (const db::DbError &e) {
        db::logCaught(lcWindows, u"the reservation pop-up"_s, e);
        // The pop-up is a courtesy; a failure to fill it is not the operator's concern.
    }
}

void TFormftgl::MSNPopUpClick()
{
    MSNPopUp->close();
}

bool TFormftgl::openDialog(const MapTable &table, TableState readState)
{
    // The modal dialog lives on the stack. The state read by the caller goes in as ReadState, and
    // the result is whether the dialog opened the table.
    TFormktgl dialog(this);
    dialog.Edit3->setText(table.caption());
    dialog.ReadState = readState;
    dialog.exec();
    return dialog.opened();
}

void TFormftgl::confirmReservation(const MapTable &table)
{
    QString question;
    // If the question cannot be read, nothing is asked or opened.
    if (!core::guarded([&] { question = m_map.reservationQuestion(table.fjh); }))
        return;
    // No is the default button, so a stray Return does not open the table.
    if (core::showMessage(QStringLiteral("询问"), question, core::PromptIcon::Question, core::Yes | core::No,
                          core::No) != core::Yes)
        return;
    // Today's reservations of the table go only when the dialog opened it.
    openDialog(table, TableState::Reserved);
}

void TFormftgl::openOrderEntry(const MapTable &table)
{
    OrderEntryRequest request;
    // The number is trimmed before the total lookup and the hand-over, while the caption is passed
    // as the model gives it.
    request.fjh = table.fjh.trimmed();
    request.caption = table.caption();
    // The total is read before the opener is checked, so a database failure stops here with its
    // own message.
    if (!core::guarded([&] { request.total = m_map.linesTotal(request.fjh); }))
        return;
    if (!orderEntryOpener()) {
        core::showPlain(NotProvided);
        return;
    }
    orderEntryOpener()(this, request);
}

void TFormftgl::ImageEnMView1DblClick()
{
    const MapTable *selected = selectedTable();
    if (!selected)
        return;
    MSNPopUp->close();
    // A copy is taken because `selected` points into the model, which the reloads below replace.
    const MapTable table = *selected;
    std::optional<TableState> state;
    // The state is read fresh from the database rather than taken from the thumbnail. nullopt
    // means the table has no row any more.
    if (!core::guarded([&] { state = m_map.stateOf(table.fjh); }))
        return;
    // Free opens the dialog and reloads. Reserved asks first with Timer1 paused. Any other known
    // state goes to order entry without a reload.
    if (state == TableState::Free) {
        openDialog(table, TableState::Free);
        BitBtn1Click();
    } else if (state == TableState::Reserved) {
        Timer1->stop();
        confirmReservation(table);
        BitBtn1Click();
        Timer1->start();
    } else if (state) {
        Timer1->stop();
        openOrderEntry(table);
        Timer1->start();
    } else {
        // The table was deleted meanwhile.
        BitBtn1Click();
    }
}

void TFormftgl::ToolButton1Click()
{
    const MapTable *selected = selectedTable();
    if (!selected) {
        core::showPlain(QStringLiteral("请您先选择一个餐台！"));
        return;
    }
    Timer1->stop();
    const MapTable table = *selected;
    std::optional<TableState> state;
    // Even if the state read fails, the map is still reloaded and Timer1 restarted below.
    if (core::guarded([&] { state = m_map.stateOf(table.fjh); })) {
        if (state == TableState::Free)
            openDialog(table, TableState::Free);
        else if (state == TableState::Reserved)
            confirmReservation(table);
        else if (state)
            core::showPlain(QStringLiteral("此餐台已占用！"));
    }
    BitBtn1Click();
    Timer1->start();
}

void TFormftgl::ToolButton2Click()
{
    const MapTable *selected = selectedTable();
    if (!selected)
        return;
    const MapTable table = *selected;
    std::optional<TableState> state;
    if (!core::guarded([&] { state = m_map.stateOf(table.fjh); }))
        return;
    // A free table must be opened before orders can be entered. A missing table (nullopt) is
    // passed over silently.
    if (state == TableState::Free) {
        core::showPlain(QStringLiteral("请先开台！"));
        return;
    }
    if (state)
        openOrderEntry(table);
}

void TFormftgl::spSkinButton2Click()
{
    const MapTable *selected = selectedTable();
    if (!selected) {
        core::showPlain(QStringLiteral("请您先选择一个台号！"));
        return;
    }
    const MapTable table = *selected;
    // A password form kept by the window registry is reused if one exists. Otherwise a temporary
    // one is shown for this check.
    auto *kept = qobject_cast<TFormqxmm *>(core::WindowRegistry::instance().keptForm(QStringLiteral("Formqxmm")));
    bool passwordOk = false;
    if (kept) {
        kept->exec();
        passwordOk = kept->passwordOk();
    } else {
        TFormqxmm password(this);
        password.exec();
        passwordOk = password.passwordOk();
    }
    if (!passwordOk)
        return;
    tables::CancelOutcome outcome = tables::CancelOutcome::Allowed;
    // checkCancel refuses early, before the confirmation question. cancelOpened below gives its
    // own outcome after the operator has confirmed.
    if (!core::guarded([&] { outcome = m_map.checkCancel(table.fjh); }))
        return;
    if (outcome != tables::CancelOutcome::Allowed) {
        core::showPlain(tables::TableMap::messageFor(outcome));
        return;
    }
    if (!core::askYesNo(QStringLiteral("您确定要取消台号为：") + table.caption() + QStringLiteral("的开台吗")))
        return;
    if (!core::guarded([&] { outcome = m_map.cancelOpened(table.fjh); }))
        return;
    // ChangedMeanwhile shows its message but still reloads, so the map shows the table's current
    // state. Every other refusal returns without reloading.
    if (outcome != tables::CancelOutcome::Cancelled) {
        core::showPlain(tables::TableMap::messageFor(outcome));
        if (outcome != tables::CancelOutcome::ChangedMeanwhile)
            return;
    }
    BitBtn1Click();
}

void TFormftgl::ToolButton9Click()
{
    core::closeChildWindow(this);
}
