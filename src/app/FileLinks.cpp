/*
 * Answers the Windows-style file questions with fixed results, and resolves symbolic links by one
 * lstat() and one readlink(), so a chain of links is followed one step only.
 */
#include "app/FileLinks.h"

#include "base/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

QString GetShortPath(const QString& path)
{
    return path;
}

QString GetFileVersion(const QString&)
{
    return {};
}

QString GetTargetLink(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    const bool found = ::lstat(name.constData(), &st) == 0;
    // A missing path is silently no link; another lstat() failure falls through to the logged
    // error.
    if (!found && (errno == ENOENT || errno == ENOTDIR))
        return {};
    if (found && !S_ISLNK(st.st_mode))
        return {};
    // One spare byte reveals truncation: a 10-byte target gets 11 bytes, and reading all 11 counts
    // as failure.
    std::vector<char> buffer(found && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096);
    const ssize_t n = found ? ::readlink(name.constData(), buffer.data(), buffer.size()) : -1;
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) {
        if (LogEnabled(1))
            LogText(1, QStringLiteral("-Error-GetTargetLink() > Cannot find target of ") + path);
        return {};
    }
    const QString target = QFile::decodeName(QByteArray(buffer.data(), n));
    if (target.startsWith(QLatin1Char('/')))
        return target;
    return QDir::cleanPath(QFileInfo(path).path() + QLatin1Char('/') + target);
}
