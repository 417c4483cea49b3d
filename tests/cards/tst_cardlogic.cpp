// Member cards without windows: the card life cycle, card types, issuing and
// modifying a card, recharges, voucher numbers, and two desks at once.

#include "cards/cardissue.h"
#include "tests/cards/cardtestrows.h"
#include "cards/cardlifecycle.h"
#include "cards/cardrecharge.h"
#include "cards/cardtypes.h"
#include "core/dbhouse.h"
#include "core/passwordhash.h"
#include "core/db/query.h"
#include "cards/rechargevouchers.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "tests/support/workstations.h"

#include <QtTest>
#include <stdexcept>

using namespace Qt::StringLiterals;
using cards::CardAction;
using cards::CardCheck;
using cards::CardState;
using cards::CardTypeSave;
using testsupport::TestContext;

// Registering these enums as metatypes lets the data tables below hold them in addColumn and read
// them back with QFETCH; without them those columns would not compile.
Q_DECLARE_METATYPE(cards::CardAction)
Q_DECLARE_METATYPE(cards::CardCheck)
Q_DECLARE_METATYPE(cards::CardState)
Q_DECLARE_METATYPE(cards::IssueOutcome)
Q_DECLARE_METATYPE(cards::RechargeOutcome)
Q_DECLARE_METATYPE(cards::CardTypeSave)

namespace {

// init adds these three names as card types before every test, so each test, and each data row,
// starts with exactly these types and nothing else; cardTypeRules counts on there being three
// rows.
const QString StoredType = u"金卡"_s;       // stored value, no password
const QString LockedType = u"白金卡"_s;     // stored value, password
const QString DiscountType = u"折扣卡"_s;   // discount card, no password

// Builds the desk every issue and recharge runs at. The user id and business day are the two parts
// that go into a voucher number after the CZ: user 009 on 2024-03-15 gives CZ240315009 followed by
// a four-digit count. The now stamp is fixed at 10:30 on 2024-03-15 whatever day is passed, and
// voucher rows store it as their time.
cards::CardDesk desk(const QString &userId = u"009"_s, const QDate &day = QDate(2024, 3, 15))
{
    cards::CardDesk d;
    d.operatorName = u"张三"_s;
    d.userId = userId;
    d.businessDate = day;
    d.branchCode = u"01"_s;
    d.now = QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0));
    return d;
}

// Fills in the form fields of an issue or a change. An empty credit is the default, and the issue
// then takes the cash as the credit. The fixed issuedAt text is what storedValueIssue reads back
// as bkrq 09:05; the phone and birthday come back in lookups and in voucher contact fields.
cards::CardFields fields(const QString &type, const QString &number, const QString &cash = QString(),
                         const QString &credit = QString())
{
    cards::CardFields f;
    f.cardType = type;
    f.cardNo = number;
    f.cash = cash;
    f.credit = credit;
    f.phone = u"13800000000"_s;
    f.issuedAt = u"2024-03-15 9:05:00"_s;
    f.birthday = u"12-20"_s;
    return f;
}

} // namespace

// ProgramDatabase supplies the db(), dbhouse() and count() calls used throughout. count() returns
// a qint64, so money sums read through it are compared against Money::units() and not against
// Money values.
class TestCardLogic : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // Makes a fresh context and then adds the three card types, in that order, because addType
    // writes through db(). Since Qt runs init before each data row, no row sees the cards, types
    // or vouchers written by an earlier row.
    void init();
    // Dropping the context after each test means the next init starts from an empty program
    // database.
    void cleanup() { m_ctx.reset(); }

    void lifecycle_data();
    void lifecycle();
    void lifecycleReadsTheStoredState();
    void cardTypeRules_data();
    void cardTypeRules();
    void storedValueIssue();
    void discountIssueWritesNoVoucher();
    void issueRefusals_data();
    void issueRefusals();
    void issuePasswords();
    void failedIssueWritesNothing();
    void modifyKeepsIssueDateAndAmounts();
    void modifyChecksOldPasswordAndLoss();
    void lookups();
    void rechargeWithBonus();
    void voucherNumbering();
    void rechargeRefusals_data();
    void rechargeRefusals();
    void failedRechargeWritesNothing();
    void vouchersOfTheDayAndReprint();
    void twoDesksAtOnce_data();
    void twoDesksAtOnce();

private:
    void addType(const QString &name, bool password, bool storedValue);
    void issueCard(const QString &type, const QString &number, const QString &cash = u"100"_s,
                   const QString &password = QString());
    Money balance(const QString &number);
    void setLost(const QString &number);
    cards::RechargeCard lookedUp(const QString &number);

    // Owns the per-test context. cardTypeRules reads its prompt() requests to check that saving a
    // card type never asks the user anything.
    std::unique_ptr<TestContext> m_ctx;
};

void TestCardLogic::init()
{
    m_ctx = std::make_unique<TestContext>();
    addType(StoredType, false, true);
    addType(LockedType, true, true);
    addType(DiscountType, false, false);
}

void TestCardLogic::addType(const QString &name, bool password, bool storedValue)
{
    cardtest::addCardType(db(), name, password, storedValue);
}

void TestCardLogic::issueCard(const QString &type, const QString &number, const QString &cash,
                              const QString &password)
{
    // Issues at the default desk with no credit, so the credit equals the cash. A QCOMPARE failure
    // here returns only from this helper; the test is already marked failed, but the caller goes
    // on running.
    const cards::IssueResult r = cards::CardIssue(db()).issue(fields(type, number, cash), password, desk());
    QCOMPARE(r.outcome, cards::IssueOutcome::Issued);
}

Money TestCardLogic::balance(const QString &number)
{
    // Reads ye, the column the recharge tests treat as the spendable balance (a recharge raises it
    // by the credit), for one exact card number.
    db::Query q(db());
    q.setSql(u"select ye from fkb where khkh = :k"_s);
    q.setParam(u"k"_s, number);
    q.open();
    return q.money(u"ye"_s);
}

void TestCardLogic::setLost(const QString &number)
{
    // Marks the card as lost directly in gsb instead of going through a lifecycle action. The
    // issue writes gsflag 'N', and CardLifecycle::read reports 'Y' as CardState::Lost.
    db::Query q(db());
    q.setSql(u"update gsb set gsflag = 'Y' where khkh = :k"_s);
    q.setParam(u"k"_s, number);
    q.exec();
}

cards::RechargeCard TestCardLogic::lookedUp(const QString &number)
{
    // The recharge lookup matches the start of the number, so "6001" could also bring back longer
    // numbers; this loop keeps only the exact match. When there is none it returns a default
    // RechargeCard with an empty number, which recharge refuses as NoLookup.
    const QList<cards::RechargeCard> found = cards::CardRecharge(db()).lookup(number);
    for (const cards::RechargeCard &c : found) {
        if (c.cardNo == number)
            return c;
    }
    return {};
}

// ---------------------------------------------------------------------------

void TestCardLogic::lifecycle_data()
{
    // Each row gives a starting state, whether the card holds stored value, an action, the verdict
    // check() must give, and the state next() must lead to. Refused rows repeat the starting state
    // as the target.
    QTest::addColumn<CardState>("from");
    QTest::addColumn<bool>("storedValue");
    QTest::addColumn<CardAction>("action");
    QTest::addColumn<CardCheck>("check");
    QTest::addColumn<CardState>("to");

    const CardState none = CardState::NoCard, active = CardState::Active, lost = CardState::Lost;
    QTest::newRow("issue a free number") << none << false << CardAction::Issue << CardCheck::Allowed << active;
    QTest::newRow("issue a taken number") << active << false << CardAction::Issue << CardCheck::CardExists << active;
    QTest::newRow("issue over a lost card") << lost << false << CardAction::Issue << CardCheck::CardExists << lost;
    QTest::newRow("modify") << active << false << CardAction::Modify << CardCheck::Allowed << active;
    QTest::newRow("modify a lost card") << lost << false << CardAction::Modify << CardCheck::Lost << lost;
    QTest::newRow("modify no card") << none << false << CardAction::Modify << CardCheck::NoCard << none;
    QTest::newRow("recharge stored value") << active << true << CardAction::Recharge << CardCheck::Allowed << active;
    QTest::newRow("recharge a discount card") << active << false << CardAction::Recharge
                                              << CardCheck::NotStoredValue << active;
    QTest::newRow("recharge a lost card") << lost << true << CardAction::Recharge << CardCheck::Lost << lost;
    QTest::newRow("checkout with a lost card") << lost << true << CardAction::Checkout << CardCheck::Lost << lost;
    QTest::newRow("points of a lost card") << lost << false << CardAction::PointsExchange << CardCheck::Lost << lost;
    QTest::newRow("password of a lost card") << lost << false << CardAction::PasswordChange << CardCheck::Allowed
                                             << lost;
    QTest::newRow("points reversal on a lost card") << lost << false << CardAction::PointsReversal
                                                    << CardCheck::Allowed << lost;
    QTest::newRow("report loss") << active << false << CardAction::ReportLoss << CardCheck::Allowed << lost;
    QTest::newRow("report loss twice") << lost << false << CardAction::ReportLoss << CardCheck::Lost << lost;
    QTest::newRow("cancel loss") << lost << false << CardAction::CancelLoss << CardCheck::Allowed << active;
    QTest::newRow("cancel loss of an active card") << active << false << CardAction::CancelLoss
                                                   << CardCheck::NotLost << active;
    // Reissue and CancelLoss both take a lost card back to active, but only from the lost state;
    // on an active card both answer NotLost.
    QTest::newRow("reissue a lost card") << lost << true << CardAction::Reissue << CardCheck::Allowed << active;
    QTest::newRow("reissue an active card") << active << true << CardAction::Reissue << CardCheck::NotLost << active;
    // A refund is the only action here that ends in NoCard: the card stops existing, so its number
    // becomes free again, as the first row shows for NoCard.
    QTest::newRow("refund") << active << true << CardAction::Refund << CardCheck::Allowed << none;
    QTest::newRow("refund a lost card") << lost << true << CardAction::Refund << CardCheck::Lost << lost;
    QTest::newRow("refund no card") << none << true << CardAction::Refund << CardCheck::NoCard << none;
}

void TestCardLogic::lifecycle()
{
    QFETCH(CardState, from);
    QFETCH(bool, storedValue);
    QFETCH(CardAction, action);
    QFETCH(CardCheck, check);
    QFETCH(CardState, to);

    // check() sees the whole status, including the stored-value flag, while next() sees only the
    // state and the action.
    cards::CardStatus status;
    status.state = from;
    status.storedValue = storedValue;
    QCOMPARE(cards::CardLifecycle::check(status, action), check);
    const std::optional<CardState> next = cards::CardLifecycle::next(from, action);
    if (check == CardCheck::Allowed) {
        QVERIFY(next.has_value());
        QCOMPARE(*next, to);
    } else if (action != CardAction::Recharge) {
        QVERIFY(!next.has_value());
    }
}

void TestCardLogic::lifecycleReadsTheStoredState()
{
    // Issues one card of each kind, then marks the discount card lost, so read() is tested on both
    // the state and the stored-value flag.
    issueCard(StoredType, u"8001"_s);
    issueCard(DiscountType, u"8002"_s);
    setLost(u"8002"_s);

    // The blanks around the number are trimmed by read(), and the status comes back with the
    // trimmed number.
    const cards::CardStatus stored = cards::CardLifecycle::read(db(), u" 8001 "_s);
    QCOMPARE(stored.number, u"8001"_s);
    QCOMPARE(stored.state, CardState::Active);
    QVERIFY(stored.storedValue);
    QCOMPARE(stored.cardType, StoredType);
    const cards::CardStatus discount = cards::CardLifecycle::read(db(), u"8002"_s);
    QCOMPARE(discount.state, CardState::Lost);
    QVERIFY(!discount.storedValue);
    // A number with no fkb row reads as NoCard, not as an error.
    QCOMPARE(cards::CardLifecycle::read(db(), u"8003"_s).state, CardState::NoCard);
    // This overload of check() reads the status from the database itself; a lost card may cancel
    // its loss, as in the table above.
    QCOMPARE(cards::CardLifecycle::check(db(), u"8002"_s, CardAction::CancelLoss), CardCheck::Allowed);
}

// ---------------------------------------------------------------------------

void TestCardLogic::cardTypeRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("discount");
    // The renaming rows use row 2, the third of the three types init stored, and set only its
    // name.
    QTest::addColumn<int>("renameRow");  // -1: a new row; else rename that stored row
    QTest::addColumn<CardTypeSave>("saved");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("storedPoints");
    QTest::addColumn<double>("storedDiscount");

    QTest::newRow("new type, rates given") << u"银卡"_s << u"2.5"_s << u"8.5"_s << -1 << CardTypeSave::Saved
                                           << QString() << 2.5 << 8.5;
    // Empty rate fields are stored as 0 points and a discount of 10, which the later rows then
    // compare as doubles.
    QTest::newRow("new type, rates left empty") << u"铜卡"_s << QString() << QString() << -1 << CardTypeSave::Saved
                                                << QString() << 0.0 << 10.0;
    QTest::newRow("name trimmed") << u" 铜卡 "_s << u"1"_s << u"9"_s << -1 << CardTypeSave::Saved << QString()
                                  << 1.0 << 9.0;
    QTest::newRow("empty name") << QString() << u"1"_s << u"9"_s << -1 << CardTypeSave::Refused
                                << u"会员类型不能为空！"_s << 0.0 << 0.0;
    QTest::newRow("blank name") << u"  "_s << u"1"_s << u"9"_s << -1 << CardTypeSave::Refused
                                << u"会员类型不能为空！"_s << 0.0 << 0.0;
    // A new row carrying a name already taken is refused by the table's posting rule, while the
    // same clash on a renamed row comes back from the editor as DuplicateName; both end in the
    // same text.
    QTest::newRow("new type with a taken name") << StoredType << u"1"_s << u"9"_s << -1 << CardTypeSave::Refused
                                                << u"会员类型相同不能保存！"_s << 0.0 << 0.0;
    // Two types of one name could not be told apart by the card windows.
    QTest::newRow("renamed onto another type") << StoredType << QString() << QString() << 2
                                               << CardTypeSave::DuplicateName << u"会员类型相同不能保存！"_s
                                               << 0.0 << 0.0;
    // Only the name changes here, so the expected 1.0 and 9.5 are the rates that stored row
    // already holds.
    QTest::newRow("renamed to a free name") << u"钻石卡"_s << QString() << QString() << 2 << CardTypeSave::Saved
                                            << QString() << 1.0 << 9.5;
}

void TestCardLogic::cardTypeRules()
{
    QFETCH(QString, name);
    QFETCH(QString, points);
    QFETCH(QString, discount);
    QFETCH(int, renameRow);
    QFETCH(CardTypeSave, saved);
    QFETCH(QString, message);
    QFETCH(double, storedPoints);
    QFETCH(double, storedDiscount);

    // The editor works on the program's card type table, so it opens on the three types init
    // added, and append() gives the index of a new, empty row.
    cards::CardTypeEditor editor(dbhouse().tklx);
    editor.open();
    QCOMPARE(editor.rowCount(), 3);
    // A negative renameRow means add a row; otherwise the stored row is edited in place, and its
    // rates are left alone.
    const int row = renameRow < 0 ? editor.append() : renameRow;
    editor.setValue(row, u"klx"_s, name);
    if (renameRow < 0) {
        editor.setValue(row, u"jfl"_s, points);
        editor.setValue(row, u"zk"_s, discount);
    }
    // Counted before save so that a refusal can be shown to leave fyklxb untouched.
    const qint64 typesBefore = count(u"select count(*) as expr1001 from fyklxb"_s);
    const cards::CardTypeSave result = editor.save();
    QCOMPARE(result, saved);
    // A refusal of the posting rule comes back with its text; the logic shows nothing.
    const QString shown = result == CardTypeSave::Refused ? editor.table().refusal()
                                                          : cards::CardTypeEditor::messageFor(result);
    QCOMPARE(shown, message);
    QVERIFY(m_ctx->prompt().requests().isEmpty());
    if (saved != CardTypeSave::Saved) {
        QVERIFY(editor.isPending());  // the row stays in the grid, unsaved
        QCOMPARE(count(u"select count(*) as expr1001 from fyklxb"_s), typesBefore);
        return;
    }
    QVERIFY(!editor.isPending());
    // The type is looked up by the trimmed name, because the " 铜卡 " row must be saved without its
    // blanks.
    const std::optional<cards::CardType> type = cards::CardTypes(db()).find(name.trimmed());
    QVERIFY(type);
    QCOMPARE(type->pointsRate, storedPoints);
    QCOMPARE(type->discount, storedDiscount);
    // A new type adds one name to the three from init; a rename leaves the count at three.
    QCOMPARE(cards::CardTypes(db()).names().size(), 3 + (renameRow < 0 ? 1 : 0));
}

// ---------------------------------------------------------------------------

void TestCardLogic::storedValueIssue()
{
    // Cash 100, credit left empty: the credit is the cash.
    const cards::IssueResult r = cards::CardIssue(db()).issue(fields(StoredType, u" 6001 "_s, u"100"_s), QString(), desk());
    QCOMPARE(r.outcome, cards::IssueOutcome::Issued);
    QVERIFY(r.storedValue);
    // This is the first voucher for user 009 on 2024-03-15, so the count ends in 0001; later
    // recharges on the same desk and day carry on from it.
    QCOMPARE(r.voucherNo, u"CZ2403150090001"_s);
    QCOMPARE(r.cash, Money::fromWhole(100));
    QCOMPARE(r.credit, Money::fromWhole(100));

    db::Query q(db());
    q.setSql(u"select * from fkb"_s);
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.text(u"khkh"_s), u"6001"_s);
    // With no holder given, khmc takes the trimmed card number.
    QCOMPARE(q.text(u"khmc"_s), u"6001"_s);  // the holder defaults to the number
    QCOMPARE(q.money(u"cvalue"_s), Money::fromWhole(100));
    QCOMPARE(q.money(u"ye"_s), Money::fromWhole(100));
    // kbz holds 是 for a stored-value card and 否 for a discount card (see
    // discountIssueWritesNoVoucher).
    QCOMPARE(q.text(u"kbz"_s), u"是"_s);
    QCOMPARE(q.text(u"klx"_s), StoredType);
    QCOMPARE(q.text(u"jsr"_s), u"张三"_s);
    QCOMPARE(q.text(u"fd"_s), u"01"_s);
    QCOMPARE(q.text(u"csrq"_s), u"12-20"_s);
    // bkrq is parsed from the issuedAt text "2024-03-15 9:05:00", while dbkrq is the desk's
    // business date at midnight; the two come from different inputs.
    QCOMPARE(q.dateTime(u"bkrq"_s), QDateTime(QDate(2024, 3, 15), QTime(9, 5, 0)));
    QCOMPARE(q.dateTime(u"dbkrq"_s), QDate(2024, 3, 15).startOfDay());
    QCOMPARE(q.real(u"kdhzjf"_s), 0.0);
    // No password was given and this type needs none, so the issue stores the hash of the default
    // password.
    QVERIFY(core::verifyPassword(q.text(u"mm"_s), u"517"_s));

    // The loss table gets a row with gsflag 'N' whose sfzh is the card number.
    QCOMPARE(count(u"select count(*) as expr1001 from gsb where khkh = '6001' and gsflag = 'N' and sfzh = '6001'"_s), 1);
    // These columns are compared as raw stored units; 1000000 is how 100 of issued cash appears
    // there.
    QCOMPARE(count(u"select count(*) as expr1001 from bkpzh where khkh = '6001' and cvalue = 1000000 and ye = 1000000"_s), 1);

    const cards::RechargeVoucher v = cards::RechargeVouchers(db()).find(u"CZ2403150090001"_s);
    QCOMPARE(v.cardNo, u"6001"_s);
    QCOMPARE(v.before, Money::fromWhole(100));
    QCOMPARE(v.after, Money::fromWhole(100));
    QCOMPARE(v.credit, Money::fromWhole(100));
    QCOMPARE(v.cash, Money::fromWhole(100));
    // The issue writes its own voucher, marked as an issue row, with before and after both equal
    // to the issued cash; a recharge voucher has issueRow false.
    QVERIFY(v.issueRow);
    QCOMPARE(v.businessDate, QDate(2024, 3, 15));
    QCOMPARE(v.at, desk().now);
    QCOMPARE(v.operatorName, u"张三"_s);
}

void TestCardLogic::discountIssueWritesNoVoucher()
{
    // Cash 50 and credit 60 are given on purpose: the checks below show a discount card stores
    // neither.
    cards::CardFields f = fields(DiscountType, u"7001"_s, u"50"_s, u"60"_s);
    f.holder = u"李四"_s;
    const cards::IssueResult r = cards::CardIssue(db()).issue(f, QString(), desk());
    QCOMPARE(r.outcome, cards::IssueOutcome::Issued);
    QVERIFY(!r.storedValue);
    QVERIFY(r.voucherNo.isEmpty());
    QCOMPARE(cards::CardIssue::issuedMessage(r, u"0"_s), u"发卡成功!"_s);
    // A discount card is written with kbz 否 and both amounts at zero, whatever was typed.
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = '7001' and kbz = '否' and ye = 0 and cvalue = 0"_s), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from bkpzh where khkh = '7001' and khmc = '李四'"_s), 1);
    // No voucher row, so a discount issue uses no voucher number either.
    QCOMPARE(count(u"select count(*) as expr1001 from czpzb"_s), 0);
}

void TestCardLogic::issueRefusals_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<cards::IssueOutcome>("outcome");

    using O = cards::IssueOutcome;
    // 21 characters is refused; the checks run in a fixed order, and the rows below pin it down.
    QTest::newRow("number too long") << StoredType << u"123456789012345678901"_s << u"1"_s << QString()
                                     << O::CardNoTooLong;
    QTest::newRow("empty number") << StoredType << u"  "_s << u"1"_s << QString() << O::EmptyCardNo;
    QTest::newRow("no cash") << StoredType << u"9001"_s << QString() << u"10"_s << O::EmptyCash;
    QTest::newRow("cash not a number") << StoredType << u"9001"_s << u"abc"_s << u"10"_s << O::BadCash;
    // "1,0" does not parse: a comma is not taken as a decimal mark.
    QTest::newRow("credit not a number") << StoredType << u"9001"_s << u"10"_s << u"1,0"_s << O::BadCredit;
    QTest::newRow("negative cash") << StoredType << u"9001"_s << u"-5"_s << u"10"_s << O::NegativeAmount;
    QTest::newRow("negative credit") << StoredType << u"9001"_s << u"10"_s << u"-0.01"_s << O::NegativeAmount;
    // These rows show that zero is recognised by value, not by text: "0", "0.0" and "00" are all
    // refused.
    QTest::newRow("credit 0") << StoredType << u"9001"_s << u"10"_s << u"0"_s << O::ZeroCredit;
    QTest::newRow("credit 0.0") << StoredType << u"9001"_s << u"10"_s << u"0.0"_s << O::ZeroCredit;
    QTest::newRow("credit 00") << StoredType << u"9001"_s << u"10"_s << u"00"_s << O::ZeroCredit;
    // With the credit left empty it takes the cash, so a cash of 0 ends up as a zero credit.
    QTest::newRow("cash 0, credit empty") << StoredType << u"9001"_s << u"0"_s << QString() << O::ZeroCredit;
    QTest::newRow("taken number") << StoredType << u"5000"_s << u"10"_s << QString() << O::DuplicateCard;
    // The trimmed number matches 5000 even with a different type and no cash, so the duplicate
    // test comes before the type and cash checks.
    QTest::newRow("taken number with blanks") << DiscountType << u" 5000  "_s << QString() << QString()
                                              << O::DuplicateCard;
    // The number is valid and the cash is empty, yet the answer is NoCardType, so the type is
    // tested after the number but before the cash.
    QTest::newRow("no type, after the number test") << QString() << u"9001"_s << QString() << QString()
                                                    << O::NoCardType;
    // With both the type and the number empty, the number is reported first.
    QTest::newRow("no type, empty number") << QString() << QString() << QString() << QString() << O::EmptyCardNo;
    // Every field is valid except the issue date text, which replaceIssuedAt below swaps for a
    // form that does not parse; the issue then fails as a whole.
    QTest::newRow("unparsable issue date") << StoredType << u"9001"_s << u"10"_s << QString() << O::Failed;
}

void TestCardLogic::issueRefusals()
{
    QFETCH(QString, type);
    QFETCH(QString, number);
    QFETCH(QString, cash);
    QFETCH(QString, credit);
    QFETCH(cards::IssueOutcome, outcome);

    // A card is issued first so that the "taken number" rows have something to collide with; the
    // sum of rows in the four tables is then taken as the baseline.
    issueCard(StoredType, u"5000"_s);
    const qint64 rows = count(u"select count(*) as expr1001 from fkb"_s) + count(u"select count(*) as expr1001 from gsb"_s)
                        + count(u"select count(*) as expr1001 from bkpzh"_s) + count(u"select count(*) as expr1001 from czpzb"_s);
    cards::CardFields f = fields(type, number, cash, credit);
    // Only this data row gets the bad date, so the table needs no extra column for it.
    if (QByteArray(QTest::currentDataTag()) == "unparsable issue date")
        f.issuedAt = u"15.03.2024"_s;
    const cards::IssueResult r = cards::CardIssue(db()).issue(f, QString(), desk());
    QCOMPARE(r.outcome, outcome);
    // Every refusal must have a text to show, whatever its outcome.
    QVERIFY(!cards::CardIssue::messageFor(outcome).isEmpty());
    QCOMPARE(count(u"select count(*) as expr1001 from fkb"_s) + count(u"select count(*) as expr1001 from gsb"_s)
                 + count(u"select count(*) as expr1001 from bkpzh"_s) + count(u"select count(*) as expr1001 from czpzb"_s),
             rows);
}

void TestCardLogic::issuePasswords()
{
    cards::CardIssue issue(db());
    QVERIFY(issue.needsPassword(LockedType));
    QVERIFY(!issue.needsPassword(StoredType));
    // An empty type name needs no password.
    QVERIFY(!issue.needsPassword(QString()));

    QCOMPARE(issue.issue(fields(LockedType, u"4001"_s, u"10"_s), QString(), desk()).outcome,
             cards::IssueOutcome::NoPassword);
    // An eight-character password is refused while seven are accepted, and neither refusal writes
    // a card.
    QCOMPARE(issue.issue(fields(LockedType, u"4001"_s, u"10"_s), u"12345678"_s, desk()).outcome,
             cards::IssueOutcome::PasswordTooLong);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb"_s), 0);
    QCOMPARE(issue.issue(fields(LockedType, u"4001"_s, u"10"_s), u"1234567"_s, desk()).outcome,
             cards::IssueOutcome::Issued);

    db::Query q(db());
    q.setSql(u"select mm from fkb where khkh = '4001'"_s);
    q.open();
    // Stored as a hash, never as the text.
    QVERIFY(q.text(u"mm"_s) != u"1234567"_s);
    QVERIFY(core::verifyPassword(q.text(u"mm"_s), u"1234567"_s));
    QVERIFY(!core::verifyPassword(q.text(u"mm"_s), u"517"_s));
}

void TestCardLogic::failedIssueWritesNothing()
{
    // The voucher insert fails after the card, loss row and issue voucher were written.
    db().failStatementsContaining(u"insert into czpzb"_s);
    // The card, loss row and issue voucher are written before the voucher insert fails; the four
    // empty tables after it show the issue undoes all of them.
    const cards::IssueResult r = cards::CardIssue(db()).issue(fields(StoredType, u"3001"_s, u"10"_s), QString(), desk());
    db().clearInjectedFailures();
    QCOMPARE(r.outcome, cards::IssueOutcome::Failed);
    QCOMPARE(cards::CardIssue::messageFor(r.outcome), u"发卡失败，请核对一下数据后，再重新发卡"_s);
    for (const char *table : {"fkb", "gsb", "bkpzh", "czpzb"})
        QCOMPARE(count(u"select count(*) as expr1001 from "_s + QLatin1String(table)), 0);

    db().failStatementsContaining(u"insert into bkpzh"_s);
    // For a discount card the failing write is the bkpzh insert, and the outcome is FailedDiscount
    // with its own text rather than Failed.
    const cards::IssueResult d = cards::CardIssue(db()).issue(fields(DiscountType, u"3002"_s), QString(), desk());
    db().clearInjectedFailures();
    QCOMPARE(d.outcome, cards::IssueOutcome::FailedDiscount);
    QCOMPARE(cards::CardIssue::messageFor(d.outcome), u"操作失败，请核对一下数据后，再重新办卡"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb"_s), 0);
}

// ---------------------------------------------------------------------------

void TestCardLogic::modifyKeepsIssueDateAndAmounts()
{
    issueCard(StoredType, u"6001"_s, u"100"_s);
    cards::CardIssue issue(db());
    // The trailing blank on the number is trimmed, and the zero amounts are ignored by modify.
    cards::CardFields f = fields(StoredType, u"6001 "_s, u"0"_s, u"0"_s);
    f.holder = u" 王五 "_s;
    f.issuedAt = u"2025-01-01 8:00:00"_s;  // the window's clock, not the issue date
    f.birthday = u"01-02"_s;
    f.idNumber = u"110101"_s;
    cards::CardDesk later = desk();
    later.operatorName = u"赵六"_s;
    // Only the operator changes on this desk; the test checks that it is written as jbr in bkpzh.
    QCOMPARE(issue.modify(f, QString(), QString(), later), cards::ModifyOutcome::Modified);

    db::Query q(db());
    q.setSql(u"select * from fkb where khkh = '6001'"_s);
    q.open();
    QCOMPARE(q.text(u"khmc"_s), u"王五"_s);
    QCOMPARE(q.text(u"csrq"_s), u"01-02"_s);
    // bkrq keeps the issue time 09:05 even though the form now carries 2025-01-01.
    QCOMPARE(q.dateTime(u"bkrq"_s), QDateTime(QDate(2024, 3, 15), QTime(9, 5, 0)));
    QCOMPARE(q.money(u"ye"_s), Money::fromWhole(100));
    QCOMPARE(q.money(u"cvalue"_s), Money::fromWhole(100));
    q.setSql(u"select * from bkpzh where khkh = '6001'"_s);
    q.open();
    QCOMPARE(q.text(u"khmc"_s), u"王五"_s);
    QCOMPARE(q.text(u"jbr"_s), u"赵六"_s);
    QCOMPARE(q.money(u"cvalue"_s), Money::fromWhole(100));
    QCOMPARE(q.money(u"ye"_s), Money::fromWhole(100));
    QCOMPARE(q.dateTime(u"bkrq"_s), QDateTime(QDate(2024, 3, 15), QTime(9, 5, 0)));
    // The change rewrites the issue voucher (fkbz 是) with the new holder and id number instead of
    // adding a voucher; the count is still one.
    QCOMPARE(count(u"select count(*) as expr1001 from czpzb where khmc = '王五' and sfzh = '110101' and fkbz = '是'"_s), 1);
    // After the change, the loss row's sfzh holds the holder name, where the issue had written the
    // card number.
    QCOMPARE(count(u"select count(*) as expr1001 from gsb where sfzh = '王五' and gsflag = 'N'"_s), 1);
}

void TestCardLogic::modifyChecksOldPasswordAndLoss()
{
    issueCard(LockedType, u"4001"_s, u"10"_s, u"111"_s);
    cards::CardIssue issue(db());
    const cards::CardFields f = fields(LockedType, u"4001"_s);
    // The old password must match the one given at issue (111) before anything else about the new
    // one is looked at.
    QCOMPARE(issue.modify(f, u"222"_s, u"333"_s, desk()), cards::ModifyOutcome::WrongOldPassword);
    // A new password of eight characters is refused here too, with the right old password.
    QCOMPARE(issue.modify(f, u"111"_s, u"12345678"_s, desk()), cards::ModifyOutcome::PasswordTooLong);
    QCOMPARE(issue.modify(f, u"111"_s, u"333"_s, desk()), cards::ModifyOutcome::Modified);
    db::Query q(db());
    q.setSql(u"select mm from fkb where khkh = '4001'"_s);
    q.open();
    QVERIFY(core::verifyPassword(q.text(u"mm"_s), u"333"_s));

    // A type without password stores the default one.
    QCOMPARE(issue.modify(fields(StoredType, u"4001"_s), QString(), QString(), desk()), cards::ModifyOutcome::Modified);
    q.open();
    QVERIFY(core::verifyPassword(q.text(u"mm"_s), u"517"_s));

    // A number with no card answers WrongOldPassword, not a not-found outcome.
    QCOMPARE(issue.modify(fields(StoredType, u"4999"_s), QString(), QString(), desk()),
             cards::ModifyOutcome::WrongOldPassword);
    // With the card still active, an empty type is refused as NoCardType; after setLost the same
    // call answers Lost, so the loss check comes first.
    QCOMPARE(issue.modify(fields(QString(), u"4001"_s), QString(), QString(), desk()), cards::ModifyOutcome::NoCardType);
    QCOMPARE(issue.modify(fields(StoredType, QString()), QString(), QString(), desk()), cards::ModifyOutcome::EmptyCardNo);
    setLost(u"4001"_s);
    // The loss is tested before anything else.
    QCOMPARE(issue.modify(fields(QString(), u"4001"_s), QString(), QString(), desk()), cards::ModifyOutcome::Lost);
    QCOMPARE(cards::CardIssue::messageFor(cards::ModifyOutcome::Lost), u"此卡已挂失！"_s);
}

void TestCardLogic::lookups()
{
    issueCard(StoredType, u"6001"_s, u"100"_s);
    issueCard(StoredType, u"6002"_s, u"20"_s);
    issueCard(DiscountType, u"6003"_s);
    issueCard(StoredType, u"7001"_s, u"30"_s);

    cards::CardIssue issue(db());
    cards::CardRecord card;
    // lookup() needs both the type and the number to match: 6001 is found as StoredType but not as
    // DiscountType.
    QCOMPARE(issue.lookup(StoredType, u"6001"_s, &card), cards::LookupOutcome::Found);
    QCOMPARE(card.balance, Money::fromWhole(100));
    QCOMPARE(card.phone, u"13800000000"_s);
    QCOMPARE(issue.lookup(DiscountType, u"6001"_s, &card), cards::LookupOutcome::NotFound);
    QCOMPARE(issue.lookup(DiscountType, u"6003"_s, &card), cards::LookupOutcome::Found);
    // An empty type or an empty number is refused before any search.
    QCOMPARE(issue.lookup(QString(), u"6003"_s, &card), cards::LookupOutcome::NoCardType);
    QCOMPARE(issue.lookup(StoredType, QString(), &card), cards::LookupOutcome::EmptyCardNo);
    // find() matches the whole number only, so "60" finds nothing.
    QVERIFY(issue.find(u"6003"_s));
    QVERIFY(!issue.find(u"60"_s));

    // The recharge finds stored-value cards by the beginning of the number; discount cards never.
    cards::CardRecharge recharge(db());
    QStringList numbers;
    for (const cards::RechargeCard &c : recharge.lookup(u"600"_s))
        numbers << c.cardNo;
    // "600" matches 6001 and 6002 but not the discount card 6003; the order of the result is
    // compared as well.
    QCOMPARE(numbers, (QStringList{u"6001"_s, u"6002"_s}));
    QCOMPARE(recharge.lookup(u"6003"_s).size(), 0);
    // "7" finds only 7001, a stored-value card with a different first digit from the others.
    QCOMPARE(recharge.lookup(u"7"_s).size(), 1);
    // LIKE's wildcards are taken as typed.
    QCOMPARE(recharge.lookup(u"6_0"_s).size(), 0);
    QCOMPARE(recharge.lookup(u"%"_s).size(), 0);
}

// ---------------------------------------------------------------------------

void TestCardLogic::rechargeWithBonus()
{
    issueCard(StoredType, u"6001"_s, u"50"_s);
    // The request's card comes from a real lookup, so its balance is the 50 just issued, which the
    // recharge compares with the stored balance.
    cards::RechargeRequest request{lookedUp(u"6001"_s), u"100"_s, u"120"_s};
    QCOMPARE(request.card.balance, Money::fromWhole(50));
    const cards::RechargeResult r = cards::CardRecharge(db()).recharge(request, desk());
    QCOMPARE(r.outcome, cards::RechargeOutcome::Recharged);
    // The issue took 0001 for this desk and day, so the first recharge gets 0002.
    QCOMPARE(r.voucherNo, u"CZ2403150090002"_s);
    QCOMPARE(r.before, Money::fromWhole(50));
    // The credit, not the cash, goes onto the balance: 50 + 120 = 170.
    QCOMPARE(r.after, Money::fromWhole(170));

    db::Query q(db());
    q.setSql(u"select * from fkb where khkh = '6001'"_s);
    q.open();
    QCOMPARE(q.money(u"cvalue"_s), Money::fromWhole(150));  // total +100
    QCOMPARE(q.money(u"ye"_s), Money::fromWhole(170));      // balance +120
    const cards::RechargeVoucher v = cards::RechargeVouchers(db()).find(r.voucherNo);
    QCOMPARE(v.cash, Money::fromWhole(100));
    QCOMPARE(v.credit, Money::fromWhole(120));
    QCOMPARE(v.before, Money::fromWhole(50));
    QCOMPARE(v.after, Money::fromWhole(170));
    QVERIFY(!v.issueRow);
    // The voucher's contact is the phone number given at issue.
    QCOMPARE(v.contact, u"13800000000"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from czpzb where fkbz = '否'"_s), 1);
    // The text lists the old balance, the cash, the credit and the new balance, each followed by
    // "\n\r\n\r".
    QCOMPARE(cards::CardRecharge::rechargedMessage(r),
             u"卡原余额为:50\n\r\n\r本次充值:100\n\r\n\r本次可消费金额:120\n\r\n\r现余额:170\n\r\n\r     充值成功!"_s);
}

void TestCardLogic::voucherNumbering()
{
    issueCard(StoredType, u"6001"_s);  // the issue takes the first number
    issueCard(DiscountType, u"6002"_s);  // no voucher
    cards::CardRecharge recharge(db());
    // Each call looks the card up again, so the shown balance always matches the stored one and
    // only the desk changes between calls.
    auto charge = [&](const cards::CardDesk &d) {
        return recharge.recharge({lookedUp(u"6001"_s), u"10"_s, u"10"_s}, d).voucherNo;
    };
    QCOMPARE(charge(desk()), u"CZ2403150090002"_s);
    QCOMPARE(charge(desk()), u"CZ2403150090003"_s);
    // Another user on the same day starts its own count at 0001.
    QCOMPARE(charge(desk(u"010"_s)), u"CZ2403150100001"_s);
    // The same user on another day also starts at 0001, and going back to the first day continues
    // that day's count at 0004.
    QCOMPARE(charge(desk(u"009"_s, QDate(2024, 3, 16))), u"CZ2403160090001"_s);
    QCOMPARE(charge(desk()), u"CZ2403150090004"_s);
    cards::RechargeVouchers vouchers(db());
    // Four numbers of 009 on 2024-03-15 are used, so next() on that prefix gives 0005.
    QCOMPARE(vouchers.next(cards::RechargeVouchers::prefix(QDate(2024, 3, 15), u"009"_s)), u"CZ2403150090005"_s);
    // For 2025-01-02 and user 123 the prefix is CZ250102123, and with no vouchers yet the count
    // starts at 0001.
    QCOMPARE(vouchers.next(cards::RechargeVouchers::prefix(QDate(2025, 1, 2), u"123"_s)), u"CZ2501021230001"_s);
}

void TestCardLogic::rechargeRefusals_data()
{
    // shownBalance stands for the balance the window showed at lookup time; the stored balance of
    // 6001 is 100.
    QTest::addColumn<QString>("card");   // looked up; empty: no lookup
    QTest::addColumn<QString>("shownBalance");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<cards::RechargeOutcome>("outcome");

    using O = cards::RechargeOutcome;
    // An empty card number means no lookup took place, and that is refused first.
    QTest::newRow("no lookup") << QString() << u"100"_s << u"10"_s << u"10"_s << O::NoLookup;
    QTest::newRow("lost card") << u"6009"_s << u"100"_s << u"10"_s << u"10"_s << O::Lost;
    QTest::newRow("unknown card") << u"6404"_s << u"100"_s << u"10"_s << u"10"_s << O::NoCard;
    QTest::newRow("discount card") << u"6003"_s << u"0"_s << u"10"_s << u"10"_s << O::NotStoredValue;
    // An empty credit is EmptyCredit, but an empty cash is BadCash; the two fields are not treated
    // alike.
    QTest::newRow("no credit") << u"6001"_s << u"100"_s << u"10"_s << QString() << O::EmptyCredit;
    QTest::newRow("no cash") << u"6001"_s << u"100"_s << QString() << u"10"_s << O::BadCash;
    QTest::newRow("cash not a number") << u"6001"_s << u"100"_s << u"ten"_s << u"10"_s << O::BadCash;
    QTest::newRow("credit not a number") << u"6001"_s << u"100"_s << u"10"_s << u"1.2.3"_s << O::BadCredit;
    QTest::newRow("negative credit") << u"6001"_s << u"100"_s << u"10"_s << u"-10"_s << O::NegativeAmount;
    QTest::newRow("negative cash") << u"6001"_s << u"100"_s << u"-1"_s << u"10"_s << O::NegativeAmount;
    // These rows set the limit: a shown balance 50 above the stored one refuses, 49.99 above still
    // recharges, and a shown balance below the stored one recharges.
    QTest::newRow("spent 50 since the lookup") << u"6001"_s << u"150"_s << u"10"_s << u"10"_s << O::BalanceChanged;
    QTest::newRow("spent less than 50") << u"6001"_s << u"149.99"_s << u"10"_s << u"10"_s << O::Recharged;
    QTest::newRow("credited since the lookup") << u"6001"_s << u"20"_s << u"10"_s << u"10"_s << O::Recharged;
    // The largest amount there is, on a balance of 100: beyond the range.
    QTest::newRow("credit beyond the range") << u"6001"_s << u"100"_s << u"10"_s << u"922337203685477"_s
                                             << O::TooLarge;
    QTest::newRow("cash beyond the range") << u"6001"_s << u"100"_s << u"922337203685477"_s << u"10"_s
                                           << O::TooLarge;
}

void TestCardLogic::rechargeRefusals()
{
    QFETCH(QString, card);
    QFETCH(QString, shownBalance);
    QFETCH(QString, cash);
    QFETCH(QString, credit);
    QFETCH(cards::RechargeOutcome, outcome);

    // Three cards exist before each row: a stored-value card, a discount card, and a stored-value
    // card marked lost.
    issueCard(StoredType, u"6001"_s, u"100"_s);
    issueCard(DiscountType, u"6003"_s);
    issueCard(StoredType, u"6009"_s, u"100"_s);
    setLost(u"6009"_s);
    const qint64 vouchers = count(u"select count(*) as expr1001 from czpzb"_s);

    cards::RechargeRequest request;
    // The request is built by hand, not through a lookup, so the row's shown balance can differ
    // from the stored one.
    request.card.cardNo = card;
    request.card.balance = Money::fromText(shownBalance);
    request.cash = cash;
    request.credit = credit;
    const cards::RechargeResult r = cards::CardRecharge(db()).recharge(request, desk());
    QCOMPARE(r.outcome, outcome);
    if (outcome == cards::RechargeOutcome::Recharged) {
        // Every accepted row carries a credit of 10, so the balance goes from 100 to 110 and
        // exactly one voucher is added.
        QCOMPARE(balance(card), Money::fromWhole(110));
        QCOMPARE(count(u"select count(*) as expr1001 from czpzb"_s), vouchers + 1);
        return;
    }
    QVERIFY(!cards::CardRecharge::messageFor(outcome).isEmpty());
    QCOMPARE(count(u"select count(*) as expr1001 from czpzb"_s), vouchers);
    QCOMPARE(balance(u"6001"_s), Money::fromWhole(100));
    QCOMPARE(balance(u"6009"_s), Money::fromWhole(100));
    // Both stored-value cards still hold their issue cash of 100 in raw units; the discount card
    // holds zero and is not counted.
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where cvalue = 1000000"_s), 2);
}

void TestCardLogic::failedRechargeWritesNothing()
{
    issueCard(StoredType, u"6001"_s, u"100"_s);
    db().failStatementsContaining(u"insert into czpzb"_s);
    // The voucher insert is made to fail after the card was looked up and checked.
    const cards::RechargeResult r = cards::CardRecharge(db()).recharge({lookedUp(u"6001"_s), u"10"_s, u"20"_s}, desk());
    db().clearInjectedFailures();
    QCOMPARE(r.outcome, cards::RechargeOutcome::Failed);
    QCOMPARE(cards::CardRecharge::messageFor(r.outcome), u"充值失败，请核对一下数据后，再重新充值"_s);
    // The balance is still 100 and only the issue voucher remains, so the balance update is undone
    // together with the failed voucher.
    QCOMPARE(balance(u"6001"_s), Money::fromWhole(100));
    QCOMPARE(count(u"select count(*) as expr1001 from czpzb"_s), 1);
}

void TestCardLogic::vouchersOfTheDayAndReprint()
{
    issueCard(StoredType, u"6001"_s, u"100"_s);
    cards::CardRecharge recharge(db());
    // The recharge dated 2024-03-16 is made first, so the list of the 15th must not include it
    // even though it was written earlier.
    recharge.recharge({lookedUp(u"6001"_s), u"10"_s, u"10"_s}, desk(u"009"_s, QDate(2024, 3, 16)));
    recharge.recharge({lookedUp(u"6001"_s), u"30"_s, u"35"_s}, desk());

    QStringList numbers;
    for (const cards::RechargeVoucher &v : recharge.dayVouchers(QDate(2024, 3, 15)))
        numbers << v.number;
    // The day's list holds both the issue voucher and the recharge voucher of that business date,
    // in number order.
    QCOMPARE(numbers, (QStringList{u"CZ2403150090001"_s, u"CZ2403150090002"_s}));
    QCOMPARE(recharge.dayVouchers(QDate(2024, 3, 14)).size(), 0);

    QString completed;
    // The typed number is completed to upper case, and the full number is written to completed.
    QCOMPARE(recharge.voucherForReprint(u"cz2403150090002"_s, &completed).credit, Money::fromWhole(35));
    QCOMPARE(completed, u"CZ2403150090002"_s);
    // A number typed without its CZ prefix is completed too; that voucher's after is 100 + 10 =
    // 110.
    QCOMPARE(recharge.voucherForReprint(u"2403160090001"_s, &completed).after, Money::fromWhole(110));
    QCOMPARE(completed, u"CZ2403160090001"_s);
    // An unknown number gives a voucher with an empty number instead of an error.
    QVERIFY(recharge.voucherForReprint(u"CZ999"_s).number.isEmpty());
}

// ---------------------------------------------------------------------------

void TestCardLogic::twoDesksAtOnce_data()
{
    QTest::addColumn<bool>("oneCard");
    QTest::newRow("both desks recharge one card") << true;
    QTest::newRow("each desk its own card") << false;
}

void TestCardLogic::twoDesksAtOnce()
{
    QFETCH(bool, oneCard);
    issueCard(StoredType, u"6001"_s, u"100"_s);
    issueCard(StoredType, u"6002"_s, u"100"_s);
    constexpr int PerDesk = 50;

    // Each desk writes only its own list, indexed by the workstation number n, so the two threads
    // never share a list.
    QStringList numbers[2];
    // atWorkstations runs the lambda for two workstations, each with its own database connection,
    // and gathers what they throw as failure texts.
    const QStringList failures = testsupport::atWorkstations(2, [&](db::Database &connection, int n) {
        cards::CardRecharge recharge(connection);
        cards::RechargeRequest request;
        // Desk 0 always uses 6001; desk 1 uses 6001 too when oneCard is set, and 6002 otherwise.
        request.card.cardNo = oneCard || n == 0 ? u"6001"_s : u"6002"_s;
        request.cash = u"1.5"_s;
        request.credit = u"2.25"_s;
        for (int i = 0; i < PerDesk; ++i) {
            // Both desks use the default desk, so they draw from the same voucher count for user
            // 009 on 2024-03-15.
            const cards::RechargeResult r = recharge.recharge(request, desk());
            if (r.outcome != cards::RechargeOutcome::Recharged)
                throw std::runtime_error((cards::CardRecharge::messageFor(r.outcome) + u' ' + r.error).toStdString());
            numbers[n] << r.voucherNo;
        }
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));

    // Every recharge counted once, in the balance and in the cash received,
    // and no number handed out twice.
    const auto cashReceived = [&](const QString &card) {
        db::Query q(db());
        q.setSql(u"select cvalue from fkb where khkh = :k"_s);
        q.setParam(u"k"_s, card);
        q.open();
        return q.money(u"cvalue"_s);
    };
    if (oneCard) {
        // With one card: balance 100 + 2.25 × 100 = 325, cash received 100 + 1.5 × 100 = 250. A
        // lost update from the other desk would leave these short.
        QCOMPARE(balance(u"6001"_s), Money::fromWhole(100) + Money::fromText(u"2.25"_s).times(2 * PerDesk));
        QCOMPARE(cashReceived(u"6001"_s), Money::fromWhole(100) + Money::fromText(u"1.5"_s).times(2 * PerDesk));
    } else {
        // With separate cards, each gets 50 recharges: 100 + 2.25 × 50 = 212.5 balance and 100 +
        // 1.5 × 50 = 175 cash.
        QCOMPARE(balance(u"6001"_s), Money::fromWhole(100) + Money::fromText(u"2.25"_s).times(PerDesk));
        QCOMPARE(balance(u"6002"_s), Money::fromWhole(100) + Money::fromText(u"2.25"_s).times(PerDesk));
        for (const QString &card : {u"6001"_s, u"6002"_s})
            QCOMPARE(cashReceived(card), Money::fromWhole(100) + Money::fromText(u"1.5"_s).times(PerDesk));
    }
    QStringList all = numbers[0] + numbers[1];
    all.sort();
    QStringList expected;
    // The 100 recharges must use exactly 0003 to 0102 with no gap or repeat; with the count padded
    // to four digits, sorting the texts matches numeric order.
    for (int i = 3; i <= 2 * PerDesk + 2; ++i)  // the two issues took 0001 and 0002
        expected << u"CZ240315009"_s + u"%1"_s.arg(i, 4, 10, QLatin1Char('0'));
    QCOMPARE(all, expected);
    // Each voucher's balances follow on from the one before on its card.
    db::Query q(db());
    // Only 6001's recharge vouchers are walked, in voucher number order; in the two-card case
    // these are just desk 0's fifty.
    q.setSql(u"select yye, xye, czje from czpzb where khkh = '6001' and fkbz = '否' order by czpzh"_s);
    q.open();
    Money expectedBefore = Money::fromWhole(100);
    for (q.first(); !q.eof(); q.next()) {
        QCOMPARE(q.money(u"yye"_s), expectedBefore);
        // Each voucher's after equals its before plus czje, and the next voucher's before must
        // equal that after, starting from the issued 100.
        QCOMPARE(q.money(u"xye"_s), q.money(u"yye"_s) + q.money(u"czje"_s));
        expectedBefore = q.money(u"xye"_s);
    }
    // xsje summed over all recharge vouchers must equal the cash of every recharge, 1.5 × 100;
    // count() returns raw units, hence units().
    QCOMPARE(count(u"select sum(xsje) as expr1001 from czpzb where fkbz = '否'"_s),
             Money::fromText(u"1.5"_s).times(2 * PerDesk).units());
}

// Creates the application object and runs every private slot, with init and cleanup around each
// test and each data row.
QTEST_MAIN(TestCardLogic)
#include "tst_cardlogic.moc"
