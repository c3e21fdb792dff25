// Any bytes deciphered as the contacts index and split into its lines: the
// plain copy has the index's length, the work file is gone, and enciphering
// the plain copy gives the index back.
#include "FuzzFiles.h"
#include "outlook/CodeFile3DES.h"
#include "outlook/ContactLine.h"
#include "outlook/WorkFiles.h"
#include "platform/TextLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace outlook;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string index = FuzzFolder() + "/OlContact.toc";
    const std::string plain = FuzzFolder() + "/OlContacts.tmp";
    const std::string again = FuzzFolder() + "/again";
    WriteFuzzFile(index, data, size);
    if (!CodeFile3DES(false, "Quintel", "Quintel", index, plain, false) || IsRegularFile(index + "dec"))
        std::abort();
    const std::optional<std::string> text = ReadWholeFile(plain);
    if (!text || text->size() != size)
        std::abort();
    plat::SplitLines(*text);
    if (!CodeFile3DES(true, "Quintel", "Quintel", plain, again, true)
        || ReadWholeFile(again) != std::string(reinterpret_cast<const char*>(data), size))
        std::abort();
    return 0;
}
