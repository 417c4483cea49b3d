/*
 * Reads every line of one stored bill into SettledLine values, in print order. Each line is joined
 * to its item's row to get the discount and points flags. The query is walked once to fill the
 * lines, then rewound to read the first line's time.
 */
#include "checkout/settledlines.h"

#include "core/db/database.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace checkout {

QList<SettledLine> readSettledLines(db::Database &database, const QString &billNo)
{
    db::Query q(database);
    // The left join keeps a line whose item has no row in sfxmb; that line's discountable and
    // earnspoints columns then read null.
    q.setSql(u"select m.iid, m.fjh, m.zdlsh, m.sgdh, m.rs, m.djsj, m.czy, m.xmmc, m.xmmcbz, m.dl, m.sl, m.yfhdj,"
             u" m.xsje, m.zkd, m.zkhje, m.zkdj, m.fwy, m.khkh, m.jzr, m.jzfs, m.reallsh, s.Sfcyyf as discountable, s.sfcyjf as earnspoints"
             u" from ftxhmxb m left join sfxmb s on s.xmmc = m.xmmc where m.reallsh= :reallsh"
             u" order by case when m.dl is null then 0 else 1 end, m.dl, m.iid"_s);
    q.setParam(u"reallsh"_s, billNo.trimmed());
    q.open();
    QList<SettledLine> lines;
    for (q.first(); !q.eof(); q.next()) {
        SettledLine l;
        l.iid = q.integer(u"iid"_s);
        l.fjh = q.text(u"fjh"_s);
        l.zdlsh = q.text(u"zdlsh"_s);
        l.sgdh = q.text(u"sgdh"_s);
        l.rs = q.integer(u"rs"_s);
        l.czy = q.text(u"czy"_s);
        l.xmmc = q.text(u"xmmc"_s);
        l.xmmcbz = q.text(u"xmmcbz"_s);
        l.dl = q.text(u"dl"_s);
        l.sl = q.real(u"sl"_s);
        l.yfhdj = q.money(u"yfhdj"_s);
        l.xsje = q.money(u"xsje"_s);
        l.zkd = q.real(u"zkd"_s);
        l.zkhje = q.money(u"zkhje"_s);
        l.zkdj = q.money(u"zkdj"_s);
        l.fwy = q.text(u"fwy"_s);
        l.khkh = q.text(u"khkh"_s);
        l.jzr = q.text(u"jzr"_s);
        l.jzfs = q.text(u"jzfs"_s);
        l.reallsh = q.text(u"reallsh"_s);
        // A null flag, such as the one for an item missing from sfxmb, counts as false.
        l.discountable = !q.isNull(u"discountable"_s) && q.boolean(u"discountable"_s);
        l.earnsPoints = !q.isNull(u"earnspoints"_s) && q.boolean(u"earnspoints"_s);
        lines << l;
    }
    // The loop left the cursor past the last row, so it is rewound to read djsj from the first row
    // only; an empty bill skips this.
    if (!lines.isEmpty()) {
        q.first();
        lines.first().djsj = q.dateTime(u"djsj"_s);
    }
    return lines;
}

} // namespace checkout
