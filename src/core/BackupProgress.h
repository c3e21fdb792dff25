#pragma once

#include <QtGlobal>

// The percentage shown while an item or a package is prepared and sent: each
// tool's progress fills its own part of 0-100, which depends on whether the
// upload is gzip-compressed and whether the item goes alone.
class C_RJBackupProgress {
public:
    // Describes the upload being prepared.
    void SetUpload(bool compressed, bool alone);
    // Takes the part of a tool's progress id (gzip, cipher, CRC, upload);
    // other ids keep the part in force.
    void SelectRange(quint32 progressId);
    // start + (end - start) * done / total; end when total is 0. Done beyond
    // total counts as total.
    quint16 Percent(quint64 done, quint64 total) const;

    quint16 Start() const { return m_start; }
    quint16 End() const { return m_end; }

private:
    bool m_compressed = false;
    bool m_alone = false;
    quint16 m_start = 0;
    quint16 m_end = 100;
};
