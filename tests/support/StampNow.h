#pragma once

#include "data/Data.h"

#include <QFile>
#include <QString>

#include <ctime>
#include <sys/stat.h>

// The stamp a read of the file at `path` (a link not followed) ending now
// would leave; false, with the stamp of an empty file, when there is none.
inline bool StampNow(const QString& path, S_RJReadStamp& stamp)
{
    struct stat st {};
    const bool found = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    stamp = S_RJReadStamp();
    stamp.path = path;
    stamp.size = st.st_size;
    stamp.mtimeSec = st.st_mtim.tv_sec;
    stamp.mtimeNsec = st.st_mtim.tv_nsec;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.readSecond = now.tv_sec;
    return found;
}
