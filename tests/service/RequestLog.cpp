/*
 * Records requests in memory and, when a file is set, writes each one as a line of JSON. Add is
 * the way in: it stores the record, then turns it into text with ToJson while still holding the
 * mutex. The queries return copies taken under that same mutex, so a caller can go through them
 * while further requests arrive. The JSON is built by hand from small append helpers that share
 * one output string.
 */
#include "RequestLog.h"

#include <cstdio>
#include <strings.h>

namespace svc {

namespace {

void AppendJsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c >= 0x7f) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void AppendField(std::string& out, const char* key, const std::string& value)
{
    // The last character decides the comma: none right after an opening brace, one after anything
    // else, including a closed array. The output must therefore not be empty.
    if (out.back() != '{')
        out += ',';
    AppendJsonString(out, key);
    out += ':';
    AppendJsonString(out, value);
}

void AppendNumber(std::string& out, const char* key, uint64_t value)
{
    if (out.back() != '{')
        out += ',';
    AppendJsonString(out, key);
    out += ':';
    out += std::to_string(value);
}

} // namespace

std::string RequestRecord::Header(const std::string& name) const
{
    // With a repeated header, the first one in wire order wins.
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
            return h.second;
    return {};
}

bool RequestRecord::HasHeader(const std::string& name) const
{
    // Tells a header sent with an empty value from one that is absent, which Header() cannot.
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

std::string ToJson(const RequestRecord& r)
{
    std::string out = "{";
    AppendNumber(out, "seq", r.seq);
    AppendField(out, "method", r.method);
    AppendField(out, "path", r.path);
    AppendField(out, "query", r.query);
    // Headers are written as pairs in an array, not as an object, so that repeated names and their
    // order survive.
    out += ",\"headers\":[";
    for (size_t i = 0; i < r.headers.size(); ++i) {
        if (i)
            out += ',';
        out += '[';
        AppendJsonString(out, r.headers[i].first);
        out += ',';
        AppendJsonString(out, r.headers[i].second);
        out += ']';
    }
    out += ']';
    AppendField(out, "body", r.body);
    out += ",\"parts\":[";
    for (size_t i = 0; i < r.parts.size(); ++i) {
        const Part& p = r.parts[i];
        out += i ? ",{" : "{";
        AppendField(out, "name", p.name);
        AppendField(out, "file_name", p.fileName);
        AppendField(out, "content_type", p.contentType);
        AppendNumber(out, "size", p.size);
        AppendNumber(out, "crc32", p.crc32);
        AppendField(out, "head", p.head);
        AppendField(out, "stored_path", p.storedPath);
        out += '}';
    }
    out += ']';
    AppendField(out, "peer_cn", r.peerCn);
    AppendField(out, "tls_version", r.tlsVersion);
    AppendNumber(out, "status", static_cast<uint64_t>(r.status));
    AppendField(out, "time", r.time);
    out += '}';
    return out;
}

void RequestLog::SetFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Records added earlier are not written to the new file; an empty path turns the writing off.
    m_file = path;
}

void RequestLog::Add(const RequestRecord& record)
{
    // Held through the write as well, so that lines do not mix and the file keeps the order of the
    // list.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(record);
    if (m_file.empty())
        return;
    // Opened and closed for each record, so a line can be read as soon as Add returns. If opening
    // fails, the record is still kept in memory.
    if (FILE* f = std::fopen(m_file.c_str(), "ab")) {
        const std::string line = ToJson(record) + "\n";
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
}

std::vector<RequestRecord> RequestLog::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

std::vector<RequestRecord> RequestLog::RequestsTo(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<RequestRecord> matching;
    for (const RequestRecord& r : m_records) {
        if (r.path == path)
            matching.push_back(r);
    }
    return matching;
}

size_t RequestLog::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records.size();
}

void RequestLog::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the list is emptied; the file keeps its lines and goes on receiving new ones.
    m_records.clear();
}

} // namespace svc
