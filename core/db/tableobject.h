#pragma once
// One database table with an edit buffer: append or edit a row, set its
// fields, post it. Before a row is written the table's posting rule runs; it
// may fill defaults, number the row, or refuse it, silently or with a message
// (refuse()). A rule never shows anything itself: post() returns false with
// the row still in the buffer, and the caller shows refusal() once the
// transaction has ended.
//
// The buffer holds every value in its column's type, whatever the caller
// gave: Money for money columns (a number is that amount, text is parsed),
// QDateTime for dates (text in any usual form, stored as "yyyy-MM-dd
// HH:mm:ss"; a QTime or a time alone is a time of day), qint64, double and
// bool, and text (keys trimmed). Empty text in a column that is not text
// becomes the column's default, or null for the posting rules to fill.
// Text that is not a value of the column's type, and text longer than its
// column, are refused with DbError (BadValue, ValueTooLong) and a message for
// the user; the buffer keeps its previous value.

#include "core/db/dbtime.h"
#include "core/db/query.h"
#include "core/db/tabledef.h"

#include <QAbstractTableModel>
#include <QSet>
#include <functional>

namespace db {

class TableObject
{
public:
    enum class State { Browse, Insert, Edit };
    enum class Decision { Accept, Abort };
    using BeforePost = std::function<Decision(TableObject &)>;

    TableObject(Database &database, const Table &layout, const QString &orderBy = QString());

    const QString &tableName() const { return m_table.name; }
    const Table &layout() const { return m_table; }
    void setBeforePost(BeforePost rule) { m_beforePost = std::move(rule); }
    // For posting rules: refuses the row with a message for the user.
    Decision refuse(const QString &message)
    {
        m_refusal = message;
        return Decision::Abort;
    }
    // The message of the last post the rule refused; empty after a post that
    // went through or a refusal without a message.
    const QString &refusal() const { return m_refusal; }
    // The message a post gives when the row repeats a value of the unique
    // index (or key) on these columns; other duplicates give a general one.
    void setUniqueMessage(const QStringList &columns, const QString &message);
    void setOrderBy(const QString &orderBy) { m_orderBy = orderBy; }

    // Loads every row (optionally only those matching a condition with bound parameters).
    void open(const QString &where = QString(), const QHash<QString, QVariant> &params = {});
    void refresh();
    bool isOpen() const { return m_rows.isOpen(); }
    int rowCount() const { return m_rows.recordCount(); }
    QVariant valueAt(int row, const QString &field) const { return m_rows.valueAt(row, field); }
    const Query &rows() const { return m_rows; }
    // Row index of the row with this identity, or -1.
    int findIid(qint64 iid) const;

    // The edit buffer.
    void append();
    void edit(int row);
    void cancel();
    State state() const { return m_state; }
    bool isNewRow() const { return m_state == State::Insert; }
    void setValue(const QString &field, const QVariant &value);
    void setMoney(const QString &field, Money value) { setValue(field, QVariant::fromValue(value)); }
    QVariant fieldValue(const QString &field) const;
    bool isNull(const QString &field) const { return fieldValue(field).isNull(); }
    QString text(const QString &field) const;
    Money money(const QString &field) const;
    double real(const QString &field) const { return Query::realOf(fieldValue(field)); }
    qint64 integer(const QString &field) const { return Query::integerOf(fieldValue(field)); }
    bool boolean(const QString &field) const { return Query::booleanOf(fieldValue(field)); }
    QDateTime dateTime(const QString &field) const { return dateTimeFromDb(fieldValue(field)); }
    // The value the edited row had when it was read (null for a new row).
    QVariant originalValue(const QString &field) const;

    // Runs the posting rule and writes the row, then reads back that row alone
    // (a new row goes after the last one). False when the rule refused: then
    // nothing the rule wrote stays, and a caller's open transaction goes on
    // as it was before the post (the rule runs after a savepoint).
    // Database failures throw DbError and leave the row in the buffer: a
    // duplicate with the unique message, a changed row whose original was
    // deleted or changed by someone else meanwhile with RowNotFound.
    bool post();
    // Deletes a row by its key.
    void remove(int row);
    // Reads one row again by its key, as the database holds it now (gone
    // from the rows when it was deleted meanwhile).
    void rereadRow(int row);

    // The buffer form of a value given for a column; throws DbError as setValue does.
    static QVariant toColumnValue(const Table &table, const Column &column, const QVariant &value);
    qint64 lastPostedIid() const { return m_lastIid; }

    Database &database() const { return *m_db; }

private:
    QString identityColumn() const;
    QStringList keyColumns() const;
    // Write the buffer; return the key values of the row written.
    QHash<QString, QVariant> insertRow();
    QHash<QString, QVariant> updateRow();
    // Re-reads the row with these key values into row (recordCount(): a new row).
    void reread(int row, const QHash<QString, QVariant> &keyValues);
    DbError withUniqueMessage(const DbError &error) const;

    Database *m_db;
    Table m_table;
    QString m_orderBy;
    QString m_where;
    QHash<QString, QVariant> m_whereParams;
    Query m_rows;
    BeforePost m_beforePost;
    State m_state = State::Browse;
    int m_editRow = -1;
    QHash<QString, QVariant> m_buffer;    // by lower-case field name
    QHash<QString, QVariant> m_original;  // in the buffer's form
    QHash<QString, QVariant> m_read;      // as the database gave them
    QList<QPair<QStringList, QString>> m_uniqueMessages;
    QSet<QString> m_changed;
    QString m_refusal;
    qint64 m_lastIid = 0;
};

// Shows a table object's rows in a grid, with chosen columns and titles.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct ColumnSpec {
        QString field;
        QString title;
    };
    TableModel(TableObject &table, QList<ColumnSpec> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Call after the table object was reopened or posted.
    void reload();

private:
    TableObject &m_table;
    QList<ColumnSpec> m_columns;
};

// Formats a stored value for a grid cell by the column's type.
QString displayText(const Column *column, const QVariant &value);
// The text of a value of a column of real numbers (twelve digits at most).
QString realText(double value);

} // namespace db
