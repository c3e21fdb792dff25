#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The keys of the files that the next backup stores whatever their date and
// size: files found changed after a run stored them, where the date to the
// second and the size could not tell. A text file of the data folder
// ("arenvoyer.txt"), one key a line; a key leaves it once a run stored its file.
class C_RJResendList {
public:
    // Reads the list at `path` (none: empty).
    explicit C_RJResendList(QString path);

    const QSet<QString>& Keys() const { return m_keys; }
    // The run stored the file of this key.
    void Sent(const QString& key) { m_keys.remove(key); }
    void Add(const QStringList& keys);
    // Writes what is left (removes the file when nothing is); false when it
    // cannot be written.
    bool Save() const;

private:
    QString m_path;
    QSet<QString> m_keys;
};
