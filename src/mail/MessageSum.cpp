#include "mail/MessageSum.h"

#include <libdeflate.h>

#include <cstring>

namespace {

const char* const kRewritten[] = {"X-Mozilla-Status:", "X-Mozilla-Status2:", "X-Mozilla-Keys:"};
// Enough of a line to tell whether it begins with one of them.
constexpr qsizetype kDecisive = 18;

bool isRewritten(const QByteArray& start)
{
    for (const char* name : kRewritten) {
        const qsizetype length = qsizetype(std::strlen(name));
        if (start.size() >= length && qstrnicmp(start.constData(), name, length) == 0)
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
    m_lineStart = false;
    if (m_start == "\n" || m_start == "\r\n")
        m_header = false; // the empty line that ends the header block
    m_skipLine = isRewritten(m_start);
    if (!m_skipLine)
        Feed(m_start.constData(), m_start.size());
    if (m_start.endsWith('\n')) {
        m_lineStart = true;
        m_skipLine = false;
    }
    m_start.clear();
}

void C_RJMessageSum::Add(const char* data, qint64 size)
{
    while (size > 0) {
        if (!m_header) {
            Feed(data, size);
            return;
        }
        if (m_lineStart) {
            const qint64 room = kDecisive - m_start.size();
            const auto* end = static_cast<const char*>(std::memchr(data, '\n', size_t(qMin(size, room))));
            const qint64 taken = end ? end - data + 1 : qMin(size, room);
            m_start.append(data, taken);
            data += taken;
            size -= taken;
            if (end || m_start.size() == kDecisive)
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
    if (!m_start.isEmpty())
        DecideLine(); // the message ended within a line's first bytes
    return QStringLiteral("%1").arg(m_crc, 8, 16, QLatin1Char('0')).toUpper();
}
