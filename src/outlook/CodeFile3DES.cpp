/*
 * Codes one file under two passwords, the first giving only the starting vector and the second the
 * data key. The public call waits for the source's lock, runs the coding with exceptions turned
 * into failure, then deletes the source if asked. The lock test is a momentary probe and holds
 * nothing while the coding runs.
 */
#include "outlook/CodeFile3DES.h"

#include "outlook/Cipher3DES.h"
#include "outlook/WorkFiles.h"
#include "platform/Clock.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace outlook {

namespace {

constexpr int kLockPolls = 30;
constexpr int kLockPollMs = 100;

// The destination's folder, created when missing.
bool makeFolderOf(const std::string& file)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(file, error).parent_path();
    return !error && MakeFolders(folder.string());
}

bool code(bool encipher, const std::string& password1, const std::string& password2, const std::string& source,
          const std::string& destination)
{
    if (!makeFolderOf(destination))
        return false;
    TCipher_3DES cipher(password1);
    // Copied, because InitKey() wipes the feedback this comes from. The hash must be swapped after
    // the first keying and before the second, or both keys would come from the same digest.
    const TCipher_3DES::Block iv = cipher.Feedback();
    cipher.SetHash(std::make_unique<THash_MD5>());
    cipher.InitKey(password2, &iv);
    if (encipher)
        return cipher.EncodeFile(source, destination);
    const std::string work = source + "dec";
    ::unlink(work.c_str());
    // The destination is replaced only by the rename, once the whole file has been deciphered.
    const bool done = cipher.DecodeFile(source, work) && std::rename(work.c_str(), destination.c_str()) == 0;
    ::unlink(work.c_str());
    return done;
}

} // namespace

bool CodeFile3DES(bool encipher, const std::string& password1, const std::string& password2,
                  const std::string& source, const std::string& destination, bool deleteSource)
{
    // The loop stops early when the lock is gone; after the last poll the coding goes ahead even
    // if it is still held.
    for (int i = 0; i < kLockPolls && IsFileLocked(source, "RO"); ++i)
        plat::Sleep(kLockPollMs);
    if (!IsRegularFile(source))
        return false;
    bool done = false;
    // Catching everything here lets the requested deletion below run after an exception too.
    try {
        done = code(encipher, password1, password2, source, destination);
    } catch (...) {
        done = false;
    }
    if (deleteSource && ::unlink(source.c_str()) != 0)
        done = false;
    return done;
}

bool IsFileLocked(const std::string& file, const std::string& mode)
{
    if (!IsRegularFile(file))
        return false;
    const bool readOnly = mode == "RO";
    const int fd = ::open(file.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return false; // nobody's lock keeps it closed: there is nothing to wait for
    // Shared locks coexist, so "RO" reports only an exclusive holder. Closing the descriptor drops
    // the lock just gained.
    const bool locked = ::flock(fd, (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

} // namespace outlook
