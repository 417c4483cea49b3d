/*
 * Keeps two queries open: m_list holds the set meals and m_lines holds the lines of one set meal.
 * Each query is shown through a QueryModel, which must be reloaded after its query is reopened or
 * closed. tables::SetMeals opens both queries and carries out the deletes. After each change the
 * window reads again either the list, which moves the current row to the first set meal, or the
 * lines of the set meal in the current list row. Closing the window closes both queries.
 */
#include "tables/ui/tcsz.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/ui/gridmodels.h"
#include "tables/items/itemwindows.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"
#include "tables/ui/xztc.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormtcsz::TFormtcsz(QWidget *parent)
    : core::ShownOnce<QWidget>(parent),
      m_setMeals(dbhouse().adoacccon, vars().CurrentOperator),
      m_list(dbhouse().adoacccon),
      m_lines(dbhouse().adoacccon)
{
    setObjectName(u"Formtcsz"_s);
    setWindowTitle(u"套餐设置"_s);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    // Each column pairs a query field with its heading. The Money and Date tags pick the cell
    // format.
    m_listModel = core::setUpListGrid(DBGrid1, m_list, {{u"tcmc"_s, u"套餐名称"_s}});
    DBGrid1->setFixedWidth(230);
    DBGrid2 = new QTableView(this);
    DBGrid2->setObjectName(u"DBGrid2"_s);
    m_linesModel = core::setUpListGrid(DBGrid2, m_lines,
                                         {{u"xmmc"_s, u"项目名称"_s},
                                          {u"dw"_s, u"单位"_s},
                                          {u"sl"_s, u"数量"_s},
                                          {u"yfhdj"_s, u"优惠单价"_s, core::GridColumn::Money},
                                          {u"djrq"_s, u"登记日期"_s, core::GridColumn::Date},
                                          {u"iid"_s, u"iid"_s}});
    DBGrid2->setColumnWidth(0, 180);

    auto *toolbar = new QHBoxLayout;
    // The buttons are made in the order 1, 2, 3, 5, 4, so help sits before 返回 on the toolbar.
    // numbers[] keeps each object name with its pointer: at i = 3 the loop makes spSkinButton5
    // with the caption 帮助.
    QPushButton **buttons[] = {&spSkinButton1, &spSkinButton2, &spSkinButton3, &spSkinButton5, &spSkinButton4};
    const int numbers[] = {1, 2, 3, 5, 4};
    const QString captions[] = {u"新增套餐"_s, u"删除套餐"_s, u"删除一条记录"_s, u"帮助"_s, u"返回"_s};
    for (int i = 0; i < 5; ++i) {
        *buttons[i] = core::control<QPushButton>(this, u"spSkinButton%1"_s.arg(numbers[i]), captions[i]);
        (*buttons[i])->setMinimumSize(100, 32);
        toolbar->addWidget(*buttons[i]);
    }
    toolbar->addStretch();

    auto *grids = new QHBoxLayout;
    grids->addWidget(DBGrid1);
    grids->addWidget(DBGrid2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(toolbar);
    layout->addLayout(grids, 1);

    connect(DBGrid1, &QTableView::clicked, this, &TFormtcsz::DBGrid1CellClick);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormtcsz::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormtcsz::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormtcsz::spSkinButton3Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormtcsz::spSkinButton4Click);
    connect(spSkinButton5, &QPushButton::clicked, this, [] { core::showHelp(5); });
    setFixedSize(820, 520);
}

void TFormtcsz::FormShow()
{
    // The main window places the frame at ChildLeft/ChildTop.
    reloadList();
}

void TFormtcsz::reloadList()
{
    // The model is reloaded whether or not the open succeeds, so the grid follows the query's
    // state.
    core::guarded([&] { m_setMeals.openList(m_list); });
    m_listModel->reload();
    // Selecting the first row does not open its lines; the right grid keeps its contents until a
    // row is clicked.
    if (m_listModel->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_listModel->index(0, 0));
}

void TFormtcsz::openLines(const QString &tcmc)
{
    core::guarded([&] { m_setMeals.openLines(m_lines, tcmc); });
    m_linesModel->reload();
    if (m_linesModel->rowCount() > 0)
        DBGrid2->setCurrentIndex(m_linesModel->index(0, 0));
}

QString TFormtcsz::currentSetMeal() const
{
    const int row = DBGrid1->currentIndex().row();
    // An empty list or no current row gives an empty name, which callers treat as nothing chosen.
    if (m_listModel->rowCount() == 0 || row < 0)
        return QString();
    return db::Query::textOf(m_list.valueAt(row, u"tcmc"_s));
}

void TFormtcsz::DBGrid1CellClick(const QModelIndex &index)
{
    // A click on an empty grid or on no valid cell does nothing.
    if (m_listModel->rowCount() == 0 || !index.isValid())
        return;
    openLines(db::Query::textOf(m_list.valueAt(index.row(), u"tcmc"_s)));
}

void TFormtcsz::spSkinButton1Click()
{
    {
        // The dialog lives only inside this block, so it is destroyed before the list is read
        // again.
        TFormxztc dialog(this);
        dialog.exec();
    }
    // The dialog may have made new set meals.
    reloadList();
}

void TFormtcsz::spSkinButton2Click()
{
    const QString tcmc = currentSetMeal();
    if (tcmc.isEmpty())
        return;
    // Nothing is deleted unless the user answers yes.
    if (!core::askYesNo(tables::SetMeals::deleteSetMealQuestion(tcmc)))
        return;
    const auto outcome = m_setMeals.deleteSetMeal(tcmc);
    // Only an outcome other than Done shows a message; the list is read again either way.
    if (outcome != tables::SetMealOutcome::Done)
        core::showPlain(tables::SetMeals::messageFor(outcome));
    reloadList();
    // The lines grid is emptied because it may still show the deleted set meal's lines; the lines
    // of the new current row are not opened.
    m_lines.close();
    m_linesModel->reload();
}

void TFormtcsz::spSkinButton3Click()
{
    const int row = DBGrid2->currentIndex().row();
    if (m_linesModel->rowCount() == 0 || row < 0)
        return;
    const QString xmmc = db::Query::textOf(m_lines.valueAt(row, u"xmmc"_s));
    if (!core::askYesNo(tables::SetMeals::deleteLineQuestion(xmmc)))
        return;
    // The iid comes from the same row as the name in the question. Only Failed shows a message;
    // any other outcome passes silently.
    const auto outcome = m_setMeals.removeLine(m_lines.valueAt(row, u"iid"_s).toLongLong());
    if (outcome == tables::SetMealOutcome::Failed)
        core::showPlain(tables::SetMeals::messageFor(outcome));
    // Reopens the lines of the list's current row; when the list has no current row the name is
    // empty.
    openLines(currentSetMeal());
}

void TFormtcsz::spSkinButton4Click()
{
    core::closeChildWindow(this);
}

void TFormtcsz::closeEvent(QCloseEvent *event)
{
    // Both queries are closed before the window goes, and the close event is always accepted.
    m_lines.close();
    m_list.close();
    event->accept();
}
