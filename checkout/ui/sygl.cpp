/*
 * Builds and runs the cashier's desk window. Its three grids show the shared datasets qdxcx, qzb
 * and qqd; each dataset is reopened with a CashierDesk statement and then displayed through its
 * QueryModel. Every change of the work list follows the same path: m_stale.readBeforeWrite, the
 * dataset and row checks, deskFree for the workstation lock, then changeDesk. changeDesk runs the
 * change inside m_stale.write and reports the resulting DeskOutcome through showOutcome. m_holds
 * records whether this desk holds the lock and is cleared whenever an outcome says another
 * workstation does. Closing, by close event or by destruction, runs FormClose only once: it closes
 * the datasets, empties the models and releases the lock if it is held.
 */
#include "checkout/ui/sygl.h"
#include "core/ui/dbguard.h"
#include "core/ui/controls.h"
#include "core/log.h"
#include "checkout/cashierdesk.h"
#include "checkout/checkoutlock.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/globalsettings.h"
#include "core/ui/gridmodels.h"
#include "checkout/ui/qrjz.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QColor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSysInfo>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using checkout::CashierDesk;
using checkout::CheckoutLock;
using checkout::DeskOutcome;
using checkout::LockOutcome;

namespace {

// The work lines: sold lines in the desk's dark colour, returns, gifts and
// zero amounts in red.
class WorkLinesModel : public core::QueryModel
{
public:
    // The model keeps its own reference to the query, so data() can read sl and xsje for any row
    // whatever column is being drawn. The query must outlive the model.
    WorkLinesModel(db::Query &query, QList<core::GridColumn> columns, QObject *parent)
        : core::QueryModel(query, std::move(columns), parent), m_query(query) {}

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ForegroundRole && index.isValid()) {
            const double sl = db::Query::realOf(m_query.valueAt(index.row(), u"sl"_s));
            const Money xsje = db::Query::moneyOf(m_query.valueAt(index.row(), u"xsje"_s));
            // A line is dark only when both its quantity and its amount are above zero. For
            // example, sl 2 with xsje 0, or sl -1 with a positive amount, is shown in red.
            return sl > 0 && xsje > Money() ? QColor(0x60, 0x59, 0x4A) : QColor(Qt::red);
        }
        // The first column has a grey background in every row, whatever its colour of text.
        if (role == Qt::BackgroundRole && index.isValid() && index.column() == 0)
            return QColor(0xE3, 0xE3, 0xE3);
        return core::QueryModel::data(index, role);
    }

private:
    db::Query &m_query;
};

QGroupBox *group(const QString &caption, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setStyleSheet(u"QGroupBox { font-weight: bold; }"_s);
    return box;
}

QLabel *blueHint(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(u"QLabel { color: #1030c0; font-weight: normal; }"_s);
    return l;
}

// Every desk grid is read-only, selects one whole row at a time and shows no row numbers.
QTableView *grid(const QString &name, QWidget *parent)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(24);
    g->horizontalHeader()->setHighlightSections(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace

TFormsygl::TFormsygl(QWidget *parent)
    : core::ChildWindow(parent), m_stale([this] { readDesk(); }, [this] { Edit1->clear(); })
{
    setObjectName(u"Formsygl"_s);
    setWindowTitle(u"前台收银管理"_s);
    // The lock is created from this machine's host name and the current operator; desk() and the
    // checkout dialog share it.
    m_lock = std::make_unique<CheckoutLock>(dbhouse().adoacccon, QSysInfo::machineHostName(), vars().CurrentOperator);

    QHBoxLayout *top = buildTopPanel();
    QGroupBox *candidates = buildCandidates();
    QGroupBox *prepared = buildPreparedTables();
    QGroupBox *lines = buildWorkLines();

    auto *body = new QHBoxLayout;
    body->addWidget(candidates, 2);
    body->addWidget(prepared, 2);
    body->addWidget(lines, 7);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    buildPopupMenu();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    // FormShow starts the timer and the timer stops itself at its first timeout, so Edit1 receives
    // focus once, 600 ms after the desk is shown.
    Timer1->setInterval(600);

    connectHandlers();
}

// Top panel.
QHBoxLayout *TFormsygl::buildTopPanel()
{
    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"优惠"_s, core::ListButton);
    // The 优惠 button is built and connected but stays hidden.
    spSkinButton1->setVisible(false);
    spSkinButton2 = core::control<QPushButton>(this, u"spSkinButton2"_s, u"结帐 (F7)"_s, core::ListButton);
    spSkinButton3 = core::control<QPushButton>(this, u"spSkinButton3"_s, u"返回 (F5)"_s, core::ListButton);
    spSkinButton4 = core::control<QPushButton>(this, u"spSkinButton4"_s, u"帮助&H"_s, core::ListButton);
    lsd = new QLabel(this);
    lsd->setObjectName(u"lsd"_s);
    lsd->setStyleSheet(u"QLabel { color: #c00000; font-weight: bold; }"_s);
    lsd->setVisible(false);
    auto *top = new QHBoxLayout;
    top->addWidget(spSkinButton1);
    top->addWidget(spSkinButton2);
    top->addWidget(spSkinButton3);
    top->addWidget(spSkinButton4);
    for (QPushButton *b : {spSkinButton1, spSkinButton2, spSkinButton3, spSkinButton4})
        b->setFixedWidth(110);
    top->addSpacing(20);
    top->addWidget(lsd);
    top->addStretch(1);
    return top;
}

// Candidates.
QGroupBox *TFormsygl::buildCandidates()
{
    auto *candidates = group(u"待选餐台"_s, this);
    candidates->setObjectName(u"GroupBox1"_s);
    Label1 = new QLabel(u"餐台号"_s, candidates);
    Label1->setObjectName(u"Label1"_s);
    Edit1 = new QLineEdit(candidates);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setMaxLength(50);
    Label1->setBuddy(Edit1);
    spSkinButton5 = core::control<QPushButton>(candidates, u"spSkinButton5"_s, u"确定"_s, core::ListButton);
    auto *byNumber = new QHBoxLayout;
    byNumber->addWidget(Label1);
    byNumber->addWidget(Edit1, 1);
    byNumber->addWidget(spSkinButton5);
    DBGrid1 = grid(u"DBGrid1"_s, candidates);
    m_candidates = new core::QueryModel(dbhouse().dataset(u"qdxcx"_s), {{u"fjh"_s, u"餐台号"_s}, {u"fjmc"_s, u"餐台名称"_s}},
                                  this);
    DBGrid1->setModel(m_candidates);
    auto *left = new QVBoxLayout(candidates);
    left->addLayout(byNumber);
    left->addWidget(DBGrid1, 1);
    left->addWidget(blueHint(u"提示:请双击列表中的记录！"_s, candidates));
    return candidates;
}

// Prepared tables.
QGroupBox *TFormsygl::buildPreparedTables()
{
    auto *prepared = group(u"准备结帐餐台"_s, this);
    prepared->setObjectName(u"GroupBox2"_s);
    DBGrid2 = grid(u"DBGrid2"_s, prepared);
    m_prepared = new core::QueryModel(dbhouse().dataset(u"qzb"_s), {{u"fjh"_s, u"房间号"_s}, {u"fjmc"_s, u"房间名称"_s}}, this);
    DBGrid2->setModel(m_prepared);
    auto *middle = new QVBoxLayout(prepared);
    middle->addWidget(DBGrid2, 1);
    middle->addWidget(blueHint(u"提示:双击取消列表中的记录"_s, prepared));
    return prepared;
}

// Work lines.
QGroupBox *TFormsygl::buildWorkLines()
{
    auto *lines = group(u"消费清单"_s, this);
    lines->setObjectName(u"GroupBox3"_s);
    DBGrid3 = grid(u"DBGrid3"_s, lines);
    QFont bold = DBGrid3->font();
    bold.setBold(true);
    bold.setPixelSize(14);
    DBGrid3->setFont(bold);
    // xmmcbz is the third column, which is WorkLineNameColumn (2) and is stretched by
    // fitWorkLineColumns; reordering these columns requires changing that constant.
    m_lines = new WorkLinesModel(dbhouse().dataset(u"qqd"_s),
                                 {{u"xh"_s, u"序号"_s},
                                  {u"fjh"_s, u"餐台号"_s},
                                  {u"xmmcbz"_s, u"项目名称"_s},
                                  {u"sl"_s, u"数量/小时"_s},
                                  {u"yfhdj"_s, u"单价"_s, core::GridColumn::Money},
                                  {u"xsje"_s, u"金额"_s, core::GridColumn::Money},
                                  {u"djsj"_s, u"登记时间"_s, core::GridColumn::DateTime},
                                  {u"czy"_s, u"记帐人"_s}},
                                 this);
    DBGrid3->setModel(m_lines);
    Label2 = new QLabel(u"合计金额："_s, lines);
    Label2->setObjectName(u"Label2"_s);
    lhj = new QLabel(lines);
    lhj->setObjectName(u"lhj"_s);
    lhj->setStyleSheet(u"QLabel { color: #1030c0; font-weight: bold; font-size: 16px; }"_s);
    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(Label2);
    totalRow->addWidget(lhj);
    totalRow->addSpacing(20);
    auto *right = new QVBoxLayout(lines);
    right->addWidget(DBGrid3, 1);
    right->addLayout(totalRow);
    return lines;
}

// The popup menu's items are never shown (the menu does not open); their
// shortcuts work anywhere in the desk.
void TFormsygl::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    N1 = new QAction(u"结帐"_s, this);
    N1->setObjectName(u"N1"_s);
    N1->setShortcut(QKeySequence(Qt::Key_F7));
    N2 = new QAction(u"返回"_s, this);
    N2->setObjectName(u"N2"_s);
    N2->setShortcut(QKeySequence(Qt::Key_F5));
    for (QAction *a : {N1, N2}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        PopupMenu1->addAction(a);
        // Adding the actions to the window is what activates their shortcuts, because the menu
        // itself is never shown.
        addAction(a);
    }
}

// Every control and action to its handler.
void TFormsygl::connectHandlers()
{
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFormsygl::DBGrid1DblClick);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormsygl::spSkinButton5Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFormsygl::Edit1KeyPress);
    connect(DBGrid2, &QTableView::doubleClicked, this, &TFormsygl::DBGrid2DblClick);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormsygl::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormsygl::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormsygl::spSkinButton3Click);
    connect(spSkinButton4, &QPushButton::clicked, this, [] { core::showHelp(12); });
    connect(N1, &QAction::triggered, this, &TFormsygl::N1Click);
    connect(N2, &QAction::triggered, this, &TFormsygl::N2Click);
    connect(Timer1, &QTimer::timeout, this, &TFormsygl::Timer1Timer);
}

TFormsygl::~TFormsygl()
{
    // A desk destroyed without a close event still closes its datasets and releases the lock;
    // m_closed stops a second run after closeEvent.
    FormClose();
}

// Each call builds a new CashierDesk on the shared lock with the current operator and the current
// full- and half-hour minute settings.
CashierDesk TFormsygl::desk() const
{
    const TGlobal &settings = GlobalSettings();
    return CashierDesk(dbhouse().adoacccon, *m_lock,
                       checkout::DeskSettings{vars().CurrentOperator, settings.FullHourMinutes,
                                              settings.HalfHourMinutes});
}

void TFormsygl::FormShow()
{
    // The lock is taken first because only a holder rebuilds the candidates. A HeldElsewhere
    // answer here clears m_holds without a message, whereas any other outcome goes to showOutcome,
    // which stays silent only for Done.
    takeDesk();
    if (m_holds)
        core::guarded([&] {
            const DeskOutcome outcome = desk().rebuildCandidates(core::now());
            if (outcome == DeskOutcome::HeldElsewhere)
                m_holds = false;
            else
                showOutcome(int(outcome));
        });
    reopenPrepared();
    reopenWorkLines(false);
    refreshTotal();
    reopenCandidates();
    // showHolder runs after the lists are open and reflects m_holds as it stands after the
    // rebuild.
    showHolder();
    Timer1->start();
}

void TFormsygl::takeDesk()
{
    m_holds = false;
    core::guarded([&] {
        // A first acquire that holds ends the attempt. Otherwise the holder is read, and an empty
        // holder means the lock was freed meanwhile, so one more acquire is tried without asking.
        if (m_lock->acquire(core::now()) == LockOutcome::Held) {
            m_holds = true;
            return;
        }
        const checkout::DeskHolder seen = m_lock->holder();
        if (seen.isEmpty()) {
            m_holds = m_lock->acquire(core::now()) == LockOutcome::Held;
            return;
        }
        // Declining leaves m_holds false, so the desk only shows the lists and refuses changes
        // through deskFree.
        if (!core::askYesNo(CheckoutLock::takeOverQuestion(seen), u"系统提示"_s))
            return;
        const LockOutcome outcome = m_lock->takeOver(seen, core::now());
        m_holds = outcome == LockOutcome::Held;
        // On failure the message names the holder read after the takeover attempt, which can
        // differ from the one the cashier was asked about.
        if (!m_holds)
            core::showPlain(CheckoutLock::heldElsewhereMessage(m_lock->holder()));
    });
}

bool TFormsygl::deskFree()
{
    if (m_holds)
        return true;
    checkout::DeskHolder holder;
    // If reading the holder fails, deskFree returns false without a message and without updating
    // the banner.
    if (!core::guarded([&] {
            holder = m_lock->holder();
            // The other desk closed meanwhile: this one takes it.
            if (holder.isEmpty())
                m_holds = m_lock->acquire(core::now()) == LockOutcome::Held;
        }))
        return false;
    // The banner is updated whether or not the acquire succeeded, so it disappears once this desk
    // takes the lock.
    showHolder();
    if (!m_holds)
        core::showPlain(CheckoutLock::heldElsewhereMessage(holder));
    return m_holds;
}

void TFormsygl::showHolder()
{
    if (m_holds) {
        lsd->setVisible(false);
        return;
    }
    checkout::DeskHolder holder;
    core::guarded([&] { holder = m_lock->holder(); });
    lsd->setText(CheckoutLock::heldElsewhereMessage(holder));
    lsd->setVisible(true);
}

// The outcome arrives as an int so that the change callables can return it through
// std::function<int()>. Only Done gives true; every other outcome returns false, and one without a
// message text returns false silently.
bool TFormsygl::showOutcome(int value)
{
    const auto outcome = DeskOutcome(value);
    if (outcome == DeskOutcome::Done)
        return true;
    if (outcome == DeskOutcome::HeldElsewhere) {
        // Another workstation holds the desk: m_holds is dropped before the holder is named, so
        // that showHolder shows the banner.
        m_holds = false;
        checkout::DeskHolder holder;
        core::guarded([&] { holder = m_lock->holder(); });
        core::showPlain(CheckoutLock::heldElsewhereMessage(holder));
        showHolder();
        return false;
    }
    const QString text = CashierDesk::messageFor(outcome);
    if (!text.isEmpty())
        core::showPlain(text);
    return false;
}

namespace {
// Opens one of the desk's datasets with its statement; throws db::DbError.
void openDataset(const QString &name, const QString &sql)
{
    db::Query &q = dbhouse().dataset(name);
    q.setSql(sql);
    q.open();
}
} // namespace

void TFormsygl::reopenCandidates()
{
    core::guarded([&] { openDataset(u"qdxcx"_s, CashierDesk::candidatesSql()); });
    // The model is reloaded even when opening failed, so the grid shows whatever the dataset holds
    // afterwards.
    m_candidates->reload();
}

void TFormsygl::reopenPrepared()
{
    core::guarded([&] { openDataset(u"qzb"_s, CashierDesk::preparedSql()); });
    m_prepared->reload();
}

void TFormsygl::reopenWorkLines(bool byTable)
{
    core::guarded([&] {
        // byTable chooses the work-lines-by-table statement; false uses the general work-lines
        // statement.
        openDataset(u"qqd"_s, byTable ? CashierDesk::workLinesByTableSql() : CashierDesk::workLinesSql());
    });
    m_lines->reload();
    fitWorkLineColumns();
}

void TFormsygl::fitWorkLineColumns()
{
    // Every column as wide as its widest text with room around it; the item
    // name takes what is left, so long names and amounts stay readable.
    QHeaderView *header = DBGrid3->horizontalHeader();
    DBGrid3->resizeColumnsToContents();
    for (int c = 0; c < m_lines->columnCount(); ++c)
        header->resizeSection(c, header->sectionSize(c) + 16);
    // Stretching of the last column is turned off so that only the name column takes the spare
    // width.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(WorkLineNameColumn, QHeaderView::Stretch);
}

void TFormsygl::refreshTotal()
{
    // A failed total read leaves lhj with its previous text.
    core::guarded([&] { lhj->setText(desk().total().toPlainString()); });
}

void TFormsygl::DBGrid1DblClick()
{
    db::Query &q = dbhouse().dataset(u"qdxcx"_s);
    const int row = DBGrid1->currentIndex().row();
    // The guards run in this order: a false from m_stale.readBeforeWrite, a closed or empty
    // dataset or no current row each stop the action quietly, and only then is the lock checked,
    // which may show a message.
    if (!m_stale.readBeforeWrite() || !q.isOpen() || q.isEmpty() || row < 0 || !deskFree())
        return;
    const QString fjh = db::Query::textOf(q.valueAt(row, u"fjh"_s));
    // Only an addition that was done reads the lists and the total again.
    if (changeDesk([&] { return int(desk().addCandidate(fjh, core::now())); }))
        showDeskAgain();
}

bool TFormsygl::changeDesk(const std::function<int()> &change)
{
    // The outcome starts as Failed so that showOutcome never receives an unset value.
    int outcome = int(DeskOutcome::Failed);
    if (!m_stale.write([&] { outcome = change(); }))
        return false;
    return showOutcome(outcome);
}

void TFormsygl::showDeskAgain()
{
    // readDesk throws on database errors, and guarded takes care of them here.
    core::guarded([&] { readDesk(); });
}

void TFormsygl::readDesk()
{
    // The grids show what the datasets hold, whether every read succeeded or not.
    const auto reload = [this] {
        m_lines->reload();
        fitWorkLineColumns();
        m_prepared->reload();
        m_candidates->reload();
    };
    // Statements are opened in the order lines, prepared, candidates, then the total is read. On a
    // database error the grids are still reloaded before the error is rethrown to the caller.
    try {
        openDataset(u"qqd"_s, CashierDesk::workLinesByTableSql());
        openDataset(u"qzb"_s, CashierDesk::preparedSql());
        openDataset(u"qdxcx"_s, CashierDesk::candidatesSql());
        lhj->setText(desk().total().toPlainString());
    } catch (const db::DbError &) {
        reload();
        throw;
    }
    reload();
}

void TFormsygl::spSkinButton5Click()
{
    if (!m_stale.readBeforeWrite())
        return;
    // The typed number is passed on untrimmed; trimming is used only to detect an empty entry.
    const QString typed = Edit1->text();
    if (typed.trimmed().isEmpty()) {
        core::showPlain(CashierDesk::messageFor(DeskOutcome::NoTableNumber));
        return;
    }
    if (!deskFree())
        return;
    const bool done = changeDesk([&] { return int(desk().addByNumber(typed, core::now())); });
    // When the desk is stale after the change, none of the reopening below takes place.
    if (m_stale.isStale())
        return;
    if (done) {
        // A done addition reopens the work lines with the by-table statement along with the
        // prepared tables and the total. Candidates are reopened in either case.
        reopenWorkLines(true);
        reopenPrepared();
        refreshTotal();
    }
    reopenCandidates();
}

void TFormsygl::Edit1KeyPress()
{
    spSkinButton5Click();
}

void TFormsygl::DBGrid2DblClick()
{
    db::Query &q = dbhouse().dataset(u"qzb"_s);
    const int row = DBGrid2->currentIndex().row();
    if (!m_stale.readBeforeWrite() || !q.isOpen() || q.isEmpty() || row < 0 || !deskFree())
        return;
    const QString fjh = db::Query::textOf(q.valueAt(row, u"fjh"_s));
    if (!changeDesk([&] { return int(desk().removePrepared(fjh, core::now())); }))
        return;
    // A done removal reopens every list, with the general work-line statement, and then the total.
    reopenCandidates();
    reopenWorkLines(false);
    reopenPrepared();
    refreshTotal();
}

void TFormsygl::spSkinButton2Click()
{
    // 结帐 refreshes the total before checking out, whereas F7 (N1Click) refuses an empty total
    // without refreshing it.
    refreshTotal();
    openCheckout();
}

void TFormsygl::N1Click()
{
    if (!m_stale.readBeforeWrite())
        return;
    // lhj is empty after any checkout attempt, because openCheckout clears it, and before any
    // total has been read.
    if (lhj->text().isEmpty()) {
        core::showPlain(u"合计金额为零，不能结账"_s);
        return;
    }
    openCheckout();
}

void TFormsygl::openCheckout()
{
    if (!m_stale.readBeforeWrite())
        return;
    int lines = 0;
    // A failed count or a count of zero ends the checkout silently.
    if (!core::guarded([&] { lines = desk().workLineCount(); }) || lines == 0)
        return;
    if (!deskFree())
        return;
    checkout::PreparedTable first;
    // The first prepared table fills the dialog's name and number fields; if the read fails, a
    // default PreparedTable's fields are used.
    core::guarded([&] { first = desk().firstPrepared(); });
    // The dialog shares this desk's lock, and its posting outcome is read before it is deleted.
    auto *dialog = new TFormqrjz(*m_lock, this);
    dialog->Edit4->setText(first.fjmc);
    dialog->Edit6->setText(first.fjh);
    dialog->Edit5->setText(lhj->text());
    dialog->Edit1->clear();
    dialog->Edit2->clear();
    const bool posted = dialog->exec() == QDialog::Accepted;
    const bool unknown = dialog->postingOutcomeUnknown();
    delete dialog;
    // The total is cleared after every checkout, accepted or not, so F7 refuses until the total is
    // read again.
    lhj->clear();
    if (unknown) {
        // When the posting's outcome cannot be told, the desk is marked stale instead of reopening
        // the lists, and the table map is reloaded.
        m_stale.outcomeUnknown();
        core::ReloadTableMap();
        return;
    }
    if (posted) {
        // The bill is settled: the emptied work list, the freed tables.
        reopenCandidates();
        reopenWorkLines(false);
        reopenPrepared();
        core::ReloadTableMap();
    }
}

void TFormsygl::spSkinButton3Click()
{
    core::closeChildWindow(this);
}

void TFormsygl::N2Click()
{
    spSkinButton3Click();
}

void TFormsygl::spSkinButton1Click()
{
    // The manual discount authorisation opens here once it is provided.
    if (core::WindowRegistry::instance().isProvided(u"TFormsgyh"_s))
        core::WindowRegistry::instance().runModal(u"TFormsgyh"_s, this);
}

void TFormsygl::Timer1Timer()
{
    // The timer fires once only: it stops itself before focusing Edit1.
    Timer1->stop();
    Edit1->setFocus();
}

void TFormsygl::closeEvent(QCloseEvent *event)
{
    // A closed desk also reloads the table map, which destruction alone does not do.
    FormClose();
    event->accept();
    core::ReloadTableMap();
}

void TFormsygl::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    for (const char *name : {"qzb", "qdxcx", "qqd"})
        dbhouse().dataset(QString::fromLatin1(name)).close();
    // The models are reloaded after their datasets close, so the grids drop the rows of the closed
    // queries.
    m_candidates->reload();
    m_prepared->reload();
    m_lines->reload();
    if (m_holds) {
        try {
            m_lock->release();
        } catch (const db::DbError &e) {
            db::logCaught(lcWindows, u"releasing the cashier's desk"_s, e);
            // A lock left behind is taken over at the next opening.
        }
    }
}
