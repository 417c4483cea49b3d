// Backup and restore on the back end in use: a restore brings the backed-up
// data back; refusals change nothing; a failure leaves the data and the
// connection as they were; only the super user restores.

#include "core/backup.h"
#include "core/db/backupengine.h"
#include "core/dbhouse.h"
#include "core/globalsettings.h"
#include "tests/support/testcontext.h"
#include "core/ui/xtbf.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using core::BackupRestore;
using testsupport::TestContext;

// Each test slot runs between init and cleanup, so every case gets its own TestContext. The
// private helpers read and rewrite the ftlxb table through dbhouse().adoacccon, and that table's
// contents show whether a backup or a restore really changed the data.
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
    void damagedBackupIsRefused();
    void filesAreReadableByTheirOwnerOnly();
    void failedBackupLeavesNoFile();
    void childProgramEndsWithTheProgram();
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
    // A new context per test. The user code "admin" is the one the restore checks accept, as the
    // refusal rows for "007" and "ADMIN" show.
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
    // Deletes every row first, then inserts each name with a bound parameter, so the table holds
    // exactly the given names; an empty list leaves it empty.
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
    // Ordered by iid so the rows come back in the order they were inserted, which the comparisons
    // against literal lists rely on; texts collects the ftlx column of every row.
    q.setSql(QStringLiteral("select ftlx from ftlxb order by iid"));
    q.open();
    return q.texts(QStringLiteral("ftlx"));
}

void TestBackup::backupThenRestoreBringsTheDataBack()
{
    // Two rows are backed up. The onStart counter ends at 2 because the backup and the restore
    // each fire it once.
    setTypes({QStringLiteral("大厅"), QStringLiteral("包间")});
    BackupRestore work(dbhouse().adoacccon, vars().CurrentUserCode, core::askingOperator());
    int started = 0;
    work.onStart = [&started] { ++started; };
    const BackupRestore::Outcome saved = work.backup(folder(), QStringLiteral("tovcat"));
    QCOMPARE(saved.message, QStringLiteral("备份成功！"));
    QCOMPARE(saved.status, BackupRestore::Status::Done);
    QVERIFY(saved.reconnected);
    // Success means the named file exists with content and no tovcat.part file is left beside it.
    QVERIFY(QFileInfo(QDir(folder()).filePath(QStringLiteral("tovcat"))).size() > 0);
    QVERIFY(!QFile::exists(QDir(folder()).filePath(QStringLiteral("tovcat.part"))));

    // The data is changed here so that only a real restore can bring back the two original rows.
    setTypes({QStringLiteral("雅座")});
    QCOMPARE(types(), QStringList{QStringLiteral("雅座")});

    // The answer is queued before restore because restore asks its overwrite question while it
    // runs; lastText checks that question's wording afterwards.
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
    // The same name is backed up twice with different data. Emptying the table before the restore
    // means the single row that comes back shows which backup the file holds, here the second.
    const QString file = QDir(folder()).filePath(QStringLiteral("tovcat"));
    setTypes({QStringLiteral("旧")});
    BackupRestore work(dbhouse().adoacccon, vars().CurrentUserCode, core::askingOperator());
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
    // Three refusal cases: an empty folder, a folder name that is never created, and "." (the
    // backups folder itself) with no file name.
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
    // An empty folder stays empty; any other name is taken inside the backups folder, so "missing"
    // becomes folder()/missing, which does not exist.
    const QString path = folder.isEmpty() ? folder : QDir(this->folder()).filePath(folder);
    BackupRestore work(dbhouse().adoacccon, vars().CurrentUserCode, core::askingOperator());
    bool started = false;
    work.onStart = [&started] { started = true; };
    const BackupRestore::Outcome outcome = work.backup(path, name);
    QCOMPARE(outcome.status, BackupRestore::Status::Refused);
    QCOMPARE(outcome.message, message);
    // A refusal must come before onStart fires and before anything is written, so the backups
    // folder still holds no files.
    QVERIFY(!started);
    QCOMPARE(QDir(this->folder()).entryList(QDir::Files), QStringList{});
}

void TestBackup::restoreRefusals_data()
{
    // answer carries core::Yes or core::No as an int, and asked says whether the confirmation
    // question is reached. Only the "answered no" row gets that far, and it ends refused with an
    // empty message. "ADMIN" being refused shows the user code is compared case-sensitively.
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
    // Back up "旧" as admin, then write "新". A restore that went ahead would bring back "旧", so the
    // final check on "新" shows nothing changed.
    setTypes({QStringLiteral("旧")});
    BackupRestore work(dbhouse().adoacccon, vars().CurrentUserCode, core::askingOperator());
    QCOMPARE(work.backup(folder(), QStringLiteral("tovcat")).status, BackupRestore::Status::Done);
    setTypes({QStringLiteral("新")});

    // A second object with the row's user code does the restore, while the admin one only made the
    // backup.
    BackupRestore asOperator(dbhouse().adoacccon, user, core::askingOperator());
    m_ctx->prompt().answerNext(answer);
    const BackupRestore::Outcome outcome = asOperator.restore(file.isEmpty() ? file : QDir(folder()).filePath(file));
    QCOMPARE(outcome.status, BackupRestore::Status::Refused);
    QCOMPARE(outcome.message, message);
    // Refusals come back in the outcome, not as prompts, so the request count is 1 only when the
    // confirmation was asked.
    QCOMPARE(m_ctx->prompt().requests().size(), asked ? 1 : 0);
    QVERIFY(dbhouse().adoacccon.isOpen());
    QCOMPARE(types(), QStringList{QStringLiteral("新")});
}

void TestBackup::failedRestoreLeavesDataAndConnection_data()
{
    QTest::addColumn<QByteArray>("content");
    // One file of 200 copies of a line that is not a backup, and one file of zero bytes.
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
    BackupRestore work(dbhouse().adoacccon, vars().CurrentUserCode, core::askingOperator());
    m_ctx->prompt().answerNext(core::Yes);
    // Static, because the handler is a lambda without captures that must convert to a plain
    // QtMessageHandler function pointer; it is cleared for each row since a static list outlives
    // the data row.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        logged << text;
    });
    const BackupRestore::Outcome outcome = work.restore(file);
    // The previous handler is put back right after restore so the test's own failure output is not
    // collected into the list.
    qInstallMessageHandler(previous);
    QCOMPARE(outcome.status, BackupRestore::Status::Failed);
    QVERIFY2(outcome.message.startsWith(QStringLiteral("还原数据库失败！\n")), qPrintable(outcome.message));
    QVERIFY(outcome.message.size() > QStringLiteral("还原数据库失败！\n").size());  // says what failed
    // In the program's words; the restore tool's own text goes to the log.
    QVERIFY2(!outcome.message.contains(QStringLiteral("pg_restore")), qPrintable(outcome.message));
    // Only on PostgreSQL does the restore tool's text reach the log; each of its lines must carry
    // the tool's prefix once, not doubled.
    if (dbhouse().adoacccon.backend() == db::Backend::Postgres) {
        const QString log = logged.join(u'\n');
        QVERIFY2(log.contains(QStringLiteral("pg_restore: ")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("pg_restore: pg_restore:")), qPrintable(log));  // named once
    }
    // Even a failed restore must report a new connection, leave it open and keep the row written
    // before it.
    QVERIFY(outcome.reconnected);
    QVERIFY(dbhouse().adoacccon.isOpen());
    QCOMPARE(types(), QStringList{QStringLiteral("现有")});
}

void TestBackup::damagedBackupIsRefused()
{
    setTypes({QStringLiteral("备份时")});
    BackupRestore work(dbhouse().adoacccon, vars().CurrentUserCode, core::askingOperator());
    QCOMPARE(work.backup(folder(), QStringLiteral("tovcat")).status, BackupRestore::Status::Done);
    const QString file = QDir(folder()).filePath(QStringLiteral("tovcat"));
    // On SQLite the copy is vacuumed through its own connection. That connection is built from the
    // live settings with only sqliteFile changed.
    if (dbhouse().adoacccon.backend() == db::Backend::Sqlite) {
        // Without free pages, the last page belongs to a table or an index.
        db::ConnectionSettings settings = dbhouse().adoacccon.settings();
        settings.sqliteFile = file;
        db::Database backup(settings);
        QVERIFY(backup.open(settings));
        db::Query vacuum(backup);
        vacuum.setSql(QStringLiteral("vacuum"));
        vacuum.exec();
        backup.close();
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The last 4096 bytes are overwritten with zeros. The size check keeps the seek inside the
    // file and leaves the earlier pages intact.
    const qint64 page = 4096;
    QVERIFY(f.size() > 2 * page);
    f.seek(f.size() - page);
    f.write(QByteArray(page, '\0'));
    f.close();

    setTypes({QStringLiteral("现有")});
    m_ctx->prompt().answerNext(core::Yes);
    const BackupRestore::Outcome outcome = work.restore(file);
    QCOMPARE(outcome.status, BackupRestore::Status::Failed);
    QVERIFY2(outcome.message.startsWith(QStringLiteral("还原数据库失败！\n")), qPrintable(outcome.message));
    QVERIFY(outcome.reconnected);
    QCOMPARE(types(), QStringList{QStringLiteral("现有")});
    // userk must still hold exactly one row after the failed restore; the count is read back
    // through the alias expr1001.
    db::Query check(dbhouse().adoacccon);
    check.setSql(QStringLiteral("select count(*) as expr1001 from userk"));
    check.open();
    QCOMPARE(check.integer(QStringLiteral("expr1001")), 1);
}

void TestBackup::filesAreReadableByTheirOwnerOnly()
{
    // These are the group and other read and write bits. None may be set on a backup, or on a
    // SQLite database file and its -wal and -shm companions.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    BackupRestore work(dbhouse().adoacccon, vars().CurrentUserCode, core::askingOperator());
    QCOMPARE(work.backup(folder(), QStringLiteral("tovcat")).status, BackupRestore::Status::Done);
    const QFile::Permissions backup = QFile::permissions(QDir(folder()).filePath(QStringLiteral("tovcat")));
    QVERIFY(backup & QFileDevice::ReadOwner);
    QCOMPARE(backup & others, QFileDevice::Permissions());
    // Backends other than SQLite stop after the backup file check.
    if (dbhouse().adoacccon.backend() != db::Backend::Sqlite)
        return;
    // A new database file, and one that others could read before.
    for (const bool exists : {false, true}) {
        db::ConnectionSettings settings = dbhouse().adoacccon.settings();
        settings.sqliteFile = m_ctx->tempPath(exists ? QStringLiteral("old.db") : QStringLiteral("new.db"));
        if (exists) {
            QFile f(settings.sqliteFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            // The old file gets group and other read rights first, so opening it must remove them,
            // not just create new files private.
            QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        db::Database database(settings);
        QVERIFY(database.open(settings));
        db::Query q(database);
        q.setSql(QStringLiteral("create table t (a integer)"));
        q.exec();
        // The empty suffix is the database file itself; companions that were not created are
        // skipped.
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const QString name = settings.sqliteFile + QLatin1String(suffix);
            if (QFile::exists(name))
                QVERIFY2((QFile::permissions(name) & others) == QFileDevice::Permissions(), qPrintable(name));
        }
    }
}

void TestBackup::failedBackupLeavesNoFile()
{
    if (dbhouse().adoacccon.backend() != db::Backend::Sqlite)
        QSKIP("the page-by-page copy is SQLite's");
    BackupRestore work(dbhouse().adoacccon, vars().CurrentUserCode, core::askingOperator());
    QCOMPARE(work.backup(folder(), QStringLiteral("tovcat")).status, BackupRestore::Status::Done);
    // The file list and the bytes of the first, good backup are kept to compare with after the
    // failed one.
    const QStringList before = QDir(folder()).entryList(QDir::Files);
    const QByteArray earlier = [this] {
        QFile f(QDir(folder()).filePath(QStringLiteral("tovcat")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Statements containing this text are made to fail, and the injection is cleared right after
    // the backup so the checks below query normally.
    dbhouse().adoacccon.failStatementsContaining(QStringLiteral("sqlite backup step"));
    const BackupRestore::Outcome outcome = work.backup(folder(), QStringLiteral("tovcat"));
    dbhouse().adoacccon.clearInjectedFailures();
    QCOMPARE(outcome.status, BackupRestore::Status::Failed);
    QVERIFY2(outcome.message.startsWith(QStringLiteral("备份失败！")), qPrintable(outcome.message));
    // A failed backup must leave the same files, with no part file, and the earlier backup
    // unchanged byte for byte.
    QCOMPARE(QDir(folder()).entryList(QDir::Files), before);
    QFile f(QDir(folder()).filePath(QStringLiteral("tovcat")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), earlier);
}

// The backup's child program is started as a grandchild of this test, by a
// copy of this test in helper mode that is then killed: the grandchild must
// end with it.
void TestBackup::childProgramEndsWithTheProgram()
{
    // Orphans are handed to this process, so that it can wait for the grandchild.
    QCOMPARE(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // The helper is this same test program started with --start-child; it prints the grandchild's
    // process id on one line, awaited for up to 10 seconds.
    QProcess helper;
    helper.setProgram(QCoreApplication::applicationFilePath());
    helper.setArguments({QStringLiteral("--start-child")});
    helper.start();
    QVERIFY(helper.waitForStarted());
    QVERIFY(helper.waitForReadyRead(10000));
    const pid_t grandchild = helper.readLine().trimmed().toInt();
    QVERIFY(grandchild > 0);
    // Killing the helper orphans the grandchild. With the subreaper set, the grandchild becomes
    // this process's child, so waitpid below can collect it.
    helper.kill();
    QVERIFY(helper.waitForFinished());
    int status = 0;
    // Blocks until the grandchild ends. If it was not killed, sleep runs its full 30 seconds and
    // exits normally, so WIFSIGNALED fails the check instead of the test hanging.
    QCOMPARE(waitpid(grandchild, &status, 0), grandchild);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the child outlived the program");
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

void TestBackup::windowShowsRestoreToTheSuperUserOnly_data()
{
    // Admin sees the restore controls; "007" does not.
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("restore");
    QTest::newRow("super user") << "admin" << true;
    QTest::newRow("other operator") << "007" << false;
}

void TestBackup::windowShowsRestoreToTheSuperUserOnly()
{
    QFETCH(QString, user);
    QFETCH(bool, restore);
    // The user code is in place before the window is constructed and shown.
    vars().CurrentUserCode = user;
    TFormxtbf window;
    window.show();
    // Backup controls show for everyone, with RadioButton2 preselected; Edit3 stays hidden but
    // holds the backup name tovcat.
    QVERIFY(window.spb1->isVisible());
    QVERIFY(window.RadioButton2->isChecked());
    QCOMPARE(window.spb2->isVisible(), restore);
    QCOMPARE(window.rb3->isVisible(), restore);
    QCOMPARE(window.Edit2->isVisible(), restore);
    QVERIFY(!window.Edit3->isVisible());
    QCOMPARE(window.Edit3->text(), QStringLiteral("tovcat"));
    // The command refuses even when reached without its button.
    setTypes({QStringLiteral("现有")});
    // spb2Click is called directly, so the restore path runs even where spb2 is hidden.
    window.rb3->setChecked(true);
    window.Edit2->setText(QDir(folder()).filePath(QStringLiteral("tovcat")));
    window.spb2Click();
    // For admin the request passes the rights check and stops at the path, because no tovcat
    // backup was made in this slot.
    if (!restore)
        QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("您没有此操作权限"));
    else
        QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("文件路径不存在！"));
    QCOMPARE(types(), QStringList{QStringLiteral("现有")});
}

void TestBackup::windowBacksUpAndRestores()
{
    // One window drives both steps; each click's result is read from the prompt's lastText.
    setTypes({QStringLiteral("大厅")});
    TFormxtbf window;
    window.show();
    auto &prompt = m_ctx->prompt();
    // With rb3 checked, backup is refused until RadioButton2 is chosen. After that, an empty Edit1
    // is refused, and only with the folder filled in does the backup succeed.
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
    // Restore with RadioButton2 still checked is refused until rb3 is chosen, and choosing rb3
    // also disables Edit1.
    window.spb2->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("请先选择“数据恢复时需选择的源数据路径”！"));
    window.rb3->click();
    QVERIFY(!window.Edit1->isEnabled());
    // The file dialog's answer is queued before BitBtn5Click opens it. Edit2 then shows that path
    // with native separators.
    m_ctx->fileDialogs().answerNext(QDir(folder()).filePath(QStringLiteral("tovcat")));
    window.BitBtn5Click();
    QCOMPARE(window.Edit2->text(), QDir::toNativeSeparators(QDir(folder()).filePath(QStringLiteral("tovcat"))));
    prompt.answerNext(core::Yes);
    window.spb2->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("还原数据库成功！"));
    QCOMPARE(types(), QStringList{QStringLiteral("大厅")});
    QVERIFY(!m_ctx->terminator().terminated());
}

// Helper mode: starts a long child as the backup starts pg_dump, prints its
// process id and waits to be killed.
static int startChildAndWait(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QProcess child;
    // The backup's own setting is applied before start, so the sleep child gets the same
    // arrangement a backup child would.
    db::BackupEngine::endWithThisProgram(child);
    child.setProgram(QStringLiteral("sleep"));
    child.setArguments({QStringLiteral("30")});
    child.start();
    if (!child.waitForStarted())
        return 1;
    // Qt::endl flushes stdout, so the parent's waitForReadyRead sees the process id at once.
    QTextStream(stdout) << child.processId() << Qt::endl;
    // Waits with no timeout; the parent ends this process by killing it.
    child.waitForFinished(-1);
    return 0;
}

int main(int argc, char *argv[])
{
    // Helper mode is chosen before any QApplication is built, so the helper never starts the GUI
    // application.
    if (argc > 1 && qstrcmp(argv[1], "--start-child") == 0)
        return startChildAndWait(argc, argv);
    QApplication app(argc, argv);
    TestBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_backup.moc"
