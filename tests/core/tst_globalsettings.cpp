// The settings file: defaults, section names in any case, empty values, the
// order of keys, GB2312 text and the rights of the written file.

#include "core/db/connectionsettings.h"
#include "core/globalsettings.h"
#include "core/passwordhash.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

// Tests of TGlobal against a real settings file: each test writes or reads GB2312 bytes at one
// path, and most let a TGlobal go out of scope, because its destructor is what saves.
class TestGlobalSettings : public QObject
{
    Q_OBJECT
private slots:
    // Each test gets a new empty temporary directory, so it starts with no settings file;
    // replacing the pointer destroys the previous directory and its file.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void missingFileGivesDefaultsAndIsWrittenAtExit();
    void tabletWritesItsKeyToo();
    void sectionNameInAnyCase_data();
    void sectionNameInAnyCase();
    void emptyValueIsNotTheDefault();
    void valuesSurviveAndOtherLinesStay();
    void gb2312TextRoundTrip();
    void valuesTheFileCannotHoldAreKeptOut_data();
    void valuesTheFileCannotHoldAreKeptOut();
    void tableCancelPasswordIsKeptHashed();
    void unchangedSettingsLeaveTheFileAsItIs();
    void iniFileBesideTheProgram();
    void sessionTimeoutsFromTheFile_data();
    void sessionTimeoutsFromTheFile();

private:
    // Every TGlobal built in these tests reads and writes this one path inside the current test's
    // directory.
    QString path() const { return m_dir->filePath(QStringLiteral("Ledrova.ini")); }
    // Encodes the text as GB2312 so the tests give TGlobal the same bytes the file holds; if the
    // open fails, QVERIFY marks the test failed and returns from this helper only.
    void writeFile(const QString &text)
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QStringEncoder enc("GB2312");
        f.write(enc.encode(text));
    }
    // Gives an empty string when the file does not exist, so comparisons against a missing file
    // fail on content instead of stopping here.
    QString readFile() const
    {
        QFile f(path());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder dec("GB2312");
        return dec.decode(f.readAll());
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Keeps the text before the first '=' of each CRLF-separated line, in file order; headers,
// comments and lines starting with '=' are skipped. "[Judge]\r\nserver_name=x\r\n=y\r\n" gives
// ["server_name"].
static QStringList keysInOrder(const QString &text)
{
    QStringList keys;
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const int eq = line.indexOf(u'=');
        if (eq > 0)
            keys << line.left(eq);
    }
    return keys;
}

// The seven keys a written file starts with, in this order; the tablet case adds strjlczy as the
// eighth.
static const QStringList OriginalKeys = {
    QStringLiteral("server_name"), QStringLiteral("strfd"), QStringLiteral("strtmd"), QStringLiteral("stryfje"),
    QStringLiteral("str_pass"), QStringLiteral("strqxmm"), QStringLiteral("strleft")};

// Nothing is written while the object lives; only its destruction creates the file, with no read
// right for group or others.
void TestGlobalSettings::missingFileGivesDefaultsAndIsWrittenAtExit()
{
    {
        TGlobal s(path());
        QCOMPARE(s.ServerName, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.BranchCode, QStringLiteral("01"));
        QCOMPARE(s.TmdValue, QStringLiteral("255"));
        QCOMPARE(s.DiscountAmount, QStringLiteral("0"));
        QCOMPARE(s.SqlPassword, QStringLiteral("907418"));
        QCOMPARE(s.PrintLeftMargin, QStringLiteral("20"));
        QCOMPARE(s.SqlUser, QStringLiteral("sa"));
        QVERIFY(!QFile::exists(path()));
    }
    const QString text = readFile();
    QVERIFY(text.startsWith(QStringLiteral("[Judge]\r\n")));
    QCOMPARE(keysInOrder(text).mid(0, 7), OriginalKeys);
    QVERIFY(!keysInOrder(text).contains(QStringLiteral("strjlczy")));
    QCOMPARE(QFile::permissions(path()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

void TestGlobalSettings::tabletWritesItsKeyToo()
{
    {
        // With true as the second argument, LastUserCode is saved under strjlczy right after the
        // seven keys and read back by a later object built the same way.
        TGlobal s(path(), true);
        s.LastUserCode = QStringLiteral("007");
    }
    const QStringList keys = keysInOrder(readFile());
    QCOMPARE(keys.mid(0, 8), OriginalKeys + QStringList{QStringLiteral("strjlczy")});
    TGlobal again(path(), true);
    QCOMPARE(again.LastUserCode, QStringLiteral("007"));
}

void TestGlobalSettings::sectionNameInAnyCase_data()
{
    QTest::addColumn<QString>("section");
    QTest::newRow("lower") << "judge";
    QTest::newRow("upper") << "JUDGE";
    QTest::newRow("as written") << "Judge";
}

// The section header is matched in any case; the rewrite keeps it as written and adds no second
// section.
void TestGlobalSettings::sectionNameInAnyCase()
{
    QFETCH(QString, section);
    writeFile(QStringLiteral("[%1]\r\nserver_name=db.local\r\nstrleft=35\r\n").arg(section));
    {
        TGlobal s(path());
        QCOMPARE(s.ServerName, QStringLiteral("db.local"));
        QCOMPARE(s.PrintLeftMargin, QStringLiteral("35"));
    }
    const QString text = readFile();
    QCOMPARE(text.count(u'['), 1);
    QVERIFY(text.startsWith(u'[' + section + u']'));
    QVERIFY(text.contains(QStringLiteral("strleft=35\r\n")));
    QCOMPARE(keysInOrder(text).first(), QStringLiteral("server_name"));
}

void TestGlobalSettings::emptyValueIsNotTheDefault()
{
    // A key that is present but empty reads as an empty string, not its default; strtmd is absent
    // here, so it keeps 255.
    writeFile(QStringLiteral("[judge]\r\nserver_name=\r\nstrfd=\r\n"));
    TGlobal s(path());
    QCOMPARE(s.ServerName, QString());
    QCOMPARE(s.BranchCode, QString());
    QCOMPARE(s.TmdValue, QStringLiteral("255"));
}

void TestGlobalSettings::valuesSurviveAndOtherLinesStay()
{
    // A comment line, other sections and an unknown key (mine) must survive; the new stryfje line
    // lands inside the judge section, before [later].
    writeFile(QStringLiteral("; written by hand\r\n[other]\r\na=1\r\n[judge]\r\nstrleft=35\r\nmine=keep\r\n[later]\r\nb=2\r\n"));
    {
        TGlobal s(path());
        s.DiscountAmount = QStringLiteral("12.5");
        QVERIFY(s.SaveSettings());
    }
    const QString text = readFile();
    QVERIFY(text.startsWith(QStringLiteral("; written by hand\r\n[other]\r\na=1\r\n[judge]\r\nstrleft=35\r\nmine=keep\r\n")));
    QVERIFY(text.endsWith(QStringLiteral("[later]\r\nb=2\r\n")));
    QVERIFY(text.contains(QStringLiteral("stryfje=12.5")));
    TGlobal again(path());
    QCOMPARE(again.DiscountAmount, QStringLiteral("12.5"));
    QCOMPARE(again.PrintLeftMargin, QStringLiteral("35"));
}

void TestGlobalSettings::gb2312TextRoundTrip()
{
    writeFile(QStringLiteral("[judge]\r\nserver_name=收银台服务器\r\n"));
    {
        TGlobal s(path());
        QCOMPARE(s.ServerName, QStringLiteral("收银台服务器"));
        s.BranchCode = QStringLiteral("分店");
    }
    QFile f(path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.contains(QByteArray::fromHex("b7d6b5ea")));  // 分店 in GB2312
    // The UTF-8 bytes must be absent, so the value was not written as UTF-8.
    QVERIFY(!bytes.contains(QStringLiteral("分店").toUtf8()));
}

void TestGlobalSettings::valuesTheFileCannotHoldAreKeptOut_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("problem");
    // Any line break (LF, CR or U+2028) is LineBreak, characters outside GB2312 are NotEncodable,
    // and Chinese with blanks passes.
    QTest::newRow("line feed and a key") << "db1\nstrqxmm=" << int(TGlobal::ValueProblem::LineBreak);
    QTest::newRow("carriage return") << "db1\r[Other]" << int(TGlobal::ValueProblem::LineBreak);
    QTest::newRow("line separator") << QStringLiteral("db1") + QChar(QChar::LineSeparator) + QStringLiteral("x")
                                    << int(TGlobal::ValueProblem::LineBreak);
    QTest::newRow("euro sign") << "kasse€" << int(TGlobal::ValueProblem::NotEncodable);
    QTest::newRow("emoji") << "db😀" << int(TGlobal::ValueProblem::NotEncodable);
    QTest::newRow("Chinese and blanks") << "收银台 一" << int(TGlobal::ValueProblem::None);
}

// A rejected value makes SaveSettings return false and leaves the file byte for byte as before; an
// accepted one reads back unchanged.
void TestGlobalSettings::valuesTheFileCannotHoldAreKeptOut()
{
    QFETCH(QString, server);
    QFETCH(int, problem);
    QCOMPARE(int(TGlobal::checkValue(server)), problem);
    {
        TGlobal s(path());
        s.ServerName = QStringLiteral("db0");
        QVERIFY(s.SaveSettings());
    }
    const QString before = readFile();
    TGlobal s(path());
    s.ServerName = server;
    const bool fits = problem == int(TGlobal::ValueProblem::None);
    QCOMPARE(s.SaveSettings(), fits);
    s.ServerName = QStringLiteral("db0");  // the destructor saves again
    TGlobal again(path());
    QCOMPARE(again.ServerName, fits ? server : QStringLiteral("db0"));
    if (!fits)
        QCOMPARE(readFile(), before);
    // Either way the list of keys is unchanged, so a value holding a line break and key text never
    // adds a line of its own.
    QCOMPARE(keysInOrder(readFile()), keysInOrder(before));
}

// The default cancel password is 517, held only as a hash, and that hash is what gets written.
void TestGlobalSettings::tableCancelPasswordIsKeptHashed()
{
    {
        TGlobal s(path());
        QVERIFY(core::verifyPassword(s.TableCancelPassword, QStringLiteral("517")));
    }
    QVERIFY(!readFile().contains(QStringLiteral("strqxmm=517")));
    // A file from before holds the plain text; it is read as that password.
    writeFile(QStringLiteral("[judge]\r\nstrqxmm=999\r\n"));
    TGlobal s(path());
    QVERIFY(core::verifyPassword(s.TableCancelPassword, QStringLiteral("999")));
    QVERIFY(!core::verifyPassword(s.TableCancelPassword, QStringLiteral("517")));
}

void TestGlobalSettings::unchangedSettingsLeaveTheFileAsItIs()
{
    { TGlobal first(path()); }
    const QString before = readFile();
    // A fixed UTC time set on the file, so any rewrite shows up as a changed modification time.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    auto setOld = [&] {
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    };
    setOld();
    QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    { TGlobal same(path()); }
    QCOMPARE(QFileInfo(path()).lastModified().toUTC(), old);
    QCOMPARE(readFile(), before);
    // Loading and dropping unchanged settings leaves the time and text alone but still removes the
    // read right for others set just above.
    QCOMPARE(QFile::permissions(path()) & QFileDevice::ReadOther, QFileDevice::Permissions());
    {
        TGlobal changed(path());
        changed.BranchCode = QStringLiteral("02");
    }
    // Changing one value makes the destructor rewrite the file.
    QVERIFY(QFileInfo(path()).lastModified().toUTC() != old);
    QCOMPARE(TGlobal(path()).BranchCode, QStringLiteral("02"));
}

void TestGlobalSettings::iniFileBesideTheProgram()
{
    const QString program = m_dir->filePath(QStringLiteral("Ledrova"));
    // The .ini name sits beside the program: a name without a suffix gets .ini added ("Ledrova" to
    // "Ledrova.ini"), and .exe is replaced ("Servona.exe" to "Servona.ini").
    QCOMPARE(TGlobal::iniFileNameFor(program), m_dir->filePath(QStringLiteral("Ledrova.ini")));
    QCOMPARE(TGlobal::iniFileNameFor(m_dir->filePath(QStringLiteral("Servona.exe"))), m_dir->filePath(QStringLiteral("Servona.ini")));
}

// The idle timeout is written in seconds and read as milliseconds (30 becomes 30000); 0 is kept; a
// value that is not a whole number of 0 or more falls back to that key's default.
void TestGlobalSettings::sessionTimeoutsFromTheFile_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QList<int>>("expected");  // idle-in-transaction ms, keepalive idle, interval, count
    QTest::newRow("none: the defaults") << QString() << QList<int>{10000, 10, 5, 3};
    QTest::newRow("as written") << "idle_in_transaction_timeout=30\r\nkeepalive_idle=20\r\nkeepalive_interval=2\r\n"
                                   "keepalive_count=4\r\n"
                                << QList<int>{30000, 20, 2, 4};
    QTest::newRow("0 turns the timeout off") << "idle_in_transaction_timeout=0\r\n" << QList<int>{0, 10, 5, 3};
    QTest::newRow("not a whole number of 0 or more") << "idle_in_transaction_timeout=ten\r\nkeepalive_idle=1.5\r\n"
                                                        "keepalive_count=-1\r\n"
                                                     << QList<int>{10000, 10, 5, 3};
}

void TestGlobalSettings::sessionTimeoutsFromTheFile()
{
    QFETCH(QString, lines);
    QFETCH(QList<int>, expected);
    // Each row's lines are appended to a [Judge] section that sets backend=postgres; only the four
    // session values are compared.
    writeFile(QStringLiteral("[Judge]\r\nbackend=postgres\r\n") + lines);
    const db::ConnectionSettings s = TGlobal(path()).connectionSettings();
    QCOMPARE((QList<int>{s.idleInTransactionTimeoutMs, s.keepaliveIdleSeconds, s.keepaliveIntervalSeconds,
                         s.keepaliveCount}),
             expected);
}

// Runs without a GUI application, since these tests build no widgets.
QTEST_GUILESS_MAIN(TestGlobalSettings)
#include "tst_globalsettings.moc"
