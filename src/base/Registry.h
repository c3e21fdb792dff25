#pragma once

// A narrow registry wrapper over the file-backed store, with the results of
// the Windows calls it stands for (0 success, 2 not found, 5 access denied,
// 6 invalid handle) and, when asked, its failures logged in French.

#include "platform/RegistryStore.h"

#include <QString>
#include <QStringList>

#include <memory>

class Registry;

// An opaque key handle: a hive, a key path and an access.
class RegKey {
public:
    bool IsOpen() const { return m_open; }

private:
    friend class Registry;
    QString m_hive;
    QString m_path;
    bool m_open = false;
    bool m_writable = false;
};

class Registry {
public:
    enum Result { kSuccess = 0, kNotFound = 2, kAccessDenied = 5, kInvalidHandle = 6 };

    Registry();
    ~Registry();

    // The predefined handle of a hive ("HKEY_CURRENT_USER" ...); a closed
    // handle for any other name.
    static RegKey HiveKey(const QString& hiveName);

    void SetReportErrors(bool on) { m_reportErrors = on; }
    bool ReportErrors() const { return m_reportErrors; }
    int GetLastResult() const { return m_lastResult; }
    qint64 GetLastValueSize() const { return m_lastSize; }

    bool OpenKey(const QString& hiveName, const QString& keyPath, RegKey& key);
    // Opens keyPath below an open or predefined key for reading; "" opens the key itself.
    bool OpenKeyRead(const RegKey& parent, const QString& keyPath, RegKey& key);
    // The value's data followed by a NUL byte; null and success false when missing.
    std::unique_ptr<char[]> ReadValue(const RegKey& key, const QString& valueName, bool& success);
    // Stores the text's bytes (without its NUL) under the type name; an unknown
    // type name is taken as "REG_NONE".
    bool WriteValue(const RegKey& key, const QString& valueName, const QString& typeName, const char* text);
    bool DeleteValue(const QString& hiveName, const QString& keyPath, const QString& valueName);
    bool CreateKey(const QString& hiveName, const QString& keyPath, RegKey& key);
    // Deletes a key that has no sub-keys.
    bool DeleteKey(const QString& hiveName, const QString& keyPath);
    bool CloseKey(RegKey& key);
    // Names (at most 255 characters) of the key's sub-keys.
    QStringList EnumSubKeys(const RegKey& key);

private:
    bool Finish(plat::RegistryResult result, int errorCode);
    void Report(int errorCode);

    plat::RegistryStore m_store;
    bool m_reportErrors = false;
    int m_lastResult = kSuccess;
    qint64 m_lastSize = 0;
};
