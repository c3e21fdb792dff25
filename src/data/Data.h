#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class C_RJConfigFile;

// A file as the read that stored it left it, for a look at it once the second
// of that read is over: a change made later in that second keeps the file's
// date to the second, and the size may stay too.
struct S_RJReadStamp {
    QString path;
    bool followLink = false; // the path may end in a link (a file chosen by its own path)
    qint64 size = 0;         // the bytes stored
    qint64 mtimeSec = 0;     // the modification time they were stored under
    long mtimeNsec = 0;
    quint64 device = 0, inode = 0;
    qint64 readSecond = 0; // the second in which the read ended
};

// Item types (I_RJData::GetType): 0 file, 5 to 9 the mail clients' items.
// Record types (I_RJDataInfo::GetType): 0 file, 1 mail, -1 compare result.
enum : int {
    kDataFile = 0,
    kRecordFile = 0,
    kRecordMail = 1,
    kRecordResult = -1,
};

// The plain record behind an item.
class I_RJDataInfo {
public:
    virtual ~I_RJDataInfo();
    virtual int GetType() const = 0;
};

// One backed-up item: a file or a mail client's item. Items are built anew by
// every container Get and owned by the caller.
class I_RJData {
public:
    virtual int GetType() = 0;
    // Orders this local item against a listed one: -5 other missing, -1 before,
    // 1 after, 0 same key and unchanged, 5 same key and changed. Files sort
    // before mails, mails by their code, then by the key fields (exact
    // comparison of UTF-16 code units).
    virtual int Compare(I_RJData* other) = 0;
    // Writes the item's content into the package file.
    virtual bool Save(const QString& package) = 0;
    // The same package in memory, for an item whose package holds fewer than
    // `limit` bytes: whether it was made (a failure logged as Save logs it),
    // or std::nullopt for an item that only Save can write.
    virtual std::optional<bool> SaveToBytes(QByteArray& package, qint64 limit)
    {
        Q_UNUSED(package);
        Q_UNUSED(limit);
        return std::nullopt;
    }
    // After Save or SaveToBytes: the stamp of a file whose change after its
    // read a later compare could miss (dated in the second of the read or
    // later, or changed during it); none otherwise.
    virtual std::optional<S_RJReadStamp> ReadStamp() const { return std::nullopt; }
    // Fills the description keys when a store is given; returns the listing key.
    virtual QString Describe(C_RJConfigFile* store) = 0;
    // Whether the item exists where a restore under `root` would put it.
    virtual bool Exists(const QString& root) = 0;
    // Whether the restore's rules let the item go anywhere under `root`, by
    // its name and listed size (a refusal is logged); asked before the item
    // is downloaded. Items that their mail client puts in place answer true.
    virtual bool IsPlaceable(const QString& root, bool flat)
    {
        Q_UNUSED(root);
        Q_UNUSED(flat);
        return true;
    }
    // Puts the item back from a downloaded package; the restored path or "".
    virtual QString Restore(const QString& package, const QString& root, bool flat) = 0;
    virtual qint64 GetSize() = 0;
    virtual QString GetName() = 0;
    virtual bool IsChanged() = 0;
    virtual bool IsCompressible() = 0;
    virtual void SetChanged(bool changed) = 0;
    virtual ~I_RJData();
};

// A list of items on disk, handing out one new item at a time.
class I_RJDataContainer {
public:
    // Null past the count and for an entry that makes no item.
    virtual std::unique_ptr<I_RJData> Get(quint32 index) = 0;
    // Appends what the record describes (copied); false when it is not of the
    // container's record type.
    virtual bool Add(const I_RJDataInfo* record) = 0;
    virtual quint32 GetCount() = 0;
    virtual ~I_RJDataContainer();
    // Only the vault protocol client's container merges; the others answer false.
    virtual bool Merge(I_RJDataContainer* other) = 0;
};
