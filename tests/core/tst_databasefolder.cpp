// The SQLite file shared by two programs: a file dialog that lists the
// database's folder opens none of its files, so another program closing
// cleanly does not take the write-ahead log from under this one.

#include "core/db/database.h"
#include "core/db/query.h"
#include "core/globalsettings.h"
#include "core/ui/widgetservices.h"
#include "tests/support/testcontext.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

db::ConnectionSettings sqliteAt(const QString &file)
{
    db::ConnectionSettings s;
    s.backend = db::Backend::Sqlite;
    s.sqliteFile = file;
    return s;
}

void exec(db::Database &database, const QString &sql)
{
    db::Query q(database);
    q.setSql(sql);
    q.exec();
}

// The second program: opens the file through SQLite, reads, closes cleanly.
int openAndClose(const QString &file)
{
    db::Database other(sqliteAt(file));
    if (!other.open())
        return 1;
    db::Query q(other);
    q.setSql(QStringLiteral("select count(*) as expr1001 from t"));
    q.open();
    other.close();
    return 0;
}

} // namespace

class TestDatabaseFolder : public QObject
{
    Q_OBJECT
private slots:
    void databaseHasAFolderOfItsOwn();
    void fileDialogBesideTheDatabaseLosesNothing();
};

void TestDatabaseFolder::databaseHasAFolderOfItsOwn()
{
    QTemporaryDir dir;
    testsupport::TestContext ctx(false);
    TGlobal settings(dir.filePath(QStringLiteral("Ledrova.ini")));
    settings.Backend = QStringLiteral("sqlite");
    const QString file = settings.connectionSettings().sqliteFile;
    QCOMPARE(QFileInfo(file).absolutePath(), QDir(dir.path()).filePath(QStringLiteral("data")));
    db::Database database(settings.connectionSettings());
    QVERIFY(database.open());  // the folder is made on first start
    QVERIFY(QFileInfo::exists(file));
}

void TestDatabaseFolder::fileDialogBesideTheDatabaseLosesNothing()
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("data/tovcat.db"));
    db::Database mine(sqliteAt(file));
    QVERIFY(mine.open());
    exec(mine, QStringLiteral("create table t(x integer)"));
    exec(mine, QStringLiteral("insert into t(x) values(1)"));

    // The programs' file dialog on the database's folder: every entry is
    // given its icon and type text, as the list shows them.
    std::unique_ptr<QFileDialog> dialog(core::WidgetFileDialogs::makeDialog(
        nullptr, QStringLiteral("选择图片"), QFileInfo(file).absolutePath(), QString()));
    QAbstractFileIconProvider *icons = dialog->iconProvider();
    QVERIFY(icons);
    const QFileInfoList listed = QDir(QFileInfo(file).absolutePath()).entryInfoList(QDir::Files);
    QVERIFY(listed.size() >= 3);  // the file, its -wal and -shm
    for (const QFileInfo &info : listed) {
        icons->icon(info);
        QVERIFY(!icons->type(info).isEmpty());
    }
    dialog.reset();

    // The tablet, say, opens the same file and closes cleanly.
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-and-close"), file});
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.exitCode(), 0);

    exec(mine, QStringLiteral("insert into t(x) values(2)"));
    mine.close();
    db::Database reopened(sqliteAt(file));
    QVERIFY(reopened.open());
    db::Query q(reopened);
    q.setSql(QStringLiteral("select count(*) as expr1001 from t"));
    q.open();
    QCOMPARE(q.integer(QStringLiteral("expr1001")), 2);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--open-and-close") {
        QCoreApplication app(argc, argv);
        return openAndClose(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestDatabaseFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_databasefolder.moc"
