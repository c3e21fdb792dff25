#pragma once

#include <QByteArray>
#include <QString>

#include <ctime>

// What the kept read of a file stored.
struct S_RJStoredRead {
    qint64 size = 0;               // the bytes stored
    struct timespec mtime {};      // the file's modification time when that read began
    quint64 device = 0, inode = 0; // the file read
    bool settled = false;          // the file kept its size and time from the read's start to its end
    qint64 endSecond = 0;          // the second (of the clock that dates files) in which the read ended
};

// Packs an open regular file as the one-entry tar of a file item (entry
// "Fic": header, bytes padded to whole blocks, one end block). A read during
// which the file's size or modification time changed is made again, up to
// kReads reads; the last one is kept whatever happened, its header giving
// the bytes it read (a prefix of a file still growing), so that an entry
// never announces bytes it does not hold.
class C_RJSettledRead {
public:
    static constexpr int kReads = 3;
    enum class E_Result { Stored, Failed, TooLarge };

    explicit C_RJSettledRead(int source) : m_source(source) {}

    // Into the package file (created or emptied, this user's alone).
    E_Result ToFile(const QString& package, S_RJStoredRead& out);
    // Into memory, for a package of fewer than `limit` bytes: TooLarge,
    // with nothing read, for a file that holds more when a read begins.
    E_Result ToBytes(QByteArray& package, qint64 limit, S_RJStoredRead& out);
    // errno of a failed read or write.
    int Error() const { return m_error; }

private:
    template <typename Sink>
    E_Result Read(Sink& sink, qint64 limit, S_RJStoredRead& out);

    int m_source;
    int m_error = 0;
};
