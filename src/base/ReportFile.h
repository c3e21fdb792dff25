#pragma once

#include "base/Reporting.h"

#include <QMutex>
#include <QString>

// The log file sink. Each line is "yyyy-MM-dd HH:mm:ss : text\r\n" in UTF-8;
// the file is opened and closed for every
// line, under the sink's mutex, so lines from several threads never mix.
// Once the file passes kCutSize bytes it keeps only its last kKeepSize bytes.
class C_RJReportFile : public I_RJReporter {
public:
    static constexpr qint64 kCutSize = 10485760;
    static constexpr qint64 kKeepSize = 5242880;
    static constexpr qint64 kReportTail = 2097152;

    C_RJReportFile(const QString& fileName, int maxLevel, bool skipLevel1);

    void SetId(std::uint32_t headerWord) override;
    bool Accepts(int level) override;
    // Writes "\n\n-------- <file name> --------\n\n" and the log's last kReportTail bytes.
    void AppendTo(QIODevice& device) override;
    void Write(const QString& text) override;

    QString FileName() const { return m_fileName; }

private:
    void CutBack(int fd, qint64 size);

    std::uint32_t m_headerWord = 0;
    const bool m_skipLevel1;
    const QString m_fileName;
    const int m_maxLevel;
    QMutex m_mutex;
};
