#pragma once
// The soak: a busy evening on one database. Back-office and tablet sessions
// run as separate processes (this program in its worker modes), each a number
// of rounds of the restaurant's work through the logic classes; some are
// killed at random moments and started again. Every worker keeps a journal of
// what it entered; the audit at the end compares it with the database.

#include "core/db/connectionsettings.h"
#include "core/db/money.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace db {
class Database;
}
namespace checkout {
enum class PaymentMethod;
}
namespace tablet {
enum class UploadOutcome;
}

namespace soak {

// What the workers order: the back office its items, the tablets theirs, so
// that the audit can tell each side's lines apart.
inline const QStringList OfficeItems{QStringLiteral("红烧肉"), QStringLiteral("啤酒"), QStringLiteral("米饭")};
inline const QStringList TabletItems{QStringLiteral("红烧鱼"), QStringLiteral("汉水汤")};
// Items whose stock the checkout takes (the sheets move 可乐 only).
inline const QStringList StockItems{QStringLiteral("红烧肉"), QStringLiteral("啤酒"), QStringLiteral("红烧鱼"),
                                    QStringLiteral("可乐")};
inline const QStringList Cards{QStringLiteral("C001"), QStringLiteral("C002"), QStringLiteral("C003")};
constexpr double StartingStock = 10000;
constexpr int StartingBalance = 100000;
constexpr int Offices = 2;
constexpr int Tablets = 3;

// Runs a statement that returns no rows, with its parameters by name.
void exec(db::Database &database, const QString &sql, const QVariantMap &params = {});

// The back office's tables T01..T08; tablet i (1-based) has P<i>1..P<i>3.
QStringList officeTables();
QStringList tabletTables(int tablet);

// The menu, tables, cards, sign-bill unit and stock the evening starts with.
void seed(db::Database &database);

// One worker's rounds. kind: "office" or "tablet"; index from 1. Returns the
// process's exit code.
struct WorkerPlan {
    QString kind;
    int index = 1;
    int rounds = 0;
    quint32 seed = 1;
    qint64 deadlineMs = 0;     // since the epoch
    QString journal;           // the file this worker appends to
    QString folder;            // where a tablet keeps its local file
    double cutShare = 0;       // a tablet's uploads after whose commit it kills itself
    db::ConnectionSettings settings;
};
int runWorker(const WorkerPlan &plan);

// One worker's session driven step by step with the choices given, each
// step journaled as the worker's rounds journal it: the audit's tests build
// their evening with it. Opens the database (and a tablet's file) or throws.
class Worker;
class Session
{
public:
    explicit Session(const WorkerPlan &plan);
    ~Session();

    // The back office.
    void openTable(const QString &fjh, int guests = 2);
    void order(const QString &fjh, const QString &item, int quantity);
    void change(const QString &source, const QString &target);
    void merge(const QString &source, const QString &target);
    // The tables gathered on one bill; discount in yuan (cash only). Answers
    // the bill number, empty when nothing was posted.
    QString checkout(const QStringList &tables, checkout::PaymentMethod method, int discount = 0);
    void reopen(const QString &bill);

    // A tablet: ordering opens the table on the tablet when it is free there.
    void tabletOrder(const QString &fjh, const QString &item, int quantity);
    tablet::UploadOutcome upload(const QString &fjh);
    void endMeal(const QString &fjh);
    void download();

    void endRound();

private:
    std::unique_ptr<Worker> m_worker;
};

// The name a worker's sessions carry on the PostgreSQL server, so that the
// soak can tell them apart.
inline QString sessionName(const QString &kind, int index) { return QStringLiteral("soak-%1-%2").arg(kind).arg(index); }

// Whether the worker's last record says it killed itself after a server's
// commit, as the cut share asked ("cut|<ms>").
bool endedByCut(const QString &journal);

// Rounds a journal records as finished.
int roundsDone(const QString &journal);

// The records of the outages the soak caused (the server restarted, the
// file unwritable), one a line: "down|<ms>" and "up|<ms>".
void recordOutage(const QString &file, const char *edge);

// Written by the soak into a worker's journal when the worker's process has
// ended (of itself, crashed, or killed): "end|<ms>". A worker that stopped
// making rounds long before shows so.
void recordEnd(const QString &journal);

// What the audit reads besides the database.
struct AuditPlan {
    QStringList journals;
    QString outages;           // the outage records, or empty
    // A worker without a round that went through this long, or for this many
    // rounds, with the server there is stuck: whether its rounds failed or
    // it wrote nothing at all (stopped, or waiting for a lock).
    qint64 stallMs = 15000;
    int stallRounds = 50;
};

// The audit's figures.
struct Audit {
    int linesEntered = 0;      // journal records of lines that went through
    int uncertain = 0;         // entries cut off by a kill or a failure between commit and journal
    int refused = 0;           // entries refused: they wrote nothing
    int failed = 0;            // entries whose statement failed before the commit: they wrote nothing
    double quantityAudited = 0;
    int bills = 0;
    int serials = 0;
    Money moneyAudited;
    int databaseErrors = 0;    // database errors the workers met
    // The failed statements among them by kind (one error may end several).
    int deadlocks = 0;         // PostgreSQL broke a deadlock (40P01)
    int serializationFailures = 0;  // 40001
    int lockTimeouts = 0;      // a lock not had within the lock timeout (55P03)
    int busy = 0;              // SQLite: the file busy past the busy timeout
    int connectionsLost = 0;
    int otherFailures = 0;
    int lost = 0;
    int doubled = 0;
    int off = 0;
    int stuck = 0;             // stretches in which a worker finished no round that went through with the server back
    QStringList findings;      // one line each
    bool clean() const { return lost == 0 && doubled == 0 && off == 0 && stuck == 0; }
};
Audit audit(db::Database &database, const AuditPlan &plan);

} // namespace soak
