// The soak's worker sessions: a back-office workstation (tables, order entry,
// the cashier's desk, credit, reopening, cards, stock sheets) and a tablet
// (its own local file, download, ordering, upload), each driving the logic
// classes the windows call.
//
// Journal records, one a line, '|' between fields:
//   start|<ms>                            the process started
//   intent|<id>|<what>|<item>=<qty>,...   written before a change of lines
//   done|<id>                             written after it went through
//   refused|<id>                          the change was refused: nothing written
//   failed|<id>                           a statement of the change failed and its
//                                         transaction rolled back: nothing written (a
//                                         lost connection leaves the intent open: its
//                                         commit may have gone through)
//   error|<ms>|<text>                     a database error: a statement failed, the
//                                         connection was lost or could not be opened
//   dberror|<ms>|<kind>                   a statement the database refused, by kind:
//                                         deadlock, serialization, lock-timeout, busy,
//                                         connection-lost, other (retried ones too)
//   end|<ms>                              written by the soak when the process ended
//   thawed|<ms>                           written by the soak when it let the worker it
//                                         had stopped (SIGSTOP) go on
//   settled|<id>                          a tablet's upload refused as settled: the
//                                         waiter ends the meal, the lines sent before
//                                         stay billed
//   round|<ms>                            a round finished (clean when no error came
//                                         since the round before)
//   bill|<bill>|<ms>|<time>|<total>|<discount>|<received>|<change>|<method>
//                                         a bill posted at that time, with the amounts
//                                         the cashier typed and (in cash) the change the
//                                         desk showed
//   begin|<ms>|<what>|...                 written before the desk reopens a bill
//                                         (reopen|<bill>), changes a party to a free
//                                         table (change|<target>|<serial>) or merges
//                                         two tables (merge|..., as its event)
//   event|<ms>|<what>|...                 a bill posted, reopened or its credit settled
//                                         (checkout, reopen, settle), a table changed
//                                         (change|<source>|<target>|<serial>) or merged
//                                         (merge|<source>|<target>|<source's serial>|
//                                         <target's serial>), the serials as read before
//   upload|<id>|<table>|<ms>              a tablet's upload begins ...
//   uploaded|<id>|<ms>                    ... and has answered
//   party|<id>|<serial>,...               serials a tablet's upload may have left or put
//                                         its table's lines under: the server's while its
//                                         table is open and the tablet's before it, and
//                                         that of the party the desk moved, which the new
//                                         dishes followed
//   drawn|<id>|<serial>                   the serial the upload drew for its lines
//   open|<table>|<n>                      a tablet's n-th party on the table
//   cut|<ms>                              the tablet kills itself (SIGKILL) after the
//                                         server committed its upload (its serial
//                                         journaled just before), before it stamps its
//                                         lines, as the cut share asks
// <what> is "office:<table>:<serial>" (quantities added to the lines of that
// table's party, the change refused once the table carries another serial) or
// "tablet:<tablet>:<table>:<opening>" (every line of that table on the tablet
// as <item>#<iid>=<qty>: the upload brings each line on the server, known by
// its identity, to that quantity).

#include "bench/soak.h"

#include "cards/carddesk.h"
#include "cards/cardrecharge.h"
#include "checkout/cashierdesk.h"
#include "checkout/checkoutlock.h"
#include "checkout/creditsettlement.h"
#include "checkout/posting.h"
#include "checkout/reopening.h"
#include "core/context.h"
#include "core/db/database.h"
#include "core/db/dblog.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"
#include "stock_reports/stocksheets.h"
#include "tables/orderlines.h"
#include "tables/tableopening.h"
#include "tables/tabletransfer.h"
#include "tablet/localfile.h"
#include "tablet/masterdownload.h"
#include "tablet/tabletorders.h"
#include "tablet/tableupload.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <csignal>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace soak {

namespace {

const QString Free = QStringLiteral("空闲");
const QString Occupied = QStringLiteral("占用");
const QString Waiter = QStringLiteral("王五");
const QString Unit = QStringLiteral("D01 华兴公司");

class Journal
{
public:
    explicit Journal(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::Append | QIODevice::Unbuffered))
            throw std::runtime_error("cannot write the journal " + path.toStdString());
    }
    // Whole lines with one write each: a kill leaves a record whole or absent.
    // A record that cannot be written ends the worker: the audit would
    // judge the database by a journal that misses it.
    void write(const QString &line)
    {
        const QByteArray bytes = (line + u'\n').toUtf8();
        if (m_file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the journal: " + m_file.errorString().toStdString());
    }

private:
    QFile m_file;
};

// The statements the database refused, from the database layer's debug log
// of failed statements, journaled by kind. The kinds by the server's texts
// (the soak's servers speak English): PostgreSQL's 40P01, 40001 and 55P03,
// SQLite's busy file.
Journal *failureJournal = nullptr;
QtMessageHandler otherMessages = nullptr;

QString failureKind(const QString &line)
{
    if (line.startsWith(u"connection lost"))
        return QStringLiteral("connection-lost");
    if (line.contains(u"deadlock detected", Qt::CaseInsensitive))
        return QStringLiteral("deadlock");
    if (line.contains(u"could not serialize access", Qt::CaseInsensitive))
        return QStringLiteral("serialization");
    if (line.contains(u"lock timeout", Qt::CaseInsensitive) || line.contains(u"could not obtain lock", Qt::CaseInsensitive))
        return QStringLiteral("lock-timeout");
    if (line.contains(u"database is locked", Qt::CaseInsensitive) || line.contains(u"database table is locked", Qt::CaseInsensitive))
        return QStringLiteral("busy");
    return QStringLiteral("other");
}

void journalFailedStatements(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg && context.category && qstrcmp(context.category, lcDatabase().categoryName()) == 0) {
        if (failureJournal) {
            try {
                failureJournal->write(QStringLiteral("dberror|%1|%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(failureKind(text)));
            } catch (const std::exception &) {
                // The worker's next record meets the same trouble and ends it.
            }
        }
        return;
    }
    if (otherMessages)
        otherMessages(type, context, text);
}

QStringList column(db::Database &database, const QString &sql, const QString &field,
                   const QVariantMap &params = {})
{
    db::Query q(database);
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    return q.texts(field);
}

void addItem(db::Database &database, const QString &name, const QString &dl, int price, bool stocked)
{
    db::Query q(database);
    q.setSql(QStringLiteral("insert into sfxmb (xmmc, pyjsm, dl, xl, dw, yhhdj, Sfcyyf, sfcyjf, Ygtc, Sfcykc) "
                            "values (:n, 'X', :dl, :xl, '份', :p, :yf, :jf, :tc, :kc)"));
    q.setParam(QStringLiteral("n"), name);
    q.setParam(QStringLiteral("dl"), dl);
    q.setParam(QStringLiteral("xl"), dl == QStringLiteral("厨部") ? QStringLiteral("热菜") : QStringLiteral("酒水"));
    q.setMoney(QStringLiteral("p"), Money::fromWhole(price));
    q.setBool(QStringLiteral("yf"), true);
    q.setBool(QStringLiteral("jf"), true);
    q.setMoney(QStringLiteral("tc"), Money::fromWhole(1));
    q.setBool(QStringLiteral("kc"), stocked);
    q.exec();
    if (!stocked)
        return;
    q.setSql(QStringLiteral("insert into cpkcb (cplb, xmmc, pyjsm, dw, kcsl) values (:c, :n, 'X', '份', :k)"));
    q.setParam(QStringLiteral("c"), dl);
    q.setParam(QStringLiteral("n"), name);
    q.setParam(QStringLiteral("k"), StartingStock);
    q.exec();
}

void addTable(db::Database &database, const QString &fjh)
{
    exec(database,
         QStringLiteral("insert into ftb (fjh, fjmc, fjzt, ftlx, edrs, sfjf, xybxs, dybxs, bxfy, xh) "
                        "values (:h, :m, :z, '大厅', 4, :j, 30, 60, 0, 1)"),
         {{QStringLiteral("h"), fjh}, {QStringLiteral("m"), fjh + QStringLiteral(" 大厅")},
          {QStringLiteral("z"), Free}, {QStringLiteral("j"), false}});
}

} // namespace

void exec(db::Database &database, const QString &sql, const QVariantMap &params)
{
    db::Query q(database);
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.exec();
}

QStringList officeTables()
{
    QStringList t;
    for (int i = 1; i <= 8; ++i)
        t << QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'));
    return t;
}

QStringList tabletTables(int tablet)
{
    QStringList t;
    for (int i = 1; i <= 3; ++i)
        t << QStringLiteral("P%1%2").arg(tablet).arg(i);
    return t;
}

void seed(db::Database &database)
{
    db::TransactionGuard guard(database);
    addItem(database, QStringLiteral("红烧肉"), QStringLiteral("厨部"), 25, true);
    addItem(database, QStringLiteral("啤酒"), QStringLiteral("吧台"), 5, true);
    addItem(database, QStringLiteral("米饭"), QStringLiteral("其它"), 2, false);
    addItem(database, QStringLiteral("红烧鱼"), QStringLiteral("厨部"), 30, true);
    addItem(database, QStringLiteral("汉水汤"), QStringLiteral("厨部"), 12, false);
    exec(database, QStringLiteral("insert into cpkcb (cplb, xmmc, pyjsm, dw, kcsl) values ('酒水', '可乐', 'KL', '瓶', :k)"),
         {{QStringLiteral("k"), StartingStock}});
    exec(database, QStringLiteral("insert into ftlxb (ftlx) values ('大厅')"));
    for (const QString &xl : {QStringLiteral("热菜"), QStringLiteral("酒水")})
        exec(database, QStringLiteral("insert into xlb (xllx) values (:x)"), {{QStringLiteral("x"), xl}});
    exec(database, QStringLiteral("insert into fwydjb (xh, ygxm, ygxb, nl, pyjsm) values (1, :n, '男', 30, 'WW')"),
         {{QStringLiteral("n"), Waiter}});
    QStringList tables = officeTables();
    for (int t = 1; t <= Tablets; ++t)
        tables << tabletTables(t);
    for (const QString &fjh : tables)
        addTable(database, fjh);
    exec(database, QStringLiteral("insert into fyklxb (Klx, Zk, Jfl, Sfymm, sfczk) values ('金卡', 9, 10, :p, :s)"),
         {{QStringLiteral("p"), false}, {QStringLiteral("s"), true}});
    for (const QString &card : Cards) {
        db::Query q(database);
        q.setSql(QStringLiteral("insert into fkb (khkh, khmc, klx, kbz, mm, ye, cvalue, kdhzjf) "
                                "values (:k, '赵六', '金卡', '是', '', :y, :y2, 0)"));
        q.setParam(QStringLiteral("k"), card);
        q.setMoney(QStringLiteral("y"), Money::fromWhole(StartingBalance));
        q.setMoney(QStringLiteral("y2"), Money::fromWhole(StartingBalance));
        q.exec();
        exec(database, QStringLiteral("insert into gsb (khkh, gsflag) values (:k, 'N')"), {{QStringLiteral("k"), card}});
    }
    exec(database, QStringLiteral("insert into qddwb (dwbh, dwmc, zkd) values ('D01', '华兴公司', 9)"));
    guard.commit();
}

class Worker
{
public:
    explicit Worker(const WorkerPlan &plan)
        : m_plan(plan), m_db(plan.settings), m_journal(plan.journal), m_random(plan.seed),
          m_prefix(QStringLiteral("%1%2-%3").arg(plan.kind).arg(plan.index).arg(::getpid()))
    {
        m_journal.write(QStringLiteral("start|%1").arg(QDateTime::currentMSecsSinceEpoch()));
        failureJournal = &m_journal;
        m_userId = QStringLiteral("%1%2").arg(plan.kind == QStringLiteral("office") ? 1 : 2).arg(plan.index, 2, 10,
                                                                                                   QLatin1Char('0'));
        m_operator = QStringLiteral("%1%2").arg(plan.kind).arg(plan.index);
        // The workstation names this process, so that a desk can tell a crashed holder.
        m_workstation = QStringLiteral("soak-%1").arg(::getpid());
    }
    ~Worker()
    {
        if (failureJournal == &m_journal)
            failureJournal = nullptr;
    }

    int run()
    {
        if (!startUp())
            return 0;
        for (int r = 0; r < m_plan.rounds && !pastDeadline(); ++r) {
            // After a failure the next round waits a moment, as a person
            // would: an outage does not use up the rounds at once.
            if (m_failed)
                QThread::msleep(RetryMs);
            m_failed = false;
            try {
                if (m_plan.kind == QStringLiteral("tablet"))
                    tabletRound();
                else
                    officeRound();
            } catch (const db::DbError &e) {
                // A refusal the logic classes pass on (busy, lost connection): the round ends.
                error(QString::fromStdString(e.what()));
            }
            endRound();
        }
        return 0;
    }

    bool pastDeadline() const { return QDateTime::currentMSecsSinceEpoch() >= m_plan.deadlineMs; }

    // Opens the database (and a tablet's file, with its download) until it
    // works or the evening is over: the server may be restarting, the file
    // unwritable for a while.
    bool startUp()
    {
        for (;;) {
            QString text;
            try {
                if ((m_db.isOpen() || m_db.open(&text)) && canWrite(&text)) {
                    if (m_plan.kind == QStringLiteral("tablet"))
                        openLocalFile();
                    return true;
                }
                m_db.close();
            } catch (const db::DbError &e) {
                text = QString::fromStdString(e.what());
                m_db.close();
            }
            error(QStringLiteral("start-up: ") + text);
            if (pastDeadline())
                return false;
            QThread::msleep(RetryMs);
        }
    }

private:
    static constexpr unsigned long RetryMs = 200;

    // A SQLite file that cannot be written at the open gives a session that
    // only reads, for good: a start-up like a failed open. A header write
    // that changes nothing, rolled back, tells.
    bool canWrite(QString *why)
    {
        if (m_plan.settings.backend != db::Backend::Sqlite)
            return true;
        QSqlQuery q(m_db.handle());
        bool ok = q.exec(QStringLiteral("begin immediate")) && q.exec(QStringLiteral("pragma user_version")) && q.next();
        ok = ok && q.exec(QStringLiteral("pragma user_version = %1").arg(q.value(0).toInt()));
        if (!ok)
            *why = QStringLiteral("the database opened read-only: ") + q.lastError().text();
        q.exec(QStringLiteral("rollback"));
        return ok;
    }

    void error(const QString &text)
    {
        QString line = text.simplified();
        line.replace(u'|', u'/');
        m_failed = true;
        m_journal.write(QStringLiteral("error|%1|%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(line));
    }
    // The outcome of a change of lines: done, refused (nothing written) or,
    // after a failed statement or a commit whose answer was lost, left open.
    void outcome(const QString &id, tables::OrderOutcome result, const QString &what)
    {
        if (result == tables::OrderOutcome::Done) {
            m_journal.write(QStringLiteral("done|") + id);
        } else if (result == tables::OrderOutcome::OutcomeUnknown) {
            error(what + QStringLiteral(": outcome unknown"));
        } else if (result == tables::OrderOutcome::Failed) {
            error(what + QStringLiteral(" failed"));
            // The transaction rolled back; only a lost connection may have
            // taken the commit with it after the server made it.
            if (!m_db.connectionLost())
                m_journal.write(QStringLiteral("failed|") + id);
        } else {
            m_journal.write(QStringLiteral("refused|") + id);
        }
    }

    int pick(int n) { return n <= 0 ? 0 : int(m_random.bounded(quint32(n))); }
    template <typename T> T pickFrom(const QList<T> &list) { return list.at(pick(list.size())); }
    QString nextId() { return m_prefix + u'-' + QString::number(++m_counter); }
    void event(const QString &what)
    {
        m_journal.write(QStringLiteral("event|%1|%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(what));
    }
    QDateTime now() const { return QDateTime::currentDateTime(); }

    QStringList tablesIn(const QString &state, const QStringList &among)
    {
        QStringList found;
        const QStringList all = column(m_db, QStringLiteral("select fjh from ftb where fjzt = :z order by fjh"),
                                       QStringLiteral("fjh"), {{QStringLiteral("z"), state}});
        for (const QString &t : all) {
            if (among.isEmpty() || among.contains(t))
                found << t;
        }
        return found;
    }

    // ---- the back office --------------------------------------------------
    // Each action makes its choices at random and hands them to its step,
    // which the audit's tests call with choices of their own (soak::Session).

    void officeRound()
    {
        static const QList<std::pair<int, void (Worker::*)()>> actions{
            {8, &Worker::openTable},  {24, &Worker::order},    {5, &Worker::returnLine}, {4, &Worker::gift},
            {3, &Worker::change},     {3, &Worker::merge},     {16, &Worker::checkout},  {5, &Worker::settleCredit},
            {4, &Worker::reopen},     {5, &Worker::recharge},  {5, &Worker::stockSheet}};
        int total = 0;
        for (const auto &a : actions)
            total += a.first;
        int r = pick(total);
        for (const auto &a : actions) {
            if (r < a.first) {
                (this->*a.second)();
                return;
            }
            r -= a.first;
        }
    }

    void openTable()
    {
        const QStringList free = tablesIn(Free, officeTables());
        if (!free.isEmpty())
            openTableStep(pickFrom(free), 1 + pick(6));
    }

    void order()
    {
        const QStringList open = tablesIn(Occupied, {});
        if (!open.isEmpty())
            orderStep(pickFrom(open), pickFrom(OfficeItems), 1 + pick(3));
    }

    // A line of the back office's items that is neither a return nor a gift.
    bool pickLine(QString *fjh, QString *serial, qint64 *iid, QString *item)
    {
        db::Query q(m_db);
        q.setSql(QStringLiteral("select iid, Fjh, Zdlsh, Xmmc from ftxhmxlsb where Sl > 0 and Xsje > 0 and Xmmc in "
                                "('红烧肉', '啤酒', '米饭') order by iid"));
        q.open();
        if (q.recordCount() == 0)
            return false;
        q.first();
        for (int skip = pick(q.recordCount()); skip > 0; --skip)
            q.next();
        *fjh = q.text(QStringLiteral("Fjh"));
        *serial = q.text(QStringLiteral("Zdlsh"));
        *iid = q.integer(QStringLiteral("iid"));
        *item = q.text(QStringLiteral("Xmmc"));
        return true;
    }

    void returnLine()
    {
        QString fjh, serial, item;
        qint64 iid = 0;
        if (!pickLine(&fjh, &serial, &iid, &item))
            return;
        const QString id = nextId();
        m_journal.write(QStringLiteral("intent|%1|office:%2:%3|%4=-1").arg(id, fjh, serial, item));
        const auto returned = tables::OrderLines(m_db, m_operator)
                                  .expectSerial(serial)
                                  .returnLine(fjh, iid, QStringLiteral("1"), QStringLiteral("不新鲜"));
        outcome(id, returned, QStringLiteral("return"));
    }

    void gift()
    {
        QString fjh, serial, item;
        qint64 iid = 0;
        if (pickLine(&fjh, &serial, &iid, &item)
            && tables::OrderLines(m_db, m_operator).giftLine(fjh, iid, QStringLiteral("老顾客")) == tables::OrderOutcome::Failed)
            error(QStringLiteral("gift failed"));
    }

    // A party to a free table: the back office's to one of its own, a
    // tablet's to a free table of its tablet or of the back office.
    void change()
    {
        const QStringList open = tablesIn(Occupied, {});
        if (open.isEmpty())
            return;
        const QString source = pickFrom(open);
        const int tablet = tabletOf(source);
        const QStringList free = tablesIn(Free, tablet > 0 ? tabletTables(tablet) + officeTables() : officeTables());
        if (!free.isEmpty())
            changeStep(source, pickFrom(free));
    }

    // Any two open tables, the back office's and the tablets' alike.
    void merge()
    {
        const QStringList open = tablesIn(Occupied, {});
        if (open.size() < 2)
            return;
        const QString source = pickFrom(open);
        const QString target = pickFrom(open);
        if (target != source)
            mergeStep(source, target);
    }

    checkout::PostingDesk postingDesk() const
    {
        checkout::PostingDesk d;
        d.operatorName = m_operator;
        d.userId = m_userId;
        d.now = now();
        d.businessDate = d.now.date();
        d.branchCode = QStringLiteral("01");
        d.stockMode = true;
        return d;
    }

    // Takes the desk, or takes it over from a desk whose program is gone.
    bool takeDesk(checkout::CheckoutLock &lock)
    {
        if (lock.acquire(now()) == checkout::LockOutcome::Held)
            return true;
        const checkout::DeskHolder holder = lock.holder();
        const qint64 pid = holder.workstation.section(u'-', 1).toLongLong();
        const bool gone = pid > 0 && ::kill(pid_t(pid), 0) != 0;
        return gone && lock.takeOver(holder, now()) == checkout::LockOutcome::Held;
    }

    // One table, or two gathered on one bill (the back office's and the
    // tablets' alike): the bill joins their parties.
    void checkout()
    {
        const QStringList open = tablesIn(Occupied, {});
        if (open.isEmpty())
            return;
        QStringList chosen{pickFrom(open)};
        QStringList others = open;
        others.removeOne(chosen.constFirst());
        if (!others.isEmpty() && pick(2))
            chosen << pickFrom(others);
        static const QList<checkout::PaymentMethod> methods{
            checkout::PaymentMethod::Cash, checkout::PaymentMethod::Cash, checkout::PaymentMethod::StoredValueCard,
            checkout::PaymentMethod::SignBill, checkout::PaymentMethod::Credit};
        // Every worker's first bill is signed for, its second paid by card and
        // its third in cash, so a short run always leaves the audit a bill not
        // paid in cash, a card voucher and a cash discount to check.
        static const QList<checkout::PaymentMethod> firstMethods{
            checkout::PaymentMethod::SignBill, checkout::PaymentMethod::StoredValueCard, checkout::PaymentMethod::Cash};
        const checkout::PaymentMethod method = m_billsTried < firstMethods.size() ? firstMethods.at(m_billsTried)
                                                                                  : pickFrom(methods);
        ++m_billsTried;
        checkoutStep(chosen, method, -1);
    }

    void settleCredit()
    {
        const checkout::CreditKind kind = pick(2) ? checkout::CreditKind::Arrears : checkout::CreditKind::SignedBill;
        const QStringList open = checkout::CreditSettlement::openBillNumbers(m_db, kind);
        if (open.isEmpty())
            return;
        checkout::CreditInput in;
        in.method = pick(3) ? checkout::PaymentMethod::Cash : checkout::PaymentMethod::StoredValueCard;
        in.billNo = pickFrom(open);
        in.discountText = QStringLiteral("0");
        in.cardNo = pickFrom(Cards);
        in.holderName = QStringLiteral("赵六");
        const auto settled = checkout::CreditSettlement(m_db, kind, postingDesk()).settle(in).outcome;
        if (settled == checkout::CreditOutcome::Settled)
            event(QStringLiteral("settle|") + in.billNo);
        else if (settled == checkout::CreditOutcome::Failed)
            error(QStringLiteral("credit settlement failed"));
    }

    void reopen()
    {
        // The first bill of each method, and the first with a discount,
        // stay settled: the audit always has one of each to check.
        const QStringList bills = column(
            m_db, QStringLiteral("select reallsh from ftxhhzb where reallsh not in "
                                 "(select min(reallsh) from ftxhhzb group by jzfs union "
                                 "select min(reallsh) from ftxhhzb where Sgsryhje > 0 group by jzfs) "
                                 "order by iid desc"),
            QStringLiteral("reallsh"));
        if (!bills.isEmpty())
            reopenStep(bills.at(pick(qMin<int>(bills.size(), 6))));
    }

    cards::CardDesk cardDesk() const
    {
        cards::CardDesk d;
        d.operatorName = m_operator;
        d.userId = m_userId;
        d.now = now();
        d.businessDate = d.now.date();
        d.branchCode = QStringLiteral("01");
        return d;
    }

    void recharge()
    {
        cards::CardRecharge recharge(m_db);
        const QList<cards::RechargeCard> found = recharge.lookup(pickFrom(Cards));
        if (found.isEmpty())
            return;
        const QString amount = QString::number(10 + pick(90));
        if (recharge.recharge({found.first(), amount, amount}, cardDesk()).outcome == cards::RechargeOutcome::Failed)
            error(QStringLiteral("recharge failed"));
    }

    void stockSheet()
    {
        const stock::SheetKind kind = pick(2) ? stock::SheetKind::In : stock::SheetKind::Out;
        stock::StockSheet sheet(m_db, kind, m_workstation);
        stock::SheetLineInput line;
        line.itemName = QStringLiteral("可乐");
        line.quantityText = QString::number(1 + pick(5));
        line.priceText = QStringLiteral("2");
        line.operatorName = m_operator;
        line.date = now().date();
        const stock::SheetOutcome added = sheet.addLine(line);
        if ((added == stock::SheetOutcome::Ok ? sheet.post(now().date(), m_userId) : added) == stock::SheetOutcome::SaveFailed)
            error(QStringLiteral("stock sheet failed"));
    }

    // ---- a tablet ---------------------------------------------------------

    void openLocalFile()
    {
        const QString path = QDir(m_plan.folder).filePath(QStringLiteral("tablet%1/dat/tesvo.db").arg(m_plan.index));
        if (!QFile::exists(path)) {
            // Made under another name and renamed: a kill while it is made
            // leaves no half-made file behind.
            QDir().mkpath(QFileInfo(path).absolutePath());
            const QString draft = path + QStringLiteral(".new");
            QFile::remove(draft);
            tablet::createLocalFile(draft);
            QFile::rename(draft, path);
        }
        m_local = std::make_unique<db::Database>(tablet::localFileSettings(path));
        if (!tablet::openLocalFile(*m_local, path))
            throw std::runtime_error("cannot open the tablet's file");
        // The openings of each table so far, from the journal.
        QFile f(m_plan.journal);
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray &raw : f.readAll().split('\n')) {
                const QStringList fields = QString::fromUtf8(raw).split(u'|');
                if (fields.value(0) == QStringLiteral("open"))
                    m_openings[fields.value(1)] = fields.value(2).toInt();
            }
        }
        download();
    }

    void tabletRound()
    {
        if (pick(4) == 0)
            download();
        const QString fjh = pickFrom(tabletTables(m_plan.index));
        if (!tablet::TabletOrders(*m_local).isOccupied(fjh) && !openOnTablet(fjh))
            return;
        for (int n = 1 + pick(2); n > 0; --n)
            tabletOrderStep(fjh, pickFrom(TabletItems), 1 + pick(2));
        uploadStep(fjh);
    }

    // Opens the table on the tablet: a new party (an occupied table loses
    // its local lines), or, on a table a download showed free while its
    // lines stayed on the tablet, the same party with those lines. A new
    // opening is counted before it is made: a kill in between leaves a
    // count that no upload uses.
    bool openOnTablet(const QString &fjh)
    {
        tablet::TabletOrders orders(*m_local);
        const bool keepsLines = !orders.isOccupied(fjh)
                                && !column(*m_local, QStringLiteral("select iid from ftxhmxlsb where Fjh = :f"),
                                           QStringLiteral("iid"), {{QStringLiteral("f"), fjh}}).isEmpty();
        if (!keepsLines)
            countNewOpening(fjh);
        return orders.openTable(fjh, QString::number(1 + pick(4)), Waiter) == tablet::TabletOutcome::Done;
    }

    // The desk moved the party, and the new dishes followed it to the table
    // the upload named: the waiter ends the meal on the tablet (now and then
    // opens the table again instead, for a new party) and, where that table
    // is one of the tablet's, goes on ordering there.
    void followMovedParty(const QString &fjh, const QString &there)
    {
        if (pick(4) == 0)
            openOnTablet(fjh);
        else
            endMealStep(fjh);
        if (tabletTables(m_plan.index).contains(there)) {
            tabletOrderStep(there, pickFrom(TabletItems), 1);
            uploadStep(there, false);
        }
    }

    QStringList serialsBefore(const QString &fjh)
    {
        // The server's table joins this party only while it is open: a free
        // table keeps the serial of a party that has ended.
        QStringList serials = column(m_db, QStringLiteral("select zdlsh as s from ftb where fjh = :f and fjzt = :z"),
                                     QStringLiteral("s"), {{QStringLiteral("f"), fjh}, {QStringLiteral("z"), Occupied}});
        for (const QString &sql : {QStringLiteral("select zdlsh as s from ftb where fjh = :f"),
                                   QStringLiteral("select distinct Zdlsh as s from ftxhmxlsb where Fjh = :f"),
                                   QStringLiteral("select distinct reallsh as s from ftxhmxlsb where Fjh = :f")})
            serials += column(*m_local, sql, QStringLiteral("s"), {{QStringLiteral("f"), fjh}});
        serials.removeAll(QString());
        serials.removeDuplicates();
        return serials;
    }

public:
    // ---- the steps ---------------------------------------------------------

    void openTableStep(const QString &fjh, int guests)
    {
        tables::TableOpening opening(m_db, m_userId);
        tables::OpeningInput in;
        in.caption = fjh + QStringLiteral(" 大厅");
        in.guests = QString::number(guests);
        in.waiter = Waiter;
        in.proposedSerial = opening.proposeSerial();
        opening.open(in);
    }

    void orderStep(const QString &fjh, const QString &item, int quantity)
    {
        const qint64 iid = column(m_db, QStringLiteral("select iid from sfxmb where xmmc = :x"), QStringLiteral("iid"),
                                  {{QStringLiteral("x"), item}}).value(0).toLongLong();
        tables::OrderLines lines(m_db, m_operator);
        const QString serial = lines.serialOf(fjh);
        // Freed since it was listed: no party to order for (an empty serial
        // would let the order land on whichever party opens the table next).
        if (serial.isEmpty())
            return;
        const QString id = nextId();
        m_journal.write(QStringLiteral("intent|%1|office:%2:%3|%4=%5").arg(id, fjh, serial, item).arg(quantity));
        const auto added = lines.expectSerial(serial).add(fjh, fjh + QStringLiteral(" 大厅"), iid, QString::number(quantity));
        outcome(id, added, QStringLiteral("order"));
    }

    // The party keeps its serial on the other table. Journaled before and
    // after: the table it takes may be one a tablet is uploading meanwhile.
    void changeStep(const QString &source, const QString &target)
    {
        const QString serial = tables::OrderLines(m_db, m_operator).serialOf(source);
        begin(QStringLiteral("change|%1|%2").arg(target, serial));
        const auto changed = tables::TableTransfer(m_db).change(source, target, target + QStringLiteral(" 大厅"));
        if (changed == tables::TransferOutcome::Changed || changed == tables::TransferOutcome::ChangedWithoutLines)
            event(QStringLiteral("change|%1|%2|%3").arg(source, target, serial));
        else if (changed == tables::TransferOutcome::Failed)
            error(QStringLiteral("table change failed"));
    }

    void mergeStep(const QString &source, const QString &target)
    {
        // The parties it joins: the source's lines take the target's serial.
        tables::OrderLines lines(m_db, m_operator);
        const QString sourceSerial = lines.serialOf(source), targetSerial = lines.serialOf(target);
        const QString merge = QStringLiteral("merge|%1|%2|%3|%4").arg(source, target, sourceSerial, targetSerial);
        begin(merge);
        const auto merged = tables::TableTransfer(m_db).merge(source, target, target + QStringLiteral(" 大厅"));
        if (merged == tables::TransferOutcome::Merged)
            event(merge);
        else if (merged == tables::TransferOutcome::Failed)
            error(QStringLiteral("table merge failed"));
    }

    // The tables gathered at the desk and settled on one bill. discount: the
    // cash discount in yuan, or -1 for the cashier's own (now and then a few
    // yuan, always on the worker's first cash bill). Answers the bill number
    // when it was posted.
    QString checkoutStep(const QStringList &chosen, checkout::PaymentMethod method, int discount)
    {
        checkout::CheckoutLock lock(m_db, m_workstation, m_operator);
        if (!takeDesk(lock))
            return {};
        checkout::CashierDesk desk(m_db, lock, {m_operator, QStringLiteral("45"), QStringLiteral("30")});
        desk.rebuildCandidates(now());
        for (const QString &fjh : chosen)
            desk.addCandidate(fjh, now());
        if (desk.workLineCount() == 0) {
            lock.release();
            return {};
        }
        checkout::CheckoutInput in;
        in.method = method;
        const Money total = desk.total();
        in.totalText = total.toPlainString();
        in.discountText = QStringLiteral("0");
        // Cash: the discount, and the amount the guest hands over, for the change.
        const bool cash = in.method == checkout::PaymentMethod::Cash && total > Money();
        if (cash) {
            const int wholeTotal = int(total.toDouble());
            if (discount < 0 && wholeTotal > 0 && (!m_discountGiven || pick(3) == 0))
                discount = 1 + pick(5);
            if (discount > 0 && wholeTotal > 0) {
                in.discountText = QString::number(qMin(discount, wholeTotal));
                m_discountGiven = true;
            }
            in.receivedText = QString::number(wholeTotal + 1 + pick(50));
        }
        in.unitItem = Unit;
        in.cardNo = pickFrom(Cards);
        in.holderName = QStringLiteral("赵六");
        in.firstTableNo = desk.firstPrepared().fjh;
        in.firstTableName = desk.firstPrepared().fjmc;
        const checkout::PostingDesk at = postingDesk();
        const checkout::PostingResult posted = checkout::CheckoutPosting(m_db, at, &lock).post(in);
        QString bill;
        if (posted.outcome == checkout::PostingOutcome::Posted) {
            bill = posted.bill.billNo;
            // The change the dialog shows for what was handed over.
            const QString change = cash ? (Money::fromText(in.receivedText)
                                           - checkout::amountDue(total, Money::fromText(in.discountText)))
                                              .toPlainString()
                                        : QString();
            event(QStringLiteral("checkout|") + bill);
            m_journal.write(QStringLiteral("bill|%1|%2|%3|%4|%5|%6|%7|%8")
                                .arg(bill, QString::number(QDateTime::currentMSecsSinceEpoch()),
                                     db::toDbText(at.now), in.totalText, in.discountText, cash ? in.receivedText : QString(),
                                     change, checkout::paymentMethodText(in.method)));
        } else if (posted.outcome == checkout::PostingOutcome::Failed
                   || posted.outcome == checkout::PostingOutcome::OutcomeUnknown) {
            error(QStringLiteral("checkout failed: ") + posted.error);
        }
        lock.release();
        return bill;
    }

    // Journaled before and after: the tables it opens again may be ones a
    // tablet is uploading meanwhile.
    void reopenStep(const QString &bill)
    {
        checkout::ReopenDesk desk;
        desk.now = now();
        desk.stockMode = true;
        begin(QStringLiteral("reopen|") + bill);
        const auto reopened = checkout::BillReopening(m_db, desk).reopen(bill).outcome;
        if (reopened == checkout::ReopenOutcome::Reopened)
            event(QStringLiteral("reopen|") + bill);
        else if (reopened == checkout::ReopenOutcome::Failed || reopened == checkout::ReopenOutcome::OutcomeUnknown)
            error(QStringLiteral("reopening failed"));
    }

    void download() { tablet::MasterDownload(m_db, *m_local).run(); }

    // Orders on the tablet, opening the table there first when it is free.
    void tabletOrderStep(const QString &fjh, const QString &item, int quantity)
    {
        if (!tablet::TabletOrders(*m_local).isOccupied(fjh) && !openOnTablet(fjh))
            return;
        tablet::TabletOrders(*m_local).order(fjh, fjh + QStringLiteral(" 大厅"), item, QString::number(quantity), m_operator);
    }

    // The meal ends on the tablet only; its dishes stay on the server. What
    // the tablet shows on the table afterwards (a download may show it
    // occupied again) is another opening, counted before the lines go.
    void endMealStep(const QString &fjh)
    {
        countNewOpening(fjh);
        tablet::TabletOrders(*m_local).endMeal(fjh);
    }

    // follow: the waiter goes after a party the desk moved (once).
    tablet::UploadOutcome uploadStep(const QString &fjh, bool follow = true)
    {
        db::Query q(*m_local);
        q.setSql(QStringLiteral("select iid, Xmmc, Sl from ftxhmxlsb where Fjh = :f order by iid"));
        q.setParam(QStringLiteral("f"), fjh);
        q.open();
        QStringList state;
        for (q.first(); !q.eof(); q.next())
            state << QStringLiteral("%1#%2=%3").arg(q.text(QStringLiteral("Xmmc")), q.text(QStringLiteral("iid")),
                                                     QString::number(q.real(QStringLiteral("Sl"))));
        const QString id = nextId();
        m_journal.write(QStringLiteral("intent|%1|tablet:%2:%3:%4|%5")
                            .arg(id)
                            .arg(m_plan.index)
                            .arg(fjh)
                            .arg(m_openings.value(fjh))
                            .arg(state.join(u',')));
        // From here to its outcome the upload may take over a table the desk
        // has just opened again or moved a party to.
        m_journal.write(QStringLiteral("upload|%1|%2|%3").arg(id, fjh).arg(QDateTime::currentMSecsSinceEpoch()));
        // The serials the table's lines stand under before the upload, on the
        // server while its table is open and as the tablet noted them (a note
        // stays after a kill that may have come after the server's commit),
        // and the one it draws: the upload stamps every line of the table
        // with its serial.
        m_journal.write(QStringLiteral("party|%1|%2").arg(id, serialsBefore(fjh).join(u',')));
        tablet::TableUpload up(m_db, *m_local, m_userId, now().date());
        if (m_plan.cutShare > 0 && m_random.generateDouble() < m_plan.cutShare) {
            up.setBeforeStamping([this, &id](const QString &serial, const QString &movedTo) {
                journalSerial(id, serial, movedTo);
                m_journal.write(QStringLiteral("cut|%1").arg(QDateTime::currentMSecsSinceEpoch()));
                ::raise(SIGKILL);
            });
        }
        const tablet::UploadOutcome uploaded = up.upload(fjh);
        m_journal.write(QStringLiteral("uploaded|%1|%2").arg(id).arg(QDateTime::currentMSecsSinceEpoch()));
        if (!up.serial().isEmpty())
            journalSerial(id, up.serial(), up.movedTo());
        switch (uploaded) {
        case tablet::UploadOutcome::Uploaded:
        case tablet::UploadOutcome::Withdrawn:
            m_journal.write(QStringLiteral("done|") + id);
            if (follow && !up.movedTo().isEmpty() && up.movedTo() != fjh)
                followMovedParty(fjh, up.movedTo());
            break;
        case tablet::UploadOutcome::AlreadySettled:
            // As the answer says: the waiter ends the meal on the tablet.
            m_journal.write(QStringLiteral("settled|") + id);
            endMealStep(fjh);
            break;
        case tablet::UploadOutcome::Failed:
            // Left open: the server may have committed before the tablet's file failed.
            error(QStringLiteral("upload failed: ") + up.error());
            break;
        default:
            m_journal.write(QStringLiteral("refused|") + id);
            break;
        }
        return uploaded;
    }

    void endRound() { m_journal.write(QStringLiteral("round|%1").arg(QDateTime::currentMSecsSinceEpoch())); }

private:
    // The serial the upload's lines went up under: one it drew, or that of
    // the party the desk moved, which joins the opening as a party's serial.
    void journalSerial(const QString &id, const QString &serial, const QString &movedTo)
    {
        m_journal.write(QStringLiteral("%1|%2|%3").arg(movedTo.isEmpty() ? QStringLiteral("drawn") : QStringLiteral("party"), id, serial));
    }
    void countNewOpening(const QString &fjh)
    {
        const int opening = m_openings.value(fjh) + 1;
        m_openings[fjh] = opening;
        m_journal.write(QStringLiteral("open|%1|%2").arg(fjh).arg(opening));
    }
    static int tabletOf(const QString &fjh) { return fjh.startsWith(u'P') ? fjh.mid(1, 1).toInt() : 0; }
    void begin(const QString &what)
    {
        m_journal.write(QStringLiteral("begin|%1|%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(what));
    }

    WorkerPlan m_plan;
    db::Database m_db;
    std::unique_ptr<db::Database> m_local;
    Journal m_journal;
    QRandomGenerator m_random;
    QString m_prefix;
    QString m_userId;
    QString m_operator;
    QString m_workstation;
    QHash<QString, int> m_openings;
    int m_counter = 0;
    bool m_discountGiven = false;
    int m_billsTried = 0;
    bool m_failed = false;  // a database error in this round
};


Session::Session(const WorkerPlan &plan) : m_worker(std::make_unique<Worker>(plan))
{
    if (!m_worker->startUp())
        throw std::runtime_error("the session could not open its database");
}

Session::~Session() = default;

void Session::openTable(const QString &fjh, int guests) { m_worker->openTableStep(fjh, guests); }
void Session::order(const QString &fjh, const QString &item, int quantity) { m_worker->orderStep(fjh, item, quantity); }
void Session::change(const QString &source, const QString &target) { m_worker->changeStep(source, target); }
void Session::merge(const QString &source, const QString &target) { m_worker->mergeStep(source, target); }
QString Session::checkout(const QStringList &tables, checkout::PaymentMethod method, int discount)
{
    return m_worker->checkoutStep(tables, method, discount);
}
void Session::reopen(const QString &bill) { m_worker->reopenStep(bill); }
void Session::tabletOrder(const QString &fjh, const QString &item, int quantity)
{
    m_worker->tabletOrderStep(fjh, item, quantity);
}
tablet::UploadOutcome Session::upload(const QString &fjh) { return m_worker->uploadStep(fjh, false); }
void Session::endMeal(const QString &fjh) { m_worker->endMealStep(fjh); }
void Session::download() { m_worker->download(); }
void Session::endRound() { m_worker->endRound(); }

int runWorker(const WorkerPlan &plan)
{
    core::Context context;  // the clock the logic classes read
    Worker worker(plan);
    // The failed statements go to the worker's journal while it runs.
    struct FailureLog {
        FailureLog()
        {
            QLoggingCategory::setFilterRules(QStringLiteral("restaurant.db.debug=true"));
            otherMessages = qInstallMessageHandler(journalFailedStatements);
        }
        ~FailureLog()
        {
            qInstallMessageHandler(otherMessages);
            failureJournal = nullptr;
        }
    } failureLog;
    return worker.run();
}

bool endedByCut(const QString &journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    return lines.constLast().startsWith("cut|");
}

int roundsDone(const QString &journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int rounds = 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        rounds += line.startsWith("round|") ? 1 : 0;
    return rounds;
}

void recordEnd(const QString &journal)
{
    recordOutage(journal, "end");
}

void recordOutage(const QString &file, const char *edge)
{
    QFile f(file);
    if (!f.open(QIODevice::Append) || f.write(QStringLiteral("%1|%2\n").arg(QLatin1String(edge)).arg(
                                                  QDateTime::currentMSecsSinceEpoch()).toUtf8()) < 0)
        throw std::runtime_error("cannot write the outage record " + file.toStdString());
}

} // namespace soak
