// The card windows after the issue, driven as an operator would: loss and
// its cancellation, reissue, refund, password change, points exchange and
// reversal, the card queries with their totals, previews and worksheets,
// and the members' consumption with the lines of a bill.

#include "core/ui/billlineview.h"
#include "cards/cardissue.h"
#include "tests/cards/cardtestrows.h"
#include "cards/ui/cardquerywindows.h"
#include "cards/ui/cardvouchers.h"
#include "cards/ui/cardwindows.h"
#include "core/commandtable.h"
#include "core/dbhouse.h"
#include "cards/ui/dgdwfm.h"
#include "cards/ui/fyxhcx.h"
#include "cards/ui/losswindows.h"
#include "tests/support/modalhelper.h"
#include "cards/ui/pointswindows.h"
#include "core/db/query.h"
#include "platform/report/reportmodel.h"
#include "tests/support/serverdown.h"
#include "tests/support/testcontext.h"
#include "core/ui/staleuntilread.h"
#include "tests/support/testrows.h"
#include "core/ui/windowregistry.h"
#include "tests/support/worksheet.h"
#include "tests/support/lostanswer.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::ModalAnswer;
using testsupport::TestContext;

namespace {

// Collects every report the card windows preview, instead of showing it. The constructor saves the
// current printing setup and swaps in a callback that builds a model from each report and its
// data. The destructor restores the saved setup. The callback captures `this`, so the object has
// to outlive every preview made while it is installed.
struct CapturedPreviews {
    QList<report::ReportModel> previewed;
    cards::CardPrinting saved;
    CapturedPreviews() : saved(cards::CardPrinting::current())
    {
        cards::CardPrinting::current().preview = [this](const report::Report &r, const report::DataSource &d, QWidget *) {
            previewed << report::ReportModel::build(r, d);
        };
    }
    ~CapturedPreviews() { cards::CardPrinting::current() = saved; }
};

// Gives the edit focus before setting its text, as an operator typing into it would.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->setText(text);
}

} // namespace

// Each test gets a fresh database and context from `init`, and registered windows are dropped in
// `cleanup`.
class TestCardLifeWindows : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void commandsOpenTheWindows();
    void reportLossAndCancel();
    void reissueWindow();
    void refundAndPasswordWindows();
    void exchangeAndReversal();
    void unknownOutcomeShowsThePointsAgain();
    void stalePointsWindowsDoNotWriteAgain();
    void rechargeQueryWithTotalsAndPreview();
    void issuedCardsExport();
    void otherQueries();
    void consumptionWithBillLines();

private:
    // `password` and `storedValue` are handed unchanged to `cardtest::addCardType`.
    void addType(const QString &name, bool password, bool storedValue);
    // Every card is issued with password `1234` and birthday `03-15`, which the tests rely on. The
    // QCOMPARE fails the test if issuing does not return `Issued`, but it returns only from this
    // helper, so the calling test goes on running.
    void issue(const QString &type, const QString &number, const QString &cash);

    std::unique_ptr<TestContext> m_ctx;
};

void TestCardLifeWindows::init()
{
    // A new `TestContext` is made before anything else, since the variables, prompts, clock and
    // database that follow come from it.
    m_ctx = std::make_unique<TestContext>();
    core::SharedVariables &v = vars();
    v.LoginUserName = u"张三"_s;
    v.CurrentOperator = u"张三"_s;
    v.CurrentUserId = u"009"_s;
    v.BusinessDate = QDate(2026, 3, 15).startOfDay();
    // Two card types: `金卡` has no password and `白金卡` needs one, and both hold stored value.
    addType(u"金卡"_s, false, true);
    addType(u"白金卡"_s, true, true);
}

void TestCardLifeWindows::cleanup()
{
    // The registry is reset before the context is destroyed, so windows that it holds are released
    // first.
    core::WindowRegistry::instance().reset();
    m_ctx.reset();
}

void TestCardLifeWindows::addType(const QString &name, bool password, bool storedValue)
{
    cardtest::addCardType(db(), name, password, storedValue);
}

void TestCardLifeWindows::issue(const QString &type, const QString &number, const QString &cash)
{
    QCOMPARE(cardtest::issueDeskCard(db(), type, number, cash, u"1234"_s, u"03-15"_s), cards::IssueOutcome::Issued);
}

// ---------------------------------------------------------------------------

void TestCardLifeWindows::commandsOpenTheWindows()
{
    // Registration has to come before the lookups, or `isProvided` would fail for every command.
    cards::registerCardWindows();
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    const std::pair<const char *, const char *> commands[] = {
        {"s_fygs", "卡挂失"},       {"s_fygsqx", "挂失取消"}, {"s_fygsbb", "挂失补办"},   {"s_mmxg", "口令修改"},
        {"s_tkgl", "退卡操作"},     {"s_fkcx", "办理卡新查询"}, {"s_czcx", "充值查询"},     {"s_tkcx", "退卡查询"},
        {"s_gscx", "挂失查询"},     {"s_fybkcx", "补卡查询"},  {"s_fyyecx", "余额查询"},  {"s_fysrcx", "生日查询"},
        {"s_jfdh", "积分兑换"},     {"s_jfdhcx", "积分兑换查询"}, {"s_xfjfsc", "消费积分生成查询"},
        {"s_fyxhcx", "Formfyxhcx"}};
    QMdiArea area;
    for (const auto &[command, caption] : commands) {
        const core::CommandItem *item = core::findCommand(QLatin1String(command));
        QVERIFY(item);
        // The command name is the failure message, so a missing window class is reported by its
        // command.
        QVERIFY2(registry.isProvided(item->windowClass), command);
        // Each command may name windows to close before its own opens, as the program does when a
        // command is run.
        registry.closeOthers(item->close);
        QWidget *w = registry.open(item->windowClass, &area);
        QVERIFY(w);
        // The expected captions are UTF-8 byte strings, so they are decoded with `fromUtf8` before
        // comparing.
        QCOMPARE(w->windowTitle(), QString::fromUtf8(caption));
    }
}

void TestCardLifeWindows::reportLossAndCancel()
{
    issue(u"白金卡"_s, u"L001"_s, u"100"_s);
    // Setting the ID number lets the card field below resolve an ID number to the card number
    // `L001`.
    exec(u"update fkb set sfzh = '110101' where khkh = 'L001'"_s);
    TFormgsk w;
    w.show();
    // The ID number in the card field becomes the card number.
    typeInto(w.Edit3, u"110101"_s);
    // Return in the card field runs the lookup that replaces the typed ID number with the card
    // number and fills the holder's name.
    QTest::keyClick(w.Edit3, Qt::Key_Return);
    QCOMPARE(w.Edit3->text(), u"L001"_s);
    QCOMPARE(w.Edit2->text(), u"持卡人L001"_s);
    // A wrong password: refused, nothing written.
    w.Edit1->setText(u"9"_s);
    // Card `L001` was issued with password `1234`, so the password `9` must fail before any
    // confirmation is asked.
    w.spSkinButton2->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"不存在此卡号或密码！"_s);
    // The right one, answered No, then Yes.
    w.Edit1->setText(u"1234"_s);
    // The prompt helper queues `No` for the next question. Answering No must leave `gsb` without
    // any flagged row.
    m_ctx->prompt().answerNext(core::No);
    w.spSkinButton2->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"你是否真的要挂失此卡?"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from gsb where gsflag = 'Y'"_s), 0);
    m_ctx->prompt().answerNext(core::Yes);
    w.spSkinButton2->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"你已成功的挂失了此卡！"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from gsb where gsflag = 'Y' and khkh = 'L001'"_s), 1);
    // A successful loss report clears all three fields, so the repeat below has to type the card
    // and password again.
    QVERIFY(w.Edit3->text().isEmpty() && w.Edit1->text().isEmpty() && w.Edit2->text().isEmpty());
    // Reporting it again.
    w.Edit3->setText(u"L001"_s);
    w.Edit1->setText(u"1234"_s);
    w.spSkinButton2->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"你已经挂失了此卡！"_s);

    TFormgsqx c;
    c.show();
    c.Edit3->setText(u"L001"_s);
    // The test expects a string of eighteen `4` characters to be treated like an empty password,
    // so the window asks for one.
    c.Edit1->setText(QString(18, u'4'));
    c.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"请输入密码！"_s);
    c.Edit1->setText(u"1234"_s);
    m_ctx->prompt().answerNext(core::Yes);
    c.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"你已成功的取消了此卡的挂失！"_s);
    // Cancelling the loss removes the flag from the only flagged row.
    QCOMPARE(count(u"select count(*) as expr1001 from gsb where gsflag = 'Y'"_s), 0);
}

void TestCardLifeWindows::reissueWindow()
{
    issue(u"金卡"_s, u"S001"_s, u"88.8"_s);
    // Giving the old card 12 points shows that the points, and not only the balance, move to the
    // new card.
    exec(u"update fkb set kdhzjf = 12 where khkh = 'S001'"_s);
    TFormgsbb w;
    w.show();
    w.Edit4->setText(u"S001"_s);
    w.Edit3->setText(u"S002"_s);
    // The first attempt must be refused: issuing leaves a `gsb` row for the card, but it is not
    // flagged until the update below.
    w.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"此卡没有挂失！"_s);
    exec(u"update gsb set gsflag = 'Y' where khkh = 'S001'"_s);
    m_ctx->prompt().answerNext(core::Yes);
    w.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"挂失补办卡完毕!"_s);
    QVERIFY(w.Edit4->text().isEmpty());
    db::Query q(db());
    q.setSql(u"select ye, kdhzjf from fkb where khkh = 'S002'"_s);
    q.open();
    // The new card `S002` carries the old balance of 88.8 and the 12 points. The old card's `fkb`
    // row is deleted, so the card exists only under its new number.
    QCOMPARE(q.money(u"ye"_s), *Money::parse(u"88.8"_s));
    QCOMPARE(q.real(u"kdhzjf"_s), 12.0);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where khkh = 'S001'"_s), 0);
}

void TestCardLifeWindows::refundAndPasswordWindows()
{
    issue(u"白金卡"_s, u"L001"_s, u"66.6"_s);
    Tdgdwfm p;
    p.show();
    p.Edit4->setText(u"L001"_s);
    p.Edit1->setText(u"1234"_s);
    p.Edit2->setText(u"55"_s);
    p.Edit3->setText(u"56"_s);
    // The new password `55` and its confirmation `56` differ, so nothing may change.
    p.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"确认口令与修改口令不相同!"_s);
    p.Edit3->setText(u"55"_s);
    // Return in the confirmation field saves, as the button would. From here on the card's
    // password is `55`.
    QTest::keyClick(p.Edit3, Qt::Key_Return);
    QCOMPARE(m_ctx->prompt().lastText(), u"你的个人密码已经成功修改!"_s);

    Tdgdwfmtk r;
    r.show();
    r.Edit2->setText(u"L001"_s);
    // Sixteen `4` characters count as no password, just as eighteen did in the loss window.
    r.Edit1->setText(QString(16, u'4'));
    QTest::keyClick(r.Edit1, Qt::Key_Return);
    QCOMPARE(m_ctx->prompt().lastText(), u"原始密码不能为空!"_s);
    r.Edit1->setText(u"1234"_s);
    r.spSkinButton2->click();
    // `1234` is now wrong, because the password window above changed it to `55`.
    QCOMPARE(m_ctx->prompt().lastText(), u"你所输入的原始密码不对！"_s);
    r.Edit1->setText(u"55"_s);
    QTest::keyClick(r.Edit1, Qt::Key_Return);
    // The whole issued amount of 66.6 is refunded. The refund row is recorded under the operator
    // set in `init`.
    QCOMPARE(m_ctx->prompt().lastText(), u"退卡完成!应退金额为：66.6"_s);
    QVERIFY(r.Edit2->text().isEmpty());
    QCOMPARE(count(u"select count(*) as expr1001 from tkb where czy = '张三'"_s), 1);
}

void TestCardLifeWindows::exchangeAndReversal()
{
    issue(u"白金卡"_s, u"P001"_s, u"10"_s);
    exec(u"update fkb set kdhzjf = 100 where khkh = 'P001'"_s);
    // Pinning the clock gives the exchange row a known date, which the query window below shows as
    // its default day.
    m_ctx->clock().set(QDateTime(QDate(2026, 3, 15), QTime(11, 0)));
    TFormjfdh w;
    w.show();
    w.Edit1->setText(u"P001"_s);
    // The lookup button refuses to show points until a password is given.
    w.spSkinButton4->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"请输入密码！"_s);
    w.Edit2->setText(u"1234"_s);
    w.spSkinButton4->click();
    QCOMPARE(w.Edit6->text(), u"100"_s);
    QCOMPARE(w.Edit3->text(), u"持卡人P001"_s);
    // The card has 100 points, so asking for 101 is refused before any confirmation.
    w.Edit7->setText(u"101"_s);
    w.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"准备兑换积分大于可兑积分，不允许兑换！"_s);
    w.Edit7->setText(u"40"_s);
    m_ctx->prompt().answerNext(core::Yes);
    // Return in `Edit8` starts the exchange. The second-to-last request is the confirmation and
    // the last one reports 100 − 40 = 60 points left.
    QTest::keyClick(w.Edit8, Qt::Key_Return);
    QCOMPARE(m_ctx->prompt().requests().at(m_ctx->prompt().requests().size() - 2).text, u"您确定准备兑换积分：40 吗？"_s);
    QCOMPARE(m_ctx->prompt().lastText(), u"本次兑换积分为:40\n\r\n\r余积分：60\n\r\n\r    兑换成功!"_s);
    QVERIFY(w.Edit1->text().isEmpty());

    TFormjfdhcx q;
    q.show();
    QCOMPARE(q.Edit1->text(), u"2026-03-15"_s);
    q.spSkinButton2->click();
    QCOMPARE(q.shownRows(), 1);
    QCOMPARE(q.panelText(1), u"40"_s);
    // The reversal asks for confirmation first, then reports success. The card goes back from 60
    // to 100 points.
    m_ctx->prompt().answerNext(core::Yes);
    q.spSkinButton3->click();
    // Asked, done, and said so.
    QCOMPARE(m_ctx->prompt().lastText(), u"冲正成功！"_s);
    QCOMPARE(m_ctx->prompt().requests().at(m_ctx->prompt().requests().size() - 2).text,
             u"您确定要冲正卡号为：P001选中的这条记录吗？"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where kdhzjf = 100"_s), 1);
    // The reversed row leaves the "正常" list; with "冲正" it shows, and reversing it does nothing.
    QCOMPARE(q.shownRows(), 0);
    QCOMPARE(q.panelText(1), u"0"_s);
    q.rb2->setChecked(true);
    q.spSkinButton2->click();
    QCOMPARE(q.shownRows(), 1);
    const int asked = int(m_ctx->prompt().requests().size());
    // Reversing a row that is already reversed must not ask anything: the number of requests stays
    // the same.
    q.spSkinButton3->click();
    QCOMPARE(int(m_ctx->prompt().requests().size()), asked);
    // Previews are captured only while `previews` exists. Its destructor puts back the saved
    // printing setup.
    CapturedPreviews previews;
    q.spSkinButton1->click();
    QCOMPARE(previews.previewed.size(), 1);
    QVERIFY(previews.previewed.first().allTexts().contains(u"积分兑换明细表"_s));
    QVERIFY(previews.previewed.first().allTexts().contains(u"冲正"_s));
}

// The answers to the exchange's and the reversal's commits are lost and
// their rows cannot be looked for: each window says the outcome is unknown
// and shows the points as they are stored now.
void TestCardLifeWindows::unknownOutcomeShowsThePointsAgain()
{
    issue(u"白金卡"_s, u"P001"_s, u"10"_s);
    exec(u"update fkb set kdhzjf = 100 where khkh = 'P001'"_s);
    // The connection drops at the next commit, and the follow-up lookup also finds the server
    // gone, so the window cannot learn whether the commit landed.
    const auto loseTheAnswer = [] {
        db().loseConnectionAtNextCommit(true);
        testsupport::lookUpFindsTheServerGone();
    };
    TFormjfdh w;
    w.show();
    w.Edit1->setText(u"P001"_s);
    w.Edit2->setText(u"1234"_s);
    w.spSkinButton4->click();
    QCOMPARE(w.Edit6->text(), u"100"_s);
    w.Edit7->setText(u"40"_s);
    m_ctx->prompt().answerNext(core::Yes);
    loseTheAnswer();
    w.spSkinButton1->click();
    // Injected failures are cleared before anything is read back, so the later checks see the real
    // stored state.
    db().clearInjectedFailures();
    QCOMPARE(m_ctx->prompt().lastText(), db::Database::outcomeUnknownMessage());
    // The commit did land: re-reading shows 60 points even though the outcome was reported as
    // unknown.
    QCOMPARE(w.Edit6->text(), u"60"_s);

    TFormjfdhcx q;
    q.show();
    q.spSkinButton2->click();
    QCOMPARE(q.shownRows(), 1);
    m_ctx->prompt().answerNext(core::Yes);
    loseTheAnswer();
    q.spSkinButton3->click();
    db().clearInjectedFailures();
    QCOMPARE(m_ctx->prompt().lastText(), db::Database::outcomeUnknownMessage());
    // The reversal also landed: the card is back to 100 points.
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where kdhzjf = 100"_s), 1);
    QCOMPARE(q.shownRows(), 0);  // the reversed exchange has left the list of valid ones
    QCOMPARE(q.panelText(1), u"0"_s);
}

// The answers to the exchange's and the reversal's commits are lost and the
// server stays down through the look-up and the read after it. Once it is
// back, the same press is not written from what each window showed: it reads,
// asks the user to check, and the points are taken and given back once.
void TestCardLifeWindows::stalePointsWindowsDoNotWriteAgain()
{
    issue(u"白金卡"_s, u"P001"_s, u"10"_s);
    exec(u"update fkb set kdhzjf = 100 where khkh = 'P001'"_s);
    const QString exchanges = u"select count(*) as expr1001 from jfdhmxb where khkh = 'P001'"_s;
    auto &prompt = m_ctx->prompt();
    TFormjfdh w;
    w.show();
    w.Edit1->setText(u"P001"_s);
    w.Edit2->setText(u"1234"_s);
    w.spSkinButton4->click();
    w.Edit7->setText(u"40"_s);
    {
        // The server stays down until `down.back()`, covering the commit, the lookup and the
        // re-read.
        testsupport::ServerDownAtCommit down(db());
        prompt.answerNext(core::Yes);
        w.spSkinButton1->click();
        QCOMPARE(prompt.lastText(), core::StaleUntilRead::readFirstMessage());
        QCOMPARE(w.Edit6->text(), u"100"_s);
        // After the unknown outcome the window still shows the stale 100 points and clears the
        // amount, so the next press starts from a blank amount.
        QVERIFY(w.Edit7->shownText().isEmpty());
        down.back();
        w.Edit7->setText(u"40"_s);
        prompt.answerNext(core::Yes);  // should the exchange be asked again
        // With the server back, the same press re-reads instead of writing from the shown 100. It
        // then reports the fresh 60 and asks the user to check. Exactly one exchange row exists
        // and the card holds 60 points.
        w.spSkinButton1->click();
        QCOMPARE(prompt.lastText(), core::StaleUntilRead::readAgainMessage());
        QCOMPARE(w.Edit6->text(), u"60"_s);
        QCOMPARE(count(exchanges), 1);
        QCOMPARE(count(u"select count(*) as expr1001 from fkb where kdhzjf = 60"_s), 1);
    }

    TFormjfdhcx q;
    q.show();
    q.spSkinButton2->click();
    QCOMPARE(q.shownRows(), 1);
    testsupport::ServerDownAtCommit down(db());
    prompt.answerNext(core::Yes);
    q.spSkinButton3->click();
    QCOMPARE(prompt.lastText(), core::StaleUntilRead::readFirstMessage());
    down.back();
    const int asked = int(prompt.requests().size());
    // The second press only reports the re-read; it asks for no confirmation. The points are given
    // back once, to 100, and the exchange row itself stays, still one.
    q.spSkinButton3->click();
    QCOMPARE(prompt.texts().mid(asked), QStringList{core::StaleUntilRead::readAgainMessage()});
    QCOMPARE(q.shownRows(), 0);
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where kdhzjf = 100"_s), 1);
    QCOMPARE(count(exchanges), 1);
}

void TestCardLifeWindows::rechargeQueryWithTotalsAndPreview()
{
    issue(u"金卡"_s, u"C001"_s, u"100"_s);
    issue(u"金卡"_s, u"C002"_s, u"20.5"_s);
    // Amounts in the table are stored scaled by ten thousand: `xsje` 450000 shows as 45 in the
    // panel below.
    exec(u"insert into czpzb (czpzh, khkh, khmc, yye, xye, czje, xsje, czrq, dczrq, jsr, fd) values "
         "('CZ2603150099999', 'C001', '持卡人C001', 1000000, 1500000, 500000, 450000, '2026-03-15 12:00:00', "
         "'2026-03-15 00:00:00', '张三', '01')"_s);
    // The clock and business date set the default dates, so the issues and the recharge all fall
    // inside the default range.
    m_ctx->clock().set(QDateTime(QDate(2026, 3, 15), QTime(18, 0)));
    TFormczcx w;
    w.show();
    QCOMPARE(w.Edit3->text(), u"2026-03-15"_s);
    w.spSkinButton1->click();
    // Three rows are shown: the two issues and the one recharge.
    QCOMPARE(w.shownRows(), 3);
    QCOMPARE(w.panelText(0), u"发卡金额合计"_s);
    // Panel 1 sums the issue amounts, 100 + 20.5 = 120.5. Panel 3 shows the recharge's 45. Panel 5
    // is 120.5 + 45 = 165.5. The preview prints it with two decimals as `165.50`.
    QCOMPARE(w.panelText(1), u"120.5"_s);
    QCOMPARE(w.panelText(3), u"45"_s);
    QCOMPARE(w.panelText(5), u"165.5"_s);
    CapturedPreviews previews;
    w.spSkinButton2->click();
    QCOMPARE(previews.previewed.size(), 1);
    const QStringList texts = previews.previewed.first().allTexts();
    QVERIFY(texts.contains(u"充值查询报表"_s));
    QVERIFY(texts.contains(u"165.50"_s));
    QVERIFY(texts.contains(u"CZ2603150099999"_s));
    // Another day: nothing, the issue panel back to 0.
    w.Edit3->setText(u"2026-03-16"_s);
    w.Edit4->setText(u"2026-03-16"_s);
    w.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"没有您需要查询的数据1"_s);
    // An empty result resets the issue total to 0. The preview button then captures nothing, and
    // the count stays 1.
    QCOMPARE(w.panelText(1), u"0"_s);
    w.spSkinButton2->click();
    QCOMPARE(previews.previewed.size(), 1);
    // A date that is not one.
    w.Edit3->setText(u"2026-13-01"_s);
    w.spSkinButton1->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"“2026-13-01”不是有效的日期"_s);
}

void TestCardLifeWindows::issuedCardsExport()
{
    issue(u"金卡"_s, u"E001"_s, u"30"_s);
    issue(u"金卡"_s, u"F001"_s, u"40"_s);
    TFormfkcx w;
    w.show();
    // Exporting before any query has run reports that there is no data.
    w.spSkinButton3->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"没有您需要查询的数据!"_s);
    // Filtering on `E` matches only `E001`, so the worksheet has a header row and one data row,
    // and no row 2 for `F001`.
    w.Edit1->setText(u"E"_s);
    w.spSkinButton1->click();
    QCOMPARE(w.shownRows(), 1);
    QCOMPARE(w.panelText(1), u"1"_s);
    const QString file = m_ctx->tempPath(u"会员表.xls"_s);
    m_ctx->fileDialogs().answerNext(m_ctx->tempPath(u"会员表.xls"_s));
    w.spSkinButton3->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"数据已经导出"_s);
    // A chosen name that ends in ".xls" is written as it is.
    QVERIFY(!QFileInfo::exists(file + u".xls"_s));
    const testsupport::WorksheetCells cells = testsupport::readWorksheet(file);
    QCOMPARE(cells.value({0, 0}), u"客户卡号"_s);
    QCOMPARE(cells.value({1, 0}), u"E001"_s);
    // Cell (1, 2) holds the issued amount of `E001`.
    QCOMPARE(cells.value({1, 2}), u"30"_s);
    QVERIFY(!cells.contains({2, 0}));
}

void TestCardLifeWindows::otherQueries()
{
    issue(u"金卡"_s, u"Q001"_s, u"30"_s);
    issue(u"金卡"_s, u"Q002"_s, u"70"_s);
    // `Q001` keeps the birthday `03-15` set by `issue`, while `Q002` moves to `12-30`.
    exec(u"update fkb set csrq = '12-30' where khkh = 'Q002'"_s);
    // The refund amount 125000 is stored scaled by ten thousand and shows as 12.5 below.
    exec(u"insert into tkb (khkh, khmc, tkje, tkrq, czy) values ('R1', '甲', 125000, '2026-03-01 00:00:00', 'x')"_s);

    TFormyecx b;
    b.show();
    // With this ordering option, `Q002`, with a balance of 70, comes first. Both panels total 30 +
    // 70 = 100.
    b.RadioButton3->setChecked(true);
    b.spSkinButton1->click();
    QCOMPARE(b.shownRows(), 2);
    QCOMPARE(b.model()->valueAt(0, u"khkh"_s).toString(), u"Q002"_s);
    QCOMPARE(b.panelText(1), u"100"_s);
    QCOMPARE(b.panelText(3), u"100"_s);

    TFormsrcx s;
    s.show();
    // The start field defaults to the business date as month-day.
    QCOMPARE(s.Edit1->text(), u"03-15"_s);
    s.Edit1->setText(u"12-01"_s);
    s.Edit2->setText(u"01-31"_s);
    // The range from `12-01` to `01-31` wraps past the year's end. It matches only `Q002`'s
    // `12-30`, not `Q001`'s `03-15`.
    s.spSkinButton1->click();
    QCOMPARE(s.shownRows(), 1);
    QCOMPARE(s.panelText(1), u"1"_s);

    TFormtkcx t;
    t.show();
    t.spSkinButton1->click();
    // Only the inserted refund row for `R1` exists, giving a count of 1 and an amount of 12.5.
    QCOMPARE(t.panelText(1), u"1"_s);
    QCOMPARE(t.panelText(3), u"12.5"_s);
    t.Edit1->setText(u"Q001"_s);
    t.spSkinButton1->click();
    // Filtering on `Q001`, which was never refunded, finds nothing.
    QCOMPARE(m_ctx->prompt().lastText(), u"没有您需查询的数据"_s);

    // Flagging the `gsb` row created at issue makes `Q001` appear in the loss query.
    exec(u"update gsb set gsflag = 'Y' where khkh = 'Q001'"_s);
    TFormgscx g;
    g.show();
    g.spSkinButton1->click();
    QCOMPARE(g.shownRows(), 1);
    // The test expects the grid to hide column 2.
    QVERIFY(g.DBGrid1->isColumnHidden(2));
}

void TestCardLifeWindows::consumptionWithBillLines()
{
    // Panel 1 sums `xhje`: 1000000 + 500000, scaled by ten thousand, gives 150. Panel 3 sums
    // `yhhje`: 900000 + 500000 gives 140.
    exec(u"insert into xhpzhhz (xhpzh, khkh, khmc, xhje, kzk, yhhje, xye, yye, kbz, drq, jsr) values "
         "('XH1', 'M1', '会员', 1000000, 9, 900000, 0, 0, '是', '2026-03-15 20:00:00', '张三')"_s);
    exec(u"insert into xhpzhhz (xhpzh, khkh, khmc, xhje, kzk, yhhje, xye, yye, kbz, drq, jsr) values "
         "('XH2', 'M2', '会员', 500000, 10, 500000, 0, 0, '是', '2026-03-15 21:00:00', '张三')"_s);
    // Only bill `XH1` gets a line, so `XH2` is the bill without lines.
    exec(u"insert into ftxhmxb (iid, reallsh, xmmc, sl, xsje) values (1, 'XH1', '鱼', 1, 1000000)"_s);
    TFormfyxhcx w;
    w.show();
    w.spSkinButton2->click();
    QCOMPARE(w.shownRows(), 2);
    QCOMPARE(w.panelText(1), u"150"_s);
    QCOMPARE(w.panelText(3), u"140"_s);

    // The lines open through the door in core.
    QString opened;
    // The bill-line viewer is replaced so the test can capture the serial that the button passes.
    // It is emptied right after, so no later code calls the lambda that refers to the local
    // `opened`.
    core::setBillLineViewer([&](const QString &serial, QWidget *) { opened = serial; });
    // With no row chosen, the button uses the first row, `XH1`.
    w.spSkinButton3->click();
    QCOMPARE(opened, u"XH1"_s);
    core::setBillLineViewer({});
    // A bill without lines.
    w.DBGrid1->selectRow(1);
    w.spSkinButton3->click();
    QCOMPARE(m_ctx->prompt().lastText(), u"没有找到您需要的数据！"_s);

    CapturedPreviews previews;
    w.spSkinButton1->click();
    QCOMPARE(previews.previewed.size(), 1);
    // The preview prints the total of 140 with two decimals.
    QVERIFY(previews.previewed.first().allTexts().contains(u"140.00"_s));
}

QTEST_MAIN(TestCardLifeWindows)
#include "tst_cardlifewindows.moc"
