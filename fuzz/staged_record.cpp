// The record of staged restore files ("staged.lst" in the program folder) on
// arbitrary bytes: it must end and never crash, and names each path once, in order.
#include "data/StagedFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<S_RJStagedEntry> entries = C_RJStagedFiles::ReadRecord(text);
    if (std::adjacent_find(entries.begin(), entries.end(),
                           [](const S_RJStagedEntry& a, const S_RJStagedEntry& b) { return a.path >= b.path; })
        != entries.end())
        std::abort();
    return 0;
}
