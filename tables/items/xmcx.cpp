/*
 * Builds the item query window: a row of four condition controls, a button row and a grid bound to
 * the data module's shared "sfxmcx" dataset. The free functions create, lay out, fill and read the
 * condition controls and run the query on that dataset, so other windows can reuse them;
 * runItemQuery reloads the grid's model after every attempt, even a failed one. FormShow fills the
 * category lists, and the query button, the delete button and closing the window all act on that
 * one dataset. Export reads its rows through a separate ItemQuery on the data module's connection,
 * not from the grid.
 */
#include "tables/items/xmcx.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/gridexport.h"
#include "tables/items/itemrecords.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The one dataset every function here reads and writes; closing it and reloading the model empties
// any grid that shows it.
db::Query &sfxmcx()
{
    return dbhouse().dataset(QStringLiteral("sfxmcx"));
}

} // namespace

void createItemConditions(QWidget *parent, QLineEdit **name, QLineEdit **code, QComboBox **big, QComboBox **small)
{
    *name = new QLineEdit(parent);
    (*name)->setObjectName(QStringLiteral("Edit1"));
    *code = new QLineEdit(parent);
    (*code)->setObjectName(QStringLiteral("Edit2"));
    *big = new QComboBox(parent);
    (*big)->setObjectName(QStringLiteral("ComboBox1"));
    *small = new QComboBox(parent);
    (*small)->setObjectName(QStringLiteral("ComboBox2"));
    // Both category lists take typed text but never add it to their entries, so a typed category
    // is only a condition, not a new choice.
    for (QComboBox *box : {*big, *small}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(130);
    }
    for (QLineEdit *e : {*name, *code})
        e->setMinimumWidth(130);
}

void layOutItemConditions(QGridLayout *grid, QLineEdit *name, QLineEdit *code, QComboBox *big, QComboBox *small)
{
    // Each pair gives a label and its control side by side: labels land in columns 0, 2, 4, 6 and
    // controls in 1, 3, 5, 7, which leaves column 8 as the first free one.
    const std::pair<const char *, QWidget *> fields[] = {
        {"项目名称", name}, {"拼音检索码", code}, {"大类", big}, {"小类", small}};
    int column = 0;
    for (const auto &[label, control] : fields) {
        // The label gets the control's parent so both live in the same box; the buddy lets the
        // label's mnemonic move focus to the control.
        auto *l = new QLabel(QString::fromUtf8(label), control->parentWidget());
        l->setBuddy(control);
        grid->addWidget(l, 0, column++, Qt::AlignRight);
        grid->addWidget(control, 0, column++);
    }
}

void fillItemCategories(QComboBox *big, QComboBox *small)
{
    // Both lists are filled in one guarded call, so a failure while reading the big categories
    // also skips the small ones.
    tables::guarded([&] {
        tables::ItemRecords records(dbhouse());
        tables::fillChoices(big, records.bigCategories());
        tables::fillChoices(small, records.smallCategories());
    });
}

tables::ItemConditions itemConditions(const QLineEdit *name, const QLineEdit *code, const QComboBox *big,
                                      const QComboBox *small)
{
    // currentText is used, so text typed into an editable list counts as well as a chosen entry.
    return {name->text(), code->text(), big->currentText(), small->currentText()};
}

TFormxmcx::TFormxmcx(QWidget *parent) : core::ChildWindow(parent)
{
    setObjectName(QStringLiteral("Formxmcx"));
    setWindowTitle(QStringLiteral("收费项目查询"));

    auto *conditionsBox = new QGroupBox(QStringLiteral("查询条件"), this);
    createItemConditions(conditionsBox, &Edit1, &Edit2, &ComboBox1, &ComboBox2);
    auto *grid = new QGridLayout(conditionsBox);
    layOutItemConditions(grid, Edit1, Edit2, ComboBox1, ComboBox2);
    // Stretching the column after the four pairs keeps them packed to the left.
    grid->setColumnStretch(8, 1);

    spSkinButton5 = core::control<QPushButton>(this, QStringLiteral("spSkinButton5"), QStringLiteral("查询"), core::ListButton);
    spSkinButton1 = core::control<QPushButton>(this, QStringLiteral("spSkinButton1"), QStringLiteral("导出Excel"), core::ListButton);
    spSkinButton3 = core::control<QPushButton>(this, QStringLiteral("spSkinButton3"), QStringLiteral("单条删除"), core::ListButton);
    spSkinButton2 = core::control<QPushButton>(this, QStringLiteral("spSkinButton2"), QStringLiteral("返回"), core::ListButton);
    spSkinButton4 = core::control<QPushButton>(this, QStringLiteral("spSkinButton4"), QStringLiteral("帮助"), core::ListButton);
    spSkinButton4->setWhatsThis(QStringLiteral("8"));  // help context
    spSkinButton4->hide();  // no help file is shipped
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {spSkinButton5, spSkinButton1, spSkinButton3, spSkinButton2, spSkinButton4})
        buttons->addWidget(b);
    buttons->addStretch();
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormxmcx::spSkinButton5Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormxmcx::spSkinButton1Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormxmcx::spSkinButton3Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormxmcx::spSkinButton2Click);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = core::setUpListGrid(DBGrid1, sfxmcx(), tables::itemListColumns(true, true));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditionsBox);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);
    resize(1000, 600);
}

void TFormxmcx::FormShow()
{
    // Categories are read again on every show, so one added elsewhere appears the next time the
    // window opens.
    fillItemCategories(ComboBox1, ComboBox2);
}

tables::ItemConditions TFormxmcx::conditions() const
{
    return itemConditions(Edit1, Edit2, ComboBox1, ComboBox2);
}

int runItemQuery(QTableView *grid, core::QueryModel *model, const tables::ItemConditions &conditions,
                 tables::PinyinMatch match)
{
    // Starting at -1 makes a failed query return -1; the dataset is then closed, so the reload
    // below shows an empty grid instead of the previous result.
    int rows = -1;
    if (!tables::guarded([&] { rows = tables::ItemQuery::run(sfxmcx(), conditions, match); }))
        sfxmcx().close();
    model->reload();
    // Selecting the first row only when rows came back gives the delete button a current row to
    // act on.
    if (rows > 0)
        grid->selectRow(0);
    return rows;
}

int TFormxmcx::runQuery()
{
    return runItemQuery(DBGrid1, m_model, conditions(), tables::PinyinMatch::Exact);
}

void TFormxmcx::spSkinButton5Click()
{
    // Only a count of exactly 0 shows the message; -1 from a database error adds nothing here.
    if (runQuery() == 0)
        core::showPlain(tables::ItemQuery::NothingFound);
}

void TFormxmcx::spSkinButton1Click()
{
    TRowDatas rows;
    // The export runs its own query with the conditions as they are now, so it can differ from
    // what the grid shows if the conditions were edited after the last query.
    if (!tables::guarded([&] { rows = tables::ItemQuery(dbhouse().adoacccon).exportRows(conditions()); }))
        return;
    // One row or fewer counts as nothing found, so a result with only its first row is never
    // written to a file.
    if (rows.size() <= 1) {
        core::showPlain(tables::ItemQuery::NothingFound);
        return;
    }
    core::ExportRowsToChosenFile(rows, QStringLiteral("收费项目明细"));
}

void TFormxmcx::spSkinButton3Click()
{
    db::Query &q = sfxmcx();
    if (!q.isOpen() || q.isEmpty())
        return;
    // With no current index the row is -1, and qMax turns it into the first row.
    const int row = qMax(0, DBGrid1->currentIndex().row());
    // The name goes into the prompts and the stock lookup; the iid picks the record to remove.
    const QString name = db::Query::textOf(q.valueAt(row, QStringLiteral("xmmc")));
    const qint64 iid = db::Query::integerOf(q.valueAt(row, QStringLiteral("iid")));
    if (!core::askYesNo(QStringLiteral("您确定要删除项目名称为： ") + name + QStringLiteral("记录吗？")))
        return;
    tables::ItemQuery query(dbhouse().adoacccon);
    double quantity = 0;
    if (!tables::guarded([&] { quantity = query.stockQuantity(name); }))
        return;
    // A second confirmation is asked only when the item still has a positive stock quantity.
    if (quantity > 0
        && !core::askYesNo(QStringLiteral("项目名称为： ") + name + QStringLiteral("还有库存数量，您确定要删除吗？")))
        return;
    // Any result other than Deleted shows its message and leaves the grid unchanged.
    const tables::ItemDelete result = query.remove(iid, name);
    if (result != tables::ItemDelete::Deleted) {
        core::showPlain(tables::ItemQuery::messageFor(result));
        return;
    }
    // Requerying uses the conditions as they are now, not necessarily those of the rows shown
    // before.
    runQuery();
}

void TFormxmcx::spSkinButton2Click()
{
    close();
}

void TFormxmcx::closeEvent(QCloseEvent *event)
{
    // Closing the shared dataset and reloading the model leaves the grid empty; the close is
    // always accepted.
    sfxmcx().close();
    m_model->reload();
    event->accept();
}
