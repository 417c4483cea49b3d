/*
 * Moves a party from an occupied table to a free one. The source list holds occupied tables and
 * the target list holds free tables. The button checks the choice, asks for confirmation and calls
 * TableTransfer::change. The choice is reset unless the change failed.
 */
#include "tables/ui/hct.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "tables/orderreads.h"
#include "tables/tabletransfer.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

TFormhct::TFormhct(QWidget *parent)
    : TableTransferWindow(u"Formhct"_s, u"换餐台"_s, u"换到"_s, u"换餐台"_s, 15, parent)
{
}

void TFormhct::fillLists()
{
    db::Database &database = dbhouse().adoacccon;
    // Source tables are the occupied ones. Each item shows fjmc and carries fjh.
    for (const tables::TableChoice &t : tables::tablesIn(database, tables::TableState::Occupied))
        ComboBox1->addItem(t.fjmc, t.fjh);
    // Target tables are read by the free state, so unlike merging there is no same-table check.
    for (const tables::TableChoice &t : tables::tablesIn(database, tables::TableState::Free))
        ComboBox2->addItem(t.fjmc, t.fjh);
}

void TFormhct::spSkinButton1Click()
{
    if (targetTable().isEmpty() || ComboBox1->currentIndex() < 0 || ComboBox2->currentIndex() < 0)
        return;
    if (!linesOpen() || sourceTable().isEmpty()) {
        core::showPlain(tables::TableTransfer::messageFor(tables::TransferOutcome::NothingChosen));
        return;
    }
    if (!core::askYesNo(u"您确定要换台吗？"_s))
        return;
    // The target's shown name goes along with both table numbers.
    const auto outcome =
        tables::TableTransfer(dbhouse().adoacccon).change(sourceTable(), targetTable(), ComboBox2->currentText());
    // A failed statement leaves both tables and the window as they were.
    if (outcome != tables::TransferOutcome::Failed)
        resetChoice();
    core::showPlain(tables::TableTransfer::messageFor(outcome));
}
