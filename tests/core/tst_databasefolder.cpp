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

// The second program: opens the file through SQLite, counts the rows,
// closes cleanly. The count is its exit code (255: the file did not open).
int countAndClose(const QString &file)
{
    db::Database other(sqliteAt(file));
    if (!other.open())
        return 255;
    db::Query q(other);
    q.setSql(QStringLiteral("select count(*) as expr1001 from t"));
    q.open();
    const int rows = int(q.integer(QStringLiteral("expr1001")));
    other.close();
    return rows;
}

// The rows another program sees in the file now.
int rowsSeenByAnotherProgram(const QString &file)
{
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--count-and-close"), file});
    if (!other.waitForFinished(60000))
        return -1;
    return other.exitCode();
}

// A file's rights as the octal mode of owner, group and other (0640).
int modeOf(const QString &file)
{
    static const QFileDevice::Permission bits[] = {
        QFileDevice::ReadOwner, QFileDevice::WriteOwner, QFileDevice::ExeOwner,
        QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ExeGroup,
        QFileDevice::ReadOther, QFileDevice::WriteOther, QFileDevice::ExeOther};
    const QFileDevice::Permissions permissions = QFile::permissions(file);
    int mode = 0;
    for (const QFileDevice::Permission bit : bits)
        mode = mode * 2 + (permissions.testFlag(bit) ? 1 : 0);
    return mode;
}

QFileDevice::Permissions permissionsOf(int mode)
{
    static const QFileDevice::Permission bits[] = {
        QFileDevice::ExeOther, QFileDevice::WriteOther, QFileDevice::ReadOther,
        QFileDevice::ExeGroup, QFileDevice::WriteGroup, QFileDevice::ReadGroup,
        QFileDevice::ExeOwner, QFileDevice::WriteOwner, QFileDevice::ReadOwner};
    QFileDevice::Permissions permissions;
    for (const QFileDevice::Permission bit : bits) {
        if (mode & 1)
            permissions |= bit;
        mode >>= 1;
    }
    return permissions;
}

} // namespace

class TestDatabaseFolder : public QObject
{
    Q_OBJECT
private slots:
    void databaseHasAFolderOfItsOwn();
    void openingTakesRightsAwayOnly_data();
    void openingTakesRightsAwayOnly();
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

void TestDatabaseFolder::openingTakesRightsAwayOnly_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("readable by all") << 0644 << 0600;
    QTest::newRow("writable by the group") << 0664 << 0600;
    QTest::newRow("read-only for all") << 0444 << 0400;
    QTest::newRow("read-only for the owner") << 0400 << 0400;
    QTest::newRow("private already") << 0600 << 0600;
}

// Opening the file keeps it from other users, and never gives its owner a
// right he did not have: a database made read-only stays read-only.
void TestDatabaseFolder::openingTakesRightsAwayOnly()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("data/tovcat.db"));
    {
        db::Database made(sqliteAt(file));
        QVERIFY(made.open());
        exec(made, QStringLiteral("create table t(x integer)"));
    }
    QVERIFY(QFile::setPermissions(file, permissionsOf(before)));
    QCOMPARE(modeOf(file), before);
    db::Database opened(sqliteAt(file));
    QVERIFY(opened.open());
    QCOMPARE(modeOf(file), after);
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
    QCOMPARE(rowsSeenByAnotherProgram(file), 1);

    // A row written after that reaches the file that every program reads,
    // while this connection is still open: had the other program taken the
    // write-ahead log away, the row would live only in this program's
    // unlinked copy of it, and show up again only when this connection closes.
    exec(mine, QStringLiteral("insert into t(x) values(2)"));
    QCOMPARE(rowsSeenByAnotherProgram(file), 2);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--count-and-close") {
        QCoreApplication app(argc, argv);
        return countAndClose(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestDatabaseFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_databasefolder.moc"
