// The soak's audit: the workers' journals against where every line ended
// (per table, per bill, per item), the serials and bill numbers, the bills'
// money against their lines, the cashier's amounts and the card vouchers, the
// cards' money and points against their vouchers, the stock against its
// sheets and the settled bills, and the workers' progress after an outage.

#include "bench/soak.h"

#include "checkout/posting.h"
#include "core/db/database.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QMap>
#include <cmath>
#include <limits>
#include <optional>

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

// A tablet's line: its dish and quantity, by the line's identity on that
// tablet ("<tablet>#<iid>").
struct TabletLine {
    QString item;
    double quantity = 0;
};
using TabletLines = QMap<QString, TabletLine>;

// The lines of a tablet's upload, from "tablet:<tablet>:..." and its state
// "<item>#<iid>=<qty>,...".
TabletLines tabletLines(const QString &what, const QString &state)
{
    TabletLines lines;
    const QString tablet = what.section(u':', 1, 1);
    for (const QString &line : state.split(u',', Qt::SkipEmptyParts)) {
        const QString dish = line.section(u'=', 0, 0);
        lines.insert(tablet + u'#' + dish.section(u'#', 1), {dish.section(u'#', 0, 0), line.section(u'=', 1).toDouble()});
    }
    return lines;
}

// The range each item's quantity in each place may have on the server: what
// went through, widened by what a kill or a failure left undecided.
struct Expected {
    QMap<QString, Quantities> low, high;  // by place
    void add(const QString &place, const QString &item, double a, double b)
    {
        low[place][item] += qMin(a, b);
        high[place][item] += qMax(a, b);
    }
};

struct Record {
    QString id, what, state;
    QStringList serials;   // a tablet's upload: the serials it may have left or put the table's lines under
    QString drawn;         // the serial its lines went up under
    bool done = false;
    bool refused = false;
    bool failed = false;   // its statement failed and the transaction rolled back
};

// A bill as the cashier entered it; the amount handed over and the change
// in cash only.
struct PostedBill {
    QString billNo;
    qint64 ms;     // when it was journaled
    QDateTime at;  // the checkout's time, stored with the bill
    Money total, discount;
    std::optional<Money> received, change;
    QString method;
};

// A moment of a worker's life: started, met a database error, finished a
// round, its process ended.
struct Mark {
    enum Kind { Start, Error, Round, End } kind;
    qint64 ms;
};

// A stretch of a worker's time in which it did something to a table that
// may have joined two parties: the desk opened the table again or moved a
// party onto it (table empty for a reopening: the bill's tables), or a
// tablet uploaded it. From the record before to the record after, or to the
// end of the round or of the process when there is none.
struct Span {
    QString table;
    QString party;  // a serial or bill number, or a tablet's opening
    qint64 from = 0;
    qint64 to = std::numeric_limits<qint64>::max();
    bool overlaps(const Span &other) const { return from <= other.to && other.from <= to; }
};

struct Journal {
    QList<Record> records;
    QList<QStringList> merges;   // source, target, and their serials as read before
    QList<QStringList> changes;  // source, target, the party's serial
    QList<Span> takes;          // the desk's reopenings and changes
    QList<Span> uploads;        // a tablet's uploads
    QList<PostedBill> bills;
    QHash<QString, qint64> billEvents;  // the last posting, reopening or settlement of each bill number
    QList<Mark> marks;
    int errors = 0;
    QHash<QString, int> failedStatements;  // by kind
};

Journal readJournal(const QString &path)
{
    Journal j;
    QList<Record> &records = j.records;
    QHash<QString, int> byId;
    // The spans still open: one desk action at a time, and one upload.
    qsizetype take = -1;
    QHash<QString, qsizetype> upload;
    const auto close = [](qsizetype &open, QList<Span> &spans, qint64 ms) {
        if (open >= 0)
            spans[open].to = ms;
        open = -1;
    };
    // A merge begun and not yet answered: an error or the end of the process
    // leaves it undecided (it may have committed), the end of its round
    // refused.
    QStringList pendingMerge;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return j;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(raw).split(u'|');
        const QString &kind = fields.constFirst();
        const qint64 ms = fields.value(1).toLongLong();
        if (!pendingMerge.isEmpty()) {
            if (QStringList{QStringLiteral("error"), QStringLiteral("start"), QStringLiteral("end")}.contains(kind))
                j.merges << pendingMerge;
            if (kind != QStringLiteral("dberror") && kind != QStringLiteral("thawed"))
                pendingMerge.clear();
        }
        if (kind == QStringLiteral("begin") && fields.size() == 7 && fields.at(2) == QStringLiteral("merge")) {
            // begin|<ms>|merge|<source>|<target>|<source's serial>|<target's serial>
            pendingMerge = fields.mid(3);
            continue;
        }
        if (kind == QStringLiteral("begin") && fields.size() >= 4) {
            // begin|<ms>|change|<target>|<serial>, begin|<ms>|reopen|<bill>
            const bool change = fields.at(2) == QStringLiteral("change");
            take = j.takes.size();
            j.takes << Span{change ? fields.at(3) : QString(), fields.value(change ? 4 : 3), ms};
            continue;
        }
        if (kind == QStringLiteral("upload") && fields.size() == 4 && byId.contains(fields.at(1))) {
            // upload|<id>|<table>|<ms>, after the upload's intent
            upload.insert(fields.at(1), j.uploads.size());
            j.uploads << Span{fields.at(2), records.at(byId.value(fields.at(1))).what, fields.at(3).toLongLong()};
            continue;
        }
        if (kind == QStringLiteral("uploaded") && upload.contains(fields.value(1))) {
            j.uploads[upload.take(fields.at(1))].to = fields.value(2).toLongLong();
            continue;
        }
        if (kind == QStringLiteral("event") && fields.size() >= 4
            && (fields.at(2) == QStringLiteral("change") || fields.at(2) == QStringLiteral("reopen")))
            close(take, j.takes, ms);
        // The end of a round or of the process ends what was under way.
        if (kind == QStringLiteral("round") || kind == QStringLiteral("start") || kind == QStringLiteral("end")) {
            close(take, j.takes, ms);
            for (const qsizetype open : std::as_const(upload))
                j.uploads[open].to = ms;
            upload.clear();
        }
        // "thawed": the soak let the worker it had stopped go on; its progress
        // counts from there, as from a start.
        static const QHash<QString, Mark::Kind> marks{{QStringLiteral("start"), Mark::Start},
                                                      {QStringLiteral("thawed"), Mark::Start},
                                                      {QStringLiteral("round"), Mark::Round},
                                                      {QStringLiteral("error"), Mark::Error},
                                                      {QStringLiteral("end"), Mark::End}};
        if (const auto mark = marks.constFind(kind); mark != marks.cend()) {
            j.marks << Mark{*mark, fields.value(1).toLongLong()};
            j.errors += *mark == Mark::Error ? 1 : 0;
        } else if (kind == QStringLiteral("dberror") && fields.size() >= 3) {
            ++j.failedStatements[fields.at(2)];
        } else if (kind == QStringLiteral("event") && fields.size() == 7 && fields.at(2) == QStringLiteral("merge")) {
            j.merges << fields.mid(3);
        } else if (kind == QStringLiteral("event") && fields.size() == 6 && fields.at(2) == QStringLiteral("change")) {
            j.changes << fields.mid(3);
        } else if (kind == QStringLiteral("party") && fields.size() == 3 && byId.contains(fields.at(1))) {
            records[byId.value(fields.at(1))].serials += fields.at(2).split(u',', Qt::SkipEmptyParts);
        } else if (kind == QStringLiteral("drawn") && fields.size() == 3 && byId.contains(fields.at(1))) {
            Record &r = records[byId.value(fields.at(1))];
            r.serials << fields.at(2);
            r.drawn = fields.at(2);
        } else if (kind == QStringLiteral("event") && fields.size() == 4
                   && QStringList{QStringLiteral("checkout"), QStringLiteral("reopen"), QStringLiteral("settle")}.contains(fields.at(2))) {
            qint64 &last = j.billEvents[fields.at(3)];
            last = qMax(last, fields.at(1).toLongLong());
        } else if (kind == QStringLiteral("bill") && fields.size() == 9) {
            const auto typed = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional(Money::fromText(text)); };
            j.bills << PostedBill{fields.at(1), fields.at(2).toLongLong(), QDateTime::fromString(fields.at(3), db::DateTimeFormat),
                                  Money::fromText(fields.at(4)), Money::fromText(fields.at(5)), typed(fields.at(6)),
                                  typed(fields.at(7)), fields.at(8)};
        } else if (fields.value(0) == QStringLiteral("intent") && fields.size() == 4) {
            byId.insert(fields.at(1), int(records.size()));
            records << Record{fields.at(1), fields.at(2), fields.at(3)};
        } else if (fields.value(0) == QStringLiteral("done") && byId.contains(fields.value(1))) {
            records[byId.value(fields.value(1))].done = true;
        } else if ((fields.value(0) == QStringLiteral("refused") || fields.value(0) == QStringLiteral("settled"))
                   && byId.contains(fields.value(1))) {
            records[byId.value(fields.value(1))].refused = true;
        } else if (fields.value(0) == QStringLiteral("failed") && byId.contains(fields.value(1))) {
            records[byId.value(fields.value(1))].failed = true;
        }
    }
    return j;
}

// Whether a serial may have been drawn by the tablet between the serials
// its uploads drew before and after (either empty: none). A serial names
// the user that drew it before its running number, and every serial of one
// user and day has the same length.
bool drawnBetween(const QString &serial, const QString &after, const QString &before)
{
    const QString &known = after.isEmpty() ? before : after;
    if (known.isEmpty())
        return true;
    const qsizetype number = 5;  // the running number's digits
    if (serial.size() != known.size() || serial.left(serial.size() - number) != known.left(known.size() - number))
        return false;
    return (after.isEmpty() || serial > after) && (before.isEmpty() || serial < before);
}

// Where a line may move. A party is the serial its table is open under (a
// change takes it along to the other table). Parties are joined only by what
// really joins them: a bill the parties it settled (the checkout folds like
// lines onto one of them; a reopening puts them back under their serial, or
// under the bill's number), a merge the source's party with the target's, and
// a tablet's opening the serials its uploads found its table open under or
// left its lines under (each upload draws one and stamps the whole table with
// it). An upload at the moment the desk opened its table again or moved a
// party onto it may have found the table open under that party: the two join
// when their spans overlap. Joined parties are audited as one place; every
// other party, whatever table it stood on before or after, is a place of its
// own: a meal that ended and the next one on the same table are two places.
class Places
{
public:
    Places(db::Database &database, const QList<Journal> &journals)
    {
        // Every bill's parties, reopened bills' too (their record stays).
        QHash<QString, QStringList> billTables;
        db::Query q(database);
        q.setSql(QStringLiteral("select reallsh, fjh, zdlsh from jzlshb"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString bill = q.text(QStringLiteral("reallsh")), fjh = q.text(QStringLiteral("fjh"));
            join(bill, q.text(QStringLiteral("zdlsh")));
            billTables[bill] << fjh;
            m_tables[bill] << fjh;
            m_tables[q.text(QStringLiteral("zdlsh"))] << fjh;
        }
        QSet<QString> named;                    // serials a tablet journaled as its party's
        QHash<QString, QString> lineOpening;    // a tablet line's first opening
        // By table: its tablet openings with an upload left open, and the
        // serials the tablet drew before and after that upload.
        struct Undecided {
            QString opening, after, before;
        };
        QHash<QString, QList<Undecided>> undecided;
        QHash<QString, QList<Span>> uploads;    // by table
        for (const Journal &journal : journals) {
            for (const QStringList &merge : journal.merges) {
                join(merge.value(2), merge.value(3));
                m_tables[merge.value(2)] << merge.value(0);
                m_tables[merge.value(3)] << merge.value(1);
            }
            for (const QStringList &change : journal.changes)
                m_tables[change.value(2)] << change.value(0) << change.value(1);
            for (const Span &upload : journal.uploads)
                uploads[upload.table] << upload;
            // A tablet draws its serials in order: an upload left open drew
            // none, or one between those its uploads before and after drew.
            QList<std::pair<QString, Undecided>> left;  // table, upload
            qsizetype bracketed = 0;
            QString drawnBefore;
            for (const Record &r : journal.records) {
                if (r.what.startsWith(QStringLiteral("office:"))) {
                    m_tables[r.what.section(u':', 2, 2)] << r.what.section(u':', 1, 1);
                    continue;
                }
                m_tables[r.what] << r.what.section(u':', 2, 2);
                for (const QString &serial : r.serials) {
                    join(r.what, serial);
                    named << serial;
                }
                // A line the tablet still held when it counted a new opening
                // (a kill between the count and the meal's end) is the same
                // dish in both.
                const TabletLines lines = tabletLines(r.what, r.state);
                for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
                    const auto first = lineOpening.constFind(it.key());
                    if (first == lineOpening.cend())
                        lineOpening.insert(it.key(), r.what);
                    else
                        join(*first, r.what);
                }
                if (!r.drawn.isEmpty()) {
                    for (; bracketed < left.size(); ++bracketed)
                        left[bracketed].second.before = r.drawn;
                    drawnBefore = r.drawn;
                }
                if (!r.done && !r.refused && !r.failed)
                    left << std::pair{r.what.section(u':', 2, 2), Undecided{r.what, drawnBefore, QString()}};
            }
            for (const auto &[fjh, upload] : std::as_const(left))
                undecided[fjh] << upload;
        }
        for (const Journal &journal : journals) {
            for (const Span &take : journal.takes) {
                const QStringList tables = take.table.isEmpty() ? billTables.value(take.party) : QStringList{take.table};
                for (const QString &fjh : tables) {
                    for (const Span &upload : uploads.value(fjh)) {
                        if (upload.overlaps(take))
                            join(upload.party, take.party);
                    }
                }
            }
        }
        // Where the serials stand now.
        for (const QString &table : {QStringLiteral("ftxhmxlsb"), QStringLiteral("ftxhmxb")}) {
            q.setSql(QStringLiteral("select distinct Fjh as f, Zdlsh as s from %1").arg(table));
            q.open();
            for (q.first(); !q.eof(); q.next())
                m_tables[q.text(QStringLiteral("s"))] << q.text(QStringLiteral("f"));
        }
        // A serial that no tablet journaled as its party's may have been
        // drawn by a tablet's upload that a kill cut off before it journaled
        // the serial, on one of the tables the serial stood on (the desk's
        // orders name the serial they found, not who drew it).
        for (auto it = m_tables.cbegin(); it != m_tables.cend(); ++it) {
            if (named.contains(it.key()) || it.key().startsWith(QStringLiteral("tablet:")))
                continue;
            for (const QString &fjh : it.value()) {
                for (const Undecided &u : undecided.value(fjh)) {
                    if (drawnBetween(it.key(), u.after, u.before))
                        join(u.opening, it.key());
                }
            }
        }
        nameThem();
    }
    // The place of a party (a serial, or a tablet's opening).
    QString of(const QString &party) const { return find(party); }
    // Its tables and serials, for a finding.
    QString name(const QString &place) const { return m_names.value(place, place); }

private:
    void join(const QString &a, const QString &b)
    {
        for (const QString &t : {a, b}) {
            if (!m_parent.contains(t))
                m_parent.insert(t, t);
        }
        const QString ra = find(a), rb = find(b);
        if (ra != rb)
            m_parent.insert(rb, ra);
    }
    QString find(QString t) const
    {
        while (m_parent.contains(t) && m_parent.value(t) != t)
            t = m_parent.value(t);
        return t;
    }
    void nameThem()
    {
        QHash<QString, QSet<QString>> tables, serials;
        for (auto it = m_tables.cbegin(); it != m_tables.cend(); ++it) {
            const QString place = find(it.key());
            tables[place] += it.value();
            if (!it.key().startsWith(QStringLiteral("tablet:")))
                serials[place] << it.key();
        }
        for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
            QStringList t(it.value().cbegin(), it.value().cend()), s(serials.value(it.key()).cbegin(), serials.value(it.key()).cend());
            t.sort();
            s.sort();
            const QString parties = s.size() > 2 ? s.constFirst() + QStringLiteral(" and %1 more").arg(s.size() - 1) : s.join(u'+');
            m_names.insert(it.key(), QStringLiteral("%1 (serial %2)").arg(t.join(u'+'), parties));
        }
    }
    QHash<QString, QString> m_parent;
    QHash<QString, QSet<QString>> m_tables;  // by party: the tables it stood on
    QHash<QString, QString> m_names;
};

Expected expectedLines(const QList<Journal> &journals, const Places &places, Audit &a)
{
    Expected e;
    // A tablet's line: the quantity its last upload that went through sent,
    // up to the largest an upload after it that a kill left undecided sent.
    // A line an upload no longer carries (its meal ended, its table opened
    // again) stays on the server as it was.
    struct LineRange {
        QString item, opening;
        double low = 0, high = 0;
    };
    QMap<QString, LineRange> lines;
    for (const Journal &journal : journals) {
        for (const Record &r : journal.records) {
            // Neither a refusal nor a failed statement wrote anything: no room.
            if (r.refused || r.failed) {
                ++(r.failed ? a.failed : a.refused);
                continue;
            }
            if (r.done)
                ++a.linesEntered;
            else
                ++a.uncertain;
            if (r.what.startsWith(QStringLiteral("office:"))) {
                const Quantities state = parseState(r.state);
                const QString party = places.of(r.what.section(u':', 2, 2));
                for (auto it = state.cbegin(); it != state.cend(); ++it)
                    e.add(party, it.key(), r.done ? it.value() : 0, it.value());
                continue;
            }
            const TabletLines sent = tabletLines(r.what, r.state);
            for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
                LineRange &range = lines[it.key()];
                range.item = it->item;
                range.opening = r.what;
                if (r.done)
                    range.low = range.high = it->quantity;
                else
                    range.high = qMax(range.high, it->quantity);
            }
        }
    }
    for (const LineRange &line : std::as_const(lines))
        e.add(places.of(line.opening), line.item, line.low, line.high);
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
    // A bill settles the serials its checkout recorded: a line under another
    // party's serial is on the wrong bill.
    const int wrongBill = int(real(database, QStringLiteral(
        "select count(*) as v from ftxhmxb l where not exists (select 1 from jzlshb j where j.reallsh = l.reallsh "
        "and j.fjh = l.Fjh and j.zdlsh = l.Zdlsh)")));
    finding(a, &a.off, wrongBill, QStringLiteral("%1 settled lines on a bill that did not settle their table's serial").arg(wrongBill));
}

// Each bill's money against its lines: the amount before discounts, the
// amount due with the discount, and the categories.
void checkBillMoney(db::Database &database, Audit &a)
{
    db::Query q(database);
    q.setSql(QStringLiteral(
        "select h.reallsh as b, h.xsje as total, h.zkhje as due, h.Sgsryhje as discount, h.btje as bar, h.cbje as kitchen, "
        "h.qtje as other, sum(l.Xsje) as lines, sum(l.zkhje) as linesdue from ftxhhzb h join ftxhmxb l on l.reallsh = h.reallsh "
        "group by h.reallsh, h.xsje, h.zkhje, h.Sgsryhje, h.btje, h.cbje, h.qtje order by h.reallsh"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString bill = q.text(QStringLiteral("b"));
        const Money total = q.money(QStringLiteral("total")), lines = q.money(QStringLiteral("lines"));
        const Money due = q.money(QStringLiteral("due")), discount = q.money(QStringLiteral("discount"));
        const Money linesDue = q.money(QStringLiteral("linesdue"));
        const Money categories = q.money(QStringLiteral("bar")) + q.money(QStringLiteral("kitchen"))
                                 + q.money(QStringLiteral("other"));
        if (total != lines)
            finding(a, &a.off, 1, QStringLiteral("bill %1: total %2, its lines %3").arg(bill, total.toPlainString(), lines.toPlainString()));
        if (due + discount != linesDue.rounded(2))
            finding(a, &a.off, 1, QStringLiteral("bill %1: due %2 with discount %3, its lines %4")
                                      .arg(bill, due.toPlainString(), discount.toPlainString(), linesDue.toPlainString()));
        // The categories share the amount due, or (a credit bill paid later
        // otherwise than by card) the amount before discounts.
        if (categories != linesDue && categories != lines)
            finding(a, &a.off, 1, QStringLiteral("bill %1: categories %2, its lines %3 (%4 before discounts)")
                                      .arg(bill, categories.toPlainString(), linesDue.toPlainString(), lines.toPlainString()));
    }
}

// A card voucher names a bill paid by that card for the bill's amount due;
// a stored-value voucher's balances differ by that amount; a bill paid by a
// card has its voucher.
void checkVouchers(db::Database &database, Audit &a)
{
    const QString storedValue = checkout::paymentMethodText(checkout::PaymentMethod::StoredValueCard);
    db::Query q(database);
    q.setSql(QStringLiteral(
        "select v.xhpzh as b, v.khkh as card, v.yhhje as charge, v.yye as before, v.xye as after, h.zkhje as due, "
        "h.khkh as billcard, h.jzfs as method from xhpzhhz v left join ftxhhzb h on h.reallsh = v.xhpzh order by v.xhpzh"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString bill = q.text(QStringLiteral("b"));
        const Money charge = q.money(QStringLiteral("charge"));
        if (q.isNull(QStringLiteral("due"))) {
            finding(a, &a.off, 1, QStringLiteral("card voucher %1 without its bill").arg(bill));
        } else if (charge != q.money(QStringLiteral("due")) || q.text(QStringLiteral("card")) != q.text(QStringLiteral("billcard"))) {
            finding(a, &a.off, 1, QStringLiteral("card voucher %1: %2 from card %3, the bill: %4 due from %5")
                                      .arg(bill, charge.toPlainString(), q.text(QStringLiteral("card")),
                                           q.money(QStringLiteral("due")).toPlainString(), q.text(QStringLiteral("billcard"))));
        } else if (q.text(QStringLiteral("method")) == storedValue
                   && q.money(QStringLiteral("before")) - q.money(QStringLiteral("after")) != charge) {
            finding(a, &a.off, 1, QStringLiteral("card voucher %1: balance %2 to %3 for a charge of %4")
                                      .arg(bill, q.money(QStringLiteral("before")).toPlainString(),
                                           q.money(QStringLiteral("after")).toPlainString(), charge.toPlainString()));
        }
    }
    const int unvouched = int(real(database, QStringLiteral(
        "select count(*) as v from ftxhhzb h where h.jzfs = :m and not exists (select 1 from xhpzhhz v where v.xhpzh = h.reallsh)"),
        {{QStringLiteral("m"), storedValue}}));
    finding(a, &a.off, unvouched, QStringLiteral("%1 bills paid by card without their voucher").arg(unvouched));
}

// The bills as the cashier entered them: the bill keeps the total and the
// discount typed, whatever the method, and in cash the change shown leaves
// the bill's amount due (to the fen, as shown) of what the guest handed over. A bill reopened since
// is gone, or posted again under its number, or its credit settled: only a
// posting that is the last journaled change of its number is judged, and
// only when the bill has its time.
void checkPostedBills(db::Database &database, const QList<Journal> &journals, Audit &a)
{
    struct Header {
        QDateTime at;
        Money total, due, discount;
        QString method;
    };
    QHash<QString, Header> headers;
    db::Query q(database);
    q.setSql(QStringLiteral("select reallsh as b, jzsj as at, xsje as total, zkhje as due, Sgsryhje as discount, jzfs as method "
                            "from ftxhhzb"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        headers.insert(q.text(QStringLiteral("b")), {q.dateTime(QStringLiteral("at")), q.money(QStringLiteral("total")),
                                                     q.money(QStringLiteral("due")), q.money(QStringLiteral("discount")),
                                                     q.text(QStringLiteral("method"))});
    QHash<QString, qint64> lastChange;
    for (const Journal &journal : journals) {
        for (auto it = journal.billEvents.cbegin(); it != journal.billEvents.cend(); ++it)
            lastChange[it.key()] = qMax(lastChange.value(it.key()), it.value());
    }
    const QStringList credit{checkout::paymentMethodText(checkout::PaymentMethod::Credit),
                             checkout::paymentMethodText(checkout::PaymentMethod::SignBill)};
    for (const Journal &journal : journals) {
        for (const PostedBill &bill : journal.bills) {
            const auto h = headers.constFind(bill.billNo);
            if (h == headers.cend() || h->at != bill.at || bill.ms < lastChange.value(bill.billNo))
                continue;
            // A credit settled since by a worker that a kill cut off before it journaled the settlement.
            if (h->method != bill.method && credit.contains(bill.method))
                continue;
            const bool cashOff = bill.received && bill.change
                && *bill.received - *bill.change != checkout::amountDue(h->due + h->discount, h->discount);
            if (h->total != bill.total || h->discount != bill.discount || h->method != bill.method || cashOff)
                finding(a, &a.off, 1, QStringLiteral("bill %1 (%2): total %3, discount %4, due %5; the cashier entered %6 "
                                                     "less %7 (%8), took %9 and gave %10 back")
                                          .arg(bill.billNo, h->method, h->total.toPlainString(), h->discount.toPlainString(),
                                               h->due.toPlainString(), bill.total.toPlainString(),
                                               bill.discount.toPlainString(), bill.method,
                                               bill.received ? bill.received->toPlainString() : QStringLiteral("-"))
                                          .arg(bill.change ? bill.change->toPlainString() : QStringLiteral("-")));
        }
    }
}

// Rounds that went through: after each outage the soak caused, every worker
// still running finds the server again within the stretch. A worker that
// finishes no round that went through for longer than that after the server
// is back (or after its own last clean round, start or restart), whether its
// rounds keep failing or it writes nothing at all (stopped, or waiting for a
// lock), or whose rounds fail that many times, is stuck.
void checkProgress(const QList<Journal> &journals, const QStringList &names, const AuditPlan &plan, Audit &a)
{
    const QString &outagesFile = plan.outages;
    QList<std::pair<qint64, qint64>> outages;  // down, up (up 0: not back)
    QFile f(outagesFile);
    if (!outagesFile.isEmpty() && f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &raw : f.readAll().split('\n')) {
            const QList<QByteArray> fields = raw.split('|');
            if (fields.value(0) == "down")
                outages << std::pair{fields.value(1).toLongLong(), qint64(0)};
            else if (fields.value(0) == "up" && !outages.isEmpty())
                outages.last().second = fields.value(1).toLongLong();
        }
    }
    const auto serverBack = [&outages](qint64 ms) -> std::optional<qint64> {
        qint64 back = 0;
        for (const auto &[down, up] : std::as_const(outages)) {
            if (down <= ms && (up == 0 || ms < up))
                return std::nullopt;  // down at that moment
            if (up <= ms)
                back = qMax(back, up);
        }
        return back;
    };
    for (qsizetype w = 0; w < journals.size(); ++w) {
        const Journal &journal = journals.at(w);
        a.databaseErrors += journal.errors;
        a.deadlocks += journal.failedStatements.value(QStringLiteral("deadlock"));
        a.serializationFailures += journal.failedStatements.value(QStringLiteral("serialization"));
        a.lockTimeouts += journal.failedStatements.value(QStringLiteral("lock-timeout"));
        a.busy += journal.failedStatements.value(QStringLiteral("busy"));
        a.connectionsLost += journal.failedStatements.value(QStringLiteral("connection-lost"));
        a.otherFailures += journal.failedStatements.value(QStringLiteral("other"));
        qint64 progress = 0;
        int failedRounds = 0;  // with the server there
        bool failedSince = false, reported = false;
        for (const Mark &m : journal.marks) {
            // (A process killed before its start record leaves only its end.)
            if (m.kind == Mark::Start || progress == 0) {
                progress = m.ms;
                failedRounds = 0;
                failedSince = reported = false;
                continue;
            }
            // A round that went through, an error, the end of a round that
            // failed, or the end of the process: how long since the last
            // progress with the server there.
            const bool clean = m.kind == Mark::Round && !failedSince;
            const std::optional<qint64> back = serverBack(m.ms);
            if (back && !reported) {
                failedRounds += m.kind == Mark::Round && !clean ? 1 : 0;
                const qint64 since = qMax(progress, *back);
                if (m.ms - since > plan.stallMs || failedRounds >= plan.stallRounds) {
                    reported = true;
                    finding(a, &a.stuck, 1, QStringLiteral("%1: no round went through for %2 s (%3 rounds failed) with the server there")
                                                .arg(names.at(w)).arg(double(m.ms - since) / 1000.0, 0, 'f', 1).arg(failedRounds));
                }
            }
            if (clean) {
                progress = m.ms;
                failedRounds = 0;
                reported = false;
            }
            if (m.kind == Mark::Error || m.kind == Mark::Round)
                failedSince = m.kind == Mark::Error;
        }
    }
}

// Each item's quantity in each place against what was entered there: a line
// lost on one table and doubled on another shows, though the item's sum holds.
void checkQuantities(db::Database &database, const Places &places, const Expected &e, Audit &a)
{
    QMap<QString, Quantities> held;
    // Open and settled lines; the desk's work lines are copies of open ones.
    for (const QString &table : {QStringLiteral("ftxhmxlsb"), QStringLiteral("ftxhmxb")}) {
        db::Query q(database);
        q.setSql(QStringLiteral("select Zdlsh as s, Xmmc as x, sum(Sl) as v from %1 group by Zdlsh, Xmmc").arg(table));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString item = q.text(QStringLiteral("x"));
            held[places.of(q.text(QStringLiteral("s")))][item] += q.real(QStringLiteral("v"));
        }
    }
    QStringList names = held.keys() + e.high.keys();
    names.removeDuplicates();
    for (const QString &place : std::as_const(names)) {
        for (const QStringList *items : {&OfficeItems, &TabletItems}) {
            for (const QString &item : *items) {
                const double there = held.value(place).value(item);
                a.quantityAudited += there;
                const double low = e.low.value(place).value(item), high = e.high.value(place).value(item);
                if (there < low - 1e-6)
                    finding(a, &a.lost, int(std::lround(low - there)),
                            QStringLiteral("%1, %2: %3 on the server, at least %4 entered").arg(places.name(place), item).arg(there).arg(low));
                if (there > high + 1e-6)
                    finding(a, &a.doubled, int(std::lround(there - high)),
                            QStringLiteral("%1, %2: %3 on the server, at most %4 entered").arg(places.name(place), item).arg(there).arg(high));
            }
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

Audit audit(db::Database &database, const AuditPlan &plan)
{
    Audit a;
    QList<Journal> journals;
    QStringList names;
    for (const QString &path : plan.journals) {
        journals << readJournal(path);
        names << QFileInfo(path).fileName();
    }
    const Places places(database, journals);
    const Expected e = expectedLines(journals, places, a);
    checkPlaces(database, a);
    checkQuantities(database, places, e, a);
    checkNumbers(database, a);
    checkBillMoney(database, a);
    checkVouchers(database, a);
    checkPostedBills(database, journals, a);
    checkCards(database, a);
    checkStock(database, a);
    checkProgress(journals, names, plan, a);
    return a;
}

} // namespace soak
