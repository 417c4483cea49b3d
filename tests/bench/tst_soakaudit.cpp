// The soak's audit sees the faults it claims to see. A short soak without
// kills runs once on the back end the environment names and keeps its
// database and journals; each case injects one fault into that finished
// database inside a transaction, audits it and rolls it back.

#include "bench/databases.h"
#include "bench/soak.h"
#include "core/db/database.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <unistd.h>
#include <optional>

using namespace Qt::StringLiterals;
using soak::exec;

namespace {

struct LineRef {
    QString table;  // ftxhmxlsb or ftxhmxb
    qint64 iid;
    QString fjh;
};

// The lines of an item, open and settled, with at least one unit.
QList<LineRef> linesOf(db::Database &database, const QString &item)
{
    QList<LineRef> lines;
    for (const QString &table : {u"ftxhmxlsb"_s, u"ftxhmxb"_s}) {
        db::Query q(database);
        q.setSql(u"select iid, Fjh from %1 where Xmmc = :x and Sl >= 1 order by iid"_s.arg(table));
        q.setParam(u"x"_s, item);
        q.open();
        for (q.first(); !q.eof(); q.next())
            lines << LineRef{table, q.integer(u"iid"_s), q.text(u"Fjh"_s)};
    }
    return lines;
}

void addUnits(db::Database &database, const LineRef &line, int units)
{
    exec(database, u"update %1 set Sl = Sl + :n where iid = :i"_s.arg(line.table),
         {{u"n"_s, units}, {u"i"_s, line.iid}});
}

// A worker's journal made up for a case, its records in order; "@<s>" in a
// record stands for that many seconds after t0.
QString writeJournal(const QTemporaryDir &dir, const QString &name, qint64 t0, const QStringList &records)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    static const QRegularExpression seconds(u"@(\\d+)"_s);
    for (QString record : records) {
        for (QRegularExpressionMatch m = seconds.match(record); m.hasMatch(); m = seconds.match(record))
            record.replace(m.capturedStart(), m.capturedLength(), QString::number(t0 + 1000LL * m.captured(1).toInt()));
        f.write((record + u'\n').toUtf8());
    }
    return f.fileName();
}

} // namespace

class TstSoakAudit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void untouchedSoakIsClean();
    void faultIsSeen_data();
    void faultIsSeen();
    void discountNotEnteredOnABillNotPaidInCash();
    void changeThatWroteNothingLeavesNoRoom_data();
    void changeThatWroteNothingLeavesNoRoom();
    void billOnceSharedLeavesTablesApart();
    void lossOnOneTableBalancedOnAnother();
    void stuckWorker_data();
    void stuckWorker();
    void frozenWorkerIsStuckAndTheSoakKeepsItsTime();

private:
    soak::Audit auditNow() { return soak::audit(*m_db, m_plan); }
    // The tables some bill settled together with another.
    QStringList tablesSettledTogether()
    {
        db::Query q(*m_db);
        q.setSql(u"select distinct fjh from jzlshb where reallsh in (select reallsh from jzlshb group by reallsh "
                 "having count(distinct fjh) > 1)"_s);
        q.open();
        return q.texts(u"fjh"_s);
    }
    qint64 count(const QString &sql)
    {
        db::Query q(*m_db);
        q.setSql(sql);
        q.open();
        return q.integer(u"n"_s);
    }

    QStringList soakArguments(const QStringList &args) const
    {
        if (m_server.backend != db::Backend::Postgres)
            return args;
        return args + QStringList{u"--backend"_s, u"postgres"_s, u"--host"_s, m_server.host, u"--port"_s,
                                  QString::number(m_server.port), u"--user"_s, m_server.user};
    }

    db::ConnectionSettings m_server;
    QString m_folder;
    QString m_name;
    std::unique_ptr<db::Database> m_db;
    soak::AuditPlan m_plan;
};

void TstSoakAudit::initTestCase()
{
    m_server = testsupport::TestDatabase::serverSettings();
    m_server.backend = testsupport::TestDatabase::backendFromEnvironment();
    QProcess soak;
    soak.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    soak.start(QStringLiteral(SOAK_PROGRAM), soakArguments({u"--rounds"_s, u"400"_s, u"--seconds"_s, u"60"_s,
                                                            u"--kill-share"_s, u"0"_s, u"--seed"_s, u"11"_s, u"--keep"_s}));
    QVERIFY(soak.waitForFinished(120000));
    const QString out = QString::fromUtf8(soak.readAllStandardOutput());
    const QRegularExpressionMatch kept = QRegularExpression(u"kept: (\\S+) \\(database (\\S+)\\)"_s).match(out);
    QVERIFY2(kept.hasMatch(), qPrintable(out));
    m_folder = kept.captured(1);
    m_name = kept.captured(2);
    QVERIFY2(soak.exitCode() == 0, qPrintable(out));

    db::ConnectionSettings settings = m_server;
    if (settings.backend == db::Backend::Sqlite)
        settings.sqliteFile = m_name;
    else
        settings.database = m_name;
    m_db = std::make_unique<db::Database>(settings);
    QString error;
    QVERIFY2(m_db->open(&error), qPrintable(error));
    for (int i = 0; i < soak::Offices + soak::Tablets; ++i)
        m_plan.journals << QDir(m_folder).filePath(u"journal-%1"_s.arg(i));
    m_plan.outages = QDir(m_folder).filePath(u"outages"_s);
}

void TstSoakAudit::cleanupTestCase()
{
    if (m_db)
        m_db->close();
    if (m_server.backend == db::Backend::Postgres && bench::isPlainName(m_name))
        bench::runOnServer(m_server, u"drop database if exists %1 with (force)"_s.arg(m_name));
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

void TstSoakAudit::untouchedSoakIsClean()
{
    const soak::Audit a = auditNow();
    QVERIFY2(a.clean(), qPrintable(a.findings.join(u'\n')));
    QVERIFY(a.bills > 0);
    QVERIFY(a.linesEntered > 0);
}

// Faults in the finished database; the figure that must show and a word of the finding.
void TstSoakAudit::faultIsSeen_data()
{
    QTest::addColumn<QString>("needs");  // rows the fault falls on
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("finding");
    const QString bills = u"select count(*) as n from ftxhhzb"_s;
    // The oldest voucher of a bill paid by card (a credit settled by card has one too).
    const QString cardVoucher = u"(select min(v.xhpzh) from xhpzhhz v join ftxhhzb h on h.reallsh = v.xhpzh "
                                "where h.jzfs = '储值卡结帐')"_s;
    const QString cardBills = u"select count(*) as n from ftxhhzb where jzfs = '储值卡结帐'"_s;
    QTest::newRow("a line on another party's bill")
        << u"select count(*) as n from (select reallsh from ftxhmxb group by reallsh having count(*) > 1) x"_s << QStringList{u"update ftxhmxb set reallsh = (select max(h.reallsh) from ftxhhzb h where h.reallsh <> ftxhmxb.reallsh) "
                       "where iid = (select min(iid) from ftxhmxb where reallsh in "
                       "(select reallsh from ftxhmxb group by reallsh having count(*) > 1))"_s}
        << u"off"_s << u"did not settle"_s;
    QTest::newRow("a bill's total doubled")
        << bills << QStringList{u"update ftxhhzb set xsje = xsje + xsje where reallsh = (select min(reallsh) from ftxhhzb where xsje > 0)"_s}
        << u"off"_s << u"total"_s;
    QTest::newRow("a bill's amount due raised with its categories")
        << bills << QStringList{u"update ftxhhzb set zkhje = zkhje + 1, qtje = qtje + 1 where reallsh = (select min(reallsh) from ftxhhzb)"_s}
        << u"off"_s << u"due"_s;
    QTest::newRow("a card voucher for more than its bill")
        << cardBills << QStringList{u"update xhpzhhz set yhhje = yhhje + 1 where xhpzh = %1"_s.arg(cardVoucher)}
        << u"off"_s << u"card voucher"_s;
    QTest::newRow("a card bill without its voucher")
        // The card's balance given back as well, so that only the bill misses its voucher.
        << cardBills << QStringList{u"update fkb set ye = ye + (select yye - xye from xhpzhhz where xhpzh = %1) "
                                    "where khkh = (select khkh from xhpzhhz where xhpzh = %1)"_s.arg(cardVoucher),
                                    u"delete from xhpzhhz where xhpzh = %1"_s.arg(cardVoucher)}
        << u"off"_s << u"without their voucher"_s;
    QTest::newRow("a cash bill's discount not kept")
        << u"select count(*) as n from ftxhhzb where Sgsryhje > 0 and jzfs = '现金结帐'"_s << QStringList{u"update ftxhhzb set zkhje = zkhje + Sgsryhje, Sgsryhje = 0 where reallsh = "
                       "(select min(reallsh) from ftxhhzb where Sgsryhje > 0 and jzfs = '现金结帐')"_s}
        << u"off"_s << u"the cashier entered"_s;
    // A unit of an item moved between two tables that a bill once settled
    // together (a bill since reopened, whose record stays): the back
    // office's between two bills of their own since (the soak leaves few of
    // its tables open), a tablet's between two open parties. No checkout,
    // reopening or merge joined the two parties.
    struct Side {
        const char *name;
        QString lines, tables;
        QStringList items;
        QString apart;  // the line's party shares no bill with another
    };
    const QList<Side> sides{
        {"back office", u"ftxhmxb"_s, u"T%"_s, soak::OfficeItems,
         u"not exists (select 1 from jzlshb a join jzlshb b on b.zdlsh = a.zdlsh and b.reallsh <> a.reallsh "
         "where a.reallsh = l.reallsh) and not exists (select 1 from jzlshb c where c.zdlsh = l.reallsh and c.reallsh <> l.reallsh)"_s},
        {"tablet", u"ftxhmxlsb"_s, u"P%"_s, soak::TabletItems,
         u"l.Zdlsh not in (select zdlsh from jzlshb) and l.Zdlsh not in (select reallsh from jzlshb)"_s}};
    for (const Side &side : sides) {
        const QString apart = u"select iid from %1 l where l.Sl >= 1 and l.Fjh like '%2' and l.Xmmc in ('%3') and %4"_s.arg(
            side.lines, side.tables, side.items.join(u"', '"_s), side.apart);
        const QString from = u"(select min(iid) from %1 where iid in (%2))"_s.arg(side.lines, apart);
        const QString to = u"(select min(iid) from %1 x where iid in (%2) and exists (select 1 from %1 f where f.iid = %3 "
                           "and f.Fjh <> x.Fjh and f.Zdlsh <> x.Zdlsh and f.Xmmc = x.Xmmc))"_s.arg(side.lines, apart, from);
        QTest::addRow("a unit moved between %s tables that once shared a bill", side.name)
            << u"select count(*) as n from %1 where iid = %2"_s.arg(side.lines, to)
            << QStringList{u"insert into jzlshb (reallsh, fjh, zdlsh) select 'FIXTURE', Fjh, 'F1' from %1 where iid = %2"_s.arg(side.lines, from),
                           u"insert into jzlshb (reallsh, fjh, zdlsh) select 'FIXTURE', Fjh, 'F2' from %1 where iid = %2"_s.arg(side.lines, to),
                           u"update %1 set Sl = Sl + 1 where iid = %2"_s.arg(side.lines, to),
                           u"update %1 set Sl = Sl - 1 where iid = %2"_s.arg(side.lines, from)}
            << u"lost"_s << u"at least"_s;
    }
}

void TstSoakAudit::faultIsSeen()
{
    QFETCH(QString, needs);
    QFETCH(QStringList, statements);
    QFETCH(QString, figure);
    QFETCH(QString, finding);
    // A unit moved between parties needs two parties of the same item that
    // no bill joined, which the fixture soak leaves only by chance.
    if (count(needs) == 0 && QByteArray(QTest::currentDataTag()).endsWith("that once shared a bill"))
        QSKIP("the soak left no two parties apart for this fault to fall on");
    QVERIFY2(count(needs) > 0, "the soak left nothing for this fault to fall on");
    db::TransactionGuard guard(*m_db);
    for (const QString &sql : std::as_const(statements))
        exec(*m_db, sql);
    const soak::Audit a = auditNow();
    const int shown = figure == u"doubled"_s ? a.doubled : figure == u"lost"_s ? a.lost : a.off;
    QVERIFY2(shown > 0, qPrintable(u"%1 %2; findings: %3"_s.arg(figure).arg(shown).arg(a.findings.join(u" / "_s))));
    QVERIFY2(a.findings.join(u'\n').contains(finding), qPrintable(a.findings.join(u'\n')));
}

// A bill not paid in cash keeps another discount than the cashier entered:
// its money and its categories still agree with its lines, and it shows.
// (The fault is put into the journal: the cashier typed one yuan more.)
void TstSoakAudit::discountNotEnteredOnABillNotPaidInCash()
{
    db::Query q(*m_db);
    q.setSql(u"select reallsh, jzsj, xsje, Sgsryhje, jzfs from ftxhhzb where jzfs <> '现金结帐' order by reallsh"_s);
    q.open();
    QVERIFY2(!q.isEmpty(), "the soak left no bill that is not paid in cash");
    const QString bill = q.text(u"reallsh"_s);
    QTemporaryDir dir;
    soak::AuditPlan plan = m_plan;
    plan.journals << writeJournal(dir, u"journal-fixture"_s, QDateTime::currentMSecsSinceEpoch(),
                                  {u"start|@0"_s,
                                   u"bill|%1|@0|%2|%3|%4|||%5"_s.arg(bill, db::toDbText(q.dateTime(u"jzsj"_s)),
                                                                     q.money(u"xsje"_s).toPlainString(),
                                                                     (q.money(u"Sgsryhje"_s) + Money::fromWhole(1)).toPlainString(),
                                                                     q.text(u"jzfs"_s)),
                                   u"round|@0"_s});
    const soak::Audit a = soak::audit(*m_db, plan);
    QVERIFY2(a.off > 0, qPrintable(a.findings.join(u'\n')));
    QVERIFY2(a.findings.join(u'\n').contains(u"bill %1"_s.arg(bill)), qPrintable(a.findings.join(u'\n')));
}

// A change of the back office that wrote nothing (the order entry refused
// it, or a statement failed and the transaction rolled back) leaves no room:
// its units put on a line of the back office's tables are more than was
// entered. (A change a kill or a lost connection cut off would leave room.)
void TstSoakAudit::changeThatWroteNothingLeavesNoRoom_data()
{
    QTest::addColumn<QStringList>("outcome");  // the records after the intent
    QTest::newRow("refused") << QStringList{u"refused|fixture-1"_s};
    QTest::newRow("a failed statement") << QStringList{u"error|@1|order failed"_s, u"failed|fixture-1"_s};
}

void TstSoakAudit::changeThatWroteNothingLeavesNoRoom()
{
    QFETCH(QStringList, outcome);
    // A line of the back office's items on its tables, open or settled.
    QString item;
    std::optional<LineRef> line;
    for (const QString &x : soak::OfficeItems) {
        for (const LineRef &l : linesOf(*m_db, x)) {
            if (!line && soak::officeTables().contains(l.fjh)) {
                line = l;
                item = x;
            }
        }
    }
    QVERIFY2(line, "the soak left no line of the back office's items on its tables");
    QTemporaryDir dir;
    soak::AuditPlan plan = m_plan;
    plan.journals << writeJournal(dir, u"journal-fixture"_s, QDateTime::currentMSecsSinceEpoch(),
                                  QStringList{u"start|@0"_s, u"intent|fixture-1|office:%1|%2=30"_s.arg(line->fjh, item)}
                                      + outcome + QStringList{u"round|@1"_s});
    QCOMPARE(soak::audit(*m_db, plan).doubled, 0);
    db::TransactionGuard guard(*m_db);
    addUnits(*m_db, *line, 30);
    const soak::Audit a = soak::audit(*m_db, plan);
    QVERIFY2(a.doubled > 0, qPrintable(a.findings.join(u'\n')));
    QVERIFY2(a.findings.join(u'\n').contains(item), qPrintable(a.findings.join(u'\n')));
}

// Two tablets' tables each shared a bill with a back office's table once
// (bills reopened since, whose record stays): a tablet's dish moves between
// them only on a bill that settles both, and a unit moved from one to the
// other shows. (The two share no bill of the soak's with another table.)
void TstSoakAudit::billOnceSharedLeavesTablesApart()
{
    const QStringList settledTogether = tablesSettledTogether();
    const QList<LineRef> lines = linesOf(*m_db, soak::TabletItems.first());
    const auto alone = [&](const LineRef &l, const QString &prefix) {
        return l.fjh.startsWith(prefix) && !settledTogether.contains(l.fjh);
    };
    const auto from = std::find_if(lines.cbegin(), lines.cend(), [&](const LineRef &l) { return alone(l, u"P"_s); });
    QVERIFY2(from != lines.cend(), "the soak left no tablet's dish on a table of its own");
    const auto to = std::find_if(lines.cbegin(), lines.cend(), [&](const LineRef &l) {
        return alone(l, u"P"_s) && l.fjh != from->fjh;
    });
    QVERIFY2(to != lines.cend(), "the soak left a tablet's dish on one table of its own only");
    db::TransactionGuard guard(*m_db);
    exec(*m_db, u"insert into jzlshb (reallsh, fjh, zdlsh) values ('FIXTURE1', 'T01', 'F1'), ('FIXTURE1', :a, 'F2'), "
                "('FIXTURE2', 'T02', 'F3'), ('FIXTURE2', :b, 'F4')"_s,
         {{u"a"_s, from->fjh}, {u"b"_s, to->fjh}});
    QVERIFY2(auditNow().clean(), qPrintable(auditNow().findings.join(u'\n')));
    addUnits(*m_db, *from, -1);
    addUnits(*m_db, *to, 1);
    const soak::Audit a = auditNow();
    QVERIFY2(a.lost == 1 && a.doubled == 1, qPrintable(a.findings.join(u'\n')));
    QVERIFY(a.findings.join(u'\n').contains(from->fjh));
}

// One unit of a tablet's dish moved from one table to another: the item's
// sum holds, each table's does not. The unit leaves a tablet's table that no
// bill settled together with another (lines move between such tables).
void TstSoakAudit::lossOnOneTableBalancedOnAnother()
{
    const QStringList settledTogether = tablesSettledTogether();
    const QList<LineRef> lines = linesOf(*m_db, soak::TabletItems.first());
    const auto from = std::find_if(lines.cbegin(), lines.cend(), [&](const LineRef &l) {
        return l.fjh.startsWith(u'P') && !settledTogether.contains(l.fjh);
    });
    QVERIFY(from != lines.cend());
    const auto to = std::find_if(lines.cbegin(), lines.cend(), [&](const LineRef &l) { return l.fjh != from->fjh; });
    QVERIFY(to != lines.cend());
    db::TransactionGuard guard(*m_db);
    addUnits(*m_db, *from, -1);
    addUnits(*m_db, *to, 1);
    const soak::Audit a = auditNow();
    QVERIFY2(a.lost == 1 && a.doubled == 1, qPrintable(a.findings.join(u'\n')));
    QVERIFY(a.findings.join(u'\n').contains(from->fjh));
}

// A worker's journal after an outage (the server down from 1 s to 2 s): the
// database errors it met and whether it counts as stuck (15 s without a
// round that went through, with the server there), whether its rounds
// failed or it wrote nothing (stopped, or waiting for a lock).
void TstSoakAudit::stuckWorker_data()
{
    QTest::addColumn<QList<int>>("errorsAt");   // seconds
    QTest::addColumn<QList<int>>("cleanAt");    // seconds of rounds that went through
    QTest::addColumn<int>("endAt");             // the process ended (0: still running)
    QTest::addColumn<int>("stuck");
    QList<int> everySecond;
    for (int s = 1; s <= 25; ++s)
        everySecond << s;
    QTest::newRow("errors for 23 s after the server came back") << everySecond << QList<int>{} << 0 << 1;
    QTest::newRow("errors while it was down, then rounds") << QList<int>{1, 2} << QList<int>{3, 4, 5, 18} << 0 << 0;
    QTest::newRow("a clean round after it, errors for 20 s more") << everySecond << QList<int>{4} << 0 << 1;
    QTest::newRow("errors for 10 s after it") << QList<int>{1, 2, 5, 8, 12} << QList<int>{13, 14} << 0 << 0;
    QTest::newRow("no record for 25 s, then rounds") << QList<int>{} << QList<int>{3, 4, 5, 30, 31} << 0 << 1;
    QTest::newRow("no record until the soak ended it 21 s later") << QList<int>{} << QList<int>{3, 4} << 25 << 1;
    QTest::newRow("ended 10 s after its last round") << QList<int>{} << QList<int>{3, 4} << 14 << 0;
}

void TstSoakAudit::stuckWorker()
{
    QFETCH(QList<int>, errorsAt);
    QFETCH(QList<int>, cleanAt);
    QFETCH(int, endAt);
    QFETCH(int, stuck);
    QTemporaryDir dir;
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    // The records in time order: an error is followed by its round.
    QMap<int, QStringList> records;
    for (int s : std::as_const(errorsAt))
        records[s] << u"error|@%1|server closed the connection"_s.arg(s) << u"round|@%1"_s.arg(s);
    for (int s : std::as_const(cleanAt))
        records[s] << u"round|@%1"_s.arg(s);
    if (endAt > 0)
        records[endAt] << u"end|@%1"_s.arg(endAt);
    QStringList journal{u"start|@0"_s};
    for (const QStringList &lines : std::as_const(records))
        journal << lines;

    soak::AuditPlan plan = m_plan;
    plan.journals << writeJournal(dir, u"journal-stuck"_s, t0, journal);
    plan.outages = writeJournal(dir, u"outages"_s, t0, {u"down|@1"_s, u"up|@2"_s});
    const soak::Audit a = soak::audit(*m_db, plan);
    QCOMPARE(a.stuck, stuck);
    QVERIFY(a.databaseErrors >= int(errorsAt.size()));
    QCOMPARE(a.findings.join(u'\n').contains(u"journal-stuck"_s), stuck > 0);
}

// A worker stopped (SIGSTOP) for the rest of the soak: the soak ends at its
// time limit and a grace, kills it, and reports it stuck. (Stopped within
// 20 s of a soak of 25 s, as a busy machine may take seconds to prepare the
// database, it is without a round for more than the 3 s that make it stuck.)
void TstSoakAudit::frozenWorkerIsStuckAndTheSoakKeepsItsTime()
{
    QProcess soak;
    soak.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A process group of its own under this one, as a soak started from a
    // shell: in a group without a parent outside it (a test runner may
    // start each test in a session of its own), the kernel wakes a stopped
    // member with SIGHUP when another member ends.
    soak.setChildProcessModifier([] { ::setpgid(0, 0); });
    QElapsedTimer clock;
    clock.start();
    soak.start(QStringLiteral(SOAK_PROGRAM),
               soakArguments({u"--rounds"_s, u"1000000"_s, u"--seconds"_s, u"25"_s, u"--grace-seconds"_s, u"2"_s,
                              u"--stall-seconds"_s, u"3"_s, u"--kill-share"_s, u"0"_s}));
    QVERIFY(soak.waitForStarted());
    // A worker of the soak's, once its workers run, and its journal.
    pid_t frozen = 0;
    QString journal;
    for (QDeadlineTimer deadline(20000); frozen == 0 && !deadline.hasExpired(); QThread::msleep(100)) {
        for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
            QFile stat(u"/proc/%1/stat"_s.arg(entry));
            QFile cmdline(u"/proc/%1/cmdline"_s.arg(entry));
            if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
                continue;
            // pid (comm) state ppid ...
            const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
            const QList<QByteArray> args = cmdline.readAll().split('\0');
            const qsizetype at = args.indexOf("--journal");
            if (fields.value(1).toLongLong() == soak.processId() && at >= 0 && QFile::exists(QString::fromLocal8Bit(args.value(at + 1)))) {
                frozen = pid_t(entry.toInt());
                journal = QFileInfo(QString::fromLocal8Bit(args.value(at + 1))).fileName();
                break;
            }
        }
    }
    if (frozen == 0) {
        soak.kill();
        soak.waitForFinished();
        QFAIL("no worker of the soak ran within 20 s");
    }
    ::kill(frozen, SIGSTOP);
    const bool ended = soak.waitForFinished(90000);
    const qint64 seconds = clock.elapsed() / 1000;
    if (!ended) {
        ::kill(frozen, SIGCONT);
        soak.kill();
        soak.waitForFinished();
    }
    QVERIFY2(ended, "the soak did not end while a worker was stopped");
    const QString out = QString::fromUtf8(soak.readAllStandardOutput());
    QVERIFY2(seconds < 60, qPrintable(u"%1 s for a soak of 25 s"_s.arg(seconds)));
    QVERIFY2(QRegularExpression(u"workers killed 2 s after the time limit: [1-9]"_s).match(out).hasMatch(), qPrintable(out));
    QVERIFY2(QRegularExpression(u"stuck: [1-9]"_s).match(out).hasMatch(), qPrintable(out));
    QVERIFY2(QRegularExpression(journal + u": no round went through"_s).match(out).hasMatch(), qPrintable(out));
}

QTEST_GUILESS_MAIN(TstSoakAudit)
#include "tst_soakaudit.moc"
