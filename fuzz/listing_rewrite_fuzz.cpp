// Arbitrary bytes as the service's listing, rewritten into a temporary file:
// every output line ends with a line feed and nothing but address-book lines changes.
#include "net/ListingRewrite.h"

#include "FuzzFiles.h"

#include <fstream>
#include <sstream>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = FuzzFolder() + "/listvault.in", out = FuzzFolder() + "/listvault.out";
    WriteFuzzFile(in, data, size);
    if (!RewriteListing(QString::fromStdString(in), QString::fromStdString(out)))
        __builtin_trap();
    std::ifstream file(out, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string written = text.str();
    if (!written.empty() && written.back() != '\n')
        __builtin_trap();
    if (written.find("#mailwab") == std::string::npos && written != std::string(reinterpret_cast<const char*>(data), size) &&
        written != std::string(reinterpret_cast<const char*>(data), size) + "\n")
        __builtin_trap();
    return 0;
}
