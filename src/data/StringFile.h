#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// A list of strings kept on disk: a data file holding the UTF-8 bytes of the
// strings one after another, and an index file "<name>.idx" of 6-byte records
// {u32 offset, u16 length} (little-endian). A kept list that is closed ends its
// index with the count (u32); a temporary list ("S<n>" in the temporary folder)
// never does and deletes its two files at the close.
//
// Files are reached with positional reads and writes; additions go through a
// write-behind buffer that the object's own reads flush first. Another object on
// the same files sees the additions only after this one is closed.
class StringFile {
public:
    // A kept list. create true starts empty; otherwise an existing list is
    // reopened for reading and adding.
    StringFile(const QString& name, bool create, bool deleteAtClose);
    // A new temporary list in the temporary folder.
    explicit StringFile(bool deleteAtClose);
    virtual ~StringFile();

    StringFile(const StringFile&) = delete;
    StringFile& operator=(const StringFile&) = delete;

    // Where temporary lists go: a process-wide source, by default the program
    // folder's "Tmp/". The application points it at its temporary folder.
    static void SetTempFolderSource(std::function<QString()> source);
    static QString TempFolder();
    // Removes the list at `path`: its data and its index file.
    static void Remove(const QString& path);

    quint32 GetCount() const { return m_count; }
    QString Get(quint32 index);
    // The entry's UTF-8 bytes (up to a zero byte); empty as Get is.
    QByteArray GetBytes(quint32 index);
    // The same into a buffer that the caller reuses; false when Get is empty
    // for want of an entry.
    bool ReadBytes(quint32 index, QByteArray& out);
    QString At(quint32 index) { return Get(index); }
    void Add(const QString& text);
    // Adds, then pushes both files to the system, for a reader of the same files.
    void AddFlush(const QString& text);
    // Writes the additions still held back; false when an addition since the
    // list opened was lost (a failed write, or a text too long for a record).
    bool Flush();
    void Swap(quint32 a, quint32 b);
    // Adds the text and swaps it into place `index`: the entry that was there
    // moves to the end. Past the count the text stays at the end.
    void InsertAt(quint32 index, const QString& text);
    void RemoveAt(quint32 index);
    // False when the order could not be read, made or written back in full.
    bool Sort(bool caseSensitive);
    // An entry or its record could not be read from the files since the list
    // opened: a reader that must see every entry cannot trust what it got.
    bool ReadFailed() const { return m_readFailed; }

    // Read when the list closes: true deletes both files, false keeps them with the count.
    void SetDeleteAtClose(bool on) { m_deleteAtClose = on; }
    bool DeleteAtClose() const { return m_deleteAtClose; }

    // Longest string, in UTF-8 bytes, that a record can describe.
    static constexpr int kMaxEntryBytes = 65535;

protected:
    // Appends the 6-byte index record of an entry (offset and length, little-endian)
    // to the records an index builder writes out.
    static void AppendRecord(std::vector<char>& records, quint64 offset, quint32 length);

    // A sort slot: the 6-byte record in the low 48 bits; the high 16 bits are
    // free for the sort's own marks.
    using Slot = quint64;
    static quint32 SlotOffset(Slot s) { return quint32(s); }
    static quint32 SlotLength(Slot s) { return quint32(s >> 32) & 0xFFFF; }
    static quint32 SlotMarks(Slot s) { return quint32(s >> 48); }
    static Slot WithMarks(Slot s, quint32 marks) { return (s & 0xFFFFFFFFFFFFull) | (Slot(marks) << 48); }

    // Sorts slots first..last of the sort buffer.
    virtual void SortRange(quint32 first, quint32 last, bool caseSensitive);

    // Stable top-down merge of slots first..last; less(a, b) orders two slots.
    template <typename Less>
    void MergeSort(quint32 first, quint32 last, Less& less);

    // The bytes of a slot while a sort runs (`which` picks one of two read
    // buffers when the data file could not be mapped). Empty when the record
    // points outside the data file.
    struct Bytes {
        const char* data;
        int size;
    };
    Bytes SlotBytes(Slot s, int which);
    std::vector<Slot>& SortBuffer() { return m_sort; }

    // For a subclass that builds its files itself: a kept list with no files
    // open yet; Attach hands it the data file, the index file and their count.
    struct NoFiles {};
    StringFile(NoFiles, const QString& name);
    void Attach(int dataFd, int indexFd, quint32 count, quint64 dataSize);

private:
    void OpenKept(bool create);
    void OpenTemporary();
    void Recover(quint64 indexLength);
    bool FlushPending();
    bool ReadRecord(quint32 index, quint32& offset, quint32& length);
    bool ReadData(quint32 offset, quint32 length, char* out);
    void MapFiles();
    void UnmapFiles();
    bool WriteRecord(quint32 index, quint32 offset, quint32 length);
    void CloseFiles();

    int m_data = -1;
    int m_index = -1;
    quint32 m_count = 0;
    QString m_name;
    bool m_deleteAtClose = false;

    quint64 m_dataEnd = 0;       // data bytes written or pending
    QByteArray m_pendingData;    // write-behind of the data file (at m_dataEnd - size)
    QByteArray m_pendingIndex;   // records after the last flushed one
    quint32 m_flushedCount = 0;  // records already in the index file

    std::vector<Slot> m_sort;
    std::vector<Slot> m_scratch;
    // Read-only maps of both files (bytes once written never change): reads
    // inside them need no system call. Refreshed after enough reads past them.
    struct Map {
        const char* data = nullptr;
        quint64 size = 0;
    };
    Map m_dataMap, m_indexMap;
    int m_readsPastMap = 0;
    QByteArray m_readBuf[2];
    bool m_readFailed = false;
    bool m_lostAdditions = false;
};

template <typename Less>
void StringFile::MergeSort(quint32 first, quint32 last, Less& less)
{
    if (first >= last)
        return;
    const quint32 mid = quint32((quint64(first) + last) / 2);
    MergeSort(first, mid, less);
    MergeSort(mid + 1, last, less);
    // Already in order: nothing to merge (keeps presorted input linear).
    if (!less(m_sort[mid + 1], m_sort[mid]))
        return;
    std::copy(m_sort.begin() + first, m_sort.begin() + last + 1, m_scratch.begin() + first);
    quint32 l = first, r = mid + 1;
    for (quint32 k = first; k <= last; ++k) {
        if (l > mid)
            m_sort[k] = m_scratch[r++];
        else if (r > last)
            m_sort[k] = m_scratch[l++];
        else if (less(m_scratch[r], m_scratch[l]))
            m_sort[k] = m_scratch[r++];
        else
            m_sort[k] = m_scratch[l++];
    }
}
