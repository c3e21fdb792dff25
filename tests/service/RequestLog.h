#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace svc {

// One form part as it arrived, in wire order.
struct Part {
    std::string name;
    std::string fileName;      // empty for a text part
    std::string contentType;
    uint64_t size = 0;
    uint32_t crc32 = 0;        // zlib CRC-32 of the whole part
    std::string head;          // first 4 KiB
    std::string storedPath;    // where a file part was written; empty when dropped
};

// Everything the stand-in saw of one request, and what it answered.
struct RequestRecord {
    uint64_t seq = 0;
    std::string time; // arrival by the service's clock, UTC, "yyyy-MM-ddTHH:mm:ssZ"
    std::string method;
    std::string path;
    std::string query;         // raw, without '?'
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;          // a body that is not multipart, byte for byte
    std::vector<Part> parts;
    std::string peerCn;
    std::string tlsVersion;    // "TLSv1.2", "TLSv1.3"
    int status = 0;            // 0: the connection was closed without an answer

    std::string Header(const std::string& name) const;   // case-insensitive; "" when absent
    bool HasHeader(const std::string& name) const;
};

// Thread-safe list of the records, optionally appended as JSON lines to a file.
class RequestLog {
public:
    void SetFile(const std::string& path);
    void Add(const RequestRecord& record);
    std::vector<RequestRecord> Requests() const;
    std::vector<RequestRecord> RequestsTo(const std::string& path) const;   // in arrival order
    size_t Count() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<RequestRecord> m_records;
    std::string m_file;
};

// One JSON object on one line. Bytes of 0x80 and above are written as
// \u00XX (read as Latin-1), so any byte string survives.
std::string ToJson(const RequestRecord& record);

} // namespace svc
