// A downloaded home page through the rewrite and the reference filter: every
// reference that is kept resolves inside the news folder.
#include "app/NewsHtml.h"
#include "core/ActionsService.h"

#include "FuzzFiles.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString news;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    news = QString::fromStdString(FuzzFolder()) + QStringLiteral("/news/");
    if (!QDir().mkpath(news))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString page = news + QStringLiteral("index.html.tmp");
    WriteFuzzFile(page.toStdString(), data, size);

    QStringList references = RewriteNewsHtml(page);
    // The filter also meets names the rewrite never gives.
    references += QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
                      .split(QLatin1Char('"'));
    for (const QString& reference : references) {
        const QString target = NewsTarget(news, reference);
        if (!target.isEmpty() && (!target.startsWith(news) || target.contains(QLatin1String("/../"))))
            std::abort();
    }
    return 0;
}
