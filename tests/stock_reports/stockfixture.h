#pragma once
// The one set-up of the stock tests: a fresh program state and database, and
// stock items with their charge items (the windows drop stock rows whose item
// is gone), read back by name.

#include "core/db/database.h"
#include "stock_reports/stocksheets.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QDate>
#include <QString>
#include <memory>

namespace stocktest {

inline const QDate Day(2026, 3, 15); // the test clock's day

struct StockItem
{
    QString name;
    QString pinyin;
    QString category;
    QString price; // cost price
    double quantity;
};

class StockFixture : public testsupport::ProgramDatabase
{
public:
    // Creates the context and the items 可乐 (KL, 酒水, 2.5, 10), 啤酒 (PJ, 酒水,
    // 4, 2) and 花生 (HS, 小吃, 3, 0).
    StockFixture();

    testsupport::TestContext &context() { return *m_ctx; }
    // A charge item and its stock row.
    void addItem(const StockItem &item);
    // A stock row without a charge item.
    void addStockRowOnly(const QString &name, double quantity);

    double kcsl(const QString &name);
    // Adds a line of the desk "desk1" and fails the test if it is refused.
    void addLine(stock::StockSheet &sheet, const QString &name, const QString &quantity,
                 const QString &price = QStringLiteral("2"));

private:
    std::unique_ptr<testsupport::TestContext> m_ctx;
};

} // namespace stocktest
