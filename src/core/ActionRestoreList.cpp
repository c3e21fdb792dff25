#include "core/ActionRestoreList.h"

#include "app/TmpFolder.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "core/GuiSend.h"
#include "core/Journal.h"
#include "core/RestoreProgress.h"
#include "data/DataLVFormat.h"
#include "data/StringFile.h"
#include "platform/Clock.h"

namespace {

constexpr quint32 kStatusAllRestored = 25;
constexpr quint32 kStatusErrors = 24;
constexpr quint32 kStatusRefused = 27;
constexpr quint32 kStatusNoTarget = 23;
constexpr quint32 kRunning = 19;
constexpr quint32 kEnded = 20;
// A name and target this long no longer fit a path of the original design.
constexpr int kLongPath = 251;

void LogRun(int level, const QString& text)
{
    LogText(level, (level == 1 ? QStringLiteral("-Error-") : QString()) +
                       QStringLiteral("C_RJActionRestoreList::restore_execute() > ") + text);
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
    if (!target.isEmpty() && !DirExists(target) && !MkPath(target)) {
        SendAnswerUInt32(CMD_STATUS, kStatusNoTarget);
        SendAnswerUInt32(CMD_RUNNING, kEnded);
        return 0;
    }
    const int result = restore_execute(target, replace, list);
    SendAnswerUInt32(CMD_STATUS, result == 0 ? kStatusAllRestored : result == 1 ? kStatusErrors : kStatusRefused);
    return 0;
}

QString C_RJActionRestoreList::RestoreWithRetries(const QString& reference, const S_RJStoredCheck& check,
                                                  I_RJData* item, const QString& target, bool replace, int version)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString path = m_worker.restore_file(reference, check, item, target, replace, version, false);
        if (!path.isEmpty()) {
            if (attempt > 0)
                plat::Sleep(attempt * 1000);
            return path;
        }
    }
    return QString();
}

int C_RJActionRestoreList::restore_execute(QString target, bool replace, const QString& list)
{
    if (!target.isEmpty())
        EnsureTrailingSlash(target);
    I_RJAppCenter& center = *GetAppCenter();
    CleanTmpFolder(center.GetTmpPath());
    MkPath(center.GetTmpPath());
    MkPath(center.GetBackupPath());

    if (m_net.go(QStringLiteral("RESTORE_START"), QString()) != 1) {
        LogRun(1, QStringLiteral("Impossible de démarrer une restauration actuellement - serveur occupé"));
        return 2;
    }
    SendAnswerUInt32(CMD_RUNNING, kRunning);

    C_RJJournal journal(center.GetTmpPath(), true);
    journal.AddStart();
    journal.Keep();
    bool errors = false;
    m_net.go(QStringLiteral("RESTORE_FTP"), QString());

    StringFile listFile(list, false, false);
    C_RJDataLVFormat entries(&listFile, false);
    const quint32 count = entries.GetCount();
    quint64 total = 0;
    for (quint32 j = 0; j < count; ++j) {
        if (const std::unique_ptr<I_RJData> item = entries.Get(j))
            total += quint64(qMax<qint64>(0, item->GetSize()));
    }

    quint64 handled = 0;
    for (quint32 j = 0; j < count && !IsCancelled(); ++j) {
        const std::unique_ptr<I_RJData> item = entries.Get(j);
        if (!item) {
            errors = true;
            QString line = listFile.Get(j);
            LogRun(1, QStringLiteral("Erreur de format : ") + StripTrailingNewlines(line));
            continue;
        }
        const QString name = item->GetName();
        const quint64 size = quint64(qMax<qint64>(0, item->GetSize()));
        m_worker.SetCompressed(item->IsCompressible());
        SendCurrentFile(name, j + 1, count, handled, size, total);

        const QString path = RestoreWithRetries(entries.GetReference(), entries.GetStoredCheck(), item.get(), target,
                                                replace, entries.GetVersion());
        if (!path.isEmpty()) {
            journal.AddItem(E_JournalItem::Restored, entries.GetKey());
            ++m_itemsRestored;
            m_bytesRestored += size;
            LogRun(2, QStringLiteral("Restauration de : ") + name + QStringLiteral(" OK."));
        } else {
            errors = true;
            QString reason = m_worker.GetFailureReason();
            if (reason.isEmpty() && name.size() + target.size() >= kLongPath)
                reason = QStringLiteral("Chemin de destination trop long");
            journal.AddItem(E_JournalItem::RestoreFailed, entries.GetKey(), reason);
            LogRun(1, QStringLiteral("Erreur lors de la restauration de : ") + name);
        }
        handled += size;
    }

    journal.AddEndTimes();
    journal.AddValue("NB_FICHIER", qint64(m_itemsRestored));
    journal.AddValue("TAILLE", qint64(m_bytesRestored));
    journal.AddValue("DEBIT", journal.Debit(qint64(m_bytesRestored)));
    journal.AddClosing(errors ? QStringLiteral("35") : QStringLiteral("30"),
                       errors ? "JNL_RESTORE_ERRORS" : "JNL_RESTORE_OK");
    journal.Close();
    m_net.send_log();

    m_net.go(QStringLiteral("RESTORE_END"), QString());
    SendAnswerUInt32(CMD_RUNNING, kEnded);
    if (IsCancelled())
        return 2;
    return errors ? 1 : 0;
}
