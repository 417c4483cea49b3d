#include "core/db/numberregister.h"
#include "core/db/query.h"
#include "core/db/transactionorder.h"

namespace db {

namespace {

constexpr int NumberLockClass = turns::NumberRegister;
// A draw that finds SQLite's file busy (another program kept it past the busy
// timeout) starts again this many times before it reports the failure.
constexpr int BusyRetries = 20;

// Inserts the number; false when it is taken. The insert gives way to an
// existing row instead of failing on the unique index, so nothing fails inside
// the caller's transaction (on PostgreSQL a failed statement would spoil it);
// when another transaction's insert of the same number is not yet committed,
// PostgreSQL waits for it and then gives way too.
bool storeBare(Database &database, const NumberRegister &reg, const QString &number)
{
    Query q(database);
    q.setSql(QStringLiteral("insert into %1(%2) values(:number) on conflict do nothing").arg(reg.table, reg.column));
    q.setParam(QStringLiteral("number"), number);
    return q.exec() == 1;
}

QString drawOnce(Database &database, const NumberRegister &reg, const QString &prefix, const StoreNumber &store,
                 const QString &proposed)
{
    TransactionGuard tx(database);
    // The turn is held until the caller's transaction ends, so it covers only
    // the numbers that can collide, those of this prefix: a workstation stopped
    // inside its transaction holds up no other operator's or day's numbers.
    database.takeTurns(NumberLockClass, Database::turnKey((reg.table + u'.' + reg.column).toLower() + u'|' + prefix));
    Query query(database);
    QString number = proposed.trimmed();
    if (number.isEmpty())
        number = nextNumber(query, reg, prefix);
    while (!store(number)) {
        // The number is stored and visible now (PostgreSQL waited for its
        // transaction), so the next one is higher: the loop ends, at the latest
        // when the sequence is used up.
        const QString next = nextNumber(query, reg, prefix);
        if (next <= number && next.size() == number.size())
            throw DbError(QStringLiteral("the register %1 gave %2 again after it was taken").arg(reg.table, next));
        number = next;
    }
    tx.commit();
    return number;
}

} // namespace

QString nextNumber(Query &query, const NumberRegister &reg, const QString &prefix)
{
    query.close();
    query.setSql(QStringLiteral("select max(%1) as expr1000 from %2 where %1 like :tbj1 escape '!'")
                     .arg(reg.column, reg.table));
    query.setParam(QStringLiteral("tbj1"), escapeLike(prefix) + u'%');
    query.open();
    const QString highest = query.text(QStringLiteral("expr1000"));
    query.close();
    if (highest.isEmpty())
        return prefix + QStringLiteral("1").rightJustified(reg.sequenceDigits, u'0');

    const QString sequence = highest.mid(prefix.size(), reg.sequenceDigits);
    bool digitsOnly = sequence.size() == reg.sequenceDigits;
    for (const QChar c : sequence)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    if (!digitsOnly)
        throw DbError(QStringLiteral("the stored number %1 of %2 does not carry a %3-digit sequence")
                          .arg(highest, reg.table)
                          .arg(reg.sequenceDigits));
    const qint64 last = QString(reg.sequenceDigits, u'9').toLongLong();
    const qint64 number = sequence.toLongLong();
    if (number >= last)
        throw DbError(QStringLiteral("the numbers %1 of %2 are used up: the last one, %1%3, is taken")
                          .arg(prefix, reg.table, sequence));
    return prefix + QString::number(number + 1).rightJustified(reg.sequenceDigits, u'0');
}

QString drawNumber(Database &database, const NumberRegister &reg, const QString &prefix, const QString &proposed)
{
    return drawNumber(database, reg, prefix, [&](const QString &number) { return storeBare(database, reg, number); },
                      proposed);
}

QString drawNumber(Database &database, const NumberRegister &reg, const QString &prefix, const StoreNumber &store,
                   const QString &proposed)
{
    // Only a draw that is its own transaction can start again; inside the
    // caller's, SQLite's file is held already and PostgreSQL waits for the lock.
    const bool ownTransaction = !database.inTransaction();
    for (int attempt = 0;; ++attempt) {
        try {
            return drawOnce(database, reg, prefix, store, proposed);
        } catch (const DbError &e) {
            if (!ownTransaction || !(e.isBusy() || e.isDeadlock()) || attempt >= BusyRetries)
                throw;
        }
    }
}

} // namespace db
