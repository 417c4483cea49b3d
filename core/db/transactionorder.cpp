#include "core/db/transactionorder.h"
#include "core/db/database.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <atomic>
#include <mutex>

namespace db {

namespace {

// Constructed on first use: a test program switches the check on while its
// statics are being initialised.
std::mutex checkMutex;
std::atomic<bool> checking = false;
std::function<void(const QString &)> &onBreakOfOrder()  // under checkMutex
{
    static std::function<void(const QString &)> onBreak;
    return onBreak;
}

// What each connection's open transaction has taken; an entry starts afresh
// when its connection begins a transaction.
std::mutex takenMutex;
QHash<const Database *, TakenRows> &takenBy()  // under takenMutex
{
    static QHash<const Database *, TakenRows> taken;
    return taken;
}

// SQLite files only one program writes, under takenMutex.
QSet<QString> &filesLeftOut()
{
    static QSet<QString> files;
    return files;
}

} // namespace

RowRank rankOfTurn(int kind)
{
    switch (kind) {
    case turns::Desk: return RowRank::DeskTurn;
    case turns::Table: return RowRank::TableTurns;
    case turns::NumberRegister: return RowRank::NumberRegisters;
    default: return RowRank::None;
    }
}

RowRank rankOfTable(const QString &table)
{
    static const QHash<QString, RowRank> ranks{
        {QStringLiteral("ftb"), RowRank::TableRows},
        {QStringLiteral("ftxhmxlsb"), RowRank::OrderLines},
        {QStringLiteral("ftjzmxlsb"), RowRank::OrderLines},
        {QStringLiteral("ftxhhzb"), RowRank::Bill},
        {QStringLiteral("ftxhmxb"), RowRank::Bill},
        {QStringLiteral("jzlshb"), RowRank::Bill},
        {QStringLiteral("ygtcb"), RowRank::Bill},
        {QStringLiteral("fkb"), RowRank::MemberCards},
        {QStringLiteral("gsb"), RowRank::MemberCards},
        {QStringLiteral("czpzb"), RowRank::MemberCards},
        {QStringLiteral("bkpzh"), RowRank::MemberCards},
        {QStringLiteral("xfjfhzb"), RowRank::MemberCards},
        {QStringLiteral("jfdhmxb"), RowRank::MemberCards},
        {QStringLiteral("xhpzhhz"), RowRank::MemberCards},
        {QStringLiteral("tkb"), RowRank::MemberCards},
        {QStringLiteral("cpkcb"), RowRank::Stock},
    };
    return ranks.value(table.toLower(), RowRank::None);
}

QString tableLockedBy(const QString &statement)
{
    static const QRegularExpression write(QStringLiteral("^\\s*(?:update|delete\\s+from)\\s+(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression forUpdate(QStringLiteral("^\\s*select\\b.*?\\bfrom\\s+(\\w+).*\\bfor\\s+update\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m = write.match(statement);
    if (!m.hasMatch())
        m = forUpdate.match(statement);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QString rankName(RowRank rank)
{
    switch (rank) {
    case RowRank::None: return QStringLiteral("none");
    case RowRank::DeskTurn: return QStringLiteral("1 the cashier's desk turn");
    case RowRank::TableTurns: return QStringLiteral("2 the turns of tables");
    case RowRank::NumberRegisters: return QStringLiteral("3 number registers");
    case RowRank::TableRows: return QStringLiteral("4 the tables' rows");
    case RowRank::OrderLines: return QStringLiteral("5 order lines");
    case RowRank::Bill: return QStringLiteral("6 the bill");
    case RowRank::MemberCards: return QStringLiteral("7 member cards");
    case RowRank::Stock: return QStringLiteral("8 stock");
    }
    return {};
}

QString TakenRows::take(RowRank rank, const QString &what)
{
    if (rank == RowRank::None || m_taken.contains(what))
        return {};
    m_taken << what;
    if (rank >= m_highest) {
        m_highest = rank;
        m_highestWhat = what;
        return {};
    }
    return QStringLiteral("%1 (%2) taken after %3 (%4)")
        .arg(what, rankName(rank), m_highestWhat, rankName(m_highest));
}

void TakenRows::clear()
{
    m_highest = RowRank::None;
    m_highestWhat.clear();
    m_taken.clear();
}

void transactionBegins(const Database &database)
{
    if (!checking)
        return;
    const std::lock_guard lock(takenMutex);
    takenBy()[&database].clear();
}

void noteRowsTaken(const Database &database, RowRank rank, const QString &what)
{
    if (!checking || rank == RowRank::None || !database.inTransaction())
        return;
    QString broken;
    {
        const std::lock_guard lock(takenMutex);
        if (database.backend() == Backend::Sqlite && filesLeftOut().contains(database.settings().sqliteFile))
            return;
        broken = takenBy()[&database].take(rank, what);
    }
    if (!broken.isEmpty())
        OrderCheck::report(broken);
}

void noteStatement(const Database &database, const QString &statement)
{
    if (!checking || !database.inTransaction())
        return;
    const QString table = tableLockedBy(statement);
    if (!table.isEmpty())
        noteRowsTaken(database, rankOfTable(table), table);
}

void leaveOutOfOrderCheck(const QString &sqliteFile)
{
    const std::lock_guard lock(takenMutex);
    filesLeftOut().insert(sqliteFile);
}

void OrderCheck::enable(std::function<void(const QString &)> onBreak)
{
    const std::lock_guard lock(checkMutex);
    checking = bool(onBreak);
    onBreakOfOrder() = std::move(onBreak);
}

bool OrderCheck::enabled()
{
    return checking;
}

void OrderCheck::report(const QString &breakOfOrder)
{
    const std::lock_guard lock(checkMutex);
    if (onBreakOfOrder())
        onBreakOfOrder()(breakOfOrder);
}

} // namespace db
