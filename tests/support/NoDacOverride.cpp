/*
 * The constructor saves the thread's capability sets and clears two effective bits; the destructor
 * writes the saved sets back only if that worked.
 */
#include "support/NoDacOverride.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// capget and capset through the system call: per thread, and without libcap.
bool Capabilities(__user_cap_data_struct* data, bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

} // namespace

ScopedNoDacOverride::ScopedNoDacOverride()
{
    if (!Capabilities(m_saved, false))
        return;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3];
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
        data[i] = m_saved[i];
    // Both numbers are below 32, so the bits sit in the first word. The permitted bits stay, which
    // lets the destructor raise these again.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    m_dropped = Capabilities(data, true);
}

ScopedNoDacOverride::~ScopedNoDacOverride()
{
    if (m_dropped)
        Capabilities(m_saved, true);
}
