// SplitEscaped over a listing-like file of 1,000,000 lines of 12 '|'-fields,
// against awk counting the fields of the same file.
#include "BenchUtil.h"

#include "base/Utils.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

// Writes a generated listing to disk once, then times reading, decoding and splitting it against
// awk on the same file. The text goes through countFields block by block, and the unfinished line
// at the end of a block is moved to the front of the buffer, where the next block is decoded right
// behind it. The field counts are only printed, since the two sides treat an escaped separator
// differently.
QByteArray makeListing()
{
    QByteArray out;
    out.reserve(90 * 1000000);
    quint32 seed = 12345;
    // Unsigned arithmetic wraps modulo 2^32, so the fixed seed gives the same listing on each run.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int line = 0; line < 1000000; ++line) {
        out += "0|3|/home/user/Documents/project";
        out += QByteArray::number(line % 997);
        // The shift takes the upper bits, because the low bits of such a generator repeat after
        // short periods. About one name in ten gets the escape.
        out += (next() >> 16) % 10 == 0 ? "/a||b" : "/file";   // some names hold an escaped '|'
        out += QByteArray::number(line);
        out += ".txt|";
        out += QByteArray::number((next() >> 8) % 100000000);
        out += "|2026-01-05 10:00:00|1|0|";
        out += QByteArray::number(next() % 65536);
        out += "|abcdef|x|y|z\n";
    }
    return out;
}

// Reads the file in blocks, decodes each into one reused buffer and splits
// every complete line where it lies.
qint64 countFields(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    constexpr qsizetype kBlock = 1 << 20;
    QByteArray block(kBlock, '\0');
    QString text;
    QStringDecoder decoder(QStringDecoder::Utf8);
    qint64 fields = 0;
    qsizetype carried = 0;
    for (;;) {
        const qint64 n = file.read(block.data(), kBlock);
        if (n < 0)
            return -1;
        // Room for the carried characters plus one for each byte read; the listing is plain ASCII.
        // With 60 carried and a full block that is 60 + 1048576.
        if (text.size() < carried + n)
            text.resize(carried + n);
        // Fetched again for each block, as the resize may have moved the buffer.
        QChar* begin = text.data();
        const qsizetype end = decoder.appendToBuffer(begin + carried, QByteArrayView(block.constData(), n)) - begin;
        const QStringView decoded(begin, end);
        // With "ab\ncd" decoded, the loop splits "ab" and stops with start at 3; end is 5, so the
        // 2 characters of "cd" are carried.
        qsizetype start = 0;
        for (qsizetype i; (i = decoded.indexOf(QLatin1Char('\n'), start)) >= 0; start = i + 1)
            fields += SplitEscaped(decoded.mid(start, i - start), QLatin1Char('|')).size();
        carried = end - start;
        // memmove, because the two ranges overlap when the tail is longer than the text already
        // split.
        std::memmove(begin, begin + start, static_cast<size_t>(carried) * sizeof(QChar));
        // Tested only after the carry is settled, so that a last line without a newline is still
        // counted.
        if (n == 0) {
            if (carried > 0)
                fields += SplitEscaped(QStringView(begin, carried), QLatin1Char('|')).size();
            return fields;
        }
    }
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listing.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(makeListing()) < 0)
        return 1;
    // Closing flushes the buffered bytes, so both readers find the whole listing.
    file.close();

    qint64 fields = 0;
    const double ours = MedianSeconds([&] { fields = countFields(path); });
    QByteArray awkOut;
    const double ref = MedianCommandSeconds(QStringLiteral("awk"),
                                            {QStringLiteral("-F|"), QStringLiteral("{n+=NF} END{print n}"), path}, 5, &awkOut);
    // awk counts an escaped "||" as an empty field; ours reads it as one '|'.
    std::fprintf(stderr, "split_escaped: %lld fields (awk: %s)\n", static_cast<long long>(fields),
                 awkOut.trimmed().constData());
    PrintResult("split_escaped", ours, ref, 2.0);
    return 0;
}
