// The operator log query: rows between two days, both included, in the order
// they were written; the window's messages; the clearing of the log.

#include "core/ui/brdateform.h"
#include "core/dbhouse.h"
#include "tests/support/modalhelper.h"
#include "core/operatorlog.h"
#include "core/ui/rzcx.h"
#include "tests/support/testcontext.h"
#include "tests/support/testrows.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using testsupport::TestContext;

// Also a testsupport::ProgramDatabase, whose count() runs the query in rowCount.
class TestOperatorLog : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void byDateRange_data();
    void byDateRange();
    void windowListsTodayByDefault();
    void datePickerFillsTheBox_data();
    void datePickerFillsTheBox();
    void windowRefusals_data();
    void windowRefusals();
    void clearIsForTheSuperUserAfterAsking_data();
    void clearIsForTheSuperUserAfterAsking();

private:
    // A log row; the date may carry a time of day.
    void addRow(const QString &name, const QString &event, const QDateTime &when);
    QStringList names(const db::Query &q);
    qint64 rowCount();
    // Its clock is fixed in init, so the window's default dates and the query of the current day
    // are predictable.
    std::unique_ptr<TestContext> m_ctx;
};

void TestOperatorLog::init()
{
    m_ctx = std::make_unique<TestContext>();
    // The clock's day holds exactly one row, the last one written below.
    m_ctx->clock().set(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    // Written out of name order, so the order of writing shows.
    addRow(QStringLiteral("王五"), QStringLiteral("登录时间：08:00:00"), QDateTime(QDate(2026, 3, 9), QTime()));
    addRow(QStringLiteral("张三"), QStringLiteral("登录时间：09:00:00"), QDateTime(QDate(2026, 3, 10), QTime()));
    addRow(QStringLiteral("李四"), QStringLiteral("登录时间：10:00:00"), QDateTime(QDate(2026, 3, 11), QTime()));
    // A row with a time of day on the same day as the row before it, so an end bound limited to
    // midnight would miss it.
    addRow(QStringLiteral("张三"), QStringLiteral("退出时间：18:30:00"), QDateTime(QDate(2026, 3, 11), QTime(18, 30)));
    addRow(QStringLiteral("赵六"), QStringLiteral("登录时间：07:00:00"), QDateTime(QDate(2026, 3, 12), QTime()));
    // The only row on the clock's day.
    addRow(QStringLiteral("admin"), QStringLiteral("登录时间：08:59:00"), QDateTime(QDate(2026, 3, 15), QTime()));
}

void TestOperatorLog::cleanup()
{
    m_ctx.reset();
}

void TestOperatorLog::addRow(const QString &name, const QString &event, const QDateTime &when)
{
    // The same event text goes into both sbsj and xbsj; drq takes the whole date and time.
    db::Query q(dbhouse().adoacccon);
    q.setSql(QStringLiteral("insert into yhczrz(yhmc,sbsj,xbsj,drq) values(:yhmc,:sbsj,:xbsj,:drq)"));
    q.setParam(QStringLiteral("yhmc"), name);
    q.setParam(QStringLiteral("sbsj"), event);
    q.setParam(QStringLiteral("xbsj"), event);
    q.setDateTime(QStringLiteral("drq"), when);
    q.exec();
}

QStringList TestOperatorLog::names(const db::Query &q)
{
    QStringList out;
    for (int row = 0; row < q.recordCount(); ++row)
        out << db::Query::textOf(q.valueAt(row, QStringLiteral("yhmc")));
    return out;
}

qint64 TestOperatorLog::rowCount()
{
    // Counts every row in yhczrz through the expr1001 alias.
    return count(QStringLiteral("select count(*) as expr1001 from yhczrz"));
}

void TestOperatorLog::byDateRange_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("both ends included, written order")
        << QDate(2026, 3, 10) << QDate(2026, 3, 11)
        << QStringList{"张三", "李四", "张三"};
    // The row with a time of day is still included when the day is the end bound.
    QTest::newRow("one day, a row with a time of day included")
        << QDate(2026, 3, 11) << QDate(2026, 3, 11) << QStringList{"李四", "张三"};
    QTest::newRow("whole range") << QDate(2026, 3, 1) << QDate(2026, 3, 31)
                                 << QStringList{"王五", "张三", "李四", "张三", "赵六", "admin"};
    // A start after the end gives no rows and no error.
    QTest::newRow("start after end") << QDate(2026, 3, 12) << QDate(2026, 3, 10) << QStringList{};
    QTest::newRow("no rows those days") << QDate(2026, 3, 13) << QDate(2026, 3, 14) << QStringList{};
}

void TestOperatorLog::byDateRange()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);
    core::OperatorLog log(dbhouse().adoacccon);
    db::Query q(dbhouse().adoacccon);
    // query fills q and returns how many rows it found.
    QCOMPARE(log.query(q, from, to), int(expected.size()));
    QCOMPARE(names(q), expected);

    // The window shows the same rows, with the event and the day.
    TFormrzcx window;
    // The two boxes use different date forms, one zero-padded and one not, and the window has to
    // accept both.
    window.Edit1->setText(from.toString(QStringLiteral("yyyy-MM-dd")));
    window.Edit2->setText(to.toString(QStringLiteral("yyyy-M-d")));
    window.findChild<QPushButton *>(QStringLiteral("queryButton"))->click();
    QCOMPARE(window.DBGrid1->rowCount(), int(expected.size()));
    QStringList shown;
    for (int row = 0; row < window.DBGrid1->rowCount(); ++row)
        shown << window.DBGrid1->item(row, 0)->text();
    QCOMPARE(shown, expected);
    // An empty result shows the no-data message; any rows mean no prompt at all.
    if (expected.isEmpty())
        QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("没有查询到您需要的数据！"));
    else
        QVERIFY(m_ctx->prompt().requests().isEmpty());
}

void TestOperatorLog::windowListsTodayByDefault()
{
    TFormrzcx window;
    QCOMPARE(window.Edit1->text(), QStringLiteral("2026-03-15"));
    QCOMPARE(window.Edit2->text(), QStringLiteral("2026-03-15"));
    // The grid stays empty until the query button is pressed.
    QCOMPARE(window.DBGrid1->rowCount(), 0);  // empty until queried
    window.findChild<QPushButton *>(QStringLiteral("queryButton"))->click();
    QCOMPARE(window.DBGrid1->rowCount(), 1);
    // The columns are the name, the event text and the day.
    QCOMPARE(window.DBGrid1->item(0, 0)->text(), QStringLiteral("admin"));
    QCOMPARE(window.DBGrid1->item(0, 1)->text(), QStringLiteral("登录时间：08:59:00"));
    QCOMPARE(window.DBGrid1->item(0, 2)->text(), QStringLiteral("2026-03-15"));
    // isVisibleTo checks the clear button relative to the window, which is never shown in this
    // test.
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("clearButton"))->isVisibleTo(&window));
}

void TestOperatorLog::datePickerFillsTheBox_data()
{
    QTest::addColumn<bool>("startBox");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("expected");
    QTest::newRow("start, confirmed") << true << true << "2026-03-02";
    QTest::newRow("end, confirmed") << false << true << "2026-03-02";
    QTest::newRow("start, closed") << true << false << "2026-03-15";
}

void TestOperatorLog::datePickerFillsTheBox()
{
    QFETCH(bool, startBox);
    QFETCH(bool, confirm);
    QFETCH(QString, expected);
    TFormrzcx window;
    window.show();
    QPushButton *button = startBox ? window.BitBtn1 : window.BitBtn2;
    QLineEdit *box = startBox ? window.Edit1 : window.Edit2;
    // The picker must open on the day already in the box; the answer then chooses another day and
    // confirms or cancels.
    testsupport::ModalAnswer answer([confirm](QWidget *w) {
        auto *picker = qobject_cast<TBrDateForm *>(w);
        QVERIFY(picker);
        QCOMPARE(picker->Calendar->selectedDate(), QDate(2026, 3, 15));  // starts on the box's day
        picker->Calendar->setSelectedDate(QDate(2026, 3, 2));
        (confirm ? picker->OKBtn : picker->cancelBtn)->click();
    });
    button->click();
    QVERIFY(answer.wasAnswered());
    QCOMPARE(box->text(), expected);
    // After the pick the button is no longer visible.
    QVERIFY(!button->isVisible());
    // Only the box of the pressed button changes; the end box keeps the clock's day when the start
    // was picked.
    QCOMPARE(window.Edit2->text(), startBox ? QStringLiteral("2026-03-15") : expected);
}

void TestOperatorLog::windowRefusals_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty start") << "" << "2026-03-15" << "日期不能为空！";
    // A box holding a single space counts as empty.
    QTest::newRow("empty end") << "2026-03-01" << " " << "日期不能为空！";
    // A day that does not exist is refused as a format error.
    QTest::newRow("not a date") << "2026-02-30" << "2026-03-15" << "日期格式不对！";
}

void TestOperatorLog::windowRefusals()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    TFormrzcx window;
    window.findChild<QPushButton *>(QStringLiteral("queryButton"))->click();
    // The first query fills the grid with the clock's day, so the test can show a refusal keeps
    // it.
    QCOMPARE(window.DBGrid1->rowCount(), 1);
    window.Edit1->setText(from);
    window.Edit2->setText(to);
    window.findChild<QPushButton *>(QStringLiteral("queryButton"))->click();
    QCOMPARE(m_ctx->prompt().lastText(), message);
    QCOMPARE(window.DBGrid1->rowCount(), 1);  // keeps what it showed
}

void TestOperatorLog::clearIsForTheSuperUserAfterAsking_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("remaining");
    // Only the super user can clear, and only after answering Yes; No leaves all six rows and
    // shows no message.
    QTest::newRow("super user, yes") << "admin" << int(core::Yes) << "" << 0;
    QTest::newRow("super user, no") << "admin" << int(core::No) << "" << 6;
    // Another operator is refused without being asked, and the refusal text comes back through
    // said.
    QTest::newRow("other operator") << "007" << int(core::Yes) << "您没有此操作权限" << 6;
}

void TestOperatorLog::clearIsForTheSuperUserAfterAsking()
{
    QFETCH(QString, user);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(int, remaining);
    // The preset answer replies to the question asked through core::askingOperator().
    m_ctx->prompt().answerNext(answer);
    core::OperatorLog log(dbhouse().adoacccon);
    QString said;
    // clear returns true only in the case where every row is deleted.
    QCOMPARE(log.clear(user, core::askingOperator(), &said), remaining == 0);
    QCOMPARE(said, message);
    QCOMPARE(rowCount(), qint64(remaining));
    if (message.isEmpty())
        QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("您确定要清空数据吗？"));
    else
        QVERIFY(m_ctx->prompt().requests().isEmpty());
}

QTEST_MAIN(TestOperatorLog)
#include "tst_oplog.moc"
