/*
 * Keeps the list that every Registration adds its path to, and gives the paths the helpers for
 * their driver-only side. Registrations are static objects, so paths are added during static
 * initialisation and paths() is read afterwards; the list is a function-local static so it exists
 * before the first Registration in any source file runs. readAllRows and BareStatement read every
 * value of every row as text, so the bare side pays for the same conversions as the program's
 * grids.
 */
#include "bench/benchmark.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlRecord>
#include <stdexcept>

namespace bench {

static QList<Path> &registry()
{
    static QList<Path> all;
    return all;
}

const QList<Path> &paths()
{
    return registry();
}

QString counted(qint64 count, const QString &things)
{
    // The English locale groups thousands with commas: 2998879 and "lines" give "2,998,879 lines".
    return QLocale(QLocale::English).toString(count) + u' ' + things;
}

Registration::Registration(Path path)
{
    registry().append(std::move(path));
}

int readAllRows(db::Database &database, const QString &sql)
{
    QSqlQuery q(database.handle());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw std::runtime_error(sql.toStdString());
    const int columns = q.record().count();
    int rows = 0;
    QString value;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            value = q.value(c).toString();
        ++rows;
    }
    return rows;
}

BareStatement::BareStatement(db::Database &database, const QString &sql) : m_query(database.handle()), m_sql(sql)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw std::runtime_error((m_query.lastError().text() + QStringLiteral(": ") + sql).toStdString());
}

int BareStatement::run(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    if (!m_query.exec())
        throw std::runtime_error((m_query.lastError().text() + QStringLiteral(": ") + m_sql).toStdString());
    // A select counts the rows it reads; any other statement answers the driver's count of changed
    // rows.
    int rows = m_query.isSelect() ? 0 : m_query.numRowsAffected();
    if (m_query.isSelect()) {
        const int columns = m_query.record().count();
        QString value;
        while (m_query.next()) {
            for (int c = 0; c < columns; ++c)
                value = m_query.value(c).toString();
            ++rows;
        }
    }
    // finish() lets the driver release the result before the next run of the same prepared
    // statement.
    m_query.finish();
    return rows;
}

static void bareRun(db::Database &database, const QString &sql)
{
    QSqlQuery q(database.handle());
    if (!q.exec(sql))
        throw std::runtime_error((q.lastError().text() + QStringLiteral(": ") + sql).toStdString());
}

void bareBegin(db::Database &database)
{
    // As the program's transactions begin: writers at once on SQLite.
    bareRun(database, database.backend() == db::Backend::Sqlite ? QStringLiteral("begin immediate")
                                                                : QStringLiteral("begin"));
}

void bareCommit(db::Database &database)
{
    bareRun(database, QStringLiteral("commit"));
}

} // namespace bench
