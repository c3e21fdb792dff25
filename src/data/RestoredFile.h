#pragma once

#include "platform/FileAt.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Where a restored file goes: the folder the restore starts from, reached
// through the links of its path as the user laid them out, and the path below
// it. Below that folder links are never followed, so that a link there (to
// elsewhere) cannot lead a write outside it: a restore to a chosen folder
// starts from that folder, one to a file's own place from the folder above
// the one chosen for the backup, below which the backup met no link.
struct S_RJRestoreTarget {
    QString base;        // ends with '/'
    QString relative;    // below base: '/'-separated names, no "." or ".."
    bool followLinks = false;

    QString Path() const { return base + relative; }
};

// A restored file on its way to its place: written under a short temporary
// name of the program's form in the target's folder (so that names of the
// longest length still restore, and a run killed meanwhile leaves a file that
// C_RJStagedFiles removes later), created 0600, and renamed over the target
// only once complete, with its mode and time. What is not put there is
// removed, so the target keeps what it held. Paths of any length are reached
// folder by folder.
class C_RJRestoredFile {
public:
    explicit C_RJRestoredFile(S_RJRestoreTarget target);
    ~C_RJRestoredFile();
    C_RJRestoredFile(const C_RJRestoredFile&) = delete;
    C_RJRestoredFile& operator=(const C_RJRestoredFile&) = delete;

    // Creates the missing folders and the temporary file; false, logged, when
    // either fails (a link on the way below the base included: "Lien refusé").
    bool Open();
    int Descriptor() const { return m_file.Get(); }
    // Gives the written file its mode and time and closes it, still under
    // its temporary name, so that it can be written ahead of its turn.
    // mode: the permission bits to give, or none for 0666 less the umask;
    // mtime: seconds since 1970, or none to keep the time of writing.
    bool Seal(std::optional<unsigned> mode, std::optional<qint64> mtime);
    // Renames the sealed file over the target.
    bool Put();
    // Renames the sealed file to the target unless something other than a
    // folder is there by then (made while the file was fetched): that stays
    // as it is, and the sealed file is removed with this object.
    enum class E_Put { Placed, Kept, Failed };
    E_Put PutIfAbsent();
    QString Path() const { return m_target.Path(); }

    // Whether something other than a folder is at the target, reached as Open reaches it.
    static bool Exists(const S_RJRestoreTarget& target);
    // A copy of the file at `source`, with its permissions, to be put over
    // `path` (absolute, its links followed); null when it cannot be staged
    // (Open's failures logged).
    static std::unique_ptr<C_RJRestoredFile> StageCopy(const QString& source, const QString& path);
    // Logs that a link stood at `path`, where a folder goes below a restore's
    // base, and was not followed.
    static void LogLinkRefused(const QString& path);

private:
    // Forgets the temporary name once the file is at the target.
    void Placed();

    S_RJRestoreTarget m_target;
    plat::UniqueFd m_folder;
    plat::UniqueFd m_file;
    QByteArray m_name;        // the target's name in its folder
    QByteArray m_temporary;   // the temporary name while not put in place
    bool m_sealed = false;    // written whole, ready to be put in place
};
