#pragma once

#include "platform/FileIdentity.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

// The status of the file at `path` now (of any length, reached through
// links); false when there is none.
inline bool StatNow(const QString& path, struct stat& st)
{
    const plat::UniqueFd fd = plat::OpenPath(QFile::encodeName(path), O_PATH);
    return fd && ::fstat(fd.Get(), &st) == 0;
}

// The identity a scan would record now for the file at `path`; unknown when
// there is none. For items made by hand, which are saved only from the file
// their record names.
inline plat::FileIdentity SeenNow(const QString& path)
{
    struct stat st;
    return StatNow(path, st) ? plat::FileIdentity::Of(st) : plat::FileIdentity();
}
