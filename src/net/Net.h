#pragma once

#include "data/Tool.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

class I_RJCommandReceive;

// Transfer results of C_RJNet::RequestForm.
enum E_RJNetResult : int {
    NET_OK = 0,
    NET_ERROR = 1,
    NET_CANCELLED = 2,
    NET_BAD_URL = 3,            // malformed URL, unknown host, or fewer than 8 characters
    NET_TIMEOUT = 4,            // includes a stalled transfer
    NET_WRITE_ERROR = 5,        // destination not writable
    NET_TLS_ERROR = 6,
    NET_PROXY_UNRESOLVED = 7,
    NET_BUSY = 8,               // another request of the same object still runs
};

// Settings of one client object that replace the process-wide ones for its
// own requests; what is not set comes from the process-wide settings.
struct S_RJNetRequestOptions {
    std::optional<bool> useProxy;
    std::optional<QString> proxyHost, proxyPort, proxyUser, proxyPassword, caInfo, sslCert, sslKey, sslKeyPassword;
    // The whole request, connection included, ends after this long.
    std::optional<int> limitMs;
};

// Sends one HTTP(S) request per call through libcurl: a multipart form of text
// and file parts, a plain body, or a bodiless GET; the reply goes into a string
// or a file. One request at a time per object, over a connection the object
// keeps open between its requests; objects on different threads run in
// parallel. The settings shared by all requests are process-wide.
class C_RJNet : public I_RJTool {
public:
    C_RJNet();
    void SetReceiver(I_RJCommandReceive* receiver) override;
    // A cancel ends the running request and every later one at once (result
    // NET_CANCELLED) until ResetCancel: owners reset when a new run begins.
    void Cancel(int32_t code) override;
    void ResetCancel() override;
    ~C_RJNet() override;

    // files: part name -> local file path; texts: part name -> text (both may be
    // null). dest empty: the reply goes to *reply (Latin-1), else into that file.
    // body: sent as given (callers join and encode it). Returns E_RJNetResult.
    int RequestForm(const QString& url, const QMap<QString, QString>* files,
                    const QMap<QString, QString>* texts, const QString& dest, QString* reply,
                    const QString& body);
    // A download of the reply to `body` into `into`, as into a file (the same
    // progress); a reply of more than `limit` bytes ends as NET_WRITE_ERROR.
    int RequestBytes(const QString& url, const QString& body, QByteArray& into, qint64 limit);

    // The final HTTP status of this object's last request; 0 when no answer came.
    long LastHttpStatus() const { return m_lastStatus; }

    // Every later request of this object takes the process-wide settings with
    // these in place of theirs; nothing process-wide changes. A change of the
    // options starts a new connection.
    void SetRequestOptions(const S_RJNetRequestOptions& options);

    // Owners switch progress, the bandwidth cap and in-transfer reports on and
    // off without changing the receiver.
    void SetHasReceiver(bool on) { m_hasReceiver = on; }
    bool HasReceiver() const { return m_hasReceiver; }
    // Echoed in download progress (CMD_PROGRESS_DOWNLOAD).
    void SetExpectedSize(qint64 size) { m_expectedSize = size; }
    qint64 ExpectedSize() const { return m_expectedSize; }

    static bool GlobalInit();
    static void GlobalCleanup();

    // Process-wide settings; each request takes a copy when it starts.
    static void SetUserAgent(const QString& agent);
    static void SetProxyAuth(const QString& user, const QString& password);
    static void SetProxy(const QString& host, const QString& port);
    static void SetSslCert(const QString& path);
    static void SetSslKey(const QString& path);
    static void SetCaInfo(const QString& path);
    static void SetSslKeyPassword(const QString& passPhrase);
    static void SetUseProxy(bool on);
    static bool UseProxy();
    static void SetMaxBandwidth(double bytesPerMs);   // 0 or less: no cap
    static double MaxBandwidth();
    static void SetStallLimit(int seconds);            // below 1 byte/s for this long ends a transfer
    static int StallLimit();

    // The transfer result and the log text of a libcurl code.
    static int ResultOfCurlCode(int code);
    static QString CurlCodeText(int code);
    // The transfer result of a final HTTP status: only a 2xx one is a success.
    static int ResultOfHttpStatus(long status);

private:
    // Where a download goes: a file, or bytes in memory up to a limit.
    struct S_Download {
        QString file;
        QByteArray* bytes = nullptr;
        qint64 limit = 0;
    };
    int Perform(const QString& url, const QMap<QString, QString>* files, const QMap<QString, QString>* texts,
                const S_Download& download, QString* reply, const QString& body);

    enum class E_Progress { None, Upload, Download };
    static int ProgressCallback(void* self, long long dlTotal, long long dlNow, long long ulTotal,
                                long long ulNow);
    // The request's sockets, opened close-on-exec and known to Cancel.
    static int OpenSocket(void* self, int family, int type, int protocol);
    static int CloseSocket(void* self, int fd);
    int OnProgress(long long dlNow, long long ulTotal, long long ulNow);
    void ApplyCap(double bytesSoFar);

    I_RJCommandReceive* m_receiver = nullptr;
    // The client's libcurl handle, kept across requests (under m_requestMutex)
    // so that they share one connection and its TLS session; each request
    // sets its options anew.
    void* m_handle = nullptr;
    quint64 m_handleGeneration = 0;   // of the process-wide settings it connected under
    quint64 m_handleOptionsGeneration = 0;   // of the options it connected under
    std::mutex m_optionsMutex;   // the options may change while a request runs
    S_RJNetRequestOptions m_options;
    quint64 m_optionsGeneration = 0;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_hasReceiver{false};
    std::atomic<qint64> m_expectedSize{0};
    std::atomic<long> m_lastStatus{0};
    std::mutex m_requestMutex;
    std::mutex m_socketMutex;
    std::vector<int> m_sockets;   // open sockets of the running request

    // State of the running request, used by the progress callback.
    QElapsedTimer m_transferClock;
    E_Progress m_progress = E_Progress::None;
    double m_cap = 0;
};
