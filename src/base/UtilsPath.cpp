#include "base/Utils.h"

#include <QDir>

void EnsureTrailingSlash(QString& path)
{
    if (path.endsWith(QLatin1Char('/')))
        return;
    QString cleaned = QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (!cleaned.endsWith(QLatin1Char('/')))
        cleaned += QLatin1Char('/');
    path = cleaned;
}

namespace {
qsizetype lastSeparator(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? slash : path.lastIndexOf(QLatin1Char('\\'));
}
} // namespace

QString GetDirPart(const QString& path)
{
    const qsizetype at = lastSeparator(path);
    return at >= 0 ? path.left(at + 1) : QString();
}

QString GetNamePart(const QString& path)
{
    const qsizetype at = lastSeparator(path);
    return at >= 0 ? path.mid(at + 1) : QString();
}

QString GetFileExtension(const QString& path)
{
    const qsizetype at = path.lastIndexOf(QLatin1Char('.'));
    return at >= 0 ? path.mid(at + 1) : QString();
}
