#include "core/ActionBackup.h"

#include "app/SystemInfo.h"
#include "app/TmpFolder.h"
#include "base/CommandIds.h"
#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Shortcuts.h"
#include "base/Translator.h"
#include "base/Utils.h"
#include "core/BackupEnd.h"
#include "core/BackupLedger.h"
#include "core/Journal.h"
#include "core/Scheduler.h"
#include "data/Compare.h"
#include "data/DataLVFormat.h"
#include "data/RJBackVaultFile.h"
#include "data/ResendList.h"
#include "data/SecondLook.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"

#include <QRegularExpression>

#include <cerrno>

namespace {

const QString kWhere = QStringLiteral("C_RJActionBackup::backup_execute() > ");

void LogInfo(const QString& text)
{
    if (LogEnabled(2))
        LogText(2, kWhere + text);
}

void LogError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-") + kWhere + text);
}

QString Setting(const char* key)
{
    I_RJAppCenter* center = GetAppCenter();
    C_RJConfigFile* config = center ? center->GetConfig() : nullptr;
    return config ? config->Get(QLatin1String(key)) : QString();
}

// A package's entries carry the permission bits of the run's own files
// (C_RJOutputFile), which the entries of a folder packed from disk carried.
constexpr unsigned kPreparedMode = 0600;

// Steps shown to the GUI (CMD_STEP).
enum : quint32 {
    kStepScanFiles = 2,
    kStepCompare = 3,
    kStepPackPackage = 9,
    kStepSendItem = 10,
    kStepListing = 11,
    kStepSendPackage = 12,
    kStepScanMail = 34,
};

} // namespace

struct C_RJActionBackup::S_Run {
    QString tmp, backup;
    QByteArray package;         // the tar of the package being filled
    quint32 count = 0;          // items to send
    quint64 total = 0;          // their bytes
    quint64 handled = 0;        // bytes of the items handled so far
    int failures = 0;
    bool diskFull = false;
    QString noListing;   // why the run has no listing, when it has none
    C_RJSecondLook look; // files stored that may change unseen in the second of their read
    int packageItems = 0;
    qint64 packageBytes = 0;
};

C_RJActionBackup::C_RJActionBackup()
{
    for (I_RJTool* tool : std::initializer_list<I_RJTool*>{&m_gzip, &m_tar, &m_net})
        tool->SetReceiver(this);
}

C_RJActionBackup::~C_RJActionBackup()
{
    m_noop.Stop();
    m_noop.wait();
}

I_RJAction* C_RJActionBackup::Clone()
{
    return new C_RJActionBackup;
}

int C_RJActionBackup::Action()
{
    const I_RJCommand* start = GetStartCommand();
    if (!start || start->GetCount() == 0) {
        LogText(1, QStringLiteral("-Error-Sauvegarde sans type"));
        return 0;
    }
    // The type goes into a request and the journal: digits only.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    QString type;
    if (!start->GetQString(0, type) || !digits.match(type).hasMatch()) {
        LogText(1, QStringLiteral("-Error-Type de sauvegarde Inconnu"));
        return 0;
    }
    if (!HasCipherKeys(16, CMD_BACKUP))
        return 0;
    bool shutdown = false;
    m_shutdown = start->GetBool(1, shutdown) && shutdown;
    RunBackup(type);
    return 0;
}

std::atomic<int> C_RJActionBackup::closingLimitMs{5000};

int C_RJActionBackup::RunBackup(const QString& type)
{
    const QString tmp = GetTmpPath();
    C_RJJournal journal(tmp, true);
    journal.AddStart();
    m_noop.start(QThread::InheritPriority);

    const int result = backup_execute(type, journal);

    m_noop.Stop();
    journal.AddEndTimes();
    journal.AddClosing(type, "JNL_PROCESSING");
    journal.Close();
    // A cancel also stopped the service client: the end of the run still goes
    // out, each request briefly and over a new connection.
    if (IsCancelled()) {
        S_RJNetRequestOptions closing;
        closing.limitMs = closingLimitMs.load();
        m_net.SetRequestOptions(closing);
    }
    m_net.ResetCancel();
    if (result != kBackupRefused)
        m_net.send_log();
    EndRun(result, type);
    m_noop.wait();
    return result;
}

void C_RJActionBackup::EndRun(int result, const QString& type)
{
    const S_RJBackupEnd end = BackupEndOf(result);
    if (!end.request.isEmpty())
        m_net.go(end.request, QString());
    if (end.notice)
        Reply(CMD_NOTICE, end.notice);
    if (!m_failure.isEmpty()) {
        C_RJCommand why(CMD_BACKUP_FAILED);
        why.AddQString(m_failure);
        ToGui(why);
    }
    I_RJAppCenter* center = GetAppCenter();
    if (center && center->GetConfig() && ShutsDownAfter(result, m_shutdown, type, *center->GetConfig()))
        ShutdownComputer(false);
    Reply(CMD_RUNNING, 16);
}

int C_RJActionBackup::backup_execute(const QString& type, C_RJJournal& journal)
{
    LogInfo(QStringLiteral("Demande de sauvegarde type ") + type);
    C_RJBackNet::SetActionNumber(QString());
    if (m_net.go(QStringLiteral("BACKUP_REQUEST_GO"), type) != 1) {
        plat::Sleep(250);
        ReplyBool(CMD_BACKUP, false);
        return kBackupRefused;
    }
    ReplyBool(CMD_BACKUP, true);
    Reply(CMD_NOTICE, 15);
    journal.Keep();
    LogInfo(QStringLiteral("Début de la sauvegarde"));

    S_Run run;
    run.tmp = GetTmpPath();
    run.backup = run.tmp + QStringLiteral("Backup/");
    // Only the program's own content goes: the open journal stays.
    CleanTmpFolder(run.tmp);
    plat::MakePrivateFolder(run.backup);
    const QString userData = GetAppCenter() ? GetAppCenter()->GetUserDataPath() : QString();
    m_selectionPath = userData + QStringLiteral("dossiers.txt");
    m_filterPath = userData + QStringLiteral("filtre.txt");
    if (IsCancelled())
        return kBackupCancelled;

    C_RJBackupLedger ledger(journal);
    C_RJResendList resend(userData + QStringLiteral("arenvoyer.txt"));
    ledger.SetResend(&resend);
    int result = ScanSelection(run, ledger);
    if (result == kGoOn) {
        LogInfo(QStringLiteral("Récupération du ListVault"));
        SendStep(kStepListing);
        // A cancel also stops the download: it ends the run as a cancel.
        int writeError = 0;
        if (!m_net.GetListVault(userData + QStringLiteral("listvault"), &writeError)) {
            if (IsCancelled())
                return Check(run);
            run.noListing = ListingFailureText(userData, writeError);
            result = kBackupNoListing;
        } else {
            result = Compare(run, resend);
        }
    }
    // Without the whole listing every item would look new: nothing goes.
    if (!run.noListing.isEmpty()) {
        LogError(run.noListing);
        journal.AddValue("ERREUR", run.noListing);
        m_failure = run.noListing;
        return kBackupNoListing;
    }
    if (result == kGoOn)
        result = Check(run);   // a cancelled client would make the service requests below fail
    // When all that the scan found of the selection failed, the run has failed
    // items: it is not one with nothing to back up.
    if (result == kBackupNothing && run.failures > 0)
        return kBackupItemsFailed;
    if (result != kGoOn)
        return result;

    const QString total = QString::number(run.total);
    const std::optional<int> started = m_net.goAnswer(
        QStringLiteral("BACKUP_START&addvolume=") + total + QStringLiteral("&size=") + total, QString());
    // Only the service's own answer refuses the space; a request that got none
    // failed as the listing's download would have.
    if (!started)
        return IsCancelled() ? Check(run) : kBackupServiceFailed;
    if (*started != 1)
        return kBackupStartRefused;
    if (m_net.go(QStringLiteral("BACKUP_FTP"), QString()) != 1)
        return kBackupDiskOrFtp;
    Reply(CMD_RUNNING, 15);
    LogInfo(QStringLiteral("Debut de la boucle de sauvegarde"));

    result = SendItems(run, ledger);
    ledger.FailPending();
    if (!IsCancelled())
        LookAgain(run, resend);
    resend.Save();
    if (result != kGoOn)
        return result;
    ledger.AddTotals();
    if (run.diskFull) {
        m_failure = RJT::tr("Espace insuffisant dans %1 pour preparer les donnees a envoyer").arg(run.backup);
        LogError(m_failure);
        journal.AddValue("ERREUR", m_failure);
        return kBackupDiskOrFtp;
    }
    result = Check(run);
    if (result != kGoOn)
        return result;
    return run.failures > 0 ? kBackupItemsFailed : kBackupOk;
}

int C_RJActionBackup::ScanSelection(S_Run& run, C_RJBackupLedger& ledger)
{
    SendStep(kStepScanFiles);
    m_scanners.Init(m_selectionPath, m_filterPath, Setting("allowed_drive"));
    m_scanners.ScanFiles(false);
    SendStep(kStepScanMail);
    m_scanners.ScanMail(false);

    // Names and folders the records cannot carry were left out: each is a failed item.
    StringFile& skipped = m_scanners.Files().GetSkipped();
    for (quint32 k = 0; k < skipped.GetCount(); ++k)
        ledger.AddFailed(QStringLiteral("0|0|") + skipped.Get(k));
    const QStringList skippedMail = m_scanners.GetSkippedMailKeys();
    for (const QString& key : skippedMail)
        ledger.AddFailed(key);
    run.failures = int(skipped.GetCount() + quint32(skippedMail.size()));
    // A selected mail folder that is gone is named, but fails nothing.
    for (const QString& key : m_scanners.GetGoneMailKeys())
        ledger.AddFailed(key);

    if (IsCancelled())
        return kBackupCancelled;
    const quint64 count = m_scanners.GetCount();
    const quint64 size = m_scanners.GetTotal();
    if (count == 0) {
        LogInfo(QStringLiteral("Rien à sauvegarder."));
        return kBackupNothing;
    }
    LogInfo(QStringLiteral("Selection ") + QString::number(count) + QStringLiteral(" données à sauvegarder - Taille : ")
            + QString::number(size) + QStringLiteral(" octets."));
    return kGoOn;
}

int C_RJActionBackup::Compare(S_Run& run, const C_RJResendList& resend)
{
    const std::vector<I_RJDataContainer*> locals = m_scanners.GetContainers();
    {
        const QString userData = GetAppCenter()->GetUserDataPath();
        RJBackVaultFile listing(userData + QStringLiteral("listvault"));
        if (!listing.Indexed()) {
            run.noListing = ListingFailureText(userData, listing.IndexError());
            return kBackupNoListing;
        }
        if (!listing.Sort(true)) {
            run.noListing = ListingFailureText(userData, EIO);
            return kBackupNoListing;
        }
        C_RJDataLVFormat listed(&listing, false);
        listed.SetWalkBack(true);
        LogInfo(QStringLiteral("Début de la comparaison."));
        SendStep(kStepCompare);
        {
            QMutexLocker lock(&m_compareMutex);
            m_compare = std::make_unique<C_RJCompare>(locals, &listed);
        }
        m_compare->SetResend(&resend.Keys());
        if (IsCancelled())
            m_compare->Cancel(0);
        m_compare->Run();
        // An entry that could not be read would have made its item look new.
        if (listing.ReadFailed()) {
            run.noListing = ListingFailureText(userData, EIO);
            return kBackupNoListing;
        }
    }
    run.count = m_compare->GetCount();
    run.total = m_compare->GetTotal();
    LogInfo(QStringLiteral("Fin de comparaison : ") + QString::number(run.count)
            + QStringLiteral(" données à sauvegarder - Taille : ") + QString::number(run.total)
            + QStringLiteral(" octets."));
    if (run.count == 0) {
        LogInfo(QStringLiteral("Rien à sauvegarder."));
        return kBackupNothing;
    }
    return kGoOn;
}

void C_RJActionBackup::LookAgain(S_Run& run, C_RJResendList& resend)
{
    const QStringList changed = run.look.Changed();
    for (const QString& key : changed)
        LogText(1, QStringLiteral("-Error-") + kWhere
                       + QStringLiteral("Fichier modifie apres sa lecture, envoye a la prochaine sauvegarde : ")
                       + key);
    resend.Add(changed);
}

int C_RJActionBackup::Check(S_Run& run)
{
    if (m_noop.Failed())
        return kBackupNoopFailed;
    if (!IsCancelled())
        return kGoOn;
    m_pool.Stop();   // no thread writes into the folder any more
    RemoveTree(run.backup);
    return GetCancelCode() == 1 ? kBackupCancelledCode1 : kBackupCancelled;
}

int C_RJActionBackup::SendItems(S_Run& run, C_RJBackupLedger& ledger)
{
    C_RJDataResultContainer* results = m_compare->GetResults();
    m_pool.Start(C_RJPreparePool::WorkerCount(Setting("backup_threads").toInt()), run.count,
                 [results](quint32 i) { return results->Get(i); }, run.backup, Setting("clef1"), Setting("clef2"));
    int result = kGoOn;
    for (quint32 i = 0; i < run.count && result == kGoOn; ++i)
        result = SendItem(run, ledger, i);
    m_pool.Stop();
    if (result != kGoOn || run.packageItems == 0)
        return result;
    result = Check(run);
    return result != kGoOn ? result : SendPackage(run, ledger, QString(), true);
}

int C_RJActionBackup::SendItem(S_Run& run, C_RJBackupLedger& ledger, quint32 i)
{
    int result = Check(run);
    if (result != kGoOn)
        return result;
    S_RJPreparedItem item;
    if (!m_pool.Take(i, item))
        return Check(run);
    if (!item.exists) {
        ++run.failures;
        LogText(1, QStringLiteral("-Error-") + kWhere + QStringLiteral("/!\\ Données NULL !"));
        return kGoOn;
    }
    SendCurrentItem(item.name, i + 1, run.count, run.handled, quint64(item.size), run.total);
    CommandReceive(nullptr);
    result = Check(run);
    if (result != kGoOn)
        return result;
    ShowPreparation(item.events);

    run.handled += quint64(item.size);
    if (item.diskFull) {
        run.diskFull = true;
        ++run.failures;
        ledger.AddFailed(item.key);
    } else if (!item.ready) {
        ++run.failures;
        ledger.AddFailed(item.key);
    } else if (item.alone) {
        SendStep(kStepSendItem);
        if (UploadWithProgress(item.prepared, QString::number(i))) {
            LogInfo(QStringLiteral("Envoi de ") + item.name + QStringLiteral(" OK."));
            ledger.AddSent(item.changed, item.key, item.size);
            if (item.stamp)
                run.look.Add(item.key, *item.stamp);
        } else {
            ++run.failures;
            LogError(QStringLiteral("Echec de l'envoi de ") + item.name + QStringLiteral(" (") + item.prepared +
                     QLatin1Char(')'));
            ledger.AddFailed(item.key);
        }
        RemoveFile(item.prepared);
        m_pool.Release(item.preparedSize);
    } else {
        // Into the package only now, in its turn: the threads prepare items of
        // the packages to come meanwhile.
        const QString name = QString::number(i);
        const qsizetype before = run.package.size();
        if (!m_tar.AppendEntry(run.package, name, item.bytes, item.madeAt, kPreparedMode) ||
            !m_tar.AppendEntry(run.package, name + QStringLiteral(".desc"), item.description, item.madeAt,
                               kPreparedMode)) {
            run.package.truncate(before);
            ++run.failures;
            LogError(QStringLiteral("Impossible de preparer ") + item.name);
            ledger.AddFailed(item.key);
            m_pool.Release(item.preparedSize);
            return run.failures >= kMaxFailures ? kBackupTooManyFailures : kGoOn;
        }
        LogInfo(QStringLiteral("Empaquetage de ") + item.name + QStringLiteral(" OK."));
        ledger.AddPackaged(item.changed, item.key, item.size);
        if (item.stamp)
            run.look.Add(item.key, *item.stamp);
        ++run.packageItems;
        run.packageBytes += item.preparedSize;
        if (run.packageItems == kPackageItems || run.packageBytes >= kPackageBytes) {
            result = SendPackage(run, ledger, QString::number(i), false);
            if (result != kGoOn)
                return result;
        }
    }
    return run.failures >= kMaxFailures ? kBackupTooManyFailures : kGoOn;
}

void C_RJActionBackup::ShowPreparation(const std::vector<S_RJPrepareEvent>& events)
{
    for (const S_RJPrepareEvent& event : events) {
        switch (event.kind) {
        case S_RJPrepareEvent::E_Kind::Step:
            SendStep(event.id);
            break;
        case S_RJPrepareEvent::E_Kind::Upload:
            m_progress.SetUpload(event.first != 0, event.second != 0);
            break;
        case S_RJPrepareEvent::E_Kind::Progress: {
            C_RJCommand progress(event.id);
            progress.AddUInt64(event.first);
            progress.AddUInt64(event.second);
            CommandReceive(&progress);
            break;
        }
        }
    }
}

int C_RJActionBackup::SendPackage(S_Run& run, C_RJBackupLedger& ledger, const QString& suffix, bool last)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_currentItem.Init(CMD_CURRENT_FILE);
        m_currentItem.AddQString(QString());
    }
    ToGui(m_currentItem);
    SendStep(kStepPackPackage);
    const QString archive = run.backup + QStringLiteral("pqt") + suffix;
    const QString packed = archive + QStringLiteral(".tgz");
    C_RJToolTar::EndArchive(run.package);
    int result = Check(run);
    if (result != kGoOn)
        return result;
    m_progress.SetUpload(true, false);
    if (!m_gzip.gzipBlocks(run.package, packed, !last,
                           C_RJPreparePool::WorkerCount(Setting("backup_threads").toInt()))) {
        ++run.failures;
        LogError(QStringLiteral("Echec de compression du paquet ") + packed);
        RemoveFile(packed);
        return kGoOn;
    }
    SendStep(kStepSendPackage);
    result = Check(run);
    if (result != kGoOn)
        return result;
    const bool sent = UploadWithProgress(packed, QStringLiteral("pqt") + suffix + QStringLiteral(".tgz"));
    if (sent) {
        LogInfo(QStringLiteral("Envoi de ") + archive + QStringLiteral(" OK."));
    } else {
        ++run.failures;
        LogError(QStringLiteral("Echec de l'envoi de ") + archive + QStringLiteral(" (") + archive + QLatin1Char(')'));
    }
    // Sent or failed for good: the temporary folder holds only the packages
    // being made and sent.
    RemoveFile(packed);
    ledger.SettlePackage(sent);
    run.package.clear();
    m_pool.Release(run.packageBytes);
    run.packageItems = 0;
    run.packageBytes = 0;
    return kGoOn;
}

bool C_RJActionBackup::UploadWithProgress(const QString& path, const QString& remoteName)
{
    // Progress, the bandwidth cap and the in-transfer cancel check hold for
    // this upload only.
    m_net.SetHasReceiver(true);
    const bool ok = m_net.upload(path, remoteName);
    m_net.SetHasReceiver(false);
    return ok;
}

// Only the first cancel counts: a later one (the shutdown's, after the
// user's stop) would change what the user chose to keep and cut the journal
// and the end request that the run still sends once stopped.
void C_RJActionBackup::Cancel(qint32 code)
{
    if (IsCancelled())
        return;
    m_noop.Stop();
    C_RJAction::Cancel(code);
    m_scanners.Cancel();
    {
        QMutexLocker lock(&m_compareMutex);
        if (m_compare)
            m_compare->Cancel(0);
    }
    m_net.Cancel(0);
    m_pool.Cancel();
    for (I_RJTool* tool : std::initializer_list<I_RJTool*>{&m_gzip, &m_tar})
        tool->Cancel(code);
}

void C_RJActionBackup::CommandReceive(I_RJCommand* command)
{
    if (!command) {
        C_RJCommand item, reply;
        {
            QMutexLocker lock(&m_stateMutex);
            item = m_currentItem;
            reply = m_lastReply;
        }
        // Sent outside the lock: the scheduler may hold its own while it asks.
        if (item.GetId())
            ToGui(item);
        if (reply.GetId())
            ToGui(reply);
        return;
    }
    switch (command->GetId()) {
    case CMD_PROGRESS_DIR:
        command->SetId(CMD_CALCULATE);
        ToGui(*command);
        return;
    case CMD_PROGRESS_SCAN:
        command->SetId(CMD_SCAN_PROGRESS);
        ToGui(*command);
        return;
    case CMD_PROGRESS_MAIL:
        command->SetId(CMD_MAIL_SCAN_PROGRESS);
        ToGui(*command);
        return;
    default:
        break;
    }
    m_progress.SelectRange(command->GetId());
    quint64 done = 0, total = 0;
    if (command->GetCount() != 2 || !command->GetUInt64(0, done) || !command->GetUInt64(1, total))
        return;
    m_progressCommand.Init(CMD_PROGRESS);
    m_progressCommand.AddUInt16(m_progress.Percent(done, total));
    ToGui(m_progressCommand);
}

void C_RJActionBackup::SendCurrentItem(const QString& name, quint32 number, quint32 of, quint64 before,
                                       quint64 size, quint64 total)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_currentItem.Init(CMD_CURRENT_FILE);
        m_currentItem.AddQString(name);
        m_currentItem.AddUInt32(number);
        m_currentItem.AddUInt32(of);
        m_currentItem.AddUInt64(before);
        m_currentItem.AddUInt64(size);
        m_currentItem.AddUInt64(total);
    }
    ToGui(m_currentItem);
}

void C_RJActionBackup::SendStep(quint32 step)
{
    Reply(CMD_STEP, step);
}

void C_RJActionBackup::Reply(quint32 id, quint32 value)
{
    SendAnswerUInt32(id, value);
    QMutexLocker lock(&m_stateMutex);
    m_lastReply.Init(id);
    m_lastReply.AddUInt32(value);
}

void C_RJActionBackup::ReplyBool(quint32 id, bool value)
{
    SendAnswerBool(id, value);
    QMutexLocker lock(&m_stateMutex);
    m_lastReply.Init(id);
    m_lastReply.AddBool(value);
}

void C_RJActionBackup::ToGui(I_RJCommand& command)
{
    if (I_RJScheduler* scheduler = GetScheduler())
        scheduler->SendCommand(&command);
}
