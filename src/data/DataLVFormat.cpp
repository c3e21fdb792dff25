/*
 * Turns listing lines into mail or file items, one line for each call of Get. The line is split
 * into field positions and field 0 picks the path: mail fields go to the installed factory, while
 * a file line may first be traded for the first line of its run. Remember then keeps the raw bytes
 * of the line used, and GetReference, GetKey and GetStoredCheck split them again when asked. Those
 * answers therefore belong to the last line remembered: a line Get turns away before that point
 * leaves the earlier one in force.
 */
#include "data/DataLVFormat.h"

#include "base/PathAliases.h"
#include "base/Utils.h"
#include "data/DataFile.h"
#include "data/RecordNames.h"
#include "data/StringFile.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_factoryLock;
MailItemFactory g_mailFactory;

QStringList split(const QString& line) { return SplitEscaped(line, QLatin1Char('|')); }

} // namespace

bool IsListedSize(const QString& text)
{
    // Eighteen digits stay below 10^18, under the signed 64-bit limit of about 9.22 * 10^18, so
    // toLongLong cannot overflow on accepted text; signs and spaces are refused too.
    return !text.isEmpty() && text.size() <= 18 && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

void SetMailItemFactory(MailItemFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryLock);
    g_mailFactory = std::move(factory);
}

C_RJDataLVFormat::C_RJDataLVFormat(StringFile* listing, bool walkBackDisabled)
    : m_listing(listing), m_walkBackDisabled(walkBackDisabled)
{
}

quint32 C_RJDataLVFormat::GetCount()
{
    // Without a listing the count is 0, so Get returns before it touches the null pointer.
    return m_listing ? m_listing->GetCount() : 0;
}

// A listing line split in place: where its first fields lie in its UTF-8
// bytes ('|' separates, "||" is a literal '|' inside a field).
struct C_RJDataLVFormat::Line {
    // The highest field read is 13, the version of a mail line; later fields are counted but their
    // positions are not kept.
    static constexpr int kTracked = 14;

    explicit Line(QByteArray text) : bytes(std::move(text)) { Split(); }

    void Split()
    {
        const char* p = bytes.constData();
        const int n = bytes.size();
        count = 0;
        int begin = 0;
        // Running to i == n closes the last field, which has no separator after it. "0|4|a||b|"
        // gives four fields: "0", "4", "a||b" still escaped, and an empty one. Bytes can be
        // scanned because '|' is never part of a multi-byte UTF-8 character.
        for (int i = 0; i <= n; ++i) {
            if (i < n && p[i] != '|')
                continue;
            if (i < n && i + 1 < n && p[i + 1] == '|') {
                ++i;
                continue;
            }
            if (count < kTracked) {
                start[count] = begin;
                end[count] = i;
            }
            ++count;
            begin = i + 1;
        }
    }
    bool Is(int k, char c) const { return end[k] - start[k] == 1 && bytes[start[k]] == c; }
    // Whether the field is a name the records carry; a '|' in it (written
    // "||") is not.
    bool IsCarriable(int k) const
    {
        return IsCarriableName(bytes.constData() + start[k], size_t(end[k] - start[k]));
    }
    QString Field(int k) const
    {
        // One digit (categories, flags) without an allocation.
        static const QString digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        if (end[k] - start[k] == 1 && bytes[start[k]] >= '0' && bytes[start[k]] <= '9')
            return digits[bytes[start[k]] - '0'];
        QString text = QString::fromUtf8(bytes.constData() + start[k], end[k] - start[k]);
        return text.contains(QLatin1String("||")) ? text.replace(QStringLiteral("||"), QStringLiteral("|")) : text;
    }

    QByteArray bytes;
    int count = 0;
    int start[kTracked] = {};
    int end[kTracked] = {};
};

std::unique_ptr<I_RJData> C_RJDataLVFormat::Get(quint32 index)
{
    if (index >= GetCount())
        return nullptr;
    Line line(m_listing->GetBytes(index));
    // The kind is field 0 as the listing's sort orders it: exactly "0" or "1".
    if (line.count < 5)
        return nullptr;
    if (line.Is(0, '1')) {
        if (line.count < 13)
            return nullptr;
        // Remembered before the factory runs, so reference and key answer for this line even if no
        // item comes of it.
        Remember(line, 8);
        return MailItem(split(QString::fromUtf8(line.bytes)));
    }
    if (line.Is(0, '0'))
        return FileItem(index, line);
    return nullptr;
}

void C_RJDataLVFormat::Remember(const Line& line, int reference)
{
    m_lastLine = line.bytes;
    m_lastReference = reference;
    const int at = line.Is(0, '1') ? 13 : 10;
    // No version field means 2 and an empty one 0; otherwise the first character counts, which
    // also drops a line end: "1\n" gives 1.
    m_version = line.count > at ? (line.end[at] > line.start[at] ? line.Field(at).left(1).toInt() : 0) : 2;
}

QString C_RJDataLVFormat::GetReference() const
{
    if (m_lastReference < 0)
        return QString();
    return Line(m_lastLine).Field(m_lastReference);
}

QString C_RJDataLVFormat::GetKey() const
{
    if (m_lastReference < 0)
        return QString();
    const Line line(m_lastLine);
    // Built from unescaped fields. File lines of one run share a key, since it holds just the kind
    // and fields 1 and 2.
    if (line.Is(0, '1'))
        return QStringLiteral("1|") + line.Field(1) + QLatin1Char('|') + line.Field(2) + QLatin1Char('/') + line.Field(4);
    return QStringLiteral("0|") + line.Field(1) + QLatin1Char('|') + line.Field(2);
}

S_RJStoredCheck C_RJDataLVFormat::GetStoredCheck() const
{
    S_RJStoredCheck check;
    if (m_lastReference < 0)
        return check;
    const Line line(m_lastLine);
    const bool mail = line.Is(0, '1');
    const int sizeField = mail ? 9 : 5, crcField = mail ? 12 : 7;
    // The CRC field comes after the size field in both kinds, so this one test covers both.
    if (line.count <= crcField)
        return check;
    // The last field of a line carries its line end.
    const QString size = line.Field(sizeField).trimmed();
    const QString crc = line.Field(crcField).trimmed();
    static const QRegularExpression crcForm(QStringLiteral("^\\$[0-9A-F]{8}$"));
    if (IsListedSize(size) && crcForm.match(crc).hasMatch()) {
        check.size = size.toLongLong();
        check.crc = crc;
    }
    return check;
}

std::unique_ptr<I_RJData> C_RJDataLVFormat::MailItem(const QStringList& f)
{
    const qint64 code = StringToInt64(f[1]);
    if (code < 5 || code > 9)
        return nullptr;
    MailItemFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_factoryLock);
        // Copied under the lock and called after its release, so a factory that itself calls
        // SetMailItemFactory does not deadlock.
        factory = g_mailFactory;
    }
    return factory ? factory(f) : nullptr;
}

// Whether an earlier entry continues the run of this file line: more than 4
// fields, field 0 "0", and fields 1 and 2 equal.
bool C_RJDataLVFormat::SameStoredFile(const Line& line, const QByteArray& earlier) const
{
    const int keyEnd = line.end[2];  // the separator after field 2
    const char* e = earlier.constData();
    const int n = earlier.size();
    // Compares kind, category and path in one go, still escaped: for "0|4|a.txt|" keyEnd is 9. The
    // earlier line must then have a lone '|' there, as "a.txt2" and "a.txt||b" are other names.
    if (n > keyEnd && std::memcmp(e, line.bytes.constData(), size_t(keyEnd)) == 0) {
        if (e[keyEnd] != '|' || (keyEnd + 1 < n && e[keyEnd + 1] == '|'))
            return false;
        return Line(earlier).count > 4;
    }
    // Different bytes name different fields, unless invalid UTF-8 decodes alike.
    const bool plain = std::all_of(e, e + qMin(n, keyEnd + 1), [](char c) { return uchar(c) < 0x80; });
    if (plain)
        return false;
    // Different invalid bytes can all decode to U+FFFD, so the decoded text decides here.
    const QStringList a = split(QString::fromUtf8(earlier));
    return a.size() > 4 && a[0] == QLatin1String("0") && a[1] == line.Field(1) && a[2] == line.Field(2);
}

std::unique_ptr<I_RJData> C_RJDataLVFormat::FileItem(quint32 index, Line& line)
{
    if (line.count < 10)
        return nullptr;
    if (m_walkBackEnabled && !m_walkBackDisabled && index > 0) {
        // Back to the first line of this stored file's run: its newest version.
        quint32 at = index;
        // Stops at the first line of another file, so the lines of one file must lie together.
        // From index 7, with 5 and 6 matching and 4 not, it ends at 5.
        while (at > 0) {
            m_listing->ReadBytes(at - 1, m_scratch);
            if (!SameStoredFile(line, m_scratch))
                break;
            --at;
        }
        if (at < index) {
            Line first(m_listing->GetBytes(at));
            // SameStoredFile accepts five fields, but the record needs field 9; a shorter first
            // line is passed over and the asked line kept.
            if (first.count >= 10)
                line = std::move(first);
        }
    }
    auto record = std::make_unique<C_RJDataFileInfo>();
    record->category = line.Field(1);
    record->storedPath = line.Field(2);
    record->SetFlags(C_RJDataFileInfo::FlagListedUncarriable, !line.IsCarriable(2));
    // "0|0|" stands for the path itself.
    record->path = record->category == QLatin1String("0")
                       ? record->storedPath
                       : DecodePathAlias(QStringLiteral("0|") + record->category + QLatin1Char('|') + record->storedPath);
    record->date = line.Field(9);
    record->SetSize(line.Field(4));
    record->version = line.count > 10 ? line.Field(10).left(1) : QStringLiteral("2");
    record->compress = line.Is(8, '1');
    // Comes after the walk-back, so version, reference and key are those of the line the record
    // was built from.
    Remember(line, 3);
    // Must be worked out before the record is moved into the item.
    const QString base = m_chosen ? m_chosen->BaseOf(*record) : QString();
    auto item = std::make_unique<C_RJDataFile>(std::move(record));
    if (m_chosen)
        item->SetOwnPlaceBase(base);
    return item;
}
