/*
 * Keeps one table's rows in a query and edits one row at a time through a buffer keyed by
 * lower-case field name. open() and refresh() load the rows. append() or edit() fills the buffer,
 * setValue() converts each value to its column's type through toColumnValue(), and post() runs the
 * posting rule and writes the row inside a transaction. After the write, reread() replaces just
 * that row in the loaded rows. Three maps are kept together: m_read has values as the database
 * gave them, m_buffer and m_original have them in buffer form, and m_changed names the fields that
 * setValue() touched. TableModel shows the loaded rows through displayText().
 */
#include "core/db/tableobject.h"
#include "core/db/moneycells.h"
#include "core/db/boundtext.h"
#include "core/db/dbtime.h"
#include "platform/decimal/typednumber.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace db {

// m_rows is built on the same database, so every query here uses one connection.
TableObject::TableObject(Database &database, const Table &layout, const QString &orderBy)
    : m_db(&database), m_table(layout), m_orderBy(orderBy), m_rows(database)
{
}

// The condition and its parameters are kept so that each later refresh() loads the same subset.
void TableObject::open(const QString &where, const QHash<QString, QVariant> &params)
{
    m_where = where;
    m_whereParams = params;
    refresh();
}

void TableObject::refresh()
{
    m_rows.clear();
    // The statement is rebuilt from scratch each time, so a changed m_orderBy takes effect on the
    // next refresh. Without an order and without an identity column, no order by clause is added.
    m_rows.addSql(QStringLiteral("select * from ") + m_table.name);
    if (!m_where.isEmpty())
        m_rows.addSql(QStringLiteral("where ") + m_where);
    if (!m_orderBy.isEmpty())
        m_rows.addSql(QStringLiteral("order by ") + m_orderBy);
    else if (!identityColumn().isEmpty())
        m_rows.addSql(QStringLiteral("order by ") + identityColumn());
    for (auto it = m_whereParams.cbegin(); it != m_whereParams.cend(); ++it)
        m_rows.setParam(it.key(), it.value());
    m_rows.open();
}

// Scans the loaded rows one by one, so the cost grows with the row count. Returns -1 both when the
// table has no identity column and when no loaded row matches.
int TableObject::findIid(qint64 iid) const
{
    const QString id = identityColumn();
    if (id.isEmpty())
        return -1;
    for (int r = 0; r < m_rows.recordCount(); ++r) {
        if (Query::integerOf(m_rows.valueAt(r, id)) == iid)
            return r;
    }
    return -1;
}

// Only the first Identity column counts; a table without one yields an empty name, which callers
// treat as "no identity".
QString TableObject::identityColumn() const
{
    for (const Column &c : m_table.columns) {
        if (c.type == ColumnType::Identity)
            return c.name;
    }
    return {};
}

// Chooses the key to use, in this order: the identity column, then the primary key, then the
// columns of the first unique index. An empty list means rows cannot be updated and remove() does
// nothing.
QStringList TableObject::keyColumns() const
{
    const QString id = identityColumn();
    if (!id.isEmpty())
        return {id};
    if (!m_table.primaryKey.isEmpty())
        return m_table.primaryKey;
    for (const Index &ix : m_table.indexes) {
        if (ix.unique)
            return ix.columns;
    }
    return {};
}

// Matches any index, unique or not, case-insensitively; toColumnValue uses it to decide whether
// text is trimmed.
static bool isKeyColumn(const Table &t, const QString &name)
{
    if (t.primaryKey.contains(name, Qt::CaseInsensitive))
        return true;
    for (const Index &ix : t.indexes) {
        if (ix.columns.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The buffer form of a value as the database gave it (or of a default literal).
static QVariant fromStored(const Column &column, const QVariant &stored)
{
    // Null stays null for every type, so a missing value never becomes 0, false or an empty
    // string.
    if (stored.isNull())
        return {};
    switch (column.type) {
    case ColumnType::Money:
        return QVariant::fromValue(Query::moneyOf(stored));
    case ColumnType::Boolean:
        return Query::booleanOf(stored);
    case ColumnType::DateTime: {
        const QDateTime dt = dateTimeFromDb(stored);
        // Text that does not parse as a date is kept as given, not turned into null.
        return dt.isValid() ? QVariant(dt) : stored;
    }
    case ColumnType::Identity:
    case ColumnType::Integer:
    case ColumnType::BigInt:
        return Query::integerOf(stored);
    case ColumnType::Real:
        return Query::realOf(stored);
    case ColumnType::Text:
    case ColumnType::Memo:
        return stored.toString();
    case ColumnType::Blob:
        return stored;
    }
    return stored;
}

// A default such as 'O''Brien' loses its outer quotes and its doubled quotes, giving O'Brien; an
// unquoted literal such as 0 is passed on as text.
static QVariant defaultOf(const Column &column)
{
    QString literal = column.defaultValue.trimmed();
    if (literal.isEmpty())
        return {};
    if (literal.size() >= 2 && literal.startsWith(u'\'') && literal.endsWith(u'\''))
        literal = literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    // The literal is then converted to the column's type as if the database had stored it.
    return fromStored(column, literal);
}

// The bound form of a buffer value.
static QVariant toStored(const Column &column, const QVariant &value)
{
    if (value.isNull())
        return value;
    // Money is bound as its integer units, so the database never sees a fractional value.
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().units();
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return toDbText(value.toDateTime());
    case QMetaType::Bool:
        // A bool is bound as 1 or 0 except in Boolean columns, where the dialect's own boolean is
        // kept.
        return column.type == ColumnType::Boolean ? value : QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

static bool isText(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray;
}

static bool isWholeNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

static bool isNumber(const QVariant &v)
{
    return isWholeNumber(v) || v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float;
}

[[noreturn]] static void refuseValue(const Column &column, const QVariant &value, const QString &what)
{
    throw DbError(DbError::Kind::BadValue,
                  QStringLiteral("字段 %1：“%2”不是有效的%3！").arg(column.name, Query::textOf(value), what));
}

QVariant TableObject::toColumnValue(const Table &table, const Column &column, const QVariant &value)
{
    // A null QString is not returned as null here: it continues to the text branches, where empty
    // text becomes text or the column's default.
    if (value.isNull() && !isText(value))
        return {};
    if (column.type == ColumnType::Text || column.type == ColumnType::Memo) {
        QString text = value.metaType() == QMetaType::fromType<Money>() ? value.value<Money>().toPlainString()
                                                                          : Query::textOf(value);
        if (isKeyColumn(table, column.name))
            text = text.trimmed();
        // Length is counted in code points, not UTF-16 units. With a column length of 4, "ab😀c"
        // has four code points and is accepted, even though it has five UTF-16 units.
        if (column.type == ColumnType::Text && column.length > 0 && text.toUcs4().size() > column.length) {
            throw DbError(DbError::Kind::ValueTooLong, tooLongMessage(column.name, column.length));
        }
        return text;
    }
    if (column.type == ColumnType::Blob)
        return value;

    // Text that is only whitespace counts as empty, so "  " in a numeric column gives the column's
    // default (or null).
    const QString typed = isText(value) ? value.toString().trimmed() : QString();
    if (isText(value) && typed.isEmpty())
        return defaultOf(column);
    const bool isMoney = value.metaType() == QMetaType::fromType<Money>();

    switch (column.type) {
    case ColumnType::Money: {
        if (isMoney)
            return value;
        if (isText(value)) {
            const std::optional<Money> m = Money::parse(typed);
            if (!m)
                refuseValue(column, value, QStringLiteral("金额"));
            return QVariant::fromValue(*m);
        }
        if (isWholeNumber(value)) {
            const qint64 whole = value.toLongLong();
            // Converting to units multiplies by UnitsPerOne, so whole numbers whose product would
            // leave the qint64 range are refused before that happens.
            if (whole > std::numeric_limits<qint64>::max() / Money::UnitsPerOne
                || whole < std::numeric_limits<qint64>::min() / Money::UnitsPerOne)
                refuseValue(column, value, QStringLiteral("金额"));
            return QVariant::fromValue(Money::fromWhole(whole));
        }
        if (isNumber(value)) {
            const double d = value.toDouble();
            // Non-finite doubles are refused, as are doubles of magnitude 9.2e14 or more.
            if (!std::isfinite(d) || std::abs(d) >= 9.2e14)
                refuseValue(column, value, QStringLiteral("金额"));
            return QVariant::fromValue(Money::fromDouble(d));
        }
        // Any other type (for example a QDate) is refused. refuseValue always throws, so control
        // never falls into the next case.
        refuseValue(column, value, QStringLiteral("金额"));
    }
    case ColumnType::Real: {
        bool ok = false;
        double d = 0.0;
        if (isMoney) {
            d = value.value<Money>().toDouble();
            ok = true;
        } else if (isText(value)) {
            // Text is parsed by exact::typedNumber rather than by a locale's rules; if it cannot
            // be parsed, ok stays false.
            const std::optional<double> number = exact::typedNumber(typed);
            ok = number.has_value();
            d = number.value_or(0.0);
        } else if (isNumber(value)) {
            d = value.toDouble(&ok);
        }
        if (!ok || !std::isfinite(d))
            refuseValue(column, value, QStringLiteral("数字"));
        return d;
    }
    case ColumnType::Identity:
    case ColumnType::Integer:
    case ColumnType::BigInt: {
        bool ok = false;
        qint64 i = 0;
        if (isWholeNumber(value)) {
            i = value.toLongLong(&ok);
        } else if (isText(value)) {
            // The C locale parses text the same way whatever the user's locale, so digit grouping
            // is not accepted.
            i = QLocale::c().toLongLong(typed, &ok);
        } else if (isNumber(value)) {
            const double d = value.toDouble();
            // A double is accepted only if it is finite and has no fraction: 3.0 becomes 3, while
            // 3.5 is refused.
            ok = std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.2e18;
            i = ok ? qint64(d) : 0;
        }
        // Integer columns are further held to 32 bits, so 3000000000 is refused for Integer and
        // accepted for BigInt.
        if (ok && column.type == ColumnType::Integer && (i > std::numeric_limits<qint32>::max() || i < std::numeric_limits<qint32>::min()))
            ok = false;
        if (!ok)
            refuseValue(column, value, QStringLiteral("整数"));
        return i;
    }
    case ColumnType::Boolean: {
        if (value.metaType().id() == QMetaType::Bool)
            return value;
        if (isWholeNumber(value))
            return value.toLongLong() != 0;
        // typed is empty for anything that is not text, so values that are neither bool nor whole
        // numbers reach refuseValue.
        const QString t = typed.toLower();
        if (t == u"是" || t == u"1" || t == u"true" || t == u"t")
            return true;
        if (t == u"否" || t == u"0" || t == u"false" || t == u"f")
            return false;
        refuseValue(column, value, QStringLiteral("是/否值"));
    }
    case ColumnType::DateTime: {
        QDateTime dt;
        switch (value.metaType().id()) {
        case QMetaType::QDateTime:
            dt = value.toDateTime();
            break;
        case QMetaType::QDate:
            dt = value.toDate().startOfDay();
            break;
        case QMetaType::QTime:
            // A time on its own is placed on TimeOfDayDate, so it is stored as a time of day.
            dt = QDateTime(TimeOfDayDate, value.toTime());
            break;
        default:
            if (isText(value))
                dt = dateTimeFromText(typed);
        }
        if (!dt.isValid())
            refuseValue(column, value, QStringLiteral("日期时间"));
        // Whole seconds, as the one stored form has them.
        const QTime t = dt.time();
        // Milliseconds are dropped: 12:30:45.678 is kept as 12:30:45, so comparisons with values
        // read back from the database still match.
        return QDateTime(dt.date(), QTime(t.hour(), t.minute(), t.second()));
    }
    default:
        return value;
    }
}

// Messages are checked in the order they were added; the first entry whose column list matches is
// used.
void TableObject::setUniqueMessage(const QStringList &columns, const QString &message)
{
    m_uniqueMessages.append({columns, message});
}

// The buffer starts with the column defaults, except for identity columns, which the database
// numbers. m_original and m_read stay empty, so originalValue() is null for every field of a new
// row.
void TableObject::append()
{
    m_state = State::Insert;
    m_editRow = -1;
    m_buffer.clear();
    m_original.clear();
    m_read.clear();
    m_changed.clear();
    for (const Column &c : m_table.columns) {
        if (!c.defaultValue.isEmpty() && c.type != ColumnType::Identity)
            m_buffer.insert(c.name.toLower(), defaultOf(c));
    }
}

// An out-of-range row throws before any state changes, so an edit already in progress is left
// untouched.
void TableObject::edit(int row)
{
    if (row < 0 || row >= m_rows.recordCount())
        throw DbError(QStringLiteral("no row %1 to edit in %2").arg(row).arg(m_table.name));
    m_state = State::Edit;
    m_editRow = row;
    m_buffer.clear();
    m_read.clear();
    m_changed.clear();
    for (const QString &f : m_rows.fieldNames()) {
        const QVariant stored = m_rows.valueAt(row, f);
        const Column *c = m_table.column(f);
        // The raw values are kept apart from the converted ones: updateRow binds them as the key
        // and as the old values, and they must equal what is stored exactly.
        m_read.insert(f.toLower(), stored);
        // A field that is not in the table's layout (for example a computed column) is kept as
        // read, without conversion.
        m_buffer.insert(f.toLower(), c ? fromStored(*c, stored) : stored);
    }
    m_original = m_buffer;
}

void TableObject::cancel()
{
    m_state = State::Browse;
    m_buffer.clear();
    m_original.clear();
    m_read.clear();
    m_changed.clear();
}

// Conversion comes first, so a value that is refused throws and leaves both the buffer and
// m_changed as they were.
void TableObject::setValue(const QString &field, const QVariant &value)
{
    const Column *column = m_table.column(field);
    if (!column)
        throw DbError(QStringLiteral("no column %1 in %2").arg(field, m_table.name));
    const QVariant converted = toColumnValue(m_table, *column, value);
    m_buffer.insert(field.toLower(), converted);
    // Only fields marked here are written by updateRow, even if the buffer holds other values.
    m_changed.insert(field.toLower());
}

QVariant TableObject::fieldValue(const QString &field) const
{
    return m_buffer.value(field.toLower());
}

QVariant TableObject::originalValue(const QString &field) const
{
    return m_original.value(field.toLower());
}

// Money gets its own plain-string form here instead of going through Query::textOf.
QString TableObject::text(const QString &field) const
{
    const QVariant v = fieldValue(field);
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toPlainString();
    return Query::textOf(v);
}

Money TableObject::money(const QString &field) const
{
    const QVariant v = fieldValue(field);
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    return Query::moneyOf(v);
}

DbError TableObject::withUniqueMessage(const DbError &error) const
{
    // The dialect extracts the violated columns from the database's error text. The match compares
    // comma-joined lists ignoring case but keeping column order, so ["Code"] matches ["code"],
    // while ["a","b"] does not match ["b","a"].
    const QStringList columns = m_db->dialect().violatedColumns(error.databaseText(), m_table);
    for (const auto &[keyColumns, message] : m_uniqueMessages) {
        if (!columns.isEmpty() && keyColumns.join(u',').compare(columns.join(u','), Qt::CaseInsensitive) == 0)
            return DbError(DbError::Kind::UniqueViolation, message, error.statement(), error.databaseText());
    }
    return error;
}

bool TableObject::post()
{
    static const QString RuleSavepoint = QStringLiteral("table_object_post");
    m_refusal.clear();
    // With no append() or edit() in progress there is nothing to write, and the post counts as
    // successful.
    if (m_state == State::Browse)
        return true;
    QHash<QString, QVariant> keyValues;  // of the row written, to read it back
    {
        // The rule's own writes (a stock row for an item) and the row itself
        // land together or not at all. Inside a caller's transaction a refusal
        // undoes the rule's writes to the savepoint and leaves the caller's
        // transaction usable; a failed statement still fails it all.
        const bool nested = m_db->inTransaction();
        TransactionGuard tx(*m_db);
        if (nested)
            m_db->savepoint(RuleSavepoint);
        // On a refusal the buffer and state are left as they are, so the caller can correct the
        // row and post again. Outside a caller's transaction the guard is left uncommitted.
        if (m_beforePost && m_beforePost(*this) == Decision::Abort) {
            if (nested) {
                m_db->rollbackToSavepoint(RuleSavepoint);
                tx.commit();
            }
            return false;
        }
        // A rule may set a message and still accept the row; clearing it here keeps refusal()
        // empty after a successful post.
        m_refusal.clear();
        try {
            keyValues = m_state == State::Insert ? insertRow() : updateRow();
        } catch (const DbError &e) {
            // Only unique violations are rewritten with a configured message; other database
            // errors are rethrown unchanged.
            if (e.isUniqueViolation())
                throw withUniqueMessage(e);
            throw;
        }
        if (nested)
            m_db->releaseSavepoint(RuleSavepoint);
        tx.commit();
    }
    // The row index must be taken before cancel() resets the state. For an insert, recordCount()
    // makes reread() add the row after the last one.
    const int row = m_state == State::Insert ? m_rows.recordCount() : m_editRow;
    cancel();
    reread(row, keyValues);
    return true;
}

QHash<QString, QVariant> TableObject::insertRow()
{
    Query q(*m_db);
    QStringList names, markers;
    for (const Column &c : m_table.columns) {
        const QString key = c.name.toLower();
        // A new row sends only the fields present in the buffer, so the database fills the columns
        // that are left out, and the identity is never sent.
        if (c.type == ColumnType::Identity || !m_buffer.contains(key))
            continue;
        names << c.name;
        markers << u':' + key;
        q.setParam(key, toStored(c, m_buffer.value(key)));
    }
    q.addSql(QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(m_table.name, names.join(u','), markers.join(u',')));
    const QString id = identityColumn();
    QHash<QString, QVariant> keyValues;
    if (!id.isEmpty()) {
        // The new identity is both the key used to read the row back and the value lastPostedIid()
        // returns.
        m_lastIid = q.insertReturningId(id);
        keyValues.insert(id, m_lastIid);
    } else {
        q.exec();
        // Without an identity column, the key is taken from the buffer in bound form. A key field
        // missing from the buffer gives null, which makes reread() fall back to refresh().
        for (const QString &k : keyColumns())
            keyValues.insert(k, toStored(*m_table.column(k), m_buffer.value(k.toLower())));
    }
    return keyValues;
}

QHash<QString, QVariant> TableObject::updateRow()
{
    const QStringList keys = keyColumns();
    if (keys.isEmpty())
        throw DbError(QStringLiteral("table %1 has no key to update by").arg(m_table.name));
    Query q(*m_db);
    QStringList sets, conditions;
    for (const QString &k : keys) {
        conditions << QStringLiteral("%1= :key_%2").arg(k, k.toLower());
        // The key is bound from m_read, so the row is found even when this edit changes its key.
        q.setParam(QStringLiteral("key_") + k.toLower(), m_read.value(k.toLower()));
    }
    for (const Column &c : m_table.columns) {
        const QString key = c.name.toLower();
        if (!m_changed.contains(key) || c.type == ColumnType::Identity)
            continue;
        sets << QStringLiteral("%1= :%2").arg(c.name, key);
        q.setParam(key, toStored(c, m_buffer.value(key)));
        // A column changed here must still hold what was read: another
        // workstation's change of it in between is not overwritten unseen.
        if (c.type != ColumnType::Blob && !keys.contains(c.name, Qt::CaseInsensitive)) {
            // Changed Blob and key columns are not compared, but the key is still part of the
            // condition.
            conditions << m_db->dialect().nullSafeEquals(c.name, QStringLiteral(":old_") + key);
            q.setParam(QStringLiteral("old_") + key, m_read.value(key));
        }
    }
    const QString id = identityColumn();
    m_lastIid = id.isEmpty() ? 0 : Query::integerOf(m_read.value(id.toLower()));
    QHash<QString, QVariant> keyValues;
    for (const QString &k : keys) {
        const QString key = k.toLower();
        // A key changed in this edit is read back by its new value, and an unchanged key by the
        // value it was read with.
        keyValues.insert(k, m_changed.contains(key) ? toStored(*m_table.column(k), m_buffer.value(key)) : m_read.value(key));
    }
    // With no changed fields no statement runs, yet post() still reads the row back.
    if (sets.isEmpty())
        return keyValues;
    q.addSql(QStringLiteral("update %1 set %2 where %3").arg(m_table.name, sets.join(u','), conditions.join(QStringLiteral(" and "))));
    // No affected rows means the key or one of the compared old values no longer matches what is
    // stored.
    if (q.exec() == 0) {
        throw DbError(DbError::Kind::RowNotFound,
                      QStringLiteral("这条记录已被其他操作员删除或修改，未能保存！请重新打开后再试。"), q.sql());
    }
    return keyValues;
}

void TableObject::reread(int row, const QHash<QString, QVariant> &keyValues)
{
    if (!m_rows.isOpen())
        return;
    const bool keyKnown = !keyValues.isEmpty()
                          && std::none_of(keyValues.cbegin(), keyValues.cend(), [](const QVariant &v) { return v.isNull(); });
    // Without a usable key, or with a row beyond the end, the whole subset is reloaded instead of
    // one row.
    if (!keyKnown || row < 0 || row > m_rows.recordCount()) {
        refresh();
        return;
    }
    Query q(*m_db);
    QStringList conditions;
    for (auto it = keyValues.cbegin(); it != keyValues.cend(); ++it) {
        conditions << QStringLiteral("%1= :%2").arg(it.key(), it.key().toLower());
        q.setParam(it.key().toLower(), it.value());
    }
    q.addSql(QStringLiteral("select * from %1 where %2").arg(m_table.name, conditions.join(QStringLiteral(" and "))));
    q.open();
    // The row is gone (or no longer matches its key), so it is dropped from the loaded rows. A new
    // row that cannot be found is simply not added.
    if (q.isEmpty()) {
        if (row < m_rows.recordCount())
            m_rows.removeRow(row);
        return;
    }
    m_rows.putRow(row, q, 0);
}

void TableObject::rereadRow(int row)
{
    // The key is taken from the loaded row, so this shows whatever the database now holds for that
    // key.
    if (row < 0 || row >= m_rows.recordCount())
        return;
    QHash<QString, QVariant> keyValues;
    for (const QString &k : keyColumns())
        keyValues.insert(k, m_rows.valueAt(row, k));
    reread(row, keyValues);
}

void TableObject::remove(int row)
{
    const QStringList keys = keyColumns();
    // Without a key, or with a row out of range, nothing is deleted and no error is raised.
    if (keys.isEmpty() || row < 0 || row >= m_rows.recordCount())
        return;
    Query q(*m_db);
    QStringList conditions;
    for (const QString &k : keys) {
        conditions << QStringLiteral("%1= :%2").arg(k, k.toLower());
        q.setParam(k.toLower(), m_rows.valueAt(row, k));
    }
    q.addSql(QStringLiteral("delete from %1 where %2").arg(m_table.name, conditions.join(QStringLiteral(" and "))));
    q.exec();
    // The row is taken out of the loaded rows whether or not the delete matched any row in the
    // database.
    m_rows.removeRow(row);
}

QString displayText(const Column *column, const QVariant &value)
{
    if (value.isNull())
        return {};
    if (!column)
        return Query::textOf(value);
    switch (column->type) {
    case ColumnType::Money:
        return moneyText(value);
    case ColumnType::Boolean:
        return Query::booleanOf(value) ? QStringLiteral("是") : QStringLiteral("否");
    case ColumnType::DateTime:
        // Dates are shown in the form they are stored in.
        return dbTextOf(value);
    case ColumnType::Real:
        return realText(Query::realOf(value));
    default:
        return Query::textOf(value);
    }
}

QString realText(double value)
{
    // Whole numbers below 10^12 show without a point or an exponent, as the
    // twelve-digit form writes them; written as integers they cost a fraction.
    constexpr double Limit = 1e12;
    // For example, 1234.0 gives "1234", while 0.1, 1e12 and -0.0 are left to the twelve-digit 'g'
    // form ("0.1", "1e+12", "-0"), which keeps the sign of negative zero.
    if (value > -Limit && value < Limit && value == std::trunc(value) && !(value == 0 && std::signbit(value)))
        return QString::number(qint64(value));
    return QString::number(value, 'g', 12);
}

TableModel::TableModel(TableObject &table, QList<ColumnSpec> columns, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns))
{
}

// The table is flat: items have no children, so any valid parent has zero rows.
int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.rowCount();
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    // Only display text is provided; for other roles the view falls back to its own defaults.
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const QString &field = m_columns[index.column()].field;
    // The column is looked up by field name on each call; if the field is not in the layout, the
    // value is shown as plain text.
    return displayText(m_table.layout().column(field), m_table.valueAt(index.row(), field));
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size())
        return m_columns[section].title;
    // Rows are numbered from 1 in the vertical header.
    return section + 1;
}

void TableModel::reload()
{
    // There is nothing to change between begin and end: the reset only makes views query counts
    // and data again from the table object.
    beginResetModel();
    endResetModel();
}

} // namespace db
