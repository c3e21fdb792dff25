#include "data/SecondLook.h"

#include "platform/FileAt.h"

#include <QFile>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr long kLongestWaitSeconds = 2;

} // namespace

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
    // later second than any read. A clock put back meanwhile would make the
    // wait last as long as it went back: two seconds of real time at most.
    struct timespec start {};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        struct timespec now {
        }, elapsed{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        ::clock_gettime(CLOCK_MONOTONIC, &elapsed);
        if (now.tv_sec > m_lastSecond || elapsed.tv_sec - start.tv_sec >= kLongestWaitSeconds)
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
