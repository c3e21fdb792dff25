/*
 * Maps one tool's progress onto the percentage of the whole upload. SetUpload only stores the two
 * flags; SelectRange reads them to pick a range, so it must come after, and Percent then
 * interpolates within that range.
 */
#include "core/BackupProgress.h"

#include "data/Tool.h"

namespace {

struct S_Range {
    quint16 start, end;
};

// Per tool: compressed and alone, compressed in a package, plain and alone,
// plain in a package.
struct S_ToolRanges {
    quint32 id;
    S_Range ranges[4];
};

constexpr S_ToolRanges kRanges[] = {
    {CMD_PROGRESS_GZIP, {{0, 15}, {0, 40}, {0, 0}, {0, 0}}},
    {CMD_PROGRESS_CRYPT, {{15, 35}, {40, 90}, {0, 20}, {0, 90}}},
    {CMD_PROGRESS_CRC, {{35, 40}, {90, 100}, {20, 25}, {90, 100}}},
    {CMD_PROGRESS_UPLOAD, {{40, 100}, {40, 100}, {25, 100}, {25, 100}}},
};

} // namespace

void C_RJBackupProgress::SetUpload(bool compressed, bool alone)
{
    m_compressed = compressed;
    m_alone = alone;
}

void C_RJBackupProgress::SelectRange(quint32 progressId)
{
    // Compressed in a package gives 0 + 1 = 1, plain and alone gives 2 + 0 = 2, matching the order
    // of S_ToolRanges::ranges.
    const int column = (m_compressed ? 0 : 2) + (m_alone ? 0 : 1);
    for (const S_ToolRanges& tool : kRanges) {
        if (tool.id == progressId) {
            m_start = tool.ranges[column].start;
            m_end = tool.ranges[column].end;
            return;
        }
    }
}

quint16 C_RJBackupProgress::Percent(quint64 done, quint64 total) const
{
    if (total == 0)
        return m_end;
    if (done > total)
        done = total;
    // 128-bit product: done may use all 64 bits.
    const unsigned __int128 part = static_cast<unsigned __int128>(m_end - m_start) * done / total;
    // For range 15-35 with 50 of 200 done, part is 20 * 50 / 200 = 5 and the result 20.
    return quint16(m_start + quint16(part));
}
