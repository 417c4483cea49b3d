#pragma once
// A statement with named parameters. open() loads every row into memory, so
// the rows stay readable while the same tables are changed; exec() runs a
// statement and tells how many rows it touched. Failures throw db::DbError,
// and so does a statement whose markers and bound names differ (a marker
// left unbound, or a name bound that the statement does not have).

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/db/namekey.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;

namespace db {

class Query
{
    // Both run a statement's text and parameters on a cursor of their own.
    friend class ForwardQuery;
    friend class FetchModel;

public:
    explicit Query(Database &database) : m_db(&database) {}

    // Building the statement, as the callers do: close, clear, add lines.
    void close();
    void clear() { m_lines.clear(); m_params.clear(); close(); }
    void addSql(const QString &line) { m_lines << line; }
    void setSql(const QString &text) { clear(); m_lines << text; }
    QString sql() const { return m_lines.join(u'\n'); }

    // Parameters by name (without the colon). Dates and times are bound in the
    // database's text form, money as its count of ten-thousandths.
    void setParam(const QString &name, const QVariant &value);
    void setMoney(const QString &name, Money value) { m_params.insert(name.toLower(), value.units()); }
    void setDate(const QString &name, const QDate &value);
    void setDateTime(const QString &name, const QDateTime &value);
    // A time of day alone (a reservation's time), on the day that stands for "no date".
    void setTime(const QString &name, const QTime &value);
    void setBool(const QString &name, bool value) { m_params.insert(name.toLower(), value); }

    // Runs a statement that returns rows and loads them all; the cursor is on the first row.
    void open();
    // Runs a statement without rows; returns the number of rows it changed.
    int exec();
    // Runs an insert and returns the identity value the database gave the new row.
    qint64 insertReturningId(const QString &identityColumn = QStringLiteral("iid"));
    // With reuse on, exec() and insertReturningId() keep the statement
    // prepared while its text stays the same: a loop that binds new values
    // and runs again (a copy of many rows) prepares it once.
    void setReusePrepared(bool reuse);

    bool isOpen() const { return m_open; }
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void first() { m_pos = 0; }
    void next() { if (m_pos < m_rows.size()) ++m_pos; }
    void seek(int row) { m_pos = qBound(0, row, int(m_rows.size())); }
    bool eof() const { return m_pos >= m_rows.size(); }
    int position() const { return m_pos; }

    QStringList fieldNames() const { return m_fields; }
    bool hasField(const QString &name) const;

    // Values of the current row, by field name (case does not matter).
    QVariant value(const QString &field) const { return valueAt(m_pos, field); }
    bool isNull(const QString &field) const;
    QString text(const QString &field) const;
    Money money(const QString &field) const;
    double real(const QString &field) const;
    qint64 integer(const QString &field) const;
    bool boolean(const QString &field) const;
    QDateTime dateTime(const QString &field) const;
    QDate date(const QString &field) const { return dateTime(field).date(); }
    QTime time(const QString &field) const { return dateTime(field).time(); }
    // One field of every row, read as text() or integer() read it; the
    // current row stays where it is.
    QStringList texts(const QString &field) const;
    QList<qint64> integers(const QString &field) const;

    // Any row, for models.
    QVariant valueAt(int row, const QString &field) const;
    QVariant valueAt(int row, int column) const;

    // Helpers shared by every reader of raw values.
    static QString textOf(const QVariant &v);
    static Money moneyOf(const QVariant &v);
    // An amount read as exact decimal text (PostgreSQL's numeric): a count of
    // ten-thousandths. One beyond Money's range (a sum of large amounts) is
    // refused with DbError (BadValue, outOfRangeMessage()), as SQLite refuses
    // such a sum; ...InRange gives none instead, for a reader that must not throw.
    static Money moneyOfText(QStringView text);
    static std::optional<Money> moneyOfTextInRange(QStringView text);
    static double realOf(const QVariant &v);
    static qint64 integerOf(const QVariant &v);
    static bool booleanOf(const QVariant &v);

    Database &database() const { return *m_db; }

    // For a table object that re-reads the one row it saved: puts row
    // sourceRow of source (fields matched by name) in place of row, or after
    // the last row when row is recordCount(); removeRow takes a row out.
    void putRow(int row, const Query &source, int sourceRow);
    void removeRow(int row);

    // A field computed for each row from the others; it survives clear().
    using Calculation = std::function<QVariant(const Query &, int row)>;
    void addCalculatedField(const QString &name, Calculation calculation);

private:
    class Prepared;
    // The bound values in the order of the statement's markers (names, of
    // which `distinct` differ); throws when a marker has no value or a value
    // no marker.
    QVariantList boundValues(const QStringList &names, qsizetype distinct, const QString &statement) const;
    // write: a statement that may change rows (exec, insertReturningId).
    void run(QSqlQuery &q, const QString &statement, bool write);
    // The error of a failed statement; a write outside a transaction that
    // lost the connection may have been carried out.
    DbError failure(const QSqlError &error, const QString &statement, bool write) const;
    // The kept statement for the text, prepared on first use and bound anew.
    QSqlQuery &runPrepared(const QString &statement);

    Database *m_db;
    QStringList m_lines;
    NameHash<QVariant> m_params;
    QStringList m_fields;
    NameHash<int> m_fieldIndex;
    QList<QList<QVariant>> m_rows;
    NameHash<Calculation> m_calculated;
    int m_pos = 0;
    bool m_open = false;
    bool m_reuse = false;
    std::shared_ptr<QSqlQuery> m_prepared;
    QString m_preparedText;
    quint64 m_preparedOn = 0;  // the connection's openCount() when it was prepared
    QStringList m_preparedNames;
    qsizetype m_preparedDistinct = 0;
};

// LIKE patterns. The statements name '!' as their escape character
// ("like :p escape '!'"); escapeLike gives the text with LIKE's wildcards
// (% and _) and the escape character itself taken literally, so that
// escapeLike(prefix) + '%' matches the texts beginning with the prefix.
inline constexpr char16_t LikeEscape = u'!';
QString escapeLike(const QString &text);

// Replaces :name markers outside string literals with positional markers and
// returns the names in order of appearance.
QString toPositional(const QString &sql, QStringList *names);

} // namespace db
