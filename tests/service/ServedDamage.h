#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace svc {

struct Call;

// Damaged bytes served for one stored file ("r12.enc"), as a failing disk or
// a broken copy would give them: one byte in the middle flipped, or the file
// served cut to half its length (with a matching length header).
class ServedDamage {
public:
    enum class Kind { Flip, Truncate };

    // The next `count` downloads of the file (-1: until cleared).
    void Add(const std::string& file, Kind kind, int count = -1);
    void Clear();
    // The damage for this download, using up one of its count.
    std::optional<Kind> Take(const std::string& file);
    // Changes the streamed reply of the call.
    static void Apply(Call& call, Kind kind);

private:
    struct Entry {
        Kind kind;
        int count;
    };
    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
};

} // namespace svc
