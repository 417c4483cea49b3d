// The map of the back office's windows, docs/windows.md, against the program:
// every window the registry can open has its row, each row's file builds that
// window, and the menu commands named are the ones that open it.

#include "apps/ledrova/backofficewindows.h"
#include "core/commandtable.h"
#include "core/ui/windowregistry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One row of the map's table, keyed elsewhere by window class: the file cell loses its backticks,
// while purpose and commands are kept trimmed but otherwise as written, so commands can be
// compared to the text commandsOpening builds.
struct MapRow {
    QString file;
    QString purpose;
    QString commands;
};

// Paths resolve against the source tree compiled in as RESTAURANT_SOURCE_DIR, so the map and the
// headers are read from the sources rather than from the build directory.
QString sourcePath(const QString &relative) { return QDir(QStringLiteral(RESTAURANT_SOURCE_DIR)).filePath(relative); }

QString unquoted(QString cell)
{
    // Removes every backtick, not only the outer pair, then trims: " `TFormtc` " becomes
    // "TFormtc".
    return cell.remove(u'`').trimmed();
}

// The rows of the table in the map, by window class.
QMap<QString, MapRow> readMap()
{
    QFile file(sourcePath(u"docs/windows.md"_s));
    // An unreadable map yields an empty map, which initTestCase reports as a failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, MapRow> rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        // Only rows whose first cell opens with a backtick count; the header and separator lines
        // of the table are skipped here.
        if (!line.startsWith(u"| `"_s))
            continue;
        // Drops the outer pipes before splitting; a row with a pipe inside a cell splits into more
        // than four cells and is skipped.
        const QStringList cells = line.mid(1, line.size() - 2).split(u'|');
        if (cells.size() != 4)
            continue;
        // A class named twice keeps its later row, as QMap::insert replaces the value.
        rows.insert(unquoted(cells[0]), {unquoted(cells[1]), cells[2].trimmed(), cells[3].trimmed()});
    }
    return rows;
}

// "`s_ctsz` 餐台设置, ..." for the commands that open the class; "—" for none.
QString commandsOpening(const QString &windowClass)
{
    // Commands are gathered in menu order, then item order, so the map must list them in that same
    // order to compare equal.
    QStringList names;
    for (const core::CommandMenu &menu : core::commandMenus())
        for (const core::CommandItem &item : menu.items)
            if (item.windowClass == windowClass)
                names << u"`%1` %2"_s.arg(item.name, item.caption);
    return names.isEmpty() ? u"—"_s : names.join(u", "_s);
}

} // namespace

class TestWindowMap : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyRegisteredWindowIsMapped_data();
    void everyRegisteredWindowIsMapped();
    void everyMappedWindowIsRegistered();

private:
    // Filled once in initTestCase and read by both tests in each direction.
    QMap<QString, MapRow> m_map;
};

void TestWindowMap::initTestCase()
{
    ledrova::registerBackOfficeWindows();
    m_map = readMap();
    QVERIFY2(!m_map.isEmpty(), "docs/windows.md has no table of windows");
}

void TestWindowMap::everyRegisteredWindowIsMapped_data()
{
    QTest::addColumn<QString>("windowClass");
    for (const QString &windowClass : core::WindowRegistry::instance().windowClasses())
        QTest::newRow(qPrintable(windowClass)) << windowClass;
}

void TestWindowMap::everyRegisteredWindowIsMapped()
{
    QFETCH(QString, windowClass);
    QVERIFY2(m_map.contains(windowClass),
             qPrintable(u"%1 is registered but has no row in docs/windows.md: add one"_s.arg(windowClass)));
    const MapRow row = m_map.value(windowClass);
    QVERIFY2(!row.purpose.isEmpty(), "the row says nothing of what the window does");

    // The file, or the header beside it, declares the class.
    QVERIFY2(QFile::exists(sourcePath(row.file)), qPrintable(u"no file %1"_s.arg(row.file)));
    // section drops only the last extension: "tables/ui/tc.cpp" gives "tables/ui/tc.h".
    QFile header(sourcePath(row.file.section(u'.', 0, -2) + u".h"_s));
    QVERIFY2(header.open(QIODevice::ReadOnly), qPrintable(u"no header beside %1"_s.arg(row.file)));
    // The multiline anchor needs the declaration at a line start; \b keeps TFormtc from matching a
    // longer class name.
    const QRegularExpression declaration(u"^class %1\\b"_s.arg(windowClass), QRegularExpression::MultilineOption);
    QVERIFY2(declaration.match(QString::fromUtf8(header.readAll())).hasMatch(),
             qPrintable(u"%1 does not declare %2"_s.arg(header.fileName(), windowClass)));

    QCOMPARE(row.commands, commandsOpening(windowClass));
}

void TestWindowMap::everyMappedWindowIsRegistered()
{
    const QStringList registered = core::WindowRegistry::instance().windowClasses();
    // The reverse check: a row left in the map for a class the registry no longer provides fails
    // here.
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it)
        QVERIFY2(registered.contains(it.key()),
                 qPrintable(u"docs/windows.md names %1, which the registry does not provide"_s.arg(it.key())));
}

QTEST_MAIN(TestWindowMap)
#include "tst_windowmap.moc"
