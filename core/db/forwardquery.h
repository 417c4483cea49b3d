#pragma once
// Rows read once, front to back, one at a time. Nothing but the current row is
// held, so reading a year of bill lines costs the memory of one line. The
// statement is a Query as everywhere (text and parameters); its rows are never
// loaded into it.
//
//     db::Query statement(database);
//     statement.setSql("select je from ... where rq >= :from");
//     statement.setDate("from", from);
//     db::ForwardQuery rows(database);
//     for (rows.open(statement); rows.next();)
//         total += rows.money("je");
//
// On PostgreSQL the rows stream over the connection while they are read: no
// other statement may run on the same connection until the last row has been
// read or the reader is closed (the stream would be cut, and next() throws
// rather than end early). Closing before the end reads the remaining rows off
// the connection. A grid that reads while the program goes on working uses a
// connection of its own (FetchModel).

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/db/namekey.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSqlQuery;
struct sqlite3_stmt;

namespace db {

class Query;

class ForwardQuery
{
public:
    // Reads on this connection.
    explicit ForwardQuery(Database &database);
    ~ForwardQuery();
    ForwardQuery(const ForwardQuery &) = delete;
    ForwardQuery &operator=(const ForwardQuery &) = delete;

    // Runs the statement's text with its parameters; no row is current until next().
    void open(Query &statement);
    // Moves to the next row; false after the last one, and the reader closes.
    // A failed read throws DbError.
    bool next();
    void close();
    bool isOpen() const { return bool(m_cursor); }
    // Rows read so far.
    qint64 rowsRead() const { return m_rowsRead; }

    QStringList fieldNames() const { return m_fields; }
    // The column of a field (case does not matter); throws when there is none.
    int fieldIndex(const QString &field) const;
    bool hasField(const QString &field) const { return m_fieldIndex.contains(field.toLower()); }

    // Values of the current row, read as Query reads them.
    QVariant value(int column) const;
    QVariant value(const QString &field) const { return value(fieldIndex(field)); }
    bool isNull(const QString &field) const { return value(field).isNull(); }
    QString text(const QString &field) const;
    Money money(const QString &field) const;
    double real(const QString &field) const;
    qint64 integer(const QString &field) const;
    bool boolean(const QString &field) const;
    QDateTime dateTime(const QString &field) const;
    QDate date(const QString &field) const { return dateTime(field).date(); }

    Database &database() const { return *m_db; }

    // On SQLite, the driver's statement standing on the current row, for a
    // reader that takes the values straight from it (nothing else may step
    // it); null on other back ends and when no row is current. value() gives
    // the same values as QVariants.
    sqlite3_stmt *sqliteRow() const { return m_onRow ? m_stmt : nullptr; }
    // The text of a column of such a row in UTF-16, as SQLite keeps it until
    // the next step; null when SQLite has none (SQL NULL, out of memory).
    static QStringView sqliteText(sqlite3_stmt *row, int column);

private:
    bool stepSqlite();

    Database *m_db;
    std::unique_ptr<QSqlQuery> m_cursor;
    QString m_sql;
    QStringList m_fields;
    NameHash<int> m_fieldIndex;
    qint64 m_rowsRead = 0;
    bool m_onRow = false;
    sqlite3_stmt *m_stmt = nullptr;  // SQLite: rows after the first are stepped here, not through the driver
};

} // namespace db
