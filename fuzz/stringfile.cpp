// A string list read back from arbitrary files: the first two bytes give the
// length of the data file, the rest after it is the index file.
#include "data/StringFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {
void writeFile(const QString& path, const char* data, size_t size)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data, qint64(size));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static QTemporaryDir dir;
    if (size < 2 || !dir.isValid())
        return 0;
    const size_t split = qMin<size_t>(size - 2, size_t(bytes[0]) | size_t(bytes[1]) << 8);
    const char* rest = reinterpret_cast<const char*>(bytes + 2);
    const QString path = dir.path() + QStringLiteral("/list");
    writeFile(path, rest, split);
    writeFile(path + QStringLiteral(".idx"), rest + split, size - 2 - split);

    StringFile list(path, false, false);
    for (quint32 i = 0; i <= list.GetCount(); ++i)
        list.Get(i);
    list.Sort(true);
    list.Sort(false);
    if (list.GetCount() > 0)
        list.RemoveAt(0);
    list.Add(QStringLiteral("x"));
    return 0;
}
