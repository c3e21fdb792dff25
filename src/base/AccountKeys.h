#pragma once

#include <QString>

#include <utility>
#include <vector>

class C_RJConfigFile;

// The account's identity and the keys of its file cipher in the core
// settings: "serial" (with "login", its copy), "clef1" and "clef2", which the
// service hands out once, when it provisions the program.
class C_RJAccountKeys {
public:
    // True when the store holds the account and both keys.
    static bool Present(const C_RJConfigFile& store);
    // True when it holds both keys: no backup or restore runs without them,
    // as every file would fail its cipher.
    static bool CipherKeysPresent(const C_RJConfigFile& store);
    // Takes the account from the entries of a store that failed its check,
    // all four or none: only when each is there once (the login at most), the
    // serial is an account name and the login empty or equal to it, and both keys are
    // non-empty text
    // without a sign of damage (an undecodable byte, a control character).
    // False, with the store unchanged, when they cannot be trusted.
    static bool Salvage(C_RJConfigFile& store, const std::vector<std::pair<QString, QString>>& unchecked);
};
