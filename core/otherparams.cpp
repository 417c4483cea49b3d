/*
 * Keeps the restaurant's small parameters in database tables and in the global settings file. The
 * name-list commands build their SQL from a fixed NameList entry and bind the typed name as a
 * parameter. The single-row parameters are checked as text first, then written by updateOrInsert,
 * which updates the row or inserts it when none exists. Passwords pass through hashPassword before
 * they are stored. Values kept in the global settings are changed in memory and saved; when the
 * file cannot be written they are put back to their old value, so memory and file stay alike.
 */
#include "core/otherparams.h"
#include "core/context.h"
#include "core/globalsettings.h"
#include "core/passwordhash.h"
#include "core/db/query.h"

#include <QRegularExpression>
#include <QTime>

namespace core {

const QString OtherParams::BadMinutes = QStringLiteral("分钟数必须是0到60之间的整数！");
const QString OtherParams::BadMargin = QStringLiteral("打印左边距必须是整数！");

namespace {
const QString Saved = QStringLiteral("数据保存成功！");
const QString EmptyPassword = QStringLiteral("密码不能为空！");
const QString SettingsNotWritten = QStringLiteral("参数文件保存失败！");
const QString InitialDiscountPassword = QStringLiteral("517");
constexpr int MinutesPerHour = 60;
// Four digits bound the printing margin, so a typed value like 12345 is refused.
constexpr int MarginDigits = 4;

// A whole number of at most `digits` digits, blanks around it ignored.
bool wholeNumber(const QString &text, int digits, int *value)
{
    const QString t = text.trimmed();
    // The length bound comes before any conversion, so toInt never sees more digits than the
    // caller allows; with digits 2, "075" is refused although its value is 75.
    if (t.isEmpty() || t.size() > digits)
        return false;
    for (const QChar c : t) {
        // Only ASCII digits pass: a sign, a decimal point or a full-width digit makes the text no
        // whole number.
        if (c < u'0' || c > u'9')
            return false;
    }
    *value = t.toInt();
    return true;
}
const QString StockAtCheckout = QStringLiteral("是");
const QString StockBySheets = QStringLiteral("否");
} // namespace

const QList<OtherParams::NameList> &OtherParams::nameLists()
{
    // Built once on first use; nameList hands out pointers into this list, and they stay valid for
    // the rest of the program.
    static const QList<NameList> lists = {
        {QStringLiteral("ftlxb"), QStringLiteral("ftlx"), QStringLiteral("餐台类型不能为空！"),
         QStringLiteral("餐台类型不能为空！"), QStringLiteral("餐台类型重复！")},
        {QStringLiteral("dwb"), QStringLiteral("dwmc"), QStringLiteral("数量单位不能为空！"),
         QStringLiteral("数量单位不能为空！"), QStringLiteral("数量单位重复！")},
        {QStringLiteral("gwmcb"), QStringLiteral("gwmc"), QStringLiteral("岗位不能为空！"), QStringLiteral("岗位不能为空！"),
         QStringLiteral("记录重复！")},
        {QStringLiteral("bmmcb"), QStringLiteral("bmmc"), QStringLiteral("部门不能为空！"),
         QStringLiteral("部门名称不能为空！"), QStringLiteral("记录重复！")},
        {QStringLiteral("xlb"), QStringLiteral("xllx"), QStringLiteral("小类不能为空！"), QStringLiteral("小类不能为空！"),
         QStringLiteral("小类重复！")},
    };
    return lists;
}

const OtherParams::NameList *OtherParams::nameList(const QString &table)
{
    for (const NameList &list : nameLists()) {
        // The comparison is exact and case-sensitive, so an unknown or differently cased table
        // name gives nullptr.
        if (list.table == table)
            return &list;
    }
    return nullptr;
}

OtherParams::OtherParams(db::Database &database) : m_db(database) {}

// Table and column names below come from the fixed lists above, never from input.

QStringList OtherParams::entries(const NameList &list)
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select %1 from %2 order by iid").arg(list.column, list.table));
    q.open();
    return q.texts(list.column);
}

OtherParams::Result OtherParams::addEntry(const NameList &list, const QString &name)
{
    // The trimmed text is both checked and stored: "  Hall " is saved as "Hall", and a name of
    // blanks only counts as empty.
    const QString value = name.trimmed();
    if (value.isEmpty())
        return {false, list.emptyOnSave};
    db::Query q(m_db);
    // The count gives the list's own duplicate message without a failed insert; the catch below
    // covers a name added between this count and the insert.
    q.setSql(QStringLiteral("select count(*) as expr1001 from %1 where %2= :v ").arg(list.table, list.column));
    q.setParam(QStringLiteral("v"), value);
    q.open();
    if (q.integer(QStringLiteral("expr1001")) > 0)
        return {false, list.duplicate};
    q.setSql(QStringLiteral("insert into %1(%2) values(:v)").arg(list.table, list.column));
    q.setParam(QStringLiteral("v"), value);
    try {
        q.exec();
    } catch (const db::DbError &e) {
        // Another workstation added the same name in between.
        if (e.isUniqueViolation())
            return {false, list.duplicate};
        throw;
    }
    return {true, Saved};
}

OtherParams::Result OtherParams::deleteEntry(const NameList &list, const QString &name, const Confirm &confirm)
{
    const QString value = name.trimmed();
    if (value.isEmpty())
        return {false, list.emptyOnDelete};
    // A declined confirmation returns a default Result: not saved and an empty message, so nothing
    // is shown.
    if (!confirm(QStringLiteral("您确定要删除此条记录吗？")))
        return {};
    db::Query q(m_db);
    q.setSql(QStringLiteral("delete from %1 where %2= :v ").arg(list.table, list.column));
    q.setParam(QStringLiteral("v"), value);
    q.exec();
    // Success is reported whatever number of rows the delete removed, so a name not in the list
    // also reports nothing.
    return {true, QString()};
}

const QStringList &OtherParams::mealPeriods()
{
    static const QStringList periods = {QStringLiteral("中午餐"), QStringLiteral("晚餐"), QStringLiteral("夜宵")};
    return periods;
}

OtherParams::MealTimes OtherParams::mealTimes(const QString &period)
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select * from ccb where cc= :cc "));
    q.setParam(QStringLiteral("cc"), period);
    q.open();
    if (q.isEmpty())
        return {};
    return {q.text(QStringLiteral("kssj")), q.text(QStringLiteral("jssj"))};
}

bool OtherParams::parseTime(const QString &text, QTime *time)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    QString compact = text;
    // Every space is removed, not only those at the ends, so "9 : 05" reads as 9:05.
    compact.remove(u' ');
    const QRegularExpressionMatch m = pattern.match(compact);
    if (!m.hasMatch())
        return false;
    // The pattern lets hours up to 99 through; QTime rejects anything past 23 hours or 59 minutes,
    // so "24:00" and "9:60" are refused here.
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt());
    if (!t.isValid())
        return false;
    if (time)
        *time = t;
    return true;
}

OtherParams::Result OtherParams::saveMealTimes(const QString &period, const QString &start, const QString &end)
{
    // Only the periods of mealPeriods can be stored; any other text is refused like an empty one.
    if (period.isEmpty() || !mealPeriods().contains(period))
        return {false, QStringLiteral("餐次不能为空！")};
    QTime from;
    QTime to;
    if (!parseTime(start, &from) || !parseTime(end, &to))
        return {false, QStringLiteral("时间格式不对！")};
    // Stored with two-digit hours and minutes: "9:05" becomes "09:05".
    const QString format = QStringLiteral("HH:mm");
    updateOrInsert(QStringLiteral("update ccb set kssj= :kssj ,jssj= :jssj where cc= :cc"),
                   QStringLiteral("insert into ccb(cc,kssj,jssj) values(:cc,:kssj,:jssj)"),
                   {{QStringLiteral("cc"), period},
                    {QStringLiteral("kssj"), from.toString(format)},
                    {QStringLiteral("jssj"), to.toString(format)}});
    return {true, QStringLiteral("餐次保存成功！")};
}

OtherParams::BillHeader OtherParams::billHeader()
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select * from dycsb "));
    q.open();
    if (q.isEmpty())
        return {};
    return {q.text(QStringLiteral("gsmc")), q.text(QStringLiteral("dz"))};
}

OtherParams::Result OtherParams::saveBillHeader(const QString &companyName, const QString &secondLine,
                                                const QString &leftMargin)
{
    if (companyName.isEmpty() || secondLine.isEmpty())
        return {false, QStringLiteral("信息录入不全！")};
    // An empty margin is kept as it is: the printing takes its default then.
    int margin = 0;
    // A margin of blanks only skips the check and is stored as typed; otherwise " 012 " passes and
    // is stored below as "12".
    if (!leftMargin.trimmed().isEmpty() && !wholeNumber(leftMargin, MarginDigits, &margin))
        return {false, BadMargin};
    TGlobal &settings = GlobalSettings();
    const QString before = settings.PrintLeftMargin;
    settings.PrintLeftMargin = leftMargin.trimmed().isEmpty() ? leftMargin : QString::number(margin);
    if (!settings.SaveSettings()) {
        settings.PrintLeftMargin = before;
        return {false, SettingsNotWritten};
    }
    // The header rows are written only after the settings file was saved; the update has no
    // condition, so it rewrites every row of dycsb.
    updateOrInsert(QStringLiteral("update dycsb set gsmc= :gsmc ,dz= :dz "),
                   QStringLiteral("insert into dycsb(gsmc,dz) values(:gsmc,:dz)"),
                   {{QStringLiteral("gsmc"), companyName}, {QStringLiteral("dz"), secondLine}});
    return {true, Saved};
}

OtherParams::HourRule OtherParams::hourRule()
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select * from xsb "));
    q.open();
    if (q.isEmpty())
        return {};
    return {q.text(QStringLiteral("dy45")), q.text(QStringLiteral("xy30"))};
}

OtherParams::Result OtherParams::saveHourRule(const QString &fullHourMinutes, const QString &halfHourMinutes)
{
    // The room fee reads both as minutes of an hour.
    int full = 0;
    int half = 0;
    // At most two digits and no more than MinutesPerHour: "60" passes, "61" and "075" are refused,
    // and " 5 " is stored as "5".
    if (!wholeNumber(fullHourMinutes, 2, &full) || full > MinutesPerHour || !wholeNumber(halfHourMinutes, 2, &half)
        || half > MinutesPerHour)
        return {false, BadMinutes};
    updateOrInsert(QStringLiteral("update xsb set dy45= :dy45 ,xy30= :xy30 "),
                   QStringLiteral("insert into xsb(dy45,xy30) values(:dy45,:xy30)"),
                   {{QStringLiteral("dy45"), QString::number(full)}, {QStringLiteral("xy30"), QString::number(half)}});
    return {true, Saved};
}

void OtherParams::ensureDiscountPassword()
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select count(*) as expr1001 from test3 "));
    q.open();
    // Any existing row, whatever its value, leaves the table alone, so a password set later is
    // never reset to the starting one.
    if (q.integer(QStringLiteral("expr1001")) > 0)
        return;
    q.setSql(QStringLiteral("insert into test3(ygbh) values(:ygbh)"));
    // The starting password is hashed like any other, so its check goes through verifyPassword as
    // well.
    q.setParam(QStringLiteral("ygbh"), hashPassword(InitialDiscountPassword));
    q.exec();
}

OtherParams::Result OtherParams::saveDiscountPassword(const QString &password)
{
    if (password.isEmpty())
        return {false, EmptyPassword};
    // Each save makes a new salted hash, so saving the same password twice stores different texts.
    updateOrInsert(QStringLiteral("update test3 set ygbh= :ygbh "), QStringLiteral("insert into test3(ygbh) values(:ygbh)"),
                   {{QStringLiteral("ygbh"), hashPassword(password)}});
    return {true, QStringLiteral("密码设置成功！")};
}

bool OtherParams::stockReducedAtCheckout()
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select * from ckglb "));
    q.open();
    // No row, or any text other than StockAtCheckout, counts as reduction by stock-out sheets.
    return !q.isEmpty() && q.text(QStringLiteral("bz")) == StockAtCheckout;
}

OtherParams::Result OtherParams::saveStockMode(bool reducedAtCheckout)
{
    const QString mode = reducedAtCheckout ? StockAtCheckout : StockBySheets;
    updateOrInsert(QStringLiteral("update ckglb set bz= :bz "), QStringLiteral("insert into ckglb(bz) values(:bz)"),
                   {{QStringLiteral("bz"), mode}});
    // The program-wide StockMode changes only after the database write returned, so a write that
    // throws leaves the running mode as it was.
    vars().StockMode = mode;
    return {true, QStringLiteral("设置成功！")};
}

OtherParams::Result OtherParams::saveTableCancelPassword(const QString &password)
{
    if (password.isEmpty())
        return {false, EmptyPassword};
    TGlobal &settings = GlobalSettings();
    const QString before = settings.TableCancelPassword;
    settings.TableCancelPassword = hashPassword(password);
    if (!settings.SaveSettings()) {
        // The old hash is put back so that the in-memory setting matches the file that could not
        // be written.
        settings.TableCancelPassword = before;
        return {false, SettingsNotWritten};
    }
    return {true, QString()};
}

void OtherParams::updateOrInsert(const QString &update, const QString &insert, const QHash<QString, QVariant> &params)
{
    db::TransactionGuard tx(m_db);
    db::Query q(m_db);
    q.setSql(update);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    // Zero changed rows means the table had no row yet; the parameters are bound again for the
    // insert text, and both statements share the transaction committed below.
    if (q.exec() == 0) {
        q.setSql(insert);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.exec();
    }
    tx.commit();
}

} // namespace core
