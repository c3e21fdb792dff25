#pragma once

#include "base/CommandReceive.h"
#include "core/PrepareEvent.h"
#include "data/Data.h"
#include "data/ToolCRC.h"
#include "data/ToolCipher.h"
#include "data/ToolGzip.h"

#include <QString>

#include <atomic>
#include <optional>
#include <vector>

// An item of the run as its preparation left it.
struct S_RJPreparedItem {
    bool exists = false;         // false: the compare's list gave no item
    QString name;
    QString key;                 // its listing key, for the journal
    qint64 size = 0;             // as scanned, then as stored once ready
    bool changed = false;
    bool alone = false;          // sent alone, not in a package
    bool ready = false;          // the prepared file and its description are written
    bool diskFull = false;       // not prepared for lack of disk space
    QString prepared;            // the prepared file, for an item sent alone
    qint64 preparedSize = 0;
    // An item for a package waits in memory until its package is packed:
    // its prepared bytes, its description and when they were made.
    QByteArray bytes;
    QByteArray description;
    qint64 madeAt = 0;
    std::vector<S_RJPrepareEvent> events;
    std::optional<S_RJReadStamp> stamp; // for a second look once the second of its read is over
};

// Packs, compresses, enciphers, checksums and describes one item at a time
// into the Backup folder, with tools of its own; whatever it would show is
// recorded in the item. One preparer per thread; Cancel from any thread.
class C_RJItemPreparer : public I_RJCommandReceive {
public:
    C_RJItemPreparer();
    void SetKeys(const QString& key1, const QString& key2);
    // Prepares item i (size, name and whether it goes alone already in `out`)
    // as `backupFolder` + i with its ".desc", or in memory for a package; a
    // failure is logged and leaves no file of the item. False only when cancelled.
    bool Prepare(I_RJData& item, quint32 i, const QString& backupFolder, S_RJPreparedItem& out);
    void Cancel();
    void ResetCancel();

    // The tools' progress, recorded into the item being prepared.
    void CommandReceive(I_RJCommand* command) override;

    // Items of this size or more are sent alone, smaller ones in packages.
    static constexpr qint64 kAloneSize = 1048576;
    // The step numbers the preparation shows (CMD_STEP).
    static constexpr quint32 kStepPrepare = 32;
    static constexpr quint32 kStepCompress = 7;
    static constexpr quint32 kStepEncipher = 4;

private:
    bool IsCancelled() const;
    void Record(S_RJPrepareEvent::E_Kind kind, quint32 id, quint64 first = 0, quint64 second = 0);

    C_RJToolCrypt m_crypt;
    C_RJToolGzip m_gzip;
    C_RJToolCRC m_crc;
    QString m_key1, m_key2;
    std::atomic<bool> m_cancelled{false};
    std::vector<S_RJPrepareEvent>* m_events = nullptr;
};
