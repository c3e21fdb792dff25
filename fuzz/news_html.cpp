// RewriteNewsHtml on arbitrary page bytes: every returned name passes the name
// rule, and the only file written is the output page.
#include "app/NewsHtml.h"

#include "FuzzFiles.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = QString::fromStdString(FuzzFolder()) + QStringLiteral("/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = folder + QStringLiteral("index.html.tmp");
    WriteFuzzFile(input.toStdString(), data, size);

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
