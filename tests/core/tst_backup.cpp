// Backup and restore on the back end in use: a restore brings the backed-up
// data back; refusals change nothing; a failure leaves the data and the
// connection as they were; only the super user restores.

#include "backup.h"
#include "dbhouse.h"
#include "globalsettings.h"
#include "testcontext.h"
#include "xtbf.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using core::BackupRestore;
using testsupport::TestContext;

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void backupThenRestoreBringsTheDataBack();
    void newBackupReplacesTheOldOne();
    void backupRefusals_data();
    void backupRefusals();
    void restoreRefusals_data();
    void restoreRefusals();
    void failedRestoreLeavesDataAndConnection_data();
    void failedRestoreLeavesDataAndConnection();
    void windowShowsRestoreToTheSuperUserOnly_data();
    void windowShowsRestoreToTheSuperUserOnly();
    void windowBacksUpAndRestores();

private:
    void setTypes(const QStringList &names);
    QStringList types();
    QString folder() const { return m_ctx->tempPath(QStringLiteral("backups")); }
    std::unique_ptr<TestContext> m_ctx;
};

void TestBackup::init()
{
    m_ctx = std::make_unique<TestContext>();
    vars().CurrentUserCode = QStringLiteral("admin");
    QVERIFY(QDir().mkpath(folder()));
}

void TestBackup::cleanup()
{
    m_ctx.reset();
}

void TestBackup::setTypes(const QStringList &names)
{
    db::Query q(dbhouse().adoacccon);
    q.setSql(QStringLiteral("delete from ftlxb"));
    q.exec();
    for (const QString &name : names) {
        q.setSql(QStringLiteral("insert into ftlxb(ftlx) values(:v)"));
        q.setParam(QStringLiteral("v"), name);
        q.exec();
    }
}

QStringList TestBackup::types()
{
    db::Query q(dbhouse().adoacccon);
    q.setSql(QStringLiteral("select ftlx from ftlxb order by iid"));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.text(QStringLiteral("ftlx"));
    return out;
}

void TestBackup::backupThenRestoreBringsTheDataBack()
{
    setTypes({QStringLiteral("大厅"), QStringLiteral("包间")});
    BackupRestore work(dbhouse().adoacccon);
    int started = 0;
    work.onStart = [&started] { ++started; };
    const BackupRestore::Outcome saved = work.backup(folder(), QStringLiteral("tovcat"));
    QCOMPARE(saved.message, QStringLiteral("备份成功！"));
    QCOMPARE(saved.status, BackupRestore::Status::Done);
    QVERIFY(saved.reconnected);
    QVERIFY(QFileInfo(QDir(folder()).filePath(QStringLiteral("tovcat"))).size() > 0);
    QVERIFY(!QFile::exists(QDir(folder()).filePath(QStringLiteral("tovcat.part"))));

    setTypes({QStringLiteral("雅座")});
    QCOMPARE(types(), QStringList{QStringLiteral("雅座")});

    m_ctx->prompt().answerNext(core::Yes);
    const BackupRestore::Outcome restored = work.restore(QDir(folder()).filePath(QStringLiteral("tovcat")));
    QCOMPARE(restored.message, QStringLiteral("还原数据库成功！"));
    QCOMPARE(restored.status, BackupRestore::Status::Done);
    QVERIFY(restored.reconnected);
    QCOMPARE(started, 2);
    QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("数据恢复时将覆盖现有数据，您确定要恢复吗？"));
    QVERIFY(dbhouse().adoacccon.isOpen());
    QCOMPARE(types(), (QStringList{QStringLiteral("大厅"), QStringLiteral("包间")}));
    // The restored database goes on working, identities included.
    db::Query q(dbhouse().adoacccon);
    q.setSql(QStringLiteral("insert into ftlxb(ftlx) values('卡座')"));
    q.exec();
    QCOMPARE(types().size(), 3);
}

void TestBackup::newBackupReplacesTheOldOne()
{
    const QString file = QDir(folder()).filePath(QStringLiteral("tovcat"));
    setTypes({QStringLiteral("旧")});
    BackupRestore work(dbhouse().adoacccon);
    QCOMPARE(work.backup(folder(), QStringLiteral("tovcat")).status, BackupRestore::Status::Done);
    setTypes({QStringLiteral("新")});
    QCOMPARE(work.backup(folder(), QStringLiteral("tovcat")).status, BackupRestore::Status::Done);
    setTypes({});
    m_ctx->prompt().answerNext(core::Yes);
    QCOMPARE(work.restore(file).status, BackupRestore::Status::Done);
    QCOMPARE(types(), QStringList{QStringLiteral("新")});
}

void TestBackup::backupRefusals_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("no folder") << "" << "tovcat" << "请先选择好备份路径！";
    QTest::newRow("folder missing") << "missing" << "tovcat" << "你选择的目录不在存，请先创建它！";
    QTest::newRow("no file name") << "." << "" << "文件路径不存在！";
}

void TestBackup::backupRefusals()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QString path = folder.isEmpty() ? folder : QDir(this->folder()).filePath(folder);
    BackupRestore work(dbhouse().adoacccon);
    bool started = false;
    work.onStart = [&started] { started = true; };
    const BackupRestore::Outcome outcome = work.backup(path, name);
    QCOMPARE(outcome.status, BackupRestore::Status::Refused);
    QCOMPARE(outcome.message, message);
    QVERIFY(!started);
    QCOMPARE(QDir(this->folder()).entryList(QDir::Files), QStringList{});
}

void TestBackup::restoreRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("asked");
    QTest::newRow("other operator") << "007" << "tovcat" << int(core::Yes) << "您没有此操作权限" << false;
    QTest::newRow("code in other case") << "ADMIN" << "tovcat" << int(core::Yes) << "您没有此操作权限" << false;
    QTest::newRow("missing file") << "admin" << "nothing-here" << int(core::Yes) << "文件路径不存在！" << false;
    QTest::newRow("no file") << "admin" << "" << int(core::Yes) << "文件路径不存在！" << false;
    QTest::newRow("answered no") << "admin" << "tovcat" << int(core::No) << "" << true;
}

void TestBackup::restoreRefusals()
{
    QFETCH(QString, user);
    QFETCH(QString, file);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(bool, asked);
    setTypes({QStringLiteral("旧")});
    BackupRestore work(dbhouse().adoacccon);
    QCOMPARE(work.backup(folder(), QStringLiteral("tovcat")).status, BackupRestore::Status::Done);
    setTypes({QStringLiteral("新")});

    vars().CurrentUserCode = user;
    m_ctx->prompt().answerNext(answer);
    const BackupRestore::Outcome outcome = work.restore(file.isEmpty() ? file : QDir(folder()).filePath(file));
    QCOMPARE(outcome.status, BackupRestore::Status::Refused);
    QCOMPARE(outcome.message, message);
    QCOMPARE(m_ctx->prompt().requests().size(), asked ? 1 : 0);
    QVERIFY(dbhouse().adoacccon.isOpen());
    QCOMPARE(types(), QStringList{QStringLiteral("新")});
}

void TestBackup::failedRestoreLeavesDataAndConnection_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a backup") << QByteArray("这不是备份文件\n").repeated(200);
    QTest::newRow("empty file") << QByteArray();
}

void TestBackup::failedRestoreLeavesDataAndConnection()
{
    QFETCH(QByteArray, content);
    const QString file = QDir(folder()).filePath(QStringLiteral("garbage"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    setTypes({QStringLiteral("现有")});
    BackupRestore work(dbhouse().adoacccon);
    m_ctx->prompt().answerNext(core::Yes);
    const BackupRestore::Outcome outcome = work.restore(file);
    QCOMPARE(outcome.status, BackupRestore::Status::Failed);
    QVERIFY2(outcome.message.startsWith(QStringLiteral("还原数据库失败！\n")), qPrintable(outcome.message));
    QVERIFY(outcome.message.size() > QStringLiteral("还原数据库失败！\n").size());  // says what failed
    QVERIFY(outcome.reconnected);
    QVERIFY(dbhouse().adoacccon.isOpen());
    QCOMPARE(types(), QStringList{QStringLiteral("现有")});
}

void TestBackup::windowShowsRestoreToTheSuperUserOnly_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("restore");
    QTest::newRow("super user") << "admin" << true;
    QTest::newRow("other operator") << "007" << false;
}

void TestBackup::windowShowsRestoreToTheSuperUserOnly()
{
    QFETCH(QString, user);
    QFETCH(bool, restore);
    vars().CurrentUserCode = user;
    TFormxtbf window;
    window.show();
    QVERIFY(window.spb1->isVisible());
    QVERIFY(window.RadioButton2->isChecked());
    QCOMPARE(window.spb2->isVisible(), restore);
    QCOMPARE(window.rb3->isVisible(), restore);
    QCOMPARE(window.Edit2->isVisible(), restore);
    QVERIFY(!window.Edit3->isVisible());
    QCOMPARE(window.Edit3->text(), QStringLiteral("tovcat"));
    // The command refuses even when reached without its button.
    setTypes({QStringLiteral("现有")});
    window.rb3->setChecked(true);
    window.Edit2->setText(QDir(folder()).filePath(QStringLiteral("tovcat")));
    window.spb2Click();
    if (!restore)
        QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("您没有此操作权限"));
    else
        QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("文件路径不存在！"));
    QCOMPARE(types(), QStringList{QStringLiteral("现有")});
}

void TestBackup::windowBacksUpAndRestores()
{
    setTypes({QStringLiteral("大厅")});
    TFormxtbf window;
    window.show();
    auto &prompt = m_ctx->prompt();
    window.rb3->click();
    window.spb1->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("请先选择“备份到指定路径”！"));
    window.RadioButton2->click();
    window.spb1->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("请先选择好备份路径！"));
    window.Edit1->setText(folder());
    window.spb1->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("备份成功！"));
    QVERIFY(!m_ctx->terminator().terminated());

    setTypes({QStringLiteral("包间")});
    window.spb2->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("请先选择“数据恢复时需选择的源数据路径”！"));
    window.rb3->click();
    QVERIFY(!window.Edit1->isEnabled());
    m_ctx->fileDialogs().answerNext(QDir(folder()).filePath(QStringLiteral("tovcat")));
    window.BitBtn5Click();
    QCOMPARE(window.Edit2->text(), QDir::toNativeSeparators(QDir(folder()).filePath(QStringLiteral("tovcat"))));
    prompt.answerNext(core::Yes);
    window.spb2->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("还原数据库成功！"));
    QCOMPARE(types(), QStringList{QStringLiteral("大厅")});
    QVERIFY(!m_ctx->terminator().terminated());
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
