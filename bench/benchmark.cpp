#include "benchmark.h"

#include <QSqlQuery>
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

} // namespace bench
