#pragma once
// Helpers that turn a fuzzer's bytes into the inputs of the parsers.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Text as a person or a file would give it: the bytes read as UTF-8.
inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(bytes(data, size));
}

// Stops the run loudly: a broken property is a finding like a crash.
[[noreturn]] inline void fail(const char *what, const QString &input)
{
    std::fprintf(stderr, "property broken: %s on input \"%s\"\n", what, qPrintable(input));
    std::abort();
}

} // namespace fuzz
