#pragma once

// Log capture for tests. Header-only, so only tests that link sv_base use it.

#include "base/Log.h"
#include "base/Reporting.h"
#include "support/Unshared.h"

#include <QIODevice>
#include <QMutex>
#include <QStringList>

#include <utility>
#include <vector>

// A sink that keeps every line written to it.
class RecordingSink : public I_RJReporter {
public:
    explicit RecordingSink(int maxLevel = 4) : m_maxLevel(maxLevel) {}

    void SetId(std::uint32_t headerWord) override { m_headerWord = headerWord; }
    bool Accepts(int level) override { return level >= 1 && level <= m_maxLevel; }
    void AppendTo(QIODevice& device) override { device.write(Lines().join(QLatin1Char('\n')).toUtf8()); }
    void Write(const QString& text) override
    {
        QMutexLocker lock(&m_mutex);
        m_lines.append(text);
    }

    QStringList Lines() const
    {
        QMutexLocker lock(&m_mutex);
        return Unshared(m_lines);
    }
    std::uint32_t HeaderWord() const { return m_headerWord; }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
    std::uint32_t m_headerWord = 0;
    int m_maxLevel;
};

// A logger that records (level, text) of every line and installs itself as
// the process logger for its lifetime.
class RecordingLogger : public I_RJReportManager {
public:
    explicit RecordingLogger(int level = 4) : m_level(level) { SetProcessLogger(this); }
    ~RecordingLogger() override { SetProcessLogger(nullptr); }

    void SetId(std::uint32_t, const QString&) override {}
    void SetName(const QString&) override {}
    void Log(const QString& text, int level) override
    {
        QMutexLocker lock(&m_mutex);
        m_entries.emplace_back(level, text);
    }
    void AddReporter(I_RJReporter*) override {}
    void SetLevel(int level) override { m_level = level; }
    int GetLevel() override { return m_level; }
    void SendLog(const QString&, const QString&) override {}

    QStringList Lines() const
    {
        QMutexLocker lock(&m_mutex);
        QStringList lines;
        for (const auto& e : m_entries)
            lines.append(e.second);
        return lines;
    }
    std::vector<std::pair<int, QString>> Entries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }
    // True when some line contains the text.
    bool Has(const QString& part) const
    {
        const QStringList lines = Lines();
        for (const QString& line : lines) {
            if (line.contains(part))
                return true;
        }
        return false;
    }

private:
    mutable QMutex m_mutex;
    std::vector<std::pair<int, QString>> m_entries;
    int m_level;
};
