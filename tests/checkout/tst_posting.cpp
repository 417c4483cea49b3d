// The checkout posting: the worked examples of every payment method as tables
// of cases, the member card's balance and points, the stock and commission
// rows, and a failure at each statement of each method's posting leaving the
// database exactly as it was.

#include "cards/cardpoints.h"
#include "checkout/checkoutlock.h"
#include "core/dbhouse.h"
#include "core/passwordhash.h"
#include "checkout/posting.h"
#include "core/db/query.h"
#include "core/schema/schema.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using checkout::CheckoutInput;
using checkout::CheckoutPosting;
using checkout::PaymentMethod;
using checkout::PostingOutcome;
using testsupport::TestContext;

// QTest::addColumn and QFETCH carry these enums through the data tables below only because they
// are registered as metatypes here.
Q_DECLARE_METATYPE(checkout::PaymentMethod)
Q_DECLARE_METATYPE(checkout::PostingOutcome)

namespace {

// The clock time init sets and desk() passes as the posting's now; the settled rows' djrq and the
// header's nyf are checked against the day of this moment.
const QDateTime Now(QDate(2026, 3, 15), QTime(20, 15, 0));
// Every table and open line written by openTable carries this time, and the bill's qrsj label
// shows it back unchanged.
const QDateTime Opened(QDate(2026, 3, 15), QTime(18, 5, 0));
// Kitchen lines sum into the header's cbje, Bar into btje and Other into qtje; a line with an
// empty category sums into none of them, so the plain case gives 20 + 17 + 6 = 43 of the 44.
const QString Kitchen = u"厨部"_s;
const QString Bar = u"吧台"_s;
const QString Other = u"其它"_s;

// An open line as the order entry leaves it.
struct LineSpec {
    QString item;
    // The category, one of Kitchen, Bar, Other or empty; it decides which header sum the line goes
    // into.
    QString dl;
    // The quantity; a negative one makes openTable write the item name with "(退单)" appended as
    // xmmcbz, which keeps a return apart from charged lines.
    double sl;
    // Written as Yfhdj, and as zkdj too when unitPrice is empty.
    QString price;
    QString amount;     // xsje
    QString rated;      // zkhje; the amount when empty
    QString unitPrice;  // zkdj; the price when empty
    // Written as the line's Fwy; the commission rows later show it as ygxm.
    QString waiter = u"小李"_s;
};

// Every table whose rows a posting writes or deletes.
const QStringList PostedTables{u"ftjzmxlsb"_s, u"ftxhmxlsb"_s, u"zbjzfjb"_s, u"ftb"_s,    u"ftxhmxb"_s,
                               u"ftxhhzb"_s,   u"ygtcb"_s,     u"zdlshb"_s,  u"cpkcb"_s,  u"fkb"_s,
                               u"xhpzhhz"_s,   u"xfjfhzb"_s,   u"gsb"_s,     u"syglsdb"_s};

// Amounts are written in the tables as texts so that they read like the bill; this turns them into
// Money for binding and comparing.
Money money(const QString &text) { return Money::fromText(text); }

} // namespace

// Each slot builds its own menu, tables and cards through the helpers below, posts through post(),
// and reads the rows back with raw SQL through db() and count() from ProgramDatabase.
class TestPosting : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    // Dropping the context after each test function lets the next init start from a fresh one.
    void cleanup() { m_ctx.reset(); }

    // For each name_data slot QtTest runs the data slot first and then the test once per row it
    // adds.
    void billOfOneTable_data();
    void billOfOneTable();
    void likeLinesMerge();
    void onlyAlikeLinesMerge();
    void rateOfAnotherMethodDoesNotStay();
    void oneAndTwoTables();
    void memberCard_data();
    void memberCard();
    void discountCardMovesNoMoney();
    void pointsAreExact_data();
    void pointsAreExact();
    void shownPointsCanAllBeExchanged_data();
    void shownPointsCanAllBeExchanged();
    void cardRefusals_data();
    void cardRefusals();
    void checksBeforeWriting_data();
    void checksBeforeWriting();
    // One row per payment method, named by its text; Separator gets no row.
    void failureAtEveryStatement_data();
    void failureAtEveryStatement();
    void secondOkIsRefused();
    void tableFreedMeanwhileRollsBack();
    void lineWithoutSerialIsRefused_data();
    void lineWithoutSerialIsRefused();
    void deskHeldElsewhere();
    void stockOnlyInStockMode_data();
    void stockOnlyInStockMode();
    void commissionRows();

private:

    void addItem(const QString &name, const QString &dl, bool discountable, bool points = false,
                 const QString &commission = u"0"_s, bool stocked = false);
    void addStock(const QString &item, double quantity);
    void openTable(const QString &fjh, const QString &serial, const QList<LineSpec> &lines);
    void prepare(const QString &fjh);
    // The usual menu, and table A01 with its lines prepared for checkout.
    void standardBill();
    void addCardType(const QString &type, const QString &rate, const QString &pointsPerHundred, bool password);
    void addCard(const QString &number, const QString &type, bool storedValue, const QString &balance,
                 const QString &password = u"123"_s, const QString &lossFlag = u"N"_s);

    checkout::PostingDesk desk(bool stockMode = true) const;
    checkout::PostingResult post(const CheckoutInput &in, bool stockMode = true, checkout::CheckoutLock *lock = nullptr);
    CheckoutInput input(PaymentMethod method, const QString &discount = u"0"_s) const;

    // Every row of the tables a posting touches, as sorted texts.
    QStringList snapshot();
    QString headerText(const QString &column);
    // The recorded serials of the settled bills, "bill|table|serial", sorted.
    QStringList settledSerials();
    Money headerMoney(const QString &column);
    double headerReal(const QString &column);
    QString settled(const QString &item, const QString &column);

    // Created anew by init for every test function and released by cleanup.
    std::unique_ptr<TestContext> m_ctx;
};

void TestPosting::init()
{
    // The clock is set to Now, the same moment desk() gives the posting, so times the posting
    // takes from either source agree.
    m_ctx = std::make_unique<TestContext>();
    m_ctx->clock().set(Now);
}

void TestPosting::addItem(const QString &name, const QString &dl, bool discountable, bool points,
                          const QString &commission, bool stocked)
{
    db::Query q(db());
    // The category is bound twice, as dl and as xl, so both columns hold the same text.
    q.setSql(u"insert into sfxmb (xmmc, dl, xl, dw, Sfcyyf, sfcyjf, Ygtc, Sfcykc) values (:n, :dl, :dl2, :dw, :yf, :jf, :tc, :kc)"_s);
    q.setParam(u"n"_s, name);
    q.setParam(u"dl"_s, dl);
    q.setParam(u"dl2"_s, dl);
    q.setParam(u"dw"_s, u"份"_s);
    q.setBool(u"yf"_s, discountable);
    q.setBool(u"jf"_s, points);
    // The commission per unit; standardBill gives 红烧肉 2 and 鱼 1.5, which commissionRows finds as
    // dwtcje.
    q.setMoney(u"tc"_s, money(commission));
    // Only a stocked item has its stock row lowered; 茶位 is not stocked, so its stock row stays at
    // 10 in stockOnlyInStockMode.
    q.setBool(u"kc"_s, stocked);
    q.exec();
}

void TestPosting::addStock(const QString &item, double quantity)
{
    db::Query q(db());
    // The stock category is the same fixed text for every item; stockOnlyInStockMode reads the
    // rows by xmmc only.
    q.setSql(u"insert into cpkcb (xmmc, cplb, kcsl) values (:n, :c, :k)"_s);
    q.setParam(u"n"_s, item);
    q.setParam(u"c"_s, u"酒水"_s);
    q.setParam(u"k"_s, quantity);
    q.exec();
}

void TestPosting::openTable(const QString &fjh, const QString &serial, const QList<LineSpec> &lines)
{
    db::Query q(db());
    // xhrs is fixed at 4, which the bill shows as the qrs label; Sgdh is "S-" plus the table
    // number and comes back as the header's sgdh and the card row's djh.
    q.setSql(u"insert into ftb (fjh, fjmc, fjzt, Zdlsh, Sgdh, xhrs, fwy, djsj) values (:h, :m, :z, :s, :g, 4, :w, :t)"_s);
    q.setParam(u"h"_s, fjh);
    q.setParam(u"m"_s, fjh + u" 大厅"_s);
    q.setParam(u"z"_s, u"占用"_s);
    q.setParam(u"s"_s, serial);
    q.setParam(u"g"_s, u"S-"_s + fjh);
    q.setParam(u"w"_s, u"小李"_s);
    q.setDateTime(u"t"_s, Opened);
    q.exec();
    // Each opened table stores its serial in zdlshb, so after oneAndTwoTables' two-table bill the
    // four rows are the three opened serials plus the one drawn.
    q.setSql(u"insert into zdlshb (zdlsh) values (:s)"_s);
    q.setParam(u"s"_s, serial);
    q.exec();
    for (const LineSpec &l : lines) {
        // Every line gets Rs 4, Zkd 10 (no discount yet) and Dyf 是; only the columns from LineSpec
        // vary between lines.
        q.setSql(u"insert into ftxhmxlsb (Fjh, Fjmc, Zdlsh, Sgdh, Rs, Djsj, Djrq, Czy, Xmmc, xmmcbz, dl, Sl, Yfhdj,"
                 " Xsje, Zkd, Zkhje, zkdj, Fwy, Dyf) values (:h, :m, :s, :g, 4, :t, :d, :c, :x, :xb, :dl, :sl, :p,"
                 " :a, 10, :r, :u, :w, :dyf)"_s);
        q.setParam(u"h"_s, fjh);
        q.setParam(u"m"_s, fjh + u" 大厅"_s);
        q.setParam(u"s"_s, serial);
        q.setParam(u"g"_s, u"S-"_s + fjh);
        q.setDateTime(u"t"_s, Opened);
        // The line date is a day before Opened, while the settled lines are checked with the day
        // of Now, so the posting is seen to write its own djrq.
        q.setDate(u"d"_s, Opened.date().addDays(-1));
        q.setParam(u"c"_s, u"王五"_s);
        q.setParam(u"x"_s, l.item);
        // Returns get the "(退单)" suffix, which reaches the printed bill and the commission row's
        // xmmc as 鱼(退单).
        q.setParam(u"xb"_s, l.sl < 0 ? l.item + u"(退单)"_s : l.item);
        q.setParam(u"dl"_s, l.dl);
        q.setParam(u"sl"_s, l.sl);
        q.setMoney(u"p"_s, money(l.price));
        q.setMoney(u"a"_s, money(l.amount));
        // An empty rated value falls back to the amount and an empty unit price to the price, so a
        // line not re-rated reads at its full amount.
        q.setMoney(u"r"_s, money(l.rated.isEmpty() ? l.amount : l.rated));
        q.setMoney(u"u"_s, money(l.unitPrice.isEmpty() ? l.price : l.unitPrice));
        q.setParam(u"w"_s, l.waiter);
        q.setParam(u"dyf"_s, u"是"_s);
        q.exec();
    }
}

// What the cashier desk does when a table is added: the table into the
// prepared tables, its open lines copied into the work lines.
void TestPosting::prepare(const QString &fjh)
{
    // Mirrors the cashier desk: the table row goes into zbjzfjb and the table's open lines into
    // ftjzmxlsb, the work lines the posting reads.
    db::Query q(db());
    q.setSql(u"insert into zbjzfjb (fjh, fjmc) select fjh, fjmc from ftb where fjh = :h"_s);
    q.setParam(u"h"_s, fjh);
    q.exec();
    QStringList columns;
    for (const db::Column &c : schema::orderLineColumns())
        columns << c.name;
    // %1 fills both the insert list and the select list from one joined list of
    // schema::orderLineColumns, so every column lands in the column of the same name.
    q.setSql(u"insert into ftjzmxlsb (%1) select %1 from ftxhmxlsb where fjh = :h"_s.arg(columns.join(u',')));
    q.setParam(u"h"_s, fjh);
    q.exec();
}

// Table A01: 红烧肉 ordered as 0.4 and 0.6 (merged to 1 x 25), beer that
// takes no discount, the return of a fish alone, tea and a line without a
// category. Total 44.
void TestPosting::standardBill()
{
    // 红烧肉 takes discount, earns points, pays commission 2 and is stocked; beer is stocked without
    // discount; 鱼 has commission 1.5 but no stock row; 纸巾 has no category.
    addItem(u"红烧肉"_s, Kitchen, true, true, u"2"_s, true);
    addItem(u"啤酒"_s, Bar, false, false, u"0"_s, true);
    addItem(u"鱼"_s, Kitchen, true, true, u"1.5"_s);
    addItem(u"茶位"_s, Other, true);
    addItem(u"纸巾"_s, QString(), false);
    addStock(u"红烧肉"_s, 10);
    addStock(u"啤酒"_s, 10);
    // The amounts add up to 10 + 20 + 15 - 8 + 6 + 1 = 44, the total input() sends.
    openTable(u"A01"_s, u"XH26031500900001"_s,
              {{u"红烧肉"_s, Kitchen, 0.4, u"25"_s, u"10"_s, {}, {}},
               {u"啤酒"_s, Bar, 4, u"5"_s, u"20"_s, {}, {}},
               {u"红烧肉"_s, Kitchen, 0.6, u"25"_s, u"15"_s, {}, {}},
               {u"鱼"_s, Kitchen, -1, u"8"_s, u"-8"_s, {}, {}},
               {u"茶位"_s, Other, 2, u"3"_s, u"6"_s, {}, {}},
               {u"纸巾"_s, QString(), 1, u"1"_s, u"1"_s, {}, {}}});
    // Only A01 is prepared; tests that post more tables open and prepare them themselves.
    prepare(u"A01"_s);
}

void TestPosting::addCardType(const QString &type, const QString &rate, const QString &pointsPerHundred, bool password)
{
    db::Query q(db());
    // Rate and points per hundred are stored as doubles; sfczk is bound true for every type,
    // whatever the type's stored-value use.
    q.setSql(u"insert into fyklxb (Klx, Zk, Jfl, Sfymm, sfczk) values (:k, :z, :j, :p, :s)"_s);
    q.setParam(u"k"_s, type);
    q.setParam(u"z"_s, rate.toDouble());
    q.setParam(u"j"_s, pointsPerHundred.toDouble());
    q.setBool(u"p"_s, password);
    q.setBool(u"s"_s, true);
    q.exec();
}

void TestPosting::addCard(const QString &number, const QString &type, bool storedValue, const QString &balance,
                          const QString &password, const QString &lossFlag)
{
    db::Query q(db());
    // Each card starts with 10 points in kdhzjf, which is why memberCard expects 10 plus the
    // earned points afterwards.
    q.setSql(u"insert into fkb (khkh, khmc, klx, kbz, mm, ye, kdhzjf) values (:k, :m, :t, :b, :p, :y, 10)"_s);
    q.setParam(u"k"_s, number);
    q.setParam(u"m"_s, u"赵六"_s);
    q.setParam(u"t"_s, type);
    q.setParam(u"b"_s, storedValue ? u"是"_s : u"否"_s);
    // The password is stored as core::hashPassword gives it, so the posting is checked against the
    // hash and not the plain text.
    q.setParam(u"p"_s, core::hashPassword(password));
    q.setMoney(u"y"_s, money(balance));
    q.exec();
    // Every card also gets a gsb row; a flag of "Y" is what makes 8002 a lost card in
    // cardRefusals.
    q.setSql(u"insert into gsb (khkh, gsflag) values (:k, :f)"_s);
    q.setParam(u"k"_s, number);
    q.setParam(u"f"_s, lossFlag);
    q.exec();
}

checkout::PostingDesk TestPosting::desk(bool stockMode) const
{
    checkout::PostingDesk d;
    d.operatorName = u"收银甲"_s;
    d.userId = u"009"_s;
    d.now = Now;
    // The business date is a day before Now; the card posting row's drq is checked against this
    // date, not against the clock.
    d.businessDate = QDate(2026, 3, 14);
    d.branchCode = u"01"_s;
    d.stockMode = stockMode;
    return d;
}

checkout::PostingResult TestPosting::post(const CheckoutInput &in, bool stockMode, checkout::CheckoutLock *lock)
{
    // A new CheckoutPosting is built for every call from the desk and the optional lock; with a
    // null lock none is passed.
    return CheckoutPosting(db(), desk(stockMode), lock).post(in);
}

CheckoutInput TestPosting::input(PaymentMethod method, const QString &discount) const
{
    CheckoutInput in;
    in.method = method;
    // The total 44 matches standardBill; tests with other lines set their own totalText.
    in.totalText = u"44"_s;
    in.discountText = discount;
    in.firstTableNo = u"A01"_s;
    in.firstTableName = u"A01 大厅"_s;
    return in;
}

QStringList TestPosting::snapshot()
{
    // All rows of every table in PostedTables as sorted texts; comparing two snapshots proves a
    // refused or failed posting changed nothing.
    return testsupport::tableRows(db(), PostedTables);
}

QStringList TestPosting::settledSerials()
{
    db::Query q(db());
    q.setSql(u"select reallsh, fjh, zdlsh from jzlshb order by reallsh, fjh, zdlsh"_s);
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << q.text(u"reallsh"_s) + u'|' + q.text(u"fjh"_s) + u'|' + q.text(u"zdlsh"_s);
    return rows;
}

QString TestPosting::headerText(const QString &column)
{
    db::Query q(db());
    // The query has no where clause, so it reads the first header row; the tests first check that
    // ftxhhzb holds exactly one.
    q.setSql(u"select %1 from ftxhhzb"_s.arg(column));
    q.open();
    return q.text(column);
}

Money TestPosting::headerMoney(const QString &column)
{
    db::Query q(db());
    q.setSql(u"select %1 from ftxhhzb"_s.arg(column));
    q.open();
    return q.money(column);
}

double TestPosting::headerReal(const QString &column)
{
    db::Query q(db());
    q.setSql(u"select %1 from ftxhhzb"_s.arg(column));
    q.open();
    return q.real(column);
}

QString TestPosting::settled(const QString &item, const QString &column)
{
    db::Query q(db());
    q.setSql(u"select %1 from ftxhmxb where xmmc = :x"_s.arg(column));
    q.setParam(u"x"_s, item);
    q.open();
    // An item with no settled row reads as "-", so a missing line fails the comparison with a
    // visible value.
    if (q.fieldNames().isEmpty() || q.isEmpty())
        return u"-"_s;
    const QVariant v = q.value(column);
    // Rate and quantity go through QString::number, so 10.0 prints "10" and 8.5 "8.5", matching
    // the texts in the tables.
    if (column == u"zkd"_s || column == u"sl"_s)
        return QString::number(q.real(column));
    // Money columns go through toPlainString, which the expected values such as "25" and "-6.4"
    // match.
    if (column == u"zkhje"_s || column == u"zkdj"_s || column == u"xsje"_s)
        return q.money(column).toPlainString();
    return q.text(column);
}

// ---------------------------------------------------------------------------

void TestPosting::billOfOneTable_data()
{
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("rate");      // manual rate, empty: none
    QTest::addColumn<QString>("unit");      // sign-bill unit item
    QTest::addColumn<QString>("discount");  // Edit7
    QTest::addColumn<double>("zkd");        // header
    QTest::addColumn<QString>("due");       // header zkhje
    QTest::addColumn<QString>("other");     // Sgsryhje
    QTest::addColumn<QString>("vouchers");  // zjje
    QTest::addColumn<QString>("khkh");
    QTest::addColumn<QStringList>("categories");  // btje, cbje, qtje
    QTest::addColumn<QStringList>("meat");   // 红烧肉 zkd, zkhje, zkdj after the merge
    QTest::addColumn<QStringList>("fish");   // the returned fish
    QTest::addColumn<QStringList>("beer");   // not discountable
    QTest::addColumn<QStringList>("labels"); // qsdje, QRLabel22, qyfje, QRLabel24, qzl, QRLabel23

    // The merged 0.4 and 0.6 of 红烧肉: rate 10, zkhje 25 and zkdj 25 for the merged quantity 1.
    const QStringList plainMeat{u"10"_s, u"25"_s, u"25"_s};
    // The returned fish keeps a negative zkhje of -8 but a positive unit price of 8.
    const QStringList plainFish{u"10"_s, u"-8"_s, u"8"_s};
    const QStringList beer{u"10"_s, u"20"_s, u"5"_s};
    // Beer 20, kitchen 25 - 8 = 17 and other 6 (tea); the 1 of 纸巾 belongs to no category.
    const QStringList plain{u"20"_s, u"17"_s, u"6"_s};
    const QString total = u"消费总金额"_s;

    QTest::newRow("cash, discount 0") << PaymentMethod::Cash << QString() << QString() << u"0"_s << 10.0 << u"44"_s
        << u"0"_s << u"0"_s << QString() << plain << plainMeat << plainFish << beer
        << QStringList{u"44"_s, {}, {}, {}, {}, total};
    // A discount typed as 0.00 fills the discount labels, while a plain 0 leaves them empty.
    QTest::newRow("cash, discount 0.00 prints") << PaymentMethod::Cash << QString() << QString() << u"0.00"_s << 10.0
        << u"44"_s << u"0"_s << u"0"_s << QString() << plain << plainMeat << plainFish << beer
        << QStringList{u"44"_s, u"优惠金额："_s, u"0.00"_s, u"优惠后总金额:"_s, u"44"_s, total};
    // Discount 4 lowers the due to 40 and is recorded as Sgsryhje; the header rate stays 10.
    QTest::newRow("cash, discount 4") << PaymentMethod::Cash << QString() << QString() << u"4"_s << 10.0 << u"40"_s
        << u"4"_s << u"0"_s << QString() << plain << plainMeat << plainFish << beer
        << QStringList{u"44"_s, u"优惠金额："_s, u"4"_s, u"优惠后总金额:"_s, u"40"_s, total};
    // The empty discount passes as zero, giving the same header and labels as discount 0.
    QTest::newRow("empty discount reads 0") << PaymentMethod::Cheque << QString() << QString() << QString() << 10.0
        << u"44"_s << u"0"_s << u"0"_s << QString() << plain << plainMeat << plainFish << beer
        << QStringList{u"44"_s, {}, {}, {}, {}, total};
    // Manual rate 8: discountable lines (and the returned fish) at 8, beer and
    // the line without a category (1) not. 20 + 20 - 6.4 + 4.8 + 1 = 39.4.
    QTest::newRow("manual rate 8") << PaymentMethod::BankCard << u"8"_s << QString() << u"0.4"_s << 8.0 << u"39"_s
        << u"0.4"_s << u"0"_s << QString() << QStringList{u"20"_s, u"13.6"_s, u"4.8"_s}
        << QStringList{u"8"_s, u"20"_s, u"20"_s} << QStringList{u"8"_s, u"-6.4"_s, u"6.4"_s} << beer
        << QStringList{u"39.4"_s, u"优惠金额："_s, u"0.4"_s, u"优惠后总金额:"_s, u"39"_s, total};
    // A manual rate of 10 changes no amount, so the row matches cash at discount 0.
    QTest::newRow("manual rate 10 keeps the amounts") << PaymentMethod::Hospitality << u"10"_s << QString() << u"0"_s
        << 10.0 << u"44"_s << u"0"_s << u"0"_s << QString() << plain << plainMeat << plainFish << beer
        << QStringList{u"44"_s, {}, {}, {}, {}, total};
    // Unit rate 9: 22.5 + 20 - 7.2 + 5.4 + 1 = 41.7; the header keeps rate 10.
    QTest::newRow("sign-bill, unit rate 9") << PaymentMethod::SignBill << QString() << u"D01 华兴公司"_s << u"0"_s
        << 10.0 << u"41.7"_s << u"0"_s << u"0"_s << u"D01"_s << QStringList{u"20"_s, u"15.3"_s, u"5.4"_s}
        << QStringList{u"9"_s, u"22.5"_s, u"22.5"_s} << QStringList{u"9"_s, u"-7.2"_s, u"7.2"_s} << beer
        << QStringList{u"41.7"_s, {}, {}, {}, {}, u"折扣后总金额"_s};
    // Vouchers are part of the payment: the header keeps the full total.
    QTest::newRow("cash plus vouchers 10") << PaymentMethod::CashPlusVoucher << QString() << QString() << u"10"_s
        << 10.0 << u"44"_s << u"0"_s << u"10"_s << QString() << plain << plainMeat << plainFish << beer
        << QStringList{u"44"_s, u"其中赠卷金额"_s, u"10"_s, u"优惠后总金额:"_s, u"44"_s, total};
    QTest::newRow("credit") << PaymentMethod::Credit << QString() << QString() << u"0"_s << 10.0 << u"44"_s << u"0"_s
        << u"0"_s << QString() << plain << plainMeat << plainFish << beer
        << QStringList{u"44"_s, {}, {}, {}, {}, total};
}

void TestPosting::billOfOneTable()
{
    QFETCH(PaymentMethod, method);
    QFETCH(QString, rate);
    QFETCH(QString, unit);
    QFETCH(QString, discount);
    QFETCH(double, zkd);
    QFETCH(QString, due);
    QFETCH(QString, other);
    QFETCH(QString, vouchers);
    QFETCH(QString, khkh);
    QFETCH(QStringList, categories);
    QFETCH(QStringList, meat);
    QFETCH(QStringList, fish);
    QFETCH(QStringList, beer);
    QFETCH(QStringList, labels);

    standardBill();
    db::Query q(db());
    // The unit row is inserted for every row, but only the sign-bill row names it through
    // unitItem.
    q.setSql(u"insert into qddwb (dwbh, dwmc, zkd) values ('D01', '华兴公司', 9)"_s);
    q.exec();
    CheckoutInput in = input(method, discount);
    // A manual discount is ticked only for the rows that carry a rate.
    in.manualDiscount = !rate.isEmpty();
    in.rateText = rate;
    in.unitItem = unit;
    // The invoice amount of 30 is expected back as the header's fpje in every row.
    in.invoice = true;
    in.invoiceText = u"30"_s;
    const auto result = post(in);
    QCOMPARE(result.outcome, PostingOutcome::Posted);

    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb"_s), 1);
    // A one-table bill keeps the serial the table was opened with.
    QCOMPARE(headerText(u"reallsh"_s), u"XH26031500900001"_s);
    QCOMPARE(headerText(u"jzfs"_s), checkout::paymentMethodText(method));
    QCOMPARE(headerReal(u"zkd"_s), zkd);
    QCOMPARE(headerMoney(u"xsje"_s), money(u"44"_s));
    QCOMPARE(headerMoney(u"zkhje"_s), money(due));
    QCOMPARE(headerMoney(u"Sgsryhje"_s), money(other));
    QCOMPARE(headerMoney(u"zjje"_s), money(vouchers));
    // lsxje stays an empty Money in every row.
    QCOMPARE(headerMoney(u"lsxje"_s), Money());
    QCOMPARE(headerMoney(u"fpje"_s), money(u"30"_s));
    QCOMPARE(headerText(u"khkh"_s), khkh);
    QCOMPARE(headerMoney(u"btje"_s), money(categories.at(0)));
    QCOMPARE(headerMoney(u"cbje"_s), money(categories.at(1)));
    QCOMPARE(headerMoney(u"qtje"_s), money(categories.at(2)));
    QCOMPARE(headerText(u"sfybz"_s), u"否"_s);
    // nyf is checked as the year and month of Now.
    QCOMPARE(headerText(u"nyf"_s), u"202603"_s);
    QVERIFY(headerText(u"zhsxsje"_s).isEmpty());
    // The first line by category then iid: the one without a category.
    QCOMPARE(headerText(u"fjh"_s), u"A01"_s);
    QCOMPARE(headerText(u"fjmc"_s), u"A01 大厅"_s);
    QCOMPARE(headerText(u"sgdh"_s), u"S-A01"_s);
    QCOMPARE(headerMoney(u"yfhdj"_s), money(u"1"_s));
    QCOMPARE(headerText(u"jzr"_s), u"收银甲"_s);
    QCOMPARE(headerText(u"djrq"_s), u"2026-03-15 00:00:00"_s);

    const QStringList columns{u"zkd"_s, u"zkhje"_s, u"zkdj"_s};
    // The three columns zkd, zkhje and zkdj are compared in turn for each of the three items.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(settled(u"红烧肉"_s, columns.at(i)), meat.at(i));
        QCOMPARE(settled(u"鱼"_s, columns.at(i)), fish.at(i));
        QCOMPARE(settled(u"啤酒"_s, columns.at(i)), beer.at(i));
    }
    QCOMPARE(settled(u"红烧肉"_s, u"jzfs"_s), checkout::paymentMethodText(method));
    QCOMPARE(settled(u"红烧肉"_s, u"reallsh"_s), u"XH26031500900001"_s);
    QCOMPARE(settled(u"红烧肉"_s, u"djrq"_s), u"2026-03-15 00:00:00"_s);

    const QHash<QString, QString> &l = result.bill.labels;
    const QStringList names{u"qsdje"_s, u"QRLabel22"_s, u"qyfje"_s, u"QRLabel24"_s, u"qzl"_s, u"QRLabel23"_s};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(l.value(names.at(i)), labels.at(i));
    QCOMPARE(l.value(u"qzdlsh"_s), u"XH26031500900001"_s);
    QCOMPARE(l.value(u"qrfjh"_s), u"A01"_s);
    QCOMPARE(l.value(u"qrsj"_s), u"2026-03-15 18:05:00"_s);
    QCOMPARE(l.value(u"QRLabel5"_s), u"折扣点"_s);
    QCOMPARE(l.value(u"qgsmc"_s), u"本店名称"_s);
    QCOMPARE(l.value(u"qrs"_s), u"4"_s);
    // A sign-bill shows its unit text after the method name; every other method shows its text
    // alone.
    QCOMPARE(l.value(u"qrzt"_s), method == PaymentMethod::SignBill ? u"签单    D01 华兴公司"_s
                                                                   : checkout::paymentMethodText(method));
    // In capitals the amount the guest pays.
    QCOMPARE(l.value(u"qdx"_s), checkout::amountInCapitals(result.bill.due));
    // One worked case: for cash with discount 4 the due is 40, and this is its expected capitals
    // text.
    if (discount == u"4"_s && method == PaymentMethod::Cash)
        QCOMPARE(l.value(u"qdx"_s), u"肆拾元整"_s);
    QVERIFY(!result.bill.cardForm);
    // Six open lines less the merged 红烧肉 make 5 bill lines, the first the line without a category.
    QCOMPARE(result.bill.lines.size(), 5);
    QCOMPARE(result.bill.lines.first().xmmc, u"纸巾"_s);
}

// Lines of one item at one price fold into the first by iid, whatever table;
// the deleted line does not reach the settled lines.
void TestPosting::likeLinesMerge()
{
    standardBill();
    db::Query q(db());
    q.setSql(u"select iid from ftjzmxlsb where xmmc = '红烧肉' order by iid"_s);
    q.open();
    // The iids of the two 红烧肉 work lines, read before the posting so the merge can be traced to
    // the first of them.
    const qint64 first = q.integer(u"iid"_s);
    q.next();
    const qint64 second = q.integer(u"iid"_s);

    QCOMPARE(post(input(PaymentMethod::Cash)).outcome, PostingOutcome::Posted);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb"_s), 5);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb where xmmc = '红烧肉'"_s), 1);
    // count() reads the single value under the expr1001 alias, so it returns the settled line's
    // iid here, not a count.
    QCOMPARE(count(u"select iid as expr1001 from ftxhmxb where xmmc = '红烧肉'"_s), first);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb where iid = %1"_s.arg(second)), 0);
    QCOMPARE(settled(u"红烧肉"_s, u"sl"_s), u"1"_s);
    QCOMPARE(settled(u"红烧肉"_s, u"xsje"_s), u"25"_s);
    QCOMPARE(settled(u"红烧肉"_s, u"xmmcbz"_s), u"红烧肉"_s);
    // The settled lines add up to the total.
    db::Query sum(db());
    sum.setSql(u"select sum(xsje) as expr1001 from ftxhmxb"_s);
    sum.open();
    // The five settled lines still sum to the 44 of the six lines.
    QCOMPARE(sum.money(u"expr1001"_s), money(u"44"_s));
}

// A gift, a return and a line at another price stay apart from the charged
// lines of the item, on the settled lines and on the bill.
void TestPosting::onlyAlikeLinesMerge()
{
    addItem(u"青菜"_s, Kitchen, true);
    // 3 x 12 = 36, a gift of 0, a return of -12, another 12 and a line at price 10: 36 + 0 - 12 +
    // 12 + 10 = 46.
    openTable(u"A01"_s, u"XH26031500900001"_s,
              {{u"青菜"_s, Kitchen, 3, u"12"_s, u"36"_s, {}, {}},
               {u"青菜"_s, Kitchen, 1, u"12"_s, u"0"_s, {}, {}},
               {u"青菜"_s, Kitchen, -1, u"12"_s, u"-12"_s, {}, {}},
               {u"青菜"_s, Kitchen, 1, u"12"_s, u"12"_s, {}, {}},
               {u"青菜"_s, Kitchen, 1, u"10"_s, u"10"_s, {}, {}}});
    db::Query q(db());
    // The gift is marked after openTable, which writes every line's xmmcbz as the bare item name;
    // only the gift has xsje 0.
    q.setSql(u"update ftxhmxlsb set xmmcbz = '青菜(赠送)' where xsje = 0"_s);
    q.exec();
    prepare(u"A01"_s);
    CheckoutInput in = input(PaymentMethod::Cash);
    in.totalText = u"46"_s;
    const auto result = post(in);
    QCOMPARE(result.outcome, PostingOutcome::Posted);
    QStringList printed;
    for (const checkout::BillLine &l : result.bill.lines)
        printed << u"%1 %2 x %3 = %4"_s.arg(l.xmmcbz, l.yfhdj.toPlainString(), QString::number(l.sl),
                                            l.xsje.toPlainString());
    printed.sort();
    // The two charged 12 lines fold into 4 x 12 = 48; the gift, the return and the line at 10 each
    // stay apart.
    QCOMPARE(printed, (QStringList{u"青菜 10 x 1 = 10"_s, u"青菜 12 x 4 = 48"_s, u"青菜(赠送) 12 x 1 = 0"_s,
                                   u"青菜(退单) 12 x -1 = -12"_s}));
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb"_s), 4);
    QCOMPARE(headerMoney(u"zkhje"_s), money(u"46"_s));
}

// The dialog re-rated the lines for a card, then the cashier chose cash: the
// lines are settled at their full amounts, as the header and the bill say.
void TestPosting::rateOfAnotherMethodDoesNotStay()
{
    addItem(u"A"_s, Kitchen, true);
    addItem(u"B"_s, Bar, false);
    openTable(u"A01"_s, u"XH26031500900001"_s,
              {{u"A"_s, Kitchen, 1, u"50"_s, u"50"_s, u"40"_s, {}}, {u"B"_s, Bar, 1, u"20"_s, u"20"_s, {}, {}}});
    prepare(u"A01"_s);
    CheckoutInput in = input(PaymentMethod::Cash);
    in.totalText = u"70"_s;
    const auto result = post(in);
    QCOMPARE(result.outcome, PostingOutcome::Posted);
    // Cash settles A back at rate 10 and its full 50, so the kitchen sum cbje is 50 and the header
    // 50 + 20 = 70.
    QCOMPARE(settled(u"A"_s, u"zkd"_s), u"10"_s);
    QCOMPARE(settled(u"A"_s, u"zkhje"_s), u"50"_s);
    QCOMPARE(headerMoney(u"zkhje"_s), money(u"70"_s));
    QCOMPARE(headerMoney(u"cbje"_s), money(u"50"_s));
    Money printed;
    for (const checkout::BillLine &l : result.bill.lines)
        printed += l.zkhje;
    QCOMPARE(printed, money(u"70"_s));
}

void TestPosting::oneAndTwoTables()
{
    standardBill();
    // B02 adds 25 of meat and 9 of tea to A01's 44, making 78; C03 is opened but never prepared in
    // the first posting.
    openTable(u"B02"_s, u"XH26031500900002"_s, {{u"红烧肉"_s, Kitchen, 1, u"25"_s, u"25"_s, {}, {}},
                                                 {u"茶位"_s, Other, 3, u"3"_s, u"9"_s, {}, {}}});
    openTable(u"C03"_s, u"XH26031500900003"_s, {{u"啤酒"_s, Bar, 1, u"5"_s, u"5"_s, {}, {}}});
    prepare(u"B02"_s);

    CheckoutInput in = input(PaymentMethod::Cash);
    in.totalText = u"78"_s;
    const auto result = post(in);
    QCOMPARE(result.outcome, PostingOutcome::Posted);
    // One new serial for the lines, the header and the commission; stored once.
    const QString serial = u"XH26031500900004"_s;
    QCOMPARE(result.bill.billNo, serial);
    QVERIFY(result.bill.severalTables);
    // Four serials: the three from openTable and one drawn for the two-table bill, stored once.
    QCOMPARE(count(u"select count(*) as expr1001 from zdlshb"_s), 4);
    QCOMPARE(count(u"select count(*) as expr1001 from zdlshb where zdlsh = '%1'"_s.arg(serial)), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb where reallsh = '%1'"_s.arg(serial)), 5);
    // B02's meat merges with A01's (same item and price), giving quantity 2, and its tea with
    // A01's: 6 + 9 = 15.
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb"_s), 5);  // B02's meat and tea merged in
    QCOMPARE(count(u"select count(*) as expr1001 from ygtcb where zdlsh <> '%1'"_s.arg(serial)), 0);
    QCOMPARE(headerText(u"reallsh"_s), serial);
    QCOMPARE(headerText(u"fjh"_s), u"A01"_s);
    QCOMPARE(headerMoney(u"zkhje"_s), money(u"78"_s));
    QCOMPARE(settled(u"红烧肉"_s, u"sl"_s), u"2"_s);
    QCOMPARE(settled(u"茶位"_s, u"xsje"_s), u"15"_s);

    // Both tables free, their open lines and the work tables gone; C03 untouched.
    QCOMPARE(count(u"select count(*) as expr1001 from ftb where fjzt = '空闲'"_s), 2);
    QCOMPARE(count(u"select count(*) as expr1001 from ftb where fjh = 'C03' and fjzt = '占用'"_s), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxlsb"_s), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from ftjzmxlsb"_s), 0);
    QCOMPARE(count(u"select count(*) as expr1001 from zbjzfjb"_s), 0);
    // The table keeps its other columns.
    QCOMPARE(count(u"select count(*) as expr1001 from ftb where fjh = 'A01' and Zdlsh = 'XH26031500900001'"_s), 1);
    // B02's lines merged into A01's: its serial is on no settled line, but the
    // bill records both tables' serials.
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhmxb where zdlsh = 'XH26031500900002'"_s), 0);
    QCOMPARE(settledSerials(), (QStringList{serial + u"|A01|XH26031500900001"_s, serial + u"|B02|XH26031500900002"_s}));

    // A one-table bill keeps the table's serial and stores none.
    prepare(u"C03"_s);
    CheckoutInput c = input(PaymentMethod::Cash);
    c.totalText = u"5"_s;
    c.firstTableNo = u"C03"_s;
    // C03 alone posts under its own serial and draws none, so zdlshb still holds four rows.
    QCOMPARE(post(c).bill.billNo, u"XH26031500900003"_s);
    QCOMPARE(count(u"select count(*) as expr1001 from zdlshb"_s), 4);
    QVERIFY(settledSerials().contains(u"XH26031500900003|C03|XH26031500900003"_s));
}

// ---------------------------------------------------------------------------
// Member cards

void TestPosting::memberCard_data()
{
    QTest::addColumn<QString>("rate");         // card type zk
    QTest::addColumn<QString>("balance");
    QTest::addColumn<bool>("reRated");         // the dialog re-rated the lines at the card number
    QTest::addColumn<QString>("amount");       // xsje of the discountable, point-earning line
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("charge");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("lineAmount");   // zkhje of that line after the posting
    QTest::addColumn<QString>("after");        // balance after

    // Balance 100; rate 8, 10 points per 100; line A 50.00 (40.00 re-rated),
    // line B 20.00 takes no discount and earns no points.
    QTest::newRow("worked example") << u"8"_s << u"100"_s << true << u"50"_s << u"0"_s << u"60"_s << 4.0 << u"40"_s
                                    << u"40"_s;
    // The discount 5 lowers the charge to 55, so 45 is left on the card.
    QTest::newRow("discount 5") << u"8"_s << u"100"_s << true << u"50"_s << u"5"_s << u"55"_s << 4.0 << u"40"_s
                                << u"45"_s;
    // The charge and line A still come out at 60 and 40, but the points are 5, as 10 per 100 of
    // A's unrated 50.
    QTest::newRow("lines not re-rated yet") << u"8"_s << u"100"_s << false << u"50"_s << u"0"_s << u"60"_s << 5.0
                                            << u"40"_s << u"40"_s;
    QTest::newRow("balance exactly the charge") << u"8"_s << u"60"_s << true << u"50"_s << u"0"_s << u"60"_s << 4.0
                                                << u"40"_s << u"0"_s;
    // 20 at rate 8.5 is 17; 17 + 20 = 37 leaves 63, and 10 per 100 of 17 is 1.7 points.
    QTest::newRow("rate 8.5") << u"8.5"_s << u"100"_s << true << u"20"_s << u"0"_s << u"37"_s << 1.7 << u"17"_s
                              << u"63"_s;
    QTest::newRow("rate 10") << u"10"_s << u"100"_s << true << u"20"_s << u"0"_s << u"40"_s << 2.0 << u"20"_s
                             << u"60"_s;
    // 10.125 + 20 = 30.125: the charge and the balance test both take 30.12.
    QTest::newRow("sum with three decimals") << u"8.1"_s << u"30.12"_s << true << u"12.5"_s << u"0"_s << u"30.12"_s
                                             << 1.0125 << u"10.125"_s << u"0"_s;
}

void TestPosting::memberCard()
{
    QFETCH(QString, rate);
    QFETCH(QString, balance);
    QFETCH(bool, reRated);
    QFETCH(QString, amount);
    QFETCH(QString, discount);
    QFETCH(QString, charge);
    QFETCH(double, points);
    QFETCH(QString, lineAmount);
    QFETCH(QString, after);

    addItem(u"A"_s, Kitchen, true, true, u"0"_s, false);
    addItem(u"B"_s, Bar, false, false);
    // With reRated the line's zkhje is what CheckoutPosting::discounted gives at the card's rate,
    // as if the dialog had already re-rated it.
    const QString rated = reRated ? CheckoutPosting::discounted(money(amount), rate.toDouble()).toPlainString()
                                  : amount;
    openTable(u"A01"_s, u"XH26031500900001"_s,
              {{u"A"_s, Kitchen, 1, amount, amount, rated, {}}, {u"B"_s, Bar, 1, u"20"_s, u"20"_s, {}, {}}});
    prepare(u"A01"_s);
    addCardType(u"金卡"_s, rate, u"10"_s, true);
    addCard(u"8001"_s, u"金卡"_s, true, balance, u"246"_s);

    CheckoutInput in = input(PaymentMethod::StoredValueCard, discount);
    // The total is the line's amount plus B's 20.
    in.totalText = (money(amount) + money(u"20"_s)).toPlainString();
    // The card number is sent padded with spaces, while the rows are checked for the bare 8001.
    in.cardNo = u" 8001 "_s;
    in.cardPassword = u"246"_s;
    in.holderName = u"赵六"_s;
    const auto result = post(in);
    QCOMPARE(result.outcome, PostingOutcome::Posted);

    QCOMPARE(settled(u"A"_s, u"zkd"_s), rate == u"10"_s ? u"10"_s : QString::number(rate.toDouble()));
    QCOMPARE(settled(u"A"_s, u"zkhje"_s), lineAmount);
    // B takes no discount, so it settles at rate 10 and its full 20, yet still carries the card
    // number.
    QCOMPARE(settled(u"B"_s, u"zkd"_s), u"10"_s);
    QCOMPARE(settled(u"B"_s, u"zkhje"_s), u"20"_s);
    QCOMPARE(settled(u"B"_s, u"khkh"_s), u"8001"_s);
    QCOMPARE(headerReal(u"zkd"_s), rate.toDouble());
    QCOMPARE(headerMoney(u"zkhje"_s), money(charge));
    QCOMPARE(headerMoney(u"xsje"_s), money(in.totalText));
    QCOMPARE(headerMoney(u"Sgsryhje"_s), money(discount));
    QCOMPARE(headerText(u"khkh"_s), u"8001"_s);

    db::Query q(db());
    q.setSql(u"select ye, kdhzjf from fkb where khkh = '8001'"_s);
    q.open();
    QCOMPARE(q.money(u"ye"_s), money(after));
    // The card started with 10 points from addCard, so the earned points are added to that.
    QVERIFY(qFuzzyCompare(q.real(u"kdhzjf"_s), 10 + points));
    q.setSql(u"select reallsh, khkh, bcjf, czy from xfjfhzb"_s);
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.text(u"reallsh"_s), u"XH26031500900001"_s);
    QVERIFY(qFuzzyCompare(q.real(u"bcjf"_s), points));
    q.setSql(u"select * from xhpzhhz"_s);
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.text(u"xhpzh"_s), u"XH26031500900001"_s);
    QCOMPARE(q.money(u"yhhje"_s), money(charge));
    QCOMPARE(q.money(u"yye"_s), money(balance));
    QCOMPARE(q.money(u"xye"_s), money(after));
    QCOMPARE(q.money(u"xhje"_s), money(in.totalText));
    QCOMPARE(q.real(u"kzk"_s), rate.toDouble());
    QCOMPARE(q.text(u"kbz"_s), u"是"_s);
    QCOMPARE(q.text(u"khmc"_s), u"赵六"_s);
    QCOMPARE(q.text(u"xhzt"_s), u"正常消费"_s);
    QCOMPARE(q.text(u"djh"_s), u"S-A01"_s);
    // The card row's drq is the desk's business date, a day before Now.
    QCOMPARE(q.text(u"drq"_s), u"2026-03-14 00:00:00"_s);

    const QHash<QString, QString> &l = result.bill.labels;
    QVERIFY(result.bill.cardForm);
    QCOMPARE(l.value(u"qfykh"_s), u"8001"_s);
    QCOMPARE(l.value(u"QRLabel25"_s), u"原余额："_s);
    QCOMPARE(l.value(u"qyye"_s), money(balance).toPlainString());
    QCOMPARE(l.value(u"qxye"_s), money(after).toPlainString());
    QCOMPARE(l.value(u"qsdje"_s), money(charge).toPlainString());
    // With discount 0 the discount and change labels stay empty; otherwise they show the discount
    // and the charge.
    QCOMPARE(l.value(u"qyfje"_s), discount == u"0"_s ? QString() : discount);
    QCOMPARE(l.value(u"qzl"_s), discount == u"0"_s ? QString() : money(charge).toPlainString());
}

void TestPosting::discountCardMovesNoMoney()
{
    addItem(u"A"_s, Kitchen, true, true);
    openTable(u"A01"_s, u"XH26031500900001"_s, {{u"A"_s, Kitchen, 1, u"20"_s, u"20"_s, {}, {}}});
    prepare(u"A01"_s);
    // Rate 9, no points and no password: 20 at rate 9 is 18, the balance stays 0 and the 10
    // starting points stay.
    addCardType(u"银卡"_s, u"9"_s, u"0"_s, false);
    addCard(u"9001"_s, u"银卡"_s, false, u"0"_s);

    CheckoutInput in = input(PaymentMethod::DiscountCard);
    in.totalText = u"20"_s;
    in.cardNo = u"9001"_s;
    // The type asks for no password, so any text passes.
    in.cardPassword = u"any text"_s;  // the type asks for none
    const auto result = post(in);
    QCOMPARE(result.outcome, PostingOutcome::Posted);
    QCOMPARE(headerMoney(u"zkhje"_s), money(u"18"_s));
    QCOMPARE(count(u"select count(*) as expr1001 from fkb where ye = 0 and kdhzjf = 10"_s), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from xfjfhzb"_s), 0);  // points rate 0
    QCOMPARE(count(u"select count(*) as expr1001 from xhpzhhz where yye = 0 and xye = 0 and yhhje = 180000"_s), 1);
    QCOMPARE(result.bill.labels.value(u"QRLabel25"_s), QString());
    QCOMPARE(result.bill.labels.value(u"qyye"_s), QString());
    QCOMPARE(result.bill.labels.value(u"qxye"_s), QString());
}

void TestPosting::pointsAreExact_data()
{
    QTest::addColumn<QStringList>("amounts");  // zkhje of the point-earning lines
    QTest::addColumn<QString>("pointsPerHundred");
    QTest::addColumn<double>("points");
    // 10.1 + 20.2 + 30.3 = 60.6 at 10 per 100 is 6.06.
    QTest::newRow("three lines at 10") << QStringList{u"10.1"_s, u"20.2"_s, u"30.3"_s} << u"10"_s << 6.06;
    QTest::newRow("tenths at 10") << QStringList{u"0.1"_s, u"0.2"_s, u"0.3"_s} << u"10"_s << 0.06;
    QTest::newRow("rate with a decimal") << QStringList{u"33.3"_s, u"66.7"_s} << u"3.3"_s << 3.3;
    // 12.345 at 1 per 100 is 0.12345, whose half goes to the even 0.1234; 12.355 gives 0.12355,
    // rounded up to 0.1236.
    QTest::newRow("a half to even, down") << QStringList{u"12.345"_s} << u"1"_s << 0.1234;
    QTest::newRow("a half to even, up") << QStringList{u"12.355"_s} << u"1"_s << 0.1236;
    // 0.0051 at 1 per 100 is 0.000051, beyond the half of the fourth decimal, so 0.0001.
    QTest::newRow("beyond a half") << QStringList{u"0.0051"_s} << u"1"_s << 0.0001;
}

// The points of a bill are the exact sum at the card type's rate, rounded
// once, half to even, to the four decimals points are kept at, and stored as
// the double nearest to that, whatever order the lines are read in.
void TestPosting::pointsAreExact()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, pointsPerHundred);
    QFETCH(double, points);
    QList<LineSpec> lines;
    Money total;
    for (int i = 0; i < amounts.size(); ++i) {
        const QString item = u"P"_s + QString::number(i);
        // The items take no discount but earn points, and the type's rate is 10, so each line's
        // points come from its full amount.
        addItem(item, Kitchen, false, true);
        lines.append({item, Kitchen, 1, amounts.at(i), amounts.at(i), {}, {}});
        total += money(amounts.at(i));
    }
    openTable(u"A01"_s, u"XH26031500900001"_s, lines);
    prepare(u"A01"_s);
    addCardType(u"银卡"_s, u"10"_s, pointsPerHundred, false);
    addCard(u"9001"_s, u"银卡"_s, false, u"0"_s);

    CheckoutInput in = input(PaymentMethod::DiscountCard);
    in.totalText = total.toPlainString();
    in.cardNo = u"9001"_s;
    QCOMPARE(post(in).outcome, PostingOutcome::Posted);
    db::Query q(db());
    q.setSql(u"select bcjf from xfjfhzb"_s);
    q.open();
    // The doubles are compared exactly: the stored points and CheckoutPosting::pointsFor on the
    // summed total must both be the nearest double.
    QCOMPARE(q.real(u"bcjf"_s), points);
    QCOMPARE(CheckoutPosting::pointsFor(total, pointsPerHundred.toDouble()), points);
}

void TestPosting::shownPointsCanAllBeExchanged_data()
{
    QTest::addColumn<QStringList>("bills");  // the point-earning amount of each bill
    QTest::addColumn<QString>("shown");
    // 41 and 82 at 10 per 100 earn 4.1 and 8.2, shown together as 12.3.
    QTest::newRow("41 and 82 at 10") << QStringList{u"41"_s, u"82"_s} << u"12.3"_s;
    QTest::newRow("1 and 2 at 10") << QStringList{u"1"_s, u"2"_s} << u"0.3"_s;
}

// Points earned on several bills whose sum is no exact binary number: all of
// what the exchange window shows can be exchanged, nothing is left below it,
// and a reversal gives back exactly what was taken.
void TestPosting::shownPointsCanAllBeExchanged()
{
    QFETCH(QStringList, bills);
    QFETCH(QString, shown);
    addCardType(u"银卡"_s, u"10"_s, u"10"_s, false);
    addCard(u"9001"_s, u"银卡"_s, false, u"0"_s);
    db::Query q(db());
    // The 10 points addCard gives are cleared, so the card holds only what the bills earn.
    q.setSql(u"update fkb set kdhzjf = 0"_s);
    q.exec();
    for (int i = 0; i < bills.size(); ++i) {
        // Each bill is a table of its own, A01 then A02, each opened under its own serial.
        const QString table = u"A0"_s + QString::number(i + 1);
        const QString item = u"P"_s + QString::number(i);
        addItem(item, Kitchen, false, true);
        openTable(table, u"XH2603150090000"_s + QString::number(i + 1), {{item, Kitchen, 1, bills.at(i), bills.at(i), {}, {}}});
        prepare(table);
        CheckoutInput in = input(PaymentMethod::DiscountCard);
        in.totalText = bills.at(i);
        in.cardNo = u"9001"_s;
        in.firstTableNo = table;
        in.firstTableName = table + u" 大厅"_s;
        QCOMPARE(post(in).outcome, PostingOutcome::Posted);
    }

    cards::CardPoints points(db());
    cards::PointsCard card;
    QCOMPARE(points.lookup(u"9001"_s, QString(), &card), cards::PointsLookupOutcome::Found);
    QCOMPARE(cards::pointsText(card.points), shown);
    // The exchange asks for exactly the points the lookup shows, so nothing may be left
    // afterwards.
    const cards::ExchangeRequest all{u"9001"_s, cards::pointsText(card.points), shown, QString(), card};
    const cards::ExchangeResult e = points.exchange(all, u"收银甲"_s, QDateTime(QDate(2026, 3, 15), QTime(11, 0)));
    QCOMPARE(e.outcome, cards::ExchangeOutcome::Exchanged);
    QCOMPARE(cards::pointsText(e.left), u"0"_s);
    // The stored double in full, as QCOMPARE of doubles would not tell 5.6e-17 from 0.
    const auto stored = [&] {
        q.setSql(u"select kdhzjf from fkb where khkh = '9001'"_s);
        q.open();
        // The 17 significant digits print the stored double in full.
        return QString::number(q.real(u"kdhzjf"_s), 'g', 17);
    };
    QCOMPARE(stored(), u"0"_s);

    // The newest exchange row is the one to reverse.
    q.setSql(u"select max(iid) as expr1001 from jfdhmxb"_s);
    q.open();
    QCOMPARE(points.reverse(q.integer(u"expr1001"_s)), cards::ReversalOutcome::Reversed);
    // The reversal must restore exactly the double nearest the shown value.
    QCOMPARE(stored(), QString::number(shown.toDouble(), 'g', 17));
}

void TestPosting::cardRefusals_data()
{
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("password");
    QTest::addColumn<PostingOutcome>("outcome");
    QTest::addColumn<QString>("message");

    QTest::newRow("wrong password") << PaymentMethod::StoredValueCard << u"8001"_s << u"000"_s
                                    << PostingOutcome::CardWrongPassword << u"卡号或密码不对！"_s;
    QTest::newRow("lost card, wrong password") << PaymentMethod::StoredValueCard << u"8002"_s << u"000"_s
                                               << PostingOutcome::CardWrongPassword << u"卡号或密码不对！"_s;
    QTest::newRow("lost card") << PaymentMethod::StoredValueCard << u"8002"_s << u"246"_s
                               << PostingOutcome::CardLost << u"此卡已挂失，不能消费！"_s;
    QTest::newRow("no such card") << PaymentMethod::StoredValueCard << u"7777"_s << QString()
                                  << PostingOutcome::CardNotFound << u"卡号不存在,不能消费！"_s;
    QTest::newRow("discount card as stored value") << PaymentMethod::StoredValueCard << u"9001"_s << QString()
                                                   << PostingOutcome::NotStoredValueCard << u"此卡不是储值卡！"_s;
    QTest::newRow("stored value as discount card") << PaymentMethod::DiscountCard << u"8001"_s << u"246"_s
                                                   << PostingOutcome::NotDiscountCard << u"此卡不是非储值卡！"_s;
    QTest::newRow("balance below the charge") << PaymentMethod::StoredValueCard << u"8003"_s << u"246"_s
                                              << PostingOutcome::InsufficientBalance << u"会员余额不足,请先充值！"_s;
    QTest::newRow("type without a row") << PaymentMethod::DiscountCard << u"9002"_s << QString()
                                        << PostingOutcome::CardTypeUnknown << u"此卡的卡类型不存在,不能消费！"_s;
}

void TestPosting::cardRefusals()
{
    QFETCH(PaymentMethod, method);
    QFETCH(QString, card);
    QFETCH(QString, password);
    QFETCH(PostingOutcome, outcome);
    QFETCH(QString, message);

    standardBill();
    addCardType(u"金卡"_s, u"8"_s, u"10"_s, true);
    addCardType(u"银卡"_s, u"9"_s, u"10"_s, false);
    addCard(u"8001"_s, u"金卡"_s, true, u"100"_s, u"246"_s);
    // 8002 has the right password but a lost flag; with a wrong password it reports the password,
    // not the loss.
    addCard(u"8002"_s, u"金卡"_s, true, u"100"_s, u"246"_s, u"Y"_s);
    addCard(u"8003"_s, u"金卡"_s, true, u"39.39"_s, u"246"_s);  // the bill at rate 8 comes to 39.40
    addCard(u"9001"_s, u"银卡"_s, false, u"0"_s);
    // 9002's type has no fyklxb row.
    addCard(u"9002"_s, u"铜卡"_s, false, u"0"_s);
    const QStringList before = snapshot();

    CheckoutInput in = input(method);
    in.cardNo = card;
    in.cardPassword = password;
    const auto result = post(in);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(CheckoutPosting::messageFor(result.outcome, method), message);
    // Each refusal leaves every posted table as it was and no transaction open.
    QCOMPARE(snapshot(), before);
    QVERIFY(!db().inTransaction());
}

// ---------------------------------------------------------------------------
// Refusals

void TestPosting::checksBeforeWriting_data()
{
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("rate");  // empty: no manual discount
    QTest::addColumn<QString>("discount");
    QTest::addColumn<PostingOutcome>("outcome");
    QTest::addColumn<bool>("untick");

    // A Separator with a ticked manual rate is refused for the manual rate, while None with a rate
    // and Separator without one report no method.
    QTest::newRow("separator with manual discount") << PaymentMethod::Separator << u"8"_s << u"0"_s
                                                    << PostingOutcome::ManualDiscountRefused << false;
    QTest::newRow("no method with manual discount") << PaymentMethod::None << u"8"_s << u"0"_s
                                                    << PostingOutcome::NoMethod << false;
    QTest::newRow("separator") << PaymentMethod::Separator << QString() << u"0"_s << PostingOutcome::NoMethod << false;
    QTest::newRow("rate no number") << PaymentMethod::Cash << u"8x"_s << u"0"_s << PostingOutcome::BadRate << false;
    QTest::newRow("negative rate") << PaymentMethod::Cash << u"-2"_s << u"0"_s << PostingOutcome::BadRate << false;
    QTest::newRow("manual discount on vouchers") << PaymentMethod::Voucher << u"8"_s << u"0"_s
                                                 << PostingOutcome::ManualDiscountRefused << false;
    // Only the stored-value refusal also asks to untick the manual discount.
    QTest::newRow("manual discount on a stored-value card") << PaymentMethod::StoredValueCard << u"8"_s << u"0"_s
                                                            << PostingOutcome::ManualDiscountRefused << true;
    QTest::newRow("manual discount on a sign-bill") << PaymentMethod::SignBill << u"8"_s << u"0"_s
                                                    << PostingOutcome::ManualDiscountRefused << false;
    QTest::newRow("discount above the total") << PaymentMethod::Cash << QString() << u"44.01"_s
                                              << PostingOutcome::BadDiscount << false;
    // Rate 5 makes 12.5 - 4 + 3 + 20 + 1 = 32.5, so a discount of 32.51 is above the total.
    QTest::newRow("discount above the manual total") << PaymentMethod::Cash << u"5"_s << u"32.51"_s
                                                     << PostingOutcome::BadDiscount << false;
    QTest::newRow("negative discount") << PaymentMethod::Cash << QString() << u"-1"_s << PostingOutcome::BadDiscount
                                       << false;
    // Vouchers of 45 pass the total of 44.
    QTest::newRow("vouchers above the total") << PaymentMethod::CashPlusVoucher << QString() << u"45"_s
                                              << PostingOutcome::BadDiscount << false;
    QTest::newRow("discount no number") << PaymentMethod::Cash << QString() << u"abc"_s << PostingOutcome::DiscountNotANumber
                                        << false;
    QTest::newRow("sign-bill without a unit") << PaymentMethod::SignBill << QString() << u"0"_s
                                              << PostingOutcome::UnitNotFound << false;
}

void TestPosting::checksBeforeWriting()
{
    QFETCH(PaymentMethod, method);
    QFETCH(QString, rate);
    QFETCH(QString, discount);
    QFETCH(PostingOutcome, outcome);
    QFETCH(bool, untick);

    standardBill();
    const QStringList before = snapshot();
    CheckoutInput in = input(method, discount);
    in.manualDiscount = !rate.isEmpty();
    in.rateText = rate;
    const auto result = post(in);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.untickManualDiscount, untick);
    QCOMPARE(snapshot(), before);
    QVERIFY(!db().inTransaction());
}

void TestPosting::failureAtEveryStatement_data()
{
    QTest::addColumn<PaymentMethod>("method");
    for (int m = 0; m < checkout::PaymentMethodCount; ++m) {
        if (m != int(PaymentMethod::Separator))
            QTest::newRow(qPrintable(checkout::paymentMethodText(PaymentMethod(m)))) << PaymentMethod(m);
    }
}

// Two tables (a drawn serial), commission, stock, a manual rate where the
// method takes one, the card's points and balance: a failure at any statement
// leaves every row as it was, and the posting then goes through.
void TestPosting::failureAtEveryStatement()
{
    QFETCH(PaymentMethod, method);
    standardBill();
    // B02's tea adds 9, so the total for the two tables is 53.
    openTable(u"B02"_s, u"XH26031500900002"_s, {{u"茶位"_s, Other, 3, u"3"_s, u"9"_s, {}, {}}});
    prepare(u"B02"_s);
    addCardType(u"金卡"_s, u"8"_s, u"10"_s, true);
    addCard(u"8001"_s, u"金卡"_s, true, u"100"_s, u"246"_s);
    // A card that is not stored value, of the same type and password, for the discount-card row.
    addCard(u"9001"_s, u"金卡"_s, false, u"0"_s, u"246"_s);
    db::Query q(db());
    q.setSql(u"insert into qddwb (dwbh, dwmc, zkd) values ('D01', '华兴公司', 9)"_s);
    q.exec();

    CheckoutInput in = input(method);
    in.totalText = u"53"_s;
    // A manual rate is ticked only for methods that take one.
    in.manualDiscount = checkout::takesManualDiscount(method);
    in.rateText = u"9"_s;
    in.unitItem = u"D01 华兴公司"_s;
    in.cardNo = method == PaymentMethod::DiscountCard ? u"9001"_s : u"8001"_s;
    in.cardPassword = u"246"_s;
    // The lock is acquired before the snapshot, so its row is part of the state every failed
    // posting must leave.
    checkout::CheckoutLock lock(db(), u"收银台1"_s, u"收银甲"_s);
    QCOMPARE(lock.acquire(Now), checkout::LockOutcome::Held);
    const QStringList before = snapshot();

    int failures = 0;
    // The statement failing is moved one further on each round until a posting goes through; each
    // failure must roll back every row.
    for (int n = 1;; ++n) {
        QVERIFY2(n < 100, "the posting never went through");
        db().failStatementNumber(n);
        const auto result = post(in, true, &lock);
        // The injected failure is cleared right after the posting, so the queries of snapshot()
        // run without it.
        db().clearInjectedFailures();
        if (result.outcome == PostingOutcome::Posted)
            break;
        ++failures;
        QCOMPARE(result.outcome, PostingOutcome::Failed);
        QVERIFY(!db().inTransaction());
        QCOMPARE(snapshot(), before);
    }
    // At least 12 statements must have failed in turn, so the loop did reach past the first few
    // statements.
    QVERIFY2(failures >= 12, qPrintable(QString::number(failures)));
    qInfo("%d statements failed in turn", failures);
    QVERIFY(snapshot() != before);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb"_s), 1);
    QCOMPARE(count(u"select count(*) as expr1001 from ftjzmxlsb"_s), 0);
    QCOMPARE(count(u"select count(*) as expr1001 from ftb where fjzt = '空闲'"_s), 2);
    // Three serials: A01's, B02's and the one drawn for the two-table bill.
    QCOMPARE(count(u"select count(*) as expr1001 from zdlshb"_s), 3);
    // The desk's lock ends with the checkout.
    QCOMPARE(count(u"select count(*) as expr1001 from syglsdb"_s), 0);
}

// A second OK, after a bill was posted and its print failed, finds no work
// lines and writes nothing.
void TestPosting::secondOkIsRefused()
{
    standardBill();
    QCOMPARE(post(input(PaymentMethod::Cash)).outcome, PostingOutcome::Posted);
    const QStringList after = snapshot();
    // The work lines were removed by the first posting, so the second finds none.
    const auto again = post(input(PaymentMethod::Cash));
    QCOMPARE(again.outcome, PostingOutcome::NoWorkLines);
    QCOMPARE(CheckoutPosting::messageFor(again.outcome, PaymentMethod::Cash), u"没有需要结帐的消费数据！"_s);
    QCOMPARE(snapshot(), after);
    QCOMPARE(count(u"select count(*) as expr1001 from ftxhhzb"_s), 1);
}

// While another workstation holds the cashier's desk, this one cannot settle.
// The desk gathered the table, then the table setup wrote it free: the
// posting is undone whole and says so.
void TestPosting::tableFreedMeanwhileRollsBack()
{
    standardBill();
    db::Query q(db());
    // A01 is written free after prepare, so the posting finds the table it gathered changed.
    q.setSql(u"update ftb set fjzt= :z where fjh= :h"_s);
    q.setParam(u"z"_s, u"空闲"_s);
    q.setParam(u"h"_s, u"A01"_s);
    q.exec();
    const QStringList before = snapshot();
    QCOMPARE(post(input(PaymentMethod::Cash)).outcome, PostingOutcome::TableChangedMeanwhile);
    QCOMPARE(snapshot(), before);
    QVERIFY(!CheckoutPosting::messageFor(PostingOutcome::TableChangedMeanwhile, PaymentMethod::Cash).isEmpty());
}

// A one-table bill is numbered by its lines' serial: lines that carry none
// (moved onto a table whose row held none) are refused, nothing is posted.
void TestPosting::lineWithoutSerialIsRefused_data()
{
    QTest::addColumn<QString>("lines");
    QTest::newRow("every line") << u"1 = 1"_s;
    QTest::newRow("a line after the first") << u"xmmc = '茶位'"_s;
}

void TestPosting::lineWithoutSerialIsRefused()
{
    QFETCH(QString, lines);
    standardBill();
    db::Query q(db());
    // The where clause comes from the data row; the check that the update matched at least one
    // line keeps the row from passing vacuously.
    q.setSql(u"update ftjzmxlsb set zdlsh = '' where "_s + lines);
    QVERIFY(q.exec() > 0);
    const QStringList before = snapshot();
    const auto result = post(input(PaymentMethod::Cash));
    QCOMPARE(result.outcome, PostingOutcome::NoBillNumber);
    // This overload of messageFor takes the whole result, not only the outcome.
    QCOMPARE(CheckoutPosting::messageFor(result, PaymentMethod::Cash),
             u"结帐的消费数据没有单号，不能结帐！请把此餐台退回餐台图，核对开台记录后再结帐。"_s);
    QCOMPARE(snapshot(), before);
}

void TestPosting::deskHeldElsewhere()
{
    standardBill();
    // Another desk holds the lock; mine is never acquired before being passed to the posting.
    checkout::CheckoutLock other(db(), u"收银台2"_s, u"收银乙"_s);
    QCOMPARE(other.acquire(Now), checkout::LockOutcome::Held);
    checkout::CheckoutLock mine(db(), u"收银台1"_s, u"收银甲"_s);
    const QStringList before = snapshot();
    const auto result = post(input(PaymentMethod::Cash), true, &mine);
    QCOMPARE(result.outcome, PostingOutcome::HeldElsewhere);
    QCOMPARE(snapshot(), before);
    other.release();
    // Once the other desk releases, the same lock lets the posting through.
    QCOMPARE(post(input(PaymentMethod::Cash), true, &mine).outcome, PostingOutcome::Posted);
}

void TestPosting::stockOnlyInStockMode_data()
{
    QTest::addColumn<bool>("stockMode");
    QTest::addColumn<double>("meat");
    QTest::addColumn<double>("beer");
    // In stock mode 红烧肉 goes from 10 to 9 (0.4 + 0.6) and beer from 10 to 6; otherwise both stay
    // at 10.
    QTest::newRow("stock mode") << true << 9.0 << 6.0;
    QTest::newRow("stock sheets only") << false << 10.0 << 10.0;
}

// 红烧肉 2 - 1 and 4 beers leave the stock; 茶位 is not stock-tracked and
// 鱼 has no stock row.
void TestPosting::stockOnlyInStockMode()
{
    QFETCH(bool, stockMode);
    QFETCH(double, meat);
    QFETCH(double, beer);
    standardBill();
    // A stock row for an item that is not stocked, which must stay at 10.
    addStock(u"茶位"_s, 10);
    QCOMPARE(post(input(PaymentMethod::Cash), stockMode).outcome, PostingOutcome::Posted);
    db::Query q(db());
    q.setSql(u"select xmmc, kcsl from cpkcb order by xmmc"_s);
    q.open();
    QHash<QString, double> stock;
    for (q.first(); !q.eof(); q.next())
        stock.insert(q.text(u"xmmc"_s), q.real(u"kcsl"_s));
    // Three rows: 红烧肉, beer and 茶位; 鱼 never had one.
    QCOMPARE(stock.size(), 3);
    QCOMPARE(stock.value(u"红烧肉"_s), meat);
    QCOMPARE(stock.value(u"啤酒"_s), beer);
    QCOMPARE(stock.value(u"茶位"_s), 10.0);
}

// A row per line of an item with commission: the merged meat (1 x 2) and the
// returned fish (-1 x 1.5); beer (0) gives none.
void TestPosting::commissionRows()
{
    standardBill();
    QCOMPARE(post(input(PaymentMethod::Cash)).outcome, PostingOutcome::Posted);
    db::Query q(db());
    q.setSql(u"select * from ygtcb order by xmmc"_s);
    q.open();
    // Two rows: the merged meat and the returned fish; beer has commission 0.
    QCOMPARE(q.recordCount(), 2);
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) {
        rows << QStringList{q.text(u"ygxm"_s), q.text(u"xmmc"_s), QString::number(q.real(u"sl"_s)),
                            q.money(u"dwtcje"_s).toPlainString(), q.money(u"ztcje"_s).toPlainString(),
                            q.text(u"rq"_s), q.text(u"zdlsh"_s), q.money(u"xmdj"_s).toPlainString()}
                    .join(u'|');
    }
    rows.sort();
    // Meat 1 x 2 = 2 at price 25; the fish -1 x 1.5 = -1.5 at price 8, each under A01's serial.
    QCOMPARE(rows, (QStringList{u"小李|红烧肉|1|2|2|2026-03-15 00:00:00|XH26031500900001|25"_s,
                                u"小李|鱼(退单)|-1|1.5|-1.5|2026-03-15 00:00:00|XH26031500900001|8"_s}));
}

// QTEST_MAIN creates the application object and runs every private slot of TestPosting.
QTEST_MAIN(TestPosting)
#include "tst_posting.moc"
