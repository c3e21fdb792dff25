#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <deque>
#include <utility>
#include <vector>

// A settings store: an ordered list of key=value entries kept in memory and
// saved as UTF-8 lines "key=value\n", plainly or as an enciphered buffer.
// The enciphered text ends with a check line, "#sha256=" and the SHA-256 (hex)
// of the lines before it, without a line feed: a text that does not end with
// a line feed must pass that check to be read, and one that does is a store
// written without it (before the check existed, or written back by a version
// that read the check line as a setting, which is then dropped). Entries are
// never removed and keep their place. Every operation takes the store's lock, and references from Value
// stay valid while entries are added.
class C_RJConfigFile {
public:
    explicit C_RJConfigFile(const QString& fileName = QString());

    // The value of key; a missing key is added with an empty value first (and
    // is then saved as "key="). Keys compare case-sensitively.
    QString& Value(const QString& key);
    QString Get(const QString& key) const;                   // a copy; "" for a missing key, not added
    bool Contains(const QString& key) const;
    void Set(const QString& key, const QString& value);

    void SetFileName(const QString& fileName);
    QString FileName() const;

    // Writes the file through a temporary file renamed into place. An entry
    // whose key holds '=' or a line break, or whose value holds a line break,
    // would not read back: it is left out and logged, the others are written,
    // and the result is false. With no entry to write (an empty enciphered
    // store, or every entry refused) the file stays unchanged.
    bool Save(bool enciphered);
    // The bytes Save would write, with the same refusals; nothing is written.
    bool ToBytes(QByteArray& bytes, bool enciphered) const;
    // Reads the file over the present entries; keys it does not name keep their
    // values. A file that cannot be read or deciphered, or whose check fails,
    // is renamed aside to "<name>.bad-yyyyMMdd-HHmmss", its entries are left
    // unread, and false is returned.
    bool Load(bool enciphered);
    // The name the last Load put an unreadable file aside under; "" when it
    // read the file, found none, or could not move it.
    QString KeptAside() const;
    // The entries of the text the last Load kept aside because it failed its
    // check, for the caller to judge line by line; empty after any other Load.
    std::vector<std::pair<QString, QString>> UncheckedEntries() const;
    // The parsing half of Load, on bytes already read: false when enciphered
    // bytes do not decipher or fail their check.
    bool LoadFromBytes(const QByteArray& bytes, bool enciphered);

private:
    struct Entry {
        QString key;
        QString value;
    };

    QString& ValueLocked(const QString& key);
    bool BytesLocked(QByteArray& bytes, bool enciphered) const;
    bool SaveLocked(bool enciphered);
    bool LoadLocked(bool enciphered);
    // "" when the bytes were read, else why not.
    QString ParseLocked(const QByteArray& bytes, bool enciphered);
    void KeepAside(const QString& why);

    mutable QMutex m_mutex;
    std::deque<Entry> m_entries;                             // node-stable: Value's references survive appends
    QHash<QString, Entry*> m_index;
    QString m_fileName;
    QString m_keptAside;
    std::vector<std::pair<QString, QString>> m_unchecked;
};
