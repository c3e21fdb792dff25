// Packing a file item into its one-entry tar package, and unpacking it.
#include "data/DataFile.h"

#include "data/ToolTar.h"

#include <QTemporaryFile>

#include <cstdio>

bool C_RJDataFile::Save(const QString& package)
{
    C_RJToolTar tar;
    return tar.TarFile(m_info->path, package);
}

// Unpacks beside the target and renames over it, so a failure leaves an
// existing file as it was.
bool C_RJDataFile::UnpackPackage(const QString& package, const QString& target) const
{
    QTemporaryFile part(target + QStringLiteral(".XXXXXX.part"));
    if (!part.open())
        return false;
    part.close();
    C_RJToolUnTar untar;
    if (!untar.UnTarFile(package, part.fileName(), true))
        return false;
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    part.setAutoRemove(false);
    return true;
}
