// A string list read back from arbitrary files: the first two bytes give the
// length of the data file, the rest after it is the index file.
#include "data/StringFile.h"

#include "FuzzFiles.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 2)
        return 0;
    const size_t split = qMin<size_t>(size - 2, size_t(bytes[0]) | size_t(bytes[1]) << 8);
    const std::string path = FuzzFolder() + "/list";
    WriteFuzzFile(path, bytes + 2, split);
    WriteFuzzFile(path + ".idx", bytes + 2 + split, size - 2 - split);

    StringFile list(QString::fromStdString(path), false, false);
    for (quint32 i = 0; i <= list.GetCount(); ++i)
        list.Get(i);
    list.Sort(true);
    list.Sort(false);
    if (list.GetCount() > 0)
        list.RemoveAt(0);
    list.Add(QStringLiteral("x"));
    return 0;
}
