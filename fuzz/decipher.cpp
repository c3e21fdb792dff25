// The input bytes go through the decipher tool with fixed keys; the output
// must be exactly as long as the input.
#include "data/ToolCipher.h"

#include "FuzzFiles.h"

#include <sys/stat.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = FuzzFolder() + "/in", out = FuzzFolder() + "/out";
    WriteFuzzFile(in, data, size);
    C_RJToolDeCrypt tool;
    if (!tool.DeCrypt(QString::fromStdString(in), QString::fromStdString(out), QStringLiteral("Fuzz-K1"),
                      QStringLiteral("Fuzz-Key-2"), false))
        __builtin_trap();
    struct stat st {};
    if (::stat(out.c_str(), &st) != 0 || st.st_size != static_cast<off_t>(size))
        __builtin_trap();
    ::unlink(out.c_str());
    return 0;
}
