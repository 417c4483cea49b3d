// Two desks on one PostgreSQL database for a bounded time: one settles
// tables by a stored-value card, the other reopens earlier bills of the same
// card. Both touch the card and the stock of the item every bill carries.
// Prints per desk the rounds, the failures the desk was shown, and the
// deadlocks the server reported (each one the server broke, whether the
// program then ran the transaction again or failed).
//
//   ledrova-lockrace --backend postgres --port P --seconds 30

#include "bench/databases.h"
#include "checkout/cashierdesk.h"
#include "checkout/checkoutlock.h"
#include "checkout/posting.h"
#include "checkout/reopening.h"
#include "core/context.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "core/dbsetup.h"
#include "core/passwordhash.h"
#include "tables/orderlines.h"
#include "tables/tableopening.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Tables = 12;
const QString Card = u"8001"_s;
const QString Item = u"红烧肉"_s;

int g_deadlocks = 0;

// Counts the deadlocks the database layer logs as it meets them (the debug
// line of each failed statement; the warning of the work that caught it is
// not counted again).
void countDeadlocks(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    if (qstrcmp(context.category, "restaurant.db") == 0 && text.contains(u"deadlock detected"_s))
        ++g_deadlocks;
}

void exec(db::Database &database, const QString &sql)
{
    db::Query q(database);
    q.setSql(sql);
    q.exec();
}

void seed(db::Database &database)
{
    exec(database, u"insert into sfxmb (xmmc, dl, xl, dw, yhhdj, Pyjsm, Sfcyyf, sfcyjf, Sfcykc)"
                   u" values ('红烧肉', '厨部', '热菜', '份', 250000, 'HSR', true, true, true)"_s);
    exec(database, u"insert into cpkcb (xmmc, cplb, kcsl) values ('红烧肉', '热菜', 1000000)"_s);
    exec(database, u"insert into fyklxb (Klx, Zk, Jfl, Sfymm, sfczk) values ('金卡', 8, 10, false, true)"_s);
    db::Query q(database);
    q.setSql(u"insert into fkb (khkh, khmc, klx, kbz, mm, ye, kdhzjf) values ('8001', '赵六', '金卡', '是', :p, :y, 0)"_s);
    q.setParam(u"p"_s, core::hashPassword(u"246"_s));
    q.setMoney(u"y"_s, Money::fromWhole(100000000));
    q.exec();
    exec(database, u"insert into gsb (khkh, gsflag) values ('8001', 'N')"_s);
    for (int t = 1; t <= Tables; ++t)
        exec(database, u"insert into ftb (fjh, fjmc, fjzt) values ('T%1', 'T%1 大厅', '空闲')"_s.arg(t, 2, 10, QChar(u'0')));
}

QStringList tablesIn(db::Database &database, const QString &state)
{
    db::Query q(database);
    q.setSql(u"select fjh from ftb where fjzt= :s order by fjh"_s);
    q.setParam(u"s"_s, state);
    q.open();
    return q.texts(u"fjh"_s);
}

// The settling desk's round: a free table is opened and ordered on, an
// occupied one gathered and settled by the card. True when it went through.
bool settleRound(db::Database &database, int round)
{
    const QStringList free = tablesIn(database, u"空闲"_s);
    if (!free.isEmpty() && round % 2 == 0) {
        const QString fjh = free.at(round / 2 % free.size());
        tables::TableOpening opening(database, u"001"_s);
        tables::OpeningInput in;
        in.caption = fjh + u" 大厅"_s;
        in.guests = u"2"_s;
        in.waiter = u"王五"_s;
        in.proposedSerial = opening.proposeSerial();
        opening.open(in);
        db::Query q(database);
        q.setSql(u"select iid from sfxmb where xmmc= :x"_s);
        q.setParam(u"x"_s, Item);
        q.open();
        return tables::OrderLines(database, u"王五"_s).add(fjh, fjh + u" 大厅"_s, q.integer(u"iid"_s), u"2"_s)
               == tables::OrderOutcome::Done;
    }
    const QStringList occupied = tablesIn(database, u"占用"_s);
    if (occupied.isEmpty())
        return true;
    const QDateTime now = QDateTime::currentDateTime();
    checkout::CheckoutLock lock(database, u"收银台1"_s, u"收银甲"_s);
    if (lock.acquire(now) != checkout::LockOutcome::Held)
        return false;
    checkout::CashierDesk desk(database, lock, {u"收银甲"_s, u"45"_s, u"30"_s});
    desk.rebuildCandidates(now);
    const QString fjh = occupied.at(round % occupied.size());
    if (desk.addCandidate(fjh, now) != checkout::DeskOutcome::Done) {
        lock.release();
        return true;  // the other desk changed it: not a failure of this one
    }
    checkout::CheckoutInput in;
    in.method = checkout::PaymentMethod::StoredValueCard;
    in.totalText = desk.total().toPlainString();
    in.discountText = u"0"_s;
    in.cardNo = Card;
    in.cardPassword = u"246"_s;
    in.firstTableNo = desk.firstPrepared().fjh;
    in.firstTableName = desk.firstPrepared().fjmc;
    checkout::PostingDesk at;
    at.operatorName = u"收银甲"_s;
    at.userId = u"009"_s;
    at.now = now;
    at.businessDate = now.date();
    at.branchCode = u"01"_s;
    const auto result = checkout::CheckoutPosting(database, at, &lock).post(in);
    if (result.outcome != checkout::PostingOutcome::Posted) {
        // Gathered tables go back to the floor for the next round.
        desk.removePrepared(fjh, now);
    }
    lock.release();
    return result.outcome == checkout::PostingOutcome::Posted
           || result.outcome == checkout::PostingOutcome::TableChangedMeanwhile;
}

// The reopening desk's round: the newest bill of the card, reopened.
bool reopenRound(db::Database &database)
{
    db::Query q(database);
    q.setSql(u"select reallsh from ftxhhzb where khkh= :k order by iid desc limit 1"_s);
    q.setParam(u"k"_s, Card);
    q.open();
    if (q.isEmpty())
        return true;
    checkout::ReopenDesk desk;
    desk.now = QDateTime::currentDateTime();
    const auto result = checkout::BillReopening(database, desk).reopen(q.text(u"reallsh"_s));
    return result.outcome != checkout::ReopenOutcome::Failed;
}

int runDesk(const db::ConnectionSettings &settings, const QString &role, int seconds)
{
    core::Context context;  // the clock the logic classes read
    db::Database database(settings);
    QString error;
    if (!database.open(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    QLoggingCategory::setFilterRules(u"restaurant.db.debug=true"_s);
    qInstallMessageHandler(countDeadlocks);
    QElapsedTimer clock;
    clock.start();
    int rounds = 0, failures = 0;
    while (clock.elapsed() < seconds * 1000LL) {
        bool ok = false;
        try {
            ok = role == u"settle" ? settleRound(database, rounds) : reopenRound(database);
        } catch (const db::DbError &) {
            ok = false;
        }
        ++rounds;
        failures += ok ? 0 : 1;
    }
    std::printf("%s: %d rounds, %d failed, %d deadlocks met\n", qPrintable(role), rounds, failures, g_deadlocks);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    bench::ConnectionOptions connection;
    connection.addTo(parser);
    const QCommandLineOption seconds(u"seconds"_s, u"How long both desks work."_s, u"n"_s, u"30"_s);
    const QCommandLineOption role(u"role"_s, u"settle or reopen (a desk started by the run itself)."_s, u"role"_s);
    const QCommandLineOption database(u"database"_s, u"The database a desk works on."_s, u"name"_s);
    parser.addOptions({seconds, role, database});
    parser.addHelpOption();
    parser.process(app);
    db::ConnectionSettings server = connection.settings(parser);
    if (server.backend != db::Backend::Postgres) {
        std::fprintf(stderr, "the race needs a PostgreSQL server (--backend postgres)\n");
        return 2;
    }
    const int n = parser.value(seconds).toInt();
    if (parser.isSet(role)) {
        server.database = parser.value(database);
        return runDesk(server, parser.value(role), n);
    }

    QTemporaryDir dir;
    bench::DatabaseCopies copies(server, dir.path(), u"lockrace%1_"_s.arg(QCoreApplication::applicationPid()));
    const db::ConnectionSettings settings = copies.create(u"race"_s);
    {
        db::Database db(settings);
        QString error;
        if (!db.open(&error) || !core::installServerSchema(db)) {
            std::fprintf(stderr, "cannot prepare the database: %s\n", qPrintable(error));
            return 2;
        }
        seed(db);
    }
    QList<QProcess *> desks;
    for (const QString &r : {u"settle"_s, u"reopen"_s}) {
        auto *p = new QProcess(&app);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList args = app.arguments().mid(1);
        args << u"--role"_s << r << u"--database"_s << settings.database;
        p->start(app.applicationFilePath(), args);
        desks << p;
    }
    for (QProcess *p : desks) {
        p->waitForFinished(-1);
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
            std::fprintf(stderr, "a desk ended abnormally (status %d, code %d)\n", int(p->exitStatus()), p->exitCode());
    }
    copies.dropAll();
    return 0;
}
