/*
 * Maps each TableState to the exact text stored in ftb.fjzt, keeps the transition table as data,
 * and writes state changes with conditional updates. `move` builds one update that changes fjzt
 * only where the row still holds the caller's expected state, and adds the RowValues columns to
 * the same statement. When no row changes, a count query tells ChangedMeanwhile apart from
 * NoSuchTable. `moveAll` trims, sorts and de-duplicates the numbers, then updates them in chunks
 * inside one transaction.
 */
#include "tables/tablestate.h"
#include "core/db/database.h"
#include "core/db/query.h"

#include <QRegularExpression>
#include <algorithm>

namespace tables {

namespace {
// These texts are compared exactly in stateFromText, so a stored value with any extra blank reads
// as no state.
const QString FreeText = QStringLiteral("空闲");
const QString OccupiedText = QStringLiteral("占用");
const QString ReservedText = QStringLiteral("预订");

// Statements bind at most this many table numbers each.
constexpr int NumbersPerStatement = 500;

// Moves that may start anywhere list all three states, because moveAllowed and targetOf test
// membership in this list.
const QList<TableState> AnyState = {TableState::Free, TableState::Occupied, TableState::Reserved};

// Column names are spliced into the SQL text rather than bound, so only plain identifiers pass:
// "xhrs" matches, while "x hrs" or "1a" does not.
bool isColumnName(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}
} // namespace

QString stateText(TableState state)
{
    switch (state) {
    case TableState::Free: return FreeText;
    case TableState::Occupied: return OccupiedText;
    case TableState::Reserved: return ReservedText;
    }
    // Reached only for a value outside the three enumerators.
    return FreeText;
}

std::optional<TableState> stateFromText(const QString &text)
{
    if (text == FreeText)
        return TableState::Free;
    if (text == OccupiedText)
        return TableState::Occupied;
    if (text == ReservedText)
        return TableState::Reserved;
    return std::nullopt;
}

const QList<Transition> &transitions()
{
    using S = TableState;
    using M = TableMove;
    // transitionOf returns the first entry for a move, so a second entry for the same move would
    // never be used. Setup's empty target makes targetOf return the caller's chosen state.
    static const QList<Transition> table = {
        {M::Open, {S::Free}, S::Occupied},
        {M::OpenReserved, {S::Reserved}, S::Occupied},
        {M::MarkReserved, {S::Free}, S::Reserved},
        {M::CancelReservation, {S::Reserved}, S::Free},
        {M::CancelOpened, {S::Occupied, S::Reserved}, S::Free},
        {M::Checkout, {S::Occupied}, S::Free},
        {M::Reopen, {S::Free}, S::Occupied},
        {M::ChangeAway, {S::Occupied}, S::Free},
        {M::ChangeInto, {S::Free}, S::Occupied},
        {M::MergeAway, {S::Occupied}, S::Free},
        {M::TabletUpload, AnyState, S::Occupied},
        {M::Setup, AnyState, std::nullopt},
    };
    return table;
}

// Linear search over the table; it returns nullptr for an unlisted move, which both callers treat
// as not allowed.
static const Transition *transitionOf(TableMove move)
{
    for (const Transition &t : transitions()) {
        if (t.move == move)
            return &t;
    }
    return nullptr;
}

bool moveAllowed(TableMove move, TableState from)
{
    const Transition *t = transitionOf(move);
    return t && t->from.contains(from);
}

std::optional<TableState> targetOf(TableMove move, TableState from, std::optional<TableState> chosen)
{
    const Transition *t = transitionOf(move);
    if (!t || !t->from.contains(from))
        return std::nullopt;
    // Example: (Setup, Free, chosen Reserved) gives Reserved, while (Open, Occupied) gives
    // nullopt. Setup without a chosen state also gives nullopt, so move answers NotAllowed.
    return t->to ? t->to : chosen;
}

RowValues &RowValues::add(const QString &column, std::function<void(db::Query &, const QString &)> bind)
{
    // The assertion stops debug builds, and the throw keeps a bad name out of the SQL when
    // assertions are compiled out.
    Q_ASSERT_X(isColumnName(column), "RowValues", qPrintable(column));
    if (!isColumnName(column))
        throw std::invalid_argument("RowValues: not a column name");
    m_entries.append({column, std::move(bind)});
    return *this;
}

RowValues &RowValues::text(const QString &column, const QString &value)
{
    return add(column, [value](db::Query &q, const QString &p) { q.setParam(p, value); });
}

RowValues &RowValues::integer(const QString &column, qint64 value)
{
    return add(column, [value](db::Query &q, const QString &p) { q.setParam(p, value); });
}

RowValues &RowValues::money(const QString &column, Money value)
{
    return add(column, [value](db::Query &q, const QString &p) { q.setMoney(p, value); });
}

RowValues &RowValues::boolean(const QString &column, bool value)
{
    return add(column, [value](db::Query &q, const QString &p) { q.setBool(p, value); });
}

RowValues &RowValues::date(const QString &column, const QDate &value)
{
    return add(column, [value](db::Query &q, const QString &p) { q.setDate(p, value); });
}

RowValues &RowValues::dateTime(const QString &column, const QDateTime &value)
{
    return add(column, [value](db::Query &q, const QString &p) { q.setDateTime(p, value); });
}

QStringList RowValues::columns() const
{
    QStringList names;
    for (const Entry &e : m_entries)
        names << e.column;
    return names;
}

QString RowValues::assignments() const
{
    QString sql;
    for (const Entry &e : m_entries)
        sql += QStringLiteral(", %1= :v_%2").arg(e.column, e.column.toLower());
    return sql;
}

void RowValues::bind(db::Query &query) const
{
    for (const Entry &e : m_entries)
        e.bind(query, QStringLiteral("v_") + e.column.toLower());
}

TableStates::TableStates(db::Database &database) : m_db(database) {}

MoveOutcome TableStates::move(const QString &fjh, TableMove move, TableState expected, const RowValues &values,
                              std::optional<TableState> chosen)
{
    const std::optional<TableState> to = targetOf(move, expected, chosen);
    if (!to)
        return MoveOutcome::NotAllowed;

    db::TransactionGuard guard(m_db);
    db::Query q(m_db);
    // The expected-state condition is the check against concurrent changes: another workstation's
    // earlier move leaves this statement matching no row.
    q.setSql(QStringLiteral("update ftb set fjzt= :fjzt_to") + values.assignments()
             + QStringLiteral(" where fjh= :fjh and fjzt= :fjzt_expected"));
    q.setParam(QStringLiteral("fjzt_to"), stateText(*to));
    q.setParam(QStringLiteral("fjh"), fjh.trimmed());
    q.setParam(QStringLiteral("fjzt_expected"), stateText(expected));
    values.bind(q);
    // Zero affected rows means either the state differs from the one read or the number does not
    // exist.
    if (q.exec() == 0) {
        // Nothing was written; say why.
        q.setSql(QStringLiteral("select count(*) as expr1001 from ftb where fjh= :fjh"));
        q.setParam(QStringLiteral("fjh"), fjh.trimmed());
        q.open();
        const bool exists = q.integer(QStringLiteral("expr1001")) > 0;
        guard.commit();
        return exists ? MoveOutcome::ChangedMeanwhile : MoveOutcome::NoSuchTable;
    }
    guard.commit();
    return MoveOutcome::Moved;
}

int TableStates::moveAll(const QStringList &fjhs, TableMove move, TableState expected)
{
    // No chosen state is passed, so Setup can never succeed here.
    const std::optional<TableState> to = targetOf(move, expected);
    if (!to || fjhs.isEmpty())
        return 0;

    // Each table once, in table-number order (core/db/transaction.h), across
    // the statements too.
    QStringList numbers;
    for (const QString &n : fjhs)
        numbers << n.trimmed();
    numbers.sort();
    // The list is sorted first because unique removes only adjacent duplicates. For example, "
    // A01", "A01 " and "A02" end up as A01 and A02.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

    db::TransactionGuard guard(m_db);
    db::Query q(m_db);
    int moved = 0;
    // For example, 1200 numbers run as three statements of 500, 500 and 200 numbers, and each
    // chunk reuses the markers from :n0 upwards.
    for (qsizetype start = 0; start < numbers.size(); start += NumbersPerStatement) {
        const QStringList chunk = numbers.mid(start, NumbersPerStatement);
        QStringList markers;
        for (qsizetype i = 0; i < chunk.size(); ++i)
            markers << QStringLiteral(":n%1").arg(i);
        q.setSql(QStringLiteral("update ftb set fjzt= :fjzt_to where fjzt= :fjzt_expected and fjh in (%1)")
                     .arg(markers.join(u',')));
        q.setParam(QStringLiteral("fjzt_to"), stateText(*to));
        q.setParam(QStringLiteral("fjzt_expected"), stateText(expected));
        for (qsizetype i = 0; i < chunk.size(); ++i)
            q.setParam(QStringLiteral("n%1").arg(i), chunk.at(i));
        // Only rows that were in the expected state count, so the total can be below the number of
        // tables named.
        moved += q.exec();
    }
    guard.commit();
    return moved;
}

std::optional<TableState> TableStates::stateOf(const QString &fjh)
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select fjzt from ftb where fjh= :fjh"));
    q.setParam(QStringLiteral("fjh"), fjh.trimmed());
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return stateFromText(q.text(QStringLiteral("fjzt")));
}

QString TableStates::messageFor(MoveOutcome outcome)
{
    switch (outcome) {
    case MoveOutcome::Moved: return QString();
    case MoveOutcome::NotAllowed: return QStringLiteral("此餐台当前的状态不能进行这个操作！");
    case MoveOutcome::ChangedMeanwhile: return QStringLiteral("此餐台的状态刚被其他操作改变了，餐台已刷新，请重新选择！");
    case MoveOutcome::NoSuchTable: return QStringLiteral("没有这个餐台！");
    }
    return QString();
}

QString tableNumberOf(const QString &captionOrName)
{
    const QString text = captionOrName.trimmed();
    // Only an ASCII space splits the text, so a full-width space stays inside the number.
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? text : text.left(blank);
}

} // namespace tables
