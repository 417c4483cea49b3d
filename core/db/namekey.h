#pragma once
// Names of statement parameters and result fields as hash keys. They are the
// program's own (the markers of its statements, the columns of its tables),
// never outside input, so they are hashed without Qt's per-process seed: the
// seeded string hash costs several times more, and a statement binds or
// reads dozens of names for every row.

#include <QHash>
#include <QString>

namespace db {

struct NameKey
{
    NameKey(const QString &name) : text(name) {}  // implicit, for lookups by name

    friend bool operator==(const NameKey &a, const NameKey &b) noexcept { return a.text == b.text; }

    QString text;
};

inline size_t qHash(const NameKey &key, size_t = 0) noexcept
{
    return qHash(QStringView(key.text), 0);
}

template <typename T>
using NameHash = QHash<NameKey, T>;

} // namespace db
