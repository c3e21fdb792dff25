// The input bytes go through the gunzip tool: it must fail cleanly on
// anything that is not whole gzip data and never leave a partial output.
#include "data/ToolUnGzip.h"

#include "FuzzFiles.h"

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = FuzzFolder() + "/in.gz", out = FuzzFolder() + "/out";
    WriteFuzzFile(in, data, size);
    C_RJToolUnGzip tool;
    const bool ok = tool.ungzip(QString::fromStdString(in), QString::fromStdString(out), int64_t(size));
    if (ok != (::access(out.c_str(), F_OK) == 0))
        __builtin_trap();
    // From bytes into bytes: the same answer and expansion, within its limit.
    QByteArray expanded;
    const auto result = tool.ungzip(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), expanded,
                                    int64_t(size), 1 << 22, QStringLiteral("fuzz"));
    const bool same = result == C_RJToolUnGzip::E_Result::TooLarge
                          ? expanded.size() <= (1 << 22)
                          : (result == C_RJToolUnGzip::E_Result::Done) == ok &&
                                (!ok || expanded.toStdString() == ReadFuzzFile(out));
    if (!same)
        __builtin_trap();
    ::unlink(out.c_str());
    return 0;
}
