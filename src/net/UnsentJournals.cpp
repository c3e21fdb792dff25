#include "net/UnsentJournals.h"

#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "data/ToolGzip.h"
#include "net/BackNet.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>

namespace {

const QString kMarkSuffix = QStringLiteral(".unsent");
const QByteArray kWaiting = "RESULTAT|JNL_PROCESSING\n";

QMutex g_sending;

enum class E_Sent { Taken, Failed, Refused };

QString MarkOf(const QString& journal)
{
    return journal + kMarkSuffix;
}

// The service read the journal and will not take it: no later try mends that.
// An account refusal is mended with the account; a request timeout (408) or
// too many requests (429) is mended by a later try.
bool IsRefusal(long httpStatus)
{
    return httpStatus >= 400 && httpStatus < 500 && httpStatus != 401 && httpStatus != 403 && httpStatus != 408
           && httpStatus != 429;
}

// A deletion's journal fails as a deletion, any other waiting one as a backup.
QByteArray FailureOf(const QByteArray& text)
{
    for (const QByteArray& line : text.split('\n')) {
        if (line == "CODE|50" || line == "CODE|55")
            return "RESULTAT|JNL_DELETE_FAILED\n";
    }
    return "RESULTAT|JNL_BACKUP_FAILED\n";
}

// The journal's result line, when it still waits for the service, becomes its
// failure; the rest of the journal stays as it was. False when it waits no more.
bool TurnFailed(QByteArray& text)
{
    const qsizetype at = text.startsWith(kWaiting) ? 0 : text.indexOf('\n' + kWaiting);
    if (at < 0)
        return false;
    const qsizetype line = at == 0 ? 0 : at + 1;
    text.replace(line, kWaiting.size(), FailureOf(text));
    return true;
}

void MarkFailed(const QString& journal)
{
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray text = file.readAll();
    file.close();
    if (TurnFailed(text) && !plat::WriteFileAtomically(journal, text))
        LogText(1, QStringLiteral("-Error-C_RJUnsentJournals::MarkFailed() > Impossible de marquer l'echec de ")
                       + journal);
}

// A journal the logs folder could not hold: where it goes, what it says, and
// whether it goes marked (the service did not take it).
struct S_HeldJournal {
    QString copy;
    QByteArray text;
    bool marked;
};
// Guarded by g_sending.
QList<S_HeldJournal> g_held;

E_Sent Send(C_RJBackNet& net, const QString& journal, const QString& where)
{
    const QString packed = journal + QStringLiteral(".gz");
    E_Sent sent = E_Sent::Failed;
    if (!C_RJToolGzip().gzip(journal, packed, false)) {
        LogText(1,
                QStringLiteral("-Error-") + where + QStringLiteral("Echec de compression du journal ") + journal);
    } else if (net.upload(packed, GetNamePart(packed))) {
        LogText(2, where + QStringLiteral("Envoi du journal ") + journal + QStringLiteral(" OK."));
        sent = E_Sent::Taken;
    } else {
        LogText(1, QStringLiteral("-Error-") + where + QStringLiteral("Erreur lors de l'envoi du journal ")
                       + journal);
        if (IsRefusal(net.LastHttpStatus()))
            sent = E_Sent::Refused;
    }
    QFile::remove(packed);
    return sent;
}

// Writes the held journals into the logs folder, where the history reads
// them; those the disk cannot hold yet stay held, and one the service took and
// sent back meanwhile is not written over. A marked journal is written with its
// mark, or not at all. Under g_sending.
void WriteHeld()
{
    for (auto it = g_held.begin(); it != g_held.end();) {
        if (!it->marked && QFileInfo::exists(it->copy)) {
            it = g_held.erase(it);
            continue;
        }
        plat::MakePrivateFolder(GetDirPart(it->copy));
        if (!plat::WriteFileAtomically(it->copy, it->text)) {
            ++it;
            continue;
        }
        if (it->marked && !plat::WriteFileAtomically(MarkOf(it->copy), QByteArray())) {
            QFile::remove(it->copy);
            ++it;
            continue;
        }
        LogText(2, QStringLiteral("C_RJUnsentJournals::WriteHeld() > Journal ecrit : ") + it->copy);
        it = g_held.erase(it);
    }
}

// The journals of the marks, oldest first; marks whose journal is gone go,
// and so do those whose journal is not a file of ours (a link).
QStringList MarkedJournals()
{
    const QString logs = GetAppCenter()->GetLogsPath();
    QStringList journals;
    const QStringList marks = QDir(logs).entryList({QStringLiteral("jnl.*.jnl") + kMarkSuffix},
                                                   QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& mark : marks) {
        const QString journal = logs + mark.chopped(kMarkSuffix.size());
        const QFileInfo info(journal);
        if (info.isFile() && !info.isSymLink())
            journals << journal;
        else
            QFile::remove(logs + mark);
    }
    const auto number = [](const QString& path) {
        return GetNamePart(path).section(QLatin1Char('.'), 1, 1).toLongLong();
    };
    std::stable_sort(journals.begin(), journals.end(),
                     [&](const QString& a, const QString& b) { return number(a) < number(b); });
    return journals;
}

} // namespace

void C_RJUnsentJournals::SendRunJournal(C_RJBackNet& net, const QString& copy, const QString& where)
{
    QMutexLocker lock(&g_sending);
    if (!plat::WriteFileAtomically(MarkOf(copy), QByteArray()))
        LogText(1, QStringLiteral("-Error-") + where + QStringLiteral("Impossible de marquer ") + copy);
    switch (Send(net, copy, where)) {
    case E_Sent::Taken:
        QFile::remove(MarkOf(copy));
        break;
    case E_Sent::Refused:
        QFile::remove(MarkOf(copy));
        MarkFailed(copy);
        break;
    case E_Sent::Failed:
        MarkFailed(copy);
        break;
    }
}

void C_RJUnsentJournals::SendUnkept(C_RJBackNet& net, const QString& journal, const QString& copy,
                                    const QString& where)
{
    QMutexLocker lock(&g_sending);
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly)) {
        LogText(1, QStringLiteral("-Error-") + where + QStringLiteral("Journal illisible ") + journal);
        return;
    }
    QByteArray text = file.readAll();
    file.close();
    // Sent under the copy's name, which the service files it by: a rename in
    // the same folder, which takes no room.
    const QString sent = GetDirPart(journal) + GetNamePart(copy);
    QFile::remove(sent);
    E_Sent outcome = E_Sent::Failed;
    if (QFile::rename(journal, sent)) {
        outcome = Send(net, sent, where);
        QFile::remove(sent);
    }
    if (outcome != E_Sent::Taken)
        TurnFailed(text);
    g_held.append({copy, text, outcome == E_Sent::Failed});
    LogText(1, QStringLiteral("-Error-") + where + QStringLiteral("Journal garde en memoire jusqu'a ce que ")
                   + GetDirPart(copy) + QStringLiteral(" ait la place de l'ecrire"));
}

void C_RJUnsentJournals::SendMarked(C_RJBackNet& net)
{
    if (!g_sending.tryLock())
        return;
    WriteHeld();
    const QStringList journals = MarkedJournals();
    const bool reports = net.HasReceiver();
    net.SetHasReceiver(false);
    for (const QString& journal : journals) {
        MarkFailed(journal);
        const E_Sent sent = Send(net, journal, QStringLiteral("C_RJUnsentJournals::SendMarked() > "));
        if (sent == E_Sent::Failed)
            break;
        if (sent == E_Sent::Refused)
            LogText(1, QStringLiteral("-Error-C_RJUnsentJournals::SendMarked() > Journal refuse par le service, "
                                      "il ne sera plus envoye : ")
                           + journal);
        QFile::remove(MarkOf(journal));
    }
    net.SetHasReceiver(reports);
    g_sending.unlock();
}

void C_RJUnsentJournals::Repair()
{
    QMutexLocker lock(&g_sending);
    for (const QString& journal : MarkedJournals())
        MarkFailed(journal);
}
