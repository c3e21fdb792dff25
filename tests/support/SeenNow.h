#pragma once

#include "platform/FileIdentity.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

// The identity a scan would record now for the file at `path` (of any
// length, reached through links); unknown when there is none. For items made
// by hand, which are saved only from the file their record names.
inline plat::FileIdentity SeenNow(const QString& path)
{
    const plat::UniqueFd fd = plat::OpenPath(QFile::encodeName(path), O_PATH);
    struct stat st;
    return fd && ::fstat(fd.Get(), &st) == 0 ? plat::FileIdentity::Of(st) : plat::FileIdentity();
}
