// The soak's audit sees the faults it claims to see. An evening made step
// by step through the soak's own sessions (tables opened, ordered, merged,
// changed, gathered and settled at the desk, a bill reopened, tablets'
// parties uploaded, one settled and followed by the next on its table) is
// built once on the back end the environment names, with its journals; each
// case injects one fault into that database inside a transaction, audits it
// and rolls it back. A short soak without kills must audit clean as well.

#include "bench/databases.h"
#include "bench/soak.h"
#include "checkout/posting.h"
#include "core/context.h"
#include "core/db/database.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"
#include "core/dbsetup.h"
#include "tablet/tableupload.h"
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
    qint64 iid;     // 0: no such line
    QString fjh;
};

// The one line of an item on a table, open or settled (the evening leaves
// one of each).
LineRef lineOf(db::Database &database, const QString &fjh, const QString &item, bool settled)
{
    const QString table = settled ? u"ftxhmxb"_s : u"ftxhmxlsb"_s;
    db::Query q(database);
    q.setSql(u"select iid from %1 where Fjh = :f and Xmmc = :x and Sl >= 1 order by iid"_s.arg(table));
    q.setParam(u"f"_s, fjh);
    q.setParam(u"x"_s, item);
    q.open();
    return LineRef{table, q.recordCount() == 1 ? q.integer(u"iid"_s) : 0, fjh};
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

// A bill that settled two serials on two tables once (a bill reopened since,
// whose record stays): table, serial, bill.
using BillRecord = std::tuple<QString, QString, QString>;

} // namespace

Q_DECLARE_METATYPE(LineRef)
Q_DECLARE_METATYPE(QList<BillRecord>)

class TstSoakAudit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void untouchedEveningIsClean();
    void untouchedSoakIsClean();
    void faultIsSeen_data();
    void faultIsSeen();
    void discountNotEnteredOnABillNotPaidInCash();
    void changeThatWroteNothingLeavesNoRoom_data();
    void changeThatWroteNothingLeavesNoRoom();
    void unitMovedBetweenParties_data();
    void unitMovedBetweenParties();
    void lineCarriedIntoANewOpeningCountsOnce();
    void mergeWithoutItsAnswer_data();
    void mergeWithoutItsAnswer();
    void stuckWorker_data();
    void stuckWorker();
    void frozenWorkerIsStuckAndTheSoakKeepsItsTime();

private:
    soak::Audit auditNow() { return soak::audit(*m_db, m_plan); }
    void buildEvening(const db::ConnectionSettings &settings);
    // Runs a statement of a fault; answers the rows it changed.
    int change(const QString &sql, const QVariantMap &params = {})
    {
        db::Query q(*m_db);
        q.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParam(it.key(), it.value());
        return q.exec();
    }

    QStringList soakArguments(const QStringList &args) const
    {
        if (m_server.backend != db::Backend::Postgres)
            return args;
        return args + QStringList{u"--backend"_s, u"postgres"_s, u"--host"_s, m_server.host, u"--port"_s,
                                  QString::number(m_server.port), u"--user"_s, m_server.user};
    }

    db::ConnectionSettings m_server;
    QTemporaryDir m_folder;
    std::unique_ptr<bench::DatabaseCopies> m_copies;
    std::unique_ptr<core::Context> m_context;
    std::unique_ptr<db::Database> m_db;
    soak::AuditPlan m_plan;
    // The evening's bills by what they show.
    QString m_signedBill;   // T01 and T02 gathered, signed for
    QString m_cardBill;     // T03, paid by card
    QString m_cashBill;     // T04, in cash with a discount
    QString m_tabletBill;   // the first party of P11, in cash
};

void TstSoakAudit::initTestCase()
{
    m_server = testsupport::TestDatabase::serverSettings();
    m_server.backend = testsupport::TestDatabase::backendFromEnvironment();
    QVERIFY(m_folder.isValid());
    m_copies = std::make_unique<bench::DatabaseCopies>(m_server, m_folder.path(),
                                                       u"soakaudit%1_"_s.arg(QCoreApplication::applicationPid()));
    const db::ConnectionSettings settings = m_copies->create(u"evening"_s);
    m_db = std::make_unique<db::Database>(settings);
    QString error;
    QVERIFY2(m_db->open(&error), qPrintable(error));
    QVERIFY(core::installServerSchema(*m_db));
    soak::seed(*m_db);
    m_context = std::make_unique<core::Context>();
    buildEvening(settings);
}

// The desk and two tablets, one step after another, each journaling as the
// soak's workers do.
void TstSoakAudit::buildEvening(const db::ConnectionSettings &settings)
{
    using checkout::PaymentMethod;
    using tablet::UploadOutcome;
    const auto plan = [&](const QString &kind, int index, int journal) {
        soak::WorkerPlan p;
        p.kind = kind;
        p.index = index;
        p.deadlineMs = QDateTime::currentMSecsSinceEpoch() + 60000;
        p.journal = m_folder.filePath(u"journal-%1"_s.arg(journal));
        p.folder = m_folder.path();
        p.settings = settings;
        m_plan.journals << p.journal;
        return p;
    };
    soak::Session desk(plan(u"office"_s, 1, 0));
    soak::Session tablet1(plan(u"tablet"_s, 1, 1));
    soak::Session tablet2(plan(u"tablet"_s, 2, 2));

    // The back office: two tables on one bill, a bill by card, one in cash
    // with a discount, a bill reopened, a merge and a change.
    const QList<std::pair<QString, QList<std::pair<QString, int>>>> orders{
        {u"T01"_s, {{u"红烧肉"_s, 2}, {u"啤酒"_s, 3}}}, {u"T02"_s, {{u"米饭"_s, 2}, {u"红烧肉"_s, 1}}},
        {u"T03"_s, {{u"红烧肉"_s, 1}, {u"啤酒"_s, 2}}}, {u"T04"_s, {{u"红烧肉"_s, 2}}},
        {u"T05"_s, {{u"啤酒"_s, 2}}},                   {u"T06"_s, {{u"米饭"_s, 1}}},
        {u"T08"_s, {{u"米饭"_s, 3}}}};
    for (const auto &[fjh, items] : orders) {
        desk.openTable(fjh);
        for (const auto &[item, quantity] : items)
            desk.order(fjh, item, quantity);
    }
    m_signedBill = desk.checkout({u"T01"_s, u"T02"_s}, PaymentMethod::SignBill);
    m_cardBill = desk.checkout({u"T03"_s}, PaymentMethod::StoredValueCard);
    m_cashBill = desk.checkout({u"T04"_s}, PaymentMethod::Cash, 3);
    desk.reopen(desk.checkout({u"T08"_s}, PaymentMethod::Cash));
    desk.merge(u"T06"_s, u"T05"_s);
    desk.change(u"T05"_s, u"T07"_s);

    // Tablet 1: P11's first party settled at the desk, the next one on the
    // table uploaded after it; P12's party moved to P13 by the desk.
    tablet1.tabletOrder(u"P11"_s, u"红烧鱼"_s, 2);
    tablet1.tabletOrder(u"P11"_s, u"汉水汤"_s, 1);
    QCOMPARE(tablet1.upload(u"P11"_s), UploadOutcome::Uploaded);
    m_tabletBill = desk.checkout({u"P11"_s}, PaymentMethod::Cash);
    tablet1.endMeal(u"P11"_s);
    tablet1.tabletOrder(u"P11"_s, u"红烧鱼"_s, 1);
    QCOMPARE(tablet1.upload(u"P11"_s), UploadOutcome::Uploaded);
    tablet1.tabletOrder(u"P12"_s, u"汉水汤"_s, 2);
    tablet1.tabletOrder(u"P12"_s, u"红烧鱼"_s, 1);
    QCOMPARE(tablet1.upload(u"P12"_s), UploadOutcome::Uploaded);
    desk.change(u"P12"_s, u"P13"_s);

    // Tablet 2: P22 merged into P21 at the desk, and the desk's own order there.
    tablet2.tabletOrder(u"P21"_s, u"红烧鱼"_s, 1);
    tablet2.tabletOrder(u"P21"_s, u"汉水汤"_s, 2);
    QCOMPARE(tablet2.upload(u"P21"_s), UploadOutcome::Uploaded);
    tablet2.tabletOrder(u"P22"_s, u"汉水汤"_s, 3);
    QCOMPARE(tablet2.upload(u"P22"_s), UploadOutcome::Uploaded);
    desk.merge(u"P22"_s, u"P21"_s);
    desk.order(u"P21"_s, u"啤酒"_s, 1);
    for (soak::Session *s : {&desk, &tablet1, &tablet2})
        s->endRound();
    for (const QString &bill : {m_signedBill, m_cardBill, m_cashBill, m_tabletBill})
        QVERIFY2(!bill.isEmpty(), "a bill of the evening was not posted");
}

void TstSoakAudit::cleanupTestCase()
{
    m_db.reset();
    m_context.reset();
    if (m_copies)
        m_copies->dropAll();
}

// The evening as its sessions left it: each of its parties stands where the
// journals put it.
void TstSoakAudit::untouchedEveningIsClean()
{
    const soak::Audit a = auditNow();
    QVERIFY2(a.clean(), qPrintable(a.findings.join(u'\n')));
    QCOMPARE(a.bills, 4);  // the fifth was reopened
    QVERIFY(a.linesEntered > 0);
    QCOMPARE(a.refused + a.failed + a.uncertain, 0);
}

// A short soak without kills, as it finished.
void TstSoakAudit::untouchedSoakIsClean()
{
    QProcess soak;
    soak.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    soak.start(QStringLiteral(SOAK_PROGRAM), soakArguments({u"--rounds"_s, u"400"_s, u"--seconds"_s, u"60"_s,
                                                            u"--kill-share"_s, u"0"_s, u"--seed"_s, u"11"_s}));
    QVERIFY(soak.waitForFinished(120000));
    const QString out = QString::fromUtf8(soak.readAllStandardOutput());
    QVERIFY2(soak.exitCode() == 0, qPrintable(out));
    QVERIFY2(out.contains(u"lost: 0, doubled: 0, off: 0, stuck: 0"_s), qPrintable(out));
    QVERIFY2(!out.contains(u"bills: 0;"_s), qPrintable(out));
}

// Faults in the evening's database; the figure that must show and a word of the finding.
void TstSoakAudit::faultIsSeen_data()
{
    QTest::addColumn<QStringList>("statements");  // each changes a row of the evening
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("finding");
    const QString signedBill = u"'%1'"_s.arg(m_signedBill), cardBill = u"'%1'"_s.arg(m_cardBill),
                  cashBill = u"'%1'"_s.arg(m_cashBill);
    QTest::newRow("a line on another party's bill")
        << QStringList{u"update ftxhmxb set reallsh = %1 where iid = (select min(iid) from ftxhmxb where reallsh = %2)"_s.arg(
               cardBill, signedBill)}
        << u"off"_s << u"did not settle"_s;
    QTest::newRow("a bill's total doubled")
        << QStringList{u"update ftxhhzb set xsje = xsje + xsje where reallsh = %1"_s.arg(signedBill)} << u"off"_s << u"total"_s;
    QTest::newRow("a bill's amount due raised with its categories")
        << QStringList{u"update ftxhhzb set zkhje = zkhje + 1, qtje = qtje + 1 where reallsh = %1"_s.arg(signedBill)}
        << u"off"_s << u"due"_s;
    QTest::newRow("a card voucher for more than its bill")
        << QStringList{u"update xhpzhhz set yhhje = yhhje + 1 where xhpzh = %1"_s.arg(cardBill)} << u"off"_s
        << u"card voucher"_s;
    QTest::newRow("a card bill without its voucher")
        // The card's balance given back as well, so that only the bill misses its voucher.
        << QStringList{u"update fkb set ye = ye + (select yye - xye from xhpzhhz where xhpzh = %1) "
                       "where khkh = (select khkh from xhpzhhz where xhpzh = %1)"_s.arg(cardBill),
                       u"delete from xhpzhhz where xhpzh = %1"_s.arg(cardBill)}
        << u"off"_s << u"without their voucher"_s;
    QTest::newRow("a cash bill's discount not kept")
        << QStringList{u"update ftxhhzb set zkhje = zkhje + Sgsryhje, Sgsryhje = 0 where reallsh = %1 and Sgsryhje > 0"_s.arg(cashBill)}
        << u"off"_s << u"the cashier entered"_s;
}

void TstSoakAudit::faultIsSeen()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, figure);
    QFETCH(QString, finding);
    db::TransactionGuard guard(*m_db);
    for (const QString &sql : std::as_const(statements))
        QVERIFY2(change(sql) > 0, qPrintable(u"the evening has no row for: "_s + sql));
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
    q.setSql(u"select reallsh, jzsj, xsje, Sgsryhje, jzfs from ftxhhzb where reallsh = :b"_s);
    q.setParam(u"b"_s, m_signedBill);
    q.open();
    QCOMPARE(q.recordCount(), 1);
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
    // T07's party: T05's beer and T06's rice, merged and changed.
    const LineRef line = lineOf(*m_db, u"T07"_s, u"啤酒"_s, false);
    QVERIFY(line.iid != 0);
    db::Query q(*m_db);
    q.setSql(u"select Zdlsh from ftxhmxlsb where iid = :i"_s);
    q.setParam(u"i"_s, line.iid);
    q.open();
    QTemporaryDir dir;
    soak::AuditPlan plan = m_plan;
    plan.journals << writeJournal(dir, u"journal-fixture"_s, QDateTime::currentMSecsSinceEpoch(),
                                  QStringList{u"start|@0"_s, u"intent|fixture-1|office:T07:%1|啤酒=30"_s.arg(q.text(u"Zdlsh"_s))}
                                      + outcome + QStringList{u"round|@1"_s});
    QCOMPARE(soak::audit(*m_db, plan).doubled, 0);
    db::TransactionGuard guard(*m_db);
    addUnits(*m_db, line, 30);
    const soak::Audit a = soak::audit(*m_db, plan);
    QVERIFY2(a.doubled > 0, qPrintable(a.findings.join(u'\n')));
    QVERIFY2(a.findings.join(u'\n').contains(u"啤酒"_s), qPrintable(a.findings.join(u'\n')));
}

// One unit of an item moved from one party's line to another's that nothing
// joined: the item's sum holds, each party's does not. Bills that settled
// the two tables once under other serials (reopened since, their record
// stays) join nothing, nor does the table two parties had one after the other.
void TstSoakAudit::unitMovedBetweenParties_data()
{
    QTest::addColumn<LineRef>("from");
    QTest::addColumn<LineRef>("to");
    QTest::addColumn<QList<BillRecord>>("bills");
    const auto line = [this](const QString &fjh, const QString &item, bool settled) { return lineOf(*m_db, fjh, item, settled); };
    QTest::newRow("back office: bills of their own, the tables once on one bill")
        << line(u"T03"_s, u"红烧肉"_s, true) << line(u"T04"_s, u"红烧肉"_s, true)
        << QList<BillRecord>{{u"T03"_s, u"F1"_s, u"FIXTURE1"_s}, {u"T04"_s, u"F2"_s, u"FIXTURE1"_s}};
    QTest::newRow("tablets' tables, each once on a bill with a back office table")
        << line(u"P11"_s, u"红烧鱼"_s, false) << line(u"P21"_s, u"红烧鱼"_s, false)
        << QList<BillRecord>{{u"T01"_s, u"F1"_s, u"FIXTURE1"_s}, {u"P11"_s, u"F2"_s, u"FIXTURE1"_s},
                             {u"T02"_s, u"F3"_s, u"FIXTURE2"_s}, {u"P21"_s, u"F4"_s, u"FIXTURE2"_s}};
    QTest::newRow("one tablet's table to another's") << line(u"P21"_s, u"红烧鱼"_s, false) << line(u"P11"_s, u"红烧鱼"_s, false)
                                                     << QList<BillRecord>{};
    QTest::newRow("a table's settled party to the next party on it")
        << line(u"P11"_s, u"红烧鱼"_s, true) << line(u"P11"_s, u"红烧鱼"_s, false) << QList<BillRecord>{};
    QTest::newRow("a party the desk moved to another party")
        << line(u"P13"_s, u"红烧鱼"_s, false) << line(u"P21"_s, u"红烧鱼"_s, false) << QList<BillRecord>{};
}

void TstSoakAudit::unitMovedBetweenParties()
{
    QFETCH(LineRef, from);
    QFETCH(LineRef, to);
    QFETCH(QList<BillRecord>, bills);
    QVERIFY2(from.iid != 0 && to.iid != 0, "the evening has no such line");
    db::TransactionGuard guard(*m_db);
    for (const auto &[fjh, serial, bill] : bills)
        change(u"insert into jzlshb (reallsh, fjh, zdlsh) values (:b, :f, :s)"_s,
               {{u"b"_s, bill}, {u"f"_s, fjh}, {u"s"_s, serial}});
    QVERIFY2(auditNow().clean(), qPrintable(auditNow().findings.join(u'\n')));
    // Open lines are taken before settled ones.
    const bool toFirst = to.table == u"ftxhmxlsb"_s && from.table != to.table;
    addUnits(*m_db, toFirst ? to : from, toFirst ? 1 : -1);
    addUnits(*m_db, toFirst ? from : to, toFirst ? -1 : 1);
    const soak::Audit a = auditNow();
    QVERIFY2(a.lost == 1 && a.doubled == 1, qPrintable(a.findings.join(u'\n')));
    QVERIFY2(a.findings.join(u'\n').contains(from.fjh), qPrintable(a.findings.join(u'\n')));
}

// A kill between the tablet counting a new opening of a table and ending
// the meal leaves the old lines on the tablet: its next upload sends them
// under the new opening. They are the same dishes, once.
void TstSoakAudit::lineCarriedIntoANewOpeningCountsOnce()
{
    QFile journal(m_plan.journals.value(1));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QString last;  // the last upload of P11 on tablet 1
    for (const QByteArray &raw : journal.readAll().split('\n')) {
        if (raw.startsWith("intent|") && raw.contains("|tablet:1:P11:"))
            last = QString::fromUtf8(raw);
    }
    const QStringList fields = last.split(u'|');
    QCOMPARE(fields.size(), 4);
    const int opening = fields.at(2).section(u':', 3).toInt() + 1;
    QTemporaryDir dir;
    soak::AuditPlan plan = m_plan;
    plan.journals << writeJournal(dir, u"journal-fixture"_s, QDateTime::currentMSecsSinceEpoch(),
                                  {u"start|@0"_s, u"open|P11|%1"_s.arg(opening),
                                   u"intent|fixture-1|tablet:1:P11:%1|%2"_s.arg(opening).arg(fields.at(3)),
                                   u"done|fixture-1"_s, u"round|@1"_s});
    const soak::Audit a = soak::audit(*m_db, plan);
    QVERIFY2(a.clean(), qPrintable(a.findings.join(u'\n')));
}

// A merge the desk began and whose answer never came (the worker killed, or
// the statement failed with the commit's outcome unknown) may have joined
// the two parties: a unit between them passes. One its round went past
// without an answer was refused and joins nothing.
void TstSoakAudit::mergeWithoutItsAnswer_data()
{
    QTest::addColumn<QString>("after");  // the record after the merge began
    QTest::addColumn<bool>("joined");
    QTest::newRow("killed") << u"start|@2"_s << true;
    QTest::newRow("failed") << u"error|@2|table merge failed"_s << true;
    QTest::newRow("refused") << u"round|@2"_s << false;
}

void TstSoakAudit::mergeWithoutItsAnswer()
{
    QFETCH(QString, after);
    QFETCH(bool, joined);
    const LineRef from = lineOf(*m_db, u"P13"_s, u"红烧鱼"_s, false), to = lineOf(*m_db, u"P21"_s, u"红烧鱼"_s, false);
    QVERIFY2(from.iid != 0 && to.iid != 0, "the evening has no such line");
    const auto serialOf = [this](const QString &fjh) {
        db::Query q(*m_db);
        q.setSql(u"select zdlsh from ftb where fjh = :f"_s);
        q.setParam(u"f"_s, fjh);
        q.open();
        return q.text(u"zdlsh"_s);
    };
    QTemporaryDir dir;
    soak::AuditPlan plan = m_plan;
    plan.journals << writeJournal(dir, u"journal-fixture"_s, QDateTime::currentMSecsSinceEpoch(),
                                  {u"start|@0"_s,
                                   u"begin|@1|merge|P13|P21|%1|%2"_s.arg(serialOf(u"P13"_s), serialOf(u"P21"_s)),
                                   u"dberror|@1|deadlock"_s, after, u"round|@3"_s});
    db::TransactionGuard guard(*m_db);
    addUnits(*m_db, to, 1);
    addUnits(*m_db, from, -1);
    const soak::Audit a = soak::audit(*m_db, plan);
    QVERIFY2(a.clean() == joined, qPrintable(a.findings.join(u'\n')));
    if (!joined)
        QVERIFY2(a.lost == 1 && a.doubled == 1, qPrintable(a.findings.join(u'\n')));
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
