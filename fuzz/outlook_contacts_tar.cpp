// Archive bytes through the restore's entry filter and extraction into a
// work folder: nothing may land outside it, and inside it only the toc and
// files named by digits.
#include "FuzzFiles.h"
#include "outlook/ContactLine.h"
#include "outlook/ContactsArchive.h"
#include "outlook/WorkFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

using namespace outlook;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string archive = FuzzFolder() + "/in.tar";
    const std::string work = FuzzFolder() + "/work/";
    DeleteTree(work);
    if (!MakeFolders(work))
        std::abort();
    WriteFuzzFile(archive, data, size);
    try {
        UnpackContactsArchive(archive, work);
    } catch (...) {
        // A damaged archive ends the unpacking; what it wrote is checked below.
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FuzzFolder())) {
        const std::string path = entry.path().string();
        if (path == archive || path + '/' == work)
            continue;
        if (entry.path().parent_path().string() + '/' != work || !entry.is_regular_file()
            || !IsContactsEntryName(entry.path().filename().string()))
            std::abort();
    }
    return 0;
}
