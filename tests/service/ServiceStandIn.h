#pragma once

#include "Accounts.h"
#include "Faults.h"
#include "RequestLog.h"
#include "ServedDamage.h"

#include <httplib.h>

#include <QDateTime>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace svc {

struct Options {
    std::string dir;               // storage folder: accounts/, incoming/, ...
    std::string certsDir;          // output of make-certs
    int port = 0;                  // 0: a free port
    bool tls12Only = false;        // cap the protocol at TLS 1.2
    std::string serverPair = "server";   // "rogue_server" to present the rogue CA's certificate
    std::string newsDir;           // the pages served under /news/; empty: none
};

class ServiceStandIn;
class LogArchive;
class ScriptRegistry;
class UpdateCatalog;
class UploadIntake;
class VaultControl;

// What a route handler sees of one request. The body has been read: file parts
// are on disk (unless dropped with ?discard=1), text parts and the pairs of a
// plain body are in `fields`, in wire order.
struct Call {
    const httplib::Request& req;
    ServiceStandIn& service;
    RequestRecord& record;
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::string> matches;        // groups of the route's pattern
    std::optional<Account> account;

    // The first field of that name; "" when absent.
    std::string Field(const std::string& key) const;
    bool HasField(const std::string& key) const;
    std::string Query(const std::string& key) const;

    // Answers with `length` bytes made by `produce(offset, buffer, count)` in
    // chunks, so large replies never sit in memory.
    using Producer = std::function<void(uint64_t offset, char* buffer, size_t count)>;
    void Stream(uint64_t length, const std::string& contentType, Producer produce);

    uint64_t streamLength = 0;
    std::string streamType;
    Producer streamProducer;
};

// A local HTTPS stand-in of the backup service on 127.0.0.1: client
// certificates checked against the test CA, accounts in a folder, every
// request recorded, and failures on demand.
class ServiceStandIn {
public:
    using Handler = std::function<void(Call&, httplib::Response&)>;

    explicit ServiceStandIn(Options options);
    ~ServiceStandIn();
    ServiceStandIn(const ServiceStandIn&) = delete;
    ServiceStandIn& operator=(const ServiceStandIn&) = delete;

    bool Start();               // binds 127.0.0.1 and serves on its own thread
    void Stop();                // ends stalls; returns once the server thread ended
    int Port() const { return m_port; }
    std::string BaseUrl() const;
    const Options& options() const { return m_options; }

    // Routes: `pattern` matches the whole path; `method` "GET", "POST" or "" for both.
    // The first registered route that matches wins.
    void Route(const std::string& method, const std::string& pattern, Handler handler);

    RequestLog& log() { return m_log; }
    FaultList& faults() { return m_faults; }
    ScriptRegistry& script() { return *m_script; }    // the words of "gonogo.cgi"
    UploadIntake& uploads() { return *m_uploads; }    // what happens to uploaded files
    LogArchive& logs() { return *m_logs; }            // what "stats.cgi" serves
    UpdateCatalog& update() { return *m_update; }     // what the update address lists
    VaultControl& vault() { return *m_vault; }        // sessions and given replies of "/vault/"
    ServedDamage& damage() { return m_damage; }       // damaged bytes on "download.cgi"
    // Closes the listening port (true) and later opens the same port again (false).
    bool Refuse(bool refuse);

    // The service's clock, in UTC: the system's unless a test tells it the
    // time (an empty function gives the system's back).
    using Clock = std::function<QDateTime()>;
    void SetClock(Clock clock);
    QDateTime Now() const;

private:
    struct RouteEntry {
        std::string method;
        std::regex pattern;
        Handler handler;
    };
    class BodyReader;

    std::unique_ptr<httplib::SSLServer> MakeServer();
    bool Listen();
    void Shut();
    void Dispatch(const httplib::Request& req, httplib::Response& res,
                  const httplib::ContentReader* reader);
    void Answer(Call& call, httplib::Response& res, const std::optional<Fault>& fault);
    void SetReply(httplib::Response& res, Call& call, const std::optional<Fault>& fault);
    // Waits up to ms; false when Stop() ended the wait early.
    bool StallFor(int ms);

    Options m_options;
    int m_port = 0;
    RequestLog m_log;
    FaultList m_faults;
    std::unique_ptr<ScriptRegistry> m_script;
    std::unique_ptr<UploadIntake> m_uploads;
    std::unique_ptr<LogArchive> m_logs;
    std::unique_ptr<UpdateCatalog> m_update;
    std::unique_ptr<VaultControl> m_vault;
    ServedDamage m_damage;

    std::mutex m_routesMutex;
    std::vector<RouteEntry> m_routes;

    std::mutex m_serverMutex;               // guards the server and its thread
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;

    std::mutex m_stopMutex;
    std::condition_variable m_stopCv;
    bool m_stopping = false;

    std::atomic<uint64_t> m_seq{0};

    mutable std::mutex m_clockMutex;
    Clock m_clock;
};

// Sends `status` with a small HTML page.
void SetStatusPage(httplib::Response& res, int status);

} // namespace svc
