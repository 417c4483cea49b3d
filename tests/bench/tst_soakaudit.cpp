// The soak's audit sees the faults it claims to see. A short soak without
// kills runs once on the back end the environment names and keeps its
// database and journals; each case injects one fault into that finished
// database inside a transaction, audits it and rolls it back.

#include "bench/databases.h"
#include "bench/soak.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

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
    void refusedChangesLeaveNoRoom();
    void lossOnOneTableBalancedOnAnother();
    void stuckWorker_data();
    void stuckWorker();

private:
    soak::Audit auditNow() { return soak::audit(*m_db, m_plan); }
    qint64 count(const QString &sql)
    {
        db::Query q(*m_db);
        q.setSql(sql);
        q.open();
        return q.integer(u"n"_s);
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
    QStringList args{u"--rounds"_s, u"400"_s, u"--seconds"_s, u"60"_s, u"--kill-share"_s, u"0"_s, u"--seed"_s,
                     u"11"_s, u"--keep"_s};
    if (m_server.backend == db::Backend::Postgres)
        args << u"--backend"_s << u"postgres"_s << u"--host"_s << m_server.host << u"--port"_s
             << QString::number(m_server.port) << u"--user"_s << m_server.user;
    QProcess soak;
    soak.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    soak.start(QStringLiteral(SOAK_PROGRAM), args);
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
    const QString vouchers = u"select count(*) as n from xhpzhhz"_s;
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
        << vouchers << QStringList{u"update xhpzhhz set yhhje = yhhje + 1 where xhpzh = (select min(xhpzh) from xhpzhhz)"_s}
        << u"off"_s << u"card voucher"_s;
    QTest::newRow("a card bill without its voucher")
        // The card's balance given back as well, so that only the bill misses its voucher.
        << vouchers << QStringList{u"update fkb set ye = ye + (select yye - xye from xhpzhhz where xhpzh = (select min(xhpzh) from xhpzhhz)) "
                       "where khkh = (select khkh from xhpzhhz where xhpzh = (select min(xhpzh) from xhpzhhz))"_s,
                       u"delete from xhpzhhz where xhpzh = (select min(xhpzh) from xhpzhhz)"_s}
        << u"off"_s << u"without their voucher"_s;
    QTest::newRow("a cash bill's discount not kept")
        << u"select count(*) as n from ftxhhzb where Sgsryhje > 0 and jzfs = '现金结帐'"_s << QStringList{u"update ftxhhzb set zkhje = zkhje + Sgsryhje, Sgsryhje = 0 where reallsh = "
                       "(select min(reallsh) from ftxhhzb where Sgsryhje > 0 and jzfs = '现金结帐')"_s}
        << u"off"_s << u"the cashier entered"_s;
}

void TstSoakAudit::faultIsSeen()
{
    QFETCH(QString, needs);
    QFETCH(QStringList, statements);
    QFETCH(QString, figure);
    QFETCH(QString, finding);
    QVERIFY2(count(needs) > 0, "the soak left nothing for this fault to fall on");
    db::TransactionGuard guard(*m_db);
    for (const QString &sql : std::as_const(statements))
        exec(*m_db, sql);
    const soak::Audit a = auditNow();
    const int shown = figure == u"doubled"_s ? a.doubled : figure == u"lost"_s ? a.lost : a.off;
    QVERIFY2(shown > 0, qPrintable(u"%1 %2; findings: %3"_s.arg(figure).arg(shown).arg(a.findings.join(u" / "_s))));
    QVERIFY2(a.findings.join(u'\n').contains(finding), qPrintable(a.findings.join(u'\n')));
}

// A change the order entry refused wrote nothing: as many units as the
// back office's changes of an item that did not go through, put on a
// settled bill, are more than was entered. (A refusal taken for a change a
// kill may have cut off would leave room for them.)
void TstSoakAudit::refusedChangesLeaveNoRoom()
{
    QMap<QString, int> notThrough;  // units of changes without their "done", by item
    for (const QString &path : std::as_const(m_plan.journals)) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QHash<QString, QStringList> intents;
        for (const QByteArray &raw : f.readAll().split('\n')) {
            const QStringList fields = QString::fromUtf8(raw).split(u'|');
            if (fields.value(0) == u"intent"_s && fields.value(2).startsWith(u"office"_s))
                intents.insert(fields.at(1), fields.at(3).split(u'='));
            else if (fields.value(0) == u"done"_s)
                intents.remove(fields.value(1));
        }
        for (const QStringList &change : std::as_const(intents))
            notThrough[change.value(0)] += qMax(0, change.value(1).toInt());
    }
    QString item;
    for (const QString &x : soak::OfficeItems) {
        if (notThrough.value(x) > notThrough.value(item))
            item = x;
    }
    QVERIFY2(!item.isEmpty(), "no change of the back office was refused in the soak");
    db::TransactionGuard guard(*m_db);
    exec(*m_db, u"update ftxhmxb set Sl = Sl + :n where iid = (select min(iid) from ftxhmxb where Xmmc = :x and Sl > 0)"_s,
         {{u"n"_s, notThrough.value(item)}, {u"x"_s, item}});
    const soak::Audit a = auditNow();
    QVERIFY2(a.doubled > 0, qPrintable(u"%1 units of %2 more; findings: %3"_s.arg(notThrough.value(item))
                                                              .arg(item, a.findings.join(u" / "_s))));
}

// One unit of a tablet's dish moved from one table to another: the item's
// sum holds, each table's does not. The unit leaves a tablet's table that no
// bill settled together with another (lines move between such tables).
void TstSoakAudit::lossOnOneTableBalancedOnAnother()
{
    db::Query q(*m_db);
    q.setSql(u"select distinct fjh from jzlshb where reallsh in (select reallsh from jzlshb group by reallsh "
             "having count(distinct fjh) > 1)"_s);
    q.open();
    const QStringList settledTogether = q.texts(u"fjh"_s);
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
// round that went through, with the server there).
void TstSoakAudit::stuckWorker_data()
{
    QTest::addColumn<QList<int>>("errorsAt");   // seconds
    QTest::addColumn<QList<int>>("cleanAt");    // seconds of rounds that went through
    QTest::addColumn<int>("stuck");
    QList<int> everySecond;
    for (int s = 1; s <= 25; ++s)
        everySecond << s;
    QTest::newRow("errors for 23 s after the server came back") << everySecond << QList<int>{} << 1;
    QTest::newRow("errors while it was down, then rounds") << QList<int>{1, 2} << QList<int>{3, 4, 5, 30} << 0;
    QTest::newRow("a clean round after it, errors for 20 s more") << everySecond << QList<int>{4} << 1;
    QTest::newRow("errors for 10 s after it") << QList<int>{1, 2, 5, 8, 12} << QList<int>{13, 14} << 0;
}

void TstSoakAudit::stuckWorker()
{
    QFETCH(QList<int>, errorsAt);
    QFETCH(QList<int>, cleanAt);
    QFETCH(int, stuck);
    QTemporaryDir dir;
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    const auto at = [t0](int s) { return QString::number(t0 + 1000LL * s); };
    QFile outages(dir.filePath(u"outages"_s));
    QVERIFY(outages.open(QIODevice::WriteOnly));
    outages.write(u"down|%1\nup|%2\n"_s.arg(at(1), at(2)).toUtf8());
    outages.close();
    // The records in time order: an error is followed by its round.
    QMap<int, QStringList> records;
    for (int s : std::as_const(errorsAt))
        records[s] << u"error|%1|server closed the connection"_s.arg(at(s)) << u"round|%1"_s.arg(at(s));
    for (int s : std::as_const(cleanAt))
        records[s] << u"round|%1"_s.arg(at(s));
    QFile journal(dir.filePath(u"journal-stuck"_s));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write(u"start|%1\n"_s.arg(at(0)).toUtf8());
    for (const QStringList &lines : std::as_const(records))
        journal.write((lines.join(u'\n') + u'\n').toUtf8());
    journal.close();

    soak::AuditPlan plan = m_plan;
    plan.journals << journal.fileName();
    plan.outages = outages.fileName();
    const soak::Audit a = soak::audit(*m_db, plan);
    QCOMPARE(a.stuck, stuck);
    QVERIFY(a.databaseErrors >= int(errorsAt.size()));
    QCOMPARE(a.findings.join(u'\n').contains(u"journal-stuck"_s), stuck > 0);
}

QTEST_GUILESS_MAIN(TstSoakAudit)
#include "tst_soakaudit.moc"
