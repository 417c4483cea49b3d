// The ini reader on any file: loading never fails on content, a key set is
// read back as set, and the saved document loads again to the same values.

#include "fuzz/fuzzinput.h"
#include "platform/inifile/inifile.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// One folder serves every run. The static is built on the first call and removed when the process
// ends, so each input overwrites the same file.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Truncate empties what the previous input left, so the file holds exactly these bytes. A failed
// open aborts, because without the file nothing can be checked.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(content);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = folder().filePath(QStringLiteral("fuzz.ini"));
    writeFile(path, fuzz::bytes(data, size));

    IniFile ini(path);
    if (!ini.load())
        fuzz::fail("load of an existing file", path);
    // Reading a key from raw content exercises the lookup on any line shape. Its result is not
    // compared, only kept from being flagged as unused.
    const QString before = ini.value(QStringLiteral("Judge"), QStringLiteral("backend"));
    const QString kept = ini.value(QStringLiteral("Judge"), QStringLiteral("server_name"));

    const QString value = QStringLiteral("postgres");
    if (!ini.setValue(QStringLiteral("Judge"), QStringLiteral("backend"), value))
        fuzz::fail("setValue of a plain value", ini.text());
    if (ini.value(QStringLiteral("Judge"), QStringLiteral("backend")) != value)
        fuzz::fail("value read back as set", ini.text());
    if (!ini.save())
        fuzz::fail("save", path);

    // A second object reads the saved bytes from disk, so the check covers the encoding and CRLF
    // endings that save produced, not just the lines in memory.
    IniFile again(path);
    again.load();
    if (again.value(QStringLiteral("Judge"), QStringLiteral("backend")) != value)
        fuzz::fail("value after save and load", again.text());
    if (again.value(QStringLiteral("Judge"), QStringLiteral("server_name")) != kept)
        fuzz::fail("untouched key kept through save and load", again.text());
    Q_UNUSED(before);
    return 0;
}
