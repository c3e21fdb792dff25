#include "data/SecondLook.h"

#include "platform/FileAt.h"

#include <QFile>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

void C_RJSecondLook::Add(const QString& key, const S_RJReadStamp& stamp)
{
    m_files.push_back({key, stamp});
    m_lastSecond = qMax(m_lastSecond, stamp.readSecond);
}

QStringList C_RJSecondLook::Changed() const
{
    if (m_files.empty())
        return {};
    // Files are dated by the coarse clock: a write after the wait gets a
    // later second than any read.
    for (;;) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > m_lastSecond)
            break;
        // Just past the end of the current second.
        const long rest = 1000000000L - now.tv_nsec + 1000000L;
        const struct timespec wait = {rest / 1000000000L, rest % 1000000000L};
        ::nanosleep(&wait, nullptr);
    }
    QStringList changed;
    for (const S_File& file : m_files)
        if (HasChanged(file.stamp))
            changed << file.key;
    return changed;
}

bool C_RJSecondLook::HasChanged(const S_RJReadStamp& stamp)
{
    // Through an open of the path: a path of any length is reached.
    const plat::UniqueFd file = plat::OpenPath(QFile::encodeName(stamp.path),
                                               O_PATH | O_CLOEXEC | (stamp.followLink ? 0 : O_NOFOLLOW));
    struct stat st {};
    if (!file || ::fstat(file.Get(), &st) != 0)
        return false;
    return st.st_size != stamp.size || st.st_mtim.tv_sec != stamp.mtimeSec || st.st_mtim.tv_nsec != stamp.mtimeNsec
           || quint64(st.st_dev) != stamp.device || quint64(st.st_ino) != stamp.inode;
}
