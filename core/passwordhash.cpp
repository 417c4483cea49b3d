#include "passwordhash.h"

#include <sodium.h>
#include <stdexcept>

namespace core {

namespace {
// Interactive limits: fast enough for a login, slow enough for a stolen table.
// Kept below libsodium's interactive default on memory so the test suite,
// which hashes often, stays quick.
constexpr unsigned long long OpsLimit = 2;
constexpr size_t MemLimit = 8 * 1024 * 1024;

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), size_t(utf8.size()), OpsLimit, MemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool looksLikePasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool verifyPassword(const QString &storedHash, const QString &password)
{
    if (!looksLikePasswordHash(storedHash))
        return false;
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), size_t(utf8.size())) == 0;
}

} // namespace core
