// Password hashes of the suite's user table: Argon2id strings in libsodium's
// crypto_pwhash_str format ("$argon2id$v=19$m=...,t=...,p=1$salt$hash"),
// made with the interactive limits. The PostgreSQL extension qm_password
// makes and checks the same strings, so either side verifies the other's.
//
// Thread-safe.
#pragma once

#include <QString>

namespace QmPasswordHash {

// A new salted hash of Password (its UTF-8 bytes). Throws EQmError when the
// library cannot be initialised or runs out of memory.
QString HashPassword(const QString& password);

// True when Stored is a hash of Password. A null or empty Stored, or a text
// that is no hash, never verifies.
bool VerifyPassword(const QString& stored, const QString& password);

// A random password of Length characters from "A"-"Z" and "0"-"9" with at
// least one letter and one digit (libsodium's random source).
// REQUIRES: Length >= 2.
QString RandomPassword(int length);

}  // namespace QmPasswordHash
