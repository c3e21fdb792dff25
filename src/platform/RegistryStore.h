#pragma once

#include "platform/RegistryHive.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace plat {

enum class RegistryResult { Ok = 0, NotFound = 2, AccessDenied = 5 };

// The file-backed registry: one file per hive, <folder>/<HIVE>.reg. Writes
// replace the file atomically under flock on <HIVE>.lock after reading it
// afresh, so concurrent writers in several processes all land; reads reload
// the file whenever it changed. A file that does not parse is renamed
// <HIVE>.reg.bad, logged, and read as an empty hive. Without a file,
// HKEY_CLASSES_ROOT reads as the system's file types (MimeClassesHive). One
// object per thread.
class RegistryStore {
public:
    explicit RegistryStore(const QString& folder = DefaultFolder());
    ~RegistryStore();

    static QString DefaultFolder();                 // <platform root>/registry/
    // "HKEY_CURRENT_USER", "HKEY_USERS", "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_CONFIG",
    // "HKEY_CLASSES_ROOT", compared whole and case-sensitive.
    static bool IsHiveName(const QString& hive);

    bool KeyExists(const QString& hive, const QString& key);
    std::optional<RegistryValue> ReadValue(const QString& hive, const QString& key, const QString& name);
    RegistryResult SubKeys(const QString& hive, const QString& key, QStringList* names);
    // The key's value names in the order they were first written.
    RegistryResult ValueNames(const QString& hive, const QString& key, QStringList* names);

    RegistryResult CreateKey(const QString& hive, const QString& key);
    RegistryResult WriteValue(const QString& hive, const QString& key, const QString& name,
                              const RegistryValue& value);
    RegistryResult DeleteValue(const QString& hive, const QString& key, const QString& name);
    RegistryResult DeleteKey(const QString& hive, const QString& key);

private:
    struct Cached;
    const RegistryHive* Current(const QString& hive);
    const RegistryHive* CurrentFile(const QString& hive);
    template <typename Change>
    RegistryResult Modify(const QString& hive, Change change);

    QString m_folder;
    std::map<QString, std::unique_ptr<Cached>> m_cache;
};

} // namespace plat
