/*
 * Runs statements written with named :markers on the program's Database. It rewrites them to
 * positional ? markers and checks every marker against the values the setters collected. open()
 * copies the whole result into memory as rows of QVariants with a lowercase name index, and the
 * readers and row edits then work on that copy. exec() and insertReturningId() run writes, either
 * through a fresh QSqlQuery or through one kept prepared statement. Static helpers turn driver
 * values into text, Money, numbers, booleans and date-times the same way everywhere.
 */
#include "core/db/query.h"
#include "core/db/readerror.h"
#include "core/db/moneycells.h"
#include "core/db/boundtext.h"
#include "core/db/dbtime.h"
#include "core/db/dblog.h"
#include "core/db/transactionorder.h"
#include "platform/decimal/decimal.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>

namespace db {

// Native date-times pass through and a bare date becomes its midnight. Anything else is read as
// text, first in DateTimeFormat and then in the looser forms of dateTimeFromText. Text that
// matches neither gives an invalid QDateTime.
QDateTime dateTimeFromDb(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    QDateTime dt = QDateTime::fromString(text, DateTimeFormat);
    if (!dt.isValid())
        dt = dateTimeFromText(text);
    return dt;
}

QString dbTextOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QString) {
        // Text already shaped like the 19-character stored form is returned untouched, without a
        // parse and reformat. Only the separators are checked, not the digits.
        const QString text = value.toString();
        if (text.size() == 19 && text[4] == u'-' && text[7] == u'-' && text[10] == u' ' && text[13] == u':'
            && text[16] == u':')
            return text;
    }
    return toDbText(dateTimeFromDb(value));
}

QDateTime dateTimeFromText(const QString &text)
{
    // The pattern has an optional date: a four-digit year, then a month and day of one or two
    // digits, separated by -, / or dot. After it comes an optional time of hour and minute, with
    // optional seconds and up to three fraction digits; the fraction is matched but dropped. The
    // time follows the date after spaces or a T, or stands alone.
    static const QRegularExpression dateTime(QStringLiteral(
        "^(?:(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2}))?(?:(?:^|[ T]+)(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.\\d{1,3})?)?)?$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = dateTime.match(t);
    // The pattern also matches an empty string, so empty text is refused here, and text with
    // neither part just below.
    if (t.isEmpty() || !m.hasMatch())
        return {};
    const bool hasDate = !m.captured(1).isEmpty();
    const bool hasTime = !m.captured(4).isEmpty();
    if (!hasDate && !hasTime)
        return {};
    // A time alone is placed on TimeOfDayDate, and a date alone gets 00:00. For example "7:08"
    // gives TimeOfDayDate at 07:08:00.
    const QDate date = hasDate ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : TimeOfDayDate;
    const QTime time = hasTime ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime(0, 0);
    // Out-of-range parts such as month 13 or hour 25 make QDate or QTime invalid, so the result is
    // invalid rather than rolled over.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QString escapeLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // Each LikeEscape, % and _ gets LikeEscape in front of it, so it matches literally in a
        // like pattern that names LikeEscape as its escape.
        if (c == LikeEscape || c == u'%' || c == u'_')
            escaped += LikeEscape;
        escaped += c;
    }
    return escaped;
}

// Replaces each :name marker with ? and appends its lowercased name to names in order of
// appearance, so a marker used twice gets two positions and two entries. Text inside single-quoted
// literals is copied unchanged. A :: cast is left alone, because neither of its colons is followed
// by a name character that is not itself after a colon. names must not be null.
QString toPositional(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    const QStringView text(sql);
    const qsizetype n = text.size();
    const auto isNameChar = [&text](qsizetype k) { return text[k].isLetterOrNumber() || text[k] == u'_'; };
    qsizetype copied = 0;  // text before this is in out already
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\'') {
            // A string literal stands as it is; '' is an escaped quote.
            qsizetype j = i + 1;
            while (j < n) {
                if (text[j] == u'\'') {
                    // A doubled quote is skipped as a pair so that it does not end the literal.
                    if (j + 1 < n && text[j + 1] == u'\'') { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // i lands on the closing quote, or at the end when the literal is unterminated, and
            // the loop's ++i moves past it. The literal is copied later as part of the pending
            // span.
            i = j;
            continue;
        }
        if (c == u':' && i + 1 < n && isNameChar(i + 1) && (i == 0 || text[i - 1] != u':')) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(j))
                ++j;
            // Example: "where a = :A or b = :a" becomes "where a = ? or b = ?" with names ["a",
            // "a"]. copied moves past the name, so the name itself is never copied.
            out += text.mid(copied, i - copied);
            names->append(text.mid(i + 1, j - i - 1).toString().toLower());
            out += u'?';
            copied = j;
            i = j - 1;
        }
    }
    out += text.mid(copied);
    return out;
}

// Forgets only the result and the read position. Parameters, the SQL and calculated fields stay,
// so the query can be opened again with the same bindings.
void Query::close()
{
    m_open = false;
    m_fields.clear();
    m_fieldIndex.clear();
    m_rows.clear();
    m_pos = 0;
}

// Dates and times are bound as toDbText's stored text, and a Money is bound as its integer count
// of ten-thousandths. Every other value passes through unchanged.
static QVariant bindable(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return toDbText(value.toDate());
    case QMetaType::QDateTime:
        return toDbText(value.toDateTime());
    case QMetaType::QTime:
        return toDbText(value.toTime());
    default:
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>().units();
        return value;
    }
}

void Query::setParam(const QString &name, const QVariant &value)
{
    // The name is stored lowercased to match toPositional's markers, so :Date and :date are one
    // parameter. Setting a name again replaces its value.
    m_params.insert(name.toLower(), bindable(value));
}

void Query::setDate(const QString &name, const QDate &value)
{
    // An invalid date binds NULL rather than empty text. setDateTime and setTime below behave the
    // same way.
    m_params.insert(name.toLower(), value.isValid() ? QVariant(toDbText(value)) : QVariant());
}

void Query::setDateTime(const QString &name, const QDateTime &value)
{
    m_params.insert(name.toLower(), value.isValid() ? QVariant(toDbText(value)) : QVariant());
}

void Query::setTime(const QString &name, const QTime &value)
{
    m_params.insert(name.toLower(), value.isValid() ? QVariant(toDbText(value)) : QVariant());
}

DbError Query::failure(const QSqlError &error, const QString &statement, bool write) const
{
    // Writes go through Database::errorFor, which is told whether the statement ran outside a
    // transaction. Reads go through readErrorFor.
    return write ? m_db->errorFor(error, statement, !m_db->inTransaction()) : readErrorFor(*m_db, error, statement);
}

// How many different markers a statement has (a marker may stand twice).
static qsizetype distinctCount(QStringList names)
{
    // Sorting and then std::unique counts each name once. For example ["b", "a", "b"] gives 2. The
    // list is taken by value, so the caller's order is kept.
    std::sort(names.begin(), names.end());
    return std::unique(names.begin(), names.end()) - names.begin();
}

QVariantList Query::boundValues(const QStringList &names, qsizetype distinct, const QString &statement) const
{
    // A misspelt name would otherwise bind NULL or be dropped without a word.
    QVariantList values;
    values.reserve(names.size());
    for (const QString &name : names) {
        const auto it = m_params.constFind(name);
        if (it == m_params.cend())
            throw DbError(QStringLiteral("parameter :%1 is not bound").arg(name), statement);
        // values follows the markers' order, one value per position, so a repeated marker gets its
        // value repeated.
        values.append(*it);
    }
    // Every marker has its value, so a value is left over only when there
    // are more values than markers; then find which.
    if (m_params.size() > distinct) {
        for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) {
            // Any bound name that is not among the statement's markers throws.
            if (!names.contains(it.key().text))
                throw DbError(QStringLiteral("parameter :%1 is bound but the statement has no such marker").arg(it.key().text), statement);
        }
    }
    return values;
}

void Query::run(QSqlQuery &q, const QString &statement, bool write)
{
    // An injected failure throws before the statement is counted, logged or run.
    if (m_db->isInjectedFailure(statement))
        throw DbError(QStringLiteral("injected failure"), statement);
    m_db->countStatement();
    // The log reads each marker's value through the lambda, by lowercased name.
    noteStatement(*m_db, statement, [this](const QString &marker) { return m_params.value(marker.toLower()); });
    QStringList names;
    const QString positional = toPositional(statement, &names);
    // Binding is checked before anything is sent. An unbound or unused parameter throws here, and
    // then checkBoundTexts sees the names and values together.
    const QVariantList values = boundValues(names, distinctCount(names), statement);
    checkBoundTexts(statement, names, values);
    // Forward-only, since open() reads each row once, in order. HighPrecision keeps numeric
    // columns from being converted to double, so moneyOf can parse them exactly.
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (names.isEmpty()) {
        // Nothing to bind: run it directly (PostgreSQL cannot prepare DDL).
        if (!q.exec(positional)) {
            throw failure(q.lastError(), statement, write);
        }
        return;
    }
    if (!q.prepare(positional)) {
        // Not run: a write whose preparation failed has not changed anything.
        throw write ? m_db->errorFor(q.lastError(), statement) : failure(q.lastError(), statement, false);
    }
    // Values are bound in marker order, matching the ? positions that toPositional produced.
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec()) {
        throw failure(q.lastError(), statement, write);
    }
}

// Runs the statement and copies every row before returning, so the local QSqlQuery is gone once
// open() returns. The field list and index are filled from the record even when there are no rows.
void Query::open()
{
    // Calling close() first means a run that throws leaves the query closed, with no rows from
    // before.
    close();
    const QString statement = sql();
    m_db->reconnectIfLost();
    QSqlQuery q(m_db->handle());
    run(q, statement, false);
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        m_fields << rec.fieldName(i);
        // Lowercased keys make field lookups case-insensitive. With two columns of the same name,
        // the index keeps the later one.
        m_fieldIndex.insert(rec.fieldName(i).toLower(), i);
    }
    while (q.next()) {
        QList<QVariant> row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        m_rows << row;
    }
    m_open = true;
}

void Query::setReusePrepared(bool reuse)
{
    m_reuse = reuse;
    // Turning reuse off drops the kept statement, so later writes each run a fresh QSqlQuery.
    if (!reuse) {
        m_prepared.reset();
        m_preparedText.clear();
        m_preparedNames.clear();
    }
}

QSqlQuery &Query::runPrepared(const QString &statement)
{
    if (m_db->isInjectedFailure(statement))
        throw DbError(QStringLiteral("injected failure"), statement);
    // After a lost connection the kept statement is dropped before reconnecting, because it
    // belongs to the old session.
    if (m_db->connectionLost()) {
        m_prepared.reset();
        m_db->reconnectIfLost();
    }
    m_db->countStatement();
    noteStatement(*m_db, statement, [this](const QString &marker) { return m_params.value(marker.toLower()); });
    // A statement prepared before the connection was opened again belongs to
    // the session that ended.
    if (!m_prepared || m_preparedText != statement || m_preparedOn != m_db->openCount()) {
        m_prepared.reset();
        QStringList names;
        const QString positional = toPositional(statement, &names);
        auto q = std::make_shared<QSqlQuery>(m_db->handle());
        q->setForwardOnly(true);
        q->setNumericalPrecisionPolicy(QSql::HighPrecision);
        // A failed prepare throws through errorFor without failure()'s transaction flag.
        // m_prepared was reset just before, so the next call prepares again.
        if (!q->prepare(positional))
            throw m_db->errorFor(q->lastError(), statement);
        m_prepared = std::move(q);
        m_preparedOn = m_db->openCount();
        m_preparedText = statement;
        m_preparedNames = names;
        m_preparedDistinct = distinctCount(names);
    }
    // The names and their distinct count are kept with the prepared text, so each run only looks
    // up and checks the values.
    const QVariantList values = boundValues(m_preparedNames, m_preparedDistinct, statement);
    checkBoundTexts(statement, m_preparedNames, values);
    QSqlQuery &q = *m_prepared;
    // Values bind by position and replace the previous run's values.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    // Always reported as a write, since only exec and insertReturningId call runPrepared.
    if (!q.exec())
        throw failure(q.lastError(), statement, true);
    return q;
}

// Returns the driver's count of affected rows. With reuse on, finish() releases the result but
// keeps the statement prepared for the next call.
int Query::exec()
{
    close();
    const QString statement = sql();
    if (m_reuse) {
        QSqlQuery &q = runPrepared(statement);
        const int affected = q.numRowsAffected();
        q.finish();
        return affected;
    }
    m_db->reconnectIfLost();
    QSqlQuery q(m_db->handle());
    run(q, statement, true);
    return q.numRowsAffected();
}

// On PostgreSQL a returning clause is appended and the id is read from the single row that comes
// back, or 0 when none does. Other back ends use the driver's lastInsertId. The reuse cache keys
// on the text with the clause appended.
qint64 Query::insertReturningId(const QString &identityColumn)
{
    close();
    QString statement = sql();
    if (m_reuse) {
        if (m_db->backend() == Backend::Postgres)
            statement += QStringLiteral(" returning ") + identityColumn;
        QSqlQuery &q = runPrepared(statement);
        const qint64 id = m_db->backend() == Backend::Postgres ? (q.next() ? q.value(0).toLongLong() : 0)
                                                                : q.lastInsertId().toLongLong();
        q.finish();
        return id;
    }
    m_db->reconnectIfLost();
    QSqlQuery q(m_db->handle());
    if (m_db->backend() == Backend::Postgres) {
        statement += QStringLiteral(" returning ") + identityColumn;
        run(q, statement, true);
        return q.next() ? q.value(0).toLongLong() : 0;
    }
    run(q, statement, true);
    return q.lastInsertId().toLongLong();
}

void Query::addCalculatedField(const QString &name, Calculation calculation)
{
    // Stored lowercased, so a calculated field shadows a result column of the same name in valueAt
    // by name.
    m_calculated.insert(name.toLower(), std::move(calculation));
}

QVariant Query::valueAt(int row, const QString &field) const
{
    // Calculated fields are looked up first. A row outside the result gives null without calling
    // the calculation.
    const auto calc = m_calculated.constFind(field.toLower());
    if (calc != m_calculated.cend())
        return (row >= 0 && row < m_rows.size()) ? (*calc)(*this, row) : QVariant();
    const auto it = m_fieldIndex.constFind(field.toLower());
    // An unknown name throws, unlike an unknown column number, which gives null.
    if (it == m_fieldIndex.cend())
        throw DbError(QStringLiteral("no field %1 in the result").arg(field), sql());
    return valueAt(row, *it);
}

QVariant Query::valueAt(int row, int column) const
{
    // An out-of-range row or column gives a null QVariant rather than throwing.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows[row][column];
}

// Copies a source row into this result by case-insensitive field name, and fields the source lacks
// stay null. row equal to the row count appends. A larger row, or a bad source row, does nothing.
void Query::putRow(int row, const Query &source, int sourceRow)
{
    if (row < 0 || row > m_rows.size() || sourceRow < 0 || sourceRow >= source.m_rows.size())
        return;
    QList<QVariant> values(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i) {
        const auto from = source.m_fieldIndex.constFind(m_fields[i].toLower());
        if (from != source.m_fieldIndex.cend())
            values[i] = source.m_rows[sourceRow][*from];
    }
    if (row == m_rows.size())
        m_rows << values;
    else
        m_rows[row] = values;
}

void Query::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.removeAt(row);
    // A read position after the removed row shifts down by one, so it still names the same row.
    if (m_pos > row)
        --m_pos;
}

bool Query::hasField(const QString &name) const
{
    // A name counts if it is a result column or a calculated field.
    return m_fieldIndex.contains(name.toLower()) || m_calculated.contains(name.toLower());
}

// Each reader takes the named field through value() and converts it with the matching static
// helper. A null reads as empty text, zero, false or an invalid date-time.
bool Query::isNull(const QString &field) const { return value(field).isNull(); }
QString Query::text(const QString &field) const { return textOf(value(field)); }
Money Query::money(const QString &field) const { return moneyOf(value(field)); }
double Query::real(const QString &field) const { return realOf(value(field)); }
qint64 Query::integer(const QString &field) const { return integerOf(value(field)); }
bool Query::boolean(const QString &field) const { return booleanOf(value(field)); }
QDateTime Query::dateTime(const QString &field) const { return dateTimeFromDb(value(field)); }

// Reads one field from every row, independent of the read position. A calculated field is computed
// for each row.
QStringList Query::texts(const QString &field) const
{
    QStringList list;
    list.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        list << textOf(valueAt(row, field));
    return list;
}

QList<qint64> Query::integers(const QString &field) const
{
    QList<qint64> list;
    list.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        list << integerOf(valueAt(row, field));
    return list;
}

QString Query::textOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    // Date-times come back in the stored text form rather than QVariant's own string form.
    if (v.metaType().id() == QMetaType::QDateTime)
        return toDbText(v.toDateTime());
    return v.toString();
}

// The order matters. Null gives zero, and a Money passes as it is. The out-of-range marker throws
// BadValue. Integer types are taken as a count of ten-thousandths, the way bindable stores Money,
// so 15000 reads as 1.5000. Anything else is parsed as decimal text.
Money Query::moneyOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    if (isAmountOutOfRange(v))
        throw DbError(DbError::Kind::BadValue, outOfRangeMessage(), QString(),
                      QStringLiteral("calculated amount out of range"));
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return Money::fromUnits(v.toLongLong());
    default:
        // A sum read as exact decimal text (or a double from an expression).
        return moneyOfText(v.toString());
    }
}

std::optional<Money> Query::moneyOfTextInRange(QStringView text)
{
    // Unparsable text falls back to exact::Decimal's default. The Decimal's count is divided by
    // Decimal::UnitsPerOne with rounding half to even, and a quotient outside qint64 gives
    // nothing.
    const auto amount = exact::Decimal::parse(text).value_or(exact::Decimal());
    const exact::Int128 units = exact::divideHalfEven(amount.units(), exact::Decimal::UnitsPerOne);
    if (units < std::numeric_limits<qint64>::min() || units > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return Money::fromUnits(qint64(units));
}

Money Query::moneyOfText(QStringView text)
{
    const std::optional<Money> amount = moneyOfTextInRange(text);
    if (!amount) {
        // The failure is logged before it is thrown. The message shown is outOfRangeMessage(), and
        // the detail carries the offending text.
        const DbError error(DbError::Kind::BadValue, outOfRangeMessage(), QString(),
                            QStringLiteral("amount of money out of range: %1").arg(text));
        logFailedStatement(error);
        throw error;
    }
    return *amount;
}

QString outOfRangeMessage()
{
    // The message of the BadValue errors raised by moneyOf and moneyOfText.
    return QStringLiteral("数量或金额太大，超出了允许的范围，操作没有完成！");
}

double Query::realOf(const QVariant &v)
{
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A value QVariant cannot convert is parsed as text, which also gives 0.0 when that fails.
    return ok ? d : v.toString().toDouble();
}

qint64 Query::integerOf(const QVariant &v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    if (ok)
        return i;
    // When toLongLong fails, as for text such as "12.7", the text is read as a double and
    // truncated toward zero, giving 12.
    return qint64(v.toString().toDouble());
}

bool Query::booleanOf(const QVariant &v)
{
    if (v.isNull())
        return false;
    // Text is true only when, trimmed and lowercased, it is 1, true or t. Any other text, such as
    // "yes", is false. Non-text values use QVariant::toBool.
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"1" || s == u"true" || s == u"t";
    }
    return v.toBool();
}

} // namespace db
