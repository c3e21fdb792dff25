// A downloaded home page through the rewrite and the reference filter: every
// reference that is kept resolves inside the news folder.
#include "app/NewsHtml.h"
#include "core/ActionsService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString news = dir.path() + QStringLiteral("/news/");
    static const bool made = QDir().mkpath(news);
    (void)made;
    const QString page = news + QStringLiteral("index.html.tmp");
    QFile file(page);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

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
