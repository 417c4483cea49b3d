#pragma once
// What the stock windows list: the stock rows of the sheets' item list, the
// stock query with its worksheet, the posted sheet lines of the histories, and
// the categories their combos offer. Every typed text is bound; typed prefixes
// have LIKE's wildcards taken literally; pinyin codes compare upper-cased.

#include "stock_reports/stocksheets.h"
#include "platform/xls/xlswriter.h"

#include <QString>
#include <QStringList>

namespace db {
class Database;
class Query;
}

namespace stock {

// The first entry of every category combo: no category condition.
inline const QString AllCategories = QStringLiteral("所有类别");

// Whether a combo's text names a category (not empty, not "所有类别").
bool isCategory(const QString &text);

// Plain texts of the worksheets: numbers in their shortest form, amounts
// without thousands separators, dates as "yyyy-MM-dd".
QString plainNumber(double value);

class StockRows
{
public:
    explicit StockRows(db::Database &database) : m_db(database) {}

    // Removes the stock rows whose item is gone from the items, in one
    // statement; returns how many went.
    int purgeVanished();
    // The sub-categories of the items (stockTrackedOnly: of the items that take
    // part in stock), sorted.
    QStringList categories(bool stockTrackedOnly = false) const;

    // The sheets' item list: the stock rows whose pinyin code or name begins
    // with the search text, of the category, ordered by name.
    static int openItemList(db::Query &list, const QString &search, const QString &category);

private:
    db::Database &m_db;
};

// The stock query and its worksheet.
struct StockConditions
{
    QString category; // "所有类别" or empty: every category
    QString pinyin;   // empty: every code
};

class StockQuery
{
public:
    explicit StockQuery(db::Database &database) : m_db(database) {}

    static const QString NothingFound; // "没有查询到您需要的数据！"

    // The stock rows of the category whose pinyin code begins with the
    // typed code, ordered by category; returns the row count.
    static int open(db::Query &list, const StockConditions &conditions);
    // The worksheet: titles, then the rows of the category whose pinyin code
    // is exactly the typed code, with the stock value worked out per row.
    // Just the titles when nothing matches.
    TRowDatas exportRows(const StockConditions &conditions) const;

private:
    db::Database &m_db;
};

// The conditions of a stock history list, as typed.
struct HistoryConditions
{
    QString category; // "所有类别": any category, the bill number a prefix
    QString billNo;   // with a category: an exact number when not empty
    QString from;     // "yyyy-MM-dd"; empty: no lower bound
    QString to;       // empty: no upper bound
    QString pinyin;   // a prefix of the pinyin code
    bool voided = false; // the void lines instead of the valid ones
};

enum class ListOutcome { Found, NothingFound, BadDate };

class HistoryList
{
public:
    // Opens the posted lines of the kind that match, ordered by bill number.
    // A date text that is no date opens nothing and answers BadDate, with
    // the text in *badText.
    static ListOutcome open(db::Query &list, SheetKind kind, const HistoryConditions &conditions,
                            QString *badText = nullptr);
    static QString messageFor(ListOutcome outcome, const QString &badText = QString());
};

} // namespace stock
