#pragma once

#include "base/CommandReceive.h"
#include "core/RestoreUnpack.h"
#include "data/RestoredFile.h"
#include "data/Tool.h"
#include "data/ToolTar.h"
#include "net/BackNet.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

class I_RJData;

// Why a stored item was not restored, which decides whether it is tried
// again: only what came over the network may come whole at another try.
enum class E_RJRestoreFailure {
    None,
    Network, // the download failed, or what it brought is damaged
    Local,   // on this computer (the item's place, its folders or working files), or a file that
             // is not of its listed size: another download would meet it again
    Refused, // its name, listed size or reference breaks the restore's rules; never downloaded
};

// A stored item as Fetch left it, ready to be put in place: in the Backup
// folder, or (fetched in memory) already written beside its place.
struct S_RJFetched {
    bool ready = false;    // `local` or `staged` holds the item, or it is already in place
    bool exists = false;   // already in place, and not to be replaced
    bool keep = false;     // what is at its place by then is not to be replaced
    QString local;
    std::unique_ptr<C_RJRestoredFile> staged;   // removed unless put in place
    QString root;          // where it goes back to
    // When not ready: why, and the reason the journal gives (may be empty).
    E_RJRestoreFailure failure = E_RJRestoreFailure::None;
    QString reason;
};

// Restores one stored item: downloads it into the Backup folder, deciphers
// it, expands it when compressed, and lets the item put itself back. Runs on
// its action's thread; Cancel may come from any thread and also ends a
// download in progress.
class C_RJActionRestore : public I_RJTool, public I_RJCommandReceive {
public:
    // `outsideLibrary`: whether items of the old record version can be
    // deciphered (the outside library is loaded for that).
    explicit C_RJActionRestore(bool outsideLibrary = true);
    ~C_RJActionRestore() override;

    // Gets the progress of the downloads and tools (not owned).
    void SetReceiver(I_RJCommandReceive* receiver) override;
    void Cancel(int32_t code) override;
    void ResetCancel() override;
    // Hands every command on to the receiver.
    void CommandReceive(I_RJCommand* command) override;

    // Whether the item being restored is compressed; set before each item.
    void SetCompressed(bool compressed) { m_compressed = compressed; }
    bool IsCompressed() const { return m_compressed; }

    // The restored path, "exist" when the item is already in place (and not
    // to be replaced), "" on failure. Nothing at the item's place changes
    // unless a complete, checked file is there to replace it: the download
    // is checked against `check` when the listing gave it.
    QString restore_file(const QString& reference, const S_RJStoredCheck& check, I_RJData* item, QString root,
                         bool replace, int version, bool flat);
    // restore_file in two halves: the download, check, decipher and expand
    // into the Backup folder, which may run on any thread (a failed fetch
    // leaves nothing there); then putting the item in place ("exist", the
    // path, or "" on failure or cancel), which removes the item's working copy
    // whatever the outcome. Working files are this user's alone (0600).
    S_RJFetched Fetch(const QString& reference, const S_RJStoredCheck& check, I_RJData* item, QString root,
                      bool replace, int version, bool flat);
    QString Place(const S_RJFetched& fetched, I_RJData* item, bool flat);
    // Removes what a fetch of `reference` left in the Backup folder.
    static void Discard(const QString& reference);
    // Why the last item placed failed, for the journal: empty unless the
    // downloaded item was damaged.
    const QString& GetFailureReason() const { return m_failureReason; }
    // What kind of failure ended the last item placed; None after a success
    // or a cancel.
    E_RJRestoreFailure GetFailure() const { return m_failure; }

    // A step command (CMD_STEP) to the GUI.
    static void SendToGui(quint32 step);
    // Where the worker shows its steps; the GUI unless set.
    void SetStepSink(std::function<void(quint32)> sink) { m_showStep = std::move(sink); }

private:
    bool IsCancelled() const;
    // Fetch's steps; a failure sets m_failure (and m_failureReason when the
    // download was damaged).
    S_RJFetched FetchItem(const QString& reference, const S_RJStoredCheck& check, I_RJData* item, QString root,
                          bool replace, int version, bool flat);
    // Into the file `local`, or into `into` when given.
    bool Download(const QString& reference, const QString& local, I_RJData* item, QByteArray* into = nullptr);
    bool Verify(const QString& local, const S_RJStoredCheck& check, const QString& name);
    // The download, check, decipher and expansion into `local` in the Backup
    // folder; false leaves working files for the caller to discard.
    bool FetchToDisk(const QString& reference, const S_RJStoredCheck& check, I_RJData* item, int version,
                     const QString& local);
    // The gunzip of `deciphered` into `local`, removed once expanded.
    bool ExpandOnDisk(const QString& deciphered, I_RJData* item, int version, const QString& local);
    // Logs the damage, unless a cancel cut the check short; false.
    bool Refuse(const QString& name, const QString& why);
    // The download, check, decipher and expansion of a small file item in
    // memory: nothing of it reaches the disk before its temporary file
    // beside its place, unless it expands beyond what is kept in memory.
    void FetchInMemory(const QString& reference, const S_RJStoredCheck& check, I_RJData* item, int version,
                       bool flat, S_RJFetched& fetched);
    // Goes on with such an item through the Backup folder, from its
    // deciphered bytes.
    void ExpandBeyondMemory(const QString& reference, const QByteArray& deciphered, I_RJData* item, int version,
                            S_RJFetched& fetched);

    I_RJCommandReceive* m_receiver = nullptr;
    // Kept loaded for the worker's life: the items open their own unpacker
    // per entry, and each unload would unmap the library again.
    C_RJTarLibrary m_tarLibrary;
    C_RJRestoreUnpack m_unpack;   // decipher and gunzip tools, outside library
    std::function<void(quint32)> m_showStep = SendToGui;
    C_RJBackNet m_net;
    bool m_cancelled = false;
    mutable QMutex m_mutex;
    bool m_compressed = false;
    E_RJRestoreFailure m_failure = E_RJRestoreFailure::None;
    QString m_failureReason;
};
