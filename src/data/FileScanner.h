#pragma once

#include "data/ConvertedSize.h"
#include "data/ToolScan.h"
#include "platform/FileIdentity.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

#include <sys/stat.h>

class FilterLine;
class StringFile;
namespace plat {
class DirLister;
}

// Turns the user's selection file and filter file into a container of the
// files to back up (C_RJDataFileContainer), with their count and total size.
//
// Drives are mount points. A walk enters a mount only when it is an allowed
// drive, never follows a link, and takes only regular files. Extensions match
// whatever their letter case. Files that would be taken but whose paths the
// '|'- and line-based records cannot carry, folders of such names inside the
// selection, and what the selection holds but the scan cannot read (folders
// that cannot be listed or whose listing breaks off, entries whose status
// cannot be read, ticked folders and files that are not there or lie on a
// drive left out), are skipped, logged and listed in GetSkipped(); other such
// names are passed over with a note in the log. Mail lines of the selection
// file are left to the mail scanners.
class C_RJFileScanner : public C_RJToolScan, public I_RJConvertedSize {
public:
    C_RJFileScanner();
    ~C_RJFileScanner() override;

    // Reads both files. allowedDrive: the drive kinds besides the fixed ones
    // (','-separated). sizeSource: null for the file's own size.
    void Init(const QString& selectionPath, const QString& filterPath, const QString& allowedDrive,
              bool keepEmpty, I_RJConvertedSize* sizeSource);

    void AddExclusion(const QString& path);
    // Kept only when the folder lies on an allowed drive: false otherwise.
    bool AddFolder(const QString& path);
    void AddFilter(const FilterLine& filter);
    // The path (no trailing '/') is an excluded file or folder.
    bool IsExcluded(const QString& path) const;

    void Scan() override;
    // Walks a folder (ending with '/').
    void ScanDossier(const QString& folder, bool selected);

    // The file's size when it is an existing file, else 0.
    qint64 GetConvertedSize(const QString& path) override;

    // The names skipped because the records cannot carry them, and the
    // selected folders and files that could not be read whole (folders without
    // their '/'), as logged.
    StringFile& GetSkipped() { return *m_skipped; }

private:
    void ReadSelection(const QString& path);
    void ReadFilters(const QString& path);
    void AddSelectionLine(const QString& line);
    void ScanSelectedFile(const QString& path);
    // carriable: the records can carry the folder's path.
    void Walk(plat::DirLister& lister, QByteArray& folderBytes, const QString& folder, bool selected,
              bool carriable);
    bool EntersMount(const QString& folderWithSlash) const;
    // Counts a file that is taken, and lists it outside counting mode, with
    // the identity of the folder that holds it (`folder`).
    void TakeFile(const QString& path, const struct stat& st, bool walking, const plat::FileIdentity& folder);
    // A name the records cannot carry, of nothing the scan takes.
    void PassOverName(const QByteArray& path);
    // A file or folder a restore stages (C_RJStagedFiles): never the user's.
    void LeaveStaged(const QByteArray& path);
    void SkipName(const QByteArray& path);
    // A ticked folder (ending with '/') or file that is not there, is no
    // longer what was ticked, or lies on a drive the scan leaves out: logged
    // and listed in GetSkipped(), so that the run names it.
    void NameMissing(const QString& path);
    // A file or folder of the selection whose status could not be read
    // (errno `error`): logged and listed in GetSkipped().
    void FailUnexamined(const QByteArray& path, int error);
    QString InnermostMount(const QString& folderWithSlash) const;

    QStringList m_allowedRoots;
    QSet<QString> m_exclusions;
    QSet<QString> m_included;
    QStringList m_includedOrder;    // the included folders in the selection's order
    QSet<QString> m_excludedExtensions; // case-folded
    QSet<QString> m_includedExtensions; // case-folded
    QStringList m_selectedFiles;
    bool m_recurse = true;
    bool m_keepEmpty = false;
    I_RJConvertedSize* m_sizeSource = this;

    QHash<QString, int> m_mounts;   // every mount point of the table, with its kind
    bool m_walkingRoots = false;    // every allowed root gets its own walk
    std::unique_ptr<StringFile> m_skipped;
};
