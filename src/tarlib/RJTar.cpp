/*
 * Packs and unpacks tar archives behind a plain C interface that reports 1 for success and 0 for
 * failure. Each export checks its arguments and runs its work inside Guarded, because the tarlib
 * classes report errors by exceptions. Archives written by path go through WriteArchive, which
 * removes a partial file, and whole-archive extraction goes through ExtractEach, which asks a
 * callback where each entry belongs. The other exports handle a single entry, partly on
 * descriptors or memory the caller already has.
 */
#include "tarlib/RJTar.h"

#include "tarlib/TarArchive.h"
#include "tarlib/TarError.h"
#include "tarlib/TarNames.h"
#include "tarlib/TarPaths.h"
#include "tarlib/TarWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

using namespace tarlib;

namespace {

// Runs an export body: any error becomes 0.
template <typename Body>
unsigned char Guarded(Body body) noexcept
{
    // An exception must not leave a noexcept function or reach a C caller; either would end the
    // process or be undefined. The reason for the failure is not passed on.
    try {
        return body() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

bool EnsureFolderOf(const std::string& path)
{
    const std::string folder = FolderPart(path);
    return IsFolder(folder) || MakeFolders(folder);
}

// Writes an archive through `fill`; when writing fails the partial archive is
// removed, so no half-written package is ever taken for a good one.
template <typename Fill>
bool WriteArchive(const std::string& archive, Fill fill)
{
    // Held by pointer so that the writer can be destroyed before the function ends.
    std::unique_ptr<TTarWriter> writer = std::make_unique<TTarWriter>(archive);
    try {
        const bool added = fill(*writer);
        // Closing inside the try makes an error while finishing the archive count as a failed
        // write.
        writer->Close();
        return added;
    } catch (...) {
        // The writer is destroyed first, so nothing it does on destruction comes after the unlink.
        writer.reset();
        ::unlink(archive.c_str());
        // Passed on so that Guarded turns it into 0.
        throw;
    }
}

// Extracts every entry of the archive to the path `destination` gives its
// name (relative to the open folder `at`), skipping those it gives none. A
// file that cannot be written (a full disk, a folder that refuses it) ends
// the whole extraction with its error: the caller must not take the archive
// for unpacked. True when at least one entry was extracted.
template <typename Destination>
bool ExtractEach(const char* archive, int at, Destination destination)
{
    TTarArchive reader(archive);
    bool extracted = false;
    TTarDirRec rec;
    while (reader.NextEntry(rec)) {
        // The callback sees the name converted to UTF-8, not the raw bytes of the header.
        const std::optional<std::string> dest = destination(TarNameToUtf8(rec.Name));
        if (!dest)
            continue;
        reader.ExtractToFileAt(at, *dest);
        extracted = true;
    }
    return extracted;
}

// Lets a unique_ptr close the directory on every way out, exceptions included.
struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

} // namespace

extern "C" {

unsigned char RJuntar(const char* archive, const char* folder)
{
    return Guarded([&] {
        if (!archive || !folder || !IsFile(archive))
            return false;
        const std::string target = folder;
        if (!IsFolder(target) && !MakeFolders(target))
            return false;
        // Resolved after the folder has been created, since a missing path has no real path. Entry
        // destinations are worked out from this resolved folder.
        const auto realTarget = RealPath(target);
        if (!realTarget)
            return false;
        // AT_FDCWD makes the "at" call behave like an ordinary open by path.
        return ExtractEach(archive, AT_FDCWD,
                           [&](const std::string& name) { return EntryDestination(*realTarget, name); });
    });
}

unsigned char RJuntar_at(const char* archive, int folder)
{
    return Guarded([&] {
        if (!archive || folder < 0 || !IsFile(archive))
            return false;
        return ExtractEach(archive, folder, [](const std::string& name) {
            // Only names without a folder part are taken, so entries land directly in the open
            // folder: "a.txt" is extracted, while "sub/a.txt", ".." and an empty name are skipped.
            const bool bare = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
            return bare ? std::optional<std::string>(name) : std::nullopt;
        });
    });
}

unsigned char RJuntar_file(const char* archive, const char* output, unsigned char overwrite)
{
    return Guarded([&] {
        if (!archive || !output || !IsFile(archive) || !EnsureFolderOf(output))
            return false;
        // Without the overwrite flag an existing output file is left alone and the call returns 0.
        if (!overwrite && IsFile(output))
            return false;
        TTarArchive reader(archive);
        TTarDirRec rec;
        // Only the first entry is extracted and its stored name is ignored; an archive without
        // entries gives 0.
        if (!reader.NextEntry(rec))
            return false;
        reader.ExtractToFile(output);
        return true;
    });
}

unsigned char RJtar_file(const char* source, const char* archive)
{
    return Guarded([&] {
        if (!source || !archive || !EnsureFolderOf(archive))
            return false;
        const std::string src = source;
        return WriteArchive(archive, [&](TTarWriter& writer) {
            if (!IsFile(src))
                return false;
            // The entry gets the fixed name "Fic" whatever the source is called, so the source's
            // own name is not stored.
            writer.AppendFile(src, "Fic");
            return true;
        });
    });
}

unsigned char RJtar_fd(int source, const char* archive)
{
    return Guarded([&] {
        if (source < 0 || !archive || !EnsureFolderOf(archive))
            return false;
        // Set up before the archive is created, so an error here leaves an existing archive at
        // that path untouched.
        TTarFile file = TTarFile::SourceFromDescriptor(source);
        return WriteArchive(archive, [&](TTarWriter& writer) {
            writer.AppendOpenFile(file, "Fic");
            return true;
        });
    });
}

unsigned char RJtar_fd_into(int source, int archive)
{
    return Guarded([&] {
        if (source < 0 || archive < 0)
            return false;
        TTarFile file = TTarFile::SourceFromDescriptor(source);
        // There is no path to unlink here, so after a failure the caller has to discard whatever
        // reached the descriptor.
        TTarWriter writer(TTarFile::ArchiveFromDescriptor(archive));
        writer.AppendOpenFile(file, "Fic");
        writer.Close();
        return true;
    });
}

unsigned char RJtar_header(const char* name, long long size, long long mtime, unsigned int mode,
                           unsigned char* block)
{
    return Guarded([&] {
        if (!name || !*name || size < 0 || !block)
            return false;
        // Only the permission bits are kept: a full mode of 0100644 is stored as 0644.
        BuildTarHeader(RegularEntry(name, size, mtime, static_cast<uint16_t>(mode & 0777)), block);
        return true;
    });
}

unsigned char RJuntar_fd(const char* archive, int output, unsigned int* mode, long long* mtime)
{
    return Guarded([&] {
        if (!archive || output < 0 || !mode || !mtime || !IsFile(archive))
            return false;
        TTarArchive reader(archive);
        TTarDirRec rec;
        if (!reader.NextEntry(rec))
            return false;
        // Extraction comes before the two results are set, so a failed extraction leaves the
        // caller's mode and mtime as they were.
        reader.ExtractToDescriptor(output);
        *mode = rec.Permissions & 0777u;
        *mtime = rec.MTime;
        return true;
    });
}

unsigned char RJuntar_bytes_fd(const unsigned char* archive, unsigned long long size, int output,
                               unsigned int* mode, long long* mtime)
{
    return Guarded([&] {
        // At least one whole block is needed for the header. A zero first byte means an empty
        // name, as in the zero block that ends an archive.
        if (!archive || output < 0 || !mode || !mtime || size < kTarBlock || archive[0] == 0)
            return false;
        TTarDirRec rec;
        if (!ParseTarHeader(archive, 0, rec))
            return false;
        // A kind of entry that carries no data counts as 0 bytes, whatever size its header states.
        const uint64_t data = TarKindHasData(rec.Kind) ? static_cast<uint64_t>(rec.Size) : 0;
        // The subtraction cannot wrap because size was checked against kTarBlock above. With
        // 512-byte blocks and a size of 1536, the entry may hold up to 1024 bytes.
        if (data > size - kTarBlock)
            return false;   // the archive ends inside the entry
        TTarFile out = TTarFile::OutputFromDescriptor(output);
        out.Write(archive + kTarBlock, static_cast<size_t>(data));
        // Closed before the results are set, so an error on closing still returns 0 without
        // touching them.
        out.Close();
        *mode = rec.Permissions & 0777u;
        *mtime = rec.MTime;
        return true;
    });
}

unsigned char RJaddtar(const char* archive, const char* folder)
{
    return Guarded([&] {
        if (!archive || !folder)
            return false;
        const std::string dir = WithTrailingSlash(folder);
        if (!IsFolder(dir)) {
            // When the folder is gone, an archive left from an earlier run is removed too, so it
            // cannot pass for the folder's present content.
            if (IsFile(archive))
                ::unlink(archive);
            return false;
        }
        if (!EnsureFolderOf(archive))
            return false;
        // Opened before writing starts, so a folder that cannot be listed does not cost an
        // existing archive.
        std::unique_ptr<DIR, DirCloser> listing(::opendir(dir.c_str()));
        if (!listing)
            return false;
        return WriteArchive(archive, [&](TTarWriter& writer) {
            bool added = false;
            while (const dirent* entry = ::readdir(listing.get())) {
                // Regular files only: links, FIFOs, sockets and devices are skipped.
                if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
                    continue;
                try {
                    // Files are stored under their bare names, without the folder, and subfolders
                    // are not entered. Only an open error skips a file; any other exception ends
                    // the run and removes the archive.
                    writer.AppendFile(dir + entry->d_name, entry->d_name);
                    added = true;
                } catch (const TarOpenError&) {
                    // Not a regular file after all, or not readable: skipped.
                }
            }
            // False when no file was added, so an empty folder is reported as 0.
            return added;
        });
    });
}

}
