#pragma once
// A Windows-style ini file kept line by line, so that saving changes only the
// keys that were set: section names match without regard to case, keys keep
// their place, new keys are added at the end of their section, and the text is
// read and written in a chosen legacy code page.

#include <QByteArray>
#include <QList>
#include <QString>

class IniFile
{
public:
    explicit IniFile(const QString &path, const QByteArray &encoding = QByteArrayLiteral("GB2312"));

    // Reads the file; a missing file leaves the document empty and is not an error.
    bool load();
    // Writes the document back, readable and writable by the owner only; a
    // document that is the file as loaded leaves the file as it is.
    bool save() const;

    const QString &path() const { return m_path; }
    // The value of a key, or the fallback when the key is missing. A key that is
    // present with an empty value gives the empty text.
    QString value(const QString &section, const QString &key, const QString &fallback = QString()) const;
    bool contains(const QString &section, const QString &key) const;
    // What keeps a value out of the file: a line break would end the line and
    // start another key; a character the code page cannot hold would be lost.
    enum class ValueProblem { None, LineBreak, NotEncodable };
    ValueProblem checkValue(const QString &value) const;

    // Replaces the key in place, or adds it to the section (created with the
    // name as given here when the file has no such section). A value with a
    // problem is refused: false, and the document stays as it was.
    bool setValue(const QString &section, const QString &key, const QString &value);

    QString text() const;

private:
    int findSection(const QString &section) const;
    int findKey(int sectionLine, const QString &key) const;
    int sectionEnd(int sectionLine) const;

    QString m_path;
    QByteArray m_encoding;
    QList<QString> m_lines;
    QByteArray m_onDisk;    // the file's bytes as loaded
    bool m_loaded = false;  // whether load() read the file
};
