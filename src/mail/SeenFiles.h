#pragma once

#include "platform/FileIdentity.h"

#include <QList>
#include <QString>
#include <QStringList>

// The files a save reads besides the mailbox, each with the identity the scan
// saw at its path: an Eudora message's attachments and embedded pictures, the
// files of Eudora's address book. Lists and records carry them as fields,
// path and identity in turn.
class C_RJSeenFiles {
public:
    struct Entry {
        QString path;
        plat::FileIdentity identity;
    };

    // A path held already keeps its entry.
    void Add(const QString& path, const plat::FileIdentity& identity);
    // The identity seen at `path`; unknown when the scan saw no file there.
    plat::FileIdentity Of(const QString& path) const;
    const QList<Entry>& Entries() const { return m_entries; }

    QStringList ToFields() const;
    // An odd last field is left out.
    static C_RJSeenFiles FromFields(const QStringList& fields);

private:
    const Entry* Find(const QString& path) const;

    QList<Entry> m_entries;
};

// Looks at the file at `path` for a save to read later: true, with its
// identity, when it is a regular file (a FIFO or a device would hang the
// read); false when it is missing or something else. Something there that
// cannot be looked at sets `unexaminable` and is logged.
bool SeeRegularFile(const QString& path, plat::FileIdentity& identity, bool& unexaminable);
