/*
 * Turns a list of stored entries into a gzip'd job of names, uploads it between DELETE_START and
 * DELETE_END, and journals what became of the entries. The outcome of the upload drives the rest:
 * taken, refused, or unknown because the reply was lost, in which case a new listing from the
 * service decides entry by entry. Keys and names gathered while the job is written stay parallel,
 * so that this outcome can be matched to journal items afterwards. The GUI is told that the run
 * ended, with a status as well unless the job was taken.
 */
#include "core/ActionDelete.h"

#include "app/TmpFolder.h"
#include "base/Command.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "core/GuiSend.h"
#include "core/Journal.h"
#include "data/Data.h"
#include "data/DataLVFormat.h"
#include "data/FileIO.h"
#include "data/StringFile.h"
#include "data/ToolGzip.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"

#include <QFile>

namespace {

constexpr quint32 kDeletionStarted = 17;
constexpr quint32 kDeletionEnded = 18;
constexpr quint32 kStatusNotSent = 44;
constexpr quint32 kStatusChecked = 46; // with the numbers of entries deleted and still stored
constexpr quint32 kStatusUnknown = 47;

void LogRun(int level, const QString& text)
{
    LogText(level, (level == 1 ? QStringLiteral("-Error-") : QString()) +
                       QStringLiteral("C_RJActionDelete::delete_list() > ") + text);
}

// A stored name that the job's Latin-1 lines carry unchanged.
bool FitsJobLine(const QString& name)
{
    // Latin-1 has no character above 0xFF, and a line break would split one name into two: "a\nb"
    // would become the names a and b.
    for (const QChar c : name) {
        if (c.unicode() > 0xFF || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
    }
    return !name.isEmpty();
}

} // namespace

int C_RJActionDelete::Action()
{
    const I_RJCommand* start = GetStartCommand();
    QString path;
    if (start && start->GetCount() == 1 && start->GetQString(0, path))
        delete_list(path);
    return 0;
}

void C_RJActionDelete::WriteJob(QIODevice& job, StringFile& list, C_RJDataLVFormat& entries, QStringList& keys,
                                QStringList& names)
{
    const QString contacts = GetAppCenter()->GetUserDataPath() + QStringLiteral("data/OlContacts.toc");
    for (quint32 i = 0; i < list.GetCount(); ++i) {
        // Get(i) sets entries to line i, and GetReference and GetKey below then speak of that
        // line, so both are read before the next Get.
        const std::unique_ptr<I_RJData> item = entries.Get(i);
        const QString name = item ? entries.GetReference() : QString();
        if (!FitsJobLine(name)) {
            QString line = list.Get(i);
            LogText(1, QStringLiteral("-Error-Erreur format de ") + StripTrailingNewlines(line));
            // A skipped entry enters neither keys nor names, so it gets no journal item and is
            // left out of the counts.
            continue;
        }
        const QString key = entries.GetKey();
        // Without its index the address book counts as changed: the next backup sends it again.
        if (key.contains(QLatin1String("#mailwab7.w$$"), Qt::CaseInsensitive) && FileExists(contacts))
            RemoveFile(contacts);
        job.write(name.toLatin1() + '\n');
        // Key and name are appended together so that keys[i] and names[i] are one entry; the
        // journal loop in delete_list relies on it.
        keys << key;
        names << name;
    }
}

C_RJActionDelete::E_Sent C_RJActionDelete::SendJob(const QString& job)
{
    const QString packed = job + QStringLiteral(".gz");
    // Refused stands until the upload succeeds or goes unanswered, so a failed compression counts
    // as not sent.
    E_Sent sent = E_Sent::Refused;
    if (!C_RJToolGzip().gzip(job, packed, false)) {
        LogRun(1, QStringLiteral("Erreur lors de la compression de ") + job);
    } else if (m_net.upload(packed, GetNamePart(packed))) {
        LogRun(2, QStringLiteral("Suppresion envoyé."));
        sent = E_Sent::Taken;
    } else if (m_net.LastHttpStatus() == 0) {
        // The service may have taken the job before its reply was lost.
        LogRun(1, QStringLiteral("Pas de reponse a l'envoi de la tache de suppression"));
        sent = E_Sent::ReplyLost;
    } else {
        LogRun(1, QStringLiteral("Echec lors de l'envoi de la tache de suppression"));
    }
    QFile::remove(packed);
    QFile::remove(job);
    return sent;
}

// An empty set and no value differ: the first means that a listing came and holds none of the
// names, the second that their state is unknown.
std::optional<QSet<QString>> C_RJActionDelete::StillStored(const QStringList& names)
{
    const QString path = GetAppCenter()->GetTmpPath() + QStringLiteral("listvault-check");
    std::optional<QSet<QString>> still;
    if (m_net.GetListVault(path)) {
        StringFile listing(path, false, false);
        C_RJDataLVFormat entries(&listing, false);
        QSet<QString> stored;
        for (quint32 i = 0; i < listing.GetCount(); ++i) {
            if (entries.Get(i))
                stored.insert(entries.GetReference());
        }
        still.emplace();
        for (const QString& name : names) {
            if (stored.contains(name))
                still->insert(name);
        }
    }
    QFile::remove(path);
    return still;
}

void C_RJActionDelete::TellNotSent()
{
    SendAnswerUInt32(CMD_RUNNING, kDeletionEnded);
    SendAnswerUInt32(CMD_STATUS, kStatusNotSent);
}

void C_RJActionDelete::delete_list(const QString& path)
{
    const QString tmp = GetAppCenter()->GetTmpPath();
    CleanTmpFolder(tmp);
    plat::MakePrivateFolder(tmp);
    // Any answer but 1 ends the run before a journal is begun, and DELETE_END is not sent.
    if (m_net.go(QStringLiteral("DELETE_START"), QString()) != 1) {
        LogRun(1, QStringLiteral("Impossible de démarrer une suppresison actuellement - serveur occupé"));
        TellNotSent();
        return;
    }
    SendAnswerUInt32(CMD_RUNNING, kDeletionStarted);

    C_RJJournal journal(tmp, false);
    journal.AddStart();
    StringFile list(path, false, true);
    C_RJDataLVFormat entries(&list, false);
    const QString job = tmp + QStringLiteral("jobdelete.txt-") + plat::Now().toString(QStringLiteral("ddMMyy-HHmmss"));
    // The job names the user's files: a working file of this user only.
    QFile jobFile;
    QStringList keys;
    QStringList names;
    // Stays Refused when the job file cannot be created, so that the run still journals its
    // entries and reports the job as not sent.
    E_Sent sent = E_Sent::Refused;
    const int jobFd = OpenPrivateFile(job);
    if (jobFd >= 0 && jobFile.open(jobFd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        WriteJob(jobFile, list, entries, keys, names);
        // Closing writes out the buffered names before SendJob compresses the file by its path.
        jobFile.close();
        sent = SendJob(job);
    } else {
        LogRun(1, QStringLiteral("Erreur de création de ") + job);
    }
    const std::optional<QSet<QString>> still = sent == E_Sent::ReplyLost ? StillStored(names)
                                                                         : std::optional<QSet<QString>>();
    if (still)
        LogRun(2, QStringLiteral("Liste relue : %1 supprime(s), %2 toujours stocke(s)")
                      .arg(names.size() - still->size())
                      .arg(still->size()));

    // Entries whose deletion the service never got are failures, not deletions;
    // after a lost reply, those a fresh listing still holds. When no listing
    // came, the service completes the journal as it completes every other.
    bool anyAsked = false;
    for (int i = 0; i < keys.size(); ++i) {
        const bool asked = sent == E_Sent::Taken
                           || (sent == E_Sent::ReplyLost && !(still && still->contains(names[i])));
        anyAsked = anyAsked || asked;
        journal.AddItem(asked ? E_JournalItem::DeleteRequested : E_JournalItem::Failed, keys[i]);
    }
    // After a lost reply, 5 names with 2 still listed give 3 items as DeleteRequested and
    // JNL_PROCESSING; with all 5 still listed, anyAsked stays false and the journal closes with
    // JNL_DELETE_FAILED.
    const bool processing = sent == E_Sent::Taken || (sent == E_Sent::ReplyLost && (!still || anyAsked));
    journal.AddEndTimes();
    journal.AddClosing(QStringLiteral("50"), processing ? "JNL_PROCESSING" : "JNL_DELETE_FAILED");
    // The journal is closed before send_log, and DELETE_END follows, for a refused job as well.
    journal.Close();
    m_net.send_log();
    m_net.go(QStringLiteral("DELETE_END"), QString());
    // TellNotSent sends kDeletionEnded itself, so the return keeps it from going out twice.
    if (sent == E_Sent::Refused) {
        TellNotSent();
        return;
    }
    SendAnswerUInt32(CMD_RUNNING, kDeletionEnded);
    if (sent == E_Sent::Taken)
        return;
    C_RJCommand status(CMD_STATUS);
    // Counts follow only after a listing: 5 names with 2 left send 46, 3, 2, while 47 goes alone.
    status.AddUInt32(still ? kStatusChecked : kStatusUnknown);
    if (still) {
        status.AddUInt32(quint32(names.size() - still->size()));
        status.AddUInt32(quint32(still->size()));
    }
    SendCommandToGui(status);
}
