// RewriteNewsHtml on arbitrary page bytes: every returned name passes the name
// rule, and the only file written is the output page.
#include "app/NewsHtml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    const QString input = folder + QStringLiteral("index.html.tmp");
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    const QStringList names = RewriteNewsHtml(input);
    for (const QString& name : names) {
        if (!IsSafeNewsName(name.toLatin1()) || name.contains(QLatin1String("..")) || name.startsWith('/'))
            std::abort();
    }
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (entries != QStringList({QStringLiteral("index.html"), QStringLiteral("index.html.tmp")}))
        std::abort();
    return 0;
}
