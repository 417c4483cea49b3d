// The soak's audit: the workers' journals against where every line ended, the
// serials and bill numbers, the cards' money and points against their
// vouchers, and the stock against its sheets and the settled bills.

#include "bench/soak.h"

#include "core/db/database.h"
#include "core/db/query.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <cmath>

namespace soak {

namespace {

// Quantities per item.
using Quantities = QMap<QString, double>;

Quantities parseState(const QString &text)
{
    Quantities q;
    for (const QString &pair : text.split(u',', Qt::SkipEmptyParts))
        q[pair.section(u'=', 0, 0)] += pair.section(u'=', 1).toDouble();
    return q;
}

// The range each item's quantity on the server may have: what went through,
// widened by what a kill left undecided.
struct Expected {
    Quantities low, high;
    void add(const QString &item, double a, double b)
    {
        low[item] += qMin(a, b);
        high[item] += qMax(a, b);
    }
};

struct Record {
    QString id, what, state;
    bool done = false;
    bool refused = false;
    bool settled = false;  // refused as settled: the tablet ended the meal
};

QList<Record> readJournal(const QString &path)
{
    QList<Record> records;
    QHash<QString, int> byId;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return records;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(raw).split(u'|');
        if (fields.value(0) == QStringLiteral("intent") && fields.size() == 4) {
            byId.insert(fields.at(1), int(records.size()));
            records << Record{fields.at(1), fields.at(2), fields.at(3)};
        } else if (fields.value(0) == QStringLiteral("done") && byId.contains(fields.value(1))) {
            records[byId.value(fields.value(1))].done = true;
        } else if ((fields.value(0) == QStringLiteral("refused") || fields.value(0) == QStringLiteral("settled"))
                   && byId.contains(fields.value(1))) {
            Record &r = records[byId.value(fields.value(1))];
            r.refused = true;
            r.settled = fields.value(0) == QStringLiteral("settled");
        }
    }
    return records;
}

Expected expectedLines(const QStringList &journals, Audit &a)
{
    Expected e;
    // A tablet's table: the state of its last upload that went through, and
    // the states of uploads after it that a kill left undecided. An upload
    // refused as settled ends the meal: what was sent until then stays on
    // the bill (and comes back as it was when the bill is reopened), and the
    // table's next uploads, under the same opening when a download has shown
    // the table occupied again, start from nothing.
    using Uploads = std::pair<Quantities, QList<Quantities>>;
    QMap<QString, Uploads> tables;
    QList<Uploads> ended;
    for (const QString &path : journals) {
        for (const Record &r : readJournal(path)) {
            if (r.settled && tables.contains(r.what))
                ended << tables.take(r.what);
            if (r.refused)
                continue;
            if (r.done)
                ++a.linesEntered;
            else
                ++a.uncertain;
            const Quantities state = parseState(r.state);
            if (r.what == QStringLiteral("office")) {
                for (auto it = state.cbegin(); it != state.cend(); ++it)
                    e.add(it.key(), r.done ? it.value() : 0, it.value());
                continue;
            }
            auto &table = tables[r.what];
            if (r.done) {
                table.first = state;
                table.second.clear();
            } else {
                table.second << state;
            }
        }
    }
    ended << tables.values();
    for (const auto &[last, undecided] : std::as_const(ended)) {
        for (const QString &item : TabletItems) {
            double low = last.value(item), high = last.value(item);
            for (const Quantities &q : undecided) {
                low = qMin(low, q.value(item));
                high = qMax(high, q.value(item));
            }
            e.add(item, low, high);
        }
    }
    return e;
}

double real(db::Database &database, const QString &sql, const QVariantMap &params = {})
{
    db::Query q(database);
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    return q.isEmpty() ? 0 : q.real(QStringLiteral("v"));
}

Money money(db::Database &database, const QString &sql, const QString &key)
{
    db::Query q(database);
    q.setSql(sql);
    q.setParam(QStringLiteral("k"), key);
    q.open();
    return q.isEmpty() ? Money() : q.money(QStringLiteral("v"));
}

void finding(Audit &a, int *figure, int amount, const QString &text)
{
    if (amount == 0)
        return;
    *figure += amount;
    a.findings << text;
}

// Where the lines are: open on a table that is open under the line's serial,
// at the desk on a prepared table, or settled under a bill that exists.
void checkPlaces(db::Database &database, Audit &a)
{
    const int strayOpen = int(real(database, QStringLiteral(
        "select count(*) as v from ftxhmxlsb l where not exists (select 1 from ftb t where t.fjh = l.Fjh "
        "and t.fjzt = '占用' and t.zdlsh = l.Zdlsh)")));
    finding(a, &a.off, strayOpen, QStringLiteral("%1 open lines on a table that is not open under their serial").arg(strayOpen));
    const int strayDesk = int(real(database, QStringLiteral(
        "select count(*) as v from ftjzmxlsb l where not exists (select 1 from zbjzfjb z where z.fjh = l.fjh)")));
    finding(a, &a.off, strayDesk, QStringLiteral("%1 desk lines without their prepared table").arg(strayDesk));
    const int orphans = int(real(database, QStringLiteral(
        "select count(*) as v from ftxhmxb l where not exists (select 1 from ftxhhzb h where h.reallsh = l.reallsh)")));
    finding(a, &a.lost, orphans, QStringLiteral("%1 settled lines without their bill").arg(orphans));
    const int empty = int(real(database, QStringLiteral(
        "select count(*) as v from ftxhhzb h where not exists (select 1 from ftxhmxb l where l.reallsh = h.reallsh)")));
    finding(a, &a.lost, empty, QStringLiteral("%1 settled bills without lines").arg(empty));
}

void checkQuantities(db::Database &database, const Expected &e, Audit &a)
{
    for (const QStringList *items : {&OfficeItems, &TabletItems}) {
        for (const QString &item : *items) {
            double held = 0;
            // Open and settled lines; the desk's work lines are copies of open ones.
            for (const QString &table : {QStringLiteral("ftxhmxlsb"), QStringLiteral("ftxhmxb")})
                held += real(database, QStringLiteral("select sum(Sl) as v from %1 where Xmmc = :x").arg(table),
                             {{QStringLiteral("x"), item}});
            a.quantityAudited += held;
            const double low = e.low.value(item), high = e.high.value(item);
            if (held < low - 1e-6)
                finding(a, &a.lost, int(std::lround(low - held)),
                        QStringLiteral("%1: %2 on the server, at least %3 entered").arg(item).arg(held).arg(low));
            if (held > high + 1e-6)
                finding(a, &a.doubled, int(std::lround(held - high)),
                        QStringLiteral("%1: %2 on the server, at most %3 entered").arg(item).arg(held).arg(high));
        }
    }
}

// Every number handed out once.
void checkNumbers(db::Database &database, Audit &a)
{
    const QList<std::pair<QString, QString>> numbers{
        {QStringLiteral("zdlshb"), QStringLiteral("zdlsh")},  {QStringLiteral("ftxhhzb"), QStringLiteral("reallsh")},
        {QStringLiteral("czpzb"), QStringLiteral("czpzh")},   {QStringLiteral("xhpzhhz"), QStringLiteral("xhpzh")}};
    for (const auto &[table, column] : numbers) {
        const int all = int(real(database, QStringLiteral("select count(*) as v from %1").arg(table)));
        const int distinct = int(real(database, QStringLiteral("select count(distinct %2) as v from %1").arg(table, column)));
        a.serials += all;
        finding(a, &a.doubled, all - distinct, QStringLiteral("%1 numbers in %2.%3 twice").arg(all - distinct).arg(table, column));
    }
    // One table's lines of one serial settled on two bills that stand: a
    // party billed twice. (The record of the serials each bill settled is no
    // measure: it stays when a bill is reopened, and the reopened bill's
    // number may come back as the serial and bill of its first table.)
    const int settledTwice = int(real(database, QStringLiteral(
        "select count(*) as v from (select fjh, zdlsh from ftxhmxb group by fjh, zdlsh "
        "having count(distinct reallsh) > 1) x")));
    finding(a, &a.doubled, settledTwice,
            QStringLiteral("%1 table serials settled on one table by two bills").arg(settledTwice));
    // A stock bill number belongs to one workstation's sheet and one kind.
    const int shared = int(real(database, QStringLiteral(
        "select count(*) as v from (select Djh from cprkbbak group by Djh having count(distinct Zdm) > 1) x")));
    finding(a, &a.doubled, shared, QStringLiteral("%1 stock-in bill numbers on two workstations").arg(shared));
    a.bills = int(real(database, QStringLiteral("select count(*) as v from ftxhhzb")));
}

void checkCards(db::Database &database, Audit &a)
{
    for (const QString &card : Cards) {
        const Money balance = money(database, QStringLiteral("select ye as v from fkb where khkh = :k"), card);
        const Money recharged = money(database, QStringLiteral("select sum(xye) - sum(yye) as v from czpzb where khkh = :k"), card);
        const Money spent = money(database, QStringLiteral("select sum(xye) - sum(yye) as v from xhpzhhz where khkh = :k"), card);
        const Money expected = Money::fromWhole(StartingBalance) + recharged + spent;
        a.moneyAudited = a.moneyAudited + (recharged - spent);
        if (balance != expected)
            finding(a, &a.off, 1, QStringLiteral("card %1: balance %2, its vouchers say %3")
                                      .arg(card, balance.toPlainString(), expected.toPlainString()));
        const double points = real(database, QStringLiteral("select kdhzjf as v from fkb where khkh = :k"),
                                   {{QStringLiteral("k"), card}});
        const double earned = real(database, QStringLiteral(
            "select sum(bcjf) as v from xfjfhzb where khkh = :k and cxsj is null"), {{QStringLiteral("k"), card}});
        if (std::fabs(points - earned) > 1e-6)
            finding(a, &a.off, 1, QStringLiteral("card %1: %2 points, its unreversed bills earned %3").arg(card).arg(points).arg(earned));
    }
}

void checkStock(db::Database &database, Audit &a)
{
    for (const QString &item : StockItems) {
        const QVariantMap x{{QStringLiteral("x"), item}};
        const double stock = real(database, QStringLiteral("select kcsl as v from cpkcb where xmmc = :x"), x);
        const double in = real(database, QStringLiteral("select sum(Rksl) as v from cprkbbak where Xmmc = :x and zt = '正常'"), x);
        const double out = real(database, QStringLiteral("select sum(cksl) as v from cpckbbak where Xmmc = :x and zt = '正常'"), x);
        const double sold = real(database, QStringLiteral("select sum(Sl) as v from ftxhmxb where Xmmc = :x"), x);
        const double expected = StartingStock + in - out - sold;
        if (std::fabs(stock - expected) > 1e-6)
            finding(a, &a.off, 1, QStringLiteral("%1: stock %2, sheets and bills say %3").arg(item).arg(stock).arg(expected));
    }
}

} // namespace

Audit audit(db::Database &database, const QStringList &journals)
{
    Audit a;
    const Expected e = expectedLines(journals, a);
    checkPlaces(database, a);
    checkQuantities(database, e, a);
    checkNumbers(database, a);
    checkCards(database, a);
    checkStock(database, a);
    return a;
}

} // namespace soak
