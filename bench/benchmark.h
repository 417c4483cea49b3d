#pragma once
// The benchmark's paths: each one is a path of the program (a reload of the
// table map, a report over a year) beside the bare SQL that reads the same
// rows, with the most its time may be as a multiple of the bare SQL's.
//
// A path registers itself from its own source file:
//
//   static const bench::Registration tableMap({
//       "table map reload, 2000 tables", "select fjh,ftlx,fjzt from ftb order by iid", 1.5,
//       [](db::Database &db) { ...add the rows... },
//       [](db::Database &db) { ...the program's path... },
//       [](db::Database &db) { ...the bare SQL... }});
//
// The command creates a fresh database, runs each path's prepare once, then
// times the path and its bare SQL in turns and prints the medians and their
// ratio.

#include "database.h"

#include <QList>
#include <QString>
#include <functional>

namespace bench {

struct Path {
    QString name;
    QString bare;         // what the bare SQL does, for the printout
    double limit = 1.5;   // the most program time / bare time may be
    std::function<void(db::Database &)> prepare;
    std::function<void(db::Database &)> run;
    std::function<void(db::Database &)> runBare;
};

const QList<Path> &paths();

struct Registration {
    explicit Registration(Path path);
};

// Runs a statement as plainly as the driver allows and reads every value of
// every row into a string, for the bare side of a path.
int readAllRows(db::Database &database, const QString &sql);

} // namespace bench
