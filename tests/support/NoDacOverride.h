#pragma once

#include <linux/capability.h>

// While it lives, the calling thread and the threads it starts run without
// the capabilities that let root read and search any folder
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so that tests run as root meet a
// folder of mode 000 as a user does. The capabilities stay permitted and are
// in effect again when it ends; for a user who never had them nothing
// changes. Threads started before keep what they had.
class ScopedNoDacOverride {
public:
    ScopedNoDacOverride();
    ~ScopedNoDacOverride();
    ScopedNoDacOverride(const ScopedNoDacOverride&) = delete;
    ScopedNoDacOverride& operator=(const ScopedNoDacOverride&) = delete;

    // Whether the capabilities are out of effect now.
    bool Dropped() const { return m_dropped; }

private:
    __user_cap_data_struct m_saved[_LINUX_CAPABILITY_U32S_3] = {};
    bool m_dropped = false;
};
