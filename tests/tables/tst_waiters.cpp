// The register of waiters: a new waiter's number and pinyin code, a name
// that is registered already, renaming, and deleting with renumbering.

#include "core/dbhouse.h"
#include "core/db/query.h"
#include "tests/tables/tablerows.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"
#include "tables/waiters.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace tables;
using testsupport::TestContext;

class TestWaiters : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init() { m_ctx = std::make_unique<TestContext>(); }
    void cleanup() { m_ctx.reset(); }

    void newWaiter();
    void duplicateNameIsDropped();
    void renameKeepsPinyin();
    void deleteRenumbers();

private:
    // Appends a row, fills the name and Ygxb, and saves it; refusal, when given, receives the
    // rule's text instead of a prompt.
    WaiterOutcome add(Waiters &w, const QString &name, QString *refusal = nullptr)
    {
        w.append();
        w.table().setValue(u"Ygxm"_s, name);
        w.table().setValue(u"Ygxb"_s, u"女"_s);
        return w.save(refusal);
    }
    // Reads the stored waiters in iid order, each as "xh name code", so the numbering and the
    // pinyin code are checked together.
    QStringList rows()
    {
        db::Query q(db());
        q.setSql(u"select xh, ygxm, pyjsm from fwydjb order by iid"_s);
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << u"%1 %2 %3"_s.arg(q.integer(u"xh"_s)).arg(q.text(u"ygxm"_s), q.text(u"pyjsm"_s));
        return r;
    }
    std::unique_ptr<TestContext> m_ctx;
};

void TestWaiters::newWaiter()
{
    Waiters w(dbhouse());
    w.open();
    QCOMPARE(add(w, u"王小明"_s), WaiterOutcome::Saved);
    // The blanks around the name are trimmed before saving, and the code is LH.
    QCOMPARE(add(w, u" 李红 "_s), WaiterOutcome::Saved);
    QCOMPARE(rows(), (QStringList{u"1 王小明 WXM"_s, u"2 李红 LH"_s}));
    QCOMPARE(w.table().rowCount(), 2);
    // Both rows are already saved, so a further save finds nothing pending.
    QCOMPARE(w.save(), WaiterOutcome::NothingPending);
}

void TestWaiters::duplicateNameIsDropped()
{
    Waiters w(dbhouse());
    w.open();
    add(w, u"王小明"_s);
    QString refusal;
    QCOMPARE(add(w, u"王小明"_s, &refusal), WaiterOutcome::Refused);
    // The rule's refusal comes back for the window to show; nothing was shown.
    QCOMPARE(refusal, u"服务员姓名相同不能保存！"_s);
    QVERIFY(m_ctx->prompt().requests().isEmpty());
    // A refused row is dropped rather than left pending, so the next append starts clean.
    QVERIFY(!w.isPending());
    QCOMPARE(rows().size(), 1);
    // An empty name is dropped as well.
    QCOMPARE(add(w, QString()), WaiterOutcome::Refused);
    QCOMPARE(rows().size(), 1);
}

void TestWaiters::renameKeepsPinyin()
{
    Waiters w(dbhouse());
    w.open();
    add(w, u"王小明"_s);
    w.edit(0);
    w.table().setValue(u"Ygxm"_s, u"张大山"_s);
    QCOMPARE(w.save(), WaiterOutcome::Saved);
    // The name changes while pyjsm keeps WXM, the code made when 王小明 was first saved.
    QCOMPARE(rows(), QStringList{u"1 张大山 WXM"_s});
}

void TestWaiters::deleteRenumbers()
{
    Waiters w(dbhouse());
    w.open();
    for (const QString &n : {u"甲"_s, u"乙"_s, u"丙"_s})
        add(w, n);
    QCOMPARE(Waiters::deleteQuestion(u"乙"_s), u"您确定要删除服务员姓名为：乙的记录吗？"_s);
    // Removing row 1 deletes 乙, and 丙 is renumbered from 3 to 2.
    QCOMPARE(w.remove(1), WaiterOutcome::Deleted);
    QStringList got = rows();
    QCOMPARE(got.size(), 2);
    QVERIFY(got.at(0).startsWith(u"1 甲"_s));
    QVERIFY(got.at(1).startsWith(u"2 丙"_s));
    QCOMPARE(w.table().rowCount(), 2);
    // Row 5 does not exist among the two left, so remove reports NoRows and deletes nothing.
    QCOMPARE(w.remove(5), WaiterOutcome::NoRows);
}

QTEST_MAIN(TestWaiters)
#include "tst_waiters.moc"
