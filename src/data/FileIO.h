#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A source file read in whole chunks: Read fills the buffer unless the file
// ends, so only the last chunk can be short.
class C_RJInputFile {
public:
    C_RJInputFile() = default;
    ~C_RJInputFile();
    C_RJInputFile(const C_RJInputFile&) = delete;
    C_RJInputFile& operator=(const C_RJInputFile&) = delete;

    bool Open(const QString& path);
    // Bytes read (0 at the end of the file), or -1 on a read error.
    int64_t Read(void* buffer, size_t size);

private:
    int m_fd = -1;
};

// New content for a destination: written to a new file (O_EXCL) beside it and
// renamed over it by Commit, only after every write and the close succeeded.
// Anything not committed is removed, so a failure or a cancel leaves no
// partial file.
class C_RJOutputFile {
public:
    C_RJOutputFile() = default;
    ~C_RJOutputFile();
    C_RJOutputFile(const C_RJOutputFile&) = delete;
    C_RJOutputFile& operator=(const C_RJOutputFile&) = delete;

    bool Open(const QString& destination);
    // False on a failed or short write.
    bool Write(const void* data, size_t size);
    bool Commit();
    void Discard();

private:
    int m_fd = -1;
    QString m_destination;
    QString m_temporary;
};

// Writes a whole file through C_RJOutputFile: a failed write or close leaves
// nothing. Not flushed to the disk, as nothing C_RJOutputFile writes is: a
// run's working files are wiped at the start of the next, so a crash loses
// nothing they held.
bool WriteRunFile(const QString& path, const QByteArray& bytes);
// An empty file only this user can read (an existing one is emptied and made
// private), for a download to fill; a link in its place is refused.
bool CreatePrivateFile(const QString& path);
// The same file left open for writing: its descriptor, or -1.
int OpenPrivateFile(const QString& path);
// The same as a stdio stream, for the writers that take one; null on failure.
std::FILE* OpenPrivateStream(const QString& path);
// The whole of such a file; `opened` tells a file that could not be opened
// from one that failed while read.
bool ReadRunFile(const QString& path, QByteArray& bytes, bool* opened = nullptr);
// Writes the whole of the file at `source` to the open descriptor `output`.
bool CopyInto(const QString& source, int output);
// The same from the open descriptor `input`, from its position to its end.
bool CopyInto(int input, int output);
