#pragma once

#include <QString>

// The GUI password that guards the configuration page and the data and delete
// requests, as the GUI store keeps it: never in clear, but as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" (PBKDF2 with HMAC-SHA-256,
// 16 random salt bytes, 32-byte hash).
class C_RJGuiPassword {
public:
    static constexpr unsigned ITERATIONS = 100000;
    // A stored value asking for more rounds than this is taken as malformed
    // rather than left to hold the GUI thread.
    static constexpr unsigned MAX_ITERATIONS = 10000000;

    // The stored form of a clear password, with a fresh salt; "" when the
    // hash cannot be computed.
    static QString Hash(const QString& clear);

    // Whether the typed text matches the stored value. "" means no password:
    // only an empty text matches. A hashed value is recomputed and compared in
    // constant time; a malformed one never matches (level-1 line). Any other
    // value is a clear one kept from an older version: compared in constant
    // time, and on a match *rehashed (when given) receives Hash(typed) for the
    // caller to store in its place.
    static bool Check(const QString& stored, const QString& typed, QString* rehashed = nullptr);
};
