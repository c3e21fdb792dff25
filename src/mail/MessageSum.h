#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The mark of a mailbox message's content: the CRC-32 of its bytes, from its
// separator line to its end, fed in pieces of any size. Header lines
// beginning "X-Mozilla-Status:", "X-Mozilla-Status2:" or "X-Mozilla-Keys:"
// (any case) are left out: Thunderbird rewrites them in place when the user
// reads, flags, tags, deletes or undeletes a message, which stays the same
// message. The header block ends at the first empty line.
class C_RJMessageSum {
public:
    void Add(const char* data, qint64 size);
    void Add(const QByteArray& bytes) { Add(bytes.constData(), bytes.size()); }
    // Eight upper-case hexadecimal digits.
    QString Text();

private:
    void Feed(const char* data, qint64 size);
    // The start of a header line, once it is long enough to tell or ended.
    void DecideLine();

    // Enough of a line to tell whether it begins with one of those names.
    static constexpr qint64 kDecisive = 18;

    uint32_t m_crc = 0;
    bool m_header = true;
    bool m_lineStart = true;
    bool m_skipLine = false;
    // A header line's first bytes, while undecided: kept here rather than in
    // a QByteArray, which would be allocated and freed for every header line
    // a scan reads.
    char m_start[kDecisive];
    qint64 m_startSize = 0;
};
