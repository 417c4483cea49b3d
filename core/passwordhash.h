#pragma once
// Passwords of operators and member cards, and the shared secrets of the
// restaurant (table-cancel and manual-discount passwords), are stored as
// salted Argon2id hashes and checked in the program, never compared as text.

#include <QString>

namespace core {

// A new hash of the password, in libsodium's self-describing text form; two
// calls with the same password give different texts.
QString hashPassword(const QString &password);
// Whether the password matches the stored hash. A stored value that is not a
// hash (empty, a placeholder) matches nothing.
bool verifyPassword(const QString &storedHash, const QString &password);
// Whether the text has the form of a stored hash.
bool looksLikePasswordHash(const QString &stored);

} // namespace core
