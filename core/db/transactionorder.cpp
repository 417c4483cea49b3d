/*
 * Checks, while tests switch it on, that each connection's transaction takes its kinds of rows in
 * rank order and its keyed rows in key order. Notes come in as transactionBegins, noteRowsTaken,
 * noteStatement and noteTableTurn; noteStatement finds the locked table with tableLockedBy and its
 * keys with keysNamedBy. Each note feeds that connection's TakenRows, kept in takenBy() under
 * takenMutex. A break found is passed to OrderCheck::report, which calls the function given to
 * OrderCheck::enable under checkMutex. While checking is false, every note returns at once.
 */
#include "core/db/transactionorder.h"
#include "core/db/database.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace db {

namespace {

// Constructed on first use: a test program switches the check on while its
// statics are being initialised.
std::mutex checkMutex;
// Read without a lock by every note, so a check that is off costs one atomic load; enable writes
// it under checkMutex together with the function.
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
    // Keyed by the connection's address; entries are cleared by transactionBegins and never
    // removed here.
    static QHash<const Database *, TakenRows> taken;
    return taken;
}

// SQLite files only one program writes, under takenMutex.
QSet<QString> &filesLeftOut()
{
    static QSet<QString> files;
    return files;
}

// The depth in parentheses of each character of a statement; quoted text is
// on no level (-1).
QList<int> depthsOf(const QString &statement)
{
    // Each parenthesis gets the depth outside it, e.g. "f(a)" gives 0, 0, 1, 0, so a match
    // starting at a top-level "(" still counts as top level.
    QList<int> depths(statement.size());
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        // A quote toggles the quoted state, so a doubled quote inside text toggles twice and
        // leaves it unchanged; a ')' inside quotes lowers no depth.
        if (c == u'\'') {
            quoted = !quoted;
            depths[i] = -1;
            continue;
        }
        if (!quoted && c == u')')
            depth = std::max(0, depth - 1);
        depths[i] = quoted ? -1 : depth;
        if (!quoted && c == u'(')
            ++depth;
    }
    return depths;
}

// The first match of the pattern at the statement's own level (not inside a
// subquery or a list), from the position on.
QRegularExpressionMatch firstOnTop(const QRegularExpression &pattern, const QString &statement,
                                   const QList<int> &depths, qsizetype from)
{
    auto it = pattern.globalMatch(statement, from);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Matches inside a subquery, a list or quoted text are skipped.
        if (depths.at(m.capturedStart()) == 0)
            return m;
    }
    return {};
}

// The tables taken in key order, with their key columns.
const QHash<QString, QString> &keyColumns()
{
    // Only these three tables get a key check; other ranked tables get only the rank check.
    static const QHash<QString, QString> columns{
        {QStringLiteral("ftb"), QStringLiteral("fjh")},
        {QStringLiteral("fkb"), QStringLiteral("khkh")},
        {QStringLiteral("cpkcb"), QStringLiteral("xmmc")},
    };
    return columns;
}

QString keyQuoted(const QString &what, const QString &key)
{
    return QStringLiteral("%1 \"%2\"").arg(what, key);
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
    // Lower-cased, so "FTB" and "ftb" share a rank.
    return ranks.value(table.toLower(), RowRank::None);
}

QString tableLockedBy(const QString &statement)
{
    // Only a statement that begins with update or delete from counts; an insert matches neither
    // pattern and stays unranked.
    static const QRegularExpression write(QStringLiteral("^\\s*(?:update|delete\\s+from)\\s+(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The lazy match takes the first "from"; "for update" must end the statement, e.g. "select x
    // from ftb where fjh = :t for update" gives "ftb".
    static const QRegularExpression forUpdate(QStringLiteral("^\\s*select\\b.*?\\bfrom\\s+(\\w+).*\\bfor\\s+update\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m = write.match(statement);
    if (!m.hasMatch())
        m = forUpdate.match(statement);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QString turnName(int kind)
{
    // Hexadecimal, e.g. turns::Table gives "turn 46544231".
    return QStringLiteral("turn %1").arg(kind, 0, 16);
}

QString keyColumnOf(const QString &table)
{
    return keyColumns().value(table.toLower());
}

std::optional<QStringList> keysNamedBy(const QString &statement, const QString &keyColumn,
                                       const std::function<QVariant(const QString &marker)> &boundValue)
{
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression orWord(QStringLiteral("\\bor\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression markerList(QStringLiteral("^\\s*:\\w+(?:\\s*,\\s*:\\w+)*\\s*$"));
    static const QRegularExpression marker(QStringLiteral(":(\\w+)"));
    // The key column, maybe qualified, compared with a marker or a list.
    static const QString keyPattern =
        QStringLiteral("(?<![\\w.])(?:\\w+\\.)?%1\\s*(?:=\\s*:(\\w+)|in\\s*\\(([^()]*)\\))");
    // The pattern accepts the column bare or qualified, e.g. "ftb.fjh = :t" captures "t" and "fjh
    // in (:a, :b)" captures ":a, :b"; the lookbehind keeps "xfjh" from matching.
    static const QHash<QString, QRegularExpression> keyTests = [] {
        QHash<QString, QRegularExpression> tests;
        for (const QString &column : keyColumns())
            tests.insert(column, QRegularExpression(keyPattern.arg(column), QRegularExpression::CaseInsensitiveOption));
        return tests;
    }();
    const auto keyTest = keyTests.constFind(keyColumn.toLower());
    if (keyTest == keyTests.cend())
        return std::nullopt;

    const QList<int> depths = depthsOf(statement);
    // Only the first top-level where is read; an "or" after it at top level means the rows are not
    // named by key.
    const QRegularExpressionMatch clause = firstOnTop(where, statement, depths, 0);
    // Rows chosen by one condition or another are not named by it.
    if (!clause.hasMatch() || firstOnTop(orWord, statement, depths, clause.capturedEnd()).hasMatch())
        return std::nullopt;
    // The comparison may stand anywhere after the where, e.g. "where zt = 1 and fjh = :t" yields
    // the value bound to t.
    const QRegularExpressionMatch named = firstOnTop(*keyTest, statement, depths, clause.capturedEnd());
    if (!named.hasMatch())
        return std::nullopt;
    QStringList markers;
    if (named.hasCaptured(1)) {
        markers << named.captured(1);
    } else if (markerList.match(named.captured(2)).hasMatch()) {
        auto it = marker.globalMatch(named.captured(2));
        while (it.hasNext())
            markers << it.next().captured(1);
    } else {
        return std::nullopt;  // a subquery
    }
    QStringList keys;
    // Keys become strings and are later compared as strings, so "10" sorts before "9".
    for (const QString &m : std::as_const(markers))
        keys << boundValue(m).toString();
    return keys;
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

QString TakenRows::take(RowRank rank, const QString &what, const std::optional<QStringList> &keys)
{
    if (rank == RowRank::None)
        return {};
    QString broken;
    // Each kind is ranked only at its first taking; taking it again breaks no rank order.
    if (!m_taken.contains(what)) {
        m_taken << what;
        // Equal ranks pass, e.g. ftxhhzb then ftxhmxb, both Bill.
        if (rank >= m_highest) {
            m_highest = rank;
            m_highestWhat = what;
        } else {
            broken = QStringLiteral("%1 (%2) taken after %3 (%4)")
                         .arg(what, rankName(rank), m_highestWhat, rankName(m_highest));
        }
    }
    if (keys) {
        const QString keyBroken = takeKeys(rank, what, *keys);
        // A rank break is the one reported when both happen.
        if (broken.isEmpty())
            broken = keyBroken;
    } else if (!keyColumnOf(what).isEmpty()) {
        // A keyed table touched without known keys marks its rank unknown, which ends the key
        // check for that rank in this transaction.
        m_keys[size_t(rank)].unknown = true;
    }
    return broken;
}

QString TakenRows::takeKeys(RowRank rank, const QString &what, const QStringList &keys)
{
    KindKeys &kind = m_keys[size_t(rank)];
    QStringList fresh;
    // Keys already held break nothing, and a statement's own keys are sorted first, so "fjh in
    // (:a, :b)" never breaks the order within itself.
    for (const QString &key : keys) {
        if (!kind.held.contains(key) && !fresh.contains(key))
            fresh << key;
    }
    if (fresh.isEmpty())
        return {};
    std::sort(fresh.begin(), fresh.end());
    const bool takenBefore = !kind.held.isEmpty();
    const QString highest = kind.highest;
    kind.held << fresh;
    // For example, with "3" held and keys "5" and "2" taken, highest becomes "5", but "2" is not
    // above the old highest "3", giving: ftb "2" (4 the tables' rows) taken after ftb "3".
    if (!takenBefore || fresh.last() > highest)
        kind.highest = fresh.last();
    if (!takenBefore || kind.unknown || fresh.first() > highest)
        return {};
    return QStringLiteral("%1 (%2) taken after %3")
        .arg(keyQuoted(what, fresh.first()), rankName(rank), keyQuoted(what, highest));
}

void TakenRows::clear()
{
    m_highest = RowRank::None;
    m_highestWhat.clear();
    m_taken.clear();
    // Resets the held keys, highest key and unknown mark of every rank.
    m_keys = {};
}

void transactionBegins(const Database &database)
{
    if (!checking)
        return;
    const std::lock_guard lock(takenMutex);
    takenBy()[&database].clear();
}

void noteRowsTaken(const Database &database, RowRank rank, const QString &what, const std::optional<QStringList> &keys)
{
    // Outside a transaction nothing is held, so nothing is noted.
    if (!checking || rank == RowRank::None || !database.inTransaction())
        return;
    QString broken;
    {
        const std::lock_guard lock(takenMutex);
        // The left-out file is matched by this connection's own SQLite file setting.
        if (database.backend() == Backend::Sqlite && filesLeftOut().contains(database.settings().sqliteFile))
            return;
        broken = takenBy()[&database].take(rank, what, keys);
    }
    // Reported after takenMutex is released, so the two mutexes are never held together.
    if (!broken.isEmpty())
        OrderCheck::report(broken);
}

void noteStatement(const Database &database, const QString &statement,
                   const std::function<QVariant(const QString &marker)> &boundValue)
{
    if (!checking || !database.inTransaction())
        return;
    const QString table = tableLockedBy(statement);
    if (table.isEmpty())
        return;
    const QString keyColumn = keyColumnOf(table);
    // Keys are sought only for keyed tables; an unranked table returns early in noteRowsTaken.
    noteRowsTaken(database, rankOfTable(table), table,
                  keyColumn.isEmpty() ? std::nullopt : keysNamedBy(statement, keyColumn, boundValue));
}

void noteTableTurn(const Database &database, const QString &fjh)
{
    // Trimmed so a padded and an unpadded table number are one key; these keys sit under the
    // TableTurns rank, apart from the tables' rows.
    noteRowsTaken(database, RowRank::TableTurns, turnName(turns::Table), QStringList{fjh.trimmed()});
}

void leaveOutOfOrderCheck(const QString &sqliteFile)
{
    const std::lock_guard lock(takenMutex);
    filesLeftOut().insert(sqliteFile);
}

void OrderCheck::enable(std::function<void(const QString &)> onBreak)
{
    const std::lock_guard lock(checkMutex);
    // The flag follows whether the function is empty, and report tests the function under the same
    // mutex, so a report racing a switch-off calls nothing.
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
