#pragma once

#include <QByteArray>

#include <dirent.h>
#include <sys/stat.h>

#include <functional>

namespace plat {

// Lists one folder with opendir/readdir, without following links. Names are
// the raw bytes of the file system; "." and ".." are left out; dot files are
// listed. Folders are reached by byte paths so that names that are not UTF-8
// can still be listed (and skipped by the caller).
class DirLister {
public:
    enum Type { kUnknown, kRegular, kFolder, kLink, kOther };

    struct Entry {
        const char* name;   // valid until the next call of Next
        size_t length;
        Type type;          // from the folder listing; kUnknown when it gave none
    };

    // Opens the folder (a path ending with '/' or not).
    explicit DirLister(const QByteArray& folder);
    // Opens the entry `name` of an open folder, relative to it, so that a
    // folder of any depth is reached; `folder` is its whole path, for the
    // failure hook.
    DirLister(const DirLister& parent, const char* name, const QByteArray& folder);
    // The same below a folder opened elsewhere (any descriptor of it).
    DirLister(int parent, const char* name, const QByteArray& folder);
    ~DirLister();
    DirLister(const DirLister&) = delete;
    DirLister& operator=(const DirLister&) = delete;

    // 0 when open, else the errno of the failed open.
    int OpenError() const { return m_openError; }
    // The next entry; false at the end or on an error, which Error() then tells.
    bool Next(Entry& entry);
    // errno of the last failed read; 0 after the end of the entries.
    int Error() const { return m_readError; }

    // lstat of an entry of this folder, through the open folder.
    bool StatEntry(const char* name, struct stat& st) const;
    // fstat of the open folder itself.
    bool StatFolder(struct stat& st) const;

    // The type of a stat's mode.
    static Type TypeOf(mode_t mode);

    // Tests: makes the listing of chosen folders fail. The hook gets the folder
    // as given to the constructor and returns an errno for the open (0 to open
    // normally), and may set readError to make the listing end with that errno
    // after its last entry. Null removes the hook.
    struct Failure {
        int openError = 0;
        int readError = 0;
    };
    using FailureHook = std::function<Failure(const QByteArray& folder)>;
    static void SetFailureHook(FailureHook hook);

private:
    void Open(int at, const QByteArray& path, const QByteArray& folder);

    DIR* m_dir = nullptr;
    int m_openError = 0;
    int m_readError = 0;
    int m_injectedReadError = 0;
};

} // namespace plat
