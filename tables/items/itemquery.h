#pragma once
// Finding charge items by name prefix, pinyin code and categories; the
// worksheet rows of the found items; and deleting one item with its stock row.

#include "platform/xls/xlswriter.h"

#include <QString>

namespace db {
class Database;
class Query;
}

namespace tables {

struct ItemConditions {
    QString namePrefix;     // empty: every name
    QString pinyinCode;     // empty: any code
    QString bigCategory;    // empty: any
    QString smallCategory;  // empty: any
};

// The item query compares the pinyin code exactly, the batch price change as a prefix.
enum class PinyinMatch { Exact, Prefix };

enum class ItemDelete {
    Deleted,
    Failed,
};

class ItemQuery
{
public:
    explicit ItemQuery(db::Database &database);

    // Opens the query on sfxmb with the conditions, ordered by iid; returns the row count.
    static int run(db::Query &query, const ItemConditions &conditions, PinyinMatch match);

    // The worksheet of the found items: a title row, then one row per item.
    // Just the title row when nothing is found.
    TRowDatas exportRows(const ItemConditions &conditions) const;

    // The stock quantity of an item; 0 without a stock row.
    double stockQuantity(const QString &itemName) const;
    // Deletes the item by its iid and its stock row by name, in one transaction.
    ItemDelete remove(qint64 iid, const QString &itemName);

    static QString messageFor(ItemDelete result);
    static const QString NothingFound;  // "没有查询到您需要的数据！"

    // The database's text of the last failure answered (also in the log).
    const QString &lastError() const { return m_lastError; }

private:
    db::Database &m_db;
    QString m_lastError;
};

} // namespace tables
