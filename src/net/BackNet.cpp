/*
 * Sends commands and files to the backup service over https and applies its answers. A command
 * goes from go() through goAnswer() and requestResult(), and its reply to TakeReply(), which
 * updates the settings, the action number and the bandwidth cap and may fetch the logs. The
 * listing and log transfers use the same request path. The base address, action number, status
 * receiver and outage flag are shared by all objects, hence the mutexes and atomics. The base
 * address must be set before a script is called, as ApplyNetworkSettings() does.
 */
#include "net/BackNet.h"

#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/CommandReceive.h"
#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "data/ToolCRC.h"
#include "data/ToolTar.h"
#include "data/ToolUnGzip.h"
#include "net/FormValue.h"
#include "net/ListingRewrite.h"
#include "net/ServiceAddress.h"
#include "net/UnsentJournals.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Status codes (CMD_STATUS) of the service's state.
constexpr quint32 kAccountRefused = 41; // with the HTTP status
constexpr quint32 kServiceAnswers = 42;
constexpr int kRenameTries = 20;
constexpr int kRenamePauseMs = 100;

QMutex g_baseUrlMutex;
QString g_baseUrl;
QMutex g_actionMutex;
QString g_actionNumber;
// Not owned: a receiver has to stay alive for as long as it is registered here.
std::atomic<I_RJCommandReceive*> g_statusReceiver{nullptr};
// The GUI was told that the service is out of reach, and not yet that it answers.
std::atomic<bool> g_outageTold{false};

// The application center and its configuration must exist before the first call, as neither
// pointer is tested.
C_RJConfigFile& Store()
{
    return *GetAppCenter()->GetConfig();
}

// Values of secret keys in a command's data text are shown as "***".
QString MaskedData(const QString& data)
{
    QStringList pairs = data.split(QLatin1Char('&'));
    for (QString& pair : pairs) {
        // Pieces without a name before '=' stay as they are, such as the command word in
        // "word&key=value"; for the others MaskSecret() is given the name along with the value.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0)
            pair = pair.left(eq + 1) + MaskSecret(pair.left(eq), pair.mid(eq + 1));
    }
    return pairs.join(QLatin1Char('&'));
}

void SendStatus(C_RJCommand& command)
{
    // The pointer is loaded once, so the test and the call use the same receiver. The call runs in
    // the sender's thread on a command that lives on the sender's stack: a receiver must not keep
    // the pointer.
    if (I_RJCommandReceive* receiver = g_statusReceiver.load())
        receiver->CommandReceive(&command);
}

void SendStatusCode(quint32 code)
{
    C_RJCommand status(CMD_STATUS);
    status.AddUInt32(code);
    SendStatus(status);
}

bool IsAccountRefusal(long httpStatus)
{
    return httpStatus == 401 || httpStatus == 403;
}

// The service answered, refusing the account: no outage to tell of.
void TellAccountRefused(const QString& word, long httpStatus)
{
    LogText(1, QStringLiteral("-Error-C_RJBackNet::go() > ") + word
                   + QStringLiteral(" : compte refusé par le service (HTTP %1)").arg(httpStatus));
    // Cleared without sending kServiceAnswers, so a later good reply does not announce the end of
    // an outage after this refusal.
    g_outageTold = false;
    C_RJCommand status(CMD_STATUS);
    status.AddUInt32(kAccountRefused);
    status.AddUInt32(quint32(httpStatus));
    SendStatus(status);
}

bool RenameOver(const QString& from, const QString& to)
{
    // rename() replaces an existing target in one step, where QFile::rename() would refuse. On
    // failure errno holds the reason, which GetListVault() reports.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Another program may hold one of the files for a moment: a bounded number of tries.
bool RenameOverRetried(const QString& from, const QString& to)
{
    // The pause comes before each try but the first: 20 tries make 19 pauses of 100 ms, so a file
    // that stays held costs about 1.9 seconds.
    for (int attempt = 0; attempt < kRenameTries; ++attempt) {
        if (attempt > 0)
            plat::Sleep(kRenamePauseMs);
        if (RenameOver(from, to))
            return true;
    }
    return false;
}

// `source` copied over `target`, so a crash leaves the old or the new copy.
bool ReplaceCopy(const QString& source, const QString& target)
{
    // The temporary file lies beside the target, because rename() cannot cross file systems.
    const QString temp = target + QStringLiteral(".part");
    // QFile::copy() does not overwrite: a ".part" left by an interrupted run would make every
    // later copy fail.
    QFile::remove(temp);
    if (QFile::copy(source, temp) && RenameOver(temp, target))
        return true;
    QFile::remove(temp);
    return false;
}

// The tar tool leaves what it unpacks as the umask does: the journals in the
// logs folder name the user's files and are this user's alone, as the copies
// the program makes there are.
void MakeFilesPrivate(const QString& folder)
{
    // `folder` must end with '/', since names are appended to it directly. Links are left out here
    // and again by lstat(), because chmod() would change the file a link points to.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(folder + name);
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600)
            ::chmod(path.constData(), 0600);
    }
}

// The user's client pair, written into the per-user data folder.
class C_RJUserCertificates : public I_RJCertificateWriter {
public:
    bool WriteCertificate(const QString& fileName, const QString& text) override
    {
        // The same folder from which ApplyNetworkSettings(true) takes user_pub.pem and
        // user_priv.pem.
        const QString path = GetAppCenter()->GetUserDataPath() + fileName;
        if (plat::WriteFileAtomically(path, text.toLatin1(), 0600))
            return true;
        LogText(1, QStringLiteral("-Error-C_RJBackNet::go() > cannot write ") + path);
        return false;
    }
};

} // namespace

// An empty address is accepted without a log line. After a refusal the base is empty too,
// replacing the earlier one, and MakeUrl() then returns an empty address.
void C_RJBackNet::SetBaseUrl(const QString& url)
{
    // A stored address that is not https is not used: no script is reached
    // until the service hands out an https one.
    const bool refused = !url.isEmpty() && !IsHttpsAddress(url);
    if (refused)
        LogText(1, QStringLiteral("-Error-C_RJBackNet::SetBaseUrl() > refused URL, https only : ") + url);
    QMutexLocker lock(&g_baseUrlMutex);
    g_baseUrl = refused ? QString() : url;
}

// Puts the script's name in place of "gonogo.cgi" in the base address: a base ending in
// "cgi/gonogo.cgi" gives "cgi/getlist.cgi" for "getlist.cgi". A base without that name comes back
// unchanged. The work is done on a copy, as replace() alters its string.
QString C_RJBackNet::MakeUrl(const QString& script)
{
    QMutexLocker lock(&g_baseUrlMutex);
    return QString(g_baseUrl).replace(QStringLiteral("gonogo.cgi"), script);
}

void C_RJBackNet::SetActionNumber(const QString& number)
{
    QMutexLocker lock(&g_actionMutex);
    g_actionNumber = number;
}

QString C_RJBackNet::GetActionNumber()
{
    QMutexLocker lock(&g_actionMutex);
    return g_actionNumber;
}

void C_RJBackNet::SetStatusReceiver(I_RJCommandReceive* receiver)
{
    g_statusReceiver.store(receiver);
}

std::pair<bool, QString> C_RJBackNet::request(const QString& urlOrScript, const QString& dest, const QString& body,
                                              qint64 expectedSize)
{
    QString reply;
    const int result = requestResult(urlOrScript, dest, body, expectedSize, reply);
    return {result == NET_OK, reply};
}

// The request behind request() and goAnswer(), with the NET_ code kept so that a cancelled
// transfer can be told from a failed one.
int C_RJBackNet::requestResult(const QString& urlOrScript, const QString& dest, const QString& body,
                               qint64 expectedSize, QString& reply)
{
    const bool isUrl = urlOrScript.size() > 8 && urlOrScript.startsWith(QLatin1String("http"));
    if (isUrl && !IsHttpsAddress(urlOrScript)) {
        LogText(1, QStringLiteral("-Error-C_RJBackNet::request() > refused URL, https only : ") + urlOrScript);
        reply.clear();
        return NET_BAD_URL;
    }
    SetExpectedSize(expectedSize);
    return RequestForm(isUrl ? urlOrScript : MakeUrl(urlOrScript), nullptr, nullptr, dest, &reply, body);
}

// Takes script names only, so it needs no https test of its own: SetBaseUrl() has already kept
// other addresses out of the base.
bool C_RJBackNet::requestBytes(const QString& script, const QString& body, qint64 expectedSize, QByteArray& into,
                               qint64 limit)
{
    SetExpectedSize(expectedSize);
    return RequestBytes(MakeUrl(script), body, into, limit) == NET_OK;
}

bool C_RJBackNet::TestUpdateUrl()
{
    return request(Store().Get(QStringLiteral("url_update")), QString(), QString(), 0).first;
}

// No answer and an answer of 0 look the same here; a caller that must tell them apart uses
// goAnswer().
int C_RJBackNet::go(const QString& command, const QString& backupType)
{
    return goAnswer(command, backupType).value_or(0);
}

// Empty when the request is cancelled, fails, or brings back something that is not a service
// reply. `command` is a word that may be followed by its own "&key=value" pairs; it is sent as it
// stands, so its values must already be encoded.
std::optional<int> C_RJBackNet::goAnswer(const QString& command, const QString& backupType)
{
    QString data = command;
    const QString action = GetActionNumber();
    if (!action.isEmpty())
        data += QStringLiteral("&action=") + FormValue(action);
    if (!backupType.isEmpty())
        data += QStringLiteral("&type_backup=") + FormValue(backupType);
    data += QStringLiteral("&lang=fr_FR&gmt_bias=") + QString::number(GetGmtBias());
    if (LogEnabled(2))
        LogText(2, QStringLiteral("C_RJBackNet::go() > backup_communicate data : ") + MaskedData(data));

    // The part before the first '&': "word&key=value" gives "word". It names the command in the
    // log and goes to ApplyServiceReply().
    const QString word = command.section(QLatin1Char('&'), 0, 0);
    QString reply;
    const int result = requestResult(QStringLiteral("gonogo.cgi"), QString(), QStringLiteral("commande=") + data, 0, reply);
    // A cancelled request says nothing about the service, so it returns before any status is sent.
    if (result == NET_CANCELLED)
        return std::nullopt;
    if (result != NET_OK) {
        if (IsAccountRefusal(LastHttpStatus()))
            TellAccountRefused(word, LastHttpStatus());
        else
            Unanswered();
        return std::nullopt;
    }
    const S_RJServiceReplyOutcome outcome = TakeReply(reply, word);
    // A transfer can succeed and still bring a page that is not the service's, from a proxy for
    // instance; that counts as no answer.
    if (!outcome.isReply) {
        Unanswered();
        return std::nullopt;
    }
    // exchange() reads and clears the flag in one step, so of two answers arriving together only
    // one sends the status.
    if (g_outageTold.exchange(false))
        SendStatusCode(kServiceAnswers);
    // The service answers: the journals it could not take before go now.
    C_RJUnsentJournals::SendMarked(*this);
    return outcome.result;
}

// Applies a reply in a fixed order: settings and certificates, action number, bandwidth cap, save,
// logs, then the message for the user. A text that is not a reply leaves before the action number,
// the cap and the save.
S_RJServiceReplyOutcome C_RJBackNet::TakeReply(const QString& reply, const QString& word)
{
    C_RJConfigFile& store = Store();
    // The local archive's CRC is read only when the service names its own.
    QString localCrc;
    if (reply.contains(QLatin1String("crc_stats")))
        localCrc = C_RJToolCRC().CRC(GetAppCenter()->GetLogsPath() + QStringLiteral("logs.tgz"), false);
    C_RJUserCertificates certificates;
    const S_RJServiceReplyOutcome outcome = ApplyServiceReply(reply, {store, certificates, localCrc, word});
    if (!outcome.isReply)
        return outcome;
    // A reply without an action number keeps the current one, which goAnswer() adds to the next
    // command.
    if (outcome.action)
        SetActionNumber(*outcome.action);
    if (outcome.bandwidthCap)
        SetMaxBandwidth(*outcome.bandwidthCap);
    // Saved before the logs are fetched, so that a long or failed download does not hold back the
    // new settings.
    store.Save(true);
    if (outcome.fetchLogs)
        get_log();
    // message1 decides whether a status is sent, but the text shown is message3, with '|' as its
    // line break: "a|b" becomes two lines.
    if (!outcome.message1.isEmpty()) {
        C_RJCommand status(CMD_STATUS);
        status.AddQString(QString(outcome.message3).replace(QLatin1Char('|'), QLatin1Char('\n')));
        SendStatus(status);
    }
    return outcome;
}

// Tries the update address before telling of an outage. If that answers, the network works and
// only the command failed, so no outage is announced and the flag stays as it was.
void C_RJBackNet::Unanswered()
{
    if (TestUpdateUrl()) {
        Store().Save(true);
        return;
    }
    g_outageTold = true;
    SendStatusCode(kStatusServiceUnreachable);
}

bool C_RJBackNet::upload(const QString& localPath, const QString& remoteName)
{
    QMap<QString, QString> files{{QStringLiteral("fichier"), localPath}};
    QMap<QString, QString> texts{{QStringLiteral("nom"), remoteName}};
    // The text part names the description's local path: the service may read it.
    const QString desc = localPath + QStringLiteral(".desc");
    // The description is optional and found by name: for "a.gz" it is "a.gz.desc".
    if (FileExists(desc)) {
        files.insert(QStringLiteral("desc"), desc);
        texts.insert(QStringLiteral("desc"), desc);
    }
    QString reply;
    return RequestForm(MakeUrl(QStringLiteral("uploadv4.cgi")), &files, &texts, QString(), &reply, QString()) ==
           NET_OK;
}

// Downloads the packed listing, unpacks it to `destination`, then replaces it with its rewritten
// form. `writeError` may be null; it starts at 0 and stays 0 when the download fails, so a caller
// can tell that case from a local error.
bool C_RJBackNet::GetListVault(const QString& destination, int* writeError)
{
    int unused = 0;
    int& error = writeError ? *writeError : unused;
    error = 0;
    const QString packed = GetAppCenter()->GetTmpPath() + QStringLiteral("listvault.gz");
    if (!request(QStringLiteral("getlist.cgi"), packed, QString(), 0).first) {
        LogText(1, QStringLiteral("-Error-C_RJBackNet::GetListVault() > Impossible de récupérer listvault.gz"));
        return false;
    }
    C_RJToolUnGzip unpack;
    if (!unpack.ungzip(packed, destination, 0)) {
        error = unpack.WriteError();
        LogText(1, QStringLiteral("-Error-C_RJBackNet::GetListVault() > Erreur de décompression listvault.gz"));
        return false;
    }
    // Without its rewritten address-book lines the listing would not name the
    // address books stored: no listing rather than that one.
    const QString rewritten = destination + QStringLiteral(".tmp");
    // The rewrite goes to a second file, as the listing cannot be read and overwritten at the same
    // time.
    if (!RewriteListing(destination, rewritten, &error)) {
        QFile::remove(rewritten);
        QFile::remove(destination);
        LogText(1, QStringLiteral("-Error-C_RJBackNet::GetListVault() > cannot rewrite ") + destination
                       + (error ? SystemReasonTail(error) : QString()));
        return false;
    }
    if (!RenameOverRetried(rewritten, destination)) {
        // errno is taken at once, before the removals below can change it.
        error = errno;
        QFile::remove(rewritten);
        QFile::remove(destination);
        LogText(1, QStringLiteral("-Error-C_RJBackNet::GetListVault() > cannot replace ") + destination
                       + SystemReasonTail(error));
        return false;
    }
    return true;
}

void C_RJBackNet::get_log()
{
    const QString logs = GetAppCenter()->GetLogsPath();
    // Comes before the download, which writes straight into this folder.
    plat::MakePrivateFolder(logs);
    const QString packed = logs + QStringLiteral("logs.tgz");
    const QString archive = logs + QStringLiteral("logs.tar");
    // A lambda, so that each early return still reaches the removal of logs.tar below. The packed
    // logs.tgz is left in place: TakeReply() computes its CRC when a later reply names one.
    const auto fetchAndUnpack = [&] {
        if (!request(Store().Get(QStringLiteral("url_stats")), packed, QString(), 0).first) {
            LogText(1, QStringLiteral("-Error-C_RJBackNet::get_log() > Erreur lors du telechargements des journaux"));
            return;
        }
        if (!C_RJToolUnGzip().ungzip(packed, archive, 0)) {
            LogText(1, QStringLiteral("-Error-C_RJBackNet::get_log() > Impossible de décompresser les journaux"));
            return;
        }
        // The tar tool refuses entries that would land outside the folder.
        const bool unpacked = C_RJToolUnTar().UnTar(archive, logs);
        // Done even when unpacking failed, since entries written before the failure stay in the
        // folder.
        MakeFilesPrivate(logs);
        if (unpacked)
            LogText(2, QStringLiteral("C_RJBackNet::get_log() > Réception des journaux OK."));
        else
            LogText(1, QStringLiteral("-Error-C_RJBackNet::get_log() > Erreur du désarchivage des journaux"));
    };
    fetchAndUnpack();
    QFile::remove(archive);
}

// Sends the run's journal, if there is one, and then clears it from the temporary folder. With
// action number 12 the copy in the logs folder is "jnl.12.jnl".
void C_RJBackNet::send_log()
{
    const QString tmp = GetAppCenter()->GetTmpPath();
    const QString journal = tmp + QStringLiteral("journal");
    if (!FileExists(journal))
        return;
    LogText(2, QStringLiteral("C_RJBackNet::send_log() > Création du rapport"));
    const QString copy = GetAppCenter()->GetLogsPath() + QStringLiteral("jnl.") + GetActionNumber()
                         + QStringLiteral(".jnl");
    const QString where = QStringLiteral("C_RJBackNet::send_log() > ");
    // A repeated action number replaces the older copy, as the service replaces its file.
    if (ReplaceCopy(journal, copy)) {
        C_RJUnsentJournals::SendRunJournal(*this, copy, where);
    } else {
        LogText(1, QStringLiteral("-Error-C_RJBackNet::send_log() > Echec de copie du journal ") + copy);
        // Without a copy the journal is sent from the temporary folder itself.
        C_RJUnsentJournals::SendUnkept(*this, journal, copy, where);
    }
    // Must follow both branches, as SendUnkept() is given this very file.
    QFile::remove(journal);
    QFile::remove(tmp + QStringLiteral("journal.idx"));
}

// Loads the network settings from the store into the state shared by all requests. It has to run
// again after the store or the choice of certificates changes, as the values are read only here.
void ApplyNetworkSettings(bool useUserCerts)
{
    C_RJConfigFile& store = Store();
    I_RJAppCenter& center = *GetAppCenter();
    C_RJBackNet::SetBaseUrl(store.Get(QStringLiteral("url_cgi_gonogo")));
    C_RJNet::SetUserAgent(QStringLiteral("RJBack-Solvanta-fr_FR-v") + center.GetVersion() + QLatin1Char('-')
                          + center.GetReleaseId());
    // Resets the cap; TakeReply() sets another when a reply carries one.
    C_RJNet::SetMaxBandwidth(-1.0);
    const QString program = center.GetInstallPath();
    const QString data = center.GetUserDataPath();
    C_RJNet::SetCaInfo(program + QStringLiteral("cacert.pem"));
    C_RJNet::SetSslKeyPassword(store.Get(QStringLiteral("certif_pass")));
    // Folder and prefix change together: user_pub.pem and user_priv.pem in the user's data folder,
    // or service_pub.pem and service_priv.pem beside the program. Mixing them would name files
    // that do not belong together.
    const QString pairFolder = useUserCerts ? data : program;
    const QString pairName = useUserCerts ? QStringLiteral("user_") : QStringLiteral("service_");
    C_RJNet::SetSslCert(pairFolder + pairName + QStringLiteral("pub.pem"));
    C_RJNet::SetSslKey(pairFolder + pairName + QStringLiteral("priv.pem"));
    // Without the proxy its stored texts stay as they were.
    const bool proxy = StringToBool(store.Get(QStringLiteral("use_http_proxy")));
    C_RJNet::SetUseProxy(proxy);
    if (proxy) {
        C_RJNet::SetProxyAuth(store.Get(QStringLiteral("proxyuser")), store.Get(QStringLiteral("proxypass")));
        C_RJNet::SetProxy(store.Get(QStringLiteral("proxyhost")), store.Get(QStringLiteral("proxyport")));
    }
}
