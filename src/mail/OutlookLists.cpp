#include "mail/OutlookLists.h"

#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "mail/DataMail.h"
#include "mail/OutlookAccess.h"
#include "platform/Clock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QMutex>

namespace {

constexpr qint64 kFreshMs = 300 * 1000;
// A list still open elsewhere may refuse its removal for a moment.
constexpr int kRemoveRetries = 50;
constexpr int kRemovePauseMs = 40;

QMutex g_mutex;
QHash<QString, qint64> g_listedAt; // monotonic ms of each folder's last listing

void removeStale(const QString& path)
{
    for (int retry = 0; !RemoveFile(path) && FileExists(path) && retry < kRemoveRetries; ++retry)
        plat::Sleep(kRemovePauseMs);
}

QString listPath(const QString& folder)
{
    return GetTmpPath() + QStringLiteral("oml")
           + QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Called under g_mutex.
bool isFresh(const QString& folder, const QString& path)
{
    const auto listed = g_listedAt.constFind(folder);
    return listed != g_listedAt.constEnd() && plat::MonotonicMs() - *listed <= kFreshMs && FileExists(path);
}

} // namespace

QString C_RJOutlookFolderLists::Current(const QString& folder)
{
    const QString path = listPath(folder);
    const QMutexLocker lock(&g_mutex);
    if (isFresh(folder, path))
        return path;
    removeStale(path);
    if (!OutlookAccess().GetMessageList(folder, path)) {
        RemoveFile(path);
        g_listedAt.remove(folder);
        return QString();
    }
    g_listedAt.insert(folder, plat::MonotonicMs());
    return path;
}

void C_RJOutlookFolderLists::AddRestored(const QString& folder, const C_RJDataMailInfo& record)
{
    const QString path = listPath(folder);
    const QMutexLocker lock(&g_mutex);
    if (!isFresh(folder, path))
        return; // the next look lists the folder anew
    QFile list(path);
    // The library's line: its position in the folder is not known, and not looked at.
    const QString line = QStringLiteral("0|%1|%2|%3|%4|%5\r\n")
                             .arg(record.date, record.subject, record.sender,
                                  record.attachment ? QStringLiteral("1") : QStringLiteral("0"), record.size);
    if (!list.open(QIODevice::WriteOnly | QIODevice::Append) || list.write(line.toUtf8()) < 0)
        g_listedAt.remove(folder);
}
