// The sales chart window's module: the back office loads it when the window
// is first opened (see core/ui/windowmodule.h).

#include "stock_reports/ui/xs_cptsfm.h"

extern "C" Q_DECL_EXPORT QWidget *makeSalesChartWindow()
{
    return new reportui::Txs_cptsfm;
}
