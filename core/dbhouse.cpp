/*
 * Builds the data module: one connection, two shared queries, and table components that are each
 * bound to a server table with a before-post rule and refusal texts per unique key. The per-window
 * queries are made on demand, by name. The rules run on a row about to be written. New rows are
 * checked for empty keys, and for repeats with separate count queries, then given defaults and a
 * number one past the table's current maximum. Item posts also keep the item's row in cpkcb in
 * step. Two calculated fields give a stock value and a quantity difference per row.
 */
#include "core/dbhouse.h"
#include "core/preparedtables.h"
#include "core/db/moneycells.h"
#include "platform/pinyin/pinyin.h"
#include "core/schema/schema.h"

using db::TableObject;
using Decision = db::TableObject::Decision;

namespace {
// The only names dataset() accepts through isKnownDataset, so a window's new query name has to be
// added here.
const QStringList WindowDatasets = {
    QStringLiteral("qftszr"), QStringLiteral("qsfxm"), QStringLiteral("qsfxmr"), QStringLiteral("sfxmcx"),
    QStringLiteral("qxhlsbb"), QStringLiteral("qtccx"), QStringLiteral("qtcml"), QStringLiteral("qhbfj"),
    QStringLiteral("ydcx"), QStringLiteral("fkcx"), QStringLiteral("czcx"), QStringLiteral("tccx"),
    QStringLiteral("gscx"), QStringLiteral("yecx"), QStringLiteral("srcx"), QStringLiteral("jfdhcx"),
    QStringLiteral("jfsc"), QStringLiteral("fyxhcx"), QStringLiteral("rzcx"), QStringLiteral("yhgrant"),
    QStringLiteral("qdxcx"), QStringLiteral("qzb"), QStringLiteral("qqd"), QStringLiteral("qdwbj"),
    QStringLiteral("qqkbj"), QStringLiteral("qzhjz"), QStringLiteral("qqd1"), QStringLiteral("qdcx"),
    QStringLiteral("kccx"), QStringLiteral("cprkcx"), QStringLiteral("cpckcx"), QStringLiteral("pdcx"),
    QStringLiteral("qlb"), QStringLiteral("jzmxcx"), QStringLiteral("xhmx"), QStringLiteral("mrcx"),
    QStringLiteral("flsrcx"), QStringLiteral("jsfstj"), QStringLiteral("ygtc"), QStringLiteral("sffx"),
    QStringLiteral("tdcx"), QStringLiteral("xsts"), QStringLiteral("xsts2"),
};
// Every count and max statement below names its single column this way, and countIsZero,
// nextNumber and stockRowsOf read it back under this name.
const QString Expr = QStringLiteral("expr1001");
} // namespace

const QString Tdbhouse::EmptyPasswordPlaceholder = QStringLiteral("*");

// The name is trimmed first, in line with the trimmed keys the rules compare.
QString pinyinCode(const QString &name)
{
    return pinyin::initials(name.trimmed()).toUpper();
}

// Refusals of a repeated name or number, by the rules and by the unique indexes alike.
static const QString TableNameTaken = QStringLiteral("餐台名称相同不能保存！");
static const QString TableNumberTaken = QStringLiteral("餐台号相同不能保存！");
static const QString ItemNameTaken = QStringLiteral("项目名称相同不能保存！");
static const QString UnitNameTaken = QStringLiteral("签单单位名称相同不能保存！");
static const QString UnitCodeTaken = QStringLiteral("签单单位编号相同不能保存！");
static const QString CardTypeTaken = QStringLiteral("会员类型相同不能保存！");
static const QString WaiterNameTaken = QStringLiteral("服务员姓名相同不能保存！");

Tdbhouse::Tdbhouse(const db::ConnectionSettings &settings)
    : adoacccon(settings),
      qlsh(adoacccon), qcb(adoacccon),
      tftsz(adoacccon, schema::serverTable(QStringLiteral("ftb"))), tsfxm(adoacccon, schema::serverTable(QStringLiteral("sfxmb"))),
      txhlsb(adoacccon, schema::serverTable(QStringLiteral("ftxhmxlsb"))), tqddw(adoacccon, schema::serverTable(QStringLiteral("qddwb"))),
      tklx(adoacccon, schema::serverTable(QStringLiteral("fyklxb"))), cprk(adoacccon, schema::serverTable(QStringLiteral("cprkb"))),
      cpck(adoacccon, schema::serverTable(QStringLiteral("cpckb"))), cppd(adoacccon, schema::serverTable(QStringLiteral("cppdb"))),
      tfwy(adoacccon, schema::serverTable(QStringLiteral("fwydjb"))), quserk(adoacccon, schema::serverTable(QStringLiteral("userk"))),
      subfunk(adoacccon, schema::serverTable(QStringLiteral("scd")), QStringLiteral("ownerename"))
{
    // The rules are member functions reached through a captured this; the components are members,
    // so the pointer lives as long as they do.
    tftsz.setBeforePost([this](TableObject &t) { return tftszBeforePost(t); });
    tsfxm.setBeforePost([this](TableObject &t) { return tsfxmBeforePost(t); });
    txhlsb.setBeforePost([this](TableObject &t) { return txhlsbBeforePost(t); });
    tqddw.setBeforePost([this](TableObject &t) { return tqddwBeforePost(t); });
    tklx.setBeforePost([this](TableObject &t) { return tklxBeforePost(t); });
    cprk.setBeforePost([this](TableObject &t) { return cprkBeforePost(t); });
    cpck.setBeforePost([this](TableObject &t) { return cpckBeforePost(t); });
    tfwy.setBeforePost([this](TableObject &t) { return tfwyBeforePost(t); });
    quserk.setBeforePost([this](TableObject &t) { return quserkBeforePost(t); });
    // Each call pairs one key field with its refusal text, for when the server's unique index
    // turns a row away. tqddw's dwbh has no rule check of its own, so a repeated number is refused
    // only this way.
    tftsz.setUniqueMessage({QStringLiteral("fjmc")}, TableNameTaken);
    tftsz.setUniqueMessage({QStringLiteral("fjh")}, TableNumberTaken);
    tsfxm.setUniqueMessage({QStringLiteral("xmmc")}, ItemNameTaken);
    tqddw.setUniqueMessage({QStringLiteral("dwmc")}, UnitNameTaken);
    tqddw.setUniqueMessage({QStringLiteral("dwbh")}, UnitCodeTaken);
    tklx.setUniqueMessage({QStringLiteral("klx")}, CardTypeTaken);
    tfwy.setUniqueMessage({QStringLiteral("ygxm")}, WaiterNameTaken);
    // Attaching the calculated columns creates these two named queries here, at construction,
    // rather than on a window's first use.
    dataset(QStringLiteral("kccx")).addCalculatedField(QStringLiteral("kcje2"), &Tdbhouse::kccxCalcFields);
    dataset(QStringLiteral("pdcx")).addCalculatedField(QStringLiteral("yksl"), &Tdbhouse::pdcxCalcFields);
}

Tdbhouse::~Tdbhouse() = default;

bool Tdbhouse::isKnownDataset(const QString &name)
{
    return WindowDatasets.contains(name);
}

db::Query &Tdbhouse::dataset(const QString &name)
{
    // Q_ASSERT_X is compiled out of release builds, where an unlisted name still gets a query of
    // its own.
    Q_ASSERT_X(isKnownDataset(name), "Tdbhouse::dataset", qPrintable(name));
    // operator[] inserts an empty pointer for a new name, and the next line fills it. Each name
    // therefore keeps one query for the module's lifetime, and later calls return that same
    // object.
    auto &slot = m_datasets[name];
    if (!slot)
        slot = std::make_shared<db::Query>(adoacccon);
    return *slot;
}

// The rules read with queries of their own: a rule never disturbs a shared
// query that its caller may have open.
static bool countIsZero(db::Database &database, const QString &sql, const QString &param, const QVariant &value)
{
    db::Query q(database);
    q.setSql(sql);
    q.setParam(param, value);
    q.open();
    // A count of 0 means the key is free; the value bound is the trimmed key from key().
    return q.integer(Expr) == 0;
}

static qint64 nextNumber(db::Database &database, const QString &sql, const QString &param = QString(),
                         const QVariant &value = QVariant())
{
    db::Query q(database);
    q.setSql(sql);
    // With no parameter name nothing is bound, for the statements that number a whole table.
    if (!param.isEmpty())
        q.setParam(param, value);
    q.open();
    // One past the current maximum: with rows numbered up to 7, the new row gets 8.
    return q.integer(Expr) + 1;
}

static bool anyEmpty(const TableObject &t, std::initializer_list<const char *> fields)
{
    for (const char *f : fields) {
        // Stops at the first empty field. The callers then return Abort with no text, whereas the
        // duplicate checks go through refuse with a message.
        if (t.text(QLatin1String(f)).isEmpty())
            return true;
    }
    return false;
}

// Keys are compared trimmed, as they are stored.
static QVariant key(const TableObject &t, const char *field)
{
    return t.text(QLatin1String(field)).trimmed();
}

Decision Tdbhouse::tftszBeforePost(TableObject &t)
{
    // Only new rows are checked; an edit to an existing row is accepted as it is.
    if (!t.isNewRow())
        return Decision::Accept;
    if (anyEmpty(t, {"fjh", "fjmc", "fjzt"}))
        return Decision::Abort;
    // Only a null edrs becomes 4; any value entered, 0 included, is kept.
    if (t.isNull(QStringLiteral("edrs")))
        t.setValue(QStringLiteral("edrs"), 4);
    // The name is checked before the number, so a row repeating both gets the name's message.
    if (!countIsZero(t.database(), QStringLiteral("select count(*) as expr1001 from ftb where fjmc= :fjmc"), QStringLiteral("fjmc"), key(t, "fjmc")))
        return t.refuse(TableNameTaken);
    if (!countIsZero(t.database(), QStringLiteral("select count(*) as expr1001 from ftb where fjh= :fjh"), QStringLiteral("fjh"), key(t, "fjh")))
        return t.refuse(TableNumberTaken);
    // Numbered last, after every check has passed, so a refused row runs no max query.
    t.setValue(QStringLiteral("xh"), nextNumber(t.database(), QStringLiteral("select max(xh) as expr1001 from ftb ")));
    return Decision::Accept;
}

Decision Tdbhouse::tsfxmBeforePost(TableObject &t)
{
    if (t.isNewRow()) {
        if (anyEmpty(t, {"xmmc", "dl", "xl", "dw"}))
            return Decision::Abort;
        if (!countIsZero(t.database(), QStringLiteral("select count(*) as expr1001 from sfxmb where xmmc= :xmmc"), QStringLiteral("xmmc"), key(t, "xmmc")))
            return t.refuse(ItemNameTaken);
        // Null money fields get a default Money(), so the stock row written below always has a
        // cbdj value to copy.
        for (const char *f : {"cbdj", "yhhdj", "Ygtc"}) {
            if (t.isNull(QLatin1String(f)))
                t.setMoney(QLatin1String(f), Money());
        }
        // The item dialogs number their items 1 themselves; the grid editor's rows are numbered here.
        if (t.isNull(QStringLiteral("xh")))
            t.setValue(QStringLiteral("xh"), nextNumber(t.database(), QStringLiteral("select max(xh) as expr1001 from sfxmb ")));
    }
    // This runs outside the new-row branch, so every post, edits included, refreshes the code and
    // the stock row.
    const QString code = pinyinCode(t.text(QStringLiteral("xmmc")));
    t.setValue(QStringLiteral("Pyjsm"), code);
    writeStockRowOfItem(t, code);
    return Decision::Accept;
}

static qint64 stockRowsOf(db::Database &database, const QString &itemName)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select count(*) as expr1001 from cpkcb where xmmc= :xmmc"));
    q.setParam(QStringLiteral("xmmc"), itemName);
    q.open();
    return q.integer(Expr);
}

void Tdbhouse::writeStockRowOfItem(TableObject &item, const QString &pinyinCode)
{
    db::Database &database = item.database();
    // Trimmed as the keys are, so the stock row is found under the same name the duplicate check
    // used.
    const QString name = item.text(QStringLiteral("xmmc")).trimmed();
    const bool tracked = item.boolean(QStringLiteral("Sfcykc"));

    // A renamed item takes its stock row, quantity and value along, whether
    // or not its stock is tracked now, unless the new name has a stock row of
    // its own already.
    const QString oldName = db::Query::textOf(item.originalValue(QStringLiteral("xmmc"))).trimmed();
    // Rows move only when the old name has one and the new name has none. If both have one, the
    // old row is left alone and, when tracked, the new name's row is updated below.
    if (!item.isNewRow() && !oldName.isEmpty() && oldName != name && stockRowsOf(database, oldName) > 0
        && stockRowsOf(database, name) == 0) {
        db::Query q(database);
        q.setSql(QStringLiteral("update cpkcb set xmmc= :xmmc,pyjsm= :pyjsm where xmmc= :oldxmmc "));
        q.setParam(QStringLiteral("xmmc"), name);
        q.setParam(QStringLiteral("pyjsm"), pinyinCode);
        q.setParam(QStringLiteral("oldxmmc"), oldName);
        q.exec();
    }
    // Untracked items stop after the rename: no stock row is created or updated for them.
    if (!tracked)
        return;

    db::Query q(database);
    // Counted again after the rename, so a row just moved to the new name is updated rather than
    // inserted a second time.
    if (stockRowsOf(database, name) != 0) {
        q.addSql(QStringLiteral("update cpkcb set dj= :dj,dw= :dw,cplb= :cplb,pyjsm= :pyjsm where xmmc= :xmmc "));
    } else {
        q.addSql(QStringLiteral("insert into cpkcb(cplb,xmmc,pyjsm,dw,dj,kcsl,kcje)"));
        q.addSql(QStringLiteral(" values(:cplb,:xmmc,:pyjsm,:dw,:dj,:kcsl,:kcje)"));
        // A new stock row starts at quantity 0.0 and a default Money() value; later posts change
        // only its price, unit, category and code.
        q.setParam(QStringLiteral("kcsl"), 0.0);
        q.setMoney(QStringLiteral("kcje"), Money());
    }
    q.setMoney(QStringLiteral("dj"), item.money(QStringLiteral("cbdj")));
    q.setParam(QStringLiteral("dw"), item.text(QStringLiteral("dw")));
    q.setParam(QStringLiteral("cplb"), item.text(QStringLiteral("xl")));
    q.setParam(QStringLiteral("pyjsm"), pinyinCode);
    q.setParam(QStringLiteral("xmmc"), name);
    q.exec();
}

Decision Tdbhouse::txhlsbBeforePost(TableObject &t)
{
    // A line changed in the grid is a change of the table's order like any
    // other: not while the table is at the cashier's desk or no longer open.
    if (const auto answer = core::lineWriteAllowed(t.database(), key(t, "fjh").toString()); answer != core::LineWrite::Allowed)
        return t.refuse(core::messageFor(answer));
    if (t.isNewRow()) {
        // Numbered within the row's fjh: if lines under one fjh go up to 3, the next there gets 4,
        // while another fjh counts from its own maximum.
        t.setValue(QStringLiteral("xh"), nextNumber(t.database(), QStringLiteral("select max(xh) as expr1001 from ftxhmxlsb where fjh= :fjh "),
                                                    QStringLiteral("fjh"), key(t, "fjh")));
    }
    return Decision::Accept;
}

Decision Tdbhouse::tqddwBeforePost(TableObject &t)
{
    if (!t.isNewRow())
        return Decision::Accept;
    // Only dwmc is checked for repeats here; dwbh is left to the unique index.
    if (anyEmpty(t, {"dwbh", "dwmc"}))
        return Decision::Abort;
    if (t.isNull(QStringLiteral("zkd")))
        t.setValue(QStringLiteral("zkd"), 10.0);
    if (!countIsZero(t.database(), QStringLiteral("select count(*) as expr1001 from qddwb where dwmc= :dwmc"), QStringLiteral("dwmc"), key(t, "dwmc")))
        return t.refuse(UnitNameTaken);
    return Decision::Accept;
}

Decision Tdbhouse::tklxBeforePost(TableObject &t)
{
    if (!t.isNewRow())
        return Decision::Accept;
    // An empty klx is refused with a message, where the rules for ftb, qddwb and fwydjb abort
    // without one.
    if (t.text(QStringLiteral("klx")).isEmpty())
        return t.refuse(QStringLiteral("会员类型不能为空！"));
    if (t.isNull(QStringLiteral("jfl")))
        t.setValue(QStringLiteral("jfl"), 0.0);
    if (t.isNull(QStringLiteral("zk")))
        t.setValue(QStringLiteral("zk"), 10.0);
    if (!countIsZero(t.database(), QStringLiteral("select count(*) as expr1001 from fyklxb where klx= :klx"), QStringLiteral("klx"), key(t, "klx")))
        return t.refuse(CardTypeTaken);
    return Decision::Accept;
}

Decision Tdbhouse::cprkBeforePost(TableObject &t)
{
    if (!t.isNewRow())
        return Decision::Accept;
    // Only an empty name and an exact 0.0 quantity are refused here, so any other quantity,
    // negative ones included, passes this rule.
    if (t.text(QStringLiteral("Xmmc")).isEmpty())
        return t.refuse(QStringLiteral("项目名称不能为空！"));
    if (t.real(QStringLiteral("Rksl")) == 0.0)
        return t.refuse(QStringLiteral("入库数量不能为0"));
    return Decision::Accept;
}

Decision Tdbhouse::cpckBeforePost(TableObject &t)
{
    if (!t.isNewRow())
        return Decision::Accept;
    if (t.text(QStringLiteral("Xmmc")).isEmpty())
        return t.refuse(QStringLiteral("项目名称不能为空！"));
    // The same two checks as cprkBeforePost, on cpckb's own quantity field.
    if (t.real(QStringLiteral("cksl")) == 0.0)
        return t.refuse(QStringLiteral("出库数量不能为0"));
    return Decision::Accept;
}

Decision Tdbhouse::tfwyBeforePost(TableObject &t)
{
    if (!t.isNewRow())
        return Decision::Accept;
    if (t.text(QStringLiteral("ygxm")).isEmpty())
        return Decision::Abort;
    if (!countIsZero(t.database(), QStringLiteral("select count(*) as expr1001 from fwydjb where ygxm= :ygxm"), QStringLiteral("ygxm"), key(t, "ygxm")))
        return t.refuse(WaiterNameTaken);
    // Numbered and coded only once the duplicate check has passed. Unlike the item rule, an edit
    // to an existing row leaves Pyjsm as it is.
    t.setValue(QStringLiteral("xh"), nextNumber(t.database(), QStringLiteral("select max(xh) as expr1001 from fwydjb ")));
    t.setValue(QStringLiteral("Pyjsm"), pinyinCode(t.text(QStringLiteral("ygxm"))));
    return Decision::Accept;
}

Decision Tdbhouse::quserkBeforePost(TableObject &t)
{
    // Runs on every post, new or edited, so a password left empty is stored as the placeholder
    // rather than as empty text.
    if (t.text(QStringLiteral("pd")).isEmpty())
        t.setValue(QStringLiteral("pd"), EmptyPasswordPlaceholder);
    return Decision::Accept;
}

QVariant Tdbhouse::kccxCalcFields(const db::Query &q, int row)
{
    const Money price = db::Query::moneyOf(q.valueAt(row, QStringLiteral("Dj")));
    // Read from a paint: a value beyond the range shows as such, never throws.
    const double quantity = db::Query::realOf(q.valueAt(row, QStringLiteral("Kcsl")));
    // timesWithinRange gives no value when the product leaves Money's range, and the cell then
    // shows amountOutOfRange() instead.
    const std::optional<Money> value = db::timesWithinRange(price, quantity);
    return value ? QVariant::fromValue(*value) : db::amountOutOfRange();
}

QVariant Tdbhouse::pdcxCalcFields(const db::Query &q, int row)
{
    // Pdsl 8 and Kcsl 10 give -2.
    return db::Query::realOf(q.valueAt(row, QStringLiteral("Pdsl"))) - db::Query::realOf(q.valueAt(row, QStringLiteral("Kcsl")));
}
