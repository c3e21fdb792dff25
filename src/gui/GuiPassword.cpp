/*
 * Turns a password into a salted PBKDF2 text and checks a typed password against a stored one.
 * Hash joins scheme, iterations, salt and hash with '$'; Check splits such a text, derives again
 * with the stored salt and iterations, and compares the results. A stored text without the scheme
 * prefix is compared as clear text, and on a match its hash is handed back to the caller.
 */
#include "gui/GuiPassword.h"

#include "base/Log.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>

// This header lacks the C++ guard of the others.
extern "C" {
#include <mbedtls/constant_time.h>
}
#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>
#include <mbedtls/sha256.h>

namespace {

const char kScheme[] = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// PBKDF2-HMAC-SHA-256 of the text's UTF-8 bytes; empty on failure.
QByteArray Pbkdf2(const QString& clear, const QByteArray& salt, unsigned iterations)
{
    const QByteArray password = clear.toUtf8();
    QByteArray hash(kHashBytes, '\0');
    mbedtls_md_context_t context;
    mbedtls_md_init(&context);
    // The final 1 asks for HMAC support, which PBKDF2 needs. A failed setup skips the derivation,
    // and the context is freed on either path.
    const bool done =
        mbedtls_md_setup(&context, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), 1) == 0
        && mbedtls_pkcs5_pbkdf2_hmac(&context, reinterpret_cast<const unsigned char*>(password.constData()),
                                     size_t(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                                     size_t(salt.size()), iterations, kHashBytes,
                                     reinterpret_cast<unsigned char*>(hash.data()))
               == 0;
    mbedtls_md_free(&context);
    return done ? hash : QByteArray();
}

// Compares in a time that depends on neither text: both are reduced to their
// SHA-256 first.
bool SameInConstantTime(const QByteArray& a, const QByteArray& b)
{
    // Digests have one fixed length, so texts of different lengths can be compared over the same
    // 32 bytes.
    unsigned char digestA[32];
    unsigned char digestB[32];
    if (mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(a.constData()), size_t(a.size()), digestA, 0) != 0
        || mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(b.constData()), size_t(b.size()), digestB, 0) != 0)
        return false;
    return mbedtls_ct_memcmp(digestA, digestB, sizeof digestA) == 0;
}

// Lower-case hex digits only, an even count of them.
bool DecodeHex(const QString& text, int bytes, QByteArray& out)
{
    if (text.size() != 2 * bytes)
        return false;
    // QByteArray::fromHex skips characters that are not hex digits, so they must be refused before
    // decoding.
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    out = QByteArray::fromHex(text.toLatin1());
    return true;
}

struct S_StoredHash {
    unsigned iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// On false, stored may be partly filled and must not be used. The scheme in parts[0] is left to
// the caller.
bool ParseStoredHash(const QStringList& parts, S_StoredHash& stored)
{
    if (parts.size() != 4)
        return false;
    const QString& iterations = parts[1];
    // At most 8 digits, so 99999999 is the largest value and toUInt cannot overflow.
    bool isNumber = !iterations.isEmpty() && iterations.size() <= 8;
    for (const QChar c : iterations)
        isNumber = isNumber && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!isNumber)
        return false;
    stored.iterations = iterations.toUInt();
    return stored.iterations > 0 && stored.iterations <= C_RJGuiPassword::MAX_ITERATIONS
           && DecodeHex(parts[2], kSaltBytes, stored.salt) && DecodeHex(parts[3], kHashBytes, stored.hash);
}

} // namespace

QString C_RJGuiPassword::Hash(const QString& clear)
{
    QByteArray salt(kSaltBytes, '\0');
    // Fills the 16 bytes as four quint32 words, so kSaltBytes must stay a multiple of 4. A fresh
    // salt gives the same password a different text each time.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + kSaltBytes));
    const QByteArray hash = Pbkdf2(clear, salt, ITERATIONS);
    if (hash.isEmpty()) {
        LogText(1, QStringLiteral("-Error-C_RJGuiPassword::Hash() > PBKDF2 failed"));
        return QString();
    }
    // Neither the scheme, the decimal number nor the hex digits contain '$', so splitting gives
    // back exactly four parts.
    return QLatin1String(kScheme) + QLatin1Char('$') + QString::number(ITERATIONS) + QLatin1Char('$')
           + QString::fromLatin1(salt.toHex()) + QLatin1Char('$') + QString::fromLatin1(hash.toHex());
}

bool C_RJGuiPassword::Check(const QString& stored, const QString& typed, QString* rehashed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    if (stored.startsWith(QLatin1String(kScheme) + QLatin1Char('$'))) {
        S_StoredHash parsed;
        // A malformed hash refuses the typed text rather than falling through to the clear-text
        // comparison.
        if (!ParseStoredHash(stored.split(QLatin1Char('$')), parsed)) {
            LogText(1, QStringLiteral("-Error-C_RJGuiPassword::Check() > the stored password is malformed"));
            return false;
        }
        // Uses the stored iteration count, so existing hashes still match after ITERATIONS
        // changes.
        const QByteArray computed = Pbkdf2(typed, parsed.salt, parsed.iterations);
        return !computed.isEmpty() && mbedtls_ct_memcmp(computed.constData(), parsed.hash.constData(), kHashBytes) == 0;
    }
    if (!SameInConstantTime(stored.toUtf8(), typed.toUtf8()))
        return false;
    // Written only after a clear-text match; on other paths the caller's string stays untouched.
    if (rehashed)
        *rehashed = Hash(typed);
    return true;
}
