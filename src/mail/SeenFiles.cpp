/*
 * Remembers which file stood at each path when it was looked at, so that a later read can be held
 * against it. SeeRegularFile takes the identity from the file system, Add stores it under its
 * path, and Of hands it back. ToFields and FromFields turn the entries into a flat list of texts
 * and back, in the same order.
 */
#include "mail/SeenFiles.h"

#include "base/Log.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

const C_RJSeenFiles::Entry* C_RJSeenFiles::Find(const QString& path) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const Entry& entry) { return entry.path == path; });
    // The pointer leads into m_entries, so it must not be kept across an Add.
    return found == m_entries.end() ? nullptr : &*found;
}

void C_RJSeenFiles::Add(const QString& path, const plat::FileIdentity& identity)
{
    if (!Find(path))
        m_entries.append({path, identity});
}

plat::FileIdentity C_RJSeenFiles::Of(const QString& path) const
{
    const Entry* entry = Find(path);
    return entry ? entry->identity : plat::FileIdentity();
}

QStringList C_RJSeenFiles::ToFields() const
{
    QStringList fields;
    for (const Entry& entry : m_entries)
        fields << entry.path << entry.identity.ToText();
    return fields;
}

C_RJSeenFiles C_RJSeenFiles::FromFields(const QStringList& fields)
{
    C_RJSeenFiles files;
    // Going through Add means that, of two pairs with the same path, the first wins.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
        files.Add(fields[i], plat::FileIdentity::FromText(fields[i + 1]));
    return files;
}

bool SeeRegularFile(const QString& path, plat::FileIdentity& identity, bool& unexaminable)
{
    struct stat st;
    // stat follows links: a link to a regular file is accepted, with the identity of its target.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return false;
        identity = plat::FileIdentity::Of(st);
        return true;
    }
    // Taken at once, since building and logging the message may change errno.
    const int error = errno;
    // A missing file is an ordinary answer and is not logged. `unexaminable` is never cleared
    // here, so one flag can gather the result of several calls.
    if (error != ENOENT) {
        LogText(1, QStringLiteral("-Error-Impossible d'examiner ") + path + SystemReasonTail(error));
        unexaminable = true;
    }
    return false;
}
