// Texts longer than their columns, typed into every write of card, item,
// table and operator texts: refused alike on both back ends, naming the
// column and its width, with nothing written; a text of the full width goes in.

#include "cards/cardissue.h"
#include "core/dbhouse.h"
#include "core/db/boundtext.h"
#include "core/db/query.h"
#include "core/operators.h"
#include "tables/items/itemrecords.h"
#include "tables/tablesetup.h"
#include "tests/cards/cardtestrows.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::TestContext;

namespace {

// These are the keys of the card, item, dining table and operator created in init; "changed"
// entries modify these rows.
const QString CardType = u"折扣卡"_s;
const QString Card = u"7001"_s;
const QString Item = u"红烧肉"_s;
const QString DiningTable = u"A01"_s;
const QString Operator = u"007"_s;

// The tables these writes touch.
const QStringList Written{u"fkb"_s, u"gsb"_s, u"bkpzh"_s, u"czpzb"_s, u"sfxmb"_s, u"cpkcb"_s, u"ftb"_s, u"userk"_s};

// A fixed operator, business date and clock keep every write made through the card desk the same
// on each run.
cards::CardDesk desk()
{
    cards::CardDesk d;
    d.operatorName = u"张三"_s;
    d.userId = u"009"_s;
    d.businessDate = QDate(2026, 3, 15);
    d.branchCode = u"01"_s;
    d.now = QDateTime(QDate(2026, 3, 15), QTime(10, 30, 0));
    return d;
}

// Only the card number varies; the remaining fields are fixed texts that each fit their columns.
cards::CardFields card(const QString &number)
{
    cards::CardFields f;
    f.cardType = CardType;
    f.cardNo = number;
    f.holder = u"李四"_s;
    f.phone = u"13800000000"_s;
    f.issuedAt = u"2026-03-15 9:05:00"_s;
    f.birthday = u"12-20"_s;
    return f;
}

tables::ItemFields item(const QString &name)
{
    tables::ItemFields f;
    f.name = name;
    f.bigCategory = u"厨部"_s;
    f.smallCategory = u"热菜"_s;
    f.unit = u"份"_s;
    f.price = u"10"_s;
    f.stockTracked = true;
    f.discountable = true;
    return f;
}

// The seven values follow TableFields' member order; two are left empty.
tables::TableFields diningTable(const QString &number)
{
    return {number, u"大厅"_s, u"空闲"_s, u"大厅"_s, QString(), u"否"_s, QString()};
}

// The field of an entry's input that a row of the table fills.
template<typename Fields>
QString *slotOf(Fields &f, const QString &field, const QHash<QString, QString Fields::*> &fieldSlots)
{
    const auto it = fieldSlots.constFind(field);
    return it == fieldSlots.cend() ? nullptr : &(f.*(*it));
}

} // namespace

class TestTextWidths : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_ctx.reset(); }

    void sameRuleOnBothBackEnds_data();
    void sameRuleOnBothBackEnds();

private:
    db::Database &db() { return dbhouse().adoacccon; }
    // Writes `text` into `field` through the entry; the refusal's message, empty when written.
    QString write(const QString &entry, const QString &field, const QString &text);
    QString writeCard(bool issue, const QString &field, const QString &text);
    QString writeItem(bool create, const QString &field, const QString &text);
    QString writeTable(bool add, const QString &field, const QString &text);
    QString writeOperator(bool add, const QString &field, const QString &text);
    QStringList rows();
    std::unique_ptr<TestContext> m_ctx;
};

// Creates one card, one item, one dining table and one operator before each row, so every
// "changed" entry has an existing row to modify. The QCOMPAREs fail the row if any setup write is
// refused.
void TestTextWidths::init()
{
    m_ctx = std::make_unique<TestContext>();
    cardtest::addCardType(db(), CardType, false, false);
    QCOMPARE(cards::CardIssue(db()).issue(card(Card), QString(), desk()).outcome, cards::IssueOutcome::Issued);
    QCOMPARE(tables::ItemRecords(dbhouse()).create(item(Item)), tables::ItemSave::Saved);
    QCOMPARE(tables::TableSetup(db()).add(diningTable(DiningTable)), tables::SetupOutcome::Saved);
    testsupport::insertOperator(db(), Operator, u"小王"_s, u"123"_s, u"101"_s);
}

// Takes a text snapshot of every row in every written table, one line per row with its column
// values joined by "|". Sorting makes two snapshots comparable regardless of read order.
QStringList TestTextWidths::rows()
{
    QStringList all;
    for (const QString &table : Written) {
        db::Query q(db());
        q.setSql(u"select * from "_s + table);
        q.open();
        // Each row is rendered with textOf, so the snapshot compares values as text, not as
        // variants.
        for (q.first(); !q.eof(); q.next()) {
            QStringList values;
            for (const QString &f : q.fieldNames())
                values << db::Query::textOf(q.value(f));
            all << table + u": "_s + values.join(u'|');
        }
    }
    all.sort();
    return all;
}

// With issue set, a new card 7002 is issued; otherwise the existing card 7001 is modified. Either
// way, the outcome is reduced to an empty string or the refusal text.
QString TestTextWidths::writeCard(bool issue, const QString &field, const QString &text)
{
    static const QHash<QString, QString cards::CardFields::*> fieldSlots{
        {u"holder"_s, &cards::CardFields::holder},   {u"idNumber"_s, &cards::CardFields::idNumber},
        {u"address"_s, &cards::CardFields::address}, {u"phone"_s, &cards::CardFields::phone},
        {u"birthday"_s, &cards::CardFields::birthday}, {u"remark"_s, &cards::CardFields::remark}};
    cards::CardFields f = card(issue ? u"7002"_s : Card);
    *slotOf(f, field, fieldSlots) = text;
    cards::CardIssue cards(db());
    if (issue) {
        const cards::IssueResult r = cards.issue(f, QString(), desk());
        return r.outcome == cards::IssueOutcome::Issued ? QString() : r.error;
    }
    return cards.modify(f, QString(), QString(), desk()) == cards::ModifyOutcome::Modified ? QString()
                                                                                          : cards.lastError();
}

QString TestTextWidths::writeItem(bool create, const QString &field, const QString &text)
{
    static const QHash<QString, QString tables::ItemFields::*> fieldSlots{
        {u"name"_s, &tables::ItemFields::name}, {u"bigCategory"_s, &tables::ItemFields::bigCategory},
        {u"smallCategory"_s, &tables::ItemFields::smallCategory}, {u"unit"_s, &tables::ItemFields::unit}};
    // A new item is named 鱼 so it doesn't clash with the existing one; a change targets the item
    // made in init.
    tables::ItemFields f = item(create ? u"鱼"_s : Item);
    *slotOf(f, field, fieldSlots) = text;
    tables::ItemRecords items(dbhouse());
    const tables::ItemSave saved = create ? items.create(f) : items.modify(f);
    return saved == tables::ItemSave::Saved ? QString() : tables::ItemRecords::messageFor(saved);
}

QString TestTextWidths::writeTable(bool add, const QString &field, const QString &text)
{
    static const QHash<QString, QString tables::TableFields::*> fieldSlots{
        {u"number"_s, &tables::TableFields::number}, {u"name"_s, &tables::TableFields::name},
        {u"type"_s, &tables::TableFields::type}};
    // A new dining table uses A02; a change targets A01 made in init.
    tables::TableFields f = diningTable(add ? u"A02"_s : DiningTable);
    *slotOf(f, field, fieldSlots) = text;
    tables::TableSetup setup(db());
    const tables::SetupOutcome saved = add ? setup.add(f) : setup.modify(f, u"空闲"_s);
    return saved == tables::SetupOutcome::Saved ? QString() : tables::TableSetup::messageFor(saved);
}

QString TestTextWidths::writeOperator(bool add, const QString &field, const QString &text)
{
    // A new operator uses code 008 with 102, and a change keeps code 007 with the 101 it was
    // inserted with.
    core::OperatorFields f{add ? u"008"_s : Operator, u"小李"_s, add ? u"102"_s : u"101"_s};
    (field == u"code"_s ? f.code : f.name) = text;
    core::OperatorAdmin admin(dbhouse());
    admin.open();
    if (add) {
        admin.append();
    } else {
        const db::TableObject &t = admin.table();
        // This finds the operator's row by its dm value with surrounding spaces trimmed, and puts
        // that row into edit.
        for (int r = 0; r < t.rowCount(); ++r) {
            if (db::Query::textOf(t.valueAt(r, u"dm"_s)).trimmed() == Operator)
                admin.beginEdit(r);
        }
    }
    // A password is passed only for a new operator; a change keeps the stored one.
    const core::OperatorSave saved = admin.save(f, add ? std::optional<QString>(u"123"_s) : std::nullopt);
    // Cancelled after every save, so a refused save leaves no pending row in the admin object.
    admin.cancel();
    return saved == core::OperatorSave::Saved ? QString() : core::OperatorAdmin::messageFor(saved);
}

// Dispatches on the entry's first word, and a trailing "new" selects the create path. Any entry
// not naming card, item or table falls to the operator path. A DbError thrown anywhere inside is
// turned into its message, so refusals raised by the database layer compare like refusals the
// entries report themselves.
QString TestTextWidths::write(const QString &entry, const QString &field, const QString &text)
{
    try {
        const bool isNew = entry.endsWith(u"new"_s);
        if (entry.startsWith(u"card"_s))
            return writeCard(isNew, field, text);
        if (entry.startsWith(u"item"_s))
            return writeItem(isNew, field, text);
        if (entry.startsWith(u"table"_s))
            return writeTable(isNew, field, text);
        return writeOperator(isNew, field, text);
    } catch (const db::DbError &e) {
        return e.message();
    }
}

void TestTextWidths::sameRuleOnBothBackEnds_data()
{
    QTest::addColumn<QString>("entry");   // "<kind> new" or "<kind> changed"
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");  // the column the field is written to
    // The width is the column's limit in characters, as used in the expected message.
    QTest::addColumn<int>("width");
    // Whether a text of the full width is written: an item's name becomes its
    // pinyin code (Pyjsm, 50 letters), and the small category of a stock item
    // goes to its stock row too (cplb, 50 characters).
    QTest::addColumn<bool>("fullWidthFits");
    // Each listed field yields two rows, "new" and "changed", both expected to accept a text of
    // the full width.
    const struct {
        const char *kind;
        const char *field;
        const char *column;
        int width;
    } fields[] = {
        {"card", "holder", "khmc", 50},     {"card", "idNumber", "sfzh", 50}, {"card", "address", "addr", 100},
        {"card", "phone", "tell", 50},      {"card", "birthday", "csrq", 5},  {"card", "remark", "bzsm", 100},
        {"item", "bigCategory", "dl", 80},  {"item", "unit", "dw", 50},
        {"table", "type", "ftlx", 80},      {"operator", "name", "loginuser", 50},
    };
    for (const auto &f : fields) {
        for (const char *when : {"new", "changed"}) {
            const QString entry = QString::fromLatin1(f.kind) + u' ' + QString::fromLatin1(when);
            // Rows are named like "card new holder" or "item changed unit".
            QTest::newRow(qPrintable(entry + u' ' + QString::fromLatin1(f.field)))
                << entry << QString::fromLatin1(f.field) << QString::fromLatin1(f.column) << f.width << true;
        }
    }
    // xl allows 80, yet 80 characters are not written because they also go to the 50-character
    // cplb column; only the 81-character refusal is checked.
    QTest::newRow("item new smallCategory") << u"item new"_s << u"smallCategory"_s << u"xl"_s << 80 << false;
    QTest::newRow("item changed smallCategory") << u"item changed"_s << u"smallCategory"_s << u"xl"_s << 80 << false;
    // Names and numbers that identify the row are typed only for a new one.
    QTest::newRow("item new name") << u"item new"_s << u"name"_s << u"xmmc"_s << 80 << false;
    QTest::newRow("table new number") << u"table new"_s << u"number"_s << u"fjh"_s << 50 << true;
    QTest::newRow("operator new code") << u"operator new"_s << u"code"_s << u"dm"_s << 50 << true;
}

// The same text one character too long is refused with the column's
// message and leaves every table as it was; at the full width it is written.
void TestTextWidths::sameRuleOnBothBackEnds()
{
    QFETCH(QString, entry);
    QFETCH(QString, field);
    QFETCH(QString, column);
    QFETCH(int, width);
    QFETCH(bool, fullWidthFits);
    // This snapshot is taken before any write, so the next comparison proves the refusal wrote to
    // none of the tables.
    const QStringList before = rows();
    // One character over the width: for csrq with width 5, a 6-character text must be refused with
    // tooLongMessage("csrq", 5).
    QCOMPARE(write(entry, field, QString(width + 1, u'长')), db::tooLongMessage(column, width));
    QCOMPARE(rows(), before);
    // The refusal must not leave a transaction open on the connection.
    QVERIFY(!db().inTransaction());
    if (fullWidthFits)
        QCOMPARE(write(entry, field, QString(width, u'长')), QString());
}

QTEST_GUILESS_MAIN(TestTextWidths)
#include "tst_textwidths.moc"
