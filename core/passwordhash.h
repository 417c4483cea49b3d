#pragma once
// Passwords of operators and member cards, and the shared secrets of the
// restaurant (table-cancel and manual-discount passwords), are stored as
// salted Argon2id hashes and checked in the program, never compared as text.

#include <QString>
#include <cstddef>

namespace core {

// What one hash costs: passes over the memory, and the memory in bytes.
struct PasswordHashCost {
    unsigned long long opsLimit = 0;
    std::size_t memLimit = 0;
};

// libsodium's interactive cost, which every hash made by the programs uses.
PasswordHashCost productionPasswordHashCost();
// The cost new hashes are made with.
PasswordHashCost passwordHashCost();
// Tests only: makes new hashes at another cost (the test suite hashes
// often). The programs never call it.
void setPasswordHashCostForTests(PasswordHashCost cost);

// A new hash of the password, in libsodium's self-describing text form; two
// calls with the same password give different texts.
QString hashPassword(const QString &password);
// Whether the password matches the stored hash. A stored value that is not a
// hash (empty, a placeholder) matches nothing.
bool verifyPassword(const QString &storedHash, const QString &password);
// Whether the text has the form of a stored hash.
bool looksLikePasswordHash(const QString &stored);
// Whether a stored hash was made at another cost than new hashes get; the
// login replaces it after the password has been verified.
bool passwordNeedsRehash(const QString &storedHash);

} // namespace core
