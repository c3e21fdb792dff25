/*
 * Keeps a list of failures to play on matching requests, and reads such failures from a text with
 * one switch a line. The two halves meet only in the Fault type: ParseFaultFile returns plain
 * values, and a FaultList knows just what Add gave it. Take searches in the order of adding and
 * uses up skips and counts as it goes, so asking about a path changes what the next request meets.
 */
#include "Faults.h"

#include <sstream>

namespace svc {

void FaultList::Add(const Fault& fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.push_back(fault);
}

void FaultList::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.clear();
}

std::optional<Fault> FaultList::Take(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        // The prefix is compared as text, not by path segment: "/news" also matches "/newsletter".
        // A path shorter than the prefix does not match.
        if (path.compare(0, it->prefix.size(), it->prefix) != 0)
            continue;
        // A request let through ends the search, so a later fault that matches it too is not
        // tried. With skip 2, the third match is the first to fail.
        if (it->skip > 0) {
            --it->skip;
            return std::nullopt;
        }
        // Copied before the erase, which invalidates the iterator. A count of -1 is never lowered,
        // so that fault stays until Clear().
        Fault fault = *it;
        if (it->count > 0 && --it->count == 0)
            m_faults.erase(it);
        return fault;
    }
    return std::nullopt;
}

bool FaultList::Empty()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_faults.empty();
}

namespace {

bool ParseNumber(const std::string& text, uint64_t& out)
{
    // At most 18 digits keep the value below 10^18, so the loop cannot overflow 64 bits.
    if (text.empty() || text.size() > 18)
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    out = v;
    return true;
}

bool ParseLine(const std::string& line, Fault& fault, bool& refuse)
{
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "refuse") {
        refuse = true;
        return true;
    }
    if (kind == "status")
        fault.kind = Fault::Kind::Status;
    else if (kind == "cut")
        fault.kind = Fault::Kind::Cut;
    else if (kind == "stall")
        fault.kind = Fault::Kind::Stall;
    else if (kind == "close")
        fault.kind = Fault::Kind::Close;
    else
        return false;
    if (!(in >> fault.prefix) || fault.prefix.empty() || fault.prefix[0] != '/')
        return false;
    std::string option;
    while (in >> option) {
        const size_t eq = option.find('=');
        if (eq == std::string::npos)
            return false;
        const std::string key = option.substr(0, eq);
        const std::string value = option.substr(eq + 1);
        uint64_t n = 0;
        if (key == "side" && (value == "reply" || value == "request")) {
            fault.side = value == "reply" ? Fault::Side::Reply : Fault::Side::Request;
            continue;
        }
        // Any side value but reply or request ends up refused as well, here or in the last branch
        // below.
        if (!ParseNumber(value, n))
            return false;
        if (key == "code" && n >= 100 && n <= 599)
            fault.status = static_cast<int>(n);
        else if (key == "count" && n > 0 && n < 1000000)
            fault.count = static_cast<int>(n);
        else if (key == "after")
            fault.afterBytes = n;
        else if (key == "ms" && n <= 3600000)
            fault.stallMs = static_cast<int>(n);
        else
            return false;
    }
    return true;
}

} // namespace

FaultFile ParseFaultFile(const std::string& text)
{
    FaultFile file;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        Fault fault;
        bool refuse = false;
        // A bad line is reported without its '#' comment, and the lines after it are still read.
        if (!ParseLine(line, fault, refuse))
            file.errors.push_back(line);
        else if (refuse)
            file.refuse = true;
        else
            file.faults.push_back(fault);
    }
    return file;
}

} // namespace svc
