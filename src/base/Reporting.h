#pragma once

#include <QString>

#include <cstdint>

class QIODevice;

// A sink of log lines (the log file).
class I_RJReporter {
public:
    virtual ~I_RJReporter() = default;
    virtual void SetId(std::uint32_t headerWord) = 0;
    virtual bool Accepts(int level) = 0;
    virtual void AppendTo(QIODevice& device) = 0;
    virtual void Write(const QString& text) = 0;
};

// The logger: hands each line to the sinks of its level, and sends problem reports.
class I_RJReportManager {
public:
    virtual ~I_RJReportManager() = default;
    virtual void SetId(std::uint32_t headerWord, const QString& name) = 0;
    virtual void SetName(const QString& name) = 0;
    virtual void Log(const QString& text, int level) = 0;
    virtual void AddReporter(I_RJReporter* sink) = 0;
    virtual void SetLevel(int level) = 0;
    virtual int GetLevel() = 0;
    virtual void SendLog(const QString& folder, const QString& address) = 0;
};
