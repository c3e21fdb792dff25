#pragma once

#include "base/Command.h"
#include "core/Action.h"
#include "core/BackupProgress.h"
#include "core/NoopThread.h"
#include "core/PreparePool.h"
#include "core/ScannerSlots.h"
#include "data/ToolGzip.h"
#include "data/ToolTar.h"
#include "net/BackNet.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

class C_RJBackupLedger;
class C_RJCompare;
class C_RJJournal;
class C_RJResendList;

// CMD_BACKUP: one backup run. Scans the selection, fetches the service's
// listing, keeps what is new or changed, prepares the items (packed, gzip'd
// when worthwhile, enciphered, checksummed, described) on several threads
// and sends them in order, items of 1 MiB or more alone and smaller ones
// gathered into packages: what goes out, the journal and the progress do not
// depend on the number of threads (setting "backup_threads" caps it). Writes the
// journal, tells the service and the GUI how the run ended and, when asked,
// switches the computer off.
class C_RJActionBackup : public C_RJAction {
public:
    C_RJActionBackup();
    ~C_RJActionBackup() override;

    I_RJAction* Clone() override;
    // Stops the run; code 1 keeps what was sent. Later cancels change nothing.
    void Cancel(qint32 code) override;
    // Progress of the scanners, tools and service client, on the run's thread;
    // null (from any thread) sends the current item and the last reply again.
    void CommandReceive(I_RJCommand* command) override;

    int RunBackup(const QString& type);
    int backup_execute(const QString& type, C_RJJournal& journal);

    static constexpr qint64 kAloneSize = C_RJItemPreparer::kAloneSize;
    static constexpr int kPackageItems = 250;
    static constexpr qint64 kPackageBytes = 20971520;
    static constexpr int kMaxFailures = 500;
    // How long each request that closes a stopped run may take, so that a stop
    // during an outage ends the run promptly; what it could not send goes later.
    static std::atomic<int> closingLimitMs;

protected:
    int Action() override;

private:
    struct S_Run;   // counters and folders of one run
    // Each step answers kGoOn or the result that ends the run.
    static constexpr int kGoOn = -1000;

    int Check(S_Run& run);
    int ScanSelection(S_Run& run, C_RJBackupLedger& ledger);
    // Items of the resend list count as changed.
    int Compare(S_Run& run, const C_RJResendList& resend);
    // The second look at the files stored that could change unseen: those
    // changed go to the resend list for the next run.
    void LookAgain(S_Run& run, C_RJResendList& resend);
    int SendItems(S_Run& run, C_RJBackupLedger& ledger);
    int SendItem(S_Run& run, C_RJBackupLedger& ledger, quint32 i);
    // What the item's preparation showed, shown now that its turn came.
    void ShowPreparation(const std::vector<S_RJPrepareEvent>& events);
    // The package folder as "pqt" + suffix + ".tgz"; `last` for the run's last package.
    int SendPackage(S_Run& run, C_RJBackupLedger& ledger, const QString& suffix, bool last);
    bool UploadWithProgress(const QString& path, const QString& remoteName);
    void EndRun(int result, const QString& type);

    void SendCurrentItem(const QString& name, quint32 number, quint32 of, quint64 before, quint64 size,
                         quint64 total);
    void SendStep(quint32 step);
    // Replies to the GUI, remembered for a refresh.
    void Reply(quint32 id, quint32 value);
    void ReplyBool(quint32 id, bool value);
    void ToGui(I_RJCommand& command);

    QString m_selectionPath;
    QString m_filterPath;
    C_RJScannerSlots m_scanners{this};
    C_RJToolGzip m_gzip;   // packages
    C_RJToolTar m_tar;
    C_RJBackNet m_net;
    C_RJPreparePool m_pool;
    std::unique_ptr<C_RJCompare> m_compare;
    QMutex m_compareMutex;                // the pointer, against a cancel from another thread
    // Written on the run's thread under m_stateMutex, read by a refresh from another thread.
    C_RJCommand m_currentItem;
    C_RJCommand m_lastReply;
    QMutex m_stateMutex;
    C_RJCommand m_progressCommand;
    NoopThread m_noop;
    bool m_shutdown = false;
    C_RJBackupProgress m_progress;
    QString m_failure; // why the run failed, told to the user at its end
};
