// Initialisation of the database: each group empties exactly its tables, the
// consumption data up to and including the cut-off day; a failing statement
// leaves its group untouched and stops the run.

#include "core/ui/brdateform.h"
#include "core/ui/csh.h"
#include "core/dbhouse.h"
#include "core/initialisation.h"
#include "tests/support/modalhelper.h"
#include "core/schema/schema.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QtTest>

using core::DatabaseInitialisation;
using Group = DatabaseInitialisation::Group;
using testsupport::TestContext;

// Declared as metatypes so the enums can be used as QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(DatabaseInitialisation::Group)
Q_DECLARE_METATYPE(DatabaseInitialisation::CardVouchers)

namespace {
// Five days before the clock's date set in init(); rows are seeded around this day to test the
// date rule.
const QDate CutOff(2026, 3, 10);
// Card number given to vouchers without a card; cardVoucherChoice counts these rows with the same
// text written out in its where clause.
const QString NoCard = QStringLiteral("没持卡");
} // namespace

class TestInitialisation : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void eachGroupEmptiesExactlyItsTables_data();
    void eachGroupEmptiesExactlyItsTables();
    void datedRowsUpToAndIncludingTheCutOffDay_data();
    void datedRowsUpToAndIncludingTheCutOffDay();
    void cardVoucherChoice_data();
    void cardVoucherChoice();
    void failingStatementLeavesItsGroupUntouched_data();
    void failingStatementLeavesItsGroupUntouched();
    void window_data();
    void window();
    void datePickerFillsTheBox();
    void failureAtEveryStatement_data();
    void failureAtEveryStatement();

private:
    // Every table any group touches, plus two no group touches (the item
    // pictures and the big categories, which hold starting rows).
    static QStringList allTables();
    // A row in the table with every column filled; n makes the row's values distinct.
    void seed(const QString &table, const QDateTime &when, int n = 1, const QString &card = QStringLiteral("K001"));
    void seedEverything(const QDateTime &when);
    qint64 count(const QString &table, const QString &where = QString());
    QString text(const QString &sql);
    std::unique_ptr<TestContext> m_ctx;
};

void TestInitialisation::init()
{
    m_ctx = std::make_unique<TestContext>();
    // Fixes the current time, so the window opens with 2026-03-15 as its date.
    m_ctx->clock().set(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
}

void TestInitialisation::cleanup()
{
    m_ctx.reset();
}

QStringList TestInitialisation::allTables()
{
    // Collects the tables every group empties, filters by date or updates; removeDuplicates keeps
    // a table that belongs to several groups, such as ftb, to one seeded row, which the count
    // checks of exactly 1 depend on.
    QStringList tables;
    for (const DatabaseInitialisation::GroupInfo &g : DatabaseInitialisation::groups())
        tables << g.emptied << g.dated << g.updated;
    tables << QStringLiteral("x_tpb") << QStringLiteral("dlb");
    tables.removeDuplicates();
    return tables;
}

void TestInitialisation::seed(const QString &table, const QDateTime &when, int n, const QString &card)
{
    // Finds the table's column layout in the server schema; if the table is missing, QVERIFY2
    // leaves only this function, so callers check currentTestFailed() afterwards.
    const QList<db::Table> tables = schema::serverTables();
    const auto layout = std::find_if(tables.cbegin(), tables.cend(), [&](const db::Table &t) { return t.name == table; });
    QVERIFY2(layout != tables.cend(), qPrintable(table + QStringLiteral(" is not in the schema")));
    QStringList names;
    QStringList markers;
    QList<QVariant> values;
    for (const db::Column &c : layout->columns) {
        QVariant v;
        switch (c.type) {
        // Identity columns are left for the database to fill.
        case db::ColumnType::Identity: continue;
        case db::ColumnType::Text:
        case db::ColumnType::Memo: {
            // khkh gets the card number, bz and fjzt get "Y" so the tests can see whether a group
            // reset these flags, and every other text gets "v" followed by n.
            QString s = c.name.compare(QStringLiteral("khkh"), Qt::CaseInsensitive) == 0 ? card
                        : c.name == u"bz" || c.name == u"fjzt"                          ? QStringLiteral("Y")
                                                                                        : QStringLiteral("v%1").arg(n);
            // right() keeps the last characters so the value fits the column; for example, "v12"
            // in a column of length 2 becomes "12".
            if (c.length > 0)
                s = s.right(c.length);
            v = s;
            break;
        }
        case db::ColumnType::Money:
        case db::ColumnType::BigInt:
        case db::ColumnType::Integer: v = qint64(n); break;
        case db::ColumnType::Real: v = double(n); break;
        case db::ColumnType::Boolean: v = false; break;
        // Dates are written as text in the given format, to the second, so a time such as 23:59:59
        // keeps its place relative to the cut-off day.
        case db::ColumnType::DateTime: v = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); break;
        case db::ColumnType::Blob: v = QByteArray("x"); break;
        }
        names << c.name;
        // Markers are numbered from 1, after the name is appended, to match the p(i+1) parameters
        // set below.
        markers << QStringLiteral(":p%1").arg(names.size());
        values << v;
    }
    db::Query q(dbhouse().adoacccon);
    // A table whose only column is an identity gets a row of defaults.
    if (names.isEmpty())
        q.setSql(QStringLiteral("insert into %1 default values").arg(table));
    else
        q.setSql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(u','), markers.join(u',')));
    for (int i = 0; i < values.size(); ++i)
        q.setParam(QStringLiteral("p%1").arg(i + 1), values[i]);
    q.exec();
}

void TestInitialisation::seedEverything(const QDateTime &when)
{
    for (const QString &table : allTables())
        seed(table, when);
}

qint64 TestInitialisation::count(const QString &table, const QString &where)
{
    // An empty where clause leaves only a trailing space in the statement.
    return ProgramDatabase::count(QStringLiteral("select count(*) as expr1001 from %1 %2").arg(table, where));
}

QString TestInitialisation::text(const QString &sql)
{
    db::Query q(dbhouse().adoacccon);
    q.setSql(sql);
    q.open();
    // Returns the first column of the first row, or a null QString when the query returns no rows.
    return q.isEmpty() ? QString() : db::Query::textOf(q.valueAt(0, 0));
}

void TestInitialisation::eachGroupEmptiesExactlyItsTables_data()
{
    QTest::addColumn<Group>("group");
    QTest::addColumn<QStringList>("emptied");
    QTest::addColumn<QStringList>("changed");  // table|column|value after the run
    QTest::newRow("new cards") << Group::NewCards
                               << QStringList{"xs_jfb", "xs_jfbbak", "tkb", "xf_jfmxb", "bakfkb", "fkb", "bkpzh", "gsb"}
                               << QStringList{};
    QTest::newRow("recharges") << Group::Recharges << QStringList{"czpzb"} << QStringList{};
    QTest::newRow("card changes") << Group::CardChanges << QStringList{"gzkgs"} << QStringList{};
    QTest::newRow("consumption") << Group::Consumption
                                 << QStringList{"xhmxb", "dxjzfjb", "ftjzmxlsb", "ftxhhzb", "ftxhmxb", "ftxhmxlsb",
                                                "jfdhmxb", "xstcb", "xhpzhhz", "xhpzh"}
                                 << QStringList{"ftb|fjzt|空闲"};
    QTest::newRow("other") << Group::Other << QStringList{"yhczrzls"} << QStringList{"ddhb|bz|N", "zcb|bz|N"};
    QTest::newRow("reservations") << Group::Reservations << QStringList{"ftydb", "tdyyb"} << QStringList{};
    QTest::newRow("tables and items") << Group::TablesAndItems << QStringList{"xhmxjz", "ftb", "sfxmb"} << QStringList{};
    QTest::newRow("staff") << Group::Staff << QStringList{"ygb", "fwydjb"} << QStringList{};
    QTest::newRow("commissions") << Group::Commissions << QStringList{"ygtc", "ygtcb"} << QStringList{};
    QTest::newRow("stock") << Group::Stock
                           << QStringList{"cpckb", "cpckbbak", "cpkcb", "cppdb", "cppdbbak", "cprkb", "cprkbbak",
                                          "cptcszb"}
                           << QStringList{};
    QTest::newRow("set meals") << Group::SetMeals << QStringList{"tcmlb", "tcszb"} << QStringList{};
    QTest::newRow("sign-bill units") << Group::SignBillUnits << QStringList{"qddwb"} << QStringList{};
}

void TestInitialisation::eachGroupEmptiesExactlyItsTables()
{
    QFETCH(Group, group);
    QFETCH(QStringList, emptied);
    QFETCH(QStringList, changed);
    // Every table gets one row dated the day before the cut-off, so the dated tables also fall
    // inside the range that is removed.
    seedEverything(QDateTime(CutOff.addDays(-1), QTime(12, 0)));
    if (QTest::currentTestFailed())
        return;
    QHash<QString, qint64> before;
    for (const QString &table : allTables())
        before.insert(table, count(table));
    // Only the one group runs; the checks below compare every table against the counts taken
    // before.
    DatabaseInitialisation(dbhouse().adoacccon).runGroup(group, CutOff);
    QStringList changedTables;
    for (const QString &c : changed) {
        const QStringList parts = c.split(u'|');
        changedTables << parts[0];
        // Exactly one row must now hold the value the group writes to that flag column.
        QCOMPARE(count(parts[0], QStringLiteral("where %1 = '%2'").arg(parts[1], parts[2])), 1);
    }
    for (const QString &table : allTables()) {
        // Emptied tables drop to 0 and every other table keeps the count it had before.
        QCOMPARE(count(table), emptied.contains(table) ? 0 : before.value(table));
        if (!emptied.contains(table) && !changedTables.contains(table)) {
            // Untouched tables keep their flags.
            if (table == u"ftb")
                QCOMPARE(text(QStringLiteral("select fjzt from ftb")), QStringLiteral("Y"));
            if (table == u"ddhb" || table == u"zcb")
                QCOMPARE(text(QStringLiteral("select bz from ") + table), QStringLiteral("Y"));
        }
    }
}

void TestInitialisation::datedRowsUpToAndIncludingTheCutOffDay_data()
{
    QTest::addColumn<QString>("table");
    for (const QString &table : DatabaseInitialisation::info(Group::Consumption).dated)
        QTest::newRow(qPrintable(table)) << table;
}

void TestInitialisation::datedRowsUpToAndIncludingTheCutOffDay()
{
    QFETCH(QString, table);
    // Five rows: 30 days before, the start and the last second of the cut-off day, the start of
    // the next day, and two days after. The first three are on or before the cut-off day and go;
    // the other two stay, giving the count of 2 below.
    seed(table, QDateTime(CutOff.addDays(-30), QTime(10, 0)), 1);
    seed(table, QDateTime(CutOff, QTime()), 2);
    seed(table, QDateTime(CutOff, QTime(23, 59, 59)), 3);
    seed(table, QDateTime(CutOff.addDays(1), QTime()), 4);
    seed(table, QDateTime(CutOff.addDays(2), QTime(8, 0)), 5);
    if (QTest::currentTestFailed())
        return;
    DatabaseInitialisation(dbhouse().adoacccon).runGroup(Group::Consumption, CutOff);
    QCOMPARE(count(table), 2);
}

void TestInitialisation::cardVoucherChoice_data()
{
    QTest::addColumn<DatabaseInitialisation::CardVouchers>("choice");
    QTest::addColumn<int>("cardRowsLeft");
    QTest::addColumn<int>("noCardRowsLeft");
    // All removes both kinds of voucher, MemberCards removes only the rows with a card, and
    // NonMemberCards removes only the rows without a card.
    QTest::newRow("all") << DatabaseInitialisation::CardVouchers::All << 0 << 0;
    QTest::newRow("member cards") << DatabaseInitialisation::CardVouchers::MemberCards << 0 << 1;
    QTest::newRow("non-member cards") << DatabaseInitialisation::CardVouchers::NonMemberCards << 1 << 0;
}

void TestInitialisation::cardVoucherChoice()
{
    QFETCH(DatabaseInitialisation::CardVouchers, choice);
    QFETCH(int, cardRowsLeft);
    QFETCH(int, noCardRowsLeft);
    for (const QString &table : {QStringLiteral("xhpzhhz"), QStringLiteral("xhpzh")}) {
        // Both rows are dated on the cut-off day, so the date rule covers them and only the card
        // choice decides which ones go.
        seed(table, QDateTime(CutOff, QTime(12, 0)), 1, QStringLiteral("K001"));
        seed(table, QDateTime(CutOff, QTime(12, 0)), 2, NoCard);
    }
    DatabaseInitialisation(dbhouse().adoacccon).runGroup(Group::Consumption, CutOff, choice);
    for (const QString &table : {QStringLiteral("xhpzhhz"), QStringLiteral("xhpzh")}) {
        QCOMPARE(count(table, QStringLiteral("where khkh = 'K001'")), qint64(cardRowsLeft));
        QCOMPARE(count(table, QStringLiteral("where khkh = '没持卡'")), qint64(noCardRowsLeft));
    }
}

void TestInitialisation::failingStatementLeavesItsGroupUntouched_data()
{
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<Group>("failing");
    // NewCards runs before the failing group and stays done; Staff comes after and does not run.
    QTest::newRow("last statement of consumption") << "delete from xhpzh where" << Group::Consumption;
    QTest::newRow("first statement of consumption") << "update ftb" << Group::Consumption;
    QTest::newRow("last table of tables and items") << "delete from sfxmb" << Group::TablesAndItems;
    QTest::newRow("flags of other") << "update zcb" << Group::Other;
}

void TestInitialisation::failingStatementLeavesItsGroupUntouched()
{
    QFETCH(QString, fragment);
    QFETCH(Group, failing);
    seedEverything(QDateTime(CutOff.addDays(-1), QTime(12, 0)));
    if (QTest::currentTestFailed())
        return;
    // From here on, any statement containing the fragment fails.
    dbhouse().adoacccon.failStatementsContaining(fragment);
    DatabaseInitialisation init(dbhouse().adoacccon);
    // The groups are listed in reverse; according to the comment above, NewCards still runs before
    // the failing group and Staff after it, so the run order does not follow this list.
    const DatabaseInitialisation::Outcome outcome =
        init.run({Group::Staff, failing, Group::NewCards}, CutOff);
    // Cleared before the checks, so the count queries below cannot be hit by the injected failure.
    dbhouse().adoacccon.clearInjectedFailures();
    // The outcome names the failing group and carries its error text.
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.failedGroup, failing);
    QVERIFY(!outcome.error.isEmpty());
    const DatabaseInitialisation::GroupInfo &g = DatabaseInitialisation::info(failing);
    // Every emptied and dated table of the failing group still holds its single seeded row.
    for (const QString &table : g.emptied + g.dated)
        QCOMPARE(count(table), 1);
    // The flag updates were undone as well, so ftb and ddhb still hold "Y".
    QCOMPARE(text(QStringLiteral("select fjzt from ftb")), QStringLiteral("Y"));
    QCOMPARE(text(QStringLiteral("select bz from ddhb")), QStringLiteral("Y"));
    // NewCards ran before the failure and stays emptied.
    for (const QString &table : DatabaseInitialisation::info(Group::NewCards).emptied)
        QCOMPARE(count(table), 0);
    // Staff comes after the failing group and never ran, so its rows remain.
    for (const QString &table : DatabaseInitialisation::info(Group::Staff).emptied)
        QCOMPARE(count(table), 1);
}

void TestInitialisation::window_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("reservationsLeft");
    QTest::addColumn<int>("linesLeft");
    const QString ask = QStringLiteral("您确定要初始化吗？");
    const QString done = QStringLiteral("系统初始化完毕!");
    // Opening state: consumption is ticked and the date is today, 2026-03-15, so both lines, dated
    // 03-09 and 03-12, go while the reservation stays.
    QTest::newRow("as opened: consumption up to today")
        << QStringList{} << "" << int(core::Yes) << QStringList{ask, done} << 1 << 0;
    // Answering No changes nothing and shows no closing message.
    QTest::newRow("answered no") << QStringList{} << "" << int(core::No) << QStringList{ask} << 1 << 2;
    // A blank date is refused while consumption is ticked, after the confirmation question.
    QTest::newRow("consumption without a date")
        << QStringList{} << " " << int(core::Yes) << QStringList{ask, "日期不能为空!"} << 1 << 2;
    // With cb6 flipped, the reservation goes as well, and the 2026-03-10 date removes only the
    // line of 03-09.
    QTest::newRow("consumption with a cut-off day")
        << QStringList{"cb6"} << "2026-03-10" << int(core::Yes) << QStringList{ask, done} << 0 << 1;
    // With cb4 flipped, no line goes, yet the run still reports that it finished.
    QTest::newRow("nothing ticked") << QStringList{"cb4"} << "" << int(core::Yes) << QStringList{ask, done} << 1 << 2;
    // With both boxes flipped, the blank date is accepted because no line is removed; only the
    // reservation goes.
    QTest::newRow("no date needed without consumption")
        << QStringList{"cb4", "cb6"} << " " << int(core::Yes) << QStringList{ask, done} << 0 << 2;
}

void TestInitialisation::window()
{
    QFETCH(QStringList, ticked);  // boxes whose state is flipped from the opening state
    QFETCH(QString, date);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(int, reservationsLeft);
    QFETCH(int, linesLeft);
    // One reservation and two lines on either side of the cut-off day give the counts the rows
    // above expect.
    seed(QStringLiteral("ftydb"), QDateTime(QDate(2026, 3, 1), QTime()));
    seed(QStringLiteral("ftxhmxlsb"), QDateTime(QDate(2026, 3, 9), QTime(20, 0)), 1);
    seed(QStringLiteral("ftxhmxlsb"), QDateTime(QDate(2026, 3, 12), QTime(20, 0)), 2);

    TFormcsh window;
    QCOMPARE(window.Edit1->text(), QStringLiteral("2026-03-15"));
    QVERIFY(window.groupBox(Group::Consumption)->isChecked());
    // The box of the Other group exists but is not shown in this window.
    QVERIFY(!window.groupBox(Group::Other)->isVisibleTo(&window));
    for (const QString &name : ticked) {
        auto *box = window.findChild<QCheckBox *>(name);
        QVERIFY(box);
        box->setChecked(!box->isChecked());
    }
    // An empty value keeps the date the window opened with.
    if (!date.isEmpty())
        window.Edit1->setText(date);
    // The reply to the confirmation question; a refusal of the date comes only after this reply.
    m_ctx->prompt().answerNext(answer);
    window.findChild<QPushButton *>(QStringLiteral("runButton"))->click();
    QCOMPARE(m_ctx->prompt().texts(), messages);
    if (messages.last() == u"系统初始化完毕!")
        QCOMPARE(m_ctx->prompt().requests().last().title, QStringLiteral("系统提示"));
    QCOMPARE(count(QStringLiteral("ftydb")), qint64(reservationsLeft));
    QCOMPARE(count(QStringLiteral("ftxhmxlsb")), qint64(linesLeft));
}

void TestInitialisation::datePickerFillsTheBox()
{
    TFormcsh window;
    window.show();
    // The callback answers the modal date picker that the button opens, choosing a date and
    // confirming it.
    testsupport::ModalAnswer answer([](QWidget *w) {
        auto *picker = qobject_cast<TBrDateForm *>(w);
        QVERIFY(picker);
        picker->Calendar->setSelectedDate(QDate(2025, 12, 31));
        picker->OKBtn->click();
    });
    window.BitBtn3->click();
    QVERIFY(answer.wasAnswered());
    QCOMPARE(window.Edit1->text(), QStringLiteral("2025-12-31"));
    QVERIFY(!window.BitBtn3->isVisible());
}

void TestInitialisation::failureAtEveryStatement_data()
{
    QTest::addColumn<Group>("group");
    // One row per group, named by its caption.
    for (const DatabaseInitialisation::GroupInfo &g : DatabaseInitialisation::groups())
        QTest::newRow(qPrintable(g.caption)) << g.group;
}

// Each group, run once per statement with that statement failing, leaves the
// whole database as it was, and then goes through.
void TestInitialisation::failureAtEveryStatement()
{
    QFETCH(Group, group);
    seedEverything(QDateTime(CutOff.addDays(-1), QTime(12, 0)));
    if (QTest::currentTestFailed())
        return;
    db::Database &database = dbhouse().adoacccon;
    // The first lambda runs the group once, under whichever statement is made to fail; the second
    // takes a snapshot of the whole database, which is compared with the state before the run.
    const testsupport::StatementFaults faults = testsupport::failEachStatement(
        database,
        [&] {
            DatabaseInitialisation(database).runGroup(group, CutOff);
            return true;
        },
        [&] { return testsupport::wholeDatabase(database); });
    // A non-empty fault describes a run that left the database different from before.
    QVERIFY2(faults.fault.isEmpty(), qPrintable(faults.fault));
    QVERIFY(faults.wentThrough);
    // At least one statement was made to fail in turn.
    QVERIFY(faults.failures >= 1);
    qInfo("%d statements failed in turn", faults.failures);
}

QTEST_MAIN(TestInitialisation)
#include "tst_initialisation.moc"
