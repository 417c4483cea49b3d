#pragma once
// The benchmark's paths: each one is a path of the program (a reload of the
// table map, adding a line, the start-up) beside the bare SQL (or the bare
// program) that does the same work, with the most its time may be as a
// multiple of the bare side's: its goal.
//
// A path registers itself from its own source file:
//
//   static const bench::Registration tableMap({
//       "table map reload, 2,000 tables", "select fjh,ftlx,fjzt from ftb order by iid", 1.5,
//       bench::Needs::EmptyDatabase,
//       [](bench::Fixture &f) { ...add the rows... },
//       [](bench::Fixture &f) { ...the program's path... },
//       [](bench::Fixture &f) { ...the bare SQL... }});
//
// The command gives each path a database of its own (a copy of an empty
// installed database, or of the generated year), runs its prepare once,
// then times the path and its bare side in rounds, each side first in every
// other round. A path whose runs use something up (a posting commits its
// bill) lays it out again in beforeEach, which runs untimed before every run
// of either side.

#include "core/db/database.h"
#include "bench/yeargenerator.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

namespace bench {

enum class Needs { EmptyDatabase, Year };

// What a path works on.
struct Fixture {
    db::Database &database;
    const YearSize &year;        // the size of the generated year (when the path needs it)
    QString programFolder;       // where the project's programs are
    QString workFolder;          // a temporary folder of the path's own
    bool smoke = false;          // the short form: as little work as shows that the path runs
    // A path that runs another program sets this to the peak memory of that
    // program's last run, in kB; the command shows it in place of its own.
    qint64 childPeakKb = -1;
    // Other connections the path's program side writes through (the tablet's
    // local file): their statements count with the path's.
    QList<db::Database *> alsoCounted;
    // Free for the path: what prepare found for run and runBare.
    QVariantList state;
    // What the path works on, counted in its database by prepare ("298,765
    // bills"); the printout names it beside the path.
    QString counted;
};

struct Path {
    QString name;
    QString bare;       // what the bare side does, for the printout
    double goal = 0;    // the most path time / bare time may be; 0: reported only
    Needs needs = Needs::EmptyDatabase;
    std::function<void(Fixture &)> prepare;
    std::function<void(Fixture &)> run;
    std::function<void(Fixture &)> runBare;
    std::function<void(Fixture &)> beforeEach = {};  // optional, untimed
};

const QList<Path> &paths();

// A count of things as the printout names them: "2,998,879 lines".
QString counted(qint64 count, const QString &things);

struct Registration {
    explicit Registration(Path path);
};

// Runs a statement as plainly as the driver allows and reads every value of
// every row into a string, for the bare side of a path.
int readAllRows(db::Database &database, const QString &sql);

// Bare statements: the driver's own query, prepared once and run with
// positional values; a failure throws.
class BareStatement
{
public:
    BareStatement(db::Database &database, const QString &sql);
    // Runs with the values; returns the rows read (every value read as text),
    // or the rows changed.
    int run(const QVariantList &values = {});
    QSqlQuery &query() { return m_query; }

private:
    QSqlQuery m_query;
    QString m_sql;
};

// A transaction begun and ended by the driver alone.
void bareBegin(db::Database &database);
void bareCommit(db::Database &database);

} // namespace bench
