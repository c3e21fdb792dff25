/*
 * Decides whether a name fits the '|'-separated line records and builds showable texts for names
 * that do not. IsCarriableName and CarriableText walk the bytes by the same two tests, record
 * breakers and valid UTF-8, so the second replaces something exactly when the first refuses.
 * PrintableName works on decoded text and replaces control characters.
 */
#include "data/RecordNames.h"

#include <algorithm>

namespace {

// Length of the valid UTF-8 sequence at p (at most `left` bytes), 0 when invalid.
size_t Utf8SequenceLength(const unsigned char* p, size_t left)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    size_t n;
    unsigned lowest;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, lowest = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, lowest = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, lowest = 0x10000;
    else
        return 0;
    if (left < n)
        return 0;
    // Strips the length bits of the first byte: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4
    // bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
    unsigned code = c & (0x3F >> (n - 1));
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms (E0 80 AF would give 0x2F, below 0x800), surrogates and codes past
    // the Unicode range.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

bool IsRecordBreaker(unsigned char c)
{
    return c == '|' || c == '\r' || c == '\n' || c == '\\';
}

} // namespace

// Whether the records ('|'-separated fields, one per line) can carry the name.
bool IsCarriableName(const char* bytes, size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length;) {
        if (IsRecordBreaker(p[i]))
            return false;
        const size_t n = Utf8SequenceLength(p + i, length - i);
        if (!n)
            return false;
        i += n;
    }
    return true;
}

// The path with every byte the records cannot carry shown as '?'.
QString CarriableText(const QByteArray& path)
{
    const auto* p = reinterpret_cast<const unsigned char*>(path.constData());
    const size_t length = size_t(path.size());
    QByteArray safe;
    safe.reserve(path.size());
    for (size_t i = 0; i < length;) {
        const size_t n = IsRecordBreaker(p[i]) ? 0 : Utf8SequenceLength(p + i, length - i);
        if (!n) {
            safe += '?';
            // Only one byte is skipped, so a valid character right after a bad byte is kept.
            ++i;
        } else {
            safe.append(path.constData() + i, qsizetype(n));
            i += n;
        }
    }
    return QString::fromUtf8(safe);
}

QString PrintableName(QString name)
{
    std::replace_if(
        name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; },
        QLatin1Char('?'));
    return name;
}
