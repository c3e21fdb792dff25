// Bytes of a "contacts.toc" through the restore's decoding, line split and
// field rule: the text comes out as UTF-8, no line holds a line end, no field
// a '|', and a contact file is decimal digits or none.
#include "outlook/ContactLine.h"
#include "platform/TextLines.h"
#include "tarlib/TarNames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace outlook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = TocText(std::string(reinterpret_cast<const char*>(data), size));
    if (!IsValidUtf8(text))
        std::abort();
    for (const std::string& line : plat::SplitLines(text)) {
        if (line.find('\n') != std::string::npos)
            std::abort();
        const TocLine toc = ParseTocLine(line);
        for (const std::string& field : toc.fields)
            if (field.find('|') != std::string::npos)
                std::abort();
        if (!toc.file.empty() && !IsContactsEntryName(toc.file))
            std::abort();
        if (toc.file == "contacts.toc")
            std::abort();
    }
    return 0;
}
