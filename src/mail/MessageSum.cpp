/*
 * Keeps a running CRC-32 over a message that arrives in pieces, leaving the rewritten header lines
 * out. Add gathers the first bytes of a header line in m_start until DecideLine can judge them;
 * m_skipLine then tells whether the rest of that line is fed or dropped. Once the empty line
 * clears m_header, bytes go straight to Feed. Text must come last, since it settles a start still
 * held back.
 */
#include "mail/MessageSum.h"

#include <libdeflate.h>

#include <cstring>

namespace {

const char* const kRewritten[] = {"X-Mozilla-Status:", "X-Mozilla-Status2:", "X-Mozilla-Keys:"};

bool isRewritten(QByteArrayView start)
{
    for (const char* name : kRewritten) {
        const qsizetype length = qsizetype(std::strlen(name));
        if (start.size() >= length && qstrnicmp(start.data(), name, length) == 0)
            return true;
    }
    return false;
}

} // namespace

void C_RJMessageSum::Feed(const char* data, qint64 size)
{
    // libdeflate's CRC-32 runs on the processor's carry-less multiply: a
    // small part of the time the scan spends reading the same bytes.
    m_crc = libdeflate_crc32(m_crc, data, size_t(size));
}

void C_RJMessageSum::DecideLine()
{
    const QByteArrayView start(m_start, m_startSize);
    m_startSize = 0;
    m_lineStart = false;
    if (start == "\n" || start == "\r\n")
        m_header = false; // the empty line that ends the header block
    m_skipLine = isRewritten(start);
    if (!m_skipLine)
        Feed(start.data(), start.size());
    if (start.endsWith('\n')) {
        m_lineStart = true;
        m_skipLine = false;
    }
}

void C_RJMessageSum::Add(const char* data, qint64 size)
{
    while (size > 0) {
        if (!m_header) {
            Feed(data, size);
            return;
        }
        if (m_lineStart) {
            // room is at least 1 here, because DecideLine empties m_start as soon as it holds 18
            // bytes. "X-Mozilla-Status: 0001\n" is judged on its first 18 bytes, and "0001\n" is
            // then dropped further down.
            const qint64 room = kDecisive - m_startSize;
            const auto* end = static_cast<const char*>(std::memchr(data, '\n', size_t(qMin(size, room))));
            const qint64 taken = end ? end - data + 1 : qMin(size, room);
            std::memcpy(m_start + m_startSize, data, size_t(taken));
            m_startSize += taken;
            data += taken;
            size -= taken;
            if (end || m_startSize == kDecisive)
                DecideLine();
            continue;
        }
        const auto* end = static_cast<const char*>(std::memchr(data, '\n', size_t(size)));
        const qint64 taken = end ? end - data + 1 : size;
        if (!m_skipLine)
            Feed(data, taken);
        data += taken;
        size -= taken;
        if (end) {
            m_lineStart = true;
            m_skipLine = false;
        }
    }
}

QString C_RJMessageSum::Text()
{
    if (m_startSize > 0)
        DecideLine(); // the message ended within a line's first bytes
    char text[8];
    // Digit 0 takes bits 28 to 31 and digit 7 bits 0 to 3, so leading zeros are kept: 0xABCD gives
    // "0000ABCD".
    for (int digit = 0; digit < 8; ++digit)
        text[digit] = "0123456789ABCDEF"[(m_crc >> (28 - 4 * digit)) & 0xF];
    return QString::fromLatin1(text, 8);
}
