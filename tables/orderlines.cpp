/*
 * Writes and reads the order lines of a table (ftxhmxlsb) for OrderLines: adding an item,
 * deleting, returning or gifting a line, applying a set meal, saving the party details, and the
 * kitchen printing flags. Every line change goes through run, which wraps the work in
 * db::runTransaction for the table and first asks core::lineWriteAllowed whether lines may be
 * written against m_serial; work ending in anything but Done is rolled back. New lines copy the
 * party from the table row through lineOfTable and are written by insertLine with the next line
 * number. run keeps m_lastError and a connection message that messageOf prefers for Failed.
 */
#include "tables/orderlines.h"
#include "core/log.h"
#include "core/preparedtables.h"
#include "core/context.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "tables/tablestate.h"
#include "platform/decimal/typednumber.h"

#include <cmath>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tables {

namespace {

// Tolerance for comparing sums of double quantities: a difference like -1e-12 left by rounding
// still counts as zero, not as a partial return.
constexpr double QuantityEpsilon = 1e-9;

// Searched for anywhere in xmmcbz: returns are written with "(退单)" and gifts with "(赠送)" appended
// to the item name, so contains() finds both.
const QString ReturnMark = u"退单"_s;
const QString GiftMark = u"赠送"_s;

// The columns a new line is written with; the others stay empty.
struct NewLine {
    QString fjh, fjmc, zdlsh, reallsh, sgdh, fwy;
    qint64 rs = 0;
    QString xmmc, xmmcbz, pyjsm, dw, dl, xl, bz;
    double sl = 0;
    Money price;
    // When empty, zkdj is written as a null value rather than a price.
    std::optional<Money> zkdj;
    // Written to both xsje and zkhje, so a new line starts with no discount.
    Money amount;
    // The identity of the tablet dish the line takes back (a return of it):
    // it goes where the dish goes. None for every other line.
    QString pbbs;
    std::optional<qint64> pbhh;
};

void insertLine(db::Database &database, int xh, const NewLine &line, const QString &operatorName)
{
    db::Query q(database);
    q.setSql(u"insert into ftxhmxlsb(xh,Fjh,Fjmc,Zdlsh,reallsh,Sgdh,Rs,Djsj,Djrq,Czy,Xmmc,xmmcbz,Pyjsm,Sl,dw,"
             "Yfhdj,zkdj,Xsje,Zkhje,Zkd,Fwy,Dyf,dl,xl,bz,pbbs,pbhh) values(:xh,:fjh,:fjmc,:zdlsh,:reallsh,:sgdh,:rs,"
             ":djsj,:djrq,:czy,:xmmc,:xmmcbz,:pyjsm,:sl,:dw,:yfhdj,:zkdj,:xsje,:zkhje,10,:fwy,:dyf,:dl,:xl,:bz,:pbbs,"
             ":pbhh)"_s);
    // One call so the time and the date come from the same instant, even around midnight.
    const QDateTime now = core::now();
    q.setParam(u"xh"_s, xh);
    q.setParam(u"fjh"_s, line.fjh);
    q.setParam(u"fjmc"_s, line.fjmc);
    q.setParam(u"zdlsh"_s, line.zdlsh);
    q.setParam(u"reallsh"_s, line.reallsh);
    q.setParam(u"sgdh"_s, line.sgdh);
    q.setParam(u"rs"_s, line.rs);
    q.setDateTime(u"djsj"_s, now);
    q.setDate(u"djrq"_s, now.date());
    q.setParam(u"czy"_s, operatorName);
    q.setParam(u"xmmc"_s, line.xmmc);
    q.setParam(u"xmmcbz"_s, line.xmmcbz);
    q.setParam(u"pyjsm"_s, line.pyjsm);
    q.setParam(u"sl"_s, line.sl);
    q.setParam(u"dw"_s, line.dw);
    q.setMoney(u"yfhdj"_s, line.price);
    // A typed null stands in for the missing discounted price.
    if (line.zkdj)
        q.setMoney(u"zkdj"_s, *line.zkdj);
    else
        q.setParam(u"zkdj"_s, QVariant(QMetaType::fromType<qlonglong>()));
    q.setMoney(u"xsje"_s, line.amount);
    q.setMoney(u"zkhje"_s, line.amount);
    q.setParam(u"fwy"_s, line.fwy);
    // Every new line starts as not sent to the kitchen; unsentKitchenLines looks for 否 and
    // markSent sets 是.
    q.setParam(u"dyf"_s, u"否"_s);
    q.setParam(u"dl"_s, line.dl);
    q.setParam(u"xl"_s, line.xl);
    // A null bz stays null in the database, while an empty but non-null reason is written as empty
    // text; only writeReturn sets bz.
    if (line.bz.isNull())
        q.setParam(u"bz"_s, QVariant(QMetaType::fromType<QString>()));
    else
        q.setParam(u"bz"_s, line.bz);
    // pbbs is written only together with pbhh: without pbhh both columns are null, whatever pbbs
    // holds.
    if (line.pbhh) {
        q.setParam(u"pbbs"_s, line.pbbs);
        q.setParam(u"pbhh"_s, *line.pbhh);
    } else {
        q.setParam(u"pbbs"_s, QVariant(QMetaType::fromType<QString>()));
        q.setParam(u"pbhh"_s, QVariant(QMetaType::fromType<qlonglong>()));
    }
    q.exec();
}

// The party columns every new line copies from the table row.
NewLine lineOfTable(const db::Query &table, const QString &fjh)
{
    NewLine line;
    line.fjh = fjh;
    line.fjmc = table.text(u"fjmc"_s);
    line.zdlsh = table.text(u"Zdlsh"_s);
    // reallsh starts as the table's current serial; writeReturn replaces it with the returned
    // line's own.
    line.reallsh = line.zdlsh;
    line.sgdh = table.text(u"Sgdh"_s);
    // The party size comes from the table's xhrs.
    line.rs = table.integer(u"xhrs"_s);
    line.fwy = table.text(u"fwy"_s);
    return line;
}

} // namespace

// Zero is allowed, negatives and text typedNumber refuses are not: "0" gives 0, "-1" gives
// nothing.
std::optional<double> orderedQuantity(const QString &text)
{
    const auto value = exact::typedNumber(text);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

// Like orderedQuantity but also refuses zero: "0" gives nothing, "0.5" gives 0.5.
std::optional<double> positiveQuantity(const QString &text)
{
    const auto value = orderedQuantity(text);
    if (value && *value > 0)
        return value;
    return std::nullopt;
}

// Text that has the form of a plain decimal yet typedNumber refuses is taken as out of range,
// which lets add choose TooLarge over QuantityInvalid.
bool quantityBeyondRange(const QString &text)
{
    return exact::isPlainDecimal(text) && !exact::typedNumber(text);
}

OrderLines::OrderLines(db::Database &database, const QString &operatorName)
    : m_db(database), m_operator(operatorName)
{
}

QString OrderLines::allCategories()
{
    return u"所有类别"_s;
}

void OrderLines::searchItems(db::Query &query, const QString &pinyin, const QString &category)
{
    // The constant condition lets each optional filter below be appended with "and".
    QString sql = u"select * from sfxmb where 1=1"_s;
    // Trimmed and upper-cased to compare with upper(pyjsm); after escapeLike with '!' a typed % or
    // _ matches literally, and the trailing % makes it a prefix match, e.g. "gbj" becomes "GBJ%".
    const QString code = pinyin.trimmed().toUpper();
    if (!code.isEmpty())
        sql += u" and upper(pyjsm) like :pyjsm escape '!'"_s;
    // An empty category or the "all categories" entry adds no category filter.
    const bool oneCategory = !category.isEmpty() && category != allCategories();
    if (oneCategory)
        sql += u" and xl= :xl"_s;
    query.setSql(sql + u" order by xmmc"_s);
    if (!code.isEmpty())
        query.setParam(u"pyjsm"_s, db::escapeLike(code) + u'%');
    if (oneCategory)
        query.setParam(u"xl"_s, category);
    query.open();
}

QStringList OrderLines::categories()
{
    db::Query q(m_db);
    q.setSql(u"select distinct xl from sfxmb where xl is not null order by xl"_s);
    q.open();
    return q.texts(u"xl"_s);
}

bool OrderLines::lockedForCheckout(const QString &fjh)
{
    return core::preparedForCheckout(m_db, fjh);
}

QString OrderLines::serialOf(const QString &fjh)
{
    db::Query table(m_db);
    // Empty text when the table has no row.
    return readTable(table, fjh) ? table.text(u"Zdlsh"_s) : QString();
}

OrderOutcome OrderLines::run(const QString &fjh, const std::function<Change()> &work)
{
    // Cleared first so a message from an earlier call can't be shown for this one.
    m_connectionMessage.clear();
    try {
        const auto end = db::runTransaction(
            m_db, fjh,
            [this, &work](const QString &table) -> db::Attempt<Change> {
                // Checked inside the transaction on the table passed in; both refusals return
                // false, so nothing of this attempt is committed.
                switch (core::lineWriteAllowed(m_db, table, m_serial)) {
                case core::LineWrite::Allowed: break;
                case core::LineWrite::AtCheckoutDesk: return {OrderOutcome::LockedForCheckout, false};
                case core::LineWrite::NotTakingOrders: return {OrderOutcome::NotTakingOrders, false};
                }
                const Change change = work();
                // Otherwise whatever was written is rolled back.
                return {change, change.outcome == OrderOutcome::Done};
            });
        // On an error the failure is logged and its message kept; an Unknown ending, where the
        // commit may or may not have landed, gives OutcomeUnknown, any other gives Failed.
        if (end.error) {
            m_lastError = db::logCaught(lcOrders, u"changing the order of a table"_s, *end.error);
            m_connectionMessage = db::failureMessage(end, QString());
            return end.ending == db::Ending::Unknown ? OrderOutcome::OutcomeUnknown : OrderOutcome::Failed;
        }
        // Otherwise the outcome the work returned, committed only when it was Done.
        return end.result.outcome;
    } catch (const db::DbError &e) {
        // Inside a transaction of the caller's: it ends that one.
        m_lastError = db::logCaught(lcOrders, u"changing the order of a table"_s, e);
        m_connectionMessage = db::failureMessage(e, QString());
        return OrderOutcome::Failed;
    } catch (const std::overflow_error &) {
        return OrderOutcome::TooLarge;
    }
}

QString OrderLines::messageOf(OrderOutcome outcome, const QString &itemName) const
{
    // The connection message replaces the general text only for Failed.
    if (outcome == OrderOutcome::Failed && !m_connectionMessage.isEmpty())
        return m_connectionMessage;
    return messageFor(outcome, itemName);
}

bool OrderLines::readTable(db::Query &table, const QString &fjh)
{
    table.setSql(u"select * from ftb where fjh= :fjh"_s);
    table.setParam(u"fjh"_s, fjh);
    table.open();
    // The query stays open on the table's row so callers can read its columns.
    return !table.isEmpty();
}

bool OrderLines::readLine(db::Query &line, const QString &fjh, qint64 lineIid)
{
    // Matching fjh as well as iid means a line of another table is reported as missing.
    line.setSql(u"select * from ftxhmxlsb where iid= :iid and fjh= :fjh"_s);
    line.setParam(u"iid"_s, lineIid);
    line.setParam(u"fjh"_s, fjh);
    line.open();
    return !line.isEmpty();
}

int OrderLines::maxLineNumber(const QString &fjh)
{
    db::Query q(m_db);
    q.setSql(u"select max(xh) as expr1001 from ftxhmxlsb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, fjh);
    q.open();
    // Callers add 1 to this to number the next line.
    return int(q.integer(u"expr1001"_s));
}

// Sums sl over the table's lines of this item at this price, leaving gifted lines out; return
// lines carry negative quantities and subtract, so 3 ordered and 1 returned gives 2.
double OrderLines::paidQuantity(const QString &fjh, const QString &xmmc, Money price)
{
    db::Query q(m_db);
    q.setSql(u"select sum(sl) as expr1001 from ftxhmxlsb where fjh= :fjh and xmmc= :xmmc and yfhdj= :yfhdj "
             "and (xmmcbz is null or xmmcbz not like :gift escape '!')"_s);
    q.setParam(u"fjh"_s, fjh);
    q.setParam(u"xmmc"_s, xmmc);
    q.setMoney(u"yfhdj"_s, price);
    // The gift mark is escaped and wrapped in % so it matches anywhere in the name.
    q.setParam(u"gift"_s, u'%' + db::escapeLike(GiftMark) + u'%');
    q.open();
    return q.real(u"expr1001"_s);
}

// Adds the reason to tdyyb only when the same text and kind are not there yet; callers pass "T"
// for returns and "Z" for gifts, and it runs inside their transaction.
void OrderLines::rememberReason(const QString &reason, const QString &kind)
{
    db::Query q(m_db);
    q.setSql(u"select count(*) as expr1001 from tdyyb where nr= :nr and bz= :bz "_s);
    q.setParam(u"nr"_s, reason);
    q.setParam(u"bz"_s, kind);
    q.open();
    if (q.integer(u"expr1001"_s) > 0)
        return;
    q.setSql(u"insert into tdyyb(nr,bz) values(:nr,:bz )"_s);
    q.setParam(u"nr"_s, reason);
    q.setParam(u"bz"_s, kind);
    q.exec();
}

OrderOutcome OrderLines::add(const QString &fjh, const QString &tableText, qint64 itemIid, const QString &quantity)
{
    const QString typed = quantity.trimmed();
    // An empty quantity means one.
    const auto sl = orderedQuantity(typed.isEmpty() ? u"1"_s : typed);
    if (!sl)
        return quantityBeyondRange(typed) ? OrderOutcome::TooLarge : OrderOutcome::QuantityInvalid;
    return run(fjh, [&]() -> Change {
        db::Query item(m_db);
        item.setSql(u"select * from sfxmb where iid= :iid"_s);
        item.setParam(u"iid"_s, itemIid);
        item.open();
        if (item.isEmpty())
            return OrderOutcome::NoSuchItem;
        db::Query table(m_db);
        if (!readTable(table, fjh))
            return OrderOutcome::NoSuchTable;
        NewLine line = lineOfTable(table, fjh);
        // The caller's table text replaces the name read from the table row.
        line.fjmc = tableText;
        line.xmmc = item.text(u"xmmc"_s);
        // The shown name starts as the item name; returning or gifting adds a mark to it.
        line.xmmcbz = line.xmmc;
        line.pyjsm = item.text(u"Pyjsm"_s);
        line.dw = item.text(u"dw"_s);
        line.dl = item.text(u"dl"_s);
        line.xl = item.text(u"xl"_s);
        line.sl = *sl;
        // The line's price and its discounted price both come from the item's yhhdj.
        line.price = item.money(u"yhhdj"_s);
        line.zkdj = line.price;
        // For example 2 at 12.50 gives an amount of 25.00.
        line.amount = line.price.times(*sl);
        insertLine(m_db, maxLineNumber(fjh) + 1, line, m_operator);
        return OrderOutcome::Done;
    });
}

OrderOutcome OrderLines::deleteLine(const QString &fjh, qint64 lineIid)
{
    return run(fjh, [&] {
        db::Query line(m_db);
        if (!readLine(line, fjh, lineIid))
            return OrderOutcome::NoSuchLine;
        const double sl = line.real(u"Sl"_s);
        // Only positive, non-gift lines are checked: if the paid quantity minus this line is below
        // zero, part of it was returned. A line of 2 with a return of 1 leaves 1 paid, 1 - 2 = -1,
        // refused; with no return, 2 - 2 = 0, allowed.
        if (sl > 0 && !line.text(u"xmmcbz"_s).contains(GiftMark)
            && paidQuantity(fjh, line.text(u"Xmmc"_s), line.money(u"Yfhdj"_s)) - sl < -QuantityEpsilon)
            return OrderOutcome::ItemPartlyReturned;
        db::Query q(m_db);
        q.setSql(u"delete from ftxhmxlsb where iid= :iid"_s);
        q.setParam(u"iid"_s, lineIid);
        q.exec();
        // The remaining lines numbered 1..n in the order they were entered.
        q.setSql(u"update ftxhmxlsb set xh= (select count(*) from ftxhmxlsb b where b.fjh= ftxhmxlsb.fjh "
                 "and b.iid <= ftxhmxlsb.iid) where fjh= :fjh"_s);
        q.setParam(u"fjh"_s, fjh);
        q.exec();
        return OrderOutcome::Done;
    });
}

OrderOutcome OrderLines::returnLine(const QString &fjh, qint64 lineIid, const QString &quantity,
                                    const QString &reason)
{
    if (quantity.trimmed().isEmpty())
        return OrderOutcome::ReturnQuantityEmpty;
    // typedNumber is used directly, so a negative or zero number reaches writeReturn and comes
    // back as ReturnQuantityOutOfRange.
    const std::optional<double> typed = exact::typedNumber(quantity);
    const OrderOutcome outcome = typed ? writeReturn(fjh, lineIid, *typed, reason) : OrderOutcome::ReturnQuantityInvalid;
    // A return remembers its reason before it takes the quantity: a refused
    // quantity keeps the reason chosen for the next try.
    const bool refusedQuantity =
        outcome == OrderOutcome::ReturnQuantityInvalid || outcome == OrderOutcome::ReturnQuantityOutOfRange;
    // This runs in its own transaction after writeReturn's was rolled back; a Done return already
    // stored the reason.
    if (refusedQuantity && !reason.trimmed().isEmpty())
        run(fjh, [&] {
            rememberReason(reason, u"T"_s);
            return OrderOutcome::Done;
        });
    return outcome;
}

OrderOutcome OrderLines::writeReturn(const QString &fjh, qint64 lineIid, double typed, const QString &reason)
{
    return run(fjh, [&]() -> Change {
        db::Query old(m_db);
        if (!readLine(old, fjh, lineIid))
            return OrderOutcome::NoSuchLine;
        const QString shown = old.text(u"xmmcbz"_s);
        const double sl = old.real(u"Sl"_s);
        // A return line, marked or with a negative quantity, can't itself be returned.
        if (shown.contains(ReturnMark) || sl < 0)
            return OrderOutcome::AlreadyReturned;
        if (shown.contains(GiftMark))
            return OrderOutcome::AlreadyGifted;
        const Money price = old.money(u"Yfhdj"_s);
        // The limit is the smaller of this line's quantity and what is still paid for the item at
        // this price: one line of 2 with 1 already returned leaves 1.
        const double left = qMin(sl, paidQuantity(fjh, old.text(u"Xmmc"_s), price));
        // !(typed > 0) also refuses a value that compares false with everything.
        if (!(typed > 0) || typed > left + QuantityEpsilon)
            return OrderOutcome::ReturnQuantityOutOfRange;
        // Stored before the table is read; if the table is gone the rollback drops the reason too.
        rememberReason(reason, u"T"_s);
        db::Query table(m_db);
        if (!readTable(table, fjh))
            return OrderOutcome::NoSuchTable;
        NewLine line = lineOfTable(table, fjh);
        // The return keeps the returned line's reallsh instead of the table's current serial.
        line.reallsh = old.text(u"reallsh"_s);
        line.xmmc = old.text(u"Xmmc"_s);
        line.xmmcbz = line.xmmc + u"(退单)"_s;
        line.pyjsm = old.text(u"Pyjsm"_s);
        line.dw = old.text(u"dw"_s);
        line.dl = old.text(u"dl"_s);
        line.xl = old.text(u"xl"_s);
        // Negative quantity and amount make sums net: returning 1 at 12.50 writes -1 and -12.50.
        line.sl = -typed;
        line.price = price;
        line.zkdj = price;
        line.amount = -price.times(typed);
        line.bz = reason;
        if (!old.isNull(u"pbhh"_s)) {
            line.pbbs = old.text(u"pbbs"_s);
            line.pbhh = old.integer(u"pbhh"_s);
        }
        insertLine(m_db, maxLineNumber(fjh) + 1, line, m_operator);
        return OrderOutcome::Done;
    });
}

OrderOutcome OrderLines::giftLine(const QString &fjh, qint64 lineIid, const QString &reason)
{
    return run(fjh, [&] {
        db::Query old(m_db);
        if (!readLine(old, fjh, lineIid))
            return OrderOutcome::NoSuchLine;
        const QString shown = old.text(u"xmmcbz"_s);
        const double sl = old.real(u"Sl"_s);
        if (shown.contains(GiftMark))
            return OrderOutcome::AlreadyGifted;
        if (shown.contains(ReturnMark) || sl < 0)
            return OrderOutcome::GiftOfReturn;
        const QString xmmc = old.text(u"Xmmc"_s);
        // A partly returned item can't be gifted.
        if (paidQuantity(fjh, xmmc, old.money(u"Yfhdj"_s)) - sl < -QuantityEpsilon)
            return OrderOutcome::ItemPartlyReturned;
        rememberReason(reason, u"Z"_s);
        db::Query q(m_db);
        // The line is changed in place: amounts become zero, the mark is appended, and the
        // quantity stays, which takes it out of paidQuantity.
        q.setSql(u"update ftxhmxlsb set tdyy= :tdyy,xmmcbz= :xmmcbz,xsje= :xsje,zkhje= :zkhje,bz= :bz "
                 "where iid= :iid"_s);
        q.setParam(u"tdyy"_s, reason);
        q.setParam(u"xmmcbz"_s, xmmc + u"(赠送)"_s);
        q.setMoney(u"xsje"_s, Money());
        q.setMoney(u"zkhje"_s, Money());
        q.setParam(u"bz"_s, reason);
        q.setParam(u"iid"_s, lineIid);
        q.exec();
        return OrderOutcome::Done;
    });
}

OrderOutcome OrderLines::applySetMeal(const QString &fjh, const QString &setMeal, bool overwrite)
{
    // An empty name is refused before any transaction starts.
    if (setMeal.trimmed().isEmpty())
        return OrderOutcome::NoSetMeal;
    return run(fjh, [&]() -> Change {
        db::Query table(m_db);
        if (!readTable(table, fjh))
            return OrderOutcome::NoSuchTable;
        db::Query set(m_db);
        set.setSql(u"select * from tcszb where tcmc= :tcmc order by iid"_s);
        set.setParam(u"tcmc"_s, setMeal);
        set.open();
        if (set.isEmpty())
            return OrderOutcome::NoSetMeal;
        // Overwrite removes every line of the table first, so numbering below restarts from what
        // remains.
        if (overwrite) {
            db::Query q(m_db);
            q.setSql(u"delete from ftxhmxlsb where fjh= :fjh"_s);
            q.setParam(u"fjh"_s, fjh);
            q.exec();
        }
        // Numbering continues from the table's current maximum; ++xh gives consecutive numbers in
        // the set's iid order.
        int xh = maxLineNumber(fjh);
        for (set.first(); !set.eof(); set.next()) {
            NewLine line = lineOfTable(table, fjh);
            line.xmmc = set.text(u"xmmc"_s);
            line.xmmcbz = line.xmmc;
            line.pyjsm = set.text(u"pyjsm"_s);
            line.dw = set.text(u"dw"_s);
            line.dl = set.text(u"dl"_s);
            line.xl = set.text(u"xl"_s);
            // Quantity and price come from the set row; zkdj stays empty and is written as null,
            // unlike in add.
            line.sl = set.real(u"sl"_s);
            line.price = set.money(u"yfhdj"_s);
            line.amount = line.price.times(line.sl);
            insertLine(m_db, ++xh, line, m_operator);
        }
        return OrderOutcome::Done;
    });
}

OrderOutcome OrderLines::saveGuestDetails(const QString &fjh, const GuestDetails &details)
{
    // An empty guest count means 0; toInt refuses text such as "2.5" or "abc".
    const QString guestsText = details.guests.trimmed().isEmpty() ? u"0"_s : details.guests.trimmed();
    bool isInteger = false;
    const int guests = guestsText.toInt(&isInteger);
    if (!isInteger)
        return OrderOutcome::GuestsNotInteger;
    try {
        // A direct transaction, not run, so no lineWriteAllowed check is made; returning before
        // commit leaves it uncommitted.
        db::TransactionGuard guard(m_db);
        // Only the party of an occupied table; its state and opening time stay.
        db::Query q(m_db);
        // When the serial read by the window is known, it must still match, so a table opened
        // again since is not overwritten, even though zdlsh itself gets the new serial.
        q.setSql(u"update ftb set xhrs= :xhrs,sgdh= :sgdh,zdlsh= :zdlsh,fwy= :fwy where fjh= :fjh and fjzt= :fjzt"_s
                 + (m_serial.isEmpty() ? QString() : u" and zdlsh= :opened"_s));
        if (!m_serial.isEmpty())
            q.setParam(u"opened"_s, m_serial);
        q.setParam(u"xhrs"_s, guests);
        q.setParam(u"sgdh"_s, details.manualNumber);
        q.setParam(u"zdlsh"_s, details.serial);
        q.setParam(u"fwy"_s, details.waiter);
        q.setParam(u"fjh"_s, fjh);
        q.setParam(u"fjzt"_s, stateText(TableState::Occupied));
        // No updated row means one of the conditions failed; guestDetailsRefusal works out which.
        if (q.exec() == 0)
            return guestDetailsRefusal(fjh);
        guard.commit();
        return OrderOutcome::Done;
    } catch (const db::DbError &e) {
        m_lastError = db::logCaught(lcOrders, u"saving the guest details"_s, e);
        return OrderOutcome::Failed;
    }
}

// Why the party of the table was not written: no such table; settled, freed
// or opened again since the window read its serial; or not open at all.
OrderOutcome OrderLines::guestDetailsRefusal(const QString &fjh)
{
    // With the table present, a known serial means the state or serial changed meanwhile, and no
    // serial means the table was not open.
    if (!TableStates(m_db).stateOf(fjh))
        return OrderOutcome::NoSuchTable;
    return m_serial.isEmpty() ? OrderOutcome::TableNotOpen : OrderOutcome::NotTakingOrders;
}

// Reasons of one kind, "T" or "Z", as rememberReason stored them.
QStringList OrderLines::reasons(const QString &kind)
{
    db::Query q(m_db);
    q.setSql(u"select nr from tdyyb where bz= :bz order by nr"_s);
    q.setParam(u"bz"_s, kind);
    q.open();
    return q.texts(u"nr"_s);
}

QStringList OrderLines::setMeals()
{
    db::Query q(m_db);
    q.setSql(u"select tcmc from tcmlb order by iid"_s);
    q.open();
    return q.texts(u"tcmc"_s);
}

QList<qint64> OrderLines::unsentKitchenLines(const QString &fjh)
{
    db::Query q(m_db);
    // Kitchen lines not yet sent, in the order they were entered.
    q.setSql(u"select iid from ftxhmxlsb where fjh= :fjh and dl= :dl and dyf= :dyf order by iid"_s);
    q.setParam(u"fjh"_s, fjh);
    q.setParam(u"dl"_s, kitchen());
    q.setParam(u"dyf"_s, u"否"_s);
    q.open();
    return q.integers(u"iid"_s);
}

void OrderLines::markSent(const QList<qint64> &lineIids)
{
    // An empty list returns early, since "in ()" would be invalid SQL.
    if (lineIids.isEmpty())
        return;
    QStringList markers;
    // One named parameter per iid: three iids give ":iid0,:iid1,:iid2".
    for (int i = 0; i < lineIids.size(); ++i)
        markers << u":iid"_s + QString::number(i);
    db::Query q(m_db);
    q.setSql(u"update ftxhmxlsb set dyf= :dyf where iid in ("_s + markers.join(u',') + u')');
    q.setParam(u"dyf"_s, u"是"_s);
    for (int i = 0; i < lineIids.size(); ++i)
        q.setParam(u"iid"_s + QString::number(i), lineIids.at(i));
    q.exec();
}

void OrderLines::allowReprint(const QString &fjh)
{
    db::Query q(m_db);
    // Every line of the table becomes unsent again, kitchen or not.
    q.setSql(u"update ftxhmxlsb set dyf= :dyf where fjh= :fjh "_s);
    q.setParam(u"dyf"_s, u"否"_s);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
}

Money OrderLines::total(const QString &fjh)
{
    db::Query q(m_db);
    // Returns count negative and gifts zero, so the sum is the net amount.
    q.setSql(u"select sum(xsje) as expr1001 from ftxhmxlsb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, fjh);
    q.open();
    return q.money(u"expr1001"_s);
}

QString OrderLines::kitchen()
{
    return u"厨部"_s;
}

void OrderLines::readUnsentKitchenLines(db::Query &query, const QString &fjh)
{
    query.setSql(u"select * from ftxhmxlsb where fjh= :fjh and dl= :dl and dyf= :dyf order by iid"_s);
    query.setParam(u"fjh"_s, fjh);
    query.setParam(u"dl"_s, kitchen());
    query.setParam(u"dyf"_s, u"否"_s);
    query.open();
}

void OrderLines::readKitchenLine(db::Query &query, qint64 lineIid)
{
    // No fjh or dyf condition, so a line already sent is found too.
    query.setSql(u"select * from ftxhmxlsb where iid= :iid and dl= :dl  order by iid"_s);
    query.setParam(u"iid"_s, lineIid);
    query.setParam(u"dl"_s, kitchen());
    query.open();
}

void OrderLines::readBillLines(db::Query &query, const QString &fjh)
{
    // Bill lines grouped by category, then in entry order.
    query.setSql(u"select * from ftxhmxlsb where fjh= :fjh order by dl,iid"_s);
    query.setParam(u"fjh"_s, fjh);
    query.open();
}

OrderLines::Heading OrderLines::printHeading()
{
    db::Query q(m_db);
    q.setSql(u"select * from dycsb "_s);
    q.open();
    // Name and address are read from the first row of dycsb.
    return Heading{q.text(u"gsmc"_s), q.text(u"dz"_s)};
}

QString OrderLines::messageFor(OrderOutcome outcome, const QString &itemName)
{
    switch (outcome) {
    case OrderOutcome::Done: return QString();
    case OrderOutcome::LockedForCheckout: return core::messageFor(core::LineWrite::AtCheckoutDesk);
    case OrderOutcome::NotTakingOrders: return core::messageFor(core::LineWrite::NotTakingOrders);
    // A missing table reuses the message for a table changed meanwhile.
    case OrderOutcome::NoSuchTable: return TableStates::messageFor(MoveOutcome::ChangedMeanwhile);
    // A missing item or line has no message, like Done.
    case OrderOutcome::NoSuchItem: return QString();
    case OrderOutcome::NoSuchLine: return QString();
    case OrderOutcome::QuantityInvalid: return u"数量格式不对，应为不小于0的数字！"_s;
    case OrderOutcome::TooLarge: return u"数量或金额太大，超出了允许的范围！"_s;
    case OrderOutcome::ReturnQuantityEmpty: return u"退单数量不能为空！"_s;
    case OrderOutcome::ReturnQuantityInvalid: return u"数量格式不对，应为大于0的数字！"_s;
    case OrderOutcome::ReturnQuantityOutOfRange: return u"退单数量应大于0，且不能超过未退的数量！"_s;
    case OrderOutcome::AlreadyReturned: return u"项目名称为："_s + itemName + u"已经退单了！"_s;
    case OrderOutcome::AlreadyGifted: return u"项目名称为："_s + itemName + u"已经赠送了！"_s;
    case OrderOutcome::GiftOfReturn: return u"项目名称为："_s + itemName + u"是退单记录，不能赠送！"_s;
    case OrderOutcome::ItemPartlyReturned: return u"项目名称为："_s + itemName + u"已有退单，不能赠送或删除！"_s;
    case OrderOutcome::NoSetMeal: return u"请先选择套餐！"_s;
    case OrderOutcome::GuestsNotInteger: return u"消费人数格式不对，应为整数！"_s;
    case OrderOutcome::TableNotOpen: return u"此餐台没有开台，不能修改客人信息！"_s;
    case OrderOutcome::Failed: return u"数据操作失败，请核对一下数据，再进行操作！"_s;
    case OrderOutcome::OutcomeUnknown: return db::Database::outcomeUnknownMessage();
    }
    // Reached only for a value outside the listed cases.
    return QString();
}

} // namespace tables
