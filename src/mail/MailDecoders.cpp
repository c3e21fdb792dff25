/*
 * Decodes Base64 and quoted-printable text into bytes and reports no errors: what fits no rule is
 * skipped or copied as it is. Both decoders keep no state between calls and give an empty result
 * for empty input. The subject code of the mail headers and of the Eudora stub relies on them.
 */
#include "mail/MailDecoders.h"

#include "platform/HexDigits.h"

namespace {

// The value of a Base64 character; -1 outside the alphabet ('=' is 0).
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return 0;
    return -1;
}

// Quoted-printable writes its hex digits in upper case: lower-case ones make
// no escape.
int upperHexValue(char c)
{
    return c >= 'a' && c <= 'f' ? -1 : plat::HexDigitValue(c);
}

} // namespace

QByteArray Base64Decode(const QByteArray& input)
{
    const char* in = input.constData();
    qsizetype readLength = input.size();
    // readLength is how far the text is read, dataLength how many characters count as data. A
    // trailing '=' lowers only dataLength, while a line end pulls readLength down to it.
    qsizetype dataLength = input.size();
    while (dataLength > 0) {
        const char last = in[dataLength - 1];
        if (last == '=') {
            --dataLength;
        } else if (last == '\n' || last == '\r') {
            --dataLength;
            readLength = dataLength;
        } else {
            break;
        }
    }

    QByteArray values;
    values.reserve(readLength);
    for (qsizetype i = 0; i < readLength; ++i) {
        const int v = base64Value(in[i]);
        // The skipped byte was counted in dataLength, so it is taken off again to keep the output
        // length right.
        if (v < 0)
            --dataLength;
        else
            values.append(char(v));
    }
    // "QUI=" has 3 data characters and 4 values, so 3 - 1 = 2 bytes, "AB". Unpadded "QUI" has 3
    // values and no full group, so 3 bytes: "AB" and a zero byte.
    const qsizetype outLength = dataLength - values.size() / 4;
    if (outLength <= 0)
        return QByteArray();

    // Each group gives at most three bytes; values past the kept ones count 0.
    QByteArray out;
    out.reserve(outLength);
    const auto value = [&](qsizetype k) { return k < values.size() ? quint8(values[k]) : quint8(0); };
    for (qsizetype g = 0; out.size() < outLength && g < values.size(); g += 4) {
        const quint32 bits = (quint32(value(g)) << 18) | (quint32(value(g + 1)) << 12)
                             | (quint32(value(g + 2)) << 6) | quint32(value(g + 3));
        for (int b = 0; b < 3 && out.size() < outLength; ++b)
            out.append(char((bits >> (16 - 8 * b)) & 0xFF));
    }
    return out;
}

QByteArray QuotedPrintableDecode(const QByteArray& input)
{
    const char* in = input.constData();
    const qsizetype n = input.size();
    QByteArray out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        if (in[i] != '=') {
            out.append(in[i++]);
            continue;
        }
        // Must be tested first: the branches below read the next two bytes, which exist only while
        // i is at most n - 3.
        if (i >= n - 2) {
            ++i;   // a '=' among the last two bytes
        } else if (in[i + 1] == '\n') {
            i += 2;
        } else if (in[i + 1] == '\r' && in[i + 2] == '\n') {
            i += 3;
        } else if (upperHexValue(in[i + 1]) >= 0 && upperHexValue(in[i + 2]) >= 0) {
            out.append(char(upperHexValue(in[i + 1]) * 16 + upperHexValue(in[i + 2])));
            i += 3;
        } else {
            // Only the '=' goes; the bytes after it are then read as plain text, so "=3d" gives
            // "3d".
            ++i;
        }
    }
    return out;
}
