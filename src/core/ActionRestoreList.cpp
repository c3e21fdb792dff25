#include "core/ActionRestoreList.h"

#include "app/TmpFolder.h"
#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "core/GuiSend.h"
#include "core/Journal.h"
#include "core/PreparePool.h"
#include "core/RestoreProgress.h"
#include "data/Data.h"
#include "data/DataLVFormat.h"
#include "data/RecordNames.h"
#include "data/RestoreRun.h"
#include "data/StagedFiles.h"
#include "data/StringFile.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"

#include <algorithm>

namespace {

constexpr quint32 kStatusAllRestored = 25;
constexpr quint32 kStatusErrors = 24;
constexpr quint32 kStatusRefused = 27;
constexpr quint32 kStatusNoTarget = 23;
constexpr quint32 kStatusNotStarted = 43;
constexpr quint32 kRunning = 19;
constexpr quint32 kEnded = 20;
// A name and target this long no longer fit a path of the original design.
constexpr int kLongPath = 251;
constexpr int kTries = 3;

// Entries fetched at once: one per core up to the lanes' limit, capped by the
// setting that also caps the backup's threads (1: one entry after the other,
// here).
int LaneCount()
{
    const QString cap = GetAppCenter()->GetConfig()->Get(QStringLiteral("backup_threads"));
    return qMin(C_RJRestoreLanes::kLanes, C_RJPreparePool::WorkerCount(cap.toInt()));
}

// Small entries are read further ahead, so that the other lanes keep fetching
// while the run's thread waits for one slow entry (a download and decipher of
// 1 to 2 MiB takes as long as a few hundred small entries); what waits on the
// disk stays bounded in bytes, and each waiting entry holds one open folder,
// well below the usual limit of 1024 open files.
constexpr quint32 kSmallAhead = 256;
constexpr quint64 kAheadBytes = 32ULL << 20;

quint64 SizeOf(const S_RJRestoreEntry& entry)
{
    return entry.item ? quint64(qMax<qint64>(0, entry.item->GetSize())) : 0;
}

void LogRun(int level, const QString& text)
{
    LogText(level, (level == 1 ? QStringLiteral("-Error-") : QString())
                       + QStringLiteral("C_RJActionRestoreList::restore_execute() > ") + PrintableName(text));
}

} // namespace

C_RJActionRestoreList::C_RJActionRestoreList()
    : m_progress(CMD_PROGRESS)
{
}

void C_RJActionRestoreList::Cancel(qint32 code)
{
    C_RJAction::Cancel(code);
    m_worker.Cancel(code);
    m_lanes.Cancel();
}

void C_RJActionRestoreList::CommandReceive(I_RJCommand* command)
{
    // Copies are sent, so that no lock of this action is held while the
    // scheduler takes its own.
    QMutexLocker lock(&m_commandsMutex);
    if (!command) {
        C_RJCommand current = m_current;
        C_RJCommand progress = m_progress;
        lock.unlock();
        if (current.GetId() != 0)
            SendCommandToGui(current);
        SendCommandToGui(progress);
        return;
    }
    quint64 done = 0, total = 0;
    if (command->GetCount() != 2 || !command->GetUInt64(0, done) || !command->GetUInt64(1, total))
        return;
    m_progress.Init(CMD_PROGRESS);
    m_progress.AddUInt16(RestorePercent(command->GetId(), m_worker.IsCompressed(), done, total));
    C_RJCommand progress = m_progress;
    lock.unlock();
    SendCommandToGui(progress);
}

void C_RJActionRestoreList::SendCurrentFile(const QString& name, quint32 number, quint32 count, quint64 before,
                                            quint64 size, quint64 total)
{
    C_RJCommand current(CMD_CURRENT_FILE);
    current.AddQString(name);
    current.AddUInt32(number);
    current.AddUInt32(count);
    current.AddUInt64(before);
    current.AddUInt64(size);
    current.AddUInt64(total);
    {
        QMutexLocker lock(&m_commandsMutex);
        m_current = current;
    }
    SendCommandToGui(current);
}

int C_RJActionRestoreList::Action()
{
    const I_RJCommand* start = GetStartCommand();
    bool replace = false;
    QString target, list;
    if (!start || start->GetCount() != 3 || !start->GetBool(0, replace) || !start->GetQString(1, target) ||
        !start->GetQString(2, list))
        return 0;
    m_worker.SetReceiver(this);
    if (!HasCipherKeys(kEnded))
        return 0;
    if (!target.isEmpty() && !DirExists(target) && !MkPath(target)) {
        SendAnswerUInt32(CMD_STATUS, kStatusNoTarget);
        SendAnswerUInt32(CMD_RUNNING, kEnded);
        return 0;
    }
    // What a killed run staged goes before anything is staged again, also
    // where it could not be reached at the start.
    C_RJStagedFiles::RemoveLeftovers();
    const int result = restore_execute(target, replace, list);
    const quint32 statuses[] = {kStatusAllRestored, kStatusErrors, kStatusRefused, kStatusNotStarted};
    SendAnswerUInt32(CMD_STATUS, statuses[result]);
    return 0;
}

void C_RJActionRestoreList::ReadAhead(C_RJDataLVFormat& entries, quint32& read, quint32 least, quint32 most,
                                      std::deque<std::unique_ptr<S_RJRestoreEntry>>& ahead, bool lanes)
{
    quint64 bytes = 0;
    for (const auto& entry : ahead)
        bytes += SizeOf(*entry);
    for (; read < most && (read < least || bytes < kAheadBytes); ++read) {
        auto entry = std::make_unique<S_RJRestoreEntry>();
        entry->item = entries.Get(read);
        if (entry->item) {
            entry->name = entry->item->GetName();
            entry->reference = entries.GetReference();
            entry->key = entries.GetKey();
            entry->check = entries.GetStoredCheck();
            entry->version = entries.GetVersion();
            // Mail items go back into their clients' stores and old items
            // through the outside library, one at a time here; an entry for
            // the same file or stored item as one still ahead waits for it.
            entry->inLanes = lanes && entry->item->GetType() == kDataFile && entry->version != 1 &&
                             std::none_of(ahead.begin(), ahead.end(), [&](const auto& other) {
                                 return other->item &&
                                        (other->name == entry->name || other->reference == entry->reference);
                             });
            if (entry->inLanes)
                m_lanes.Add(entry.get());
        }
        bytes += SizeOf(*entry);
        ahead.push_back(std::move(entry));
    }
}

QString C_RJActionRestoreList::FirstTry(S_RJRestoreEntry& entry, const QString& target, bool replace)
{
    if (!entry.inLanes)
        return m_worker.restore_file(entry.reference, entry.check, entry.item.get(), target, replace, entry.version,
                                     false);
    m_lanes.Wait(entry);
    Show(entry.shown);
    return m_worker.Place(entry.fetched, entry.item.get(), false);
}

QString C_RJActionRestoreList::RetryAfter(QString path, S_RJRestoreEntry& entry, const QString& target, bool replace)
{
    int attempt = 0;
    // Only what the network did may go otherwise at another try: a refused
    // name or a place that cannot be made fails alike every time.
    while (path.isEmpty() && m_worker.GetFailure() == E_RJRestoreFailure::Network && ++attempt < kTries)
        path = m_worker.restore_file(entry.reference, entry.check, entry.item.get(), target, replace, entry.version,
                                     false);
    if (!path.isEmpty() && attempt > 0)
        plat::Sleep(attempt * 1000);
    return path;
}

void C_RJActionRestoreList::Show(const std::vector<S_RJPrepareEvent>& shown)
{
    for (const S_RJPrepareEvent& event : shown) {
        if (event.kind == S_RJPrepareEvent::E_Kind::Step) {
            C_RJActionRestore::SendToGui(event.id);
            continue;
        }
        C_RJCommand progress(event.id);
        progress.AddUInt64(event.first);
        progress.AddUInt64(event.second);
        CommandReceive(&progress);
    }
}

int C_RJActionRestoreList::restore_execute(QString target, bool replace, const QString& list)
{
    if (!target.isEmpty())
        EnsureTrailingSlash(target);
    I_RJAppCenter& center = *GetAppCenter();
    CleanTmpFolder(center.GetTmpPath());
    plat::MakePrivateFolder(center.GetTmpPath());
    plat::MakePrivateFolder(center.GetBackupPath());

    // Whether the service refused it or could not be asked, the user stopped
    // nothing: the restore is told as one that could not start.
    if (m_net.go(QStringLiteral("RESTORE_START"), QString()) != 1) {
        LogRun(1, QStringLiteral("Impossible de démarrer une restauration actuellement - serveur occupé"));
        SendAnswerUInt32(CMD_RUNNING, kEnded);
        return 3;
    }
    SendAnswerUInt32(CMD_RUNNING, kRunning);
    // What the mail folders already hold is what they held before this run.
    const C_RJRestoreRun run;

    C_RJJournal journal(center.GetTmpPath(), true);
    journal.AddStart();
    journal.Keep();
    bool errors = false;
    m_net.go(QStringLiteral("RESTORE_FTP"), QString());

    StringFile listFile(list, false, false);
    C_RJDataLVFormat entries(&listFile, false);
    entries.SetChosenFolders(C_RJChosenFolders(center.GetUserDataPath() + QStringLiteral("dossiers.txt")));
    const quint32 count = entries.GetCount();
    quint64 total = 0;
    for (quint32 j = 0; j < count; ++j) {
        if (const std::unique_ptr<I_RJData> item = entries.Get(j))
            total += quint64(qMax<qint64>(0, item->GetSize()));
    }

    // Entries are read ahead of their turn so that the lanes fetch the next
    // ones while this thread puts each item in place, in list order.
    const int lanes = LaneCount();
    if (lanes > 1)
        m_lanes.Start(lanes, target, replace);
    const quint32 window = quint32(2 * lanes - 1);
    std::deque<std::unique_ptr<S_RJRestoreEntry>> ahead;
    quint32 read = 0;
    quint64 handled = 0;
    for (quint32 j = 0; j < count && !IsCancelled(); ++j) {
        ReadAhead(entries, read, qMin(count, j + window), qMin(count, j + (lanes > 1 ? kSmallAhead : 1)), ahead,
                  lanes > 1);
        const std::unique_ptr<S_RJRestoreEntry> entry = std::move(ahead.front());
        ahead.pop_front();
        if (!entry->item) {
            errors = true;
            QString line = listFile.Get(j);
            LogRun(1, QStringLiteral("Erreur de format : ") + StripTrailingNewlines(line));
            continue;
        }
        // As the window shows it.
        const QString name = PrintableName(entry->name);
        const quint64 size = quint64(qMax<qint64>(0, entry->item->GetSize()));
        m_worker.SetCompressed(entry->item->IsCompressible());
        SendCurrentFile(name, j + 1, count, handled, size, total);

        const QString path = RetryAfter(FirstTry(*entry, target, replace), *entry, target, replace);
        if (!path.isEmpty()) {
            journal.AddItem(E_JournalItem::Restored, entry->key);
            ++m_itemsRestored;
            m_bytesRestored += size;
            LogRun(2, QStringLiteral("Restauration de : ") + name + QStringLiteral(" OK."));
        } else {
            errors = true;
            QString reason = m_worker.GetFailureReason();
            if (reason.isEmpty() && name.size() + target.size() >= kLongPath)
                reason = QStringLiteral("Chemin de destination trop long");
            journal.AddItem(E_JournalItem::RestoreFailed, entry->key, reason);
            LogRun(1, QStringLiteral("Erreur lors de la restauration de : ") + name);
        }
        handled += size;
    }
    // After a cancel, what the lanes fetched for later entries goes.
    m_lanes.Stop();
    for (const auto& entry : ahead)
        if (entry->inLanes)
            C_RJActionRestore::Discard(entry->reference);

    // A run stopped by the user or by the program's end is told as such, with
    // what it restored before: the history must not show it complete.
    const bool cancelled = IsCancelled();
    const char* result = cancelled ? "CANCELED_BYUSER" : errors ? "JNL_RESTORE_ERRORS" : "JNL_RESTORE_OK";
    journal.AddEndTimes();
    journal.AddValue("NB_FICHIER", qint64(m_itemsRestored));
    journal.AddValue("TAILLE", qint64(m_bytesRestored));
    journal.AddValue("DEBIT", journal.Debit(qint64(m_bytesRestored)));
    journal.AddClosing(errors ? QStringLiteral("35") : QStringLiteral("30"), result);
    journal.Close();
    m_net.send_log();

    m_net.go(QStringLiteral("RESTORE_END"), QString());
    SendAnswerUInt32(CMD_RUNNING, kEnded);
    if (cancelled)
        return 2;
    return errors ? 1 : 0;
}
