/*
 * IniFile keeps the file as a list of text lines, decoded with the chosen encoding, or the local
 * 8-bit one when no decoder exists for that name. Edits change lines in place, so comments, order
 * and unknown lines survive. Sections and keys are found by scanning for trimmed, case-insensitive
 * names, and a section runs up to the next section line. load must come before value or setValue
 * see any content. save writes the lines back with CRLF endings through QSaveFile, and skips the
 * write when the bytes equal those loaded.
 */
#include "platform/inifile/inifile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

IniFile::IniFile(const QString &path, const QByteArray &encoding) : m_path(path), m_encoding(encoding) {}

// The value a key line holds: the text after its first '=', trimmed.
static QString lineValue(const QString &line)
{
    // findKey only returns lines with a name before an '=', so the text after it is always the
    // value.
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

static bool isSectionLine(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool IniFile::load()
{
    // State is reset first. A missing file then leaves an empty document that setValue can fill,
    // and m_loaded stays false so that save creates the file.
    m_lines.clear();
    m_onDisk.clear();
    m_loaded = false;
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    m_onDisk = f.readAll();
    m_loaded = true;
    QStringDecoder decode(m_encoding.constData());
    QString text = decode.isValid() ? decode.decode(m_onDisk) : QString::fromLocal8Bit(m_onDisk);
    // CRLF becomes LF before the split, so a line never ends in a '\r' taken from a Windows line
    // end.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split(u'\n');
    // A final newline leaves one empty last element after the split. Dropping it keeps text() from
    // adding a blank line on every save.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    return true;
}

QString IniFile::text() const
{
    QString out;
    for (const QString &line : m_lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

bool IniFile::save() const
{
    QStringEncoder encode(m_encoding.constData());
    const QString t = text();
    const QByteArray bytes = encode.isValid() ? QByteArray(encode.encode(t)) : t.toLocal8Bit();
    // The same bytes as the file holds: nothing is written (no new file, no
    // wait for the disk), only the rights are made the owner's.
    if (!(m_loaded && bytes == m_onDisk)) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves the old file as it was.
        QSaveFile f(m_path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(bytes);
        if (!f.commit())
            return false;
    }
    // Rights are set even when nothing was written, so an unchanged file still ends up owner-only.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

int IniFile::findSection(const QString &section) const
{
    QString name;
    for (int i = 0; i < m_lines.size(); ++i) {
        // The first matching section wins; a later section of the same name is never read or
        // changed.
        if (isSectionLine(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    // Answers the index of the next section line, or the line count when the section is the last
    // one.
    while (i < m_lines.size() && !isSectionLine(m_lines[i]))
        ++i;
    return i;
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        const QString &line = m_lines[i];
        const int eq = line.indexOf(u'=');
        // eq > 0 skips lines with no '=' and lines that begin with one; the first matching key in
        // the section wins.
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const int s = findSection(section);
    const int k = s >= 0 ? findKey(s, key) : -1;
    if (k < 0)
        return fallback;
    return lineValue(m_lines[k]);
}

IniFile::ValueProblem IniFile::checkValue(const QString &value) const
{
    // A line break would split the value over several lines, and the next load would read the rest
    // as new lines.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case u'\v':
        case u'\f':
        case 0x85:
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            return ValueProblem::LineBreak;
        default:
            break;
        }
    }
    // What the code page cannot hold comes back changed.
    QStringEncoder encode(m_encoding.constData());
    // Without a valid encoder, save falls back to local 8-bit, which this check does not test.
    if (!encode.isValid())
        return ValueProblem::None;
    const QByteArray bytes = encode.encode(value);
    QStringDecoder decode(m_encoding.constData());
    const QString back = decode.decode(bytes);
    // A character the code page lacks is replaced or flagged on the way out, so the decoded text
    // differs from the value.
    return encode.hasError() || decode.hasError() || back != value ? ValueProblem::NotEncodable : ValueProblem::None;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    int s = findSection(section);
    const int k = s >= 0 ? findKey(s, key) : -1;
    // A key that holds this value already stays as it is: the file holds the
    // value, so there is nothing to check or to change (settings are set back
    // key by key at every exit).
    if (k >= 0 && lineValue(m_lines[k]) == value)
        return true;
    // Section and key are checked as well, because they are written into lines in the same way.
    if (checkValue(value) != ValueProblem::None || checkValue(section) != ValueProblem::None
        || checkValue(key) != ValueProblem::None)
        return false;
    if (s < 0) {
        // The new section is appended at the end, so sectionEnd(s) is the line count and the key
        // lands right after the header.
        m_lines << u'[' + section + u']';
        s = int(m_lines.size()) - 1;
    }
    const QString line = key + u'=' + value;
    if (k >= 0) {
        m_lines[k] = line;
        return true;
    }
    // After the last non-blank line of the section.
    int at = sectionEnd(s);
    // Trailing blank lines of the section are stepped over, so the new key joins the section's
    // keys and the blank stays before the next section. With "[A]", "x=1", "", "[B]", the key goes
    // in at index 2.
    while (at > s + 1 && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
    return true;
}
