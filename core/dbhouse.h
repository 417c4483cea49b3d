#pragma once
// The data module: the one connection to the shared database, the named
// queries the windows share, the table components with their posting rules,
// and the calculated fields of the stock queries.

#include "core/db/database.h"
#include "core/db/query.h"
#include "core/db/tableobject.h"

#include <QHash>
#include <memory>

class Tdbhouse
{
public:
    explicit Tdbhouse(const db::ConnectionSettings &settings);
    ~Tdbhouse();
    Tdbhouse(const Tdbhouse &) = delete;
    Tdbhouse &operator=(const Tdbhouse &) = delete;

    // The connection; opened by the login and the backup window only.
    db::Database adoacccon;

    // Shared queries: whoever uses one sets its statement first. Logic classes
    // use queries of their own; these serve the bill serials (qlsh) and the
    // kitchen ticket's lines (qcb).
    db::Query qlsh, qcb;

    // Table components, each on one table with its posting rule.
    db::TableObject tftsz;    // ftb
    db::TableObject tsfxm;    // sfxmb
    db::TableObject txhlsb;   // ftxhmxlsb
    db::TableObject tqddw;    // qddwb
    db::TableObject tklx;     // fyklxb
    db::TableObject cprk;     // cprkb
    db::TableObject cpck;     // cpckb
    db::TableObject cppd;     // cppdb
    db::TableObject tfwy;     // fwydjb
    db::TableObject quserk;   // userk
    db::TableObject subfunk;  // scd, ordered by ownerename

    // The queries that belong to one window or report layout, by name
    // ("qftszr", "kccx", "rzcx", ...). Created on first use.
    db::Query &dataset(const QString &name);
    static bool isKnownDataset(const QString &name);

    // The one-character text stored in place of an empty operator password.
    // It is never a valid password hash, so no password matches it.
    static const QString EmptyPasswordPlaceholder;

    // The posting rules, reachable for the windows that post through their own buffers.
    db::TableObject::Decision tftszBeforePost(db::TableObject &t);
    db::TableObject::Decision tsfxmBeforePost(db::TableObject &t);
    db::TableObject::Decision txhlsbBeforePost(db::TableObject &t);
    db::TableObject::Decision tqddwBeforePost(db::TableObject &t);
    db::TableObject::Decision tklxBeforePost(db::TableObject &t);
    db::TableObject::Decision cprkBeforePost(db::TableObject &t);
    db::TableObject::Decision cpckBeforePost(db::TableObject &t);
    db::TableObject::Decision tfwyBeforePost(db::TableObject &t);
    db::TableObject::Decision quserkBeforePost(db::TableObject &t);

    // Calculations of the stock queries.
    static QVariant kccxCalcFields(const db::Query &q, int row);  // kcje2 = Dj * Kcsl
    static QVariant pdcxCalcFields(const db::Query &q, int row);  // yksl = Pdsl - Kcsl

private:
    // The stock row of an item being posted: renamed with the item; written
    // (price, unit, category, pinyin code) when the item's stock is tracked.
    static void writeStockRowOfItem(db::TableObject &item, const QString &pinyinCode);

    QHash<QString, std::shared_ptr<db::Query>> m_datasets;
};

// Upper-cased pinyin initials of a name, blanks trimmed at both ends.
QString pinyinCode(const QString &name);
