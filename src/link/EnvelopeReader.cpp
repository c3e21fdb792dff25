/*
 * Appends each read to a pending buffer, hands out the payload of each complete envelope, and
 * keeps the unfinished tail for the next call.
 */
#include "link/EnvelopeReader.h"

#include <QtEndian>

C_RJEnvelopeReader::E_Result C_RJEnvelopeReader::Feed(const void* bytes, std::size_t size, const Deliver& deliver)
{
    if (m_result != READ_OK)
        return m_result;
    const quint8* in = static_cast<const quint8*>(bytes);
    m_pending.insert(m_pending.end(), in, in + size);

    std::size_t p = 0;
    const std::size_t end = m_pending.size();
    while (end - p >= 4) {
        if (qFromBigEndian<quint32>(m_pending.data() + p) != MAGIC) {
            m_result = READ_BAD_MAGIC;
            break;
        }
        if (end - p < ENVELOPE_SIZE)
            break;
        const quint32 length = qFromBigEndian<quint32>(m_pending.data() + p + 4);
        if (length > m_maxFrame) {
            m_result = READ_TOO_LARGE;
            break;
        }
        // With 12 bytes pending and a length of 10, only 4 payload bytes are present: p stays on
        // the magic and all 12 bytes are kept.
        if (end - p - ENVELOPE_SIZE < length)
            break;
        deliver(m_pending.data() + p + ENVELOPE_SIZE, length);
        p += ENVELOPE_SIZE + length;
    }
    if (m_result != READ_OK)
        m_pending.clear();
    else
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(p));
    return m_result;
}
