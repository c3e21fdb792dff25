#pragma once

#include <QByteArray>

#include <cstddef>

namespace plat {

// Writes every byte, retrying short writes and interrupted calls. False on
// the first failing write.
bool WriteAll(int fd, const char* data, std::size_t size);
inline bool WriteAll(int fd, const QByteArray& bytes)
{
    return WriteAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Makes a rename inside the folder durable; "" is the current folder.
// Failures are ignored: the file itself is already on disk.
void SyncFolder(const QByteArray& folder);

} // namespace plat
