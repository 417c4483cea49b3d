// Member cards after their issue, without windows: loss and its
// cancellation, reissue, password change, refund, points exchange and
// reversal, the card queries and the members' consumption query.

#include "cards/cardissue.h"
#include "tests/cards/cardtestrows.h"
#include "cards/cardlifecycle.h"
#include "cards/cardloss.h"
#include "cards/cardpoints.h"
#include "cards/cardqueries.h"
#include "cards/cardrecharge.h"
#include "cards/cardrefund.h"
#include "cards/cardreissue.h"
#include "core/dbhouse.h"
#include "core/passwordhash.h"
#include "core/db/query.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "tests/support/worksheet.h"
#include "platform/xls/xlswriter.h"

#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;
using testsupport::TestContext;

namespace {

// init() adds all four types before every test, covering each mix of password and stored value.
const QString StoredType = u"金卡"_s;      // stored value, no password
const QString LockedType = u"白金卡"_s;    // stored value, password
const QString DiscountType = u"折扣卡"_s;  // discount card, no password
const QString LockedDiscount = u"贵宾折扣卡"_s;  // discount card whose type asks a password

// A fixed desk: operator 张三, user 009, branch 01, clock at 10:30 on the given day (2024-03-15 by
// default). The 10:30 reappears as the reissue time stored in gzkgs.
cards::CardDesk desk(const QDate &day = QDate(2024, 3, 15))
{
    cards::CardDesk d;
    d.operatorName = u"张三"_s;
    d.userId = u"009"_s;
    d.businessDate = day;
    d.branchCode = u"01"_s;
    d.now = QDateTime(day, QTime(10, 30, 0));
    return d;
}

} // namespace

// The tests call db(), count() and exec() on the testsupport::ProgramDatabase base. count()
// returns the first value of a one-row statement, used here for counts and for max/min iid.
class TestCardLife : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    // QtTest calls init before and cleanup after every test function, so each test starts from a
    // new context with only the four card types.
    void init();
    void cleanup() { m_ctx.reset(); }

    void statesAndActions_data();
    void statesAndActions();
    void secondDeskIsRefused();
    void lossLookupByIdNumberAndPassword();
    void blankMarkersAndTrimmedNumbers();
    void reissueMovesMoneyAndPoints();
    void reissueRefusals();
    void refundPaysTheBalance();
    void refundRefusals();
    void passwordChange();
    void exchangeAllPointsThenOneMore();
    void exchangeAllOfWhatIsStored_data();
    void exchangeAllOfWhatIsStored();
    void exchangeRefusals_data();
    void exchangeRefusals();
    void exchangeGuardUsesStoredPoints();
    void doubleReversal();
    void reversalOfAVanishedCard();
    void reversalAfterReissues();
    void reversalFollowsTheExchangeTime_data();
    void reversalFollowsTheExchangeTime();
    void pointsQueries();
    void cardQueries_data();
    void cardQueries();
    void queryTotals();
    void birthdaysAcrossTheNewYear();
    void consumptionQuery();
    void exportReadBack();
    void moneyFailsAtEveryStatement_data();
    void moneyFailsAtEveryStatement();

private:
    void addType(const QString &name, bool password, bool storedValue);
    // Issues through CardIssue with desk(day) and checks that the outcome is Issued. The issue
    // time is stored as the day plus " 9:05:00", which exportReadBack reads back unpadded.
    void issue(const QString &type, const QString &number, const QString &cash = u"100"_s,
               const QString &password = QString(), const QString &holder = QString(),
               const QString &birthday = u"12-20"_s, const QDate &day = QDate(2024, 3, 15));
    void setPoints(const QString &number, double points);
    double points(const QString &number);
    Money balance(const QString &number);
    QStringList keys(db::Query &statement, const QString &field);

    std::unique_ptr<TestContext> m_ctx;
};

void TestCardLife::init()
{
    m_ctx = std::make_unique<TestContext>();
    addType(StoredType, false, true);
    addType(LockedType, true, true);
    addType(DiscountType, false, false);
    addType(LockedDiscount, true, false);
}

void TestCardLife::addType(const QString &name, bool password, bool storedValue)
{
    cardtest::addCardType(db(), name, password, storedValue);
}

void TestCardLife::issue(const QString &type, const QString &number, const QString &cash, const QString &password,
                         const QString &holder, const QString &birthday, const QDate &day)
{
    cards::CardFields f;
    f.cardType = type;
    f.cardNo = number;
    f.cash = cash;
    f.holder = holder;
    f.phone = u"138"_s + number;
    f.issuedAt = day.toString(u"yyyy-MM-dd"_s) + u" 9:05:00"_s;
    f.birthday = birthday;
    const cards::IssueResult r = cards::CardIssue(db()).issue(f, password, desk(day));
    QCOMPARE(r.outcome, cards::IssueOutcome::Issued);
}

// Writes kdhzjf directly and requires exactly one updated row, so setting points on a missing card
// fails the test.
void TestCardLife::setPoints(const QString &number, double value)
{
    db::Query q(db());
    q.setSql(u"update fkb set kdhzjf = :p where khkh = :k"_s);
    q.setParam(u"p"_s, value);
    q.setParam(u"k"_s, number);
    QCOMPARE(q.exec(), 1);
}

double TestCardLife::points(const QString &number)
{
    db::Query q(db());
    q.setSql(u"select kdhzjf from fkb where khkh = :k"_s);
    q.setParam(u"k"_s, number);
    q.open();
    return q.real(u"kdhzjf"_s);
}

Money TestCardLife::balance(const QString &number)
{
    db::Query q(db());
    q.setSql(u"select ye from fkb where khkh = :k"_s);
    q.setParam(u"k"_s, number);
    q.open();
    return q.money(u"ye"_s);
}

// Opens a statement a query builder has prepared and returns one column in row order. The query
// tests compare both content and order.
QStringList TestCardLife::keys(db::Query &statement, const QString &field)
{
    statement.open();
    return statement.texts(field);
}

// ---------------------------------------------------------------------------
// Every action of these windows on a card in each state: allowed or refused,
// and what is stored afterwards.

enum class Start { Active, Lost, NoCard };
// The actions the table drives. statesAndActions maps each one to the matching check-then-apply or
// single call.
enum class Act { ReportLoss, CancelLoss, Reissue, Refund, PasswordChange, PointsExchange, PointsReversal };
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Act)

void TestCardLife::statesAndActions_data()
{
    // One row per start state and action. A refusal's text must equal messageFor of the outcome,
    // and allowed rows expect an empty message.
    QTest::addColumn<Start>("start");
    QTest::addColumn<Act>("action");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("message");  // the refusal's text

    const struct {
        const char *name;
        Start start;
        Act action;
        bool allowed;
        const char *message;
    } rows[] = {
        {"active report loss", Start::Active, Act::ReportLoss, true, ""},
        {"lost report loss", Start::Lost, Act::ReportLoss, false, "你已经挂失了此卡！"},
        {"no card report loss", Start::NoCard, Act::ReportLoss, false, "不存在此卡号或密码！"},
        {"active cancel", Start::Active, Act::CancelLoss, false, "此卡没有挂失！"},
        {"lost cancel", Start::Lost, Act::CancelLoss, true, ""},
        {"no card cancel", Start::NoCard, Act::CancelLoss, false, "不存在此卡号！"},
        {"active reissue", Start::Active, Act::Reissue, false, "此卡没有挂失！"},
        {"lost reissue", Start::Lost, Act::Reissue, true, ""},
        {"no card reissue", Start::NoCard, Act::Reissue, false, "不存在此卡号！"},
        {"active refund", Start::Active, Act::Refund, true, ""},
        {"lost refund", Start::Lost, Act::Refund, false, "此卡已经挂失！不能退卡"},
        {"no card refund", Start::NoCard, Act::Refund, false, "不存在此卡号！"},
        {"active password", Start::Active, Act::PasswordChange, true, ""},
        {"lost password", Start::Lost, Act::PasswordChange, true, ""},
        {"no card password", Start::NoCard, Act::PasswordChange, false, "原始密码不对！"},
        {"active exchange", Start::Active, Act::PointsExchange, true, ""},
        {"lost exchange", Start::Lost, Act::PointsExchange, false, "此卡已挂失！"},
        {"no card exchange", Start::NoCard, Act::PointsExchange, false, "没有查询到卡号或密码输入不对！"},
        {"active reversal", Start::Active, Act::PointsReversal, true, ""},
        {"lost reversal", Start::Lost, Act::PointsReversal, true, ""},
    };
    // Messages are UTF-8 literals, decoded with fromUtf8 to compare with the Chinese refusal
    // texts.
    for (const auto &r : rows)
        QTest::newRow(r.name) << r.start << r.action << r.allowed << QString::fromUtf8(r.message);
}

void TestCardLife::statesAndActions()
{
    QFETCH(Start, start);
    QFETCH(Act, action);
    QFETCH(bool, allowed);
    QFETCH(QString, message);

    const QString card = u"A001"_s;
    // Stays 0 unless the action is a reversal. Only reversal rows use it.
    qint64 exchangeRow = 0;
    // Active and Lost starts get card A001 with 100 cash and 50 points. NoCard leaves A001 absent.
    if (start != Start::NoCard) {
        issue(StoredType, card, u"100"_s);
        setPoints(card, 50);
    }
    // Points are raised to 70 and 20 exchanged, leaving 50 like the other rows. A successful
    // reversal must therefore bring the card back to 70.
    if (action == Act::PointsReversal) {
        // An exchange of 20 made while the card was active; 50 again after it.
        const cards::ExchangeRequest r{card, u"70"_s, u"20"_s, QString(), {}};
        setPoints(card, 70);
        QCOMPARE(cards::CardPoints(db()).exchange(r, u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0))).outcome,
                 cards::ExchangeOutcome::Exchanged);
        exchangeRow = count(u"select max(iid) as expr1001 from jfdhmxb"_s);
    }
    // The loss is reported after the reversal's exchange, so that exchange was made while the card
    // was active.
    if (start == Start::Lost)
        QCOMPARE(cards::CardLoss(db()).apply(cards::LossAction::Report, card), cards::LossOutcome::Done);
    // fkb row count before the action. A refused action must leave it unchanged.
    const QString fkbBefore = QString::number(count(u"select count(*) as expr1001 from fkb"_s));

    QString refusal;
    bool done = false;
    switch (action) {
    case Act::ReportLoss:
    // check() returns Done when the action is allowed and fills found. apply() then acts on
    // found.cardNo. StoredType has no password, so "x" passes the check.
    case Act::CancelLoss: {
        const auto which = action == Act::ReportLoss ? cards::LossAction::Report : cards::LossAction::Cancel;
        cards::CardLoss loss(db());
        cards::LossCard found;
        cards::LossOutcome o = loss.check(which, card, u"x"_s, &found);
        if (o == cards::LossOutcome::Done)
            o = loss.apply(which, found.cardNo);
        done = o == cards::LossOutcome::Done;
        refusal = done ? QString() : cards::CardLoss::messageFor(which, o);
        break;
    }
    case Act::Reissue: {
        cards::CardReissue reissue(db());
        cards::ReissueCard found;
        // B002 is the new number. A successful reissue must leave A001 absent and B002 active.
        cards::ReissueOutcome o = reissue.check(card, u"x"_s, u"B002"_s, &found);
        if (o == cards::ReissueOutcome::Reissued)
            o = reissue.reissue(card, u"B002"_s, QString(), desk());
        done = o == cards::ReissueOutcome::Reissued;
        refusal = done ? QString() : cards::CardReissue::messageFor(o);
        break;
    }
    case Act::Refund: {
        const cards::RefundResult r = cards::CardRefund(db()).refund(card, QString(), u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0)));
        done = r.outcome == cards::RefundOutcome::Refunded;
        refusal = done ? QString() : cards::CardRefund::messageFor(r.outcome);
        break;
    }
    case Act::PasswordChange: {
        // On a missing card the refusal is the wrong-old-password text, not a no-card message.
        const auto o = cards::CardPasswordChange(db()).change(card, cards::DefaultCardPassword, u"999"_s, u"999"_s);
        done = o == cards::PasswordChangeOutcome::Changed;
        refusal = done ? QString() : cards::CardPasswordChange::messageFor(o);
        break;
    }
    case Act::PointsExchange: {
        cards::ExchangeRequest r;
        r.cardNo = card;
        // Shows 50 and exchanges 20. An allowed exchange must leave 30.
        r.available = u"50"_s;
        r.points = u"20"_s;
        const cards::ExchangeResult e = cards::CardPoints(db()).exchange(r, u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0)));
        done = e.outcome == cards::ExchangeOutcome::Exchanged;
        refusal = done ? QString() : cards::CardPoints::messageFor(e.outcome);
        break;
    }
    case Act::PointsReversal: {
        const cards::ReversalOutcome o = cards::CardPoints(db()).reverse(exchangeRow);
        done = o == cards::ReversalOutcome::Reversed;
        refusal = done ? QString() : cards::CardPoints::messageFor(o);
        break;
    }
    }
    QCOMPARE(done, allowed);
    QCOMPARE(refusal, message);

    // What the state is afterwards.
    const cards::CardState old = cards::CardLifecycle::read(db(), card).state;
    // On a refusal nothing may change: same state, same number of cards, no rows in the exchange,
    // refund or reissue tables, and still 50 points. No reversal row is refused in the table, so
    // the empty exchange log always holds here.
    if (!allowed) {
        const cards::CardState expected = start == Start::Active ? cards::CardState::Active
                                          : start == Start::Lost ? cards::CardState::Lost
                                                                 : cards::CardState::NoCard;
        QCOMPARE(old, expected);
        QCOMPARE(QString::number(count(u"select count(*) as expr1001 from fkb"_s)), fkbBefore);
        QCOMPARE(count(u"select count(*) as expr1001 from jfdhmxb"_s) + count(u"select count(*) as expr1001 from tkb"_s)
                     + count(u"select count(*) as expr1001 from gzkgs"_s),
                 0);
        if (start != Start::NoCard)
            QCOMPARE(points(card), 50.0);
        return;
    }
    // Allowed actions that keep the card's state must leave it as it started, Active or Lost.
    const cards::CardState unchanged = start == Start::Lost ? cards::CardState::Lost : cards::CardState::Active;
    switch (action) {
    case Act::ReportLoss: QCOMPARE(old, cards::CardState::Lost); break;
    case Act::CancelLoss: QCOMPARE(old, cards::CardState::Active); break;
    case Act::PasswordChange: {
        QCOMPARE(old, unchanged);
        db::Query q(db());
        q.setSql(u"select mm from fkb where khkh = 'A001'"_s);
        q.open();
        QVERIFY(core::verifyPassword(q.text(u"mm"_s), u"999"_s));
        break;
    }
    case Act::PointsReversal:
        QCOMPARE(old, unchanged);
        QCOMPARE(points(card), 70.0);
        // Exactly one log row marked '冲正'. That is the exchange reversed, which gave the 20 points
        // back.
        QCOMPARE(count(u"select count(*) as expr1001 from jfdhmxb where bz = '冲正'"_s), 1);
        break;
    case Act::PointsExchange:
        QCOMPARE(old, cards::CardState::Active);
        QCOMPARE(points(card), 30.0);
        break;
    // A refund deletes the card, so A001 reads as NoCard.
    case Act::Refund: QCOMPARE(old, cards::CardState::NoCard); break;
    case Act::Reissue:
        QCOMPARE(old, cards::CardState::NoCard);
        QCOMPARE(cards::CardLifecycle::read(db(), u"B002"_s).state, cards::CardState::Active);
        break;
    }
}

// Two desks act on one card with what each looked up: the second is refused.
void TestCardLife::secondDeskIsRefused()
{
    // Both desks pass the check before either applies. The apply re-tests the state, so the second
    // desk gets AlreadyLost and a second cancel gets NotLost.
    issue(StoredType, u"A001"_s, u"80"_s);
    cards::CardLoss loss(db());
    cards::LossCard deskOne, deskTwo;
    QCOMPARE(loss.check(cards::LossAction::Report, u"A001"_s, {}, &deskOne), cards::LossOutcome::Done);
    QCOMPARE(loss.check(cards::LossAction::Report, u"A001"_s, {}, &deskTwo), cards::LossOutcome::Done);
    QCOMPARE(loss.apply(cards::LossAction::Report, deskOne.cardNo), cards::LossOutcome::Done);
    QCOMPARE(loss.apply(cards::LossAction::Report, deskTwo.cardNo), cards::LossOutcome::AlreadyLost);
    QCOMPARE(loss.apply(cards::LossAction::Cancel, u"A001"_s), cards::LossOutcome::Done);
    QCOMPARE(loss.apply(cards::LossAction::Cancel, u"A001"_s), cards::LossOutcome::NotLost);

    // A card without a loss-state row is not reported lost by an update that changes nothing.
    issue(StoredType, u"A002"_s);
    // Without its gsb row, the card's loss update touches no row. apply reports NoLossRow instead
    // of Done.
    exec(u"delete from gsb where khkh = 'A002'"_s);
    QCOMPARE(loss.apply(cards::LossAction::Report, u"A002"_s), cards::LossOutcome::NoLossRow);

    // Refunded twice: paid once.
    cards::CardRefund refund(db());
    // The first refund deletes the card, so the repeat finds NoCard and tkb holds a single refund
    // row.
    QCOMPARE(refund.refund(u"A001"_s, {}, u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0))).outcome, cards::RefundOutcome::Refunded);
    QCOMPARE(refund.refund(u"A001"_s, {}, u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0))).outcome, cards::RefundOutcome::NoCard);
    QCOMPARE(count(u"select count(*) as expr1001 from tkb"_s), 1);
}

// L001 and D001 share the ID number 110101. find() returns D001, the first by card number. The
// password given to findWithPassword is trimmed, so " 1234 " fits.
void TestCardLife::lossLookupByIdNumberAndPassword()
{
    issue(LockedType, u"L001"_s, u"100"_s, u"1234"_s, u"王五"_s);
    issue(DiscountType, u"D001"_s, u"0"_s, QString(), u"赵六"_s);
    exec(u"update fkb set sfzh = '110101' where khkh in ('L001', 'D001')"_s);

    cards::CardLoss loss(db());
    // The ID number finds the first card by number; the password of a locked stored-value card must fit.
    std::optional<cards::LossCard> c = loss.find(u"110101"_s);
    QVERIFY(c);
    QCOMPARE(c->cardNo, u"D001"_s);
    QVERIFY(!loss.findWithPassword(u"L001"_s, u"0000"_s));
    c = loss.findWithPassword(u"L001"_s, u" 1234 "_s);
    QVERIFY(c);
    QCOMPARE(c->holder, u"王五"_s);
    // A discount card is found whatever password is typed.
    QVERIFY(loss.findWithPassword(u"D001"_s, u"wrong"_s));

    // A wrong password in check() gives NoCard and the card stays Active, so a password mismatch
    // is not told apart from a missing card.
    cards::LossCard found;
    QCOMPARE(loss.check(cards::LossAction::Report, u"L001"_s, u"0000"_s, &found), cards::LossOutcome::NoCard);
    QCOMPARE(cards::CardLifecycle::read(db(), u"L001"_s).state, cards::CardState::Active);
}

// Nineteen '4' is the blank marker in the report window. An empty card number with the marker
// still gives BlankPassword in the cancel window, so the marker is tested before the number there.
void TestCardLife::blankMarkersAndTrimmedNumbers()
{
    issue(LockedType, u"L001"_s, u"100"_s, u"1234"_s);
    cards::CardLoss loss(db());
    cards::LossCard found;
    QCOMPARE(loss.check(cards::LossAction::Report, u"L001"_s, QString(19, u'4'), &found),
             cards::LossOutcome::BlankPassword);
    // Eighteen '4' is an ordinary (wrong) password in the loss window, the marker in the cancel window.
    QCOMPARE(loss.check(cards::LossAction::Report, u"L001"_s, QString(18, u'4'), &found), cards::LossOutcome::NoCard);
    QCOMPARE(loss.check(cards::LossAction::Cancel, u""_s, QString(18, u'4'), &found),
             cards::LossOutcome::BlankPassword);
    QCOMPARE(loss.check(cards::LossAction::Cancel, u""_s, u"1"_s, &found), cards::LossOutcome::EmptyCardNo);
    // A leading blank does not skip the password check, and an empty field finds no card.
    QCOMPARE(loss.check(cards::LossAction::Report, u" L001"_s, u"bad"_s, &found), cards::LossOutcome::NoCard);
    // The card number is trimmed before lookup, and found.cardNo holds the trimmed number.
    QCOMPARE(loss.check(cards::LossAction::Report, u" L001 "_s, u"1234"_s, &found), cards::LossOutcome::Done);
    QCOMPARE(found.cardNo, u"L001"_s);
    // Neither a blank ID nor an empty one finds a card, even after L001's ID is set to ''. An
    // empty stored ID is never matched.
    QVERIFY(!loss.find(u"   "_s));
    exec(u"update fkb set sfzh = '' where khkh = 'L001'"_s);
    QVERIFY(!loss.find(QString()));
    QVERIFY(!cards::CardReissue(db()).lookup(u" "_s, QString()));
    cards::PointsCard pc;
    QCOMPARE(cards::CardPoints(db()).lookup(u""_s, u""_s, &pc), cards::PointsLookupOutcome::NotFound);
}

// Worked numbers: issue cash 100 plus recharge cash 23.4567 gives cvalue 123.4567. Balance 100
// plus credit 25.0001 gives 125.0001. Both, with the 42.5 points, must move to NEW1.
void TestCardLife::reissueMovesMoneyAndPoints()
{
    issue(LockedType, u"OLD1"_s, u"100"_s, u"1234"_s, u"王五"_s);
    // Cash 100, then a recharge of 23.4567 credited as 25.0001.
    cards::RechargeRequest r;
    r.card = cards::CardRecharge(db()).lookup(u"OLD1"_s).first();
    r.cash = u"23.4567"_s;
    r.credit = u"25.0001"_s;
    QCOMPARE(cards::CardRecharge(db()).recharge(r, desk()).outcome, cards::RechargeOutcome::Recharged);
    setPoints(u"OLD1"_s, 42.5);
    exec(u"insert into xs_jfb (khkh) values ('OLD1')"_s);
    exec(u"insert into xs_jfbbak (khkh) values ('OLD1')"_s);
    exec(u"insert into xf_jfmxb (khkh) values ('OLD1')"_s);
    QCOMPARE(cards::CardLoss(db()).apply(cards::LossAction::Report, u"OLD1"_s), cards::LossOutcome::Done);

    cards::CardReissue reissue(db());
    cards::ReissueCard found;
    QCOMPARE(reissue.check(u"OLD1"_s, u"1234"_s, u" NEW1 "_s, &found), cards::ReissueOutcome::Reissued);
    // LockedType asks a password, so a reissue needs a confirmed new one. Without it the reissue
    // returns NoPassword and OLD1 stays Lost.
    QVERIFY(reissue.needsNewPassword(u"OLD1"_s));
    // The dialog closed without a confirmed password: nothing is written.
    QCOMPARE(reissue.reissue(u"OLD1"_s, u"NEW1"_s, QString(), desk()), cards::ReissueOutcome::NoPassword);
    QCOMPARE(cards::CardLifecycle::read(db(), u"OLD1"_s).state, cards::CardState::Lost);

    // The new number is trimmed, and desk(2024-04-01) gives the reissue time 2024-04-01 10:30
    // stored in gzkgs.
    QCOMPARE(reissue.reissue(u"OLD1"_s, u" NEW1 "_s, u"777"_s, desk(QDate(2024, 4, 1))),
             cards::ReissueOutcome::Reissued);
    QCOMPARE(balance(u"NEW1"_s), *Money::parse(u"125.0001"_s));
    QCOMPARE(points(u"NEW1"_s), 42.5);
    db::Query q(db());
    q.setSql(u"select cvalue, klx, kbz, mm from fkb where khkh = 'NEW1'"_s);
    q.open();
    QCOMPARE(q.money(u"cvalue"_s), *Money::parse(u"123.4567"_s));
    QCOMPARE(q.text(u"klx"_s), LockedType);
    QVERIFY(core::verifyPassword(q.text(u"mm"_s), u"777"_s));
    // OLD1's card, loss row and point rows are gone. Each point table's row now belongs to NEW1.
    for (const char *table : {"fkb", "gsb", "xs_jfb", "xs_jfbbak", "xf_jfmxb"})
        QCOMPARE(count(u"select count(*) as expr1001 from %1 where khkh = 'OLD1'"_s.arg(QLatin1String(table))), 0);
    for (const char *table : {"xs_jfb", "xs_jfbbak", "xf_jfmxb"})
        QCOMPARE(count(u"select count(*) as expr1001 from %1 where khkh = 'NEW1'"_s.arg(QLatin1String(table))), 1);
    QCOMPARE(cards::CardLifecycle::read(db(), u"NEW1"_s).state, cards::CardState::Active);
    q.setSql(u"select ybh, xbh, ye, cvalue, bz, jsr, hkrq from gzkgs"_s);
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.text(u"ybh"_s), u"OLD1"_s);
    QCOMPARE(q.text(u"xbh"_s), u"NEW1"_s);
    QCOMPARE(q.money(u"ye"_s), *Money::parse(u"125.0001"_s));
    QCOMPARE(q.money(u"cvalue"_s), *Money::parse(u"123.4567"_s));
    QCOMPARE(q.text(u"bz"_s), u"挂失"_s);
    QCOMPARE(q.dateTime(u"hkrq"_s), QDateTime(QDate(2024, 4, 1), QTime(10, 30)));
    // The vouchers keep the old number.
    QCOMPARE(count(u"select count(*) as expr1001 from bkpzh where khkh = 'OLD1'"_s), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from czpzb where khkh = 'OLD1'"_s), 2);
    // A second reissue of the old number finds no card.
    QCOMPARE(reissue.reissue(u"OLD1"_s, u"NEW2"_s, u"1"_s, desk()), cards::ReissueOutcome::NoCard);
}

// The checks run in this order: empty old number, blank marker, not lost, then, once lost, empty
// new number, duplicate new number, and a new number of 21 characters.
void TestCardLife::reissueRefusals()
{
    issue(StoredType, u"S001"_s);
    issue(DiscountType, u"D001"_s, u"0"_s);
    cards::CardReissue reissue(db());
    cards::ReissueCard found;
    QCOMPARE(reissue.check(u""_s, u""_s, u"N"_s, &found), cards::ReissueOutcome::EmptyOldNo);
    QCOMPARE(reissue.check(u"S001"_s, QString(19, u'4'), u"N"_s, &found), cards::ReissueOutcome::BlankPassword);
    QCOMPARE(reissue.check(u"S001"_s, u""_s, u"N"_s, &found), cards::ReissueOutcome::NotLost);
    cards::CardLoss(db()).apply(cards::LossAction::Report, u"S001"_s);
    QCOMPARE(reissue.check(u"S001"_s, u""_s, u""_s, &found), cards::ReissueOutcome::EmptyNewNo);
    QCOMPARE(reissue.check(u"S001"_s, u""_s, u"D001"_s, &found), cards::ReissueOutcome::DuplicateNewNo);
    QCOMPARE(reissue.check(u"S001"_s, u""_s, QString(21, u'9'), &found), cards::ReissueOutcome::NewNoTooLong);
    // The new number taken between the check and the reissue: refused, nothing moved.
    QCOMPARE(reissue.check(u"S001"_s, u""_s, u"N001"_s, &found), cards::ReissueOutcome::Reissued);
    issue(StoredType, u"N001"_s);
    QCOMPARE(reissue.reissue(u"S001"_s, u"N001"_s, QString(), desk()), cards::ReissueOutcome::DuplicateNewNo);
    QCOMPARE(cards::CardLifecycle::read(db(), u"S001"_s).state, cards::CardState::Lost);
    // A card whose type needs no password gets the default one without a dialog.
    QVERIFY(!reissue.needsNewPassword(u"S001"_s));
    QCOMPARE(reissue.reissue(u"S001"_s, u"N002"_s, QString(), desk()), cards::ReissueOutcome::Reissued);
    db::Query q(db());
    q.setSql(u"select mm from fkb where khkh = 'N002'"_s);
    q.open();
    QVERIFY(core::verifyPassword(q.text(u"mm"_s), cards::DefaultCardPassword));
}

// ye is stored in ten-thousandths. 100 plus credit 60.5 is 160.5, and taking 123456 (12.3456)
// leaves 148.1544, which the refund must pay back.
void TestCardLife::refundPaysTheBalance()
{
    issue(LockedType, u"L001"_s, u"100"_s, u"1234"_s, u"王五"_s);
    cards::RechargeRequest r;
    r.card = cards::CardRecharge(db()).lookup(u"L001"_s).first();
    r.cash = u"50"_s;
    r.credit = u"60.5"_s;
    QCOMPARE(cards::CardRecharge(db()).recharge(r, desk()).outcome, cards::RechargeOutcome::Recharged);
    // A checkout spent some of it.
    exec(u"update fkb set ye = ye - 123456 where khkh = 'L001'"_s);
    const Money expected = *Money::parse(u"148.1544"_s);
    QCOMPARE(balance(u"L001"_s), expected);

    cards::CardRefund refund(db());
    // A wrong password leaves the only card row in place.
    QCOMPARE(refund.refund(u"L001"_s, u"9999"_s, u"李四"_s, QDateTime(QDate(2024, 3, 20), QTime(11, 0))).outcome,
             cards::RefundOutcome::WrongPassword);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb"_s), 1);
    // The leading blank is trimmed. The amount refunded is the whole current balance, and the
    // message shows it with four decimals.
    const cards::RefundResult done = refund.refund(u" L001"_s, u"1234"_s, u"李四"_s, QDateTime(QDate(2024, 3, 20), QTime(11, 0)));
    QCOMPARE(done.outcome, cards::RefundOutcome::Refunded);
    QCOMPARE(done.amount, expected);
    QCOMPARE(cards::CardRefund::refundedMessage(done), u"退卡完成!应退金额为：148.1544"_s);
    for (const char *table : {"fkb", "gsb", "bkpzh"})
        QCOMPARE(count(u"select count(*) as expr1001 from %1 where khkh = 'L001'"_s.arg(QLatin1String(table))), 0);
    // The issue voucher goes, the recharge voucher stays.
    QCOMPARE(count(u"select count(*) as expr1001 from czpzb where khkh = 'L001' and fkbz = '是'"_s), 0);
    QCOMPARE(count(u"select count(*) as expr1001 from czpzb where khkh = 'L001'"_s), 1);
    db::Query q(db());
    q.setSql(u"select khkh, khmc, tkje, tkrq, czy from tkb"_s);
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.text(u"khkh"_s), u"L001"_s);
    QCOMPARE(q.text(u"khmc"_s), u"王五"_s);
    QCOMPARE(q.money(u"tkje"_s), expected);
    // The refund date is stored as the start of the day, so the 11:00 of the refund time is
    // dropped.
    QCOMPARE(q.dateTime(u"tkrq"_s), QDate(2024, 3, 20).startOfDay());
    QCOMPARE(q.text(u"czy"_s), u"李四"_s);
}

// Locked stored-value L001 refuses an empty password, while unknown and empty numbers give NoCard
// and a lost card gives Lost. Only V001 and D001 are refunded, so tkb ends with two rows and L001
// remains.
void TestCardLife::refundRefusals()
{
    issue(LockedType, u"L001"_s, u"100"_s, u"1234"_s);
    issue(LockedDiscount, u"V001"_s, u"0"_s, u"55"_s);
    issue(DiscountType, u"D001"_s, u"0"_s);
    cards::CardRefund refund(db());
    QCOMPARE(refund.refund(u"L001"_s, u""_s, u"x"_s, QDateTime(QDate(2024, 3, 20), QTime(11, 0))).outcome, cards::RefundOutcome::EmptyPassword);
    QCOMPARE(refund.refund(u"NOPE"_s, u""_s, u"x"_s, QDateTime(QDate(2024, 3, 20), QTime(11, 0))).outcome, cards::RefundOutcome::NoCard);
    QCOMPARE(refund.refund(u""_s, u""_s, u"x"_s, QDateTime(QDate(2024, 3, 20), QTime(11, 0))).outcome, cards::RefundOutcome::NoCard);
    cards::CardLoss(db()).apply(cards::LossAction::Report, u"L001"_s);
    QCOMPARE(refund.refund(u"L001"_s, u"1234"_s, u"x"_s, QDateTime(QDate(2024, 3, 20), QTime(11, 0))).outcome, cards::RefundOutcome::Lost);
    // A discount card whose type asks a password needs some text, but no comparison.
    QCOMPARE(refund.refund(u"V001"_s, u""_s, u"x"_s, QDateTime(QDate(2024, 3, 20), QTime(11, 0))).outcome, cards::RefundOutcome::EmptyPassword);
    QCOMPARE(refund.refund(u"V001"_s, u"anything"_s, u"x"_s, QDateTime(QDate(2024, 3, 20), QTime(11, 0))).outcome,
             cards::RefundOutcome::Refunded);
    // A discount card has no balance, so its refund pays 0 and the message shows "0".
    const cards::RefundResult d = refund.refund(u"D001"_s, u""_s, u"x"_s, QDateTime(QDate(2024, 3, 20), QTime(11, 0)));
    QCOMPARE(d.outcome, cards::RefundOutcome::Refunded);
    QCOMPARE(cards::CardRefund::refundedMessage(d), u"退卡完成!应退金额为：0"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from tkb"_s), 2);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = 'L001'"_s), 1);
}

// Refusals in order of testing: empty old, empty new, empty confirm, mismatch, then wrong old. An
// unknown card also gives WrongOld.
void TestCardLife::passwordChange()
{
    issue(LockedType, u"L001"_s, u"100"_s, u"1234"_s);
    cards::CardPasswordChange change(db());
    using O = cards::PasswordChangeOutcome;
    QCOMPARE(change.change(u"L001"_s, u""_s, u"1"_s, u"1"_s), O::EmptyOld);
    QCOMPARE(change.change(u"L001"_s, u"1234"_s, u""_s, u"1"_s), O::EmptyNew);
    QCOMPARE(change.change(u"L001"_s, u"1234"_s, u"1"_s, u""_s), O::EmptyConfirm);
    QCOMPARE(change.change(u"L001"_s, u"1234"_s, u"1"_s, u"2"_s), O::Mismatch);
    QCOMPARE(change.change(u"L001"_s, u"4321"_s, u"1"_s, u"1"_s), O::WrongOld);
    QCOMPARE(change.change(u"NOPE"_s, u"1234"_s, u"1"_s, u"1"_s), O::WrongOld);
    // The card number is trimmed. After the change, 1234 no longer fits and 888 does.
    QCOMPARE(change.change(u" L001"_s, u"1234"_s, u"888"_s, u"888"_s), O::Changed);
    QCOMPARE(change.change(u"L001"_s, u"1234"_s, u"1"_s, u"1"_s), O::WrongOld);
    QCOMPARE(change.change(u"L001"_s, u"888"_s, u"1"_s, u"1"_s), O::Changed);
}

void TestCardLife::exchangeAllPointsThenOneMore()
{
    issue(StoredType, u"P001"_s, u"100"_s, QString(), u"钱七"_s);
    setPoints(u"P001"_s, 120.5);
    cards::CardPoints pts(db());
    cards::PointsCard card;
    // StoredType asks no password, so any typed text finds the card.
    QCOMPARE(pts.lookup(u"P001"_s, u"whatever"_s, &card), cards::PointsLookupOutcome::Found);
    QCOMPARE(cards::pointsText(card.points), u"120.5"_s);

    cards::ExchangeRequest r;
    r.cardNo = u"P001"_s;
    r.available = cards::pointsText(card.points);
    r.points = u"120.5"_s;
    r.remark = u"毛巾"_s;
    r.card = card;
    const cards::ExchangeResult e = pts.exchange(r, u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0)));
    QCOMPARE(e.outcome, cards::ExchangeOutcome::Exchanged);
    QCOMPARE(points(u"P001"_s), 0.0);
    // The message shows the points exchanged and the points left, separated by "\n\r\n\r" pairs.
    QCOMPARE(cards::CardPoints::exchangedMessage(e), u"本次兑换积分为:120.5\n\r\n\r余积分：0\n\r\n\r    兑换成功!"_s);
    db::Query q(db());
    q.setSql(u"select khkh, khmc, bcdhjf, yjf, rq, czy, bz, sm from jfdhmxb"_s);
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.real(u"bcdhjf"_s), 120.5);
    QCOMPARE(q.real(u"yjf"_s), 0.0);
    QCOMPARE(q.text(u"bz"_s), u"正常"_s);
    QCOMPARE(q.text(u"sm"_s), u"毛巾"_s);
    QCOMPARE(q.text(u"khmc"_s), u"钱七"_s);
    QCOMPARE(q.dateTime(u"rq"_s), QDate(2024, 3, 16).startOfDay());

    // One point more: refused by the check, and by the update when the check passes on stale points.
    r.points = u"1"_s;
    r.available = u"0"_s;
    QCOMPARE(pts.exchange(r, u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0))).outcome, cards::ExchangeOutcome::ZeroAvailable);
    r.available = u"120.5"_s;
    QCOMPARE(pts.exchange(r, u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0))).outcome, cards::ExchangeOutcome::TooMany);
    QCOMPARE(points(u"P001"_s), 0.0);
    QCOMPARE(count(u"select count(*) as expr1001 from jfdhmxb"_s), 1);
}

void TestCardLife::exchangeAllOfWhatIsStored_data()
{
    // Each term is written by its own statement, so the stored double is the raw sum. For example,
    // 4.1 plus 8.2 as doubles is not exactly 12.3, while the lookup shows 12.3.
    QTest::addColumn<QList<double>>("terms");  // written one statement each, unrounded
    QTest::addColumn<QString>("shown");
    QTest::newRow("4.1 + 8.2") << QList<double>{4.1, 8.2} << u"12.3"_s;
    // Held by databases written before points were rounded when stored.
    QTest::newRow("a five in the fifth place, down") << QList<double>{1.00005} << u"1"_s;
    QTest::newRow("a five in the fifth place, up") << QList<double>{1.00015} << u"1.0002"_s;
}

// What the lookup shows of a card's stored points can all be exchanged, and
// nothing is left on the card.
void TestCardLife::exchangeAllOfWhatIsStored()
{
    QFETCH(QList<double>, terms);
    QFETCH(QString, shown);
    issue(StoredType, u"P001"_s);
    setPoints(u"P001"_s, terms.first());
    db::Query q(db());
    for (const double term : terms.mid(1)) {
        q.setSql(u"update fkb set kdhzjf = kdhzjf + :p where khkh = 'P001'"_s);
        q.setParam(u"p"_s, term);
        q.exec();
    }
    cards::CardPoints pts(db());
    cards::PointsCard card;
    QCOMPARE(pts.lookup(u"P001"_s, QString(), &card), cards::PointsLookupOutcome::Found);
    QCOMPARE(cards::pointsText(card.points), shown);
    const cards::ExchangeRequest all{u"P001"_s, shown, shown, QString(), card};
    const cards::ExchangeResult e = pts.exchange(all, u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0)));
    QCOMPARE(e.outcome, cards::ExchangeOutcome::Exchanged);
    QCOMPARE(cards::pointsText(e.left), u"0"_s);
    // The stored double in full (+ 0.0: a zero counts alike whatever its sign).
    QCOMPARE(QString::number(points(u"P001"_s) + 0.0, 'g', 17), u"0"_s);
}

void TestCardLife::exchangeRefusals_data()
{
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("available");
    QTest::addColumn<QString>("points");
    QTest::addColumn<cards::ExchangeOutcome>("outcome");
    using O = cards::ExchangeOutcome;
    QTest::newRow("no points shown") << u"P001"_s << u""_s << u"5"_s << O::EmptyAvailable;
    QTest::newRow("zero points shown") << u"P001"_s << u"0"_s << u"5"_s << O::ZeroAvailable;
    QTest::newRow("no card number") << u""_s << u"10"_s << u"5"_s << O::EmptyCardNo;
    QTest::newRow("no points typed") << u"P001"_s << u"10"_s << u""_s << O::EmptyPoints;
    QTest::newRow("zero typed") << u"P001"_s << u"10"_s << u"0"_s << O::ZeroPoints;
    QTest::newRow("two points") << u"P001"_s << u"10"_s << u"1.2.3"_s << O::BadPoints;
    QTest::newRow("more than shown") << u"P001"_s << u"10"_s << u"10.5"_s << O::TooMany;
    QTest::newRow("all of it") << u"P001"_s << u"10"_s << u"10"_s << O::Exchanged;
}

void TestCardLife::exchangeRefusals()
{
    QFETCH(QString, cardNo);
    QFETCH(QString, available);
    QFETCH(QString, points);
    QFETCH(cards::ExchangeOutcome, outcome);
    issue(StoredType, u"P001"_s);
    setPoints(u"P001"_s, 10);
    cards::ExchangeRequest r{cardNo, available, points, QString(), {}};
    QCOMPARE(cards::CardPoints(db()).exchange(r, u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0))).outcome, outcome);
    // A log row is written only when the exchange succeeds.
    QCOMPARE(count(u"select count(*) as expr1001 from jfdhmxb"_s), outcome == cards::ExchangeOutcome::Exchanged ? 1 : 0);
}

// The lookup showed more than the card holds now (another desk exchanged meanwhile).
void TestCardLife::exchangeGuardUsesStoredPoints()
{
    issue(LockedType, u"P001"_s, u"100"_s, u"1234"_s);
    setPoints(u"P001"_s, 30);
    cards::CardPoints pts(db());
    cards::PointsCard card;
    QCOMPARE(pts.lookup(u"P001"_s, u""_s, &card), cards::PointsLookupOutcome::NeedPassword);
    QCOMPARE(pts.lookup(u"P001"_s, u"1"_s, &card), cards::PointsLookupOutcome::NotFound);
    QCOMPARE(pts.lookup(u"P001"_s, u"1234"_s, &card), cards::PointsLookupOutcome::Found);
    cards::ExchangeRequest first{u"P001"_s, u"30"_s, u"20"_s, QString(), card};
    cards::ExchangeRequest second = first;
    QCOMPARE(pts.exchange(first, u"甲"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0))).outcome, cards::ExchangeOutcome::Exchanged);
    QCOMPARE(pts.exchange(second, u"乙"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0))).outcome, cards::ExchangeOutcome::TooMany);
    QCOMPARE(points(u"P001"_s), 10.0);
}

// Exchanging 15 of 50 logs yjf 35. A reversal restores 50, marks the row '冲正' and keeps its yjf. A
// second reversal gives AlreadyReversed and credits nothing, and an unknown iid gives NoRow.
void TestCardLife::doubleReversal()
{
    issue(StoredType, u"P001"_s);
    setPoints(u"P001"_s, 50);
    cards::CardPoints pts(db());
    cards::ExchangeRequest r{u"P001"_s, u"50"_s, u"15"_s, QString(), {}};
    QCOMPARE(pts.exchange(r, u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0))).outcome, cards::ExchangeOutcome::Exchanged);
    const qint64 iid = count(u"select max(iid) as expr1001 from jfdhmxb"_s);
    QCOMPARE(pts.reverse(iid), cards::ReversalOutcome::Reversed);
    QCOMPARE(points(u"P001"_s), 50.0);
    QCOMPARE(pts.reverse(iid), cards::ReversalOutcome::AlreadyReversed);
    QCOMPARE(points(u"P001"_s), 50.0);
    QCOMPARE(pts.reverse(iid + 100), cards::ReversalOutcome::NoRow);
    db::Query q(db());
    q.setSql(u"select bz, yjf from jfdhmxb"_s);
    q.open();
    QCOMPARE(q.text(u"bz"_s), u"冲正"_s);
    QCOMPARE(q.real(u"yjf"_s), 35.0);
}

// An exchange of a card that was refunded since: its points have nowhere to go.
void TestCardLife::reversalOfAVanishedCard()
{
    issue(StoredType, u"P001"_s);
    setPoints(u"P001"_s, 50);
    cards::CardPoints pts(db());
    cards::ExchangeRequest r{u"P001"_s, u"50"_s, u"15"_s, QString(), {}};
    QCOMPARE(pts.exchange(r, u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0))).outcome, cards::ExchangeOutcome::Exchanged);
    const qint64 iid = count(u"select max(iid) as expr1001 from jfdhmxb"_s);
    QCOMPARE(cards::CardRefund(db()).refund(u"P001"_s, {}, u"x"_s, QDateTime(QDate(2024, 3, 17), QTime(11, 0))).outcome,
             cards::RefundOutcome::Refunded);
    QCOMPARE(pts.reverse(iid), cards::ReversalOutcome::NoCard);
    QCOMPARE(count(u"select count(*) as expr1001 from jfdhmxb where bz = '正常'"_s), 1);
}

// An exchange made before the card was reissued, twice: its points go back to
// the card under the number it has now.
void TestCardLife::reversalAfterReissues()
{
    issue(StoredType, u"OLD1"_s);
    setPoints(u"OLD1"_s, 50);
    cards::CardPoints pts(db());
    const cards::ExchangeRequest r{u"OLD1"_s, u"50"_s, u"15"_s, QString(), {}};
    QCOMPARE(pts.exchange(r, u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0))).outcome, cards::ExchangeOutcome::Exchanged);
    const qint64 iid = count(u"select max(iid) as expr1001 from jfdhmxb"_s);
    cards::CardReissue reissue(db());
    QCOMPARE(cards::CardLoss(db()).apply(cards::LossAction::Report, u"OLD1"_s), cards::LossOutcome::Done);
    QCOMPARE(reissue.reissue(u"OLD1"_s, u"MID1"_s, QString(), desk(QDate(2024, 3, 17))), cards::ReissueOutcome::Reissued);
    QCOMPARE(cards::CardLoss(db()).apply(cards::LossAction::Report, u"MID1"_s), cards::LossOutcome::Done);
    QCOMPARE(reissue.reissue(u"MID1"_s, u"NEW1"_s, QString(), desk(QDate(2024, 3, 18))), cards::ReissueOutcome::Reissued);

    QCOMPARE(pts.reverse(iid), cards::ReversalOutcome::Reversed);
    QCOMPARE(points(u"NEW1"_s), 50.0);
    QCOMPARE(count(u"select count(*) as expr1001 from jfdhmxb where bz = '冲正' and khkh = 'OLD1'"_s), 1);
    QCOMPARE(pts.reverse(iid), cards::ReversalOutcome::AlreadyReversed);
    QCOMPARE(points(u"NEW1"_s), 50.0);
}

namespace {
// How the first A001 card stops holding that number: reissued to B001, or refunded.
enum class Before { ReissuedAway, Refunded };
}
Q_DECLARE_METATYPE(Before)

void TestCardLife::reversalFollowsTheExchangeTime_data()
{
    // Each row sets what happens to the first A001, when, whether the reversal succeeds, and the
    // points each existing card holds afterwards.
    QTest::addColumn<Before>("change");  // what becomes of the first card under A001 that day
    QTest::addColumn<QTime>("changedAt");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("pointsOf");  // "card=points" after the reversal
    // The exchange of 15 is made at 11:00 on the card that holds A001 then;
    // after the change a new member's card takes A001 (points 0 when issued).
    QTest::newRow("reissued away earlier that day: the new member's card")
        << Before::ReissuedAway << QTime(9, 0) << true << u"A001=50 B001=50"_s;
    // Worked case: the exchange leaves the first card 35. The reissue at 15:00 moves those 35 to
    // B001, and the new A001 starts with 0. The reversal credits B001, giving 50.
    QTest::newRow("reissued away after the exchange: the card it went to")
        << Before::ReissuedAway << QTime(15, 0) << true << u"A001=0 B001=50"_s;
    QTest::newRow("refunded earlier that day: the new member's card")
        << Before::Refunded << QTime(9, 0) << true << u"A001=50"_s;
    QTest::newRow("refunded after the exchange: nobody's")
        << Before::Refunded << QTime(15, 0) << false << u"A001=0"_s;
}

// A number can change hands within a day: a reversal gives the points back
// to the card the exchange was made on, found by the time of the exchange.
void TestCardLife::reversalFollowsTheExchangeTime()
{
    QFETCH(Before, change);
    QFETCH(QTime, changedAt);
    QFETCH(bool, reversed);
    QFETCH(QString, pointsOf);
    const QDate day(2024, 3, 16);
    // The exchange is always at 11:00. A change earlier that day means the exchange was made on
    // the second member's card.
    const bool changedBefore = changedAt < QTime(11, 0);
    cards::CardDesk at = desk(day);
    at.now = QDateTime(day, changedAt);
    // Reports loss and reissues A001 to B001, or refunds it, at the row's time, then issues A001
    // afresh to 乙 on the same day.
    const auto changeFirstCard = [&] {
        if (change == Before::ReissuedAway) {
            QCOMPARE(cards::CardLoss(db()).apply(cards::LossAction::Report, u"A001"_s), cards::LossOutcome::Done);
            QCOMPARE(cards::CardReissue(db()).reissue(u"A001"_s, u"B001"_s, QString(), at),
                     cards::ReissueOutcome::Reissued);
        } else {
            QCOMPARE(cards::CardRefund(db()).refund(u"A001"_s, QString(), u"张三"_s, at.now).outcome,
                     cards::RefundOutcome::Refunded);
        }
        issue(StoredType, u"A001"_s, u"100"_s, QString(), u"乙"_s, u"12-20"_s, day);
    };
    issue(StoredType, u"A001"_s, u"100"_s, QString(), u"甲"_s, u"12-20"_s, day);
    setPoints(u"A001"_s, 50);
    if (changedBefore) {
        changeFirstCard();
        // The new A001 is given 50 points, so the exchange on it starts from the same total as on
        // the first card.
        setPoints(u"A001"_s, 50);
    }
    const cards::ExchangeRequest r{u"A001"_s, u"50"_s, u"15"_s, QString(), {}};
    cards::CardPoints pts(db());
    QCOMPARE(pts.exchange(r, u"张三"_s, QDateTime(day, QTime(11, 0))).outcome, cards::ExchangeOutcome::Exchanged);
    const qint64 iid = count(u"select max(iid) as expr1001 from jfdhmxb"_s);
    if (!changedBefore)
        changeFirstCard();

    QCOMPARE(pts.reverse(iid) == cards::ReversalOutcome::Reversed, reversed);
    QStringList held;
    // Only cards that exist are listed, A001 before B001, each as number=points.
    for (const QString &card : {u"A001"_s, u"B001"_s}) {
        if (count(u"select count(*) as expr1001 from fkb where khkh = '"_s + card + u"'"_s) > 0)
            held << card + u'=' + cards::pointsText(points(card));
    }
    QCOMPARE(held.join(u' '), pointsOf);
}

void TestCardLife::pointsQueries()
{
    issue(StoredType, u"P001"_s, u"100"_s, QString(), u"甲"_s);
    issue(StoredType, u"P002"_s, u"100"_s, QString(), u"乙"_s);
    setPoints(u"P001"_s, 100);
    setPoints(u"P002"_s, 100);
    cards::CardPoints pts(db());
    // Four exchanges of 100 shown. The 20 on 3/5 is then reversed.
    const struct { const char *card; const char *points; QDate day; } exchanges[] = {
        {"P001", "10", QDate(2024, 3, 1)}, {"P001", "20", QDate(2024, 3, 5)}, {"P002", "5", QDate(2024, 3, 5)},
        {"P002", "7", QDate(2024, 3, 6)}};
    for (const auto &e : exchanges) {
        cards::ExchangeRequest r{QLatin1String(e.card), u"100"_s, QLatin1String(e.points), QString(), {}};
        QCOMPARE(pts.exchange(r, u"张三"_s, QDateTime(e.day, QTime(11, 0))).outcome, cards::ExchangeOutcome::Exchanged);
    }
    QCOMPARE(pts.reverse(count(u"select min(iid) as expr1001 from jfdhmxb where bcdhjf = 20"_s)),
             cards::ReversalOutcome::Reversed);

    const auto listed = [&](const cards::ExchangeConditions &c) {
        db::Query q(db());
        cards::exchangeStatement(q, c);
        return keys(q, u"bcdhjf"_s).join(u',');
    };
    // The end date is a whole day.
    QCOMPARE(listed({QDate(2024, 3, 1), QDate(2024, 3, 5), QString(), false}), u"10,5"_s);
    QCOMPARE(cards::exchangeTotal(db(), {QDate(2024, 3, 1), QDate(2024, 3, 5), QString(), false}), 15.0);
    QCOMPARE(listed({QDate(2024, 3, 1), QDate(2024, 3, 31), QString(), true}), u"20"_s);
    // The leading blank in the card number is trimmed: P002's 5 and 7, total 12.
    QCOMPARE(listed({QDate(2024, 3, 1), QDate(2024, 3, 31), u" P002"_s, false}), u"5,7"_s);
    QCOMPARE(cards::exchangeTotal(db(), {QDate(2024, 3, 1), QDate(2024, 3, 31), u"P002"_s, false}), 12.0);

    // Points earned: the list joins the cards, the total does not.
    const struct { const char *bill; const char *card; double points; const char *at; } earned[] = {
        {"B2", "P001", 3, "2024-03-02 12:00:00"}, {"B1", "P002", 4, "2024-03-02 23:30:00"},
        {"B3", "GONE", 5, "2024-03-02 08:00:00"}, {"B4", "P001", 6, "2024-03-09 08:00:00"}};
    for (const auto &e : earned) {
        db::Query q(db());
        q.setSql(u"insert into xfjfhzb (reallsh, khkh, bcjf, rq, czy) values (:b, :k, :p, :rq, '张三')"_s);
        q.setParam(u"b"_s, QLatin1String(e.bill));
        q.setParam(u"k"_s, QLatin1String(e.card));
        q.setParam(u"p"_s, e.points);
        q.setDateTime(u"rq"_s, QDateTime::fromString(QLatin1String(e.at), u"yyyy-MM-dd HH:mm:ss"_s));
        q.exec();
    }
    // On 3/2 the list drops B3, whose card GONE has no fkb row, and is ordered by bill, B1 before
    // B2. The total still counts B3: 3 + 4 + 5 = 12.
    const cards::EarnedConditions march2{QDate(2024, 3, 2), QDate(2024, 3, 2), QString()};
    db::Query q(db());
    cards::earnedStatement(q, march2);
    QCOMPARE(keys(q, u"reallsh"_s), QStringList({u"B1"_s, u"B2"_s}));
    QCOMPARE(cards::earnedTotal(db(), march2), 12.0);
    // P001 over March adds its 3/2 and 3/9 points: 3 + 6 = 9.
    QCOMPARE(cards::earnedTotal(db(), {QDate(2024, 3, 1), QDate(2024, 3, 31), u"P001"_s}), 9.0);
    // A header row plus the two listed bills. The first data row shows the holder from fkb and the
    // full time.
    const TRowDatas rows = cards::earnedExportRows(db(), march2);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0), QStringList({u"会员卡号"_s, u"名称"_s, u"结帐单号"_s, u"本次积分"_s, u"日期"_s, u"操作员"_s}));
    QCOMPARE(rows.at(1), QStringList({u"P002"_s, u"乙"_s, u"B1"_s, u"4"_s, u"2024-03-02 23:30:00"_s, u"张三"_s}));
}

// ---------------------------------------------------------------------------
// The card queries' conditions against one small fixture.

using Builder = std::function<void(db::Query &)>;
// Lets each data row carry the call that fills the query, with its conditions captured.
Q_DECLARE_METATYPE(Builder)

void TestCardLife::cardQueries_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<QStringList>("expected");

    using namespace cards;
    auto issued = [](IssuedCardConditions c) { return Builder([c](db::Query &q) { issuedCardsStatement(q, c); }); };
    // Card numbers sort by character code, so "A11" comes before "A_1".
    QTest::newRow("issued: all") << issued({}) << u"khkh"_s
                                 << QStringList{u"A11"_s, u"A_1"_s, u"B20"_s, u"C30"_s, u"C31"_s};
    // The underscore in "A_" matches only a literal underscore, so A11 is not found. The leading
    // blank of " A" is trimmed.
    QTest::newRow("issued: prefix with a wildcard") << issued({u"A_"_s}) << u"khkh"_s << QStringList{u"A_1"_s};
    QTest::newRow("issued: prefix") << issued({u" A"_s}) << u"khkh"_s << QStringList{u"A11"_s, u"A_1"_s};
    // Issues are filtered by business date, both end days included: B20 on 3/2 and C30 on 3/3.
    QTest::newRow("issued: dates whole days")
        << issued({{}, QDate(2024, 3, 2), QDate(2024, 3, 3)}) << u"khkh"_s << QStringList{u"B20"_s, u"C30"_s};
    QTest::newRow("issued: operator") << issued({{}, {}, {}, u"李四"_s}) << u"khkh"_s << QStringList{u"C30"_s, u"C31"_s};
    QTest::newRow("issued: birthday") << issued({{}, {}, {}, {}, u"01-05"_s}) << u"khkh"_s << QStringList{u"B20"_s};
    QTest::newRow("issued: branch") << issued({{}, {}, {}, {}, {}, u"02"_s}) << u"khkh"_s << QStringList{u"C31"_s};

    auto recharges = [](RechargeConditions c) { return Builder([c](db::Query &q) { rechargesStatement(q, c); }); };
    // The five issues plus A11's recharge on 3/5, in time order, so A11 appears twice.
    QTest::newRow("recharge: all") << recharges({}) << u"khkh"_s
                                   << QStringList{u"A_1"_s, u"A11"_s, u"B20"_s, u"C30"_s, u"C31"_s, u"A11"_s};
    // "王%" finds nothing, so '%' is taken literally. "王" finds 王二 as a prefix, once for the issue
    // and once for the recharge.
    QTest::newRow("recharge: holder prefix") << recharges({{}, u"王%"_s}) << u"khkh"_s << QStringList{};
    QTest::newRow("recharge: holder") << recharges({{}, u"王"_s}) << u"khkh"_s << QStringList{u"A11"_s, u"A11"_s};
    QTest::newRow("recharge: day") << recharges({{}, {}, QDate(2024, 3, 5), QDate(2024, 3, 5)}) << u"khkh"_s
                                   << QStringList{u"A11"_s};
    QTest::newRow("recharge: branch") << recharges({{}, {}, {}, {}, u"02"_s}) << u"khkh"_s << QStringList{u"C31"_s};

    auto refunds = [](RefundConditions c) { return Builder([c](db::Query &q) { refundsStatement(q, c); }); };
    QTest::newRow("refund: all") << refunds({}) << u"khkh"_s << QStringList{u"R1"_s, u"R2"_s};
    // Blanks are trimmed, and the card number must match exactly: "R" finds neither R1 nor R2.
    QTest::newRow("refund: card") << refunds({u" R2 "_s}) << u"khkh"_s << QStringList{u"R2"_s};
    QTest::newRow("refund: card without refund") << refunds({u"R"_s}) << u"khkh"_s << QStringList{};

    auto losses = [](LossConditions c) { return Builder([c](db::Query &q) { lossesStatement(q, c); }); };
    // The fixture sets gsflag 'Y' for A11 and C30 only. The holder match for A11 relies on the gsb
    // value the fixture writes for it.
    QTest::newRow("loss: all lost") << losses({}) << u"khkh"_s << QStringList{u"A11"_s, u"C30"_s};
    QTest::newRow("loss: prefix") << losses({u"C"_s}) << u"khkh"_s << QStringList{u"C30"_s};
    QTest::newRow("loss: holder") << losses({{}, u"王"_s}) << u"khkh"_s << QStringList{u"A11"_s};

    auto reissues = [](ReissueConditions c) { return Builder([c](db::Query &q) { reissuesStatement(q, c); }); };
    // Ordered by time ascending: X2 on 3/8 before X1 on 3/9.
    QTest::newRow("reissue: all by time") << reissues({}) << u"ybh"_s << QStringList{u"X2"_s, u"X1"_s};
    QTest::newRow("reissue: old prefix") << reissues({u"X1"_s}) << u"ybh"_s << QStringList{u"X1"_s};
    QTest::newRow("reissue: holder") << reissues({{}, u"孙"_s}) << u"ybh"_s << QStringList{u"X2"_s};

    auto balances = [](BalanceConditions c) { return Builder([c](db::Query &q) { balancesStatement(q, c); }); };
    QTest::newRow("balance: by card") << balances({}) << u"khkh"_s
                                      << QStringList{u"A11"_s, u"A_1"_s, u"B20"_s, u"C30"_s, u"C31"_s};
    // Totals: C31 900, A11 201 (200 plus 1 recharge), B20 50, A_1 10, C30 5.
    QTest::newRow("balance: by total")
        << balances({{}, {}, {}, {}, BalanceOrder::TotalDesc}) << u"khkh"_s
        << QStringList{u"C31"_s, u"A11"_s, u"B20"_s, u"A_1"_s, u"C30"_s};
    // Balances: C31 900, C30 400 after the correction, A11 201, B20 50, A_1 10.
    QTest::newRow("balance: by balance")
        << balances({{}, {}, {}, {}, BalanceOrder::BalanceDesc}) << u"khkh"_s
        << QStringList{u"C31"_s, u"C30"_s, u"A11"_s, u"B20"_s, u"A_1"_s};
    QTest::newRow("balance: by issue time")
        << balances({{}, {}, {}, {}, BalanceOrder::IssueTime}) << u"khkh"_s
        << QStringList{u"A_1"_s, u"A11"_s, u"B20"_s, u"C30"_s, u"C31"_s};
    QTest::newRow("balance: holder and dates")
        << balances({{}, u"王"_s, QDate(2024, 3, 1), QDate(2024, 3, 1)}) << u"khkh"_s << QStringList{u"A11"_s};

    auto birthdays = [](BirthdayConditions c) { return Builder([c](db::Query &q) { birthdaysStatement(q, c); }); };
    // A_1 has no birthday and is left out. The rest are ordered by birthday.
    QTest::newRow("birthday: whole year") << birthdays({u"01-01"_s, u"12-31"_s}) << u"khkh"_s
                                          << QStringList{u"B20"_s, u"C30"_s, u"A11"_s, u"C31"_s};
    // A range past year end takes December first: C31 (12-25), then B20 (01-05).
    QTest::newRow("birthday: across the new year") << birthdays({u"12-20"_s, u"01-10"_s}) << u"khkh"_s
                                                   << QStringList{u"C31"_s, u"B20"_s};
    QTest::newRow("birthday: one day") << birthdays({u"06-15"_s, u"06-15"_s}) << u"khkh"_s << QStringList{u"A11"_s};
}

// Each row runs on a new database, so the fixture is built again for every row.
void TestCardLife::cardQueries()
{
    QFETCH(Builder, build);
    QFETCH(QString, keyField);
    QFETCH(QStringList, expected);

    // Cards: number, holder, cash, birthday, business date of the issue, operator, branch.
    const struct {
        const char *no, *holder, *cash, *birthday;
        QDate day;
        const char *operatorName, *branch;
        const char *issuedAt;
    } fixture[] = {
        {"A_1", "赵", "10", "", QDate(2024, 3, 1), "张三", "01", "2024-03-01 08:00:00"},
        {"A11", "王二", "200", "06-15", QDate(2024, 3, 1), "张三", "01", "2024-03-01 09:00:00"},
        {"B20", "孙", "50", "01-05", QDate(2024, 3, 2), "张三", "01", "2024-03-02 09:00:00"},
        {"C30", "周", "5", "03-01", QDate(2024, 3, 3), "李四", "01", "2024-03-03 09:00:00"},
        {"C31", "吴", "900", "12-25", QDate(2024, 3, 4), "李四", "02", "2024-03-04 09:00:00"},
    };
    for (const auto &f : fixture) {
        cards::CardFields fields;
        fields.cardType = StoredType;
        fields.cardNo = QString::fromUtf8(f.no);
        fields.holder = QString::fromUtf8(f.holder);
        fields.cash = QString::fromUtf8(f.cash);
        fields.birthday = QString::fromUtf8(f.birthday);
        fields.issuedAt = QString::fromUtf8(f.issuedAt);
        cards::CardDesk d = desk(f.day);
        d.operatorName = QString::fromUtf8(f.operatorName);
        d.branchCode = QString::fromUtf8(f.branch);
        QCOMPARE(cards::CardIssue(db()).issue(fields, QString(), d).outcome, cards::IssueOutcome::Issued);
    }
    // A recharge of A11 on 2024-03-05, so its balance passes B20's but its total does not pass C31's.
    cards::RechargeRequest r;
    r.card = cards::CardRecharge(db()).lookup(u"A11"_s).first();
    r.cash = u"1"_s;
    r.credit = u"1"_s;
    QCOMPARE(cards::CardRecharge(db()).recharge(r, desk(QDate(2024, 3, 5))).outcome, cards::RechargeOutcome::Recharged);
    // C30 has the lowest total but, after a correction, the second balance.
    exec(u"update fkb set ye = 4000000 where khkh = 'C30'"_s);
    exec(u"update gsb set gsflag = 'Y' where khkh in ('A11', 'C30')"_s);
    exec(u"update gsb set sfzh = '王二' where khkh = 'A11'"_s);
    exec(u"insert into tkb (khkh, khmc, tkje, tkrq, czy) values ('R1', '甲', 100000, '2024-03-01 00:00:00', 'x')"_s);
    exec(u"insert into tkb (khkh, khmc, tkje, tkrq, czy) values ('R2', '乙', 250000, '2024-03-02 00:00:00', 'x')"_s);
    exec(u"insert into gzkgs (ybh, xbh, khmc, ye, hkrq, bz) values ('X1', 'Y1', '钱', 0, '2024-03-09 10:00:00', '挂失')"_s);
    exec(u"insert into gzkgs (ybh, xbh, khmc, ye, hkrq, bz) values ('X2', 'Y2', '孙', 0, '2024-03-08 10:00:00', '挂失')"_s);

    db::Query q(db());
    build(q);
    QCOMPARE(keys(q, keyField), expected);
}

// Cash worked: issues 100 + 50.5 + 0 = 150.5, recharge 30, total 180.5. On 3/2 alone the issue
// cash is T2's 50.5, since T3 adds 0, and the recharge is 30.
void TestCardLife::queryTotals()
{
    issue(StoredType, u"T1"_s, u"100"_s, QString(), u"甲"_s, u"01-01"_s, QDate(2024, 3, 1));
    issue(StoredType, u"T2"_s, u"50.5"_s, QString(), u"乙"_s, u"02-01"_s, QDate(2024, 3, 2));
    issue(DiscountType, u"T3"_s, u"0"_s, QString(), u"丙"_s, u"03-01"_s, QDate(2024, 3, 2));
    cards::RechargeRequest r;
    r.card = cards::CardRecharge(db()).lookup(u"T1"_s).first();
    r.cash = u"30"_s;
    r.credit = u"35"_s;
    QCOMPARE(cards::CardRecharge(db()).recharge(r, desk(QDate(2024, 3, 2))).outcome, cards::RechargeOutcome::Recharged);

    const cards::RechargeTotals all = cards::rechargeTotals(db(), {});
    QCOMPARE(all.issueCash, *Money::parse(u"150.5"_s));
    QCOMPARE(all.rechargeCash, Money::fromWhole(30));
    QCOMPARE(all.total(), *Money::parse(u"180.5"_s));
    const cards::RechargeTotals second = cards::rechargeTotals(db(), {{}, {}, QDate(2024, 3, 2), QDate(2024, 3, 2)});
    QCOMPARE(second.issueCash, *Money::parse(u"50.5"_s));
    QCOMPARE(second.rechargeCash, Money::fromWhole(30));
    QCOMPARE(cards::rechargeTotals(db(), {u"NONE"_s}).total(), Money());

    // T2 and T3 were both issued on 3/2.
    QCOMPARE(cards::issuedCardCount(db(), {{}, QDate(2024, 3, 2), QDate(2024, 3, 2)}), 2);
    // Total is the 180.5 cash. The balance adds the 35 credit instead of 30 cash: 100 + 35 + 50.5
    // = 185.5.
    const cards::BalanceTotals b = cards::balanceTotals(db(), {});
    QCOMPARE(b.total, *Money::parse(u"180.5"_s));
    QCOMPARE(b.balance, *Money::parse(u"185.5"_s));
    // 01-15 to 12-31 takes T2 (02-01) and T3 (03-01). T1's 01-01 falls before the range.
    QCOMPARE(cards::birthdayCount(db(), {u"01-15"_s, u"12-31"_s}), 2);

    QCOMPARE(cards::CardRefund(db()).refund(u"T2"_s, {}, u"x"_s, QDateTime(QDate(2024, 3, 3), QTime(11, 0))).outcome,
             cards::RefundOutcome::Refunded);
    // One refund of T2's 50.5. Filtering on T1, which has none, gives count 0 and a zero Money.
    const cards::CountAndSum refunds = cards::refundTotals(db(), {});
    QCOMPARE(refunds.count, 1);
    QCOMPARE(refunds.sum, *Money::parse(u"50.5"_s));
    QCOMPARE(cards::refundTotals(db(), {u"T1"_s}).count, 0);
    QCOMPARE(cards::refundTotals(db(), {u"T1"_s}).sum, Money());
}

void TestCardLife::birthdaysAcrossTheNewYear()
{
    // K3 and K4 sit one day outside each end of the range and K7 has no birthday, so only K5, K1,
    // K2 and K6 qualify, December first.
    for (const auto &[no, day] : {std::pair{"K1", "12-31"}, {"K2", "01-01"}, {"K3", "12-19"}, {"K4", "01-11"},
                                  {"K5", "12-20"}, {"K6", "01-10"}, {"K7", ""}})
        issue(DiscountType, QLatin1String(no), u"0"_s, QString(), QString(), QLatin1String(day));
    db::Query q(db());
    cards::birthdaysStatement(q, {u"12-20"_s, u"01-10"_s});
    QCOMPARE(keys(q, u"khkh"_s), QStringList({u"K5"_s, u"K1"_s, u"K2"_s, u"K6"_s}));
    QCOMPARE(cards::birthdayCount(db(), {u"12-20"_s, u"01-10"_s}), 4);
}

void TestCardLife::consumptionQuery()
{
    // Amounts in ten-thousandths: 1000000 is 100.00, 900000 is 90.00.
    const struct { const char *serial, *card; qint64 amount, discounted; const char *at; } vouchers[] = {
        {"XH2", "M1", 1000000, 900000, "2024-03-01 20:15:00"},
        {"XH1", "M2", 500000, 500000, "2024-03-01 12:00:00"},
        {"XH3", "M1", 300000, 270000, "2024-03-02 12:00:00"},
    };
    for (const auto &v : vouchers) {
        db::Query q(db());
        q.setSql(u"insert into xhpzhhz (xhpzh, khkh, khmc, xhje, kzk, yhhje, xye, yye, kbz, drq, jsr) "
                 "values (:s, :k, '会员', :a, 9, :d, 0, 0, '是', :drq, '张三')"_s);
        q.setParam(u"s"_s, QLatin1String(v.serial));
        q.setParam(u"k"_s, QLatin1String(v.card));
        q.setParam(u"a"_s, v.amount);
        q.setParam(u"d"_s, v.discounted);
        q.setDateTime(u"drq"_s, QDateTime::fromString(QLatin1String(v.at), u"yyyy-MM-dd HH:mm:ss"_s));
        q.exec();
    }
    exec(u"insert into ftxhmxb (iid, reallsh, xmmc, sl, xsje) values (1, 'XH2', '鱼', 1, 1000000)"_s);
    exec(u"insert into ftxhmxb (iid, reallsh, xmmc, sl, xsje) values (2, 'XH2', '汤', 2, 0)"_s);

    const cards::ConsumptionConditions day1{QDate(2024, 3, 1), QDate(2024, 3, 1), QString()};
    db::Query q(db());
    cards::consumptionStatement(q, day1);
    // Day 1 holds XH1 and XH2. Amount 100 + 50 = 150, discounted 90 + 50 = 140.
    QCOMPARE(keys(q, u"xhpzh"_s), QStringList({u"XH1"_s, u"XH2"_s}));
    cards::ConsumptionTotals t = cards::consumptionTotals(db(), day1);
    QCOMPARE(t.amount, Money::fromWhole(150));
    QCOMPARE(t.discounted, Money::fromWhole(140));
    // The card number " M1" is trimmed. XH2 and XH3 over two days: amount 100 + 30 = 130,
    // discounted 90 + 27 = 117.
    const cards::ConsumptionConditions m1{QDate(2024, 3, 1), QDate(2024, 3, 2), u" M1"_s};
    cards::consumptionStatement(q, m1);
    QCOMPARE(keys(q, u"xhpzh"_s), QStringList({u"XH2"_s, u"XH3"_s}));
    t = cards::consumptionTotals(db(), m1);
    QCOMPARE(t.amount, Money::fromWhole(130));
    QCOMPARE(t.discounted, Money::fromWhole(117));

    // Counts every line of the bill, including the free soup line: 2 for XH2, 0 for XH3.
    QCOMPARE(cards::billLineCount(db(), u"XH2"_s), 2);
    QCOMPARE(cards::billLineCount(db(), u"XH3"_s), 0);
}

void TestCardLife::exportReadBack()
{
    issue(StoredType, u"E1"_s, u"12.5"_s, QString(), u"陈一"_s, u"05-01"_s);
    issue(DiscountType, u"E2"_s, u"0"_s, QString(), u"陈二"_s, u"05-02"_s);
    // Prefix "E" takes both cards. Row 0 of the sheet is the header, and E1 and E2 follow.
    const TRowDatas members = cards::issuedCardExportRows(db(), {u"E"_s});
    const QString file = m_ctx->tempPath(u"会员表.xls"_s);
    QVERIFY(ExportRowsToXls(members, file));
    const testsupport::WorksheetCells cells = testsupport::readWorksheet(file);
    QCOMPARE(cells.value({0, 0}), u"客户卡号"_s);
    QCOMPARE(cells.value({0, 7}), u"会员类型"_s);
    QCOMPARE(cells.value({1, 0}), u"E1"_s);
    QCOMPARE(cells.value({1, 1}), u"陈一"_s);
    QCOMPARE(cells.value({1, 2}), u"12.5"_s);
    QCOMPARE(cells.value({1, 3}), u"12.5"_s);
    QCOMPARE(cells.value({1, 4}), u"05-01"_s);
    // The issue time reads back exactly as written, hour unpadded.
    QCOMPARE(cells.value({1, 5}), u"2024-03-15 9:05:00"_s);
    QCOMPARE(cells.value({1, 7}), StoredType);
    QCOMPARE(cells.value({2, 2}), u"0"_s);
    QCOMPARE(cells.value({2, 7}), DiscountType);

    // 05-02 to 05-31 leaves out E1 (05-01): a header and E2. The phone is "138" plus the card
    // number, as issue() builds it.
    const TRowDatas birthdays = cards::birthdayExportRows(db(), {u"05-02"_s, u"05-31"_s});
    QCOMPARE(birthdays.size(), 2);
    QCOMPARE(birthdays.at(1), QStringList({u"E2"_s, u"陈二"_s, u"138E2"_s, u"05-02"_s}));
}


void TestCardLife::moneyFailsAtEveryStatement_data()
{
    QTest::addColumn<QString>("operation");
    // One row per card operation, named as moneyFailsAtEveryStatement tests it.
    for (const char *operation : {"issue stored value", "issue discount card", "recharge", "refund", "report loss",
                                  "reissue", "password change", "points exchange", "points reversal"})
        QTest::newRow(operation) << QString::fromLatin1(operation);
}

// A stored-value card with a password, a recharge, points and an exchange
// behind it: a failure at any statement of each card operation leaves the
// whole database as it was, and the operation then goes through.
void TestCardLife::moneyFailsAtEveryStatement()
{
    QFETCH(QString, operation);
    // Setup: balance 160.5 after the recharge, 80 points with 30 exchanged, leaving 50, and an
    // xs_jfb row. For the reissue row the card is also reported lost.
    issue(LockedType, u"L001"_s, u"100"_s, u"1234"_s, u"王五"_s);
    cards::RechargeRequest r;
    r.card = cards::CardRecharge(db()).lookup(u"L001"_s).first();
    r.cash = u"50"_s;
    r.credit = u"60.5"_s;
    QCOMPARE(cards::CardRecharge(db()).recharge(r, desk()).outcome, cards::RechargeOutcome::Recharged);
    setPoints(u"L001"_s, 80);
    exec(u"insert into xs_jfb (khkh) values ('L001')"_s);
    cards::CardPoints pts(db());
    cards::ExchangeRequest ex;
    QCOMPARE(pts.lookup(u"L001"_s, u"1234"_s, &ex.card), cards::PointsLookupOutcome::Found);
    ex.cardNo = u"L001"_s;
    ex.available = cards::pointsText(ex.card.points);
    ex.points = u"30"_s;
    ex.remark = u"毛巾"_s;
    QCOMPARE(pts.exchange(ex, u"张三"_s, QDateTime(QDate(2024, 3, 16), QTime(11, 0))).outcome, cards::ExchangeOutcome::Exchanged);
    if (operation == u"reissue"_s)
        QCOMPARE(cards::CardLoss(db()).apply(cards::LossAction::Report, u"L001"_s), cards::LossOutcome::Done);
    // The second exchange request is set to the 50 points stored now, asking 20. exchangeRow is
    // the 30 exchange, for the reversal row.
    ex.available = cards::pointsText(points(u"L001"_s));
    ex.card.points = points(u"L001"_s);
    ex.points = u"20"_s;
    const qint64 exchangeRow = count(u"select max(iid) as expr1001 from jfdhmxb"_s);

    std::function<bool()> run;
    if (operation.startsWith(u"issue"_s)) {
        const bool stored = operation.endsWith(u"stored value"_s);
        // Issues N001 with password 55: LockedType with 200 cash, or DiscountType with 0. The run
        // returns true only when the outcome is Issued.
        run = [&, stored] {
            cards::CardFields f;
            f.cardType = stored ? LockedType : DiscountType;
            f.cardNo = u"N001"_s;
            f.cash = stored ? u"200"_s : u"0"_s;
            f.holder = u"赵六"_s;
            f.issuedAt = u"2024-03-15 9:05:00"_s;
            f.birthday = u"12-20"_s;
            const auto outcome = cards::CardIssue(db()).issue(f, u"55"_s, desk()).outcome;
            return outcome == cards::IssueOutcome::Issued;
        };
    } else if (operation == u"recharge"_s) {
        // The lookup is repeated inside the run, so each attempt reads the card as it then is.
        run = [&] {
            cards::CardRecharge recharge(db());
            const auto found = recharge.lookup(u"L001"_s);
            if (found.isEmpty())
                return false;
            cards::RechargeRequest again{found.first(), u"10"_s, u"12"_s};
            return recharge.recharge(again, desk()).outcome == cards::RechargeOutcome::Recharged;
        };
    } else if (operation == u"refund"_s) {
        run = [&] {
            return cards::CardRefund(db()).refund(u"L001"_s, u"1234"_s, u"李四"_s, QDateTime(QDate(2024, 3, 20), QTime(11, 0))).outcome
                == cards::RefundOutcome::Refunded;
        };
    } else if (operation == u"report loss"_s) {
        run = [&] {
            return cards::CardLoss(db()).apply(cards::LossAction::Report, u"L001"_s) == cards::LossOutcome::Done;
        };
    } else if (operation == u"reissue"_s) {
        run = [&] {
            return cards::CardReissue(db()).reissue(u"L001"_s, u"NEW1"_s, u"777"_s, desk())
                == cards::ReissueOutcome::Reissued;
        };
    } else if (operation == u"password change"_s) {
        run = [&] {
            return cards::CardPasswordChange(db()).change(u"L001"_s, u"1234"_s, u"888"_s, u"888"_s)
                == cards::PasswordChangeOutcome::Changed;
        };
    } else if (operation == u"points exchange"_s) {
        run = [&] {
            return cards::CardPoints(db()).exchange(ex, u"张三"_s, QDateTime(QDate(2024, 3, 17), QTime(11, 0))).outcome
                == cards::ExchangeOutcome::Exchanged;
        };
    } else {
        run = [&] { return cards::CardPoints(db()).reverse(exchangeRow) == cards::ReversalOutcome::Reversed; };
    }
    // run is repeated while statements are made to fail one by one. After each failed attempt, the
    // whole database is compared with its state before.
    const testsupport::StatementFaults faults =
        testsupport::failEachStatement(db(), run, [&] { return testsupport::wholeDatabase(db()); });
    // fault carries any difference found. wentThrough says the operation finally succeeded, and
    // failures counts the statements failed in turn.
    QVERIFY2(faults.fault.isEmpty(), qPrintable(faults.fault));
    QVERIFY(faults.wentThrough);
    QVERIFY2(faults.failures >= 1, qPrintable(QString::number(faults.failures)));
    qInfo("%s: %d statements failed in turn", qPrintable(operation), faults.failures);
}

QTEST_MAIN(TestCardLife)
#include "tst_cardlife.moc"
