#include "net/Net.h"

#include "base/Command.h"
#include "base/CommandReceive.h"
#include "base/Log.h"
#include "data/FileIO.h"
#include "net/NetCookies.h"
#include "platform/Clock.h"

#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Process-wide settings. Every text is a Latin-1 copy but the proxy's login
// and password, which go to the proxy as typed, in UTF-8; nullopt means
// "never set", which differs from an empty text.
struct S_NetSettings {
    std::optional<QByteArray> userAgent;
    std::optional<QByteArray> proxyUser;
    std::optional<QByteArray> proxyPassword;
    std::optional<QByteArray> proxyHost;
    std::optional<QByteArray> proxyPort;
    std::optional<QByteArray> sslCert;
    std::optional<QByteArray> sslKey;
    std::optional<QByteArray> caInfo;
    std::optional<QByteArray> keyPassword;
    QByteArray sessionId;                    // empty: none held
    bool useProxy = false;
    double maxBandwidth = 0;
    int stallLimit = 300;
    long limitMs = 0; // 0: none
    // Counts the changes of the settings: a client's kept connection was made
    // under the settings of its generation.
    quint64 generation = 0;
};

std::mutex g_settingsMutex;
S_NetSettings g_settings;

S_NetSettings Snapshot()
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_settings;
}

template <typename Fn>
void Update(Fn fn)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    fn(g_settings);
    ++g_settings.generation;
}

// A client's own options over the process-wide settings.
void ApplyRequestOptions(S_NetSettings& settings, const S_RJNetRequestOptions& options)
{
    const auto take = [](std::optional<QByteArray>& to, const std::optional<QString>& from) {
        if (from)
            to = from->toLatin1();
    };
    const auto takeUtf8 = [](std::optional<QByteArray>& to, const std::optional<QString>& from) {
        if (from)
            to = from->toUtf8();
    };
    if (options.useProxy)
        settings.useProxy = *options.useProxy;
    take(settings.proxyHost, options.proxyHost);
    take(settings.proxyPort, options.proxyPort);
    takeUtf8(settings.proxyUser, options.proxyUser);
    takeUtf8(settings.proxyPassword, options.proxyPassword);
    take(settings.caInfo, options.caInfo);
    take(settings.sslCert, options.sslCert);
    take(settings.sslKey, options.sslKey);
    take(settings.keyPassword, options.sslKeyPassword);
    if (options.limitMs)
        settings.limitMs = *options.limitMs;
}

// "first:second" when either half is set.
std::optional<QByteArray> Joined(const std::optional<QByteArray>& first, const std::optional<QByteArray>& second)
{
    if (!first && !second)
        return std::nullopt;
    return first.value_or(QByteArray()) + ':' + second.value_or(QByteArray());
}

const char* Str(const std::optional<QByteArray>& text)
{
    return text->constData();
}

// libcurl's names of the codes 1 to 67 in the release in use.
const char* const kCurlCodeNames[] = {
    "CURLE_OK", "CURLE_UNSUPPORTED_PROTOCOL", "CURLE_FAILED_INIT", "CURLE_URL_MALFORMAT",
    "CURLE_NOT_BUILT_IN", "CURLE_COULDNT_RESOLVE_PROXY", "CURLE_COULDNT_RESOLVE_HOST",
    "CURLE_COULDNT_CONNECT", "CURLE_WEIRD_SERVER_REPLY", "CURLE_REMOTE_ACCESS_DENIED",
    "CURLE_FTP_ACCEPT_FAILED", "CURLE_FTP_WEIRD_PASS_REPLY", "CURLE_FTP_ACCEPT_TIMEOUT",
    "CURLE_FTP_WEIRD_PASV_REPLY", "CURLE_FTP_WEIRD_227_FORMAT", "CURLE_FTP_CANT_GET_HOST",
    "CURLE_HTTP2", "CURLE_FTP_COULDNT_SET_TYPE", "CURLE_PARTIAL_FILE", "CURLE_FTP_COULDNT_RETR_FILE",
    "CURLE_OBSOLETE20", "CURLE_QUOTE_ERROR", "CURLE_HTTP_RETURNED_ERROR", "CURLE_WRITE_ERROR",
    "CURLE_OBSOLETE24", "CURLE_UPLOAD_FAILED", "CURLE_READ_ERROR", "CURLE_OUT_OF_MEMORY",
    "CURLE_OPERATION_TIMEDOUT", "CURLE_OBSOLETE29", "CURLE_FTP_PORT_FAILED",
    "CURLE_FTP_COULDNT_USE_REST", "CURLE_OBSOLETE32", "CURLE_RANGE_ERROR", "CURLE_HTTP_POST_ERROR",
    "CURLE_SSL_CONNECT_ERROR", "CURLE_BAD_DOWNLOAD_RESUME", "CURLE_FILE_COULDNT_READ_FILE",
    "CURLE_LDAP_CANNOT_BIND", "CURLE_LDAP_SEARCH_FAILED", "CURLE_OBSOLETE40",
    "CURLE_FUNCTION_NOT_FOUND", "CURLE_ABORTED_BY_CALLBACK", "CURLE_BAD_FUNCTION_ARGUMENT",
    "CURLE_OBSOLETE44", "CURLE_INTERFACE_FAILED", "CURLE_OBSOLETE46", "CURLE_TOO_MANY_REDIRECTS",
    "CURLE_UNKNOWN_OPTION", "CURLE_SETOPT_OPTION_SYNTAX", "CURLE_OBSOLETE50", "CURLE_OBSOLETE51",
    "CURLE_GOT_NOTHING", "CURLE_SSL_ENGINE_NOTFOUND", "CURLE_SSL_ENGINE_SETFAILED",
    "CURLE_SEND_ERROR", "CURLE_RECV_ERROR", "CURLE_OBSOLETE57", "CURLE_SSL_CERTPROBLEM",
    "CURLE_SSL_CIPHER", "CURLE_PEER_FAILED_VERIFICATION", "CURLE_BAD_CONTENT_ENCODING",
    "CURLE_OBSOLETE62", "CURLE_FILESIZE_EXCEEDED", "CURLE_USE_SSL_FAILED", "CURLE_SEND_FAIL_REWIND",
    "CURLE_SSL_ENGINE_INITFAILED", "CURLE_LOGIN_DENIED",
};
static_assert(sizeof(kCurlCodeNames) / sizeof(kCurlCodeNames[0]) == 68, "codes 0 to 67");

size_t WriteToFile(char* data, size_t size, size_t count, void* file)
{
    return std::fwrite(data, 1, size * count, static_cast<FILE*>(file));
}

size_t WriteToBytes(char* data, size_t size, size_t count, void* bytes)
{
    static_cast<QByteArray*>(bytes)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// A download into memory that may not grow beyond its limit: a longer reply
// ends the transfer with a write error.
struct S_ByteSink {
    QByteArray* bytes;
    qint64 limit;
};

size_t WriteToLimitedBytes(char* data, size_t size, size_t count, void* sink)
{
    const auto* s = static_cast<S_ByteSink*>(sink);
    const size_t n = size * count;
    if (s->bytes->size() + qint64(n) > s->limit)
        return 0;
    s->bytes->append(data, static_cast<qsizetype>(n));
    return n;
}

void LogMissingCertificate(const std::optional<QByteArray>& path)
{
    if (!QFileInfo::exists(QFile::decodeName(*path)))
        LogText(1, "-Error-SSL certificate " + QString::fromLatin1(*path) + " does not exist");
}

// Everything libcurl holds for one request, freed in one place. The handle is
// the client's own (its connection stays open for the next request) unless
// the request brings one of its own.
struct S_Transfer {
    S_Transfer(CURL* shared) : handle(shared ? shared : curl_easy_init()), owned(!shared) {}
    CURL* handle;
    bool owned;
    curl_mime* mime = nullptr;
    curl_slist* headers = nullptr;
    curl_slist* proxyHeaders = nullptr;
    ~S_Transfer()
    {
        // Before the form and headers it may still point to.
        if (owned)
            curl_easy_cleanup(handle);
        else if (handle)
            curl_easy_reset(handle);
        curl_mime_free(mime);
        curl_slist_free_all(headers);
        curl_slist_free_all(proxyHeaders);
    }
};

void SendProgress(I_RJCommandReceive* receiver, quint32 id, quint64 done, quint64 total)
{
    C_RJCommand command(id);
    command.AddUInt64(done);
    command.AddUInt64(total);
    receiver->CommandReceive(&command);
}

// A destination that cannot be opened gets one more try half a second later.
// What arrives is this user's alone, whatever the umask: listings, logs and
// packages name or hold the user's files.
FILE* OpenDestinationRetried(const QString& path)
{
    FILE* file = OpenPrivateStream(path);
    if (!file) {
        plat::Sleep(500);
        file = OpenPrivateStream(path);
    }
    return file;
}

// Options of every request: the user agent, the connect time-out and the stall
// limit that ends a transfer from a server that stopped answering.
void SetCommonOptions(CURL* h, const S_NetSettings& settings, char* errorText)
{
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    if (settings.userAgent)
        curl_easy_setopt(h, CURLOPT_USERAGENT, Str(settings.userAgent));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 45L);
    if (settings.limitMs > 0) {
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, settings.limitMs);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, settings.limitMs);
    }
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(settings.stallLimit));
    // An uploaded file is read and enciphered a mebibyte at a time, not in
    // 64 KiB pieces each with its own read, TLS records and progress call.
    curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, 1L << 20);
}

// The credentials go in a Basic header of our own, to the proxy alone: the
// libcurl release in use URL-decodes its proxy login and password options
// ("%41" would go as "A"), whichever option carries them.
void SetProxyOptions(S_Transfer& t, const S_NetSettings& settings)
{
    if (!settings.useProxy)
        return;
    CURL* h = t.handle;
    if (settings.proxyUser || settings.proxyPassword) {
        const QByteArray credentials = settings.proxyUser.value_or(QByteArray()) + ':'
                                       + settings.proxyPassword.value_or(QByteArray());
        t.proxyHeaders = curl_slist_append(
            nullptr, QByteArray("Proxy-Authorization: Basic " + credentials.toBase64()).constData());
        curl_easy_setopt(h, CURLOPT_HEADEROPT, long(CURLHEADER_SEPARATE));
        curl_easy_setopt(h, CURLOPT_PROXYHEADER, t.proxyHeaders);
    }
    if (const auto proxy = Joined(settings.proxyHost, settings.proxyPort))
        curl_easy_setopt(h, CURLOPT_PROXY, Str(proxy));
}

// HTTPS always verifies the server and presents the client certificate: false,
// with nothing set, while any of the four settings is missing.
bool SetTlsOptions(CURL* h, const S_NetSettings& settings)
{
    const auto fileSet = [](const std::optional<QByteArray>& f) { return f && !f->isEmpty(); };
    if (!fileSet(settings.sslCert) || !fileSet(settings.sslKey) || !fileSet(settings.caInfo) || !settings.keyPassword)
        return false;
    curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSLCERTTYPE, "PEM");
    LogMissingCertificate(settings.sslCert);
    curl_easy_setopt(h, CURLOPT_SSLCERT, Str(settings.sslCert));
    curl_easy_setopt(h, CURLOPT_SSLKEYTYPE, "PEM");
    LogMissingCertificate(settings.sslKey);
    curl_easy_setopt(h, CURLOPT_SSLKEY, Str(settings.sslKey));
    curl_easy_setopt(h, CURLOPT_KEYPASSWD, Str(settings.keyPassword));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    LogMissingCertificate(settings.caInfo);
    curl_easy_setopt(h, CURLOPT_CAINFO, Str(settings.caInfo));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    return true;
}

bool IsLogin(const QMap<QString, QString>* texts)
{
    return texts && texts->value(QStringLiteral("command")) == QLatin1String("CHECK_LOGIN");
}

struct S_Form {
    bool isLogin = false;    // the texts' command is CHECK_LOGIN
    bool hasParts = false;
};

// The multipart form: the held session first (a login drops it instead), then
// the texts, then the files, each in key order. Nothing is added once cancelled.
S_Form BuildForm(S_Transfer& t, const QMap<QString, QString>* texts, const QMap<QString, QString>* files,
                 const S_NetSettings& settings, const std::atomic<bool>& cancel)
{
    S_Form form;
    const auto addPart = [&](const QByteArray& name) {
        if (!t.mime)
            t.mime = curl_mime_init(t.handle);
        curl_mimepart* part = curl_mime_addpart(t.mime);
        curl_mime_name(part, name.constData());
        form.hasParts = true;
        return part;
    };
    if (texts && !cancel) {
        form.isLogin = IsLogin(texts);
        QByteArray sessionId;
        if (form.isLogin)
            Update([](S_NetSettings& s) { s.sessionId.clear(); });
        else
            sessionId = settings.sessionId;
        if (!sessionId.isEmpty()) {
            LogText(2, "C_RJNet::RequestForm() > PHPSESSID : " + MaskSecret("PHPSESSID", sessionId));
            curl_mime_data(addPart("PHPSESSID"), sessionId.constData(), size_t(sessionId.size()));
        }
        for (auto it = texts->cbegin(); it != texts->cend(); ++it) {
            const QByteArray value = it.value().toUtf8();
            curl_mime_data(addPart(it.key().toUtf8()), value.constData(), size_t(value.size()));
        }
    }
    if (files && !files->isEmpty() && !cancel) {
        for (auto it = files->cbegin(); it != files->cend(); ++it)
            curl_mime_filedata(addPart(it.key().toUtf8()), it.value().toUtf8().constData());
    }
    return form;
}

// The transfer result, with the final HTTP status into `status` when an
// answer came, logged with the time since `start`: a cancel stays a
// cancel even when it ended the transfer through its shut sockets, and an HTTP
// status outside 2xx is a failure (a redirect is not followed, so its request
// never reached the script that would have taken it).
int TransferResult(CURL* h, CURLcode code, bool cancelled, const char* errorText, qint64 start, long& status)
{
    const QString elapsed = QStringLiteral("dt=%1ms").arg(plat::MonotonicMs() - start);
    int result = cancelled ? NET_CANCELLED : NET_OK;
    if (code != CURLE_OK) {
        if (!cancelled)
            result = C_RJNet::ResultOfCurlCode(code);
        LogText(1, "-Error-" + C_RJNet::CurlCodeText(code) + " : " + elapsed);
        if (errorText[0] && LogEnabled(3))
            LogText(3, "C_RJNet::RequestForm() > " + QString::fromLatin1(errorText));
        return result;
    }
    LogText(2, "C_RJNet::RequestForm() > result HTTP = CURLE_OK : " + elapsed);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (result == NET_OK && C_RJNet::ResultOfHttpStatus(status) != NET_OK) {
        LogText(1, QStringLiteral("-Error-C_RJNet::RequestForm() > HTTP status %1 : ").arg(status) + elapsed);
        result = NET_ERROR;
    }
    return result;
}

// The session of a login reply becomes the one held; a reply without one
// leaves none (the login dropped the previous one).
void KeepLoginSession(CURL* h)
{
    QList<QByteArray> lines;
    curl_slist* cookies = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_COOKIELIST, &cookies) == CURLE_OK) {
        for (curl_slist* c = cookies; c; c = c->next)
            lines.append(QByteArray(c->data));
        curl_slist_free_all(cookies);
    }
    const QByteArray session = SessionFromCookieList(lines);
    if (!session.isEmpty())
        Update([&](S_NetSettings& s) { s.sessionId = session; });
}

// The start of a download, at the normal log level only.
void LogDownload(const QString& name, qint64 size, const QByteArray& head)
{
    LogText(2, "Downloaded file (name=" + name + QString::asprintf(" size=%d) is:", int(size)));
    LogText(2, LogHead(MaskSecretReply(QString::fromLatin1(head)), kLogHeadLength));
    LogText(2, QStringLiteral("... End of downloaded file"));
}

void LogDownload(const QString& dest)
{
    if (!LogEnabled(2))
        return;
    QFile file(dest);
    if (file.open(QIODevice::ReadOnly))
        LogDownload(dest, file.size(), file.read(kLogHeadLength + 1));
}

} // namespace

C_RJNet::C_RJNet() = default;

C_RJNet::~C_RJNet()
{
    m_receiver = nullptr;
    // Closes the kept connection through CloseSocket while this object lives.
    curl_easy_cleanup(m_handle);
}

void C_RJNet::SetReceiver(I_RJCommandReceive* receiver)
{
    m_receiver = receiver;
    m_hasReceiver = receiver != nullptr;
}

// A transfer waiting on a silent peer hears of the cancel only at its next
// progress call (up to a second later): shutting its sockets down wakes it now.
void C_RJNet::Cancel(int32_t)
{
    m_cancel = true;
    std::lock_guard<std::mutex> lock(m_socketMutex);
    for (int fd : m_sockets)
        ::shutdown(fd, SHUT_RDWR);
}

int C_RJNet::OpenSocket(void* self, int family, int type, int protocol)
{
    auto* net = static_cast<C_RJNet*>(self);
    const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd < 0)
        return fd;
    std::lock_guard<std::mutex> lock(net->m_socketMutex);
    net->m_sockets.push_back(fd);
    if (net->m_cancel)
        ::shutdown(fd, SHUT_RDWR);
    return fd;
}

int C_RJNet::CloseSocket(void* self, int fd)
{
    auto* net = static_cast<C_RJNet*>(self);
    {
        std::lock_guard<std::mutex> lock(net->m_socketMutex);
        net->m_sockets.erase(std::remove(net->m_sockets.begin(), net->m_sockets.end(), fd), net->m_sockets.end());
    }
    return ::close(fd);
}

void C_RJNet::ResetCancel()
{
    m_cancel = false;
}

bool C_RJNet::GlobalInit()
{
    return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
}

void C_RJNet::GlobalCleanup()
{
    curl_global_cleanup();
}

void C_RJNet::SetUserAgent(const QString& agent)
{
    Update([&](S_NetSettings& s) { s.userAgent = agent.toLatin1(); });
}

void C_RJNet::SetProxyAuth(const QString& user, const QString& password)
{
    Update([&](S_NetSettings& s) {
        s.proxyUser = user.toUtf8();
        s.proxyPassword = password.toUtf8();
    });
}

void C_RJNet::SetProxy(const QString& host, const QString& port)
{
    Update([&](S_NetSettings& s) {
        s.proxyHost = host.toLatin1();
        s.proxyPort = port.toLatin1();
    });
}

void C_RJNet::SetSslCert(const QString& path)
{
    Update([&](S_NetSettings& s) { s.sslCert = path.toLatin1(); });
}

void C_RJNet::SetSslKey(const QString& path)
{
    Update([&](S_NetSettings& s) { s.sslKey = path.toLatin1(); });
}

void C_RJNet::SetCaInfo(const QString& path)
{
    Update([&](S_NetSettings& s) { s.caInfo = path.toLatin1(); });
}

void C_RJNet::SetSslKeyPassword(const QString& passPhrase)
{
    Update([&](S_NetSettings& s) { s.keyPassword = passPhrase.toLatin1(); });
}

void C_RJNet::SetRequestOptions(const S_RJNetRequestOptions& options)
{
    std::lock_guard<std::mutex> lock(m_optionsMutex);
    m_options = options;
    ++m_optionsGeneration;
}

void C_RJNet::SetUseProxy(bool on)
{
    Update([&](S_NetSettings& s) { s.useProxy = on; });
}

bool C_RJNet::UseProxy()
{
    return Snapshot().useProxy;
}

void C_RJNet::SetMaxBandwidth(double bytesPerMs)
{
    Update([&](S_NetSettings& s) { s.maxBandwidth = bytesPerMs; });
}

double C_RJNet::MaxBandwidth()
{
    return Snapshot().maxBandwidth;
}

void C_RJNet::SetStallLimit(int seconds)
{
    Update([&](S_NetSettings& s) { s.stallLimit = seconds; });
}

int C_RJNet::StallLimit()
{
    return Snapshot().stallLimit;
}

int C_RJNet::ResultOfCurlCode(int code)
{
    switch (code) {
    case CURLE_OK:
        return NET_OK;
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
        return NET_BAD_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NET_PROXY_UNRESOLVED;
    case CURLE_WRITE_ERROR:
        return NET_WRITE_ERROR;
    case CURLE_OPERATION_TIMEDOUT:
        return NET_TIMEOUT;
    case CURLE_ABORTED_BY_CALLBACK:
        return NET_CANCELLED;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return NET_TLS_ERROR;
    default:
        return NET_ERROR;
    }
}

QString C_RJNet::CurlCodeText(int code)
{
    if (code == CURLE_OPERATION_TIMEDOUT)
        return QStringLiteral("result   CURLE_OPERATION_TIMEOUTED");
    if (code == 29)
        return QStringLiteral("result   CURLE_FTP_COULDNT_SET_ASCII");
    if (code < 1 || code > 67)
        return QString();
    return QStringLiteral("result = ") + QLatin1String(kCurlCodeNames[code]);
}

int C_RJNet::ResultOfHttpStatus(long status)
{
    return status >= 200 && status <= 299 ? NET_OK : NET_ERROR;
}

int C_RJNet::ProgressCallback(void* self, long long, long long dlNow, long long ulTotal, long long ulNow)
{
    return static_cast<C_RJNet*>(self)->OnProgress(dlNow, ulTotal, ulNow);
}

int C_RJNet::OnProgress(long long dlNow, long long ulTotal, long long ulNow)
{
    if (m_progress != E_Progress::None && m_hasReceiver) {
        if (m_progress == E_Progress::Upload) {
            ApplyCap(static_cast<double>(ulNow));
            if (m_receiver)
                SendProgress(m_receiver, CMD_PROGRESS_UPLOAD, quint64(ulNow), quint64(ulTotal));
        } else {
            ApplyCap(static_cast<double>(dlNow));
            if (m_receiver)
                SendProgress(m_receiver, CMD_PROGRESS_DOWNLOAD, quint64(dlNow), quint64(m_expectedSize.load()));
        }
    }
    return m_cancel ? 1 : 0;
}

// Sleeps until the average rate since the transfer clock started is back at
// the cap. The sleep is cut into slices so that a cancel is seen soon.
void C_RJNet::ApplyCap(double bytesSoFar)
{
    const qint64 elapsed = m_transferClock.elapsed();
    if (m_cap <= 0 || elapsed <= 0 || m_cap >= bytesSoFar / double(elapsed))
        return;
    qint64 wait = static_cast<qint64>(bytesSoFar / m_cap) - elapsed;
    while (wait > 0 && !m_cancel) {
        const qint64 slice = std::min<qint64>(wait, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        wait -= slice;
    }
}

int C_RJNet::RequestForm(const QString& url, const QMap<QString, QString>* files,
                         const QMap<QString, QString>* texts, const QString& dest, QString* reply,
                         const QString& body)
{
    S_Download download;
    download.file = dest;
    return Perform(url, files, texts, download, reply, body);
}

int C_RJNet::RequestBytes(const QString& url, const QString& body, QByteArray& into, qint64 limit)
{
    into.clear();
    S_Download download;
    download.bytes = &into;
    download.limit = limit;
    return Perform(url, nullptr, nullptr, download, nullptr, body);
}

int C_RJNet::Perform(const QString& url, const QMap<QString, QString>* files, const QMap<QString, QString>* texts,
                     const S_Download& download, QString* reply, const QString& body)
{
    LogText(2, QStringLiteral("C_RJNet::RequestForm()"));

    // One request at a time: wait a second once for the running one.
    std::unique_lock<std::mutex> lock(m_requestMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        LogText(2, QStringLiteral("C_RJNet::RequestForm() > wait for unlock ..."));
        plat::Sleep(1000);
        if (!lock.try_lock()) {
            LogText(1, QStringLiteral("-Error-C_RJNet::RequestForm() > fail, function locked"));
            return NET_BUSY;
        }
        LogText(2, QStringLiteral("C_RJNet::RequestForm() > ok, unlocked"));
    }

    m_lastStatus = 0;
    // A cancel holds until ResetCancel, so one that lands before the request
    // starts ends it as surely as one that lands during it.
    if (m_cancel) {
        LogText(2, QStringLiteral("C_RJNet::RequestForm() > cancelled"));
        return NET_CANCELLED;
    }
    const QString& dest = download.file;
    const bool hasDest = !dest.isEmpty() || download.bytes;
    const bool hasFiles = files && !files->isEmpty();
    const qint64 start = plat::MonotonicMs();
    S_NetSettings settings = Snapshot();
    quint64 optionsGeneration = 0;
    {
        std::lock_guard<std::mutex> optionsLock(m_optionsMutex);
        ApplyRequestOptions(settings, m_options);
        optionsGeneration = m_optionsGeneration;
    }

    if (url.length() < 8) {
        LogText(1, QStringLiteral("-Error-C_RJNet::RequestForm() > url length < 8"));
        return NET_BAD_URL;
    }
    if (reply)
        reply->clear();

    // The destination keeps whatever arrived, whatever the result.
    std::unique_ptr<FILE, int (*)(FILE*)> destFile(nullptr, &std::fclose);
    if (!dest.isEmpty()) {
        destFile.reset(OpenDestinationRetried(dest));
        if (!destFile) {
            LogText(1, "-Error-C_RJNet::RequestForm() > _wfopen() failed : " + dest);
            return NET_WRITE_ERROR;
        }
    }

    // A login gets a handle of its own: its cookie engine must not carry a
    // cookie into the requests that follow.
    const bool ownHandle = IsLogin(texts);
    // Changed settings or options (another proxy, other certificates) take
    // effect on a new connection and TLS session.
    if (m_handle && (m_handleGeneration != settings.generation || m_handleOptionsGeneration != optionsGeneration)) {
        curl_easy_cleanup(m_handle);
        m_handle = nullptr;
    }
    if (!ownHandle && !m_handle) {
        m_handle = curl_easy_init();
        m_handleGeneration = settings.generation;
        m_handleOptionsGeneration = optionsGeneration;
    }
    S_Transfer t(ownHandle ? nullptr : m_handle);
    CURL* h = t.handle;
    if (!h)
        return NET_ERROR;
    char errorText[CURL_ERROR_SIZE] = {0};
    SetCommonOptions(h, settings, errorText);
    // The progress function sees every cancel; the sockets are known to Cancel.
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &C_RJNet::ProgressCallback);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    const curl_opensocket_callback openSocket = [](void* self, curlsocktype, curl_sockaddr* a) -> curl_socket_t {
        return OpenSocket(self, a->family, a->socktype, a->protocol);
    };
    const curl_closesocket_callback closeSocket = [](void* self, curl_socket_t fd) { return CloseSocket(self, fd); };
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, this);
    SetProxyOptions(t, settings);
    if (url.length() > 4 && (url[4] == 's' || url[4] == 'S') && !SetTlsOptions(h, settings)) {
        LogText(1, QStringLiteral("-Error-C_RJNet::RequestForm() > incomplete SSL settings, request refused"));
        return NET_TLS_ERROR;
    }

    // Every byte of the reply is kept.
    QByteArray replyBytes;
    S_ByteSink sink{download.bytes, download.limit};
    if (destFile && !m_cancel) {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToFile);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, destFile.get());
    } else if (download.bytes && !m_cancel) {
        download.bytes->reserve(qsizetype(qBound<qint64>(0, m_expectedSize.load(), download.limit)));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToLimitedBytes);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    } else {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToBytes);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &replyBytes);
    }

    const S_Form form = BuildForm(t, texts, files, settings, m_cancel);
    const QByteArray bodyBytes = body.toUtf8();
    const bool sendBody = !body.isEmpty() && !m_cancel;
    if ((form.hasParts || sendBody) && !m_cancel) {
        // No wait for a 100-continue answer.
        t.headers = curl_slist_append(nullptr, "Expect:");
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, t.headers);
    }
    if (form.hasParts && !m_cancel)
        curl_easy_setopt(h, CURLOPT_MIMEPOST, t.mime);

    // Progress and the bandwidth cap only for an owner that asked for them.
    m_progress = E_Progress::None;
    m_cap = settings.maxBandwidth;
    if (m_hasReceiver) {
        if (hasDest)
            m_progress = E_Progress::Download;
        else if (hasFiles)
            m_progress = E_Progress::Upload;
        m_transferClock.restart();
    }

    if (sendBody) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, bodyBytes.constData());
    }

    // A login's session cookie stays in libcurl's memory.
    const QByteArray urlBytes = url.toLatin1();
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    if (form.isLogin)
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");

    CURLcode code = CURLE_OK;
    if (!m_cancel)
        code = curl_easy_perform(h);
    long status = 0;
    const int result = TransferResult(h, code, m_cancel, errorText, start, status);
    m_lastStatus = status;
    if (form.isLogin)
        KeepLoginSession(h);

    if (reply)
        *reply = QString::fromLatin1(replyBytes);
    if (LogEnabled(2))
        LogText(2, "C_RJNet::RequestForm() > Result string is:"
                       + LogHead(MaskSecretReply(QString::fromLatin1(replyBytes)), kLogHeadLength));

    if (destFile) {
        destFile.reset();
        LogDownload(dest);
    } else if (download.bytes && LogEnabled(2)) {
        LogDownload(QStringLiteral("(memory)"), download.bytes->size(), download.bytes->left(kLogHeadLength + 1));
    }
    m_progress = E_Progress::None;
    return result;
}
