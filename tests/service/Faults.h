#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace svc {

// A failure the stand-in produces on demand for requests whose path starts
// with `prefix`, for the next `count` of them (-1: until cleared).
struct Fault {
    enum class Kind {
        Status,   // answer `status` with a small HTML page
        Cut,      // after `afterBytes` body bytes, close the connection
        Stall,    // after `afterBytes` body bytes, send or read nothing for `stallMs`
        Close,    // close the connection without answering
    };
    // Which body a cut or a stall applies to: the reply (headers carry the full
    // length) or the request body while it is read.
    enum class Side { Reply, Request };

    Kind kind = Kind::Status;
    std::string prefix = "/";
    int count = -1;
    int status = 500;
    uint64_t afterBytes = 0;
    int stallMs = 0;
    Side side = Side::Reply;
    int skip = 0;     // matching requests let through before the fault applies
};

class FaultList {
public:
    void Add(const Fault& fault);
    void Clear();
    // The first fault that matches the path; uses up one of its count.
    std::optional<Fault> Take(const std::string& path);
    // No fault left (one with a count leaves once used up): a test knows
    // the faulty request has reached the stand-in.
    bool Empty();

private:
    std::mutex m_mutex;
    std::vector<Fault> m_faults;
};

// The fault file of the executable, one switch a line ('#' starts a comment):
//   status PREFIX [code=500] [count=N]   (a 3xx names the request's path as Location)
//   cut    PREFIX [after=BYTES] [side=reply|request] [count=N]
//   stall  PREFIX [after=BYTES] [ms=MS] [side=reply|request] [count=N]
//   close  PREFIX [count=N]
//   refuse
struct FaultFile {
    std::vector<Fault> faults;
    bool refuse = false;
    std::vector<std::string> errors;   // lines that were not understood
};
FaultFile ParseFaultFile(const std::string& text);

} // namespace svc
