#pragma once
// Stocktaking: the open count sheet is built from the stock rows, the counted
// quantities are typed into it, and completion posts it in one transaction:
// the sheet lines are copied to the posted table, each counted quantity
// becomes its item's stock quantity, and the sheet is emptied. The posted
// counts are listed with their gain or loss and written to a worksheet.

#include "platform/xls/xlswriter.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Database;
class Query;
}

namespace stock {

enum class TakingOutcome {
    Ok,
    EmptySheet,      // nothing to complete
    SaveFailed,      // rolled back
    NothingFound,    // the history holds no matching line
    NothingToExport, // the posted table holds no line
    StockTooLarge,   // a count whose value would leave the range of amounts
};

class Stocktaking
{
public:
    explicit Stocktaking(db::Database &database) : m_db(database) {}

    static QString messageFor(TakingOutcome outcome);
    // Asked before a stored sheet is replaced.
    static const QString ReplaceQuestion;

    // Whether a sheet is stored that was not completed.
    bool hasOpenSheet() const;
    // Replaces the open sheet by the stock rows of the category ("所有类别" or
    // empty: every row), each counted as its book quantity, in one
    // transaction. Database failures throw.
    void build(const QString &category, const QString &operatorName, const QDate &day);
    // Ok, or StockTooLarge when the count, as the item's stock, or its value
    // at the stock price would leave the range of amounts (stockInRange).
    TakingOutcome checkCount(const QString &itemName, double counted) const;
    // Posts the sheet as it stands when the transaction begins: the lines
    // copied, the stock set, the lines removed, all or nothing.
    TakingOutcome complete();

    // The history list: posted count lines of the category whose pinyin code
    // begins with the typed code, ordered by category and line.
    static int openHistory(db::Query &list, const QString &category, const QString &pinyin);
    // Every posted count line, titles first; just the titles when there is none.
    TRowDatas exportRows() const;

    // The database's text of the last failure answered (also in the log).
    const QString &lastError() const { return m_lastError; }

private:
    db::Database &m_db;
    QString m_lastError;
};

} // namespace stock
