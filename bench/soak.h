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

namespace db {
class Database;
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
    db::ConnectionSettings settings;
};
int runWorker(const WorkerPlan &plan);

// Rounds a journal records as finished.
int roundsDone(const QString &journal);

// The audit's figures.
struct Audit {
    int linesEntered = 0;      // journal records of lines that went through
    int uncertain = 0;         // entries cut off by a kill between commit and journal
    double quantityAudited = 0;
    int bills = 0;
    int serials = 0;
    Money moneyAudited;
    int lost = 0;
    int doubled = 0;
    int off = 0;
    QStringList findings;      // one line each
};
Audit audit(db::Database &database, const QStringList &journals);

} // namespace soak
