// The table object on the back end the environment chooses: values converted
// by their column's type, one row read back after a save, lost updates
// reported, duplicates and long texts refused in the user's language.

#include "core/dbhouse.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"
#include "core/schema/schema.h"
#include "core/db/tableobject.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"

#include <QtTest>

using testsupport::TestContext;
using Fields = QList<QPair<QString, QVariant>>;

// Each test slot gets a fresh TestContext from init and loses it in cleanup. QtTest calls these
// around every data row as well, so no prompt text or other context state carries from one row to
// the next.
class TestTableObject : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init() { m_ctx = std::make_unique<TestContext>(); }
    void cleanup() { m_ctx.reset(); }

    void valuesConvertByColumnType_data();
    void valuesConvertByColumnType();
    void badValuesAreRefused_data();
    void badValuesAreRefused();
    void timeOfDayBindsAndReads();
    void realsShowWithTwelveDigits_data();
    void realsShowWithTwelveDigits();
    void saveReadsBackOnlyItsRow_data();
    void saveReadsBackOnlyItsRow();
    void duplicatesAndLongTextsAreRefusedInChinese_data();
    void duplicatesAndLongTextsAreRefusedInChinese();

private:
    // The data module's component of a table (with its posting rule), else a plain table object.
    db::TableObject &table(const QString &name);
    void insertDiningTable(const QString &number, const QString &name);

    // The context built per row; the duplicate test reads its prompt to show that a refused save
    // displayed nothing by itself.
    std::unique_ptr<TestContext> m_ctx;
    // Owns the fallback object that table() hands out for names the data module lacks. The next
    // such call replaces it, so a reference from an earlier call must not be kept across a second
    // call.
    std::unique_ptr<db::TableObject> m_plain;
};

db::TableObject &TestTableObject::table(const QString &name)
{
    Tdbhouse &dm = dbhouse();
    // Only these five data module members are searched, matched by exact tableName(). A hit
    // returns the shared component itself, so its open state and rows persist inside the data
    // module.
    for (db::TableObject *t : {&dm.tftsz, &dm.tsfxm, &dm.tqddw, &dm.tklx, &dm.tfwy}) {
        if (t->tableName() == name)
            return *t;
    }
    // The column definitions come from schema::serverTable, which is what drives the per-type
    // conversions the tests check.
    m_plain = std::make_unique<db::TableObject>(db(), schema::serverTable(name));
    return *m_plain;
}

void TestTableObject::insertDiningTable(const QString &number, const QString &name)
{
    db::Query q(db());
    // Rows go in through plain SQL, bypassing any table object and its rule. A table object opened
    // earlier does not see them unless it reads them back itself.
    q.setSql(QStringLiteral("insert into ftb (fjh, fjmc, fjzt) values (:h, :m, '空闲')"));
    q.setParam(QStringLiteral("h"), number);
    q.setParam(QStringLiteral("m"), name);
    q.exec();
}

// The fields a new row of each table needs to pass its posting rule.
static Fields baseRow(const QString &table)
{
    // A table not named here gets only fjh, which is enough for ftydb; the reservation insert
    // below writes little more than that key.
    if (table == u"ftb")
        return {{"fjh", "01"}, {"fjmc", "大厅一"}, {"fjzt", "空闲"}};
    if (table == u"sfxmb")
        return {{"xmmc", "汤"}, {"dl", "厨部"}, {"xl", "汤类"}, {"dw", "碗"}};
    if (table == u"qddwb")
        return {{"dwbh", "01"}, {"dwmc", "公司"}};
    return {{"fjh", "01"}};
}

// The time parts default to midnight, so at(2026, 3, 5) is the date-only value a date column is
// expected to hold for "2026/03/05" or a QDate.
static QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

void TestTableObject::valuesConvertByColumnType_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<QVariant>("stored");  // bound as the query binds it; null: the column is null
    // Expected amounts are built with Money::fromText, so the double 12.5 must come out as the
    // exact amount "12.5" and not as a floating value.
    const auto money = [](const char *a) { return QVariant::fromValue(Money::fromText(QString::fromLatin1(a))); };

    QTest::newRow("number on money is that amount") << "sfxmb" << "cbdj" << QVariant(12.5) << money("12.5");
    QTest::newRow("whole number on money") << "sfxmb" << "yhhdj" << QVariant(12) << money("12");
    // Surrounding spaces are dropped before parsing, and all three decimals of 3.015 survive.
    QTest::newRow("typed money") << "sfxmb" << "cbdj" << QVariant(" 3.015 ") << money("3.015");
    QTest::newRow("empty money: the rule makes it 0") << "sfxmb" << "cbdj" << QVariant("") << money("0");
    QTest::newRow("typed rate") << "qddwb" << "zkd" << QVariant("9.5") << QVariant(9.5);
    // Whitespace alone counts as empty, so the default applies; it is the real 10.0 because zkd is
    // compared as a real column.
    QTest::newRow("empty rate: default 10") << "qddwb" << "zkd" << QVariant("  ") << QVariant(10.0);
    QTest::newRow("typed integer") << "ftb" << "edrs" << QVariant("6") << QVariant(qint64(6));
    // A double with no fractional part is taken onto an integer column. The refusal test shows
    // that 4.5 is not.
    QTest::newRow("whole double on integer") << "ftb" << "edrs" << QVariant(8.0) << QVariant(qint64(8));
    QTest::newRow("empty integer: default 4") << "ftb" << "edrs" << QVariant("") << QVariant(qint64(4));
    // Set beside the edrs rows: with no default, an empty integer becomes null rather than 0.
    QTest::newRow("empty integer without default: null") << "ftb" << "xhrs" << QVariant("") << QVariant();
    QTest::newRow("empty money without rule: null") << "ftb" << "bxfy" << QVariant("") << QVariant();
    // Single-digit month, day and hour are accepted, and the missing seconds become 0: "2026-3-5
    // 9:05" is stored as 2026-03-05 09:05:00.
    QTest::newRow("date typed loosely") << "ftb" << "rq" << QVariant("2026-3-5 9:05") << QVariant(at(2026, 3, 5, 9, 5));
    QTest::newRow("date with slashes") << "ftb" << "rq" << QVariant("2026/03/05") << QVariant(at(2026, 3, 5));
    // The .250 milliseconds do not reach the stored value, which compares equal to 21:07:09
    // exactly.
    QTest::newRow("date and time in ISO form") << "ftb" << "rq" << QVariant("2026-03-05T21:07:09.250")
                                               << QVariant(at(2026, 3, 5, 21, 7, 9));
    QTest::newRow("a date") << "ftb" << "rq" << QVariant(QDate(2026, 3, 5)) << QVariant(at(2026, 3, 5));
    QTest::newRow("empty date: null") << "ftb" << "rq" << QVariant("") << QVariant();
    // A time of day on a date-time column is stored on the fixed date 1899-12-30, both for a QTime
    // and for the text "7:05".
    QTest::newRow("time of day") << "ftydb" << "sj" << QVariant(QTime(19, 30)) << QVariant(at(1899, 12, 30, 19, 30));
    QTest::newRow("typed time of day") << "ftydb" << "sj" << QVariant("7:05") << QVariant(at(1899, 12, 30, 7, 5));
    // The Chinese yes word and the digit "0" both convert to booleans.
    QTest::newRow("typed yes") << "ftb" << "sfjf" << QVariant("是") << QVariant(true);
    QTest::newRow("typed no") << "ftb" << "sfjf" << QVariant("0") << QVariant(false);
    QTest::newRow("key trimmed") << "ftb" << "fjh" << QVariant(" 08 ") << QVariant("08");
    // Money written into a text column takes its shortest text: the amount 2.50 becomes "2.5".
    QTest::newRow("money on text") << "ftb" << "ksjzf" << QVariant::fromValue(Money::fromText("2.50")) << QVariant("2.5");
}

// Appends one row, fills the base fields and then the field under test, and posts. It checks the
// converted value twice: by a direct count in the database and by reading it back through the same
// table object.
void TestTableObject::valuesConvertByColumnType()
{
    QFETCH(QString, tableName);
    QFETCH(QString, field);
    QFETCH(QVariant, given);
    QFETCH(QVariant, stored);
    db::TableObject &t = table(tableName);
    t.open();
    t.append();
    // The base fields go first and the tested field last, so a tested key overrides the base one.
    // For example, " 08 " replaces baseRow's "01" for fjh.
    for (const auto &[f, v] : baseRow(tableName))
        t.setValue(f, v);
    t.setValue(field, given);
    QVERIFY(t.post());

    // The database holds exactly the converted value (dates in the one text form on SQLite).
    db::Query q(db());
    // Null never matches "=", so an expected null is counted with "is null".
    if (stored.isNull()) {
        q.setSql(QStringLiteral("select count(*) as expr1001 from %1 where %2 is null").arg(tableName, field));
    } else {
        // The expected value is bound exactly as the query binds that type, so a count of one
        // shows the stored form equals what the query would bind, for example the single text form
        // of dates on SQLite.
        q.setSql(QStringLiteral("select count(*) as expr1001 from %1 where %2= :v").arg(tableName, field));
        q.setParam(QStringLiteral("v"), stored);
    }
    q.open();
    // The count is read by its alias. One row means exactly the new row carries the value, since
    // each row starts from an empty table.
    QCOMPARE(q.integer(QStringLiteral("expr1001")), 1);

    // And reads back as the same value through the table object.
    QCOMPARE(t.rowCount(), 1);
    // With exactly one row, edit(0) addresses the row just posted.
    t.edit(0);
    QCOMPARE(t.fieldValue(field), stored);
    // A Money value is also read through money(), so the typed accessor must agree with the
    // variant.
    if (stored.metaType() == QMetaType::fromType<Money>())
        QCOMPARE(t.money(field), stored.value<Money>());
}

void TestTableObject::realsShowWithTwelveDigits_data()
{
    // Whole numbers are written as integers: the same text as the general form.
    QTest::addColumn<double>("value");
    // The list probes the 12-digit edge. 999999999999 has 12 digits and shows whole, while 1e12
    // needs 13 and the general form gives "1e+12". It also covers a signed zero, 1/3 cut to
    // "0.333333333333", and small and large exponents.
    for (double v : {0.0, -0.0, 4.0, -4.0, 0.25, -2.5, 1.0 / 3, 999999999999.0, -999999999999.0, 1e12, -1e12, 1e15,
                     123456789012.5, 1e-5})
        QTest::addRow("%.17g", v) << v;
}

void TestTableObject::realsShowWithTwelveDigits()
{
    QFETCH(double, value);
    // realText must give the same text as QString::number with 'g' and precision 12 for every
    // listed value.
    QCOMPARE(db::realText(value), QString::number(value, 'g', 12));
}

void TestTableObject::badValuesAreRefused_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<QString>("message");

    // Each message names the field, quotes the typed text and names the expected kind of value:
    // amount, number, integer, date-time or yes/no.
    QTest::newRow("money") << "sfxmb" << "cbdj" << QVariant("12元") << "字段 cbdj：“12元”不是有效的金额！";
    // A comma is not taken as a decimal separator, so "1,5" is refused instead of read as 1.5.
    QTest::newRow("money with a comma") << "sfxmb" << "cbdj" << QVariant("1,5") << "字段 cbdj：“1,5”不是有效的金额！";
    QTest::newRow("rate") << "qddwb" << "zkd" << QVariant("九折") << "字段 zkd：“九折”不是有效的数字！";
    QTest::newRow("not a whole number") << "ftb" << "edrs" << QVariant("4.5") << "字段 edrs：“4.5”不是有效的整数！";
    // Out-of-range parts are refused rather than rolled over; month 13, 30 February and hour 25
    // each raise BadValue.
    QTest::newRow("month 13") << "ftb" << "rq" << QVariant("2026-13-01") << "字段 rq：“2026-13-01”不是有效的日期时间！";
    QTest::newRow("30 February") << "ftb" << "rq" << QVariant("2026-2-30 10:00") << "字段 rq：“2026-2-30 10:00”不是有效的日期时间！";
    QTest::newRow("hour 25") << "ftydb" << "sj" << QVariant("25:00") << "字段 sj：“25:00”不是有效的日期时间！";
    QTest::newRow("yes or no") << "ftb" << "sfjf" << QVariant("也许") << "字段 sfjf：“也许”不是有效的是/否值！";
}

// The refusal must come from setValue itself and not later at post. The field must keep the value
// it had before the attempt.
void TestTableObject::badValuesAreRefused()
{
    QFETCH(QString, tableName);
    QFETCH(QString, field);
    QFETCH(QVariant, given);
    QFETCH(QString, message);
    db::TableObject &t = table(tableName);
    t.open();
    t.append();
    // The value is captured before the attempt, so the final check proves the bad value left
    // nothing behind in the row.
    const QVariant before = t.fieldValue(field);
    try {
        t.setValue(field, given);
        // This is reached only when setValue accepted the value without throwing.
        QFAIL("the value was taken");
    } catch (const db::DbError &e) {
        QCOMPARE(e.kind(), db::DbError::Kind::BadValue);
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(t.fieldValue(field), before);
}

// Reservations keep a time of day in a date-time column; the query binds and reads it alike on both back ends.
void TestTableObject::timeOfDayBindsAndReads()
{
    // Two reservations are bound in two ways, with setDate/setTime and with a plain setParam of a
    // QTime. Both are then read in a time range, which must sort and compare them alike.
    db::Query q(db());
    q.setSql(QStringLiteral("insert into ftydb(fjh,drq,sj) values(:fjh,:drq,:sj)"));
    q.setParam(QStringLiteral("fjh"), QStringLiteral("A01"));
    q.setDate(QStringLiteral("drq"), QDate(2026, 3, 5));
    q.setTime(QStringLiteral("sj"), QTime(18, 45, 30));
    q.exec();
    // The second insert leaves drq unset, so only the time column matters for the range query
    // below.
    q.setSql(QStringLiteral("insert into ftydb(fjh,sj) values(:fjh,:sj)"));
    q.setParam(QStringLiteral("fjh"), QStringLiteral("A02"));
    q.setParam(QStringLiteral("sj"), QTime(11, 0));  // a raw time is bound the same way
    q.exec();

    // Both rows fall between 10:00 and 20:00, and ordering by sj puts A02 at 11:00 before A01 at
    // 18:45:30.
    q.setSql(QStringLiteral("select fjh, sj from ftydb where sj>= :t0 and sj<= :t1 order by sj"));
    q.setTime(QStringLiteral("t0"), QTime(10, 0));
    q.setTime(QStringLiteral("t1"), QTime(20, 0));
    q.open();
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.time(QStringLiteral("sj")), QTime(11, 0));
    q.next();
    QCOMPARE(q.text(QStringLiteral("fjh")), QStringLiteral("A01"));
    QCOMPARE(q.time(QStringLiteral("sj")), QTime(18, 45, 30));
    // The date part of a time read back as a date-time is db::TimeOfDayDate, not today's date.
    QCOMPARE(q.dateTime(QStringLiteral("sj")).date(), db::TimeOfDayDate);
}

void TestTableObject::saveReadsBackOnlyItsRow_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("rowsShown");     // rows of the table object afterwards
    QTest::addColumn<QString>("firstName"); // fjmc of the first dining table in the database afterwards
    QTest::addColumn<QString>("firstWaiter");

    // Two tables "01" and "02"; meanwhile another workstation adds "09".
    QTest::newRow("new row goes after the last") << "append" << true << 3 << "大厅一" << "";
    QTest::newRow("changed row read back in place") << "edit" << true << 2 << "雅座" << "";
    // The other session deletes row "01" before the save, so the save is refused and no "01" row
    // remains to read.
    QTest::newRow("deleted row: no silent loss") << "edit deleted" << false << 2 << "" << "";
    // The other session's new fjmc is kept in the database, and the save that would overwrite it
    // is refused.
    QTest::newRow("same field changed meanwhile: not overwritten") << "edit changed" << false << 2 << "包间" << "";
    // A change to another column does not block the save: the database ends with both the typed
    // fjmc and the other session's fwy.
    QTest::newRow("other field changed meanwhile: both kept") << "edit other" << true << 2 << "雅座" << "张三";
    // The row starts with no fwy, and setting it from null saves normally.
    QTest::newRow("null field set") << "edit null" << true << 2 << "大厅一" << "李四";
    // After the removal, one row is shown, and the database no longer has "01".
    QTest::newRow("removed row leaves the others") << "remove" << true << 1 << "" << "";
}

void TestTableObject::saveReadsBackOnlyItsRow()
{
    QFETCH(QString, action);
    QFETCH(bool, saved);
    QFETCH(int, rowsShown);
    QFETCH(QString, firstName);
    QFETCH(QString, firstWaiter);
    // Two rows exist before the object opens, so it starts with exactly two.
    insertDiningTable(QStringLiteral("01"), QStringLiteral("大厅一"));
    insertDiningTable(QStringLiteral("02"), QStringLiteral("大厅二"));
    db::TableObject t(db(), schema::serverTable(QStringLiteral("ftb")));
    t.open();
    QCOMPARE(t.rowCount(), 2);
    // A second query on the same connection writes between the object's change and its post.
    db::Query other(db());
    auto meanwhile = [&](const QString &sql) {
        other.setSql(sql);
        other.exec();
    };

    // Here "09" is inserted before the removal, so the remove must not re-read the table and pick
    // it up.
    if (action == u"remove") {
        insertDiningTable(QStringLiteral("09"), QStringLiteral("外卖"));
        t.remove(0);
    } else {
        if (action == u"append") {
            t.append();
            t.setValue(QStringLiteral("fjh"), QStringLiteral("03"));
            t.setValue(QStringLiteral("fjmc"), QStringLiteral("大厅三"));
            t.setValue(QStringLiteral("bxfy"), 35.5);
        } else {
            t.edit(0);
            // The "edit null" case sets fwy to a name; every other edit case sets fjmc to 雅座.
            t.setValue(action == u"edit null" ? QStringLiteral("fwy") : QStringLiteral("fjmc"),
                       action == u"edit null" ? QStringLiteral("李四") : QStringLiteral("雅座"));
        }
        // In every non-remove case "09" appears after the local change and before post, to show
        // post reads back only its own row.
        insertDiningTable(QStringLiteral("09"), QStringLiteral("外卖"));
        if (action == u"edit deleted")
            meanwhile(QStringLiteral("delete from ftb where fjh= '01'"));
        else if (action == u"edit changed")
            meanwhile(QStringLiteral("update ftb set fjmc= '包间' where fjh= '01'"));
        else if (action == u"edit other")
            meanwhile(QStringLiteral("update ftb set fwy= '张三' where fjh= '01'"));
        // Post either returns true or throws DbError; the saved flag decides which of the two is
        // correct for the row.
        try {
            QVERIFY(t.post());
            QVERIFY(saved);
        } catch (const db::DbError &e) {
            QVERIFY2(!saved, qPrintable(e.message()));
            QCOMPARE(e.kind(), db::DbError::Kind::RowNotFound);
            QCOMPARE(e.message(), QStringLiteral("这条记录已被其他操作员删除或修改，未能保存！请重新打开后再试。"));
            QCOMPARE(t.state(), db::TableObject::State::Edit);  // the typed row stays for another try
            // The refused edit keeps the typed fjmc in the object, so the user can retry without
            // retyping.
            QCOMPARE(t.text(QStringLiteral("fjmc")), QStringLiteral("雅座"));
        }
    }

    // Only the saved row was read again: the row added meanwhile is not shown.
    QCOMPARE(t.rowCount(), rowsShown);
    // No row shown has fjh "09", whatever the action.
    for (int r = 0; r < t.rowCount(); ++r)
        QVERIFY(db::Query::textOf(t.valueAt(r, QStringLiteral("fjh"))) != u"09");
    if (action == u"append") {
        // The appended row at index 2 carries the iid the database assigned, equal to
        // lastPostedIid, so the read-back fetched the stored row.
        QCOMPARE(t.valueAt(2, QStringLiteral("iid")).toLongLong(), t.lastPostedIid());
        QCOMPARE(db::Query::moneyOf(t.valueAt(2, QStringLiteral("bxfy"))), Money::fromText("35.5"));
        QCOMPARE(db::Query::integerOf(t.valueAt(2, QStringLiteral("edrs"))), 4);  // the database's default, read back
    }
    // For a saved edit, the object's fwy matches the database. In "edit other" that is the other
    // session's 张三, picked up by reading the row back after the save.
    if (saved && action.startsWith(u"edit"))
        QCOMPARE(db::Query::textOf(t.valueAt(0, QStringLiteral("fwy"))), firstWaiter);
    // This reads "01" straight from the database, independent of what the object shows.
    db::Query q(db());
    q.setSql(QStringLiteral("select fjmc, fwy from ftb where fjh= '01'"));
    q.open();
    QCOMPARE(q.text(QStringLiteral("fjmc")), firstName);
    QCOMPARE(q.text(QStringLiteral("fwy")), firstWaiter);
    // Skipped for append and remove: for append, row 0 was not the saved row, and for remove, row
    // 0 is now "02".
    if (saved && action != u"append" && action != u"remove")
        QCOMPARE(db::Query::textOf(t.valueAt(0, QStringLiteral("fjmc"))), firstName);
}

void TestTableObject::duplicatesAndLongTextsAreRefusedInChinese_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // Kinds are stored as int so that -1 can mark a value that must be accepted.
    const int unique = int(db::DbError::Kind::UniqueViolation);
    const int tooLong = int(db::DbError::Kind::ValueTooLong);

    // Edits skip the rules' count tests, so the unique indexes answer.
    QTest::newRow("table name taken") << "ftb" << "fjmc" << "大厅一" << unique << "餐台名称相同不能保存！";
    QTest::newRow("table number taken") << "ftb" << "fjh" << "01" << unique << "餐台号相同不能保存！";
    QTest::newRow("waiter name taken") << "fwydjb" << "Ygxm" << "王小明" << unique << "服务员姓名相同不能保存！";
    // zdlshb is written by a bare query with no caller-specific text, so the generic duplicate
    // message is expected.
    QTest::newRow("no message of the caller") << "zdlshb" << "zdlsh" << "A00001" << unique
                                              << "数据重复，已有相同的记录，不能保存！";
    // 81 characters against an 80-character column is refused with the width in the message;
    // exactly 80 is accepted by the next row.
    QTest::newRow("text one too long") << "ftb" << "fjmc" << QString(81, u'餐') << tooLong << "字段 fjmc：内容太长，最多 80 个字符！";
    QTest::newRow("text as long as its column") << "ftb" << "fjmc" << QString(80, u'餐') << -1 << "";
    // Fifty characters outside the basic plane are one hundred UTF-16 units in a QString; they are
    // accepted, so the width counts characters, not units.
    QTest::newRow("characters beyond the basic plane count once") << "ftb" << "fjh" << QString::fromUcs4(U"𠀀").repeated(50)
                                                                   << -1 << "";
    // Statements written by hand are checked where they are bound, alike on both back ends.
    QTest::newRow("statement with a text too long") << "dycsb" << "gsmc" << QString(101, u'店') << tooLong
                                                    << "字段 gsmc：内容太长，最多 100 个字符！";
}

// Seeds duplicates to collide with, writes the value either through a data module table object or
// through a hand-written insert, and checks the refusal kind and message. It also checks that
// nothing was shown, no transaction was left open and the row count changed only on success.
void TestTableObject::duplicatesAndLongTextsAreRefusedInChinese()
{
    QFETCH(QString, tableName);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, kind);
    QFETCH(QString, message);
    Tdbhouse &dm = dbhouse();
    insertDiningTable(QStringLiteral("01"), QStringLiteral("大厅一"));
    insertDiningTable(QStringLiteral("02"), QStringLiteral("大厅二"));
    db::Query q(db());
    // Two waiter names exist, so writing one of them onto the other's row breaks the unique index.
    for (const char *name : {"王小明", "李四"}) {
        q.setSql(QStringLiteral("insert into fwydjb (Ygxm) values (:n)"));
        q.setParam(QStringLiteral("n"), QString::fromUtf8(name));
        q.exec();
    }
    q.setSql(QStringLiteral("insert into zdlshb (zdlsh) values ('A00001')"));
    q.exec();
    // The lambda reuses q, so each call replaces the SQL and the bound value before counting.
    auto rowsWithValue = [&] {
        q.setSql(QStringLiteral("select count(*) as expr1001 from %1 where %2= :v").arg(tableName, field));
        q.setParam(QStringLiteral("v"), value);
        q.open();
        return q.integer(QStringLiteral("expr1001"));
    };
    const qint64 before = rowsWithValue();

    try {
        // zdlshb and dycsb have no table object here, so their values go through a raw insert.
        if (tableName == u"zdlshb" || tableName == u"dycsb") {
            q.setSql(QStringLiteral("insert into %1 (%2) values (:v)").arg(tableName, field));
            q.setParam(QStringLiteral("v"), value);
            q.exec();
        } else {
            // ftb goes through tftsz; any other table here is fwydjb through tfwy.
            db::TableObject &t = tableName == u"ftb" ? dm.tftsz : dm.tfwy;
            t.open();
            // This edits an existing row rather than appending one, so, as the data comment says,
            // only the unique index can refuse the duplicate.
            t.edit(1);
            t.setValue(field, value);
            QVERIFY(t.post());
        }
        // This is reached only when nothing threw, which must be one of the rows marked -1.
        QCOMPARE(kind, -1);
    } catch (const db::DbError &e) {
        // On an unexpected refusal, the database's own text is printed to help tell why.
        QVERIFY2(kind != -1, qPrintable(e.databaseText()));
        QCOMPARE(int(e.kind()), kind);
        QCOMPARE(e.message(), message);
        QCOMPARE(m_ctx->prompt().lastText(), QString());  // nothing shown from inside the save
    }
    // Whether the write succeeded or was refused, no transaction may be left open.
    QVERIFY(!db().inTransaction());
    // Nothing of a refused value reached the database.
    QCOMPARE(rowsWithValue(), kind == -1 ? before + 1 : before);
}

// Runs the tests with a QCoreApplication only, so no GUI is needed.
QTEST_GUILESS_MAIN(TestTableObject)
#include "tst_tableobject.moc"
