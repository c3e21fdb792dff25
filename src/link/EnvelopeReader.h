#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

// Cuts the byte stream of a TCP link into frames. Each frame travels in an
// envelope: the magic 0xAA88BB77 and the frame's length n, both big-endian,
// then the n bytes. Reads may split or glue envelopes anywhere: a partial
// envelope is kept for the next read. A stream cannot be resynchronised, so
// after a bad magic or a length over the cap nothing more is delivered.
class C_RJEnvelopeReader {
public:
    enum E_Result { READ_OK, READ_BAD_MAGIC, READ_TOO_LARGE };
    using Deliver = std::function<void(const quint8* frame, quint32 size)>;

    static constexpr quint32 MAGIC = 0xAA88BB77;
    static constexpr quint32 ENVELOPE_SIZE = 8;
    static constexpr quint32 DEFAULT_MAX_FRAME = 16 * 1024 * 1024;

    explicit C_RJEnvelopeReader(quint32 maxFrame = DEFAULT_MAX_FRAME) : m_maxFrame(maxFrame) {}

    // Delivers every frame completed by these bytes, in order. Once a result
    // other than READ_OK was returned, it is returned again and nothing is read.
    E_Result Feed(const void* bytes, std::size_t size, const Deliver& deliver);

private:
    quint32 m_maxFrame;
    std::vector<quint8> m_pending;   // the start of an envelope not yet complete
    E_Result m_result = READ_OK;
};
