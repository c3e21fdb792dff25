// Filter file bytes: each line through FilterLine, and the whole file through
// IsFilterSelectionEmpty and the tagged reader.
#include "data/FilterLine.h"
#include "data/RJFile.h"

#include "FuzzFiles.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
    for (const QByteArray& line : data.split('\n')) {
        const FilterLine filter(QString::fromUtf8(line));
        // Every extension read makes the line valid.
        if (filter.IsValid() != !(filter.included.isEmpty() && filter.excluded.isEmpty() && filter.others.isEmpty()))
            __builtin_trap();
    }
    const std::string name = FuzzFolder() + "/filtre.txt";
    WriteFuzzFile(name, bytes, size);
    const QString path = QString::fromStdString(name);
    IsFilterSelectionEmpty(path);
    C_RJFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.ReadHeader() == 1) {
        QString line;
        while (file.ReadTextLine(line))
            FilterLine{line};
    }
    return 0;
}
