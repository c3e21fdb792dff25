#pragma once

#include "base/Reporting.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class C_RJReportManager;

// Sends a logger's problem report. Sending needs the network, which lies above
// this layer: the application centre hands its sender to the logger it makes.
class I_RJReportSender {
public:
    virtual ~I_RJReportSender() = default;
    virtual void SendLog(C_RJReportManager& logger, const QString& folder, const QString& address) = 0;
};

// The logger: hands each line to the sinks registered for its level, in the
// order they were added. Sinks are not owned. Callers test GetLevel() before
// they build a text; Log itself does not compare levels.
class C_RJReportManager : public I_RJReportManager {
public:
    C_RJReportManager() = default;
    ~C_RJReportManager() override = default;

    void SetId(std::uint32_t headerWord, const QString& name) override;
    void SetName(const QString& name) override;
    void Log(const QString& text, int level) override;      // levels 1 to 4; others write nothing
    void AddReporter(I_RJReporter* sink) override;
    void SetLevel(int level) override;
    int GetLevel() override;
    // Through the sender; nothing while none is set.
    void SendLog(const QString& folder, const QString& address) override;
    void SetSender(I_RJReportSender* sender);                // not owned

    std::uint32_t HeaderWord() const;
    QString Name() const;
    std::vector<I_RJReporter*> Reporters() const;           // every sink, in the order added

private:
    static constexpr int kLevels = 4;

    mutable QMutex m_mutex;                                  // guards everything but the level
    std::vector<I_RJReporter*> m_all;
    std::vector<I_RJReporter*> m_byLevel[kLevels];
    I_RJReportSender* m_sender = nullptr;
    std::uint32_t m_headerWord = 0;
    std::atomic<int> m_level{2};
    QString m_name;
};
