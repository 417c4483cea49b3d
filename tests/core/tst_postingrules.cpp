// The data module's rules that run before a row of a master table is posted.

#include "core/dbhouse.h"
#include "core/passwordhash.h"
#include "core/schema/schema.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QtTest>

using testsupport::TestContext;
using Fields = QList<QPair<QString, QVariant>>;

// Posts rows through the data module's master tables and checks which rules accept or refuse them,
// what they fill in and what they write elsewhere.
class TestPostingRules : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init() { m_ctx = std::make_unique<TestContext>(); }
    void cleanup() { m_ctx.reset(); }

    void newRowRules_data();
    void newRowRules();
    void diningTableChecksNameBeforeNumber();
    void firstRowsAreNumberedFromOne();
    void orderLinesAreNumberedPerTable();
    void orderLineEditsOnlyWhileTheTableTakesOrders();
    void stockedItemKeepsOneStockRow();
    void renamedItemTakesItsStockAlong_data();
    void renamedItemTakesItsStockAlong();
    void refusalLeavesCallersTransactionAsItWas();
    void rulesLeaveSharedQueriesAlone();
    void pinyinCodes();
    void changedRowsSkipUniquenessTests();
    void emptyOperatorPasswordGetsPlaceholder();
    void failedItemPostLeavesNoStockRow();
    void calculatedStockFields();

private:
    // Opens the table, appends a row, sets the fields and posts it. The refusal text is kept in
    // m_refusal. A refused row is cancelled, so the table is not left with a pending row for the
    // next post.
    bool post(db::TableObject &t, const Fields &fields);
    std::unique_ptr<TestContext> m_ctx;
    QString m_refusal;  // of the last post()
};

bool TestPostingRules::post(db::TableObject &t, const Fields &fields)
{
    t.open();
    t.append();
    for (const auto &[f, v] : fields)
        t.setValue(f, v);
    const bool posted = t.post();
    m_refusal = t.refusal();
    if (!posted)
        t.cancel();
    return posted;
}

// Builds a complete item row. stocked sets Sfcykc, and cbdj 12.50 later shows up as the stock
// row's price.
static Fields item(const QString &name, bool stocked = false)
{
    return {{QStringLiteral("xmmc"), name}, {QStringLiteral("dl"), QStringLiteral("厨部")},
            {QStringLiteral("xl"), QStringLiteral("热菜")}, {QStringLiteral("dw"), QStringLiteral("份")},
            {QStringLiteral("cbdj"), QStringLiteral("12.50")}, {QStringLiteral("Sfcykc"), stocked}};
}

// existing is posted first so that the duplicate rules have a row to collide with. Rows marked
// with an empty message must be refused without any refusal text.
void TestPostingRules::newRowRules_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<Fields>("existing");   // posted first, must succeed
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<bool>("posted");
    QTest::addColumn<QString>("message");   // empty: none
    QTest::addColumn<QString>("check");     // count that must be 1 after a post
    const Fields none;
    const Fields table01 = {{"fjh", "01"}, {"fjmc", "01 大厅"}, {"fjzt", "空闲"}};

    QTest::newRow("table without state aborts silently") << "tftsz" << none
        << Fields{{"fjh", "01"}, {"fjmc", "01 大厅"}} << false << "" << "";
    // A new dining table gets edrs 4 and xh 1 when they are not given.
    QTest::newRow("table people default 4") << "tftsz" << none << table01 << true << ""
        << "select count(*) as expr1001 from ftb where edrs = 4 and xh = 1";
    QTest::newRow("item without unit aborts silently") << "tsfxm" << none
        << Fields{{"xmmc", "汤"}, {"dl", "厨部"}, {"xl", "汤类"}} << false << "" << "";
    QTest::newRow("item name twice") << "tsfxm" << item("汤") << item("汤") << false << "项目名称相同不能保存！" << "";
    QTest::newRow("item prices default 0") << "tsfxm" << none
        << Fields{{"xmmc", "汤"}, {"dl", "厨部"}, {"xl", "汤类"}, {"dw", "碗"}} << true << ""
        << "select count(*) as expr1001 from sfxmb where cbdj = 0 and yhhdj = 0 and Ygtc = 0";
    QTest::newRow("unit without name aborts") << "tqddw" << none << Fields{{"dwbh", "01"}} << false << "" << "";
    QTest::newRow("unit discount default 10") << "tqddw" << none << Fields{{"dwbh", "01"}, {"dwmc", "公司"}} << true << ""
        << "select count(*) as expr1001 from qddwb where zkd = 10";
    QTest::newRow("unit name twice") << "tqddw" << Fields{{"dwbh", "01"}, {"dwmc", "公司"}}
        << Fields{{"dwbh", "02"}, {"dwmc", "公司"}} << false << "签单单位名称相同不能保存！" << "";
    QTest::newRow("card type empty") << "tklx" << none << Fields{{"Sfymm", true}} << false << "会员类型不能为空！" << "";
    QTest::newRow("card type defaults") << "tklx" << none << Fields{{"klx", "金卡"}} << true << ""
        << "select count(*) as expr1001 from fyklxb where jfl = 0 and zk = 10";
    QTest::newRow("card type twice") << "tklx" << Fields{{"klx", "金卡"}} << Fields{{"klx", "金卡"}} << false << "会员类型相同不能保存！" << "";
    QTest::newRow("stock in without item") << "cprk" << none << Fields{{"Rksl", 3.0}} << false << "项目名称不能为空！" << "";
    QTest::newRow("stock in of nothing") << "cprk" << none << Fields{{"Xmmc", "可乐"}, {"Rksl", 0.0}} << false << "入库数量不能为0" << "";
    // Only a zero quantity is refused. A negative stock-in is posted as it stands.
    QTest::newRow("negative stock in accepted") << "cprk" << none << Fields{{"Xmmc", "可乐"}, {"Rksl", -2.0}} << true << ""
        << "select count(*) as expr1001 from cprkb where rksl = -2";
    QTest::newRow("stock out of nothing") << "cpck" << none << Fields{{"Xmmc", "可乐"}, {"cksl", 0.0}} << false << "出库数量不能为0" << "";
    QTest::newRow("stock out without item") << "cpck" << none << Fields{{"cksl", 1.0}} << false << "项目名称不能为空！" << "";
    QTest::newRow("waiter without name aborts") << "tfwy" << none << Fields{{"bmmc", "前厅"}} << false << "" << "";
    QTest::newRow("waiter twice") << "tfwy" << Fields{{"Ygxm", "王小明"}} << Fields{{"Ygxm", "王小明"}} << false << "服务员姓名相同不能保存！" << "";
}

void TestPostingRules::newRowRules()
{
    QFETCH(QString, component);
    QFETCH(Fields, existing);
    QFETCH(Fields, fields);
    QFETCH(bool, posted);
    QFETCH(QString, message);
    QFETCH(QString, check);
    Tdbhouse &dm = dbhouse();
    // Maps each row's component name to its table in the data module.
    const QHash<QString, db::TableObject *> components = {
        {"tftsz", &dm.tftsz}, {"tsfxm", &dm.tsfxm}, {"tqddw", &dm.tqddw}, {"tklx", &dm.tklx},
        {"cprk", &dm.cprk},   {"cpck", &dm.cpck},   {"tfwy", &dm.tfwy}};
    db::TableObject &t = *components.value(component);
    if (!existing.isEmpty())
        QVERIFY(post(t, existing));
    // Messages from posting the existing row are cleared, so only the tested post counts.
    m_ctx->prompt().clear();
    QCOMPARE(post(t, fields), posted);
    // The rule hands its refusal back and shows nothing itself.
    QCOMPARE(m_refusal, message);
    QVERIFY(m_ctx->prompt().requests().isEmpty());
    // A refused and cancelled row leaves the table holding only the existing row, if there is one.
    if (!posted)
        QCOMPARE(t.rowCount(), existing.isEmpty() ? 0 : 1);
    if (!check.isEmpty())
        QCOMPARE(count(check), 1);
}

// The name is checked before the number. The same name and number give the name refusal; a new
// name with the same number gives the number refusal.
void TestPostingRules::diningTableChecksNameBeforeNumber()
{
    db::TableObject &t = dbhouse().tftsz;
    QVERIFY(post(t, {{"fjh", "01"}, {"fjmc", "01 大厅"}, {"fjzt", "空闲"}}));
    QVERIFY(!post(t, {{"fjh", "01"}, {"fjmc", "01 大厅"}, {"fjzt", "空闲"}}));
    QCOMPARE(m_refusal, QStringLiteral("餐台名称相同不能保存！"));
    QVERIFY(!post(t, {{"fjh", "01"}, {"fjmc", "01 包间"}, {"fjzt", "空闲"}}));
    QCOMPARE(m_refusal, QStringLiteral("餐台号相同不能保存！"));
    // A blank after the number is no new number: keys are compared trimmed.
    QVERIFY(!post(t, {{"fjh", "01 "}, {"fjmc", "02 包间"}, {"fjzt", "空闲"}}));
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from ftb")), 1);
}

// xh is numbered separately for each table and starts at 1 when the table is empty: two dining
// tables reach 2, while items and waiters reach 1.
void TestPostingRules::firstRowsAreNumberedFromOne()
{
    Tdbhouse &dm = dbhouse();
    QVERIFY(post(dm.tftsz, {{"fjh", "01"}, {"fjmc", "01 大厅"}, {"fjzt", "空闲"}}));
    QVERIFY(post(dm.tftsz, {{"fjh", "02"}, {"fjmc", "02 大厅"}, {"fjzt", "空闲"}}));
    QVERIFY(post(dm.tsfxm, item("汤")));
    QVERIFY(post(dm.tfwy, {{"Ygxm", "王小明"}}));
    QCOMPARE(count(QStringLiteral("select max(xh) as expr1001 from ftb")), 2);
    QCOMPARE(count(QStringLiteral("select max(xh) as expr1001 from sfxmb")), 1);
    QCOMPARE(count(QStringLiteral("select max(xh) as expr1001 from fwydjb")), 1);
}

// Order lines are numbered separately for each dining table: table 01 reaches 2 and table 02 gets
// 1.
void TestPostingRules::orderLinesAreNumberedPerTable()
{
    QVERIFY(post(dbhouse().tftsz, {{"fjh", "01"}, {"fjmc", "01 大厅"}, {"fjzt", "占用"}}));
    QVERIFY(post(dbhouse().tftsz, {{"fjh", "02"}, {"fjmc", "02 大厅"}, {"fjzt", "占用"}}));
    db::TableObject &t = dbhouse().txhlsb;
    QVERIFY(post(t, {{"Fjh", "01"}, {"Xmmc", "汤"}}));
    QVERIFY(post(t, {{"Fjh", "01"}, {"Xmmc", "饭"}}));
    QVERIFY(post(t, {{"Fjh", "02"}, {"Xmmc", "汤"}}));
    QCOMPARE(count(QStringLiteral("select max(xh) as expr1001 from ftxhmxlsb where fjh = '01'")), 2);
    QCOMPARE(count(QStringLiteral("select max(xh) as expr1001 from ftxhmxlsb where fjh = '02'")), 1);
}

// The lines grid edits through this rule: a taste note typed while the table
// is at the cashier's desk, or after it was settled, is refused.
void TestPostingRules::orderLineEditsOnlyWhileTheTableTakesOrders()
{
    QVERIFY(post(dbhouse().tftsz, {{"fjh", "01"}, {"fjmc", "01 大厅"}, {"fjzt", "占用"}}));
    db::TableObject &t = dbhouse().txhlsb;
    QVERIFY(post(t, {{"Fjh", "01"}, {"Xmmc", "汤"}}));
    // Edits row 0 the way post() appends: it keeps the refusal and cancels a refused edit.
    auto editNote = [&](const QString &note) {
        t.open();
        t.edit(0);
        t.setValue(QStringLiteral("Kwsm"), note);
        const bool posted = t.post();
        m_refusal = t.refusal();
        if (!posted)
            t.cancel();
        return posted;
    };
    QVERIFY(editNote(QStringLiteral("少辣")));
    db::Query q(dbhouse().adoacccon);
    // A zbjzfjb row for table 01 marks it as ready for checkout, so any edit of its lines is
    // refused.
    q.setSql(QStringLiteral("insert into zbjzfjb(fjh,fjmc) values('01','01 大厅')"));
    q.exec();
    QVERIFY(!editNote(QStringLiteral("不要葱")));
    QCOMPARE(m_refusal, QStringLiteral("此餐台已准备结帐了，不能修改消费数据！"));
    // With that row removed and the table set back to 空闲, edits are still refused. Only the first
    // note remains in the table.
    q.setSql(QStringLiteral("delete from zbjzfjb"));
    q.exec();
    q.setSql(QStringLiteral("update ftb set fjzt='空闲'"));
    q.exec();
    QVERIFY(!editNote(QStringLiteral("不要葱")));
    QVERIFY(!m_refusal.isEmpty());
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from ftxhmxlsb where kwsm = '少辣'")), 1);
}

// Posting a stocked item creates one cpkcb row with quantity and amount 0, the item's cbdj as
// price and the pinyin code KL. Editing the item later updates that same row: the quantity of 7 is
// kept while price, unit and category follow the item.
void TestPostingRules::stockedItemKeepsOneStockRow()
{
    db::TableObject &t = dbhouse().tsfxm;
    QVERIFY(post(t, item("可乐", true)));
    db::Query q(dbhouse().adoacccon);
    q.setSql(QStringLiteral("select * from cpkcb where xmmc= '可乐'"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.real(QStringLiteral("kcsl")), 0.0);
    QCOMPARE(q.money(QStringLiteral("kcje")), Money());
    QCOMPARE(q.money(QStringLiteral("dj")), Money::fromText(QStringLiteral("12.5")));
    QCOMPARE(q.text(QStringLiteral("pyjsm")), QStringLiteral("KL"));

    q.setSql(QStringLiteral("update cpkcb set kcsl = 7"));
    q.exec();
    t.open();
    t.edit(0);
    t.setValue(QStringLiteral("cbdj"), QStringLiteral("3.25"));
    t.setValue(QStringLiteral("dw"), QStringLiteral("瓶"));
    t.setValue(QStringLiteral("xl"), QStringLiteral("饮料"));
    QVERIFY(t.post());
    q.setSql(QStringLiteral("select * from cpkcb"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.real(QStringLiteral("kcsl")), 7.0);
    QCOMPARE(q.money(QStringLiteral("dj")), Money::fromText(QStringLiteral("3.25")));
    QCOMPARE(q.text(QStringLiteral("dw")), QStringLiteral("瓶"));
    QCOMPARE(q.text(QStringLiteral("cplb")), QStringLiteral("饮料"));
}

// Runs the rename once with the stock flag still set and once with it cleared.
void TestPostingRules::renamedItemTakesItsStockAlong_data()
{
    QTest::addColumn<bool>("tracked");  // the item's stock flag when it is renamed
    QTest::newRow("stock tracked") << true;
    QTest::newRow("stock no longer tracked") << false;
}

// A rename moves the stock row to the new name, keeping its quantity of 5 and recomputing its
// pinyin code. This happens whether or not the flag is still set.
void TestPostingRules::renamedItemTakesItsStockAlong()
{
    QFETCH(bool, tracked);
    db::TableObject &t = dbhouse().tsfxm;
    QVERIFY(post(t, item("可乐", true)));
    db::Query q(dbhouse().adoacccon);
    q.setSql(QStringLiteral("update cpkcb set kcsl = 5"));
    q.exec();
    t.open();
    t.edit(0);
    t.setValue(QStringLiteral("Sfcykc"), tracked);
    QVERIFY(t.post());
    t.edit(0);
    t.setValue(QStringLiteral("xmmc"), QStringLiteral("雪碧"));
    QVERIFY(t.post());
    q.setSql(QStringLiteral("select xmmc, kcsl, pyjsm from cpkcb"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.text(QStringLiteral("xmmc")), QStringLiteral("雪碧"));
    QCOMPARE(q.real(QStringLiteral("kcsl")), 5.0);
    QCOMPARE(q.text(QStringLiteral("pyjsm")), QStringLiteral("XB"));

    // A new name that has a stock row of its own keeps it; the old row stays.
    QVERIFY(post(t, item("可乐", false)));
    q.setSql(QStringLiteral("insert into cpkcb (xmmc, kcsl) values ('橙汁', 2)"));
    q.exec();
    t.open();
    t.edit(t.rowCount() - 1);
    t.setValue(QStringLiteral("xmmc"), QStringLiteral("橙汁"));
    QVERIFY(t.post());
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from cpkcb where xmmc = '橙汁' and kcsl = 2")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from cpkcb where xmmc = '雪碧' and kcsl = 5")), 1);
}

// A row refused inside a caller's transaction undoes what its rule wrote and
// leaves the caller's own writes to commit.
void TestPostingRules::refusalLeavesCallersTransactionAsItWas()
{
    db::Database &database = dbhouse().adoacccon;
    db::TableObject units(database, schema::serverTable(QStringLiteral("qddwb")));
    units.setBeforePost([](db::TableObject &t) {
        db::Query q(t.database());
        q.setSql(QStringLiteral("insert into dwb (dwmc) values (:dwmc)"));
        q.setParam(QStringLiteral("dwmc"), QStringLiteral("规则:") + t.text(QStringLiteral("dwmc")));
        q.exec();
        return t.text(QStringLiteral("dwmc")) == u"拒绝" ? t.refuse(QStringLiteral("不收")) : db::TableObject::Decision::Accept;
    });
    units.open();
    {
        db::TransactionGuard tx(database);
        db::Query q(database);
        q.setSql(QStringLiteral("insert into dwb (dwmc) values ('调用者写的')"));
        q.exec();
        units.append();
        units.setValue(QStringLiteral("dwbh"), QStringLiteral("01"));
        units.setValue(QStringLiteral("dwmc"), QStringLiteral("拒绝"));
        // The refusal undoes the rule's marker but keeps the caller's insert, and the caller's
        // transaction stays open. The same pending row can then be corrected and posted.
        QVERIFY(!units.post());
        QCOMPARE(units.refusal(), QStringLiteral("不收"));
        QVERIFY(database.inTransaction());
        units.setValue(QStringLiteral("dwmc"), QStringLiteral("公司"));
        QVERIFY(units.post());
        QVERIFY(units.refusal().isEmpty());
        tx.commit();
    }
    // After the commit, the caller's row, the 公司 marker and the one qddwb row are stored, while
    // the 拒绝 marker is gone.
    QVERIFY(!database.inTransaction());
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from dwb where dwmc = '调用者写的'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from dwb where dwmc = '规则:公司'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from dwb where dwmc = '规则:拒绝'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from qddwb")), 1);

    // Outside any transaction a refusal rolls back the rule's writes too.
    units.append();
    units.setValue(QStringLiteral("dwbh"), QStringLiteral("02"));
    units.setValue(QStringLiteral("dwmc"), QStringLiteral("拒绝"));
    QVERIFY(!units.post());
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from dwb where dwmc like '规则:%'")), 1);
    QVERIFY(m_ctx->prompt().requests().isEmpty());
}

// A caller may hold a shared query open across a post: the rules read and
// write with queries of their own.
void TestPostingRules::rulesLeaveSharedQueriesAlone()
{
    // qlsh and qcb are opened on sfxmb while it holds only 可乐. The posts that follow run the item,
    // waiter and dining-table rules, including a refused duplicate.
    Tdbhouse &dm = dbhouse();
    QVERIFY(post(dm.tsfxm, item("可乐", true)));
    for (db::Query *shared : {&dm.qlsh, &dm.qcb}) {
        shared->setSql(QStringLiteral("select * from sfxmb"));
        shared->open();
    }
    QVERIFY(!post(dm.tsfxm, item("可乐", true)));
    QVERIFY(post(dm.tsfxm, item("雪碧", true)));
    QVERIFY(post(dm.tfwy, {{"Ygxm", "王小明"}}));
    QVERIFY(post(dm.tftsz, {{"fjh", "01"}, {"fjmc", "01 大厅"}, {"fjzt", "空闲"}}));
    // Each shared query must still be open and at its first record 可乐, reporting one record. It is
    // not requeried, although sfxmb now holds two items.
    for (db::Query *shared : {&dm.qlsh, &dm.qcb}) {
        QVERIFY(shared->isOpen());
        QCOMPARE(shared->recordCount(), 1);
        QCOMPARE(shared->text(QStringLiteral("xmmc")), QStringLiteral("可乐"));
    }
}

// The item's name is given with blanks around it.
void TestPostingRules::pinyinCodes()
{
    Tdbhouse &dm = dbhouse();
    QVERIFY(post(dm.tsfxm, item(QStringLiteral("  宫保鸡丁 "))));
    QVERIFY(post(dm.tfwy, {{"Ygxm", "王小明"}}));
    // An item's code follows its new name; a waiter keeps the code he was given.
    dm.tsfxm.open();
    dm.tsfxm.edit(0);
    dm.tsfxm.setValue(QStringLiteral("xmmc"), QStringLiteral("鱼香肉丝"));
    QVERIFY(dm.tsfxm.post());
    dm.tfwy.open();
    dm.tfwy.edit(0);
    dm.tfwy.setValue(QStringLiteral("Ygxm"), QStringLiteral("李四"));
    QVERIFY(dm.tfwy.post());
    // The renamed item's code becomes YXRS. The renamed waiter keeps WXM, the code from 王小明.
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from sfxmb where pyjsm = 'YXRS'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from fwydjb where pyjsm = 'WXM' and ygxm = '李四'")), 1);
}

// Editing an existing card type without changing its name is not refused as a duplicate of itself,
// and shows no message.
void TestPostingRules::changedRowsSkipUniquenessTests()
{
    Tdbhouse &dm = dbhouse();
    QVERIFY(post(dm.tklx, {{"klx", "金卡"}}));
    dm.tklx.open();
    dm.tklx.edit(0);
    dm.tklx.setValue(QStringLiteral("zk"), 9.0);
    QVERIFY(dm.tklx.post());
    QVERIFY(m_ctx->prompt().requests().isEmpty());
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from fyklxb where zk = 9")), 1);
}

// An operator posted without pd gets Tdbhouse::EmptyPasswordPlaceholder. The placeholder never
// verifies, not even against itself, an empty entry or "0".
void TestPostingRules::emptyOperatorPasswordGetsPlaceholder()
{
    QVERIFY(post(dbhouse().quserk, {{"dm", "007"}, {"loginuser", "小王"}, {"userid", "007"}}));
    db::Query q(dbhouse().adoacccon);
    q.setSql(QStringLiteral("select pd from userk where dm = '007'"));
    q.open();
    const QString stored = q.text(QStringLiteral("pd"));
    QCOMPARE(stored, Tdbhouse::EmptyPasswordPlaceholder);
    for (const QString &attempt : {QString(), QStringLiteral("0"), stored})
        QVERIFY(!core::verifyPassword(stored, attempt));
}

void TestPostingRules::failedItemPostLeavesNoStockRow()
{
    // Makes the item insert throw. The DbError leaves post() before the refusal is kept or the row
    // cancelled.
    dbhouse().adoacccon.failStatementsContaining(QStringLiteral("insert into sfxmb"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, post(dbhouse().tsfxm, item("可乐", true)));
    // Clears the injected failure, so the checks and later statements run normally.
    dbhouse().adoacccon.clearInjectedFailures();
    // Both counts are 0, so the stock row that goes with a stocked item is not left behind when
    // the item itself fails.
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from cpkcb")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) as expr1001 from sfxmb")), 0);
}

// Checks the calculated fields. kcje2 is dj times kcsl, 3.33 × 2.5 = 8.325, kept to three decimals
// rather than rounded to cents. yksl is Pdsl minus Kcsl, 8.5 − 10 = −1.5.
void TestPostingRules::calculatedStockFields()
{
    db::Query q(dbhouse().adoacccon);
    q.setSql(QStringLiteral("insert into cpkcb (xmmc, dj, kcsl) values ('可乐', :dj, 2.5)"));
    q.setMoney(QStringLiteral("dj"), Money::fromText(QStringLiteral("3.33")));
    q.exec();
    q.setSql(QStringLiteral("insert into cppdbbak (Xmmc, Kcsl, Pdsl) values ('可乐', 10, 8.5)"));
    q.exec();
    db::Query &kccx = dbhouse().dataset(QStringLiteral("kccx"));
    kccx.setSql(QStringLiteral("select * from cpkcb"));
    kccx.open();
    QCOMPARE(kccx.money(QStringLiteral("kcje2")).toPlainString(), QStringLiteral("8.325"));
    db::Query &pdcx = dbhouse().dataset(QStringLiteral("pdcx"));
    pdcx.setSql(QStringLiteral("select * from cppdbbak"));
    pdcx.open();
    QCOMPARE(pdcx.real(QStringLiteral("yksl")), -1.5);
}

// Builds only a core application object, because these tests open no widgets.
QTEST_GUILESS_MAIN(TestPostingRules)
#include "tst_postingrules.moc"
