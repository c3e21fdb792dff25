/*
 * Writes an entry under no name or a temporary one, then gives it its final path in Commit.
 * m_temporary holds whichever name the destructor must unlink, so it is cleared once the file is
 * in place; an unnamed file vanishes when its descriptor closes.
 */
#include "tarlib/TarOutputFile.h"

#include "tarlib/TarError.h"
#include "tarlib/TarPaths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Linking an unnamed file goes through its /proc/self/fd entry.
bool CanLinkUnnamed()
{
    // Tested once per process.
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

} // namespace

TTarOutputFile::TTarOutputFile(int at, const std::string& path) : m_at(at), m_path(path)
{
    const std::string folder = tarlib::FolderPart(path);
    if (CanLinkUnnamed()) {
        m_file = TTarFile::CreateUnnamed(at, folder);
        m_unnamed = m_file.IsOpen();
    }
    if (!m_unnamed)
        m_file = TTarFile::CreateTemporary(at, folder, m_temporary);
}

TTarOutputFile::~TTarOutputFile()
{
    if (!m_temporary.empty())
        ::unlinkat(m_at, m_temporary.c_str(), 0);
}

bool TTarOutputFile::LinkUnnamedAs(const std::string& name)
{
    char fdPath[32];
    std::snprintf(fdPath, sizeof fdPath, "/proc/self/fd/%d", m_file.Descriptor());
    // The flag follows the /proc link to the open file. linkat does not replace an existing name
    // but fails with EEXIST, which Commit relies on.
    return ::linkat(AT_FDCWD, fdPath, m_at, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

void TTarOutputFile::Commit()
{
    if (m_unnamed) {
        if (LinkUnnamedAs(m_path)) {
            m_temporary = m_path;   // removed again if the close fails
            m_file.Close();
            m_temporary.clear();
            return;
        }
        if (errno != EEXIST)
            throw TarError("cannot link " + m_path);
        // Something is there already: take a temporary name, then replace it.
        for (int attempt = 0; attempt < 100 && m_temporary.empty(); ++attempt) {
            const std::string name = TTarFile::TemporaryName(tarlib::FolderPart(m_path));
            if (LinkUnnamedAs(name))
                m_temporary = name;
            else if (errno != EEXIST)
                break;
        }
        if (m_temporary.empty())
            throw TarError("cannot link a temporary name for " + m_path);
    }
    // Closed before the rename, so a reported write failure leaves the old file in place.
    m_file.Close();
    if (::renameat(m_at, m_temporary.c_str(), m_at, m_path.c_str()) != 0)
        throw TarError("cannot rename over " + m_path);
    m_temporary.clear();
}
