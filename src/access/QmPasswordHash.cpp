/*
 * Wraps libsodium's Argon2id string functions and its random source. Every entry point first makes
 * sure the library is initialised. Passwords are converted to UTF-8 inside a holder that wipes the
 * bytes when it goes out of scope.
 */
#include "QmPasswordHash.h"

#include <sodium.h>

#include <QByteArray>
#include <algorithm>

#include "data_access/QmErrors.h"

namespace {

void RequireSodium() {
    // The result of sodium_init is fixed at first use. A failure is remembered, so every later
    // call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw EQmError(QStringLiteral("The password library could not be initialised."));
}

// The UTF-8 bytes of a password, wiped when the holder goes.
class TSecretBytes {
public:
    explicit TSecretBytes(const QString& text) : FBytes(text.toUtf8()) {}
    ~TSecretBytes() {
        // sodium_memzero wipes the UTF-8 copy before the QByteArray releases it; an empty array
        // holds nothing to wipe.
        if (!FBytes.isEmpty()) sodium_memzero(FBytes.data(), static_cast<size_t>(FBytes.size()));
    }
    TSecretBytes(const TSecretBytes&) = delete;
    TSecretBytes& operator=(const TSecretBytes&) = delete;

    const char* Data() const { return FBytes.constData(); }
    unsigned long long Size() const { return static_cast<unsigned long long>(FBytes.size()); }

private:
    QByteArray FBytes;
};

}  // namespace

namespace QmPasswordHash {

QString HashPassword(const QString& password) {
    RequireSodium();
    const TSecretBytes bytes(password);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, bytes.Data(), bytes.Size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw EQmError(QStringLiteral("There is not enough memory to hash a password."));
    }
    // crypto_pwhash_str writes an ASCII string ending in NUL, so a Latin-1 conversion keeps it
    // unchanged.
    return QString::fromLatin1(hash);
}

bool VerifyPassword(const QString& stored, const QString& password) {
    const QByteArray hash = stored.toLatin1();
    // A text that cannot fit in a hash string, or is empty, is refused without calling the
    // library. A null QString converts to an empty array.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    RequireSodium();
    const TSecretBytes bytes(password);
    return crypto_pwhash_str_verify(hash.constData(), bytes.Data(), bytes.Size()) == 0;
}

QString RandomPassword(int length) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    RequireSodium();
    for (;;) {
        QString password;
        for (int i = 0; i < length; ++i) {
            // randombytes_uniform picks evenly among the alphabet's characters; sizeof - 1 leaves
            // out the terminating NUL.
            password += QLatin1Char(kAlphabet[randombytes_uniform(sizeof(kAlphabet) - 1)]);
        }
        const bool hasDigit = std::any_of(password.cbegin(), password.cend(), isDigit);
        const bool hasLetter =
            std::any_of(password.cbegin(), password.cend(), [&](QChar c) { return !isDigit(c); });
        // A draw that is all letters or all digits is thrown away and drawn again. With a length
        // below 2 this loop never ends.
        if (hasDigit && hasLetter) return password;
    }
}

}  // namespace QmPasswordHash
