/*
 * Turns a listing into an indexed string list and sorts its lines. The constructor runs Index,
 * which writes a normalised copy with one index record per piece, swaps the copy in and attaches
 * both files to the base class; SortRange later orders the slots through the base's MergeSort.
 * Comparing has two tiers: compareLong works on the raw UTF-8 bytes, and when it answers kSlow,
 * compareSlow decides the pair again on decoded texts. Both tiers must keep the same field order,
 * or the result would depend on which one answered.
 */
#include "data/RJBackVaultFile.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "platform/FdIO.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFieldsForSort = 10;
// A mail line's version, which carries the message's mark after its first
// character: lines alike in the other fields are ordered by it, as the
// compare of mail items tells them apart by their marks.
constexpr int kMailVersion = 13;
constexpr quint32 kShortLine = 1;   // sort mark: fewer than 10 fields
// Must stay outside -1, 0 and 1, the results of a decided comparison.
constexpr int kSlow = 2;            // "decide on the decoded texts"
constexpr size_t kReadChunk = 1 << 16;
constexpr size_t kWriteChunk = 1 << 18;

QByteArray fileName(const QString& path) { return QFile::encodeName(path); }

// A '|' followed by another '|' is a literal '|' inside a field.
inline bool isSeparator(const uchar* p, const uchar* end) { return *p == '|' && !(p + 1 < end && p[1] == '|'); }

// Counting stops at `enough`, so a long line is not read to its end. "a|b||c" counts 2 fields, as
// the doubled bar belongs to the second.
int countFields(const uchar* p, const uchar* end, int enough)
{
    int fields = 1;
    while (p < end && fields < enough) {
        if (*p == '|') {
            if (p + 1 < end && p[1] == '|') {
                p += 2;
                continue;
            }
            ++fields;
        }
        ++p;
    }
    return fields;
}

// Compares the fields that start at pa and pb (decoded: "||" is '|'). On
// equality both move past their field's separator. kSlow when the difference
// is not plain ASCII and must be decided on the texts.
int compareField(const uchar*& pa, const uchar* ea, const uchar*& pb, const uchar* eb, bool caseSensitive)
{
    uchar last = 0;
    for (;;) {
        const bool endA = pa == ea || isSeparator(pa, ea);
        const bool endB = pb == eb || isSeparator(pb, eb);
        // The field that ends first sorts first ("ab" before "abc"), unless the last equal byte
        // was part of a non-ASCII character; then the texts decide.
        if (endA || endB) {
            if (endA && endB) {
                // Adds 1 only when a separator stands there; at the end of the line the pointer
                // stays, and the following fields compare as empty.
                pa += pa < ea;
                pb += pb < eb;
                return 0;
            }
            return last >= 0x80 ? kSlow : (endA ? -1 : 1);
        }
        uchar x = *pa, y = *pb;
        // A '|' that gets here is a doubled one, since a single one would have ended the field
        // above; both its bytes are stepped over as one character.
        const int stepA = x == '|' ? 2 : 1, stepB = y == '|' ? 2 : 1;
        if (!caseSensitive) {
            x += (x >= 'A' && x <= 'Z') ? 32 : 0;
            y += (y >= 'A' && y <= 'Z') ? 32 : 0;
        }
        // Byte order is trusted for ASCII only: other letters are not lower-cased here, and UTF-8
        // bytes order characters above U+FFFF differently from the UTF-16 units that QString
        // compares.
        if (x != y)
            return (x < 0x80 && y < 0x80) ? (x < y ? -1 : 1) : kSlow;
        last = x;
        pa += stepA;
        pb += stepB;
    }
}

// Start of the field `count` fields after the one that starts at p.
const uchar* skipFields(const uchar* p, const uchar* end, int count)
{
    // A line with too few fields yields `end`, so its missing field compares as an empty one.
    while (count > 0 && p < end) {
        if (*p == '|') {
            if (p + 1 < end && p[1] == '|') {
                p += 2;
                continue;
            }
            --count;
        }
        ++p;
    }
    return p;
}

// k is relative to the field at which a and b stand, not to the start of the line.
int compareFieldAt(const uchar* a, const uchar* ea, const uchar* b, const uchar* eb, int k, bool caseSensitive)
{
    const uchar* pa = skipFields(a, ea, k);
    const uchar* pb = skipFields(b, eb, k);
    return compareField(pa, ea, pb, eb, caseSensitive);
}

int sign(int v) { return (v > 0) - (v < 0); }

// The same order on decoded texts.
int compareSlow(const char* a, int na, const char* b, int nb, bool caseSensitive)
{
    QString ta = QString::fromUtf8(a, na), tb = QString::fromUtf8(b, nb);
    // The case is folded once for the whole line, which is why the field compare below can stay
    // case-sensitive.
    if (!caseSensitive) {
        ta = ta.toLower();
        tb = tb.toLower();
    }
    const QStringList fa = SplitEscaped(ta, QLatin1Char('|'));
    const QStringList fb = SplitEscaped(tb, QLatin1Char('|'));
    const bool shortA = fa.size() < kFieldsForSort, shortB = fb.size() < kFieldsForSort;
    // Gives 1 when only a is short, which puts it last, and 0 when both are. Past this point
    // indexes up to 9 exist in both lists.
    if (shortA || shortB)
        return int(shortA) - int(shortB);
    auto cmp = [&](int k) { return sign(QString::compare(fa[k], fb[k], Qt::CaseSensitive)); };
    for (int k : {0, 1, 2})
        if (int r = cmp(k))
            return r;
    if (fa[0] == QLatin1String("0")) {
        // Negating is fine here because cmp gives only -1, 0 or 1.
        if (int r = -cmp(9))
            return r;
        return cmp(4);
    }
    if (fa[0] == QLatin1String("1")) {
        for (int k : {4, 5, 3, 6})
            if (int r = cmp(k))
                return r;
        // value() instead of []: a line of 10 to 13 fields has no index 13, and gives an empty
        // text that sorts first.
        return sign(QString::compare(fa.value(kMailVersion), fb.value(kMailVersion), Qt::CaseSensitive));
    }
    return 0;
}

// Fields 0 to 2, then the kind's own fields; both lines have 10 fields or more.
int compareLong(const uchar* a, const uchar* ea, const uchar* b, const uchar* eb, bool caseSensitive)
{
    const uchar* pa = a;
    const uchar* pb = b;
    for (int k = 0; k < 3; ++k)
        if (int r = compareField(pa, ea, pb, eb, caseSensitive))
            return r;
    // Fields 0 to 2 are equal; pa and pb stand at field 3.
    const bool file = a[0] == '0' && a[1] == '|' && a[2] != '|';
    const bool mail = a[0] == '1' && a[1] == '|' && a[2] != '|';
    if (file) {
        // The sides are swapped to get the descending order; negating the result would turn kSlow
        // into -2, which no caller recognises. Counted from field 3, index 6 is field 9.
        if (int r = compareFieldAt(pb, eb, pa, ea, 6, caseSensitive))  // field 9, newest first
            return r;
        return compareFieldAt(pa, ea, pb, eb, 1, caseSensitive);
    }
    if (mail) {
        // The pointers stand at field 3, hence k - 3: field 4 is index 1, field 3 itself is index
        // 0.
        for (int k : {4, 5, 3, 6})
            if (int r = compareFieldAt(pa, ea, pb, eb, k - 3, caseSensitive))
                return r;
        return compareFieldAt(pa, ea, pb, eb, kMailVersion - 3, caseSensitive);
    }
    return 0;
}

} // namespace

int CompareListingLines(const char* a, int na, const char* b, int nb, bool caseSensitive)
{
    const auto* ua = reinterpret_cast<const uchar*>(a);
    const auto* ub = reinterpret_cast<const uchar*>(b);
    const bool shortA = countFields(ua, ua + na, kFieldsForSort) < kFieldsForSort;
    const bool shortB = countFields(ub, ub + nb, kFieldsForSort) < kFieldsForSort;
    if (shortA || shortB)
        return int(shortA) - int(shortB);
    const int r = compareLong(ua, ua + na, ub, ub + nb, caseSensitive);
    return r == kSlow ? compareSlow(a, na, b, nb, caseSensitive) : r;
}

RJBackVaultFile::RJBackVaultFile(const QString& path, bool deleteAtClose)
    : StringFile(NoFiles{}, path)
{
    SetDeleteAtClose(deleteAtClose);
    QString reason;
    m_indexed = Index(path, reason);
    if (!m_indexed)
        LogText(1, QStringLiteral("-Error-Erreur durant l'indexation du ListVault (") + reason + QLatin1Char(')'));
}

// Copies the listing piece by piece into "<path>.win" with '\' turned into '/',
// writing one index record per piece, then puts the copy in the listing's place.
bool RJBackVaultFile::Index(const QString& path, QString& reason)
{
    const QString copyName = path + QStringLiteral(".win");
    const QString indexName = path + QStringLiteral(".idx");
    // Leftovers are removed, not just truncated: the mode 0600 below applies only to a file that
    // the open creates.
    RemoveFile(copyName);
    RemoveFile(indexName);
    const int in = ::open(fileName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        m_indexError = errno;
        reason = path + QStringLiteral(" : ") + SystemReason(errno);
        return false;
    }
    const int copy = ::open(fileName(copyName).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int index = ::open(fileName(indexName).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    int error = 0; // the system's error number of the failure
    // Callers write SystemReason(error = errno) as the argument, so `error` is set before this
    // body copies it to m_indexError. The "taille" failures leave it at 0.
    auto fail = [&](const QString& why) {
        reason = why;
        m_indexError = error;
        ::close(in);
        if (copy >= 0)
            ::close(copy);
        if (index >= 0)
            ::close(index);
        RemoveFile(copyName);
        RemoveFile(indexName);
        return false;
    };
    if (copy < 0 || index < 0)
        return fail(SystemReason(error = errno));

    std::unique_ptr<char[]> input(new char[kReadChunk]);
    std::vector<char> out, records, piece;
    piece.reserve(kPieceBytes);
    quint64 offset = 0;
    quint32 count = 0;
    bool nul = false;  // the piece met a zero byte: the rest of it is not kept

    auto endPiece = [&]() -> bool {
        const size_t length = piece.size();
        // Offsets and counts are those of the copy: more than 4 GiB of kept bytes is refused, and
        // so is a piece that would make the 32-bit count wrap.
        if (offset + length > (quint64(1) << 32) || count == 0xFFFFFFFFu)
            return false;
        for (char& c : piece)
            if (c == '\\')
                c = '/';
        out.insert(out.end(), piece.begin(), piece.end());
        AppendRecord(records, offset, length);
        offset += length;
        ++count;
        piece.clear();
        return true;
    };
    auto flushOut = [&](bool all) -> bool {
        // Both buffers are written once they reach 256 KiB, or whatever they hold when `all` is
        // set. They need not go out in step, because the records hold offsets counted in endPiece,
        // not file positions.
        if (out.size() >= kWriteChunk || (all && !out.empty())) {
            if (!plat::WriteAll(copy, out.data(), out.size()))
                return false;
            out.clear();
        }
        if (records.size() >= kWriteChunk || (all && !records.empty())) {
            if (!plat::WriteAll(index, records.data(), records.size()))
                return false;
            records.clear();
        }
        return true;
    };

    int pieceRead = 0;  // bytes read into the current piece, zero bytes and after included
    for (;;) {
        const ssize_t got = ::read(in, input.get(), kReadChunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(SystemReason(error = errno));
        if (got == 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = input[i];
            // For "ab", a zero byte, "cd" and a line end, pieceRead reaches 6 but the piece keeps
            // only "ab", without its line end.
            if (c == '\0')
                nul = true;
            if (!nul)
                piece.push_back(c);
            ++pieceRead;
            // The cut is made by bytes and may fall inside a UTF-8 character. 16383 bytes followed
            // by a line end give one full piece and a second one holding the line end alone. A
            // piece may also span two reads.
            if (c == '\n' || pieceRead == kPieceBytes) {
                if (!endPiece())
                    return fail(QStringLiteral("taille"));
                nul = false;
                pieceRead = 0;
            }
        }
        if (!flushOut(false))
            return fail(SystemReason(error = errno));
    }
    // The last line may lack its line end. pieceRead is tested, not the piece's size, so a tail
    // that starts with a zero byte still gets its entry.
    if (pieceRead > 0 && !endPiece())
        return fail(QStringLiteral("taille"));
    if (!flushOut(true))
        return fail(SystemReason(error = errno));

    ::close(in);
    ::close(copy);
    // The listing is untouched up to here; the rename replaces it in one step, so both files must
    // be completely written before it.
    if (::rename(fileName(copyName).constData(), fileName(path).constData()) != 0)
        return fail(SystemReason(error = errno));
    const int data = ::open(fileName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (data < 0) {
        m_indexError = errno;
        reason = SystemReason(errno);
        ::close(index);
        return false;
    }
    // After this call the method closes neither descriptor; `offset` is now the total size of the
    // copy.
    Attach(data, index, count, offset);
    return true;
}

void RJBackVaultFile::SortRange(quint32 first, quint32 last, bool caseSensitive)
{
    std::vector<Slot>& buffer = SortBuffer();
    // `last` is included. The short lines are marked once beforehand, so that the many compares of
    // the sort need not count fields again.
    for (quint32 k = first; k <= last; ++k) {
        const Bytes b = SlotBytes(buffer[k], 0);
        const auto* p = reinterpret_cast<const uchar*>(b.data);
        const bool isShort = countFields(p, p + b.size, kFieldsForSort) < kFieldsForSort;
        buffer[k] = WithMarks(buffer[k], isShort ? kShortLine : 0);
    }
    auto less = [this, caseSensitive](Slot right, Slot left) {
        // True means that the right line must go ahead of the left one. A long line passes a short
        // one, while two short lines, like two equal ones, give false and so do not change places.
        const bool shortR = SlotMarks(right) & kShortLine, shortL = SlotMarks(left) & kShortLine;
        if (shortR || shortL)
            return !shortR && shortL;
        const Bytes r = SlotBytes(right, 0), l = SlotBytes(left, 1);
        const auto* ur = reinterpret_cast<const uchar*>(r.data);
        const auto* ul = reinterpret_cast<const uchar*>(l.data);
        int c = compareLong(ur, ur + r.size, ul, ul + l.size, caseSensitive);
        if (c == kSlow)
            c = compareSlow(r.data, r.size, l.data, l.size, caseSensitive);
        return c < 0;
    };
    MergeSort(first, last, less);
}
