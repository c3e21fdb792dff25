/*
 * Stores a list of strings by appending their bytes to a data file and a fixed-size record to an
 * index file, so reordering rewrites records and leaves the bytes where they are. Additions
 * collect in two buffers that FlushPending writes out; reads, swaps, removals and sorts flush
 * first because they work on the files. Reads use memory maps where these reach and positional
 * reads elsewhere. Closing a kept list writes the count behind the last record, and reopening uses
 * it or else scans back for usable records. Objects have no lock of their own, so each belongs to
 * one thread at a time.
 */
#include "data/StringFile.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "platform/ProgramFolder.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRecord = 6;
// A record stores its offset in 32 bits, so the data file may grow to 4 GiB and no further.
constexpr quint64 kMaxData = quint64(1) << 32;
constexpr int kFlushData = 1 << 20;          // write-behind sizes
constexpr int kFlushIndex = 6 * 8192;
constexpr quint32 kSortChunk = 512;          // records per read or write while sorting

std::atomic<quint32> g_tempCounter{0};
std::mutex g_tempSourceLock;
std::function<QString()> g_tempSource;

QByteArray fileName(const QString& path) { return QFile::encodeName(path); }

int openFile(const QString& path, int flags)
{
    // O_CLOEXEC keeps the descriptor out of programs this process executes, and 0600 limits a
    // newly created file to its owner.
    return ::open(fileName(path).constData(), flags | O_CLOEXEC, 0600);
}

quint64 fileLength(int fd)
{
    struct stat st;
    return fd >= 0 && ::fstat(fd, &st) == 0 ? quint64(st.st_size) : 0;
}

// Repeats pread until n bytes have arrived, since one call may deliver fewer. Reaching the end of
// the file first is a failure that sets no errno, which is why Sort falls back to EIO when errno
// is 0.
bool readAt(int fd, char* buf, size_t n, quint64 at)
{
    while (n > 0) {
        const ssize_t r = ::pread(fd, buf, n, off_t(at));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        buf += r;
        n -= size_t(r);
        at += quint64(r);
    }
    return true;
}

bool writeAt(int fd, const char* buf, size_t n, quint64 at)
{
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, buf, n, off_t(at));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        buf += w;
        n -= size_t(w);
        at += quint64(w);
    }
    return true;
}

// Writes byte by byte, so the file layout does not depend on the machine. Offset 0x01020304 with
// length 5 becomes 04 03 02 01 05 00.
void putRecord(char* p, quint32 offset, quint32 length)
{
    for (int k = 0; k < 4; ++k)
        p[k] = char(offset >> (8 * k));
    p[4] = char(length);
    p[5] = char(length >> 8);
}

void getRecord(const char* p, quint32& offset, quint32& length)
{
    // The bytes must be read as unsigned: where char is signed, a byte such as 0x80 would
    // otherwise spread its sign bit over the higher bits of the result.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    offset = quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
    length = quint32(u[4]) | quint32(u[5]) << 8;
}

void logError(const QString& text) { LogText(1, QStringLiteral("-Error-") + text); }

QString decode(const char* data, int size) { return QString::fromUtf8(data, int(qstrnlen(data, uint(size)))); }

// Orders two UTF-8 texts as their UTF-16 forms would order (optionally lower-cased
// first). Decides on the bytes while the first difference is plain ASCII; any
// other difference is decided on the decoded texts.
bool textLess(const char* a, int na, const char* b, int nb, bool caseSensitive)
{
    const int n = qMin(na, nb);
    int i = 0;
    for (; i < n; ++i) {
        unsigned char x = a[i], y = b[i];
        if (!caseSensitive) {
            if (x >= 'A' && x <= 'Z') x += 32;
            if (y >= 'A' && y <= 'Z') y += 32;
        }
        if (x != y) {
            // Byte order and UTF-16 order can differ outside ASCII: U+1F600 has larger UTF-8 bytes
            // than U+FF01, yet its first surrogate 0xD83D is below 0xFF01. Such pairs go to the
            // decoded comparison below.
            if (x < 0x80 && y < 0x80)
                return x < y;
            break;
        }
    }
    // One text is a prefix of the other here, so the shorter comes first: "ab" against "abc" gives
    // 2 < 3. A non-ASCII last byte may sit inside a character that the shorter text cuts off, so
    // that case is decoded too.
    if (i == n && (n == 0 || (unsigned char)a[n - 1] < 0x80))
        return na < nb;
    QString ta = decode(a, na), tb = decode(b, nb);
    if (!caseSensitive) {
        ta = ta.toLower();
        tb = tb.toLower();
    }
    return QString::compare(ta, tb, Qt::CaseSensitive) < 0;
}

} // namespace

// ---------------------------------------------------------------------------

void StringFile::SetTempFolderSource(std::function<QString()> source)
{
    std::lock_guard<std::mutex> lock(g_tempSourceLock);
    g_tempSource = std::move(source);
}

QString StringFile::TempFolder()
{
    QString folder;
    {
        std::lock_guard<std::mutex> lock(g_tempSourceLock);
        // The source runs while the lock is held, so it must not call TempFolder or
        // SetTempFolderSource itself: the mutex is not recursive and the call would deadlock.
        folder = g_tempSource ? g_tempSource() : plat::ProgramFolder() + QStringLiteral("Tmp/");
    }
    // An empty answer from the source turns into "/", the value by which OpenTemporary recognizes
    // that there is no folder.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

StringFile::StringFile(const QString& name, bool create, bool deleteAtClose)
    : m_name(name), m_deleteAtClose(deleteAtClose)
{
    OpenKept(create);
}

StringFile::StringFile(bool deleteAtClose)
    : m_deleteAtClose(deleteAtClose)
{
    OpenTemporary();
}

StringFile::StringFile(NoFiles, const QString& name)
    : m_name(name)
{
}

// Takes over both descriptors, which CloseFiles later closes. The count also becomes the flushed
// count because the records are already in the index, and dataSize becomes the place of the next
// addition. Additions still pending from before are dropped unwritten.
void StringFile::Attach(int dataFd, int indexFd, quint32 count, quint64 dataSize)
{
    CloseFiles();
    m_data = dataFd;
    m_index = indexFd;
    m_count = m_flushedCount = count;
    m_dataEnd = dataSize;
}

void StringFile::Remove(const QString& path)
{
    RemoveFile(path);
    RemoveFile(path + QStringLiteral(".idx"));
}

StringFile::~StringFile()
{
    const QString indexName = m_name + QStringLiteral(".idx");
    if (m_deleteAtClose) {
        CloseFiles();
        if (!m_name.isEmpty())
            Remove(m_name);
        return;
    }
    if (m_data >= 0 && m_index >= 0 && FlushPending()) {
        char trailer[4];
        for (int k = 0; k < 4; ++k)
            trailer[k] = char(m_count >> (8 * k));
        // With 3 records the count goes to byte 18 and the file is cut at 22. The cut matters
        // after RemoveAt, which leaves the dropped record in the file: the length must be exactly
        // count * 6 + 4 for Recover to accept the trailer.
        const quint64 at = quint64(m_count) * kRecord;
        if (!writeAt(m_index, trailer, 4, at) || ::ftruncate(m_index, off_t(at + 4)) != 0)
            logError(QStringLiteral("Erreur StringFile fermeture de ") + indexName + SystemReasonTail(errno));
    }
    CloseFiles();
}

// Discards whatever is still pending, so a caller that wants it kept must flush first. Resetting
// the descriptors to -1 makes a second call harmless and lets the other methods refuse to work.
void StringFile::CloseFiles()
{
    UnmapFiles();
    if (m_data >= 0)
        ::close(m_data);
    if (m_index >= 0)
        ::close(m_index);
    m_data = m_index = -1;
    m_pendingData.clear();
    m_pendingIndex.clear();
}

void StringFile::OpenKept(bool create)
{
    const QString indexName = m_name + QStringLiteral(".idx");
    const QString folder = GetDirPart(m_name);
    if (!folder.isEmpty() && !DirExists(folder))
        MkPath(folder);

    // The data file alone decides whether a list exists. An index found without it is truncated,
    // as its records would point at nothing.
    const bool exists = FileExists(m_name);
    if (create || !exists) {
        if (create) {
            RemoveFile(m_name);
            RemoveFile(indexName);
        }
        m_data = openFile(m_name, O_RDWR | O_CREAT | O_TRUNC);
        m_index = openFile(indexName, O_RDWR | O_CREAT | O_TRUNC);
        return;
    }
    m_data = openFile(m_name, O_RDWR | O_CREAT);
    m_index = openFile(indexName, O_RDWR | O_CREAT);
    // Must be set before Recover, which checks records against it. Additions then go behind all
    // bytes already in the file, including those that no record describes.
    m_dataEnd = fileLength(m_data);
    if (m_index < 0) {
        logError(QStringLiteral("StringFile Idx is NULL !"));
        return;
    }
    Recover(fileLength(m_index));
}

// Takes the count from the trailer of a closed list. An index without a valid
// trailer (a list that was never closed) keeps its whole records that point into
// the data file.
void StringFile::Recover(quint64 indexLength)
{
    if (indexLength == 0)
        return;
    if (indexLength >= 4) {
        char trailer[4];
        quint32 count = 0;
        if (readAt(m_index, trailer, 4, indexLength - 4)) {
            for (int k = 0; k < 4; ++k)
                count |= quint32(quint8(trailer[k])) << (8 * k);
            // A length of 22 with a stored count of 3 fits, since 3 * 6 + 4 = 22. The trailer is
            // then cut off, so that new records follow the old ones directly and a run killed
            // before closing leaves an index without a trailer.
            if (quint64(count) * kRecord + 4 == indexLength) {
                m_count = m_flushedCount = count;
                if (::ftruncate(m_index, off_t(indexLength - 4)) != 0)
                    logError(QStringLiteral("StringFile Idx is NULL !"));
                return;
            }
        }
    }
    // The division ignores a partly written last record: 20 bytes give 3 records and 2 bytes that
    // are cut away below.
    quint64 n = qMin<quint64>(indexLength / kRecord, 0xFFFFFFFFu);
    while (n > 0) {
        char rec[kRecord];
        quint32 offset, length;
        if (readAt(m_index, rec, kRecord, (n - 1) * kRecord)) {
            getRecord(rec, offset, length);
            // The search runs from the end and stops at the first record that fits; earlier ones
            // are not checked. With 10 data bytes, a last record of offset 8 and length 5 ends at
            // 13 and is dropped.
            if (quint64(offset) + length <= m_dataEnd)
                break;
        }
        --n;
    }
    m_count = m_flushedCount = quint32(n);
    if (::ftruncate(m_index, off_t(n * kRecord)) != 0)
        m_count = m_flushedCount = 0;
    logError(QStringLiteral("StringFile Idx corrompu : ") + m_name);
}

void StringFile::OpenTemporary()
{
    const QString folder = TempFolder();
    // Without a temporary folder the list stays without files: its writes
    // fail rather than land at the filesystem root.
    if (folder == QLatin1String("/")) {
        logError(QStringLiteral("StringFile > no temporary folder: the list has no files"));
        return;
    }
    if (!DirExists(folder))
        MkPath(folder);
    // The counter is unique within this process only, so files of the same name may remain from an
    // earlier run; they are removed before the new ones are created.
    m_name = folder + QLatin1Char('S') + QString::number(g_tempCounter.fetch_add(1));
    const QString indexName = m_name + QStringLiteral(".idx");
    RemoveFile(m_name);
    RemoveFile(indexName);
    m_data = openFile(m_name, O_RDWR | O_CREAT | O_TRUNC);
    m_index = openFile(indexName, O_RDWR | O_CREAT | O_TRUNC);
}

bool StringFile::FlushPending()
{
    // The index buffer decides, not the data buffer: an empty text adds a record but no data
    // bytes.
    if (m_pendingIndex.isEmpty())
        return true;
    const quint64 dataAt = m_dataEnd - quint64(m_pendingData.size());
    bool ok = writeAt(m_data, m_pendingData.constData(), size_t(m_pendingData.size()), dataAt);
    // The data goes first: a crash between the two leaves records that the
    // reopening drops, never records over missing bytes that it keeps.
    if (ok)
        ok = writeAt(m_index, m_pendingIndex.constData(), size_t(m_pendingIndex.size()),
                     quint64(m_flushedCount) * kRecord);
    // Count and data end fall back to what the files held before this flush, so the pending
    // additions are gone. m_lostAdditions is not cleared again, which lets a later Flush report
    // the loss.
    if (!ok) {
        m_lostAdditions = true;
        logError(QStringLiteral("Erreur StringFile.Add(") + m_name + QLatin1Char(')') + SystemReasonTail(errno));
        m_count = m_flushedCount;
        m_dataEnd = dataAt;
    }
    m_flushedCount = m_count;
    m_pendingData.resize(0);
    m_pendingIndex.resize(0);
    return ok;
}

void StringFile::UnmapFiles()
{
    for (Map* m : {&m_dataMap, &m_indexMap}) {
        if (m->data)
            ::munmap(const_cast<char*>(m->data), size_t(m->size));
        *m = Map();
    }
}

// Maps what the two files hold now. A map never covers more than the file, and
// the files only grow while this object has them.
void StringFile::MapFiles()
{
    UnmapFiles();
    m_readsPastMap = 0;
    // Callers flush before they get here, because m_dataEnd also counts pending bytes and touching
    // a mapped page wholly past the end of the file raises SIGBUS. A map that fails keeps size 0,
    // which sends its reads to pread.
    const std::pair<int, quint64> files[] = {{m_data, m_dataEnd}, {m_index, quint64(m_flushedCount) * kRecord}};
    Map* maps[] = {&m_dataMap, &m_indexMap};
    for (int k = 0; k < 2; ++k) {
        // mmap rejects a length of zero, so an empty file stays unmapped.
        if (files[k].first < 0 || files[k].second == 0)
            continue;
        void* p = ::mmap(nullptr, size_t(files[k].second), PROT_READ, MAP_SHARED, files[k].first, 0);
        if (p != MAP_FAILED)
            *maps[k] = Map{static_cast<const char*>(p), files[k].second};
    }
}

bool StringFile::ReadRecord(quint32 index, quint32& offset, quint32& length)
{
    const quint64 at = quint64(index) * kRecord;
    // The map may still cover records that RemoveAt dropped, so callers check the index against
    // m_count first.
    if (at + kRecord <= m_indexMap.size) {
        getRecord(m_indexMap.data + at, offset, length);
        return true;
    }
    // Remapping costs several system calls, so it waits for the 64th read past the map. MapFiles
    // resets the counter even when mapping fails, which spaces out the retries as well.
    if (++m_readsPastMap >= 64)
        MapFiles();
    char rec[kRecord];
    if (!readAt(m_index, rec, kRecord, at)) {
        m_readFailed = true;
        logError(QStringLiteral("Erreur StringFile._Get") + SystemReasonTail(errno));
        return false;
    }
    getRecord(rec, offset, length);
    return true;
}

bool StringFile::WriteRecord(quint32 index, quint32 offset, quint32 length)
{
    char rec[kRecord];
    putRecord(rec, offset, length);
    return writeAt(m_index, rec, kRecord, quint64(index) * kRecord);
}

bool StringFile::ReadData(quint32 offset, quint32 length, char* out)
{
    // Adding in 64 bits keeps an offset near 4 GiB from wrapping around and passing the check.
    if (quint64(offset) + length > m_dataEnd)
        return false;
    if (length == 0)
        return true;
    if (quint64(offset) + length <= m_dataMap.size) {
        std::memcpy(out, m_dataMap.data + offset, length);
        return true;
    }
    return readAt(m_data, out, length, offset);
}

bool StringFile::ReadBytes(quint32 index, QByteArray& out)
{
    out.resize(0);
    // An index past the count returns false without setting m_readFailed; that flag is for entries
    // that exist but could not be read.
    if (m_data < 0 || m_index < 0 || index >= m_count || !FlushPending())
        return false;
    quint32 offset, length;
    if (!ReadRecord(index, offset, length))
        return false;
    out.resize(int(length));
    if (ReadData(offset, length, out.data())) {
        out.truncate(int(qstrnlen(out.constData(), uint(length))));
        return true;
    }
    out.resize(0);
    m_readFailed = true;
    logError(QStringLiteral("Erreur StringFile.Get Lecture index ") + QString::number(index)
             + QStringLiteral("(hors du fichier ") + m_name + QLatin1Char(')'));
    return false;
}

// A failed read looks the same as an empty entry here; ReadBytes or ReadFailed tells them apart.
QByteArray StringFile::GetBytes(quint32 index)
{
    QByteArray bytes;
    ReadBytes(index, bytes);
    return bytes;
}

QString StringFile::Get(quint32 index)
{
    return QString::fromUtf8(GetBytes(index));
}

void StringFile::Add(const QString& text)
{
    if (m_data < 0 || m_index < 0) {
        m_lostAdditions = true;
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // The text is cut at its first zero byte, where reading would stop anyway.
    const int length = int(qstrnlen(utf8.constData(), uint(utf8.size())));
    if (length > kMaxEntryBytes || m_dataEnd + quint64(length) > kMaxData || m_count == 0xFFFFFFFFu) {
        m_lostAdditions = true;
        logError(QStringLiteral("Erreur StringFile.Add(") + text.left(200) + QStringLiteral(") (taille)"));
        return;
    }
    char rec[kRecord];
    // The record takes the data end from before the addition: at 100, "abc" gets offset 100 and
    // length 3, and the next text starts at 103.
    putRecord(rec, quint32(m_dataEnd), quint32(length));
    m_pendingData.append(utf8.constData(), length);
    m_pendingIndex.append(rec, kRecord);
    m_dataEnd += quint64(length);
    ++m_count;
    // 8192 records or 1 MiB of text trigger a write. Its failure is not returned here but shows in
    // Flush.
    if (m_pendingData.size() >= kFlushData || m_pendingIndex.size() >= kFlushIndex)
        FlushPending();
}

void StringFile::AddFlush(const QString& text)
{
    Add(text);
    FlushPending();
}

bool StringFile::Flush()
{
    return FlushPending() && !m_lostAdditions;
}

// Exchanges the two index records only. Both are read before either is written, since each write
// overwrites one of them.
void StringFile::Swap(quint32 a, quint32 b)
{
    if (m_data < 0 || m_index < 0 || a >= m_count || b >= m_count || !FlushPending())
        return;
    quint32 offA, lenA, offB, lenB;
    if (!ReadRecord(a, offA, lenA) || !ReadRecord(b, offB, lenB))
        return;
    if (!WriteRecord(b, offA, lenA) || !WriteRecord(a, offB, lenB))
        logError(QStringLiteral("Erreur StringFile.Swap") + SystemReasonTail(errno));
}

// Inserting x at 0 in a, b, c first gives a, b, c, x and then x, b, c, a, so the order of the
// other entries is not kept.
void StringFile::InsertAt(quint32 index, const QString& text)
{
    const quint32 before = m_count;
    Add(text);
    // A text that Add refused leaves the last entry where it is.
    if (m_count > before && index < before)
        Swap(index, m_count - 1);
}

// The last entry takes the freed place: removing index 1 from a, b, c, d leaves a, d, c. The
// text's bytes stay in the data file.
void StringFile::RemoveAt(quint32 index)
{
    if (m_data < 0 || m_index < 0 || index >= m_count)
        return;
    if (index != m_count - 1)
        Swap(index, m_count - 1);
    // Pending records must be written before the count drops, because the flushed count is then
    // set equal to it. The next flush writes over the dropped record.
    FlushPending();
    --m_count;
    m_flushedCount = m_count;
}

bool StringFile::Sort(bool caseSensitive)
{
    if (m_data < 0 || m_index < 0 || !FlushPending())
        return false;
    // Without this return, m_count - 1 would wrap around to 0xFFFFFFFF below.
    if (m_count == 0)
        return true;
    try {
        m_sort.resize(m_count);
        // MergeSort copies each range to the same positions in the scratch buffer, so both need
        // the full size.
        m_scratch.resize(m_count);
        QByteArray chunk(int(kSortChunk * kRecord), Qt::Uninitialized);
        for (quint32 at = 0; at < m_count; at += kSortChunk) {
            const quint32 n = qMin(kSortChunk, m_count - at);
            if (!readAt(m_index, chunk.data(), size_t(n) * kRecord, quint64(at) * kRecord))
                throw std::runtime_error(std::strerror(errno ? errno : EIO));
            for (quint32 k = 0; k < n; ++k) {
                quint32 offset, length;
                getRecord(chunk.constData() + k * kRecord, offset, length);
                // Offset 100 and length 3 become 3 << 32 | 100, with the mark bits zero.
                m_sort[at + k] = Slot(offset) | Slot(length) << 32;
            }
        }
    } catch (const std::exception& e) {
        logError(QStringLiteral("Erreur Lecture des Indexs - Impossible de trier StringFile (")
                 + QString::fromLocal8Bit(e.what()) + QLatin1Char(')'));
        std::vector<Slot>().swap(m_sort);
        std::vector<Slot>().swap(m_scratch);
        return false;
    }

    // Done before sorting starts, because remapping would invalidate the pointers that SlotBytes
    // hands to the comparison.
    if (m_dataMap.size < m_dataEnd)
        MapFiles();
    bool sorted = true;
    try {
        SortRange(0, m_count - 1, caseSensitive);
    } catch (const std::exception& e) {
        sorted = false;
        logError(QStringLiteral("Erreur durant le tri StringFile (") + QString::fromLocal8Bit(e.what())
                 + QLatin1Char(')'));
    }
    QByteArray chunk(int(kSortChunk * kRecord), Qt::Uninitialized);
    for (quint32 at = 0; at < m_count; at += kSortChunk) {
        const quint32 n = qMin(kSortChunk, m_count - at);
        // Only offset and length go back to the index, so marks that a sort left in the high bits
        // vanish here.
        for (quint32 k = 0; k < n; ++k)
            putRecord(chunk.data() + k * kRecord, SlotOffset(m_sort[at + k]), SlotLength(m_sort[at + k]));
        if (!writeAt(m_index, chunk.constData(), size_t(n) * kRecord, quint64(at) * kRecord)) {
            sorted = false;
            logError(QStringLiteral("Erreur durant le tri StringFile") + SystemReasonTail(errno));
            break;
        }
    }
    // Swapping with an empty vector releases the memory, which clear() would keep. The two buffers
    // take 16 bytes per entry, about 16 MB for a million.
    std::vector<Slot>().swap(m_sort);
    std::vector<Slot>().swap(m_scratch);
    return sorted;
}

// The result points into the map or into one of the two read buffers, and a buffer is valid until
// the next call with the same `which`. Two slots being compared therefore need different values.
StringFile::Bytes StringFile::SlotBytes(Slot s, int which)
{
    const quint32 offset = SlotOffset(s), length = SlotLength(s);
    // A record outside the data compares as an empty text and so sorts to the front.
    if (length == 0 || quint64(offset) + length > m_dataEnd)
        return {"", 0};
    if (quint64(offset) + length <= m_dataMap.size)
        return {m_dataMap.data + offset, int(length)};
    QByteArray& buf = m_readBuf[which & 1];
    // Sized once for the longest entry, so later calls need not grow it.
    if (buf.size() < kMaxEntryBytes)
        buf.resize(kMaxEntryBytes);
    if (!readAt(m_data, buf.data(), length, offset)) {
        m_readFailed = true;
        return {"", 0};
    }
    return {buf.constData(), int(length)};
}

void StringFile::SortRange(quint32 first, quint32 last, bool caseSensitive)
{
    auto less = [this, caseSensitive](Slot a, Slot b) {
        const Bytes x = SlotBytes(a, 0), y = SlotBytes(b, 1);
        // A strict comparison: equal texts answer false both ways, which MergeSort needs to keep
        // them in their earlier order.
        return textLess(x.data, x.size, y.data, y.size, caseSensitive);
    };
    MergeSort(first, last, less);
}

void StringFile::AppendRecord(std::vector<char>& records, quint64 offset, quint32 length)
{
    char rec[kRecord];
    // The offset is narrowed to 32 bits without a check, so the caller must keep it below 4 GiB.
    putRecord(rec, quint32(offset), length);
    records.insert(records.end(), rec, rec + kRecord);
}
