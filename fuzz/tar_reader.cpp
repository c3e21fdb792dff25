// The input bytes form an archive: read every entry, extract each to one file,
// then unpack the whole archive with the export, into a path and into an open
// folder, and its first entry into an open file, and check that nothing was
// written outside the sandbox's output folders.
#include "tarlib/RJTar.h"
#include "tarlib/TarArchive.h"
#include "tarlib/TarError.h"

#include "FuzzFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

const std::string& Root() { return FuzzFolder(); }

std::set<std::string> List(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                names.insert(n);
        }
        ::closedir(d);
    }
    return names;
}

void Expect(bool ok)
{
    if (!ok)
        __builtin_trap();
}

int RemoveOne(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string box = Root() + "/box";
    const std::string archive = box + "/in.tar";
    ::mkdir(box.c_str(), 0700);
    ::mkdir((box + "/one").c_str(), 0700);
    WriteFuzzFile(archive, data, size);

    try {
        TTarArchive reader(archive);
        TTarDirRec rec;
        while (reader.NextEntry(rec)) {
            try {
                reader.ExtractToFile(box + "/one/out");
            } catch (const TarError&) {
            }
        }
    } catch (const TarError&) {
    }
    RJuntar(archive.c_str(), (box + "/all").c_str());
    // Into an open folder: the entries of a bare name, which the path's export takes too.
    ::mkdir((box + "/at").c_str(), 0700);
    const int at = ::open((box + "/at").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at >= 0) {
        RJuntar_at(archive.c_str(), at);
        ::close(at);
    }
    // The first entry into an open file, with the mode and time it claims.
    const int out = ::open((box + "/one/fd").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    unsigned int mode = 0;
    long long mtime = 0;
    const bool fromFile = out >= 0 && RJuntar_fd(archive.c_str(), out, &mode, &mtime);
    if (fromFile)
        Expect(mode <= 0777);
    if (out >= 0)
        ::close(out);
    // The same archive held in memory: the same answer, entry and bytes.
    const int copy = ::open((box + "/one/bytes").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    unsigned int copyMode = 0;
    long long copyMtime = 0;
    const bool fromBytes = copy >= 0 && RJuntar_bytes_fd(data, size, copy, &copyMode, &copyMtime);
    if (copy >= 0)
        ::close(copy);
    if (out >= 0 && copy >= 0) {
        Expect(fromFile == fromBytes);
        if (fromFile)
            Expect(copyMode == mode && copyMtime == mtime &&
                   ReadFuzzFile(box + "/one/fd") == ReadFuzzFile(box + "/one/bytes"));
    }

    // Only the regular files that extraction makes, and only in the
    // output folders; the exports create no sub-folder.
    Expect(List(Root()) == std::set<std::string>{"box"});
    const std::set<std::string> top = List(box);
    Expect(top == std::set<std::string>{"in.tar", "one", "all", "at"}
           || top == std::set<std::string>{"in.tar", "one", "at"});
    std::set<std::string> one = List(box + "/one");
    Expect(one.erase("fd") == 1 && one.erase("bytes") == 1);
    Expect(one.empty() || one == std::set<std::string>{"out"});
    const std::set<std::string> all = List(box + "/all");
    for (const std::string& name : all) {
        struct stat st {};
        Expect(::lstat((box + "/all/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode));
    }
    for (const std::string& name : List(box + "/at")) {
        struct stat st {};
        Expect(::lstat((box + "/at/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode) && all.count(name) == 1);
    }

    ::nftw(box.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    return 0;
}
