#pragma once
// The printed lists of the card queries: issued cards (TFormfkbb), recharges
// (TFormczcxbb), balances (TFormyecxbb), points exchanges (TFormjfdhcxbb) and
// members' consumption (TFormfyxhbb). Each prints the rows of its window's
// grid, its header on the first page, its summary on the last, and prints
// also when empty. Amounts are fields of ten-thousandths.

#include "platform/report/report.h"

#include <QDateTime>

namespace cards {

report::Report issuedCardsReport();
report::Report rechargesReport(const QDateTime &printedAt);
report::Report balancesReport(const QDate &printedOn);
report::Report exchangesReport();
report::Report consumptionReport();

} // namespace cards
