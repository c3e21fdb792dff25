#include "core/ActionRestore.h"

#include "base/Command.h"
#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "core/GuiSend.h"
#include "core/StoredReference.h"
#include "data/Data.h"
#include "net/FormValue.h"

namespace {

constexpr quint32 kStepDownload = 13;
constexpr quint32 kStepDecipher = 5;
constexpr quint32 kStepExpand = 8;
constexpr quint32 kStepRestore = 33;

void LogError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-C_RJActionRestore::restore_file() > ") + text);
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

bool C_RJActionRestore::Download(const QString& reference, const QString& local, I_RJData* item)
{
    m_showStep(kStepDownload);
    m_net.SetReceiver(this);
    const QString stored = reference + QStringLiteral(".enc");
    if (m_net.request(QStringLiteral("download.cgi"), local + QStringLiteral(".enc"),
                      QStringLiteral("fichier=") + FormValue(stored), item->GetSize())
            .first)
        return true;
    LogError(QStringLiteral("Erreur lors du telechargement de ") + item->GetName());
    RemoveIfThere(local + QStringLiteral(".enc"));
    return false;
}

bool C_RJActionRestore::Verify(const QString& local, const S_RJStoredCheck& check, const QString& name)
{
    if (!check.IsKnown()) {
        LogText(2, QStringLiteral("C_RJActionRestore::restore_file() > ") + name +
                       QStringLiteral(" : intégrité non vérifiable (ni taille ni CRC dans la liste)"));
        return true;
    }
    QString why;
    if (m_unpack.Verify(local, check, why))
        return true;
    RemoveIfThere(local);
    if (IsCancelled())
        return false;   // the check was cut short, not failed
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
    m_failureReason.clear();
    S_RJFetched fetched;
    const QString name = item->GetName();
    // A mail client's address book goes back into its client. A file whose
    // name only looks like one is a plain file and keeps the chosen root.
    if (item->GetType() != kDataFile && name.contains(QLatin1String("#mailwab")) &&
        name.contains(QLatin1String(".w$$")))
        root = QStringLiteral("$$Address Book");
    fetched.root = root;
    const QString extension = item->IsCompressible() ? QStringLiteral(".gz") : QString();
    if (!flat && !(item->GetType() == kDataFile && replace) && item->Exists(root)) {
        LogText(2, QStringLiteral("C_RJActionRestore::restore_file() > ") + name + QStringLiteral(" déjà existant."));
        fetched.ready = fetched.exists = true;
        return fetched;
    }
    if (IsCancelled())
        return fetched;
    if (!IsSafeReference(reference)) {
        LogError(QStringLiteral("Référence refusée pour ") + name);
        return fetched;
    }

    const QString local = GetAppCenter()->GetBackupPath() + reference;
    if (!Download(reference, local, item) || IsCancelled() || !Verify(local + QStringLiteral(".enc"), check, name))
        return fetched;

    m_showStep(kStepDecipher);
    C_RJConfigFile& settings = *GetAppCenter()->GetConfig();
    if (!m_unpack.Decipher(local + QStringLiteral(".enc"), local + extension, version,
                           settings.Get(QStringLiteral("clef1")), settings.Get(QStringLiteral("clef2")))) {
        LogError(QStringLiteral("Erreur lors de la decryption de ") + name);
        RemoveIfThere(local + QStringLiteral(".gz"));
        return fetched;
    }
    if (IsCancelled())
        return fetched;

    m_showStep(kStepExpand);
    if (item->IsCompressible() && !m_unpack.Expand(local + extension, local, item->GetSize(), version)) {
        LogError(QStringLiteral("Erreur lors de la décompression de ") + name);
        RemoveIfThere(local);
        return fetched;
    }
    fetched.ready = true;
    fetched.local = local;
    return fetched;
}

QString C_RJActionRestore::Place(const S_RJFetched& fetched, I_RJData* item, bool flat)
{
    if (fetched.exists)
        return QStringLiteral("exist");
    if (!fetched.ready || IsCancelled())
        return QString();
    m_showStep(kStepRestore);
    return item->Restore(fetched.local, fetched.root, flat);
}
