#include "core/ActionRestore.h"

#include "base/Command.h"
#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "core/GuiSend.h"
#include "core/StoredReference.h"
#include "data/Data.h"
#include "data/DataFile.h"
#include "data/FileIO.h"
#include "data/RecordNames.h"
#include "net/FormValue.h"
#include "platform/FdIO.h"
#include "platform/FileAt.h"

namespace {

constexpr quint32 kStepDownload = 13;
constexpr quint32 kStepDecipher = 5;
constexpr quint32 kStepExpand = 8;
constexpr quint32 kStepRestore = 33;

// File items whose stored item and file are both this small are fetched in
// memory: no working file is written, read back and removed for them.
constexpr qint64 kInMemory = 4LL << 20;
// A download that grows beyond this is ended; a longer but smaller one is
// refused by the stored item's listed size.
constexpr qint64 kDownloadLimit = 2 * kInMemory;
// The package of a file: its header, the padding to a whole block and the
// end blocks, with room to spare. An item held in memory that expands
// beyond both goes on through the Backup folder.
constexpr qint64 kPackageSlack = 1LL << 20;

bool FetchedInMemory(I_RJData* item, const S_RJStoredCheck& check, int version)
{
    return version != 1 && item->GetType() == kDataFile && dynamic_cast<C_RJDataFile*>(item) && check.IsKnown() &&
           check.size <= kInMemory && item->GetSize() >= 0 && item->GetSize() <= kInMemory;
}

// The texts name stored files: shown with their control characters as '?'.
void LogError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-C_RJActionRestore::restore_file() > ") + PrintableName(text));
}

void LogExisting(const QString& name)
{
    LogText(2, QStringLiteral("C_RJActionRestore::restore_file() > ") + PrintableName(name)
                   + QStringLiteral(" déjà existant."));
}

// The restored path, or "exist" when `keep` finds the place taken.
QString PutInPlace(C_RJRestoredFile& staged, bool keep, const QString& name)
{
    if (!keep)
        return staged.Put() ? staged.Path() : QString();
    switch (staged.PutIfAbsent()) {
    case C_RJRestoredFile::E_Put::Placed:
        return staged.Path();
    case C_RJRestoredFile::E_Put::Kept:
        LogExisting(name);
        return QStringLiteral("exist");
    case C_RJRestoredFile::E_Put::Failed:
        break;
    }
    return QString();
}

void RemoveIfThere(const QString& path)
{
    if (FileExists(path))
        RemoveFile(path);
}

} // namespace

C_RJActionRestore::C_RJActionRestore(bool outsideLibrary)
    : m_unpack(outsideLibrary)
{
    m_unpack.SetReceiver(this);
}

C_RJActionRestore::~C_RJActionRestore() = default;

void C_RJActionRestore::SetReceiver(I_RJCommandReceive* receiver)
{
    m_receiver = receiver;
}

void C_RJActionRestore::Cancel(int32_t code)
{
    {
        QMutexLocker lock(&m_mutex);
        m_cancelled = true;
    }
    m_unpack.Cancel(code);
    m_net.Cancel(code);
}

void C_RJActionRestore::ResetCancel()
{
    {
        QMutexLocker lock(&m_mutex);
        m_cancelled = false;
    }
    m_unpack.ResetCancel();
    m_net.ResetCancel();
}

bool C_RJActionRestore::IsCancelled() const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelled;
}

void C_RJActionRestore::CommandReceive(I_RJCommand* command)
{
    if (m_receiver)
        m_receiver->CommandReceive(command);
}

void C_RJActionRestore::SendToGui(quint32 step)
{
    C_RJCommand command(CMD_STEP);
    command.AddUInt32(step);
    SendCommandToGui(command);
}

void C_RJActionRestore::Discard(const QString& reference)
{
    const QString local = GetAppCenter()->GetBackupPath() + reference;
    for (const QString& path : {local + QStringLiteral(".enc"), local + QStringLiteral(".gz"), local})
        RemoveIfThere(path);
}

bool C_RJActionRestore::Download(const QString& reference, const QString& local, I_RJData* item, QByteArray* into)
{
    m_showStep(kStepDownload);
    m_net.SetReceiver(this);
    const QString script = QStringLiteral("download.cgi");
    const QString body = QStringLiteral("fichier=") + FormValue(reference + QStringLiteral(".enc"));
    // The stored item is the user's data: only this user may read its copy.
    if (into ? m_net.requestBytes(script, body, item->GetSize(), *into, kDownloadLimit)
             : CreatePrivateFile(local + QStringLiteral(".enc"))
                   && m_net.request(script, local + QStringLiteral(".enc"), body, item->GetSize()).first)
        return true;
    LogError(QStringLiteral("Erreur lors du telechargement de ") + item->GetName());
    m_failure = E_RJRestoreFailure::Network;
    return false;
}

bool C_RJActionRestore::Verify(const QString& local, const S_RJStoredCheck& check, const QString& name)
{
    if (!check.IsKnown()) {
        LogText(2, QStringLiteral("C_RJActionRestore::restore_file() > ") + PrintableName(name)
                       + QStringLiteral(" : intégrité non vérifiable (ni taille ni CRC dans la liste)"));
        return true;
    }
    QString why;
    if (m_unpack.Verify(local, check, why))
        return true;
    return Refuse(name, why);
}

bool C_RJActionRestore::Refuse(const QString& name, const QString& why)
{
    if (IsCancelled())
        return false;   // the check was cut short, not failed
    m_failure = E_RJRestoreFailure::Network;
    m_failureReason = QStringLiteral("Fichier reçu endommagé");
    LogError(m_failureReason + QStringLiteral(" : ") + name + QStringLiteral(" (") + why + QLatin1Char(')'));
    return false;
}

QString C_RJActionRestore::restore_file(const QString& reference, const S_RJStoredCheck& check, I_RJData* item,
                                        QString root, bool replace, int version, bool flat)
{
    return Place(Fetch(reference, check, item, root, replace, version, flat), item, flat);
}

S_RJFetched C_RJActionRestore::Fetch(const QString& reference, const S_RJStoredCheck& check, I_RJData* item,
                                     QString root, bool replace, int version, bool flat)
{
    m_failure = E_RJRestoreFailure::None;
    m_failureReason.clear();
    S_RJFetched fetched = FetchItem(reference, check, item, std::move(root), replace, version, flat);
    if (!fetched.ready) {
        fetched.failure = m_failure;
        fetched.reason = m_failureReason;
    }
    return fetched;
}

S_RJFetched C_RJActionRestore::FetchItem(const QString& reference, const S_RJStoredCheck& check, I_RJData* item,
                                         QString root, bool replace, int version, bool flat)
{
    S_RJFetched fetched;
    const QString name = item->GetName();
    // A mail client's address book goes back into its client, unless a
    // folder was chosen for the restore: it is written there. A file whose
    // name only looks like one is a plain file and keeps the chosen root.
    const bool addressBook = item->GetType() != kDataFile && name.contains(QLatin1String("#mailwab"))
                             && name.contains(QLatin1String(".w$$"));
    if (addressBook && (flat || root.isEmpty()))
        root = QStringLiteral("$$Address Book");
    fetched.root = root;
    if (!item->IsPlaceable(root, flat)) {
        m_failure = E_RJRestoreFailure::Refused;
        return fetched;
    }
    // Replacing concerns files and address books; a mail message found in
    // its folder is skipped either way.
    fetched.keep = !flat && !((item->GetType() == kDataFile || addressBook) && replace);
    if (fetched.keep && item->Exists(root)) {
        LogExisting(name);
        fetched.ready = fetched.exists = true;
        return fetched;
    }
    if (IsCancelled())
        return fetched;
    if (!IsSafeReference(reference)) {
        LogError(QStringLiteral("Référence refusée pour ") + name);
        m_failure = E_RJRestoreFailure::Refused;
        return fetched;
    }

    if (FetchedInMemory(item, check, version)) {
        FetchInMemory(reference, check, item, version, flat, fetched);
        return fetched;
    }
    const QString local = GetAppCenter()->GetBackupPath() + reference;
    fetched.ready = FetchToDisk(reference, check, item, version, local);
    if (fetched.ready)
        fetched.local = local;
    else
        Discard(reference);
    return fetched;
}

bool C_RJActionRestore::FetchToDisk(const QString& reference, const S_RJStoredCheck& check, I_RJData* item,
                                    int version, const QString& local)
{
    const QString name = item->GetName();
    const QString downloaded = local + QStringLiteral(".enc");
    const QString deciphered = item->IsCompressible() ? local + QStringLiteral(".gz") : local;
    if (!Download(reference, local, item) || IsCancelled() || !Verify(downloaded, check, name))
        return false;

    m_showStep(kStepDecipher);
    C_RJConfigFile& settings = *GetAppCenter()->GetConfig();
    if (!m_unpack.Decipher(downloaded, deciphered, version, settings.Get(QStringLiteral("clef1")),
                           settings.Get(QStringLiteral("clef2")))) {
        LogError(QStringLiteral("Erreur lors de la decryption de ") + name);
        m_failure = E_RJRestoreFailure::Network;
        return false;
    }
    // Each working copy goes as soon as the next one is made: a large item
    // never holds the disk more than twice over.
    RemoveIfThere(downloaded);
    if (IsCancelled())
        return false;
    m_showStep(kStepExpand);
    return deciphered == local || ExpandOnDisk(deciphered, item, version, local);
}

bool C_RJActionRestore::ExpandOnDisk(const QString& deciphered, I_RJData* item, int version, const QString& local)
{
    if (!m_unpack.Expand(deciphered, local, item->GetSize(), version)) {
        LogError(QStringLiteral("Erreur lors de la décompression de ") + item->GetName());
        m_failure = E_RJRestoreFailure::Network;
        return false;
    }
    RemoveIfThere(deciphered);
    return true;
}

void C_RJActionRestore::FetchInMemory(const QString& reference, const S_RJStoredCheck& check, I_RJData* item,
                                      int version, bool flat, S_RJFetched& fetched)
{
    const QString name = item->GetName();
    QByteArray bytes;
    QString why;
    if (!Download(reference, QString(), item, &bytes) || IsCancelled())
        return;
    if (!m_unpack.Verify(bytes, check, why)) {
        Refuse(name, why);
        return;
    }

    m_showStep(kStepDecipher);
    C_RJConfigFile& settings = *GetAppCenter()->GetConfig();
    if (!m_unpack.Decipher(bytes, settings.Get(QStringLiteral("clef1")), settings.Get(QStringLiteral("clef2")))) {
        LogError(QStringLiteral("Erreur lors de la decryption de ") + name);
        m_failure = E_RJRestoreFailure::Network;
        return;
    }
    if (IsCancelled())
        return;

    m_showStep(kStepExpand);
    QByteArray package;
    if (!item->IsCompressible()) {
        package = std::move(bytes);
    } else {
        switch (m_unpack.Expand(bytes, package, item->GetSize(), kInMemory + kPackageSlack, name)) {
        case C_RJToolUnGzip::E_Result::Done:
            break;
        case C_RJToolUnGzip::E_Result::Failed:
            LogError(QStringLiteral("Erreur lors de la décompression de ") + name);
            m_failure = E_RJRestoreFailure::Network;
            return;
        case C_RJToolUnGzip::E_Result::TooLarge:
            // The file is larger than its listing said: it is expanded
            // through the Backup folder, as a large item is.
            ExpandBeyondMemory(reference, bytes, item, version, fetched);
            return;
        }
    }
    // Writing the file here rather than at its turn spreads the writes over
    // the lanes; only the rename is left to the entry's turn.
    fetched.staged = static_cast<C_RJDataFile*>(item)->StageBytes(package, fetched.root, flat);
    fetched.ready = fetched.staged != nullptr;
    if (!fetched.ready)
        m_failure = E_RJRestoreFailure::Local;
}

void C_RJActionRestore::ExpandBeyondMemory(const QString& reference, const QByteArray& deciphered, I_RJData* item,
                                           int version, S_RJFetched& fetched)
{
    const QString local = GetAppCenter()->GetBackupPath() + reference;
    const QString compressed = local + QStringLiteral(".gz");
    bool written;
    {
        const plat::UniqueFd out(OpenPrivateFile(compressed));
        written = out && plat::WriteAll(out.Get(), deciphered);
    }
    if (!written) {
        LogError(QStringLiteral("Impossible d'ecrire ") + compressed);
        m_failure = E_RJRestoreFailure::Local;
        Discard(reference);
        return;
    }
    fetched.ready = ExpandOnDisk(compressed, item, version, local);
    if (fetched.ready)
        fetched.local = local;
    else
        Discard(reference);
}

QString C_RJActionRestore::Place(const S_RJFetched& fetched, I_RJData* item, bool flat)
{
    // The item may have been fetched by another worker.
    m_failure = fetched.failure;
    m_failureReason = fetched.reason;
    if (fetched.exists)
        return QStringLiteral("exist");
    QString path;
    if (fetched.ready && !IsCancelled()) {
        m_showStep(kStepRestore);
        // A file is staged beside its place first, so that one made there
        // while it was fetched is not replaced when existing files are kept.
        std::unique_ptr<C_RJRestoredFile> fromDisk;
        auto* file = dynamic_cast<C_RJDataFile*>(item);
        if (!fetched.staged && file)
            fromDisk = file->StageFile(fetched.local, fetched.root, flat);
        C_RJRestoredFile* staged = fetched.staged ? fetched.staged.get() : fromDisk.get();
        if (staged)
            path = PutInPlace(*staged, fetched.keep, item->GetName());
        else if (!file)
            path = item->Restore(fetched.local, fetched.root, flat);
        if (path.isEmpty())
            m_failure = E_RJRestoreFailure::Local;
    }
    // Placed, refused or cancelled, the working copy has served: a plain copy
    // of the user's data stays nowhere in the program's folder.
    if (!fetched.local.isEmpty())
        RemoveIfThere(fetched.local);
    return path;
}
