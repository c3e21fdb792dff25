/*
 * Turns a downloaded vault listing into a StringFile without copying its text. The constructor
 * starts the base with no files and has the listing scanned once; each piece found yields an index
 * record of its offset and text length, written to a fresh ".idx" file beside the listing. Only a
 * completed scan attaches both descriptors to the base, so a failure leaves the list empty.
 * Sorting reads entries back through their slots and compares key fields split from the text.
 */
#include "net/VaultFile.h"

#include "base/Log.h"
#include "base/PathAliases.h"
#include "base/Utils.h"
#include "platform/FdIO.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint64 kMaxListing = quint64(1) << 32;   // offsets are 32-bit
constexpr size_t kReadChunk = 1 << 16;
constexpr size_t kRecordsChunk = 6 * 8192;

// Closes the descriptor when it goes out of scope, unless released.
struct S_Fd {
    int fd;
    ~S_Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int Release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

} // namespace

C_RJVaultFile::C_RJVaultFile(const QString& listingPath)
    : StringFile(NoFiles{}, listingPath)
{
    QString reason;
    if (!Index(listingPath, reason))
        LogText(1, QStringLiteral("-Error-Erreur durant l'indexation du ListVault (") + reason + QLatin1Char(')'));
}

// One index record per piece; the entries stay where they are in the listing,
// which becomes the list's data file (opened for writing too, so that the
// container can add entries behind the listing's own).
bool C_RJVaultFile::Index(const QString& path, QString& reason)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray indexName = QFile::encodeName(path + QStringLiteral(".idx"));
    S_Fd data{::open(name.constData(), O_RDWR | O_CLOEXEC)};
    struct stat st {};
    if (data.fd < 0 || ::fstat(data.fd, &st) != 0) {
        reason = path + QStringLiteral(" : ") + SystemReason(errno);
        return false;
    }
    const quint64 size = quint64(st.st_size);
    if (size > kMaxListing) {
        reason = QStringLiteral("taille");
        return false;
    }
    ::unlink(indexName.constData());
    // The old index was unlinked first, so this open creates a new file and the 0600 mode takes
    // effect.
    S_Fd index{::open(indexName.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
    if (index.fd < 0) {
        reason = SystemReason(errno);
        return false;
    }

    std::vector<char> input(kReadChunk), records;
    quint64 at = kSkippedBytes;         // next byte to read
    quint64 pieceStart = kSkippedBytes;
    quint32 pieceBytes = 0, pieceLength = 0, count = 0;
    bool nul = false;                   // the piece's text ended at a zero byte
    // Ends the current piece: the next start moves by all the bytes consumed, while the record
    // holds only the text length. For "ab", a zero byte, "cd" and a line end, the length is 2 and
    // the start moves by 6. Records gather in memory and are written out once they reach 49152
    // bytes.
    auto endPiece = [&]() {
        AppendRecord(records, pieceStart, pieceLength);
        pieceStart += pieceBytes;
        pieceBytes = pieceLength = 0;
        nul = false;
        ++count;
        if (records.size() < kRecordsChunk)
            return true;
        const bool written = plat::WriteAll(index.fd, records.data(), records.size());
        records.clear();
        return written;
    };
    while (at < size) {
        const ssize_t got = ::pread(data.fd, input.data(), size_t(qMin<quint64>(kReadChunk, size - at)), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero here means the file became shorter than the size taken before the scan.
        if (got <= 0) {
            reason = got < 0 ? SystemReason(errno) : QStringLiteral("fin de fichier");
            return false;
        }
        at += quint64(got);
        for (ssize_t i = 0; i < got; ++i) {
            const char c = input[size_t(i)];
            nul = nul || c == '\0';
            ++pieceBytes;
            pieceLength += nul ? 0 : 1;
            // A line of 20000 bytes, line end included, gives pieces of 16383 and 3617 bytes.
            if ((c == '\n' || pieceBytes == quint32(kPieceBytes)) && !endPiece()) {
                reason = SystemReason(errno);
                return false;
            }
        }
    }
    // A last line without a line end still makes a piece; the records below the flush threshold
    // are written after it.
    if ((pieceBytes > 0 && !endPiece()) || !plat::WriteAll(index.fd, records.data(), records.size())) {
        reason = SystemReason(errno);
        return false;
    }
    // Released so that the guards do not close descriptors the list goes on using.
    Attach(data.Release(), index.Release(), count, size);
    return true;
}

bool C_RJVaultFile::SortFields(Slot slot, int which, bool caseSensitive, QStringList& fields)
{
    const Bytes bytes = SlotBytes(slot, which);
    QString entry = QString::fromUtf8(bytes.data, bytes.size);
    if (!caseSensitive)
        entry = entry.toLower();
    fields = SplitEscaped(entry, QLatin1Char('|'));
    if (fields.size() <= 4)
        return false;
    QString rest = fields[1];
    const QString category = SplitSpecialFolder(rest);
    fields = QStringList{fields[0], category, rest, fields[2], fields[4]};
    return true;
}

void C_RJVaultFile::SortRange(quint32 first, quint32 last, bool caseSensitive)
{
    // A long entry precedes a short one, and two short ones compare as equal, which leaves their
    // order to the merge sort. Each side has its own scratch list, so splitting the second entry
    // keeps the fields of the first.
    auto less = [this, caseSensitive](Slot a, Slot b) {
        const bool longA = SortFields(a, 0, caseSensitive, m_left);
        const bool longB = SortFields(b, 1, caseSensitive, m_right);
        if (!longA || !longB)
            return longA && !longB;
        return m_left < m_right;
    };
    MergeSort(first, last, less);
    m_left.clear();
    m_right.clear();
}
