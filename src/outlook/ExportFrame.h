#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>

namespace outlook {

// How an export leaves the calling thread's component-object runtime: as it
// found it, or one step higher for its caller to lower.
enum class Runtime { Released, KeptForCaller };

// The one lock of the library: every export holds it for its whole call, as
// the library's calls share Outlook's objects and must not overlap.
std::mutex& ExportLock();

// False for a null argument or one that is not UTF-8.
bool ValidArguments(std::initializer_list<const char*> arguments);

// The component-object runtime for one export; ModelFailure when it refuses.
class RuntimeScope {
public:
    explicit RuntimeScope(Runtime after);
    ~RuntimeScope();
    RuntimeScope(const RuntimeScope&) = delete;
    RuntimeScope& operator=(const RuntimeScope&) = delete;

private:
    const bool m_release;
};

// The frame of every export. The body sets `answer` as it goes: `failed`
// stands until it does, and whatever escapes the body leaves the answer as it
// was last set. Bad arguments answer `failed` without initialising the runtime.
template <typename Body>
int32_t RunExport(std::initializer_list<const char*> arguments, Runtime after, Body body,
                  int32_t failed = 0) noexcept
{
    int32_t answer = failed;
    try {
        const std::lock_guard<std::mutex> lock(ExportLock());
        if (!ValidArguments(arguments))
            return failed;
        const RuntimeScope runtime(after);
        body(answer);
    } catch (...) {
        // Nothing crosses the library's border.
    }
    return answer;
}

} // namespace outlook
