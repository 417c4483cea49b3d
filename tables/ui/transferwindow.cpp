/*
 * The base of the windows that move lines between tables. ComboBox1 holds the source table and
 * ComboBox2 the target. The grid shows the source's lines, with the total in red below it.
 * fillLists() fills both combos, and the chosen tables are kept in m_source and m_target from the
 * combos' item data. resetChoice() runs on every show and returns the window to nothing chosen.
 * m_source is set only once the source's total and lines have been read.
 */
#include "tables/ui/transferwindow.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/ui/gridmodels.h"
#include "tables/items/itemwindows.h"
#include "tables/orderlines.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TableTransferWindow::TableTransferWindow(const QString &objectName, const QString &caption,
                                         const QString &targetLabel, const QString &moveCaption, int helpContext,
                                         QWidget *parent)
    : core::ChildWindow(parent), m_lines(dbhouse().adoacccon)
{
    setObjectName(objectName);
    setWindowTitle(caption);

    Label1 = new QLabel(u"餐台号"_s, this);
    Label1->setObjectName(u"Label1"_s);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    Label2 = new QLabel(targetLabel, this);
    Label2->setObjectName(u"Label2"_s);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(u"ComboBox2"_s);
    for (QComboBox *c : {ComboBox1, ComboBox2}) {
        c->setMaxVisibleItems(20);
        c->setMinimumWidth(200);
    }
    Label1->setBuddy(ComboBox1);
    Label2->setBuddy(ComboBox2);

    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, moveCaption);
    spSkinButton2 = core::control<QPushButton>(this, u"spSkinButton2"_s, u"退出"_s);
    spSkinButton3 = core::control<QPushButton>(this, u"spSkinButton3"_s, u"帮助"_s);
    for (QPushButton *b : {spSkinButton1, spSkinButton2, spSkinButton3})
        b->setMinimumSize(90, 32);

    Label3 = new QLabel(this);
    Label3->setObjectName(u"Label3"_s);
    lhj = new QLabel(this);
    lhj->setObjectName(u"lhj"_s);
    lhj->setMinimumWidth(120);
    for (QLabel *l : {Label3, lhj})
        l->setStyleSheet(u"QLabel { color: #b01010; font-weight: bold; }"_s);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    // Columns are field and heading pairs; the Money and DateTime tags pick the cell format.
    m_model = core::setUpListGrid(DBGrid1, m_lines,
                                    {{u"xh"_s, u"序号"_s},
                                     {u"xmmcbz"_s, u"项目名称"_s},
                                     {u"dw"_s, u"单位"_s},
                                     {u"Sl"_s, u"数量"_s},
                                     {u"Yfhdj"_s, u"单价"_s, core::GridColumn::Money},
                                     {u"Xsje"_s, u"消费金额"_s, core::GridColumn::Money},
                                     {u"Djsj"_s, u"登记时间"_s, core::GridColumn::DateTime},
                                     {u"Fwy"_s, u"服务员"_s},
                                     {u"Czy"_s, u"操作员"_s}});
    // Column 1 is the item name and column 6 is the time entered.
    DBGrid1->setColumnWidth(1, 200);
    DBGrid1->setColumnWidth(6, 150);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(Label1);
    top->addWidget(ComboBox1);
    top->addSpacing(20);
    top->addWidget(Label2);
    top->addWidget(ComboBox2);
    top->addSpacing(20);
    top->addWidget(spSkinButton1);
    top->addWidget(spSkinButton3);
    top->addWidget(spSkinButton2);
    top->addStretch();

    auto *total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(Label3);
    total->addWidget(lhj);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(total);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TableTransferWindow::ComboBox1Change);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TableTransferWindow::ComboBox2Change);
    connect(spSkinButton1, &QPushButton::clicked, this, &TableTransferWindow::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TableTransferWindow::spSkinButton2Click);
    // helpContext is captured by value, so each window opens its own help context.
    connect(spSkinButton3, &QPushButton::clicked, this, [helpContext] { core::showHelp(helpContext); });
    resize(1000, 600);
}

void TableTransferWindow::FormShow()
{
    resetChoice();
}

void TableTransferWindow::resetChoice()
{
    // Choices, lines and grid are cleared first, so a failed fill leaves nothing chosen and an
    // empty grid.
    m_source.clear();
    m_target.clear();
    m_lines.close();
    m_model->reload();
    // The blockers stop clear() and setCurrentIndex(-1) from calling ComboBox1Change() and
    // ComboBox2Change() while the lists are rebuilt. They stay in force until the function
    // returns.
    const QSignalBlocker quiet1(ComboBox1);
    const QSignalBlocker quiet2(ComboBox2);
    ComboBox1->clear();
    ComboBox2->clear();
    core::guarded([&] { fillLists(); });
    // Set to -1 after filling, so neither combo starts with a table chosen, whatever fillLists()
    // selected.
    ComboBox1->setCurrentIndex(-1);
    ComboBox2->setCurrentIndex(-1);
    Label3->clear();
    lhj->clear();
}

void TableTransferWindow::ComboBox1Change()
{
    // m_source is cleared first and set again only inside the guarded block, after the lines query
    // opens. It stays empty when the read fails.
    m_source.clear();
    if (ComboBox1->currentIndex() < 0) {
        Label3->clear();
        lhj->clear();
        return;
    }
    // The table number is taken from the item data, not from the shown text.
    const QString fjh = ComboBox1->currentData().toString();
    core::guarded([&] {
        // The total is read before the lines query is set up. Both run in one guarded block, so
        // m_source and the labels change only if both steps got through.
        const Money total = tables::OrderLines(dbhouse().adoacccon, vars().CurrentOperator).total(fjh);
        m_lines.setSql(u"select * from ftxhmxlsb where fjh= :fjh order by iid"_s);
        m_lines.setParam(u"fjh"_s, fjh);
        m_lines.open();
        m_source = fjh;
        Label3->setText(u"合计金额："_s);
        lhj->setText(total.toPlainString());
    });
    // The reload runs outside the guard, so the grid follows the query whether or not it opened.
    m_model->reload();
}

void TableTransferWindow::ComboBox2Change()
{
    // With no choice, index -1, the target becomes empty.
    m_target = ComboBox2->currentIndex() < 0 ? QString() : ComboBox2->currentData().toString();
}

void TableTransferWindow::spSkinButton2Click()
{
    core::closeChildWindow(this);
}

void TableTransferWindow::closeEvent(QCloseEvent *event)
{
    // The lines query is closed and the close event is always accepted.
    m_lines.close();
    event->accept();
}
