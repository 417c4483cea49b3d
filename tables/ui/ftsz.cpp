/*
 * This window edits the table rows of dbhouse().tftsz through a grid whose columns follow
 * TableGridModel::Fields, and generates tables in batches through TableSetup. Edits post when the
 * cursor leaves a row. A new row starts with fixed defaults, and the fee flag is flipped by click
 * or Space instead of by an editor. Deleting, clearing and batch generation go through m_setup,
 * and reopen() then discards any unposted edit and reads the table again ordered by iid. FormShow
 * loads the type list that feeds both the grid's type pick list and the batch type box.
 */
#include "tables/ui/ftsz.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/ui/numberedit.h"
#include "core/ui/widgetparts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The position of each field here is its column index, compared against TableGridModel's column
// constants. gridColumns' titles must follow the same order and count, eleven entries.
const QStringList TableGridModel::Fields = {
    QStringLiteral("fjh"), QStringLiteral("fjmc"), QStringLiteral("fjzt"), QStringLiteral("ftlx"),
    QStringLiteral("edrs"), QStringLiteral("sfjf"), QStringLiteral("bxfy"), QStringLiteral("xh"),
    QStringLiteral("xybxs"), QStringLiteral("dybxs"), QStringLiteral("iid")};

namespace {

// One column per field, with titles[i] paired with Fields[i] by index, so the two lists must stay
// the same length.
QList<core::GridColumn> gridColumns()
{
    const char *const titles[] = {"餐台号", "名称", "状态", "餐台类型", "额定人数", "是否收费", "每小时包厢费",
                                  "序号", "小于半小时算", "大于半小时算", "iid"};
    const QStringList minutes = {QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("60")};
    QList<core::GridColumn> columns;
    for (int i = 0; i < TableGridModel::Fields.size(); ++i) {
        core::GridColumn c;
        c.field = TableGridModel::Fields[i];
        c.title = QString::fromUtf8(titles[i]);
        // The RoomFee column is the one toggle() flips as sfjf, so it is shown as a check value.
        // The Fee column is shown as money.
        if (i == TableGridModel::RoomFee)
            c.kind = core::GridColumn::Boolean;
        else if (i == TableGridModel::Fee)
            c.kind = core::GridColumn::Money;
        if (i == TableGridModel::State)
            c.pickList = tables::TableSetup::States;
        // Both minute columns offer only 0, 30 or 60.
        if (i == TableGridModel::UnderHalf || i == TableGridModel::OverHalf)
            c.pickList = minutes;
        // The flag toggles through the window; the order and iid are the program's.
        c.readOnly = i == TableGridModel::RoomFee || i == TableGridModel::Order || i == TableGridModel::Iid;
        columns << c;
    }
    return columns;
}

} // namespace

TableGridModel::TableGridModel(db::TableObject &table, QObject *parent)
    : core::PostingGridModel(table, gridColumns(), parent)
{
}

TFormftsz::TFormftsz(QWidget *parent) : core::ShownOnce<QWidget>(parent), m_setup(dbhouse().adoacccon)
{
    setObjectName(QStringLiteral("Formftsz"));
    setWindowTitle(QStringLiteral("餐台设置"));

    GroupBox1 = new QGroupBox(QStringLiteral("批量设置桌号"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    cb2 = new QComboBox(GroupBox1);
    cb2->setObjectName(QStringLiteral("cb2"));
    cb2->addItems(tables::TableSetup::batchLetters());
    Edit1 = new NumberEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new NumberEdit(GroupBox1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    for (NumberEdit *e : {Edit1, Edit2})
        e->setRefusalMessage(tables::TableSetup::messageFor(tables::BatchResult{tables::BatchOutcome::NotInteger}));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    spSkinButton2 = core::control<QPushButton>(GroupBox1, QStringLiteral("spSkinButton2"), QStringLiteral("开始生成"));
    spSkinButton1 = core::control<QPushButton>(GroupBox1, QStringLiteral("spSkinButton1"), QStringLiteral("餐台字母为空"));
    auto *batch = new QHBoxLayout(GroupBox1);
    batch->addWidget(new QLabel(QStringLiteral("餐台号字母标识"), GroupBox1));
    batch->addWidget(cb2);
    batch->addWidget(new QLabel(QStringLiteral("餐台号从"), GroupBox1));
    batch->addWidget(Edit1);
    batch->addWidget(new QLabel(QStringLiteral("到"), GroupBox1));
    batch->addWidget(Edit2);
    batch->addWidget(new QLabel(QStringLiteral("类型"), GroupBox1));
    batch->addWidget(ComboBox1);
    batch->addWidget(spSkinButton2);
    batch->addWidget(spSkinButton1);
    batch->addStretch();

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new TableGridModel(dbhouse().tftsz, this);
    DBGrid1->setModel(m_model);
    DBGrid1->setItemDelegate(new core::GridDelegate(DBGrid1));
    // Editing starts on a double-click, the edit key, or any typed key.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(26);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(100);
    DBGrid1->setColumnWidth(TableGridModel::Name, 160);
    for (int c : {TableGridModel::Order, TableGridModel::UnderHalf, TableGridModel::OverHalf, TableGridModel::Iid})
        DBGrid1->setColumnHidden(c, true);
    // The filter takes Space and Return in the grid, as handled in eventFilter.
    DBGrid1->installEventFilter(this);

    spSkinButton3 = core::control<QPushButton>(this, QStringLiteral("spSkinButton3"), QStringLiteral("新增"));
    spSkinButton4 = core::control<QPushButton>(this, QStringLiteral("spSkinButton4"), QStringLiteral("删除一条"));
    spSkinButton5 = core::control<QPushButton>(this, QStringLiteral("spSkinButton5"), QStringLiteral("保存"));
    spSkinButton6 = core::control<QPushButton>(this, QStringLiteral("spSkinButton6"), QStringLiteral("清空餐台"));
    spSkinButton7 = core::control<QPushButton>(this, QStringLiteral("spSkinButton7"), QStringLiteral("返回"));
    spSkinButton8 = core::control<QPushButton>(this, QStringLiteral("spSkinButton8"), QStringLiteral("帮助"));
    spSkinButton8->setWhatsThis(QStringLiteral("2"));  // help context
    spSkinButton8->hide();                             // no help file is shipped
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {spSkinButton3, spSkinButton4, spSkinButton5, spSkinButton6, spSkinButton7, spSkinButton8})
        buttons->addWidget(b);
    buttons->addStretch();

    // The naming hints; their panel is not shown.
    Label4 = new QLabel(QStringLiteral("提示：餐台名称规则：是餐台号+空格+名称；如餐台号为A01的餐台，名称为：A01 大厅"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(QStringLiteral("注：餐台号不能为中文！"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label4->hide();
    Label5->hide();

    connect(spSkinButton2, &QPushButton::clicked, this, &TFormftsz::spSkinButton2Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormftsz::spSkinButton1Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormftsz::spSkinButton3Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormftsz::spSkinButton4Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormftsz::spSkinButton5Click);
    connect(spSkinButton6, &QPushButton::clicked, this, &TFormftsz::spSkinButton6Click);
    connect(spSkinButton7, &QPushButton::clicked, this, &TFormftsz::spSkinButton7Click);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFormftsz::ComboBox1Change);
    connect(DBGrid1, &QTableView::clicked, this, &TFormftsz::DBGrid1CellClick);
    // The model posts a pending edit whenever the current row changes in the grid's selection
    // model.
    m_model->postWhenLeavingRow(DBGrid1->selectionModel());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Label4);
    layout->addWidget(Label5);
    resize(1000, 600);
}

void TFormftsz::FormShow()
{
    QStringList types;
    core::guarded([&] { types = m_setup.types(); });
    // The grid's type pick list and ComboBox1 get the same list. If the read fails, both are empty
    // and ComboBox1 stays at -1.
    m_model->setPickList(QStringLiteral("ftlx"), types);
    ComboBox1->clear();
    ComboBox1->addItems(types);
    ComboBox1->setCurrentIndex(types.isEmpty() ? -1 : 0);
    // Called directly because an empty list leaves the index at -1 with no change signal.
    // NewTableType would otherwise keep an old type.
    ComboBox1Change();
    Edit1->clear();
    Edit2->clear();
    // Each showing starts with no batch letter chosen.
    cb2->setCurrentIndex(-1);
    reopen();
}

void TFormftsz::reopen()
{
    db::TableObject &t = dbhouse().tftsz;
    // An unposted edit is discarded before the table is reopened in iid order. The model reloads
    // even if open() failed.
    t.cancel();
    t.setOrderBy(QStringLiteral("iid"));
    core::guarded([&] { t.open(); });
    m_model->reload();
}

void TFormftsz::ComboBox1Change()
{
    NewTableType = ComboBox1->currentText();
}

void TFormftsz::spSkinButton2Click()
{
    tables::BatchInput input{cb2->currentText(), Edit1->numberText(), Edit2->numberText(), ComboBox1->currentText()};
    tables::BatchResult result;
    if (!core::guarded([&] { result = m_setup.generate(input); }))
        return;
    // Only a successful generation rereads the grid, but the outcome's message is shown every
    // time.
    if (result.outcome == tables::BatchOutcome::Generated)
        reopen();
    core::showPlain(tables::TableSetup::messageFor(result));
}

void TFormftsz::spSkinButton1Click()
{
    cb2->setCurrentIndex(-1);
}

void TFormftsz::spSkinButton3Click()
{
    // A new row starts in the first state with the type chosen in ComboBox1, no room fee, 30 and
    // 60 in the half-hour columns, and a fee of 20 whole units.
    m_model->append({{QStringLiteral("fjzt"), tables::TableSetup::States.first()},
                     {QStringLiteral("ftlx"), NewTableType},
                     {QStringLiteral("sfjf"), false},
                     {QStringLiteral("xybxs"), 30},
                     {QStringLiteral("dybxs"), 60},
                     {QStringLiteral("bxfy"), QVariant::fromValue(Money::fromWhole(20))}});
    // A negative pending row means append created nothing, so the cursor is not moved.
    const int row = m_model->pendingRow();
    if (row < 0)
        return;
    DBGrid1->setCurrentIndex(m_model->index(row, TableGridModel::Number));
    DBGrid1->setFocus();
}

void TFormftsz::spSkinButton4Click()
{
    const int row = DBGrid1->currentIndex().row();
    if (row < 0 || m_model->rowCount() == 0)
        return;
    db::TableObject &t = dbhouse().tftsz;
    // An unsaved new row is simply cancelled, without the delete question.
    if (row == m_model->pendingRow() && t.isNewRow()) {
        m_model->cancel();
        return;
    }
    // The name and iid are read from the grid row before cancel(). The iid identifies the row for
    // removeAndRenumber.
    const QString name = db::Query::textOf(t.valueAt(row, QStringLiteral("fjmc")));
    const qint64 iid = db::Query::integerOf(t.valueAt(row, QStringLiteral("iid")));
    if (!core::askYesNo(QStringLiteral("您确定要删除餐台名称为：") + name + QStringLiteral("吗？")))
        return;
    t.cancel();
    tables::SetupOutcome outcome = tables::SetupOutcome::Deleted;
    // If the call fails, guarded reports it and outcome stays Deleted. The grid is reread either
    // way, and a message appears only when messageFor returns text.
    core::guarded([&] { outcome = m_setup.removeAndRenumber(iid); });
    reopen();
    if (const QString text = tables::TableSetup::messageFor(outcome); !text.isEmpty())
        core::showPlain(text);
}

void TFormftsz::spSkinButton5Click()
{
    m_model->post();
}

void TFormftsz::spSkinButton6Click()
{
    // With no rows there is nothing to clear, so no question is asked.
    if (m_model->rowCount() == 0)
        return;
    if (!core::askYesNo(QStringLiteral("您确定要清除所有桌台数据吗？")))
        return;
    dbhouse().tftsz.cancel();
    tables::SetupOutcome outcome = tables::SetupOutcome::Cleared;
    core::guarded([&] { outcome = m_setup.clearAll(); });
    reopen();
    if (const QString text = tables::TableSetup::messageFor(outcome); !text.isEmpty())
        core::showPlain(text);
}

void TFormftsz::spSkinButton7Click()
{
    close();
}

void TFormftsz::toggle(const QModelIndex &index)
{
    // Only the RoomFee column toggles. A click anywhere else just selects the cell.
    if (!index.isValid() || index.column() != TableGridModel::RoomFee)
        return;
    db::TableObject &t = dbhouse().tftsz;
    // postFlag runs the work, which enters edit on the clicked row unless an edit is already in
    // progress, flips sfjf and returns post()'s result.
    m_model->postFlag(index.row(), [&] {
        if (t.state() != db::TableObject::State::Edit)
            t.edit(index.row());
        t.setValue(QStringLiteral("sfjf"), !t.boolean(QStringLiteral("sfjf")));
        return t.post();
    });
    // The clicked cell is made current again after the post.
    DBGrid1->setCurrentIndex(m_model->index(index.row(), index.column()));
}

void TFormftsz::DBGrid1CellClick(const QModelIndex &index)
{
    toggle(index);
}

bool TFormftsz::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = DBGrid1->currentIndex();
        // Space is consumed so the AnyKeyPressed trigger does not open an editor on the flag.
        if (key->key() == Qt::Key_Space && current.column() == TableGridModel::RoomFee) {
            toggle(current);
            return true;
        }
        // Return moves one column right until it reaches Fee, for example from Name to the next
        // column. On Fee it appends a new row. Other columns fall through to the default handling.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current.isValid()) {
            if (current.column() < TableGridModel::Fee) {
                DBGrid1->setCurrentIndex(m_model->index(current.row(), current.column() + 1));
                return true;
            }
            if (current.column() == TableGridModel::Fee) {
                spSkinButton3Click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormftsz::closeEvent(QCloseEvent *event)
{
    // Closing discards any unposted edit in the grid's table.
    dbhouse().tftsz.cancel();
    event->accept();
}
