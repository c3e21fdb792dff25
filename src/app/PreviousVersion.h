#pragma once

#include "base/Registry.h"
#include "platform/SharedLibrary.h"

#include <QByteArray>
#include <QString>

// What the previous version of the program left behind: its settings under
// one registry key of the current user, and secrets that only the outside
// library libRJDCrypt.so can turn back into clear text.

// The previous version's registry key, opened for reading for the object's lifetime.
class C_RJOldSettings {
public:
    C_RJOldSettings();
    ~C_RJOldSettings();
    C_RJOldSettings(const C_RJOldSettings&) = delete;
    C_RJOldSettings& operator=(const C_RJOldSettings&) = delete;

    // False when the key is absent: every read then fails.
    bool IsOpen() const { return m_key.IsOpen(); }
    // The value's bytes (up to its first NUL); false when it is absent.
    bool Read(const char* name, QByteArray& value);

private:
    Registry m_registry;
    RegKey m_key;
};

// The export "cryptstring" of libRJDCrypt.so in the program folder, loaded for
// the object's lifetime.
class C_RJCryptString {
public:
    explicit C_RJCryptString(const QString& installPath);

    // False when the library or its export is missing: nothing can be deciphered.
    bool IsAvailable() const { return m_cryptString != nullptr; }
    // The clear text of a stored secret ("" when the library is missing or refuses it).
    QByteArray Clear(const QByteArray& stored) const;

private:
    using CryptStringFunction = const char* (*)(int mode, const char* stored);

    plat::SharedLibrary m_library;
    CryptStringFunction m_cryptString = nullptr;
};
