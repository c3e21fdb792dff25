#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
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

} // namespace plat
