// Table setup: the new-table and modify dialogs' checks and rows, deleting
// and renaming tables with open lines, emptying the list, and the batch
// generator (ranges, letters and widths, existing numbers and names skipped).

#include "core/dbhouse.h"
#include "core/db/query.h"
#include "tests/tables/tablerows.h"
#include "tables/tablesetup.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tables;
using testsupport::TestContext;

// Exercises TableSetup on the ftb table list, both through its static checks and through instances
// bound to the test database. The static check() and batchNumbers() validate input without
// touching rows. add(), modify(), remove(), removeAndRenumber(), clearAll() and generate() write
// ftb and report a SetupOutcome or a BatchResult, which messageFor() turns into the user's text.
// Each test starts from an empty table list with a fresh TestContext, builds rows through
// tablerows helpers or direct SQL, then reads columns back to see what was written or left alone.
Q_DECLARE_METATYPE(tables::SetupOutcome)
Q_DECLARE_METATYPE(tables::BatchOutcome)

class TestTableSetup : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // Unlike the opening tests, no table is added here, so every count below starts from an empty
    // ftb.
    void init() { m_ctx = std::make_unique<TestContext>(); }
    void cleanup() { m_ctx.reset(); }

    void checks_data();
    void checks();
    void addWritesDefaults();
    void addRefusesDuplicates();
    void modifyRebuildsNameAndResets();
    void modifyRefusals();
    void copyLast();
    void deleteAndClear();
    void deleteInGridRenumbers();
    void batchNumbers_data();
    void batchNumbers();
    void batchWritesRows();
    void batchSkipsExistingNumbersAndNames();

private:
    // Valid fields in the order checks() indexes them: number, name, state, type, seats, room-fee
    // flag, fee. Seats and fee are left empty, which add() accepts and fills with defaults.
    static TableFields fields()
    {
        return {u"A01"_s, u"大厅"_s, u"空闲"_s, u"大厅"_s, QString(), u"否"_s, QString()};
    }
    // Table numbers in insertion order (by iid), used to see which rows a delete or a batch left.
    QStringList numbers()
    {
        db::Query q(db());
        q.setSql(u"select fjh from ftb order by iid"_s);
        q.open();
        return q.texts(u"fjh"_s);
    }
    std::unique_ptr<TestContext> m_ctx;
};

void TestTableSetup::checks_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<SetupOutcome>("outcome");
    QTest::addColumn<QString>("message");
    // field picks the entry of fieldSlots in checks() to overwrite. Each row breaks one field of
    // otherwise valid fields. The blank-number row shows that spaces count as empty. Rows without
    // a message check only the outcome.
    QTest::newRow("number") << 0 << QString() << SetupOutcome::EmptyNumber << u"餐台编号不能为空！"_s;
    QTest::newRow("blank number") << 0 << u"  "_s << SetupOutcome::EmptyNumber << u"餐台编号不能为空！"_s;
    QTest::newRow("name") << 1 << QString() << SetupOutcome::EmptyName << u"餐台名称不能为空！"_s;
    QTest::newRow("state") << 2 << QString() << SetupOutcome::EmptyState << u"餐台状态不能为空！"_s;
    QTest::newRow("type") << 3 << QString() << SetupOutcome::EmptyType << u"餐台类型不能为空！"_s;
    QTest::newRow("fee flag") << 5 << QString() << SetupOutcome::EmptyRoomFee << u"是否收包厢费用不能为空！"_s;
    QTest::newRow("seats") << 4 << u"4.5"_s << SetupOutcome::SeatsNotInteger << QString();
    QTest::newRow("fee") << 6 << u"abc"_s << SetupOutcome::FeeNotNumber << QString();
    QTest::newRow("all fine") << 6 << u"25.5"_s << SetupOutcome::Saved << QString();
}

void TestTableSetup::checks()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(SetupOutcome, outcome);
    QFETCH(QString, message);
    TableFields f = fields();
    // Pointers let one integer data column choose which field to overwrite.
    QString *fieldSlots[] = {&f.number, &f.name, &f.state, &f.type, &f.seats, &f.roomFee, &f.fee};
    *fieldSlots[field] = value;
    // check() and add() must agree: add() refuses with the same outcome and writes a row only when
    // it is Saved.
    QCOMPARE(TableSetup::check(f), outcome);
    QCOMPARE(TableSetup(db()).add(f), outcome);
    QCOMPARE(tablerows::count(db(), u"ftb"_s), outcome == SetupOutcome::Saved ? 1 : 0);
    if (!message.isEmpty())
        QCOMPARE(TableSetup::messageFor(outcome), message);
}

void TestTableSetup::addWritesDefaults()
{
    TableFields f = fields();
    // The padded number and name are stored trimmed, and fjmc joins them with a space.
    f.number = u" A01 "_s;
    f.name = u" 大厅 "_s;
    f.state = u"预订"_s;
    QCOMPARE(TableSetup(db()).add(f), SetupOutcome::Saved);
    auto v = [this](const char *c) { return tablerows::tableValue(db(), u"A01"_s, QString::fromLatin1(c)); };
    QCOMPARE(v("fjmc").toString(), u"A01 大厅"_s);
    QCOMPARE(v("fjzt").toString(), u"预订"_s);
    // With seats and fee empty, the row gets defaults: edrs 4, bxfy zero, xybxs 30, dybxs 60, xh
    // 1, and sfjf false for the flag 否.
    QCOMPARE(v("edrs").toInt(), 4);
    QCOMPARE(db::Query::moneyOf(v("bxfy")), Money());
    QCOMPARE(v("xybxs").toInt(), 30);
    QCOMPARE(v("dybxs").toInt(), 60);
    QCOMPARE(v("xh").toInt(), 1);
    QCOMPARE(db::Query::booleanOf(v("sfjf")), false);

    f = fields();
    f.number = u"V1"_s;
    f.name = u"贵宾"_s;
    // The flag 是 sets sfjf true, and the typed seats 12 and fee 88.5 are stored as given.
    f.roomFee = u"是"_s;
    f.seats = u"12"_s;
    f.fee = u"88.5"_s;
    QCOMPARE(TableSetup(db()).add(f), SetupOutcome::Saved);
    QCOMPARE(db::Query::booleanOf(tablerows::tableValue(db(), u"V1"_s, u"sfjf"_s)), true);
    QCOMPARE(db::Query::moneyOf(tablerows::tableValue(db(), u"V1"_s, u"bxfy"_s)), Money::fromText(u"88.5"_s));
    QCOMPARE(tablerows::tableValue(db(), u"V1"_s, u"edrs"_s).toInt(), 12);
}

void TestTableSetup::addRefusesDuplicates()
{
    TableSetup setup(db());
    QCOMPARE(setup.add(fields()), SetupOutcome::Saved);
    TableFields f = fields();
    f.name = u"别的名字"_s;
    // The same number with a different name is refused, and the row count stays at 1.
    QCOMPARE(setup.add(f), SetupOutcome::DuplicateNumber);
    QCOMPARE(TableSetup::messageFor(SetupOutcome::DuplicateNumber), u"餐台号相同不能保存！"_s);
    QCOMPARE(tablerows::count(db(), u"ftb"_s), 1);
}

void TestTableSetup::modifyRebuildsNameAndResets()
{
    tablerows::addTable(db(), u"A01"_s, u"占用"_s);
    db::Query q(db());
    // Puts non-default values in xybxs, dybxs and xh and sets a waiter, so the test can see what
    // modify() resets and what it keeps.
    q.setSql(u"update ftb set xybxs= 0, dybxs= 0, xh= 7, fwy= :w"_s);
    q.setParam(u"w"_s, u"张三"_s);
    q.exec();
    TableSetup setup(db());
    TableFields f = *setup.fieldsOf(u"A01"_s);
    QCOMPARE(f.name, u"大厅"_s);
    QCOMPARE(f.state, u"占用"_s);
    f.name = u"靠窗"_s;
    f.type = u"雅座"_s;
    f.state = u"空闲"_s;
    f.seats.clear();
    // The second argument is the state the dialog read. It matches the row, so the save goes
    // ahead.
    QCOMPARE(setup.modify(f, u"占用"_s), SetupOutcome::Saved);
    auto v = [this](const char *c) { return tablerows::tableValue(db(), u"A01"_s, QString::fromLatin1(c)); };
    // fjmc is rebuilt from the number and the new name. The emptied seats go back to 4, xybxs,
    // dybxs and xh go back to 30, 60 and 1, and fwy keeps the waiter set above.
    QCOMPARE(v("fjmc").toString(), u"A01 靠窗"_s);
    QCOMPARE(v("ftlx").toString(), u"雅座"_s);
    QCOMPARE(v("fjzt").toString(), u"空闲"_s);
    QCOMPARE(v("edrs").toInt(), 4);
    QCOMPARE(v("xybxs").toInt(), 30);
    QCOMPARE(v("dybxs").toInt(), 60);
    QCOMPARE(v("xh").toInt(), 1);
    QCOMPARE(v("fwy").toString(), u"张三"_s);
}

void TestTableSetup::modifyRefusals()
{
    tablerows::addTable(db(), u"A01"_s, u"占用"_s);
    tablerows::addTable(db(), u"A02"_s);
    tablerows::addLine(db(), u"A01"_s);
    TableSetup setup(db());
    // Renaming a table with open lines is refused; other changes are not.
    TableFields f = *setup.fieldsOf(u"A01"_s);
    f.name = u"改名"_s;
    QCOMPARE(setup.modify(f, u"占用"_s), SetupOutcome::HasOpenLines);
    // The fields are read again so that this save changes only seats, which the open line does not
    // block.
    f = *setup.fieldsOf(u"A01"_s);
    f.seats = u"10"_s;
    QCOMPARE(setup.modify(f, u"占用"_s), SetupOutcome::Saved);
    // The name of another table.
    f = *setup.fieldsOf(u"A02"_s);
    f.number = u"A02"_s;
    f.name = u"大厅"_s;
    // Giving A02 the name A01 already uses is accepted: unlike numbers, names are not refused as
    // duplicates.
    QCOMPARE(setup.modify(f, u"空闲"_s), SetupOutcome::Saved);
    db::Query q(db());
    q.setSql(u"update ftb set fjmc= :n where fjh= :fjh"_s);
    q.setParam(u"n"_s, u"A02 包厢"_s);
    q.setParam(u"fjh"_s, u"A02"_s);
    q.exec();
    // The dialog read the table free; a tablet has opened it since.
    f = *setup.fieldsOf(u"A02"_s);
    q.setSql(u"update ftb set fjzt= :s where fjh= :fjh"_s);
    q.setParam(u"s"_s, u"占用"_s);
    q.setParam(u"fjh"_s, u"A02"_s);
    q.exec();
    // The stored state now differs from the 空闲 passed in as read, so modify() writes nothing and
    // A02 stays occupied.
    QCOMPARE(setup.modify(f, u"空闲"_s), SetupOutcome::ChangedMeanwhile);
    QCOMPARE(tablerows::stateOf(db(), u"A02"_s), u"占用"_s);
    // A table gathered at the cashier's desk is neither set free nor deleted.
    tablerows::prepareForCheckout(db(), u"A02"_s);
    f = *setup.fieldsOf(u"A02"_s);
    f.state = u"空闲"_s;
    // After prepareForCheckout, both setting the table free and deleting it are refused, and the
    // state stays 占用.
    QCOMPARE(setup.modify(f, u"占用"_s), SetupOutcome::AtCheckoutDesk);
    QCOMPARE(setup.remove(u"A02"_s), SetupOutcome::AtCheckoutDesk);
    QCOMPARE(tablerows::stateOf(db(), u"A02"_s), u"占用"_s);
    QVERIFY(!TableSetup::messageFor(SetupOutcome::AtCheckoutDesk).isEmpty());
}

void TestTableSetup::copyLast()
{
    TableSetup setup(db());
    // With no table added, lastTable() is empty.
    QVERIFY(!setup.lastTable());
    TableFields f = fields();
    f.roomFee = u"是"_s;
    f.fee = u"20"_s;
    f.seats = u"6"_s;
    setup.add(f);
    f.number = u"A02"_s;
    f.name = u"大厅 靠窗"_s;
    setup.add(f);
    // lastTable() returns the fields of the latest add, A02, together with the fee, flag, seats
    // and type carried over from the first add.
    const TableFields last = *setup.lastTable();
    QCOMPARE(last.number, u"A02"_s);
    QCOMPARE(last.name, u"大厅 靠窗"_s);
    QCOMPARE(last.roomFee, u"是"_s);
    QCOMPARE(last.fee, u"20"_s);
    QCOMPARE(last.seats, u"6"_s);
    QCOMPARE(last.type, u"大厅"_s);
}

void TestTableSetup::deleteAndClear()
{
    tablerows::addTable(db(), u"A01"_s, u"占用"_s);
    tablerows::addTable(db(), u"A02"_s);
    tablerows::addLine(db(), u"A01"_s);
    TableSetup setup(db());
    // A01 has an open line, so removing it is refused. clearAll() refuses while any table is
    // occupied, and the numbers check below shows that it deleted nothing.
    QCOMPARE(setup.remove(u"A01"_s), SetupOutcome::HasOpenLines);
    QCOMPARE(setup.clearAll(), SetupOutcome::SomeOccupied);
    // A free table with no lines is deleted.
    QCOMPARE(setup.remove(u"A02"_s), SetupOutcome::Deleted);
    QCOMPARE(numbers(), QStringList{u"A01"_s});

    db::Query q(db());
    q.setSql(u"update ftb set fjzt= :s"_s);
    q.setParam(u"s"_s, u"空闲"_s);
    q.exec();
    // Once no table is occupied, clearAll() empties ftb even though A01 still has its open line.
    QCOMPARE(setup.clearAll(), SetupOutcome::Cleared);
    QCOMPARE(tablerows::count(db(), u"ftb"_s), 0);
}

void TestTableSetup::deleteInGridRenumbers()
{
    for (const QString &n : {u"A01"_s, u"A02"_s, u"A03"_s, u"A04"_s})
        tablerows::addTable(db(), n);
    tablerows::addLine(db(), u"A04"_s);
    // removeAndRenumber() takes the row's iid rather than its number.
    const qint64 second = tablerows::tableValue(db(), u"A02"_s, u"iid"_s).toLongLong();
    const qint64 fourth = tablerows::tableValue(db(), u"A04"_s, u"iid"_s).toLongLong();
    TableSetup setup(db());
    // A04's open line blocks its removal.
    QCOMPARE(setup.removeAndRenumber(fourth), SetupOutcome::HasOpenLines);
    QCOMPARE(setup.removeAndRenumber(second), SetupOutcome::Deleted);
    db::Query q(db());
    q.setSql(u"select fjh, xh from ftb order by iid"_s);
    q.open();
    QStringList got;
    for (q.first(); !q.eof(); q.next())
        got << q.text(u"fjh"_s) + u'=' + QString::number(q.integer(u"xh"_s));
    // After A02 goes, xh of the rows left runs 1, 2, 3 in iid order, with no gap.
    QCOMPARE(got, (QStringList{u"A01=1"_s, u"A03=2"_s, u"A04=3"_s}));
}

void TestTableSetup::batchNumbers_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<BatchOutcome>("outcome");
    QTest::addColumn<QStringList>("numbers");
    const BatchOutcome ok = BatchOutcome::Generated;
    // With a letter, numbers are zero-padded to the width of the from text: 01 gives A01 to A12,
    // 001 gives B001, and 8 gives C8 to C11 even though to is written 0011.
    QTest::newRow("A01 to A12") << u"A"_s << u"01"_s << u"12"_s << ok
                                << QStringList{u"A01"_s, u"A02"_s, u"A03"_s, u"A04"_s, u"A05"_s, u"A06"_s,
                                               u"A07"_s, u"A08"_s, u"A09"_s, u"A10"_s, u"A11"_s, u"A12"_s};
    QTest::newRow("B1 to B10") << u"B"_s << u"1"_s << u"10"_s << ok
                               << QStringList{u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s, u"B5"_s, u"B6"_s, u"B7"_s,
                                              u"B8"_s, u"B9"_s, u"B10"_s};
    QTest::newRow("B001 to B003") << u"B"_s << u"001"_s << u"003"_s << ok
                                  << QStringList{u"B001"_s, u"B002"_s, u"B003"_s};
    QTest::newRow("wider than the from text") << u"C"_s << u"8"_s << u"0011"_s << ok
                                              << QStringList{u"C8"_s, u"C9"_s, u"C10"_s, u"C11"_s};
    // Without a letter, zeros are dropped, so 01 to 03 gives 1, 2 and 3.
    QTest::newRow("no letter drops zeros") << QString() << u"01"_s << u"03"_s << ok
                                           << QStringList{u"1"_s, u"2"_s, u"3"_s};
    QTest::newRow("one table") << QString() << u"7"_s << u"7"_s << ok << QStringList{u"7"_s};
    // A five-digit from with a letter is refused as too long. Reversed, incomplete, decimal and
    // oversized ranges each get their own refusal.
    QTest::newRow("five digits with a letter") << u"A"_s << u"00001"_s << u"00002"_s
                                               << BatchOutcome::LetterNumberTooLong << QStringList();
    QTest::newRow("from after to") << u"A"_s << u"5"_s << u"3"_s << BatchOutcome::FromAfterTo << QStringList();
    QTest::newRow("empty to") << u"A"_s << u"5"_s << QString() << BatchOutcome::Incomplete << QStringList();
    QTest::newRow("decimal") << QString() << u"1.5"_s << u"3"_s << BatchOutcome::NotInteger << QStringList();
    QTest::newRow("too many") << QString() << u"1"_s << u"100000"_s << BatchOutcome::TooMany << QStringList();
}

void TestTableSetup::batchNumbers()
{
    QFETCH(QString, letter);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(BatchOutcome, outcome);
    QFETCH(QStringList, numbers);
    QStringList got;
    // batchNumbers() is static and only fills got; the fourth field is the table type. got is
    // compared only for generated rows, since refused rows list nothing.
    const BatchResult r = TableSetup::batchNumbers({letter, from, to, u"大厅"_s}, &got);
    QCOMPARE(r.outcome, outcome);
    if (outcome == BatchOutcome::Generated)
        QCOMPARE(got, numbers);
}

void TestTableSetup::batchWritesRows()
{
    TableSetup setup(db());
    // generate() writes A01 to A12 and reports success through messageFor().
    BatchResult r = setup.generate({u"A"_s, u"01"_s, u"12"_s, u"大厅"_s});
    QCOMPARE(r.outcome, BatchOutcome::Generated);
    QCOMPARE(TableSetup::messageFor(r), u"设置成功！"_s);
    QCOMPARE(numbers().size(), 12);
    QCOMPARE(numbers().first(), u"A01"_s);
    QCOMPARE(numbers().last(), u"A12"_s);
    // Each generated row gets its number plus the type as fjmc, state 空闲, edrs 8 and bxfy 6 (add()
    // uses 4 and zero), along with the same 30, 60 and 1 as add().
    auto v = [this](const char *c) { return tablerows::tableValue(db(), u"A07"_s, QString::fromLatin1(c)); };
    QCOMPARE(v("fjmc").toString(), u"A07 大厅"_s);
    QCOMPARE(v("fjzt").toString(), u"空闲"_s);
    QCOMPARE(v("ftlx").toString(), u"大厅"_s);
    QCOMPARE(v("edrs").toInt(), 8);
    QCOMPARE(db::Query::moneyOf(v("bxfy")), Money::fromWhole(6));
    QCOMPARE(db::Query::booleanOf(v("sfjf")), false);
    QCOMPARE(v("xybxs").toInt(), 30);
    QCOMPARE(v("dybxs").toInt(), 60);
    QCOMPARE(v("xh").toInt(), 1);

    // A large range is written in a few statements, all of it.
    r = setup.generate({QString(), u"1"_s, u"500"_s, u"包厢"_s});
    QCOMPARE(r.outcome, BatchOutcome::Generated);
    QCOMPARE(r.generated, 500);
    // 512 is the 12 rows of the first batch plus the 500 just written.
    QCOMPARE(tablerows::count(db(), u"ftb"_s), 512);
}

void TestTableSetup::batchSkipsExistingNumbersAndNames()
{
    // A05 exists as an occupied table, and X1 is then renamed to A07 大厅, the name the batch would
    // give A07.
    tablerows::addTable(db(), u"A05"_s, u"占用"_s, u"大厅"_s);
    tablerows::addTable(db(), u"X1"_s, u"空闲"_s, u"包厢"_s);
    db::Query q(db());
    q.setSql(u"update ftb set fjmc= :fjmc where fjh= :fjh"_s);
    q.setParam(u"fjmc"_s, u"A07 大厅"_s);
    q.setParam(u"fjh"_s, u"X1"_s);
    q.exec();
    TableSetup setup(db());
    // The rest of the range is generated; the message names what was skipped.
    BatchResult r = setup.generate({u"A"_s, u"01"_s, u"12"_s, u"大厅"_s});
    // A05 is kept as it was and listed in existing. A07 is skipped because its name is taken and
    // is listed in repeatedNames. The other 10 numbers are written, giving 12 rows together with
    // A05 and X1.
    QCOMPARE(r.outcome, BatchOutcome::Generated);
    QCOMPARE(r.existing, QStringList{u"A05"_s});
    QCOMPARE(r.repeatedNames, QStringList{u"A07 大厅"_s});
    QCOMPARE(r.generated, 10);
    const QString message = TableSetup::messageFor(r);
    QVERIFY(message.startsWith(u"设置成功！"_s));
    QVERIFY(message.contains(u"A05"_s));
    QVERIFY(message.contains(u"A07 大厅"_s));
    QCOMPARE(tablerows::count(db(), u"ftb"_s), 12);
    QCOMPARE(tablerows::stateOf(db(), u"A05"_s), u"占用"_s);
    // No A07 row is created, while A12 gets its usual name.
    QCOMPARE(tablerows::count(db(), u"ftb"_s, u"fjh= :fjh"_s, u"A07"_s), 0);
    QCOMPARE(tablerows::tableValue(db(), u"A12"_s, u"fjmc"_s).toString(), u"A12 大厅"_s);
    // Running the same range again generates nothing and still says so.
    r = setup.generate({u"A"_s, u"01"_s, u"12"_s, u"大厅"_s});
    QCOMPARE(r.outcome, BatchOutcome::Generated);
    QCOMPARE(r.generated, 0);
    // On the repeat, the 11 numbers now present (A01 to A12 without A07) are listed as existing,
    // and A07 is still blocked by its name.
    QCOMPARE(r.existing.size(), 11);
    QCOMPARE(tablerows::count(db(), u"ftb"_s), 12);
}

QTEST_MAIN(TestTableSetup)
#include "tst_tablesetup.moc"
