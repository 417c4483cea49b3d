/*
 * Merges one occupied table into another. Both lists are filled with occupied tables. The merge
 * button checks the choice, asks for confirmation and calls TableTransfer::merge, then resets the
 * choice unless the merge failed.
 */
#include "tables/ui/hbzh.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "tables/orderreads.h"
#include "tables/tabletransfer.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

TFormhbzh::TFormhbzh(QWidget *parent)
    : TableTransferWindow(u"Formhbzh"_s, u"合并餐台"_s, u"合并到"_s, u"合并"_s, 14, parent)
{
}

void TFormhbzh::fillLists()
{
    // Both lists show each table's name (fjmc) and carry its number (fjh) as item data.
    for (const tables::TableChoice &t : tables::tablesIn(dbhouse().adoacccon, tables::TableState::Occupied)) {
        ComboBox1->addItem(t.fjmc, t.fjh);
        ComboBox2->addItem(t.fjmc, t.fjh);
    }
}

void TFormhbzh::spSkinButton1Click()
{
    using tables::TableTransfer;
    using tables::TransferOutcome;
    if (targetTable().isEmpty() || ComboBox1->currentIndex() < 0 || ComboBox2->currentIndex() < 0)
        return;
    // Picking the same table on both sides is refused before any database work.
    if (ComboBox1->currentText() == ComboBox2->currentText()) {
        core::showPlain(TableTransfer::messageFor(TransferOutcome::SameTable, true));
        return;
    }
    if (!linesOpen() || sourceTable().isEmpty()) {
        core::showPlain(TableTransfer::messageFor(TransferOutcome::NothingChosen, true));
        return;
    }
    if (!core::askYesNo(u"您确定要合并餐台吗？"_s))
        return;
    const auto outcome = TableTransfer(dbhouse().adoacccon).merge(sourceTable(), targetTable(), ComboBox2->currentText());
    // After a failed merge, the choice stays for another try. The outcome message is always shown.
    if (outcome != TransferOutcome::Failed)
        resetChoice();
    core::showPlain(TableTransfer::messageFor(outcome, true));
}
