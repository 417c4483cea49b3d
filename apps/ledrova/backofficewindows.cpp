/*
 * Registers the window sets of each module in turn (core, cards, checkout, tables and items, stock
 * and reports), so that the main window's commands can open any of them.
 */
#include "apps/ledrova/backofficewindows.h"

#include "cards/ui/cardwindows.h"
#include "checkout/ui/checkoutwindows.h"
#include "core/ui/corewindows.h"
#include "stock_reports/ui/reportwindows.h"
#include "stock_reports/ui/stockwindows.h"
#include "tables/items/itemwindows.h"
#include "tables/ui/tablewindows.h"

namespace ledrova {

void registerBackOfficeWindows()
{
    core::registerCoreWindows();
    cards::registerCardWindows();
    checkout::registerCheckoutWindows();
    tables::registerTableWindows();
    tables::registerItemWindows();
    stock::registerStockWindows();
    reportui::registerReportWindows();
}

} // namespace ledrova
