// Filter file bytes: each line through FilterLine, and the whole file through
// IsFilterSelectionEmpty and the tagged reader.
#include "data/FilterLine.h"
#include "data/RJFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
    for (const QByteArray& line : data.split('\n')) {
        const FilterLine filter(QString::fromUtf8(line));
        // Every extension read makes the line valid.
        if (filter.IsValid() != !(filter.included.isEmpty() && filter.excluded.isEmpty() && filter.others.isEmpty()))
            __builtin_trap();
    }
    const QString path = dir.path() + QStringLiteral("/filtre.txt");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(data);
    }
    IsFilterSelectionEmpty(path);
    C_RJFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.ReadHeader() == 1) {
        QString line;
        while (file.ReadTextLine(line))
            FilterLine{line};
    }
    return 0;
}
