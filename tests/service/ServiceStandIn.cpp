/*
 * Answers HTTPS requests on a loopback port as the service would, with planned faults mixed in. A
 * worker thread enters at Dispatch, which fills a RequestRecord, takes the fault for the path,
 * lets BodyReader stream the body and hands over to Answer. That picks the route and runs its
 * handler, and SetReply turns the result into a streamed reply where needed; Dispatch then logs
 * the record. Start, Stop and Refuse open and shut the listener under one mutex, while another
 * mutex with a condition variable wakes stalled requests when the server shuts.
 */
#include "ServiceStandIn.h"

#include "routes.h"
#include "routes_logs.h"
#include "routes_script.h"
#include "routes_transfer.h"
#include "routes_update.h"
#include "routes_vault.h"

#include <QDir>
#include <QString>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>

namespace svc {

namespace {

constexpr size_t kHeadBytes = 4096;
constexpr size_t kChunk = 64 * 1024;

// Splits at & and at the first = of an item, without percent-decoding: "a=1&&b&c=x=y" gives (a,
// 1), (b, empty) and (c, x=y). Empty items are skipped and duplicates stay in order.
std::vector<std::pair<std::string, std::string>> SplitPairs(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        const size_t eq = item.find('=');
        if (!item.empty())
            pairs.emplace_back(item.substr(0, eq), eq == std::string::npos ? "" : item.substr(eq + 1));
        start = end + 1;
    }
    return pairs;
}

std::string PeerCn(const SSL* ssl)
{
    std::string cn;
    X509* cert = SSL_get1_peer_certificate(ssl);
    if (!cert)
        return cn;
    char buf[256];
    const int n = X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, buf, sizeof buf);
    if (n > 0)
        cn.assign(buf, static_cast<size_t>(n));
    X509_free(cert);
    return cn;
}

// Ends the TCP connection under the request; whatever the server writes next fails.
void CloseConnection(const httplib::Request& req)
{
    // shutdown leaves the descriptor open, as the server still owns it and closes it itself.
    if (req.ssl)
        ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
}

} // namespace

void SetStatusPage(httplib::Response& res, int status)
{
    const std::string code = std::to_string(status);
    res.status = status;
    // These answers have no body: a client would read one as its next answer.
    if (status / 100 == 1 || status == 204 || status == 304)
        return;
    res.set_content("<html><head><title>" + code + "</title></head><body><h1>Error " + code +
                        "</h1></body></html>\n",
                    "text/html");
}

// ---- Call -------------------------------------------------------------------

std::string Call::Field(const std::string& key) const
{
    // The first of several equal keys wins. A missing key and an empty value both give an empty
    // string; HasField tells them apart.
    for (const auto& f : fields)
        if (f.first == key)
            return f.second;
    return {};
}

bool Call::HasField(const std::string& key) const
{
    return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == key; });
}

std::string Call::Query(const std::string& key) const
{
    for (const auto& q : SplitPairs(record.query))
        if (q.first == key)
            return q.second;
    return {};
}

// Only stores the reply's description; SetReply installs it after the handler has returned. The
// producer is asked for exact counts and must fill the whole buffer, since all of it is sent.
void Call::Stream(uint64_t length, const std::string& contentType, Producer produce)
{
    streamLength = length;
    streamType = contentType;
    streamProducer = std::move(produce);
}

// ---- Reading a request body ---------------------------------------------------

// Reads the body of one request into the record and the call: file parts
// streamed to disk in wire order, text parts and plain bodies kept in memory.
// Applies a cut or a stall that targets the request body.
class ServiceStandIn::BodyReader {
public:
    BodyReader(ServiceStandIn& service, Call& call, const std::optional<Fault>& fault)
        : m_service(service), m_call(call), m_fault(fault),
          m_discard(call.Query("discard") == "1")
    {
        if (m_fault && (m_fault->side != Fault::Side::Request ||
                        (m_fault->kind != Fault::Kind::Cut && m_fault->kind != Fault::Kind::Stall)))
            m_fault.reset();
    }

    ~BodyReader() { CloseFile(); }

    // False when the connection was cut or a stall was ended by Stop().
    bool Read(const httplib::ContentReader& reader)
    {
        RequestRecord& rec = m_call.record;
        bool ok;
        if (m_call.req.is_multipart_form_data()) {
            ok = reader(
                [this](const httplib::MultipartFormData& header) { return BeginPart(header); },
                [this](const char* data, size_t n) { return PartData(data, n); });
            CloseFile();
        } else {
            ok = reader([this, &rec](const char* data, size_t n) {
                if (!Admit(n))
                    return false;
                rec.body.append(data, n);
                return true;
            });
            m_call.fields = SplitPairs(rec.body);
        }
        return ok && !m_cut;
    }

private:
    // Starts a part: ends the previous one's file and resets the running checksum and text, which
    // PartData builds up piece by piece. With discard=1 in the query a file part is still measured
    // and checksummed, but not written.
    bool BeginPart(const httplib::MultipartFormData& header)
    {
        CloseFile();
        Part part;
        part.name = header.name;
        part.fileName = header.filename;
        part.contentType = header.content_type;
        m_call.record.parts.push_back(part);
        m_crc = crc32(0L, Z_NULL, 0);
        m_text.clear();
        if (!part.fileName.empty() && !m_discard) {
            // An account's files go to its own folder.
            const std::string folder = m_call.account ? m_call.account->folder + "incoming/"
                                                      : m_service.m_options.dir + "/incoming/";
            QDir().mkpath(QString::fromStdString(folder));
            // Named by request and part, not by what the client sent: the second part of request 7
            // is "7-2". Uploads running side by side thus keep to separate files.
            const std::string path = folder + std::to_string(m_call.record.seq) + "-" +
                                     std::to_string(m_call.record.parts.size());
            m_file = std::fopen(path.c_str(), "wb");
            if (!m_file)
                return false;
            m_call.record.parts.back().storedPath = path;
        }
        return true;
    }

    bool PartData(const char* data, size_t n)
    {
        if (!Admit(n) || m_call.record.parts.empty())
            return false;
        Part& part = m_call.record.parts.back();
        part.size += n;
        m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef*>(data), n);
        part.crc32 = static_cast<uint32_t>(m_crc);
        if (part.head.size() < kHeadBytes)
            part.head.append(data, std::min(n, kHeadBytes - part.head.size()));
        if (m_file)
            return std::fwrite(data, 1, n, m_file) == n;
        if (part.fileName.empty()) {
            m_text.append(data, n);
            auto& fields = m_call.fields;
            // m_textPart is the 1-based number of the part that owns the last field. A further
            // piece of the same part finds them equal and extends that field; a new part gets its
            // own entry even when its name repeats.
            if (fields.empty() || m_textPart != m_call.record.parts.size()) {
                fields.emplace_back(part.name, std::string());
                m_textPart = m_call.record.parts.size();
            }
            fields.back().second = m_text;
        }
        return true;
    }

    // Counts body bytes; false once a request-side cut or stall ends the read.
    bool Admit(size_t n)
    {
        const uint64_t before = m_read;
        m_read += n;
        if (!m_fault)
            return true;
        // Faults act on whole pieces: with afterBytes 1000 and pieces of 600, the first passes and
        // the second, reaching 1200, sets the fault off and is itself lost on a cut. The second
        // condition lets afterBytes 0 fire on the very first piece even if that is empty. For a
        // multipart body only part contents count, not boundaries and headers.
        if (m_read <= m_fault->afterBytes && !(m_fault->afterBytes == 0 && before == 0))
            return true;
        if (m_fault->kind == Fault::Kind::Cut) {
            m_cut = true;
            CloseConnection(m_call.req);
            return false;
        }
        // Stalls once, then the rest of the body is read as usual; a stop during the wait ends it
        // like a cut.
        if (!m_stalled) {
            m_stalled = true;
            if (!m_service.StallFor(m_fault->stallMs)) {
                m_cut = true;
                CloseConnection(m_call.req);
                return false;
            }
        }
        return true;
    }

    void CloseFile()
    {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
    }

    ServiceStandIn& m_service;
    Call& m_call;
    std::optional<Fault> m_fault;
    const bool m_discard;
    uint64_t m_read = 0;
    bool m_cut = false;
    bool m_stalled = false;
    FILE* m_file = nullptr;
    uLong m_crc = 0;
    std::string m_text;
    size_t m_textPart = 0;
};

// ---- Server ---------------------------------------------------------------

ServiceStandIn::ServiceStandIn(Options options)
    : m_options(std::move(options)), m_port(m_options.port), m_script(std::make_unique<ScriptRegistry>()),
      m_uploads(std::make_unique<UploadIntake>()), m_logs(std::make_unique<LogArchive>()),
      m_update(std::make_unique<UpdateCatalog>()),
      m_vault(std::make_unique<VaultControl>())
{
    RegisterRoutes(*this);
}

ServiceStandIn::~ServiceStandIn()
{
    // The accept thread has to be joined before the members go; a std::thread that is still
    // joinable ends the program in its destructor.
    Stop();
}

std::string ServiceStandIn::BaseUrl() const
{
    return "https://127.0.0.1:" + std::to_string(m_port);
}

void ServiceStandIn::Route(const std::string& method, const std::string& pattern, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_routesMutex);
    // Order matters: Answer takes the first entry that fits, so a narrow pattern has to be
    // registered before a wider one.
    m_routes.push_back({method, std::regex(pattern), std::move(handler)});
}

bool ServiceStandIn::Start()
{
    // A client that goes away must not end the process that hosts the stand-in.
    std::signal(SIGPIPE, SIG_IGN);
    QDir().mkpath(QString::fromStdString(m_options.dir + "/incoming"));
    QDir().mkpath(QString::fromStdString(m_options.dir + "/accounts"));
    std::lock_guard<std::mutex> lock(m_serverMutex);
    return m_server || Listen();
}

void ServiceStandIn::Stop()
{
    // Shut joins the accept thread, which in turn waits for the workers, all with this mutex held.
    // A route handler that called Stop or Refuse(true) would wait for itself.
    std::lock_guard<std::mutex> lock(m_serverMutex);
    Shut();
}

void ServiceStandIn::SetClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(m_clockMutex);
    m_clock = std::move(clock);
}

QDateTime ServiceStandIn::Now() const
{
    std::lock_guard<std::mutex> lock(m_clockMutex);
    // The clock runs with the mutex held, so it must not call Now() or SetClock(). An empty one
    // means the system time.
    return m_clock ? m_clock().toUTC() : QDateTime::currentDateTimeUtc();
}

bool ServiceStandIn::Refuse(bool refuse)
{
    std::lock_guard<std::mutex> lock(m_serverMutex);
    if (refuse) {
        Shut();
        return true;
    }
    return m_server || Listen();
}

std::unique_ptr<httplib::SSLServer> ServiceStandIn::MakeServer()
{
    const std::string certs = m_options.certsDir + "/";
    const std::string pair = certs + m_options.serverPair;
    const std::string ca = certs + "ca.pem";
    const bool tls12Only = m_options.tls12Only;
    auto server = std::make_unique<httplib::SSLServer>([=](SSL_CTX& ctx) {
        SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        if (tls12Only)
            SSL_CTX_set_max_proto_version(&ctx, TLS1_2_VERSION);
        if (SSL_CTX_use_certificate_chain_file(&ctx, (pair + ".pem").c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(&ctx, (pair + ".key").c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_load_verify_locations(&ctx, ca.c_str(), nullptr) != 1)
            return false;
        if (STACK_OF(X509_NAME)* names = SSL_load_client_CA_file(ca.c_str()))
            SSL_CTX_set_client_CA_list(&ctx, names);
        // Both flags are needed: with SSL_VERIFY_PEER alone, a client without a certificate would
        // get through the handshake.
        SSL_CTX_set_verify(&ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        // A client that resumes its TLS session on a new connection (its
        // certificate travels with the session) is not refused.
        static const unsigned char kSessionContext[] = "solvanta-service";
        SSL_CTX_set_session_id_context(&ctx, kSessionContext, sizeof kSessionContext - 1);
        return true;
    });
    if (!server->is_valid())
        return nullptr;
    server->set_read_timeout(300, 0);
    server->set_write_timeout(300, 0);
    // Clients keep their connection from request to request. An idle one
    // holds a worker until the short time-out, which bounds how long Stop()
    // waits; the pool is large enough that idle clients never starve the others.
    server->set_keep_alive_max_count(100000);
    server->set_keep_alive_timeout(1);
    server->set_tcp_nodelay(true);
    server->new_task_queue = [] { return new httplib::ThreadPool(64); };
    server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Dispatch(req, res, nullptr);
    });
    server->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Dispatch(req, res, nullptr);
    });
    // The library gives this form a reader for a body not yet received, which lets BodyReader
    // stream uploads to disk and cut them midway. The two forms above pass no reader, and Dispatch
    // then reads no body.
    server->Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) { Dispatch(req, res, &reader); });
    return server;
}

bool ServiceStandIn::Listen()
{
    auto server = MakeServer();
    if (!server)
        return false;
    if (m_port == 0) {
        const int port = server->bind_to_any_port("127.0.0.1");
        if (port <= 0)
            return false;
        // Remembered so that a later Listen, after Stop or Refuse, binds the same port and
        // BaseUrl() stays valid.
        m_port = port;
    } else if (!server->bind_to_port("127.0.0.1", m_port)) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        // Reset before the accept thread starts: left at true from an earlier Shut, it would end
        // each stall at once.
        m_stopping = false;
    }
    m_server = std::move(server);
    httplib::SSLServer* s = m_server.get();
    m_thread = std::thread([s] { s->listen_after_bind(); });
    // stop() is only heard once the accept loop runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!s->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return s->is_running();
}

void ServiceStandIn::Shut()
{
    if (!m_server)
        return;
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        // Set before stop(): a worker asleep in StallFor wakes up and returns, whereas the join
        // below would otherwise last until its stall runs out.
        m_stopping = true;
    }
    m_stopCv.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

bool ServiceStandIn::StallFor(int ms)
{
    std::unique_lock<std::mutex> lock(m_stopMutex);
    // wait_for gives the predicate's value, so the result is true after the full time and false
    // when a stop came first.
    return !m_stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void ServiceStandIn::Dispatch(const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader* reader)
{
    RequestRecord rec;
    rec.seq = ++m_seq;
    rec.time = Now().toString(Qt::ISODate).toStdString();
    rec.method = req.method;
    rec.path = req.path;
    const size_t q = req.target.find('?');
    if (q != std::string::npos)
        rec.query = req.target.substr(q + 1);
    for (const auto& h : req.headers)
        rec.headers.emplace_back(h.first, h.second);
    if (req.ssl) {
        rec.peerCn = PeerCn(req.ssl);
        rec.tlsVersion = SSL_get_version(req.ssl);
    }

    const std::optional<Fault> fault = m_faults.Take(req.path);
    Call call{req, *this, rec, {}, {}, {}, 0, {}, {}};
    // Needed before the body is read, as BeginPart picks the upload folder by account.
    const Peer peer = IdentifyPeer(m_options.dir, rec.peerCn);
    call.account = peer.account;
    if (reader && !BodyReader(*this, call, fault).Read(*reader)) {
        m_log.Add(rec);
        return;
    }
    // The body has been read in full by now, so the client has sent everything and gets no answer.
    if (fault && fault->kind == Fault::Kind::Close) {
        CloseConnection(req);
        m_log.Add(rec);
        return;
    }
    Answer(call, res, fault);
    // The library starts at -1, and a handler that set no status counts as 200. The record is
    // added before a streamed body goes out, so a reply cut midway is still logged with its normal
    // status.
    rec.status = res.status == -1 ? 200 : res.status;
    m_log.Add(rec);
}

void ServiceStandIn::Answer(Call& call, httplib::Response& res, const std::optional<Fault>& fault)
{
    // Comes before the peer check, so a planned status reaches even a client that would get 403.
    if (fault && fault->kind == Fault::Kind::Status) {
        SetStatusPage(res, fault->status);
        // A redirect names the same address: a client that followed it would
        // be served once the fault is used up.
        if (fault->status / 100 == 3)
            res.set_header("Location", call.req.path);
        return;
    }
    if (!IdentifyPeer(m_options.dir, call.record.peerCn).allowed) {
        SetStatusPage(res, 403);
        return;
    }

    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_routesMutex);
        std::smatch match;
        for (const RouteEntry& route : m_routes) {
            if (!route.method.empty() && route.method != call.req.method &&
                !(route.method == "GET" && call.req.method == "HEAD"))
                continue;
            if (std::regex_match(call.req.path, match, route.pattern)) {
                for (size_t i = 1; i < match.size(); ++i)
                    call.matches.push_back(match[i].str());
                // Copied out so that it runs without the lock: a slow handler doesn't hold up
                // other requests.
                handler = route.handler;
                break;
            }
        }
    }
    if (!handler) {
        SetStatusPage(res, 404);
        return;
    }
    try {
        handler(call, res);
    } catch (const std::exception&) {
        SetStatusPage(res, 500);
        return;
    }
    SetReply(res, call, fault);
}

void ServiceStandIn::SetReply(httplib::Response& res, Call& call, const std::optional<Fault>& fault)
{
    const bool replyFault = fault && fault->side == Fault::Side::Reply &&
                            (fault->kind == Fault::Kind::Cut || fault->kind == Fault::Kind::Stall);
    if (!call.streamProducer && !replyFault)
        return;

    uint64_t length = call.streamLength;
    std::string type = call.streamType;
    Call::Producer produce = call.streamProducer;
    // An ordinary body is wrapped as a producer so that a cut or stall can fall inside it. It is
    // shared because the content provider outlives this call.
    if (!produce) {
        auto body = std::make_shared<std::string>(std::move(res.body));
        res.body.clear();
        length = body->size();
        type = res.get_header_value("Content-Type");
        produce = [body](uint64_t offset, char* buffer, size_t count) {
            std::copy_n(body->data() + offset, count, buffer);
        };
    }
    // Without a body there is no byte to cut at, so a reply fault has no effect.
    if (length == 0)
        return;

    const bool cut = replyFault && fault->kind == Fault::Kind::Cut;
    const bool stall = replyFault && fault->kind == Fault::Kind::Stall;
    const uint64_t after = replyFault ? fault->afterBytes : 0;
    const int stallMs = replyFault ? fault->stallMs : 0;
    // Shared, since the provider is called once per chunk and has to remember across calls that
    // the stall is done.
    auto stalled = std::make_shared<bool>(false);
    res.set_content_provider(
        static_cast<size_t>(length), type.empty() ? "application/octet-stream" : type,
        [=](size_t offset, size_t remaining, httplib::DataSink& sink) {
            uint64_t n = std::min<uint64_t>(remaining, kChunk);
            if (cut || (stall && !*stalled)) {
                // A call sends at most 64 KiB and stops exactly at the mark. With a cut after
                // 100000 bytes the calls send 65536 and then 34464; the next starts at 100000 and
                // ends the reply, while the announced length is still the full one. A mark at or
                // past the end is not reached, and the fault doesn't show.
                if (offset >= after) {
                    if (cut)
                        return false;
                    *stalled = true;
                    if (!StallFor(stallMs))
                        return false;
                } else {
                    n = std::min<uint64_t>(n, after - offset);
                }
            }
            std::vector<char> buffer(static_cast<size_t>(n));
            produce(offset, buffer.data(), buffer.size());
            return sink.write(buffer.data(), buffer.size());
        });
}

} // namespace svc
