// The soak's worker sessions: a back-office workstation (tables, order entry,
// the cashier's desk, credit, reopening, cards, stock sheets) and a tablet
// (its own local file, download, ordering, upload), each driving the logic
// classes the windows call.
//
// Journal records, one a line, '|' between fields:
//   intent|<id>|<what>|<item>=<qty>,...   written before a change of lines
//   done|<id>                             written after it went through
//   refused|<id>                          the change was refused: nothing written
//   settled|<id>                          a tablet's upload refused as settled: the
//                                         waiter ends the meal, the lines sent before
//                                         stay billed
//   round                                 a round finished
//   event|<ms>|<what>|...                 a bill settled or reopened, a table
//                                         changed or merged (for a look with --keep)
// <what> is "office" (quantities added to the lines) or
// "tablet:<tablet>:<table>:<opening>" (the whole state of that table on the
// tablet, which the upload puts on the server in place of what it sent before).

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
#include <QRandomGenerator>
#include <QTextStream>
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
    void write(const QString &line) { m_file.write((line + u'\n').toUtf8()); }

private:
    QFile m_file;
};

QStringList column(db::Database &database, const QString &sql, const QString &field,
                   const QVariantMap &params = {})
{
    db::Query q(database);
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.text(field);
    return values;
}

void exec(db::Database &database, const QString &sql, const QVariantMap &params = {})
{
    db::Query q(database);
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.exec();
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

namespace {

class Worker
{
public:
    explicit Worker(const WorkerPlan &plan)
        : m_plan(plan), m_db(plan.settings), m_journal(plan.journal), m_random(plan.seed),
          m_prefix(QStringLiteral("%1%2-%3").arg(plan.kind).arg(plan.index).arg(::getpid()))
    {
        QString error;
        if (!m_db.open(&error))
            throw std::runtime_error("cannot open the database: " + error.toStdString());
        m_userId = QStringLiteral("%1%2").arg(plan.kind == QStringLiteral("office") ? 1 : 2).arg(plan.index, 2, 10,
                                                                                                   QLatin1Char('0'));
        m_operator = QStringLiteral("%1%2").arg(plan.kind).arg(plan.index);
        // The workstation names this process, so that a desk can tell a crashed holder.
        m_workstation = QStringLiteral("soak-%1").arg(::getpid());
    }

    int run()
    {
        if (m_plan.kind == QStringLiteral("tablet"))
            openLocalFile();
        for (int r = 0; r < m_plan.rounds && QDateTime::currentMSecsSinceEpoch() < m_plan.deadlineMs; ++r) {
            try {
                if (m_plan.kind == QStringLiteral("tablet"))
                    tabletRound();
                else
                    officeRound();
            } catch (const db::DbError &e) {
                // A refusal the logic classes pass on (busy, lost connection): the round ends.
                m_refusals++;
            }
            m_journal.write(QStringLiteral("round"));
        }
        return 0;
    }

private:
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
        if (free.isEmpty())
            return;
        tables::TableOpening opening(m_db, m_userId);
        tables::OpeningInput in;
        in.caption = pickFrom(free) + QStringLiteral(" 大厅");
        in.guests = QString::number(1 + pick(6));
        in.waiter = Waiter;
        in.proposedSerial = opening.proposeSerial();
        opening.open(in);
    }

    void order()
    {
        const QStringList open = tablesIn(Occupied, {});
        if (open.isEmpty())
            return;
        const QString fjh = pickFrom(open);
        const QString item = pickFrom(OfficeItems);
        const int quantity = 1 + pick(3);
        const qint64 iid = column(m_db, QStringLiteral("select iid from sfxmb where xmmc = :x"), QStringLiteral("iid"),
                                  {{QStringLiteral("x"), item}}).value(0).toLongLong();
        const QString id = nextId();
        m_journal.write(QStringLiteral("intent|%1|office|%2=%3").arg(id, item).arg(quantity));
        if (tables::OrderLines(m_db, m_operator).add(fjh, fjh + QStringLiteral(" 大厅"), iid, QString::number(quantity))
            == tables::OrderOutcome::Done)
            m_journal.write(QStringLiteral("done|") + id);
    }

    // A line of the back office's items that is neither a return nor a gift.
    bool pickLine(QString *fjh, qint64 *iid, QString *item)
    {
        db::Query q(m_db);
        q.setSql(QStringLiteral("select iid, Fjh, Xmmc from ftxhmxlsb where Sl > 0 and Xsje > 0 and Xmmc in "
                                "('红烧肉', '啤酒', '米饭') order by iid"));
        q.open();
        if (q.recordCount() == 0)
            return false;
        q.first();
        for (int skip = pick(q.recordCount()); skip > 0; --skip)
            q.next();
        *fjh = q.text(QStringLiteral("Fjh"));
        *iid = q.integer(QStringLiteral("iid"));
        *item = q.text(QStringLiteral("Xmmc"));
        return true;
    }

    void returnLine()
    {
        QString fjh, item;
        qint64 iid = 0;
        if (!pickLine(&fjh, &iid, &item))
            return;
        const QString id = nextId();
        m_journal.write(QStringLiteral("intent|%1|office|%2=-1").arg(id, item));
        if (tables::OrderLines(m_db, m_operator).returnLine(fjh, iid, QStringLiteral("1"), QStringLiteral("不新鲜"))
            == tables::OrderOutcome::Done)
            m_journal.write(QStringLiteral("done|") + id);
    }

    void gift()
    {
        QString fjh, item;
        qint64 iid = 0;
        if (pickLine(&fjh, &iid, &item))
            tables::OrderLines(m_db, m_operator).giftLine(fjh, iid, QStringLiteral("老顾客"));
    }

    void change()
    {
        const QStringList open = tablesIn(Occupied, officeTables());
        const QStringList free = tablesIn(Free, officeTables());
        if (open.isEmpty() || free.isEmpty())
            return;
        const QString source = pickFrom(open);
        const QString target = pickFrom(free);
        const auto changed = tables::TableTransfer(m_db).change(source, target, target + QStringLiteral(" 大厅"));
        if (changed == tables::TransferOutcome::Changed || changed == tables::TransferOutcome::ChangedWithoutLines)
            event(QStringLiteral("change|%1|%2").arg(source, target));
    }

    void merge()
    {
        const QStringList open = tablesIn(Occupied, officeTables());
        if (open.size() < 2)
            return;
        const QString source = pickFrom(open);
        QString target = pickFrom(open);
        if (target == source)
            return;
        if (tables::TableTransfer(m_db).merge(source, target, target + QStringLiteral(" 大厅")) == tables::TransferOutcome::Merged)
            event(QStringLiteral("merge|%1|%2").arg(source, target));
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

    void checkout()
    {
        checkout::CheckoutLock lock(m_db, m_workstation, m_operator);
        if (!takeDesk(lock))
            return;
        checkout::CashierDesk desk(m_db, lock, {m_operator, QStringLiteral("45"), QStringLiteral("30")});
        desk.rebuildCandidates(now());
        QStringList open = tablesIn(Occupied, {});
        for (int n = 1 + pick(2); n > 0 && !open.isEmpty(); --n)
            desk.addCandidate(open.takeAt(pick(open.size())), now());
        if (desk.workLineCount() == 0) {
            lock.release();
            return;
        }
        static const QList<checkout::PaymentMethod> methods{
            checkout::PaymentMethod::Cash, checkout::PaymentMethod::Cash, checkout::PaymentMethod::StoredValueCard,
            checkout::PaymentMethod::SignBill, checkout::PaymentMethod::Credit};
        checkout::CheckoutInput in;
        in.method = pickFrom(methods);
        in.totalText = desk.total().toPlainString();
        in.discountText = QStringLiteral("0");
        in.unitItem = Unit;
        in.cardNo = pickFrom(Cards);
        in.holderName = QStringLiteral("赵六");
        in.firstTableNo = desk.firstPrepared().fjh;
        in.firstTableName = desk.firstPrepared().fjmc;
        const checkout::PostingResult posted = checkout::CheckoutPosting(m_db, postingDesk(), &lock).post(in);
        if (posted.outcome == checkout::PostingOutcome::Posted)
            event(QStringLiteral("checkout|") + posted.bill.billNo);
        lock.release();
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
        checkout::CreditSettlement(m_db, kind, postingDesk()).settle(in);
    }

    void reopen()
    {
        const QStringList bills = column(
            m_db, QStringLiteral("select reallsh from ftxhhzb order by iid desc"), QStringLiteral("reallsh"));
        if (bills.isEmpty())
            return;
        checkout::ReopenDesk desk;
        desk.now = now();
        desk.stockMode = true;
        const QString bill = bills.at(pick(qMin<int>(bills.size(), 6)));
        if (checkout::BillReopening(m_db, desk).reopen(bill).outcome == checkout::ReopenOutcome::Reopened)
            event(QStringLiteral("reopen|") + bill);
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
        recharge.recharge({found.first(), amount, amount}, cardDesk());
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
        if (sheet.addLine(line) == stock::SheetOutcome::Ok)
            sheet.post(now().date(), m_userId);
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
        tablet::MasterDownload(m_db, *m_local).run();
    }

    void tabletRound()
    {
        if (pick(4) == 0)
            tablet::MasterDownload(m_db, *m_local).run();
        const QString fjh = pickFrom(tabletTables(m_plan.index));
        const QString fjmc = fjh + QStringLiteral(" 大厅");
        tablet::TabletOrders orders(*m_local);
        if (!orders.isOccupied(fjh)) {
            // The opening is counted before it is made: a kill in between
            // leaves a count that no upload uses.
            const int opening = m_openings.value(fjh) + 1;
            m_openings[fjh] = opening;
            m_journal.write(QStringLiteral("open|%1|%2").arg(fjh).arg(opening));
            if (orders.openTable(fjh, QString::number(1 + pick(4)), Waiter) != tablet::TabletOutcome::Done)
                return;
        }
        for (int n = 1 + pick(2); n > 0; --n)
            orders.order(fjh, fjmc, pickFrom(TabletItems), QString::number(1 + pick(2)), m_operator);
        upload(fjh);
    }

    void upload(const QString &fjh)
    {
        db::Query q(*m_local);
        q.setSql(QStringLiteral("select Xmmc, sum(Sl) as sl from ftxhmxlsb where Fjh = :f group by Xmmc order by Xmmc"));
        q.setParam(QStringLiteral("f"), fjh);
        q.open();
        QStringList state;
        for (q.first(); !q.eof(); q.next())
            state << q.text(QStringLiteral("Xmmc")) + u'=' + QString::number(q.real(QStringLiteral("sl")));
        const QString id = nextId();
        m_journal.write(QStringLiteral("intent|%1|tablet:%2:%3:%4|%5")
                            .arg(id)
                            .arg(m_plan.index)
                            .arg(fjh)
                            .arg(m_openings.value(fjh))
                            .arg(state.join(u',')));
        tablet::TableUpload up(m_db, *m_local, m_userId, now().date());
        switch (up.upload(fjh)) {
        case tablet::UploadOutcome::Uploaded:
        case tablet::UploadOutcome::Withdrawn:
            m_journal.write(QStringLiteral("done|") + id);
            break;
        case tablet::UploadOutcome::AlreadySettled:
            // As the answer says: the waiter ends the meal on the tablet.
            m_journal.write(QStringLiteral("settled|") + id);
            tablet::TabletOrders(*m_local).endMeal(fjh);
            break;
        case tablet::UploadOutcome::Failed:
            break;  // the server may have committed before the tablet's file failed
        default:
            m_journal.write(QStringLiteral("refused|") + id);
            break;
        }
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
    int m_refusals = 0;
};

} // namespace

int runWorker(const WorkerPlan &plan)
{
    core::Context context;  // the clock the logic classes read
    Worker worker(plan);
    return worker.run();
}

int roundsDone(const QString &journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(f.readAll().count("round\n"));
}

} // namespace soak
