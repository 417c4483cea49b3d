#pragma once
// Pieces the item windows share: the grid model over an item query with the
// flags drawn as check boxes, the guard that shows a database error, the
// button and grid set-up, and the registration of the windows.

#include "core/ui/dbguard.h"
#include "tables/ui/gridmodels.h"
#include "core/db/query.h"

#include <QList>
#include <QWidget>
#include <QString>
#include <QStringList>

class QComboBox;
class QPushButton;
class QTableView;
class QWidget;

namespace tables {

// A child window of the main window: shown maximised in its frame, its
// FormShow run when it is first shown.
class TItemWindow : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

public slots:
    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};

// Registers the item windows with the window registry.
void registerItemWindows();

using core::guarded;

// The columns of the item lists, in their order: 序号 (when withNumber),
// 项目名称 ... 拼音检索码, and the hidden iid last.
QList<GridColumn> itemListColumns(bool withNumber, bool withFlags);

// A read-only grid with whole-row selection over the rows of a query (the
// item lists, the set meals, a table's lines), in those columns; the iid
// column hidden. Returns the grid's model.
QueryModel *setUpItemGrid(QTableView *grid, db::Query &rows, const QList<GridColumn> &columns);

// A button with its object name, caption and the look of the item windows.
QPushButton *itemButton(const QString &name, const QString &caption, QWidget *parent);

// Fills an editable drop-down with choices and leaves its text empty.
void fillChoices(QComboBox *box, const QStringList &choices);


} // namespace tables
