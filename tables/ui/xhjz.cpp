/*
 * The order-entry dialog for one table. The left panel searches the shared "qsfxm" item dataset by
 * text and by category, and adds the chosen item with a quantity. The right panel shows the
 * table's lines from txhlsb, which are edited in place and posted when the cursor leaves a line.
 * Every database action goes through a fresh OrderLines that carries the serial read when the
 * window was shown, and child dialogs get the same serial. After an add whose outcome is unknown,
 * m_stale holds further adds until the lines have been read again. Kitchen printing reads the
 * unsent lines into qcb and marks only the printed ones as sent.
 */
#include "tables/ui/xhjz.h"
#include "core/log.h"
#include "core/context.h"
#include "platform/report/datasource.h"
#include "core/ui/controls.h"
#include "core/ui/dbguard.h"
#include "core/ui/printednotice.h"
#include "core/db/dbtime.h"
#include "core/dbhouse.h"
#include "core/ui/gridmodels.h"
#include "tables/ui/gzsckbbtong2.h"
#include "tables/ui/ktxg.h"
#include "core/ui/numberedit.h"
#include "tables/orderlines.h"
#include "tables/ui/scpzxhfm.h"
#include "tables/ui/tc.h"
#include "tables/ui/tdgl.h"
#include "core/ui/widgetparts.h"
#include "tables/ui/zsgl.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using tables::OrderLines;
using tables::OrderOutcome;

namespace {
const QString NothingToPrint = QStringLiteral("没有您需要打印的数据！");
const QString PrintFailed = QStringLiteral("厨部打印失败，请检查打印机！");
// Both the flags of OrderLinesGridModel and lineToMark test whether xmmcbz contains these marks.
const QString ReturnMark = QStringLiteral("退单");
const QString GiftMark = QStringLiteral("赠送");
// Lines with an amount are drawn dark grey, returned, gifted and zero lines red.
const QColor PaidColour(0x60, 0x59, 0x4A);
const QColor OtherColour(Qt::red);

// The hour is written without a leading zero, so five past nine in the morning prints as 9:05:07.
QString printTime()
{
    return core::now().toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
}
} // namespace

// The lines grid: the table's lines with their colours; taste notes and the
// other free columns are typed in place and saved when the cursor leaves the
// line. The name of a returned or gifted line keeps its mark, which the
// return and the gift go by.
class OrderLinesGridModel : public core::PostingGridModel
{
public:
    // The model keeps a reference to the same table object it posts to, so that colours and flags
    // read the stored row directly; that table must outlive the model.
    OrderLinesGridModel(db::TableObject &table, QList<core::GridColumn> columns, QObject *parent)
        : core::PostingGridModel(table, std::move(columns), parent), m_table(table)
    {
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Rows beyond the table's row count fall through to the base model's colouring.
        if (role == Qt::ForegroundRole && index.isValid() && index.row() < m_table.rowCount()) {
            const double sl = db::Query::realOf(m_table.valueAt(index.row(), QStringLiteral("Sl")));
            const Money amount = db::Query::moneyOf(m_table.valueAt(index.row(), QStringLiteral("Xsje")));
            // Both tests must hold: Sl 2 with Xsje 0 is drawn red, and so is Sl 0 with any amount.
            return QBrush(sl > 0 && amount > Money() ? PaidColour : OtherColour);
        }
        return core::PostingGridModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = core::PostingGridModel::flags(index);
        // Only the name column is locked; the other columns of a marked line stay editable.
        if (index.isValid() && index.row() < m_table.rowCount()
            && column(index.column()).field == QLatin1String("xmmcbz")) {
            const QString stored = db::Query::textOf(m_table.valueAt(index.row(), QStringLiteral("xmmcbz")));
            if (stored.contains(ReturnMark) || stored.contains(GiftMark))
                f &= ~Qt::ItemIsEditable;
        }
        return f;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        bool done = false;
        // A database error thrown while posting is caught by guarded, and the edit is then
        // reported as not done.
        core::guarded([&] { done = core::PostingGridModel::setData(index, value, role); });
        return done;
    }

private:
    db::TableObject &m_table;
};

// Returns one function-local static, so every caller shares the same pair: the first function
// previews a report and the second prints it directly through core::printAndTell.
TFormxhjz::Printing &TFormxhjz::Printing::current()
{
    static Printing printing{
        [](const report::Report &r, const report::DataSource &d, QWidget *parent) {
            return report::previewForPrinting(r, d, parent);
        },
        [](const report::Report &r, const report::DataSource &d) { return core::printAndTell(r, d); },
    };
    return printing;
}

// CustomizeWindowHint with only the title hint leaves the title bar without its system buttons, so
// the window is left through its own buttons and keys.
TFormxhjz::TFormxhjz(QWidget *parent)
    : core::ShownOnce<QDialog>(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_stale(
          [this] {
              // After an unknown outcome, m_stale is given this way to catch up: the lines with
              // the cursor on the last one, then the total as the database now has it.
              readLines(true);
              lhj->setText(orderLines().total(tableNumber()).toString(2));
          },
          [this] {
              // The second action clears the search and the quantity.
              Edit1->clear();
              Edit2->clear();
          })
{
    setObjectName(QStringLiteral("Formxhjz"));
    setWindowTitle(QStringLiteral("录入消费数据"));

    // The order matters: buildLinePanel parents GroupBox2 to GroupBox1's parent, so GroupBox1 must
    // already exist.
    buildItemPanel();
    buildLinePanel();
    buildHiddenControls();
    buildPopupMenu();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(GroupBox1, 4);
    layout->addWidget(GroupBox2, 7);


    connectHandlers();
    connectFunctionKeys();
    // This call must come after every build call, because event filters are installed only on the
    // children that exist at this point.
    routeArrowAndEnterKeys();

    resize(1180, 680);
}

// Items: the search, the quantity, the category and the item list.
void TFormxhjz::buildItemPanel()
{
    GroupBox1 = new QGroupBox(QStringLiteral("消费项目清单"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(QStringLiteral("拼音检索码/名称"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2 = new QLabel(QStringLiteral("消费数量"), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new NumberEdit(GroupBox1);  // digits and the point; Enter is handled by the window
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // The quantity editor refuses bad input with the same message OrderLines gives for a refused
    // quantity.
    Edit2->setRefusalMessage(OrderLines::messageFor(OrderOutcome::QuantityInvalid));
    Label3 = new QLabel(QStringLiteral("查看类别"), GroupBox1);
    Label3->setObjectName(QStringLiteral("Label3"));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMaxVisibleItems(15);
    // Not the dialog's default button: Enter elsewhere (the lines grid, the
    // category list) never adds. Enter adds where the window says so.
    spSkinButton1 = core::control<QPushButton>(GroupBox1, QStringLiteral("spSkinButton1"), QStringLiteral("添加"),
                                               {.minimumSize = QSize(72, 30)});
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);
    Label3->setBuddy(ComboBox1);

    buildItemGrid();
    Label6 = new QLabel(QStringLiteral("提示：双击网络中一条记录可以新增消费"), GroupBox1);
    Label6->setObjectName(QStringLiteral("Label6"));
    QPalette blue = Label6->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label6->setPalette(blue);

    auto *search = new QGridLayout;
    search->setHorizontalSpacing(8);
    search->setVerticalSpacing(6);
    search->addWidget(Label1, 0, 0);
    search->addWidget(Edit1, 0, 1, 1, 2);
    search->addWidget(Label2, 1, 0);
    search->addWidget(Edit2, 1, 1);
    search->addWidget(spSkinButton1, 1, 2);
    search->addWidget(Label3, 2, 0);
    search->addWidget(ComboBox1, 2, 1, 1, 2);
    search->setColumnStretch(1, 1);
    auto *items = new QVBoxLayout(GroupBox1);
    items->setContentsMargins(8, 10, 8, 8);
    items->setSpacing(8);
    items->addLayout(search);
    items->addWidget(DBGrid2, 1);
    items->addWidget(Label6);
}

// The item list, read-only; a double click adds the item.
void TFormxhjz::buildItemGrid()
{
    // The model shows whatever the shared "qsfxm" query holds at the moment. For that reason every
    // change to the query, in FormShow, the two searches and FormClose, is followed by reload.
    m_items = new core::QueryModel(dbhouse().dataset(QStringLiteral("qsfxm")),
                             {{QStringLiteral("Pyjsm"), QStringLiteral("检索码")},
                              {QStringLiteral("xmmc"), QStringLiteral("项目名称")},
                              {QStringLiteral("yhhdj"), QStringLiteral("销售单价"), core::GridColumn::Money},
                              {QStringLiteral("dw"), QStringLiteral("单位")}},
                             this);
    DBGrid2 = new QTableView(GroupBox1);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setModel(m_items);
    DBGrid2->setToolTip(QStringLiteral("双击可以新增消费"));
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setAlternatingRowColors(true);
    DBGrid2->verticalHeader()->hide();
    DBGrid2->verticalHeader()->setDefaultSectionSize(24);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    // The fourth column, the unit, stretches to the end.
    DBGrid2->setColumnWidth(0, 80);
    DBGrid2->setColumnWidth(1, 130);
    DBGrid2->setColumnWidth(2, 72);
}

// The table's lines: the grid, the total and the buttons.
void TFormxhjz::buildLinePanel()
{
    // The parent is GroupBox1's parent, which is the dialog itself.
    GroupBox2 = new QGroupBox(GroupBox1->parentWidget());
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    QPalette red = GroupBox2->palette();
    // The palette passes down to the box's children, which is why the total row and the buttons
    // set their own colours back.
    red.setColor(QPalette::WindowText, QColor(0xc0, 0, 0));
    GroupBox2->setPalette(red);
    Label4 = new QLabel(QStringLiteral("提示：双击删除一条记录,右键可设置重新打印到厨部"), GroupBox2);
    Label4->setObjectName(QStringLiteral("Label4"));
    buildLineGrid();
    QHBoxLayout *total = buildTotalRow();
    QHBoxLayout *buttons = buildLineButtons();
    auto *lines = new QVBoxLayout(GroupBox2);
    lines->setContentsMargins(8, 10, 8, 8);
    lines->setSpacing(8);
    lines->addWidget(Label4);
    lines->addWidget(DBGrid1, 1);
    lines->addLayout(total);
    lines->addLayout(buttons);
}

// The lines grid, edited in place.
void TFormxhjz::buildLineGrid()
{
    // Ten columns; the Dyf column carries the choices 是 and 否.
    m_lines = new OrderLinesGridModel(
        dbhouse().txhlsb,
        {{QStringLiteral("xh"), QStringLiteral("序号"), core::GridColumn::Text, true},
         {QStringLiteral("xmmcbz"), QStringLiteral("项目名称")},
         {QStringLiteral("dw"), QStringLiteral("单位")},
         {QStringLiteral("Sl"), QStringLiteral("数量"), core::GridColumn::Text, true},
         {QStringLiteral("Yfhdj"), QStringLiteral("单价"), core::GridColumn::Money, true},
         {QStringLiteral("Xsje"), QStringLiteral("消费金额"), core::GridColumn::Money, true},
         {QStringLiteral("Dyf"), QStringLiteral("打印否"), core::GridColumn::Text, false,
          {QStringLiteral("是"), QStringLiteral("否")}},
         {QStringLiteral("Kwsm"), QStringLiteral("口味说明")},
         {QStringLiteral("Fwy"), QStringLiteral("服务员")},
         {QStringLiteral("Czy"), QStringLiteral("操作员")}},
        this);
    DBGrid1 = new QTableView(GroupBox2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_lines);
    DBGrid1->setItemDelegate(new core::GridDelegate(DBGrid1));
    DBGrid1->setToolTip(QStringLiteral("双击可以删除一条记录"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click is deliberately not an edit trigger, because a double click deletes the line.
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    QFont bold = DBGrid1->font();
    bold.setPixelSize(14);
    bold.setBold(true);
    DBGrid1->setFont(bold);
    DBGrid1->verticalHeader()->setDefaultSectionSize(26);
    DBGrid1->verticalHeader()->setFixedWidth(16);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // One width per column, in the order the columns were given to the model.
    const int widths[] = {40, 132, 40, 46, 64, 78, 56, 100, 60, 60};
    for (int c = 0; c < 10; ++c)
        DBGrid1->setColumnWidth(c, widths[c]);
    // A pending edit is posted when the selection moves to another row.
    m_lines->postWhenLeavingRow(DBGrid1->selectionModel());
}

// The total of the lines.
QHBoxLayout *TFormxhjz::buildTotalRow()
{
    Label5 = new QLabel(QStringLiteral("合计金额："), GroupBox2);
    Label5->setObjectName(QStringLiteral("Label5"));
    lhj = new QLabel(GroupBox2);
    lhj->setObjectName(QStringLiteral("lhj"));
    QFont totalFont = lhj->font();
    totalFont.setPointSizeF(totalFont.pointSizeF() * 1.6);
    totalFont.setBold(true);
    lhj->setFont(totalFont);
    Label5->setFont(totalFont);
    // Only the group box's caption is red: its controls take their own colours.
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    auto colour = [](QWidget *w, const QColor &c) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, c);
        w->setPalette(p);
    };
    colour(lhj, Qt::blue);
    colour(Label5, text);
    lhj->setMinimumWidth(120);

    auto *total = new QHBoxLayout;
    total->addWidget(Label5);
    total->addWidget(lhj);
    total->addStretch();
    return total;
}

// The buttons under the lines.
QHBoxLayout *TFormxhjz::buildLineButtons()
{
    auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), GroupBox2);
        b->setObjectName(QLatin1String(name));
        // With autoDefault off, Enter never presses these buttons, even when one has the focus.
        b->setAutoDefault(false);
        b->setMinimumHeight(32);
        QPalette p = b->palette();
        // The text colours are set back to the application palette, undoing GroupBox2's red
        // caption colour.
        p.setColor(QPalette::ButtonText, QApplication::palette().color(QPalette::ButtonText));
        p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
        b->setPalette(p);
        return b;
    };
    spSkinButton2 = button("spSkinButton2", "修改客人信息");
    spSkinButton3 = button("spSkinButton3", "退单(F3)");
    spSkinButton4 = button("spSkinButton4", "套餐(F4)");
    spSkinButton5 = button("spSkinButton5", "赠送(F6)");
    spSkinButton6 = button("spSkinButton6", "结帐前打印(F7)");
    spSkinButton8 = button("spSkinButton8", "厨部打印(F9)");
    spSkinButton7 = button("spSkinButton7", "返回(F5)");

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (QPushButton *b : {spSkinButton2, spSkinButton3, spSkinButton4, spSkinButton5, spSkinButton6,
                           spSkinButton8, spSkinButton7})
        buttons->addWidget(b);
    return buttons;
}

// Hidden controls.
void TFormxhjz::buildHiddenControls()
{
    // Edit3 holds the table number that open places in it; tableNumber reads it trimmed.
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->hide();
    // BitBtn1 stays hidden. Adding runs through its slot, BitBtn1Click, which the button, Enter
    // and double clicks all call.
    BitBtn1 = new QPushButton(QStringLiteral("BitBtn1"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn1->hide();
}

// The pop-up menu; the hidden items carry the function keys of the buttons.
void TFormxhjz::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char *name, const char *text, QKeySequence key = {}) {
        QAction *a = PopupMenu1->addAction(QString::fromUtf8(text));
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        return a;
    };
    N7 = item("N7", "设置允许重新打印到厨部");
    N1 = item("N1", "修改客人信息", Qt::Key_F2);
    N2 = item("N2", "退单", Qt::Key_F3);
    N3 = item("N3", "套餐", Qt::Key_F4);
    N4 = item("N4", "赠送", Qt::Key_F6);
    N5 = item("N5", "结帐前打印", Qt::Key_F7);
    N8 = item("N8", "厨部打印", Qt::Key_F9);
    PopupMenu1->addSeparator();
    N10 = item("N10", "单条记录厨部打印");
    N11 = item("N11", "厨部总、分打印功能");
    N6 = item("N6", "返回", Qt::Key_F5);
    // N7, N8, N10 and N11 stay visible; the hidden items carry only their shortcut text and their
    // handlers.
    for (QAction *hidden : {N1, N2, N3, N4, N5, N6})
        hidden->setVisible(false);
}

// Every control and menu item to its handler.
void TFormxhjz::connectHandlers()
{
    connect(Edit1, &QLineEdit::textChanged, this, &TFormxhjz::Edit1Change);
    // m_filling stops a search from running for each clear and addItem while FormShow refills the
    // category list.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            ComboBox1Change();
    });
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormxhjz::spSkinButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormxhjz::BitBtn1Click);
    connect(DBGrid2, &QTableView::doubleClicked, this, &TFormxhjz::DBGrid2DblClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFormxhjz::DBGrid1DblClick);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormxhjz::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormxhjz::spSkinButton3Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormxhjz::spSkinButton4Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormxhjz::spSkinButton5Click);
    connect(spSkinButton6, &QPushButton::clicked, this, &TFormxhjz::spSkinButton6Click);
    connect(spSkinButton8, &QPushButton::clicked, this, &TFormxhjz::spSkinButton8Click);
    connect(spSkinButton7, &QPushButton::clicked, this, &TFormxhjz::spSkinButton7Click);
    connect(N1, &QAction::triggered, this, &TFormxhjz::N1Click);
    connect(N2, &QAction::triggered, this, &TFormxhjz::N2Click);
    connect(N3, &QAction::triggered, this, &TFormxhjz::N3Click);
    connect(N4, &QAction::triggered, this, &TFormxhjz::N4Click);
    connect(N5, &QAction::triggered, this, &TFormxhjz::N5Click);
    connect(N6, &QAction::triggered, this, &TFormxhjz::N6Click);
    connect(N7, &QAction::triggered, this, &TFormxhjz::N7Click);
    connect(N8, &QAction::triggered, this, &TFormxhjz::N8Click);
    connect(N10, &QAction::triggered, this, &TFormxhjz::N10Click);
    connect(N11, &QAction::triggered, this, &TFormxhjz::N11Click);
}

// The function keys work with the menu closed, hidden items included.
void TFormxhjz::connectFunctionKeys()
{
    // F9 runs N8Click and prints at once, whereas the 厨部打印 button only pops up the menu.
    const std::pair<QKeySequence, void (TFormxhjz::*)()> keys[] = {
        {Qt::Key_F2, &TFormxhjz::N1Click}, {Qt::Key_F3, &TFormxhjz::N2Click}, {Qt::Key_F4, &TFormxhjz::N3Click},
        {Qt::Key_F6, &TFormxhjz::N4Click}, {Qt::Key_F7, &TFormxhjz::N5Click}, {Qt::Key_F9, &TFormxhjz::N8Click},
        {Qt::Key_F5, &TFormxhjz::N6Click},
    };
    for (const auto &[key, handler] : keys)
        connect(new QShortcut(key, this), &QShortcut::activated, this, handler);
}

// Up and Down move through the items from anywhere but the category list
// (and the item list itself, which moves on its own); Enter steps from
// the search to the quantity, to the add button, and adds from there and
// from the list.
void TFormxhjz::routeArrowAndEnterKeys()
{
    // Widgets that take no focus are skipped. The category list and the item grid handle arrows
    // themselves, so they are skipped too.
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (w->focusPolicy() == Qt::NoFocus || w == ComboBox1 || ComboBox1->isAncestorOf(w) || w == DBGrid2
            || DBGrid2->isAncestorOf(w))
            continue;
        w->installEventFilter(this);
    }
    // The item grid is filtered only so that Enter adds; eventFilter ignores its arrows.
    DBGrid2->installEventFilter(this);
}

TFormxhjz::~TFormxhjz() = default;

void TFormxhjz::open(QWidget *parent, const OrderEntryRequest &request)
{
    // The window lives on the stack and runs modally, so it is destroyed when open returns. The
    // total shown at first comes from the request, because FormShow does not recompute it.
    TFormxhjz window(parent);
    window.Edit3->setText(request.fjh);
    window.GroupBox2->setTitle(request.caption + QStringLiteral("->消费清单"));
    window.lhj->setText(request.total.toString(2));
    window.exec();
}

QString TFormxhjz::tableNumber() const
{
    return Edit3->text().trimmed();
}

QString TFormxhjz::tableText() const
{
    const QString caption = GroupBox2->title();
    const qsizetype arrow = caption.indexOf(QStringLiteral("->"));
    // For example, the caption "A01->消费清单" gives "A01". With no arrow, the whole caption is used.
    return arrow < 0 ? caption : caption.left(arrow);
}

tables::OrderLines TFormxhjz::orderLines() const
{
    // Each call builds a new OrderLines on the shared connection for the current operator, stating
    // the serial the window opened with.
    OrderLines lines(dbhouse().adoacccon, vars().CurrentOperator);
    lines.expectSerial(m_openedSerial);
    return lines;
}

void TFormxhjz::FormShow()
{
    core::centreOnScreen(this);
    // If this read fails, m_openedSerial keeps its earlier value.
    core::guarded([this] { m_openedSerial = orderLines().serialOf(tableNumber()); });
    db::Query &items = dbhouse().dataset(QStringLiteral("qsfxm"));
    core::guarded([&] {
        items.setSql(QStringLiteral("select * from sfxmb order by iid"));
        items.open();
    });
    m_items->reload();
    // The first item is made current so that Enter or the add button has a row to use.
    if (m_items->rowCount() > 0)
        DBGrid2->setCurrentIndex(m_items->index(0, 0));
    reopenLines(false);
    m_filling = true;
    ComboBox1->clear();
    // The all-categories entry is always first, at index 0.
    ComboBox1->addItem(OrderLines::allCategories());
    core::guarded([this] { ComboBox1->addItems(orderLines().categories()); });
    ComboBox1->setCurrentIndex(0);
    m_filling = false;
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
}

void TFormxhjz::done(int result)
{
    // QDialog's accept, reject and close all end here, so every way out posts a pending line edit
    // and closes the item dataset. The reload then empties the item model.
    FormClose();
    QDialog::done(result);
}

void TFormxhjz::FormClose()
{
    postPendingEdit();
    dbhouse().dataset(QStringLiteral("qsfxm")).close();
    m_items->reload();
}

void TFormxhjz::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->popup(event->globalPos());
}

bool TFormxhjz::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == Edit2 && Edit2->shownText().isEmpty()) {
        // Edit2Enter: an empty quantity offers 1, selected so that a typed
        // quantity replaces it. A click places the caret after the focus has
        // come, so the selection is made again when that click is released.
        Edit2->setText(QStringLiteral("1"));
        Edit2->selectAll();
        // Only a mouse focus needs the second selection, when the button is released.
        m_selectOfferOnRelease = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == Edit2 && m_selectOfferOnRelease) {
        m_selectOfferOnRelease = false;
        // The offer is reselected only if the user has neither selected anything nor changed the
        // text.
        if (!Edit2->hasSelectedText() && Edit2->shownText() == QStringLiteral("1"))
            Edit2->selectAll();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && watched == Edit1) {  // Edit1KeyPress
        Edit2->setFocus();
        Edit2->selectAll();
        // Returning true eats the key, so the search box never sees the Enter.
        return true;
    }
    if (enter && watched == Edit2) {  // Edit2KeyPress
        spSkinButton1->setFocus();
        return true;
    }
    if (enter && watched == spSkinButton1) {  // Enter on the focused add button adds
        spSkinButton1Click();
        return true;
    }
    if (enter && watched == DBGrid2) {  // DBGrid2KeyPress
        if (m_items->rowCount() > 0)
            BitBtn1Click();
        // On an empty item list the Enter is eaten without adding.
        return true;
    }
    // The key is not eaten, so the watched widget still receives it after the focus has moved to
    // the item list.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && watched != DBGrid2)
        arrowKey(key);
    return QDialog::eventFilter(watched, event);
}

void TFormxhjz::arrowKey(int key)
{
    const int rows = m_items->rowCount();
    if (rows == 0)
        return;
    const QModelIndex current = DBGrid2->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    // For example, with 5 rows, Down on row 4 stays on 4 and Up on row 0 stays on 0.
    const int next = key == Qt::Key_Up ? qMax(0, row - 1) : qMin(rows - 1, row + 1);
    DBGrid2->setFocus();
    DBGrid2->setCurrentIndex(m_items->index(next, 0));
}

void TFormxhjz::Edit1Change()
{
    db::Query &items = dbhouse().dataset(QStringLiteral("qsfxm"));
    try {
        // The search uses both the typed text and the chosen category.
        orderLines().searchItems(items, Edit1->text(), ComboBox1->currentText());
    } catch (const db::DbError &e) {
        db::logCaught(lcWindows, u"the item search"_s, e);
        items.close();  // a search that fails lists nothing
    }
    // After a failed search the dataset is closed, so the reload shows an empty list.
    m_items->reload();
    if (m_items->rowCount() > 0)
        DBGrid2->setCurrentIndex(m_items->index(0, 0));
}

void TFormxhjz::ComboBox1Change()
{
    // The category alone; the search text counts again when it is edited.
    db::Query &items = dbhouse().dataset(QStringLiteral("qsfxm"));
    try {
        orderLines().searchItems(items, QString(), ComboBox1->currentText());
    } catch (const db::DbError &e) {
        db::logCaught(lcWindows, u"the item search"_s, e);
        items.close();
    }
    m_items->reload();
    if (m_items->rowCount() > 0)
        DBGrid2->setCurrentIndex(m_items->index(0, 0));
}

void TFormxhjz::spSkinButton1Click()
{
    BitBtn1Click();
}

void TFormxhjz::DBGrid2DblClick()
{
    if (m_items->rowCount() > 0)
        BitBtn1Click();
}

bool TFormxhjz::refusedByCheckout()
{
    bool locked = false;
    // A failed check also counts as refused, so an unchecked table never takes a change; no lock
    // message is shown in that case.
    if (!core::guarded([&] { locked = orderLines().lockedForCheckout(tableNumber()); }))
        return true;
    if (locked)
        core::showPlain(OrderLines::messageFor(OrderOutcome::LockedForCheckout));
    return locked;
}

void TFormxhjz::BitBtn1Click()
{
    // A false result stops the add while the window is still catching up after an unknown outcome.
    if (!m_stale.readBeforeWrite())
        return;
    if (Edit2->isBlank())
        Edit2->setText(QStringLiteral("1"));
    const db::Query &items = dbhouse().dataset(QStringLiteral("qsfxm"));
    // NoSuchItem stands when the item list is closed or empty and the table is not locked for
    // checkout.
    OrderOutcome outcome = OrderOutcome::NoSuchItem;
    OrderLines lines = orderLines();
    if (items.isOpen() && m_items->rowCount() > 0) {
        const QModelIndex current = DBGrid2->currentIndex();
        // With no current row, the first item is used.
        const int row = current.isValid() ? current.row() : 0;
        // The item id is read from the dataset at the grid's row, which relies on the model rows
        // following the dataset rows.
        const qint64 item = db::Query::integerOf(items.valueAt(row, QStringLiteral("iid")));
        outcome = lines.add(tableNumber(), tableText(), item, Edit2->numberText());
    } else {
        bool locked = false;
        // With no item to add, the lock is still checked, so a locked table reports the lock
        // rather than a missing item.
        core::guarded([&] { locked = lines.lockedForCheckout(tableNumber()); });
        if (locked)
            outcome = OrderOutcome::LockedForCheckout;
    }
    // A refused quantity, a table settled meanwhile, a lost connection: the
    // window says why.
    if (const QString refusal = lines.messageOf(outcome); !refusal.isEmpty())
        core::showPlain(refusal);
    // The dish may have been ordered: it is not offered again until the
    // window has read the table's lines.
    if (outcome == OrderOutcome::OutcomeUnknown) {
        m_stale.outcomeUnknown();
        Edit1->setFocus();
        return;
    }
    if (outcome == OrderOutcome::Done) {
        // The lines are read again with the cursor on the last one, then the total.
        reopenLines(true);
        showTotal();
    }
    // What was typed stays for another try when the database failed.
    if (outcome == OrderOutcome::Failed)
        return;
    // A refused quantity is typed again over what stands; the search stays.
    if (outcome == OrderOutcome::QuantityInvalid || outcome == OrderOutcome::TooLarge) {
        Edit2->focusToRetype();
        return;
    }
    // Done and the other refusals, such as NoSuchItem or LockedForCheckout, clear both fields and
    // start a new search.
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
}

bool TFormxhjz::postPendingEdit()
{
    return m_lines->post();
}

void TFormxhjz::reopenLines(bool toLast)
{
    // Posting first keeps a pending line edit from being lost when the lines are read again.
    postPendingEdit();
    core::guarded([&] { readLines(toLast); });
}

void TFormxhjz::readLines(bool toLast)
{
    const QModelIndex was = DBGrid1->currentIndex();
    try {
        // On failure the model is reloaded to match what the table now holds, and the error is
        // rethrown to the guarded call in reopenLines or to m_stale.
        dbhouse().txhlsb.open(QStringLiteral("fjh= :fjh"), {{QStringLiteral("fjh"), tableNumber()}});
    } catch (const db::DbError &) {
        m_lines->reload();
        throw;
    }
    m_lines->reload();
    const int rows = m_lines->rowCount();
    if (rows == 0)
        return;
    // For example, if row 7 was current and 5 rows remain, the cursor goes to row 4. With toLast
    // it goes to the last row, and with no earlier cursor to row 0.
    const int row = toLast || !was.isValid() ? (toLast ? rows - 1 : 0) : qMin(was.row(), rows - 1);
    // Column 1, the item name, is used when no cell was current.
    const int column = was.isValid() ? was.column() : 1;
    DBGrid1->setCurrentIndex(m_lines->index(row, column));
    DBGrid1->scrollTo(DBGrid1->currentIndex());
}

void TFormxhjz::showTotal()
{
    Money total;
    if (core::guarded([&] { total = orderLines().total(tableNumber()); }))
        lhj->setText(total.toString(2));
}

bool TFormxhjz::currentLine(CurrentLine &line) const
{
    const db::TableObject &t = dbhouse().txhlsb;
    const QModelIndex current = DBGrid1->currentIndex();
    // Callers do nothing when the lines are closed or empty.
    if (!t.isOpen() || t.rowCount() == 0)
        return false;
    // An invalid cursor, or one past the end, falls back to the first row.
    const int row = current.isValid() && current.row() < t.rowCount() ? current.row() : 0;
    auto text = [&](const char *field) { return db::Query::textOf(t.valueAt(row, QLatin1String(field))); };
    line.iid = db::Query::integerOf(t.valueAt(row, QStringLiteral("iid")));
    line.xmmc = text("Xmmc");
    line.xmmcbz = text("xmmcbz");
    line.price = db::Query::moneyOf(t.valueAt(row, QStringLiteral("Yfhdj")));
    line.dl = text("dl");
    line.xl = text("xl");
    line.dw = text("dw");
    line.pyjsm = text("Pyjsm");
    return true;
}

void TFormxhjz::DBGrid1DblClick()
{
    if (refusedByCheckout())
        return;
    CurrentLine line;
    if (!currentLine(line))
        return;
    if (!core::askYesNo(QStringLiteral("您确定要删除项目名称为：") + line.xmmc + QStringLiteral("的记录吗？")))
        return;
    // The line is about to be deleted, so any unposted edit of it is dropped instead of posted.
    m_lines->cancel();  // the line goes: an edit of it is dropped
    OrderLines lines = orderLines();
    const OrderOutcome outcome = lines.deleteLine(tableNumber(), line.iid);
    if (const QString refusal = lines.messageOf(outcome, line.xmmc); !refusal.isEmpty())
        core::showPlain(refusal);
    reopenLines(false);
    showTotal();
}

template <class Dialog, class... Args>
void TFormxhjz::execOnBill(Args &&...args)
{
    // The given arguments come first and the window is the parent; each child dialog works under
    // the serial this window opened with.
    Dialog dialog(std::forward<Args>(args)..., this);
    dialog.setOpenedSerial(m_openedSerial);
    dialog.exec();
}

void TFormxhjz::showChangedLines()
{
    reopenLines(false);
    showTotal();
}

bool TFormxhjz::lineToMark(const QString &mark, OrderOutcome marked, CurrentLine &line)
{
    if (refusedByCheckout())
        return false;
    postPendingEdit();
    if (!currentLine(line))
        return false;
    // For example, 退单 on a line whose name already contains 退单 shows the AlreadyReturned message
    // and stops.
    if (line.xmmcbz.contains(mark)) {
        core::showPlain(OrderLines::messageFor(marked, line.xmmc));
        return false;
    }
    return true;
}

void TFormxhjz::spSkinButton2Click()
{
    postPendingEdit();
    // The lines are not read again after guest details are changed.
    execOnBill<TFormktxg>(tableNumber());
}

void TFormxhjz::spSkinButton3Click()
{
    CurrentLine line;
    if (!lineToMark(ReturnMark, OrderOutcome::AlreadyReturned, line))
        return;
    // The current line's category, subcategory, price, unit and pinyin code are placed in the
    // shared vars() before TFormtdgl opens.
    vars().ReturnLineCategory = line.dl;
    vars().ReturnLineSubCategory = line.xl;
    vars().ReturnLinePrice = line.price;
    vars().ReturnLineUnit = line.dw;
    vars().ReturnLinePinyin = line.pyjsm;
    execOnBill<TFormtdgl>(tableNumber(), line.iid);
    showChangedLines();
}

void TFormxhjz::spSkinButton4Click()
{
    if (refusedByCheckout())
        return;
    postPendingEdit();
    execOnBill<TFormtc>(tableNumber());
    showChangedLines();
}

void TFormxhjz::spSkinButton5Click()
{
    CurrentLine line;
    if (!lineToMark(GiftMark, OrderOutcome::AlreadyGifted, line))
        return;
    execOnBill<TFormzsgl>(tableNumber(), line.iid);
    showChangedLines();
}

void TFormxhjz::spSkinButton6Click()
{
    postPendingEdit();
    // The shared "qxhlsbb" query is closed on every path out of this method.
    db::Query &bill = dbhouse().dataset(QStringLiteral("qxhlsbb"));
    OrderLines::Heading heading;
    if (!core::guarded([&] {
            orderLines().readBillLines(bill, tableNumber());
            heading = orderLines().printHeading();
        })) {
        bill.close();
        return;
    }
    if (bill.isEmpty()) {
        bill.close();
        core::showPlain(NothingToPrint);
        return;
    }
    report::Report form = TFormgzsckbbtong2::layout();
    form.setText(QStringLiteral("qgsmc"), heading.company);
    form.setText(QStringLiteral("qrbz"), heading.address);
    // The bill heading takes the table name and the time from the first line.
    form.setText(QStringLiteral("qrfjh"), db::Query::textOf(bill.valueAt(0, QStringLiteral("fjmc"))));
    form.setText(QStringLiteral("qrsj"), db::dateTimeFromDb(bill.valueAt(0, QStringLiteral("djsj")))
                                             .toString(QStringLiteral("yyyy-MM-dd H:mm:ss")));
    form.setText(QStringLiteral("qrzt"), QStringLiteral("结帐前预打印"));
    const report::FunctionData rows = TFormgzsckbbtong2::rows(bill);
    // The result of the preview is not used, and the bill is closed afterwards.
    Printing::current().preview(form, rows, this);
    bill.close();
}

void TFormxhjz::spSkinButton8Click()
{
    PopupMenu1->popup(QCursor::pos());
}

void TFormxhjz::spSkinButton7Click()
{
    close();
}

void TFormxhjz::N1Click() { spSkinButton2Click(); }
void TFormxhjz::N2Click() { spSkinButton3Click(); }
void TFormxhjz::N3Click() { spSkinButton4Click(); }
void TFormxhjz::N4Click() { spSkinButton5Click(); }
void TFormxhjz::N5Click() { spSkinButton6Click(); }
// Closes the window directly, which has the same effect as the 返回 button.
void TFormxhjz::N6Click() { close(); }

bool TFormxhjz::printKitchenTicket(const db::Query &lines, bool direct)
{
    report::Report ticket = Tscpzxhfm::layout();
    // The table number comes from the first line's fjh, or from this window when there are no
    // lines.
    const QString table = lines.isEmpty() ? tableNumber() : db::Query::textOf(lines.valueAt(0, QStringLiteral("fjh")));
    ticket.setText(QStringLiteral("cth"), table);
    ticket.setText(QStringLiteral("dysj"), printTime());
    const report::FunctionData rows = Tscpzxhfm::rows(lines);
    // A preview counts as printed only when it was printed; a direct print also counts when it was
    // saved as a PDF.
    if (!direct)
        return Printing::current().preview(ticket, rows, this) == report::PreviewOutcome::Printed;
    const report::PrintResult result = Printing::current().print(ticket, rows);
    return result.outcome == report::PrintOutcome::Printed || result.outcome == report::PrintOutcome::SavedAsPdf;
}

void TFormxhjz::markSent(const QList<qint64> &iids)
{
    core::guarded([&] { orderLines().markSent(iids); });
}

bool TFormxhjz::openUnsentKitchenLines(db::Query &lines)
{
    if (!core::guarded([&] { orderLines().readUnsentKitchenLines(lines, tableNumber()); }))
        return false;
    if (lines.isEmpty()) {
        lines.close();
        core::showPlain(NothingToPrint);
        return false;
    }
    return true;
}

void TFormxhjz::N8Click()
{
    postPendingEdit();
    db::Query &lines = dbhouse().qcb;
    if (!openUnsentKitchenLines(lines))
        return;
    // Only the lines on the ticket are marked, and only once it was printed:
    // a preview closed without printing sends nothing to the kitchen.
    const QList<qint64> shown = lines.integers(QStringLiteral("iid"));
    const bool printed = printKitchenTicket(lines, false);
    lines.close();
    if (printed)
        markSent(shown);
    reopenLines(true);
}

void TFormxhjz::N10Click()
{
    postPendingEdit();
    CurrentLine line;
    if (!currentLine(line))
        return;
    db::Query &lines = dbhouse().qcb;
    // One line, read by its iid, is printed and marked even if it was sent before.
    if (!core::guarded([&] { orderLines().readKitchenLine(lines, line.iid); }))
        return;
    const bool printed = printKitchenTicket(lines, false);
    lines.close();
    if (printed)
        markSent({line.iid});
    reopenLines(false);
}

void TFormxhjz::N11Click()
{
    postPendingEdit();
    db::Query &lines = dbhouse().qcb;
    if (!openUnsentKitchenLines(lines))
        return;
    // One ticket with every new dish, then one per dish; each dish is marked
    // once its own ticket has printed.
    const QList<qint64> dishes = lines.integers(QStringLiteral("iid"));
    bool printed = printKitchenTicket(lines, true);
    for (const qint64 iid : dishes) {
        if (!printed)
            break;
        // A failed read stops the loop while printed is still true, so the printer message is not
        // shown.
        if (!core::guarded([&] { orderLines().readKitchenLine(lines, iid); }))
            break;
        printed = printKitchenTicket(lines, true);
        if (printed)
            markSent({iid});
    }
    lines.close();
    if (!printed)
        core::showPlain(PrintFailed);
    reopenLines(true);
}

void TFormxhjz::N7Click()
{
    postPendingEdit();
    if (!core::askYesNo(QStringLiteral("您确定要设置为重新打印到厨部吗？")))
        return;
    // Reprinting is allowed for the whole table, not only the current line.
    core::guarded([this] { orderLines().allowReprint(tableNumber()); });
    reopenLines(true);
}
