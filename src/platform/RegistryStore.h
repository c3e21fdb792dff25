#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace plat {

struct RegistryValue {
    QString type;       // type name, e.g. "REG_SZ"
    QByteArray data;
};

// One hive in memory. Key paths are '\'-separated ("" is the hive's root);
// key and value names compare without regard to case and keep their case.
// The value name "" is the key's default value.
class RegistryHive {
public:
    RegistryHive();

    // The text of a hive file; nullopt when it does not parse.
    static std::optional<RegistryHive> Parse(const QByteArray& text);
    QByteArray Serialize() const;

    bool HasKey(const QString& key) const;
    // Sub-key names, ordered without regard to case; nullopt when the key is missing.
    std::optional<QStringList> SubKeys(const QString& key) const;
    const RegistryValue* Value(const QString& key, const QString& name) const;
    // Value names in the order they were first written; nullopt when the key is missing.
    std::optional<QStringList> ValueNames(const QString& key) const;

    bool CreateKey(const QString& key);            // with its parents; false when it existed
    bool SetValue(const QString& key, const QString& name, const RegistryValue& value);  // key must exist
    bool RemoveValue(const QString& key, const QString& name);
    bool RemoveKey(const QString& key);            // only a key without sub-keys, never the root

private:
    struct Key {
        QString path;                                       // as first written
        QList<std::pair<QString, RegistryValue>> values;    // in order of writing
    };
    static QString Fold(const QString& key);
    Key* Find(const QString& key);
    const Key* Find(const QString& key) const;

    std::map<QString, Key> m_keys;   // by folded path
};

enum class RegistryResult { Ok = 0, NotFound = 2, AccessDenied = 5 };

// The file-backed registry: one file per hive, <folder>/<HIVE>.reg. Writes
// replace the file atomically under flock on <HIVE>.lock after reading it
// afresh, so concurrent writers in several processes all land; reads reload
// the file whenever it changed. A file that does not parse is renamed
// <HIVE>.reg.bad, logged, and read as an empty hive. One object per thread.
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
    template <typename Change>
    RegistryResult Modify(const QString& hive, Change change);

    QString m_folder;
    std::map<QString, std::unique_ptr<Cached>> m_cache;
};

} // namespace plat
