/*
 * Damages streamed replies on demand, by file name. A test registers a kind of damage with Add,
 * Take hands it out and uses up one of its count, and Apply changes the stream of the call.
 */
#include "ServedDamage.h"

#include "ServiceStandIn.h"

namespace svc {

void ServedDamage::Add(const std::string& file, Kind kind, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second Add for the same file replaces the first, count included.
    m_entries[file] = {kind, count};
}

void ServedDamage::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

std::optional<ServedDamage::Kind> ServedDamage::Take(const std::string& file)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(file);
    if (it == m_entries.end())
        return std::nullopt;
    const Kind kind = it->second.kind;
    if (it->second.count > 0 && --it->second.count == 0)
        m_entries.erase(it);
    return kind;
}

void ServedDamage::Apply(Call& call, Kind kind)
{
    if (!call.streamProducer || call.streamLength == 0)
        return;
    if (kind == Kind::Truncate) {
        // Only the announced length changes: 1001 bytes become 500, and the reply looks complete.
        call.streamLength /= 2;
        return;
    }
    const uint64_t middle = call.streamLength / 2;
    call.streamProducer = [produce = call.streamProducer, middle](uint64_t offset, char* buffer, size_t count) {
        produce(offset, buffer, count);
        // Only the block holding the middle byte is touched.
        if (middle >= offset && middle < offset + count)
            buffer[middle - offset] = static_cast<char>(buffer[middle - offset] ^ 0x20);
    };
}

} // namespace svc
