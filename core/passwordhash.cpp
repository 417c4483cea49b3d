/*
 * Hashes and checks passwords with libsodium's Argon2id string functions. The cost for new hashes
 * lives in two atomics that start at the interactive limits and change only through the test
 * setter; hashPassword reads them, passwordNeedsRehash compares a stored hash against them, and
 * verification uses the cost written in the hash itself. Each function that calls libsodium first
 * runs ensureSodium.
 */
#include "core/passwordhash.h"

#include <sodium.h>
#include <atomic>
#include <stdexcept>

namespace core {

namespace {
std::atomic<unsigned long long> g_opsLimit{crypto_pwhash_OPSLIMIT_INTERACTIVE};
std::atomic<std::size_t> g_memLimit{crypto_pwhash_MEMLIMIT_INTERACTIVE};

void ensureSodium()
{
    // sodium_init runs once; if it failed, every later call throws again, not only the first.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

PasswordHashCost productionPasswordHashCost()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashCost passwordHashCost()
{
    return {g_opsLimit.load(), g_memLimit.load()};
}

void setPasswordHashCostForTests(PasswordHashCost cost)
{
    // Clamped to libsodium's minimums, so a test asking for zero still gets a cost libsodium
    // accepts.
    g_opsLimit = qMax<unsigned long long>(cost.opsLimit, crypto_pwhash_OPSLIMIT_MIN);
    g_memLimit = qMax<std::size_t>(cost.memLimit, crypto_pwhash_MEMLIMIT_MIN);
}

QString hashPassword(const QString &password)
{
    ensureSodium();
    const PasswordHashCost cost = passwordHashCost();
    const QByteArray utf8 = password.toUtf8();
    // Sized for the longest text libsodium writes, its terminating zero included.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), size_t(utf8.size()), cost.opsLimit, cost.memLimit,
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
    // Values without the Argon2id prefix are refused before libsodium sees them.
    if (!looksLikePasswordHash(storedHash))
        return false;
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), size_t(utf8.size())) == 0;
}

bool passwordNeedsRehash(const QString &storedHash)
{
    if (!looksLikePasswordHash(storedHash))
        return false;
    ensureSodium();
    const PasswordHashCost cost = passwordHashCost();
    const QByteArray hash = storedHash.toLatin1();
    // 1: another cost; -1: not a hash libsodium can read (verification failed anyway).
    return crypto_pwhash_str_needs_rehash(hash.constData(), cost.opsLimit, cost.memLimit) == 1;
}

} // namespace core
