#pragma once

#include "data/Data.h"
#include "data/RestoredFile.h"
#include "platform/FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class StringFile;
struct S_RJStoredRead;
struct S_RJTarEntry;

// The record of a file: as scanned on this computer, as listed by the service,
// or read from the vault protocol's text form.
class C_RJDataFileInfo : public I_RJDataInfo {
public:
    // FlagSelectedPath: chosen by its own path (not found by walking a folder),
    // so it may be reached through a link. FlagListedUncarriable: the
    // listing's stored path is no name the records carry (bytes that are not
    // UTF-8 among them), so it names no file here.
    enum Flag : quint64 {
        FlagR = 1,
        FlagW = 2,
        FlagFile = 4,
        FlagFolder = 8,
        FlagS = 16,
        FlagSelectedPath = 32,
        FlagListedUncarriable = 64
    };

    C_RJDataFileInfo() = default;
    // A scanned file: version "2"; compress flag, category and stored path
    // worked out from the path.
    C_RJDataFileInfo(const QString& path, const QString& date, const QString& sizeText, quint64 flags);

    int GetType() const override { return kRecordFile; }

    void SetSize(const QString& text);
    void SetSize(qint64 size);
    // "yyyy-MM-dd hh:mm:ss" in local time: the date a scan gives a file
    // modified at `seconds` since 1970-01-01 UTC.
    static QString ScanDate(qint64 seconds);
    const QString& SizeText() const { return m_sizeText; }
    qint64 Size() const { return m_size; }

    void SetFlags(quint64 bits, bool on);
    bool HasFlag(quint64 bits) const { return (m_flags & bits) != 0; }
    quint64 Flags() const { return m_flags; }

    // The vault protocol's text form: "F|stored path|size|RWS|date|extra|123456789\n".
    QString ToString() const;
    bool FromString(const QString& line);

    QString path;        // the full local path
    QString trailer;     // last field of the text form
    QString date;        // "yyyy-MM-dd hh:mm:ss" local time, or as listed
    QString extra;       // sixth field of the text form
    QString version;     // "2" scanned, the listed version, "1" from the text form
    bool compress = false;
    QString category;    // "0" drive, "2" desktop, "3" favourites, "4" documents
    QString storedPath;  // the path under which the service lists the file
    plat::FileIdentity identity; // the file the scan saw; unknown otherwise
    plat::FileIdentity folder; // the folder holding it when the scan saw it (its path's folder); unknown otherwise

private:
    quint64 m_flags = 0;
    QString m_sizeText;
    qint64 m_size = 0;
};

// Whether a file of this path is worth compressing: the case-sensitive test of
// its extension against the list of packed formats (so "JPG" is compressed).
bool IsCompressibleName(const QString& path);

// A file item over its record (owned).
class C_RJDataFile : public I_RJData {
public:
    explicit C_RJDataFile(std::unique_ptr<C_RJDataFileInfo> record);

    int GetType() override { return kDataFile; }
    int Compare(I_RJData* other) override;
    bool Save(const QString& package) override;
    std::optional<bool> SaveToBytes(QByteArray& package, qint64 limit) override;
    std::optional<S_RJReadStamp> ReadStamp() const override;
    QString Describe(C_RJConfigFile* store) override;
    bool Exists(const QString& root) override;
    bool IsPlaceable(const QString& root, bool flat) override;
    QString Restore(const QString& package, const QString& root, bool flat) override;
    // The file of a package held in memory, or in the file `package`,
    // written whole beside its place under a temporary name, for the caller
    // to Put there at its turn; null when it could not be written (logged).
    std::unique_ptr<C_RJRestoredFile> StageBytes(const QByteArray& package, const QString& root, bool flat);
    std::unique_ptr<C_RJRestoredFile> StageFile(const QString& package, const QString& root, bool flat);
    qint64 GetSize() override;
    QString GetName() override { return m_info->storedPath; }
    bool IsChanged() override { return m_changed; }
    bool IsCompressible() override { return m_info->compress; }
    void SetChanged(bool changed) override { m_changed = changed; }

    const C_RJDataFileInfo& Info() const { return *m_info; }
    // The folder (ending with '/', above the file) from which a restore to
    // the file's own place follows no link; "/" unless set.
    void SetOwnPlaceBase(const QString& folder) { m_ownBase = folder; }

private:
    // The regular file to pack, opened at its path in the folder the scan
    // saw (or, for a record without that folder, proven to be the file the
    // scan saw); a failure is logged.
    plat::UniqueFd OpenSource() const;
    // The item now describes the stored read: its size and date.
    void Stored(const S_RJStoredRead& read);
    bool Target(const QString& root, bool flat, S_RJRestoreTarget& target) const;
    // Writes the file through `copy` (the package is the file, for items of
    // the first record version) or `unpack` (the package's entry), each given
    // the open temporary file; the sealed file, not yet in place.
    std::unique_ptr<C_RJRestoredFile> StageThrough(const QString& root, bool flat,
                                                   const std::function<bool(int)>& copy,
                                                   const std::function<bool(int, S_RJTarEntry&)>& unpack) const;
    std::unique_ptr<C_RJRestoredFile> CopyPackage(const S_RJRestoreTarget& target,
                                                  const std::function<bool(int)>& copy) const;
    // Seals the written file; a size other than the listed one, or a listed
    // size that does not read, is logged.
    bool SealNotingListedSize(C_RJRestoredFile& file, std::optional<unsigned> mode,
                              std::optional<qint64> mtime) const;

    std::unique_ptr<C_RJDataFileInfo> m_info;
    QString m_ownBase = QStringLiteral("/");
    bool m_changed = false;
    std::optional<S_RJReadStamp> m_stamp;
};

// The scanned files: six temporary lists (paths, dates, size texts, flags,
// identities of the files and of their folders).
class C_RJDataFileContainer : public I_RJDataContainer {
public:
    C_RJDataFileContainer();
    ~C_RJDataFileContainer() override;

    std::unique_ptr<I_RJData> Get(quint32 index) override;
    bool Add(const I_RJDataInfo* record) override;
    quint32 GetCount() override;
    bool Merge(I_RJDataContainer*) override { return false; }

private:
    std::unique_ptr<StringFile> m_paths, m_dates, m_sizes, m_flags, m_identities, m_folders;
};
