#pragma once
// The settled lines of a stored bill (ftxhmxb), read by its bill number in
// print order: dl (a line without one first), then iid, with what their item
// says about discounts and points. The reprint and the later settlement of a
// credit bill read a bill so.
//
//     const QList<checkout::SettledLine> lines = checkout::readSettledLines(database, billNo);

#include "checkout/posting.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace db {
class Database;
}

namespace checkout {

struct SettledLine : BillLine {
    QString zdlsh, sgdh, czy, fwy, khkh, jzr, jzfs, reallsh;
    qint64 rs = 0;
    QDateTime djsj;             // read for the first line only
    bool discountable = false;  // the item takes discounts (sfxmb.Sfcyyf)
    bool earnsPoints = false;   // the item earns points (sfxmb.sfcyjf)
};

QList<SettledLine> readSettledLines(db::Database &database, const QString &billNo);

} // namespace checkout
